// devtools/compiler/tests/CodeEmitterTest.cpp
#include "devtools/compiler/CodeEmitter.h"
#include "devtools/compiler/EquationCalls.h"
#include "devtools/compiler/tests/CompilerTestSupport.h"
#include "blockcall/Trampoline.h"
#include "machine/Machine.h"
#include "toolbox/memory/Arena.h"
#include "toolbox/memory/Memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace vorl::test {
namespace {

// Checks how code templates are appended to the growing code buffer, and how finished equation
// code is recognised and run. The emitter tests each make their own buffer, set the global write
// offset to reach the case they want, and call emitCode. The teardown lifts the heap budget again
// and disposes of the buffer even when a check has failed, so the small budget of one test cannot
// reach the next. The equation tests need no fixture, since they place machine code in the arena
// themselves.
class CodeEmitterTest : public testing::Test {
protected:
    void TearDown() override {
        SetHeapBudget(SIZE_MAX);
        DisposeCodeBuffer();
    }
};

TEST_F(CodeEmitterTest, TemplatesAreAppendedAndTheirPlaceIsGiven) {
    NewCodeBuffer(4096);
    Ptr first = nullptr, second = nullptr;
    emitCode(8, &first);    // mov edx, imm32
    emitCode(4, &second);   // leave; ret
    EXPECT_EQ(first, codeStart);
    // The first template is one opcode byte and a 32-bit operand, 5 bytes, and the second adds 2,
    // which makes the offset 7.
    EXPECT_EQ(second, codeStart + 5);
    EXPECT_EQ(codeAddrOffset, 7);
    const unsigned char expected[] = {0xBA, 0xFF, 0xFF, 0xFF, 0x7F, 0xC9, 0xC3};
    EXPECT_EQ(std::memcmp(codeStart, expected, sizeof expected), 0);
}

TEST_F(CodeEmitterTest, TheBufferGrowsOnceFewerThan1024BytesRemain) {
    struct Case { int32_t remaining; bool grows; };
    const Case cases[] = {{1025, false}, {1024, false}, {1023, true}, {10, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remaining);
        NewCodeBuffer(8192);
        codeStart[0] = 0x5A;   // kept across the move
        // Moving the write offset simulates a nearly full buffer without emitting thousands of
        // templates.
        codeAddrOffset = mcodSize - c.remaining;
        Ptr at = nullptr;
        emitCode(0, &at);
        EXPECT_EQ(mcodSize, c.grows ? 8192 + 65536 : 8192);
        EXPECT_EQ(GetHandleSize(gMcod), mcodSize);
        EXPECT_EQ(codeStart, *gMcod);
        // The expected place is taken from codeStart after the call, since growing may have moved
        // the buffer.
        EXPECT_EQ(at, codeStart + 8192 - c.remaining);
        EXPECT_EQ(static_cast<unsigned char>(codeStart[0]), 0x5A);
        EXPECT_EQ(static_cast<unsigned char>(at[0]), 0xE8) << "the entry stub's first byte";
    }
}

TEST_F(CodeEmitterTest, ABufferThatCannotGrowIsError40) {
    NewCodeBuffer(4096);
    codeAddrOffset = mcodSize - 100;
    // 100 bytes left force a growth, and the 65,536 more bytes it asks for exceed the 1,000 that
    // the budget still allows.
    SetHeapBudget(arena::BytesInUse() + 1000);
    EXPECT_EQ(ErrorOf([] { emitCode(0, nullptr); }), 40);
}

// An equation: the marker word, then a function that returns its first argument
// (prologue without stack check, fld qword [ebp + 8], return).
uint32_t PlaceEquation(bool marker) {
    // Stored low byte first, the marker reads 0x7FFFFFFE; changing only its top byte must be
    // enough for the code to be refused.
    std::vector<uint8_t> code = {0xFE, 0xFF, 0xFF, marker ? uint8_t{0x7F} : uint8_t{0x00},
                                 0xC8, 0x08, 0x00, 0x00, 0x53, 0xC7, 0x45, 0xF8, 0, 0, 0, 0,
                                 0xC7, 0x45, 0xFC, 0, 0, 0, 0,
                                 0xDD, 0x85, 0x08, 0x00, 0x00, 0x00,
                                 0xB8, 0, 0, 0, 0, 0xC9, 0xC3};
    void* p = arena::Allocate(code.size() + 32, true);
    std::memcpy(p, code.data(), code.size());
    return arena::AddressOf(p);
}

TEST(EquationCalls, AnEquationRunsOnItsValues) {
    uint32_t code = PlaceEquation(true);
    ASSERT_TRUE(IsEquationCode(code));
    const double x[20] = {2.5, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    EXPECT_EQ(RunEquation(x, 10, code), 2.5);
    EXPECT_EQ(RunEquation(x, 20, code), 2.5);
    // The marker takes 4 bytes, so code + 4 is the function's own entry point.
    EXPECT_EQ(CallInstalledPlotFunc(code + 4, 7.75), 7.75);
    EXPECT_EQ(InstallVBLTaskFunc(), 0);
}

TEST(EquationCalls, OnlyCodeWithTheMarkerIsAnEquation) {
    EXPECT_FALSE(IsEquationCode(PlaceEquation(false)));
    EXPECT_FALSE(IsEquationCode(0));
    EXPECT_FALSE(IsEquationCode(4)) << "an address outside the arena";
}

}  // namespace
}  // namespace vorl::test
