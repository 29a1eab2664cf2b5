// devtools/codegen/tests/RegistersTest.cpp
// The operand model: physical register allocation, spilling the first data register in
// pool order, saving around calls, and the operand patching of templates.
#include <gtest/gtest.h>

#include "devtools/codegen/CodeGen.h"
#include "devtools/compiler/CodeEmitter.h"
#include "devtools/compiler/CompileError.h"
#include "devtools/compiler/Declarations.h"
#include "framework/core/Failure.h"
#include "testsupport/Failures.h"

#include <string>

namespace {

using namespace vorl;

class Registers : public testing::Test {
protected:
    void SetUp() override {
        NewCodeBuffer(4096);
        frameAddr = 0;
        initRegisters();
    }
    void TearDown() override { DisposeCodeBuffer(); }
    static uint8_t Byte(int32_t at) { return static_cast<uint8_t>(codeStart[at]); }
    // Runs `f`; answers the compile error text or number it ended with ("" when none).
    template <class F>
    static std::string ErrorOf(F&& f) {
        if (testsupport::FailureOf(f) == 0) return "";
        return gCompileError.number ? std::to_string(gCompileError.number) : gCompileError.message;
    }
};

TEST_F(Registers, FiveLiveValuesSpillTheFirstDataRegister) {
    RegP r[5];
    for (int i = 0; i < 4; ++i) r[i] = getDReg(mtInteger);
    EXPECT_EQ(r[0]->reg, 0);   // EAX, ECX, EDX, EBX in order
    EXPECT_EQ(r[3]->reg, 3);
    const int32_t before = codeAddrOffset;
    r[4] = getDReg(mtInteger);
    // The first record became a 4-byte frame temporary holding EAX's value.
    EXPECT_EQ(r[0]->kind, rkTemp);
    EXPECT_EQ(r[0]->disp, -4);
    EXPECT_EQ(r[4]->reg, 0);
    EXPECT_EQ(frameAddr, -4);
    ASSERT_EQ(codeAddrOffset - before, 6);   // mov [ebp - 4], eax
    EXPECT_EQ(Byte(before), 0x89);
    EXPECT_EQ(Byte(before + 1), 0x85);
    EXPECT_EQ(Byte(before + 2), 0xfc);
    for (RegP& p : r) releaseReg(&p);
    EXPECT_EQ(LiveRegisterCount(), 0);
    // A freed slot of the same size is used again.
    RegP t = getRealReg(mtInteger);
    EXPECT_EQ(t->disp, -4);
    releaseReg(&t);
}

TEST_F(Registers, CallsSaveDataAndAddressRegisters) {
    RegP d = getDReg(mtInteger);
    RegP a = getAReg(mtReal);
    saveRegs();
    EXPECT_EQ(d->kind, rkTemp);
    EXPECT_EQ(d->form, 1);
    EXPECT_EQ(a->kind, rkTemp);
    EXPECT_EQ(a->form, 2);
    restoreAREGTEMPs();
    EXPECT_EQ(a->kind, rkAReg);   // the address is reloaded; the value stays in memory
    EXPECT_EQ(d->kind, rkTemp);
    releaseReg(&a);
    releaseReg(&d);
}

TEST_F(Registers, OperandPatching) {
    struct Case { const char* name; regType src, dst; uint8_t modrm; int32_t disp; };
    const Case cases[] = {
        {"memory source", {rkMem, mtInteger, 1, kEDI, 0, 0, 24}, {rkDReg, mtInteger, 0, 1, 0, 0, 0}, 0x8f, 24},
        {"memory destination", {rkDReg, mtInteger, 0, 2, 0, 0, 0}, {rkTemp, mtInteger, 1, kEBP, 0, 0, -8}, 0x95, -8},
        {"two registers", {rkDReg, mtInteger, 0, 3, 0, 0, 0}, {rkDReg, mtInteger, 0, 1, 0, 0, 0}, 0x8b, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t at = Emit(17);   // mov edx, [ebx + 0x7fff]
        putSadr(&c.src, &c.dst, at + 1);
        EXPECT_EQ(Byte(at + 1), c.modrm);
        EXPECT_EQ(Get32At(at + 2), c.disp);
    }
    // Without a partner the reg field keeps the opcode's extension (fstp is /3).
    const int32_t at = Emit(67);
    const regType t{rkTemp, mtReal, 1, kEBP, 0, 0, -16};
    putSadr(&t, nullptr, at + 1);
    EXPECT_EQ(Byte(at + 1), 0x9d);
    EXPECT_EQ(Get32At(at + 2), -16);
    regType both{rkMem, 0, 1, kEBP, 0, 0, 0};
    EXPECT_EQ(ErrorOf([&] { putSadr(&both, &both, at + 1); }),
              "internal compiler error in putSadr - toKind also has offset?");
}

TEST_F(Registers, ReleasingTwiceIsAnInternalError) {
    RegP d = getDReg(mtInteger);
    RegP copy = d;
    releaseReg(&d);
    EXPECT_EQ(d, nullptr);
    copy->kind = rkDReg;   // a stale record that claims a register it no longer owns
    EXPECT_EQ(ErrorOf([&] { releaseReg(&copy); }), "Internal compiler error - Releasing already released Dreg?");
}

}  // namespace
