/* An XCMD library for the tests. Its commands get the address of the parameter block
 * and reach the host through the block's entry point. */
#include <stdint.h>
#include <string.h>

#pragma pack(push, 2)
struct XCmdBlock {
    int16_t paramCount;
    uint32_t params[16];
    uint32_t returnValue;
    uint8_t passFlag;
    uint8_t reserved;
    uint32_t entryPoint;
    int16_t request;
    int16_t result;
    uint32_t inArgs[8];
    uint32_t outArgs[4];
};
#pragma pack(pop)

static void* At(uint32_t word) { return (void*)(uintptr_t)word; }
static uint32_t Word(const void* p) { return (uint32_t)(uintptr_t)p; }
/* A handle's data: the master pointer it points to. */
static char* Data(uint32_t handle) { return *(char**)At(handle); }

static void Ask(struct XCmdBlock* b, int16_t request) {
    b->request = request;
    ((void (*)(void))At(b->entryPoint))();
}

/* Answers "<text>!<count>" for a text first parameter, measuring the text through the
 * host. A real-array second parameter gets the text's length in row 0 and its row 1
 * doubled, in the block's own storage. */
void Echo(struct XCmdBlock* b) {
    char* text = b->paramCount > 0 ? Data(b->params[0]) : NULL;
    b->inArgs[0] = text != NULL ? Word(text) : 0;
    Ask(b, 3);
    const uint32_t length = b->outArgs[0];
    if (b->paramCount > 1) {
        double* rows = (double*)Data(b->params[1]);
        rows[0] = length;
        rows[1] *= 2;
    }
    if (text == NULL) return;
    /* The result, length-prefixed in the parameter's own 256 bytes, becomes a new handle. */
    char answer[256];
    const int n = (int)length < 250 ? (int)length : 250;
    memcpy(answer + 1, text, (size_t)n);
    answer[1 + n] = '!';
    answer[2 + n] = (char)('0' + b->paramCount);
    answer[0] = (char)(n + 2);
    memcpy(text, answer, (size_t)n + 3);
    b->inArgs[0] = Word(text);
    Ask(b, 7);
    b->returnValue = b->outArgs[0];
}

/* Returns its first parameter's own handle as the result. */
void GiveBack(struct XCmdBlock* b) { b->returnValue = b->paramCount > 0 ? b->params[0] : 0; }
