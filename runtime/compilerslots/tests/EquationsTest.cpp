// runtime/compilerslots/tests/EquationsTest.cpp
// Block code that hands a dynamic array without an equation to EquationCalculate: the
// array is freed and the call ends with run-time error 111.
#include <gtest/gtest.h>

#include <string>

#include "runtime/arrays/tests/CompiledBlockFixture.h"
#include "runtime/compilerslots/CompilerSlots.h"

namespace {

using vorl::test::RunBlock;

constexpr int16_t kEquationSimulate = 6;
// One dynamic array (handle 1): its {address, size} pair, then the statics.
constexpr int32_t kEquationPair = 12 + 8 * 1;
constexpr int32_t kEquationFirstStatic = 12 + 8 * 2;

class Equations : public runtimetest::CompiledBlockFixture {
protected:
    // Runs `call` on a dynamic array of four reals, which holds no equation.
    void ExpectFreedBefore111(const std::string& call) {
        RunBlock b("REAL eq[], e; INTEGER after;\r"
                   "on simulate { makeArray(eq, 4); eq[0] = 1.5; " + call + " after = 1; }\r");
        ASSERT_EQ(b.errors, 0) << b.error.number << " " << b.error.message << " line " << b.error.line;
        BindCompilerSlots();   // after the first compiled block bound the run-time library's slots
        Attach(b);
        b.Send(kEquationSimulate);
        EXPECT_EQ(vorl::test::gRuntimeError, 111);
        EXPECT_EQ(block_->DataHandle(1), nullptr) << "the array's storage is freed";
        EXPECT_EQ(b.At<uint32_t>(kEquationPair), 0u);
        EXPECT_EQ(b.At<int32_t>(kEquationPair + 4), 0);
        EXPECT_EQ(b.At<int32_t>(kEquationFirstStatic + 8), 0) << "the error ended the block's call";
    }
};

TEST_F(Equations, TenValuesOnAnArrayWithoutAnEquation) {
    ExpectFreedBefore111("e = EquationCalculate(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, eq);");
}

TEST_F(Equations, TwentyValuesOnAnArrayWithoutAnEquation) {
    ExpectFreedBefore111("e = EquationCalculate20(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, "
                         "18, 19, 20, eq);");
}

}  // namespace
