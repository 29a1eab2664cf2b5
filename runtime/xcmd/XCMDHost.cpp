// runtime/xcmd/XCMDHost.cpp
#include "runtime/xcmd/XCMDHost.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "blockcall/ErrorContext.h"
#include "framework/core/Failure.h"
#include "model/blocks/CBlock.h"
#include "shell/dll/DLLs.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"

namespace runtime {

// Gathers parameters one at a time in a single shared block, calls a library's export by name and
// turns the handle it leaves into a length-prefixed text. XCMDParam and XCMDArray append to the
// block; XCMD makes the call, reads the result and ends the sequence through XCMDErase. A
// parameter count of 0 marks the start of a sequence, and the block is then reset before use.
XCmdBlock gXCmdBlock;
XCmdEBlock gXCmdFlags;

namespace {

constexpr const char* kNotFoundText = "Procedure not found.";

uint32_t HostWord(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }
Handle AsHandle(uint32_t word) { return reinterpret_cast<Handle>(static_cast<uintptr_t>(word)); }

// The callback's address as a 32-bit word. When the program's code lies above 4 GiB the
// export jumps through a small stub placed below it: movabs rax, XCMDCallBack; jmp rax.
uint32_t CallbackAddress() {
    // Kept after the first success, so later resets reuse one stub page; after a failure it stays
    // 0 and the next reset tries again.
    static uint32_t address = 0;
    if (address != 0) return address;
    const auto target = reinterpret_cast<uintptr_t>(&XCMDCallBack);
    if (target <= 0xFFFFFFFFu) return address = static_cast<uint32_t>(target);
    // MAP_32BIT asks for a page in the low 2 GiB, so that its address fits the block's 32-bit
    // entryPoint.
    void* page = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
    if (page == MAP_FAILED) return 0;
    auto* code = static_cast<uint8_t*>(page);
    code[0] = 0x48;
    code[1] = 0xB8;
    // The target fills bytes 2 to 9, between the two opcode bytes and the jump at 10.
    std::memcpy(code + 2, &target, 8);
    code[10] = 0xFF;
    code[11] = 0xE0;
    if (mprotect(page, 4096, PROT_READ | PROT_EXEC) != 0) {
        munmap(page, 4096);
        return 0;
    }
    return address = HostWord(page);
}

// A new sequence starts from a clean block; a sixteenth parameter is refused.
bool RoomForParameter() {
    if (gXCmdBlock.paramCount == 0) XCMDCreate();
    // With 15 parameters set the block stays as it is, and the caller must add nothing.
    if (gXCmdBlock.paramCount >= kXCmdParamsInUse) {
        RaiseRuntimeError(kErrTooManyXCmdParams);
        return false;
    }
    return true;
}

void AddParameter(Handle h, uint8_t borrowed) {
    // No range check here: RoomForParameter must have answered true first.
    const int16_t n = gXCmdBlock.paramCount;
    gXCmdBlock.params[n] = HostWord(h);
    gXCmdFlags.borrowed[n] = borrowed;
    gXCmdBlock.paramCount = static_cast<int16_t>(n + 1);
}

void SetText(unsigned char* result, const char* text) {
    const size_t n = std::min<size_t>(std::strlen(text), 255);
    result[0] = static_cast<unsigned char>(n);
    std::memcpy(result + 1, text, n);
}

// The text of the handle the export returned. A handle that is one of the parameters is
// read but not freed here: a text parameter is freed once by XCMDErase, and an array's
// storage belongs to its block.
void TakeReturnValue(Handle returned, unsigned char* result) {
    for (int16_t i = 0; i < gXCmdBlock.paramCount; ++i) {
        if (AsHandle(gXCmdBlock.params[i]) != returned) continue;
        result[0] = 0;
        if (*returned == nullptr) return;
        const Size size = GetHandleSize(returned);
        const char* text = reinterpret_cast<const char*>(*returned);
        // Stops at the first zero, the handle's end or 255 bytes, the most a length byte can
        // count.
        const size_t n = strnlen(text, static_cast<size_t>(std::min<Size>(size, 255)));
        std::memcpy(result + 1, text, n);
        result[0] = static_cast<unsigned char>(n);
        return;
    }
    DLLXCMDReturnValue(returned, result);
}

}  // namespace

void InstallXCMDHost() {
    XCMDCreate();
    XP = &gXCmdBlock;
}

void RemoveXCMDHost() {
    XCMDErase();
    if (XP == &gXCmdBlock) XP = nullptr;
}

bool XCMDHostInstalled() { return XP == &gXCmdBlock; }

void XCMDCreate() {
    // Clears without disposing, so text handles still held must go through XCMDErase first.
    std::memset(&gXCmdBlock, 0, sizeof gXCmdBlock);
    std::memset(&gXCmdFlags, 0, sizeof gXCmdFlags);
    gXCmdBlock.entryPoint = CallbackAddress();
}

void XCMDErase() {
    // The second bound keeps the walk inside params, since the export gets the block's address and
    // can write the count.
    for (int16_t i = 0; i < gXCmdBlock.paramCount && i < kXCmdParams; ++i) {
        if (gXCmdFlags.borrowed[i] == 0 && gXCmdBlock.params[i] != 0) DisposeHandle(AsHandle(gXCmdBlock.params[i]));
        gXCmdBlock.params[i] = 0;
        gXCmdFlags.borrowed[i] = 0;
    }
    gXCmdBlock.paramCount = 0;
}

void XCMDParam(unsigned char* value) {
    if (!RoomForParameter()) return;
    // Room for the longest text, 255 bytes, and its closing zero.
    Handle h = NewHandle(kXCmdTextHandleSize);
    FailNIL(h);
    unsigned char* text = reinterpret_cast<unsigned char*>(*h);
    const uint8_t n = value != nullptr ? value[0] : 0;
    if (n > 0) std::memcpy(text, value + 1, n);
    text[n] = 0;
    AddParameter(h, 0);
}

void XCMDArray(KORVAN_ARRAY_PARAMS(a)) {
    (void)aType; (void)aRowBytes; (void)aBytes; (void)aData;
    if (!RoomForParameter()) return;
    if (aNumber == 0) {
        RaiseRuntimeError(kErrXCmdFixedArray);
        return;
    }
    CBlock* block = CurrentBlock();
    // The flag 1 makes XCMDErase leave the array's handle alone.
    AddParameter(block != nullptr ? block->DataHandle(aNumber) : nullptr, 1);
}

unsigned char* XCMD(unsigned char* result, unsigned char* exportName, int32_t ignored) {
    (void)ignored;
    result[0] = 0;
    if (gXCmdBlock.paramCount == 0) XCMDCreate();
    Str255 name = {0};
    if (exportName != nullptr) std::memcpy(name, exportName, exportName[0] + 1u);
    if (!myCallLibrary(name)) {
        // Erased before the error is raised, because raising it may abandon the block's call and
        // not come back here.
        XCMDErase();
        const std::string missing(reinterpret_cast<const char*>(name + 1), name[0]);
        RaiseRuntimeError(kErrXCmdNotFound, missing.c_str());
        SetText(result, kNotFoundText);
        return result;
    }
    const uint32_t returned = gXCmdBlock.returnValue;
    gXCmdBlock.returnValue = 0;
    // Must precede XCMDErase: the handle is compared with the parameters, and its text may be in
    // one of them.
    if (returned != 0) TakeReturnValue(AsHandle(returned), result);
    XCMDErase();
    // Makes the application's resource file current again, whichever file the call left current.
    if (const int16_t app = LMGetCurApRefNum(); app > 0) UseResFile(app);
    return result;
}

}  // namespace runtime
