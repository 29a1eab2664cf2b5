// runtime/compilerslots/tests/CompilerSlotsTest.cpp
// Block code that calls the equation slots through callEveryOne reaches the compiler's
// equation routines, which run the compiled equation and give its result back.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

#include "runtime/compilerslots/CompilerSlots.h"
#include "devtools/compiler/EquationCalls.h"
#include "blockcall/Trampoline.h"
#include "blockcall/tests/TestAssembler.h"
#include "machine/Machine.h"
#include "blockcall/GlobalsRecord.h"
#include "blockcall/RuntimeErrorHook.h"
#include "runtime/bindings/SlotBindings.h"
#include "toolbox/memory/Arena.h"
#include "testsupport/SlotCalls.h"

using namespace testasm;

namespace {

int16_t gError = 0;
void Capture(int32_t number, const char*) { gError = static_cast<int16_t>(number); }


class CompilerSlots : public testing::Test {
protected:
    void SetUp() override {
        InitGlobals();
        BindJumpTables();
        BindCompilerSlots();
        gError = 0;
        saved_ = runtime::gRuntimeErrorHandler;
        runtime::gRuntimeErrorHandler = Capture;
        context_ = arena::Allocate(64, true);
    }
    void TearDown() override {
        runtime::gRuntimeErrorHandler = saved_;
        arena::Free(context_);
        for (void* p : blocks_) arena::Free(p);
    }

    // An equation: the marker, then a function answering its argument number `k` (1 on).
    uint32_t Equation(uint32_t marker, int k) {
        const uint8_t disp = static_cast<uint8_t>(4 + 8 * (k - 1));   // below 256
        const std::vector<uint8_t> code = {0, 0, 0, 0, 0xDD, 0x84, 0x24, disp, 0, 0, 0, 0xC3};   // fld qword [esp+disp32]; ret
        void* p = arena::Allocate(code.size() + 16, true);
        std::memcpy(p, code.data(), code.size());
        std::memcpy(p, &marker, 4);
        blocks_.push_back(p);
        return arena::AddressOf(p);
    }

    // Block code whose message 0 pushes `args` (in memory order), calls `slot` through
    // callEveryOne and stores the REAL result at [edi + 32].
    double CallSlot(int slot, const std::vector<uint32_t>& args) {
        const uint32_t code = testsupport::SlotCallCode(slot, args, true);
        blocks_.push_back(reinterpret_cast<void*>(static_cast<uintptr_t>(code)));
        CallBlockCode(code, 0, arena::AddressOf(context_), GlobalsAddress());
        double v;
        std::memcpy(&v, static_cast<uint8_t*>(context_) + 32, 8);
        return v;
    }

    // `count` REAL arguments 1.5, 2.5 ..., the array's four words, then the code address.
    static std::vector<uint32_t> Arguments(int count, uint32_t code) {
        std::vector<uint32_t> args;
        for (int i = 0; i < count; ++i) {
            const uint64_t bits = std::bit_cast<uint64_t>(i + 1.5);
            args.push_back(static_cast<uint32_t>(bits));
            args.push_back(static_cast<uint32_t>(bits >> 32));
        }
        for (uint32_t w : {7u, 1u, 8u, 16u}) args.push_back(w);
        args.push_back(code);
        return args;
    }

    runtime::RuntimeErrorHandler saved_ = nullptr;
    void* context_ = nullptr;
    std::vector<void*> blocks_;
};

TEST_F(CompilerSlots, BlockCodeRunsEquationsThroughTheSlots) {
    struct Case { int slot; int values; int argument; };
    const Case cases[] = {{195, 10, 1}, {195, 10, 10}, {1237, 20, 1}, {1237, 20, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot << " x" << c.argument);
        gError = 0;
        EXPECT_DOUBLE_EQ(CallSlot(c.slot, Arguments(c.values, Equation(vorl::kEquationMarker, c.argument))),
                         c.argument + 0.5);
        EXPECT_EQ(gError, 0);
    }
    EXPECT_STREQ(machine::HostCallName(SlotTarget(195)), "EquationCalculate");
    EXPECT_STREQ(machine::HostCallName(SlotTarget(1237)), "EquationCalculate20");
}

TEST_F(CompilerSlots, CodeWithoutTheMarkerIsRuntimeError111) {
    for (int slot : {195, 1237}) {
        SCOPED_TRACE(slot);
        gError = 0;
        CallSlot(slot, Arguments(slot == 195 ? 10 : 20, Equation(0x12345678, 1)));
        EXPECT_EQ(gError, vorl::kErrNotAnEquation);
    }
}

}  // namespace
