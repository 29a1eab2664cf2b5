// runtime/arrays/tests/CompiledArraysTest.cpp
// Compiled block code running a delay line and the dynamic-array functions through the
// slots, with the compiled block's data as the context of a placed block.
#include <cstdint>
#include <cstring>

#include "runtime/arrays/tests/CompiledBlockFixture.h"
#include "toolbox/memory/Arena.h"

namespace {

using vorl::test::RunBlock;

constexpr int16_t kSimulate = 6;

using CompiledArrays = runtimetest::CompiledBlockFixture;

TEST_F(CompiledArrays, DelayLineReturnsTheValueOfRingLengthCallsEarlier) {
    RunBlock b("REAL d[], r, t; INTEGER n;\r"
               "on simulate { IF (n == 0) delayInit(d, 3.0); n += 1; r = delay(d, n); }");
    ASSERT_EQ(b.errors, 0) << b.error.message;
    Attach(b);
    globals.DELTATIME = 1.0;   // after the first compiled block set the record up
    const double want[] = {0, 0, 0, 1, 2, 3};
    for (double w : want) {
        b.Send(kSimulate);
        EXPECT_EQ(vorl::test::gRuntimeError, 0) << vorl::test::gRuntimeText;
        EXPECT_EQ(b.At<double>(28), w);
    }
}

// Arrays of reals, integers and strings of any shape are made, measured, passed on and
// freed by name; the functions read each array's type from what the call passes.
TEST_F(CompiledArrays, ArrayFunctionsTakeArraysOfEveryType) {
    RunBlock b("REAL p; INTEGER n0, n1, n2, n3, n4, n5, n6; STRING got, taken;\r"
               "REAL d[]; STRING s[]; INTEGER k[][3]; STR31 t[]; STRING u[]; REAL x[4];\r"
               "on simulate {\r"
               "  makeArray(d, 5); makeArray(s, 3); makeArray(k, 2); makeArray(t, 7);\r"
               "  d[4] = 1.5; s[2] = \"third\"; k[1][2] = 12;\r"
               "  n0 = getDimension(d); n1 = getDimension(s); n2 = getDimension(k); n3 = getDimension(x);\r"
               "  n4 = getDimension(t);\r"
               "  makeArray(s, 4); got = s[2];\r"
               "  p = passArray(s); n5 = getPassedArray(p, u); taken = u[2];\r"
               "  disposeArray(d); n6 = getDimension(d);\r"
               "}\r");
    ASSERT_EQ(b.errors, 0) << b.error.number << " " << b.error.message << " line " << b.error.line;
    Attach(b);
    gActiveModelWorkSht = ws_;
    b.Send(kSimulate);
    gActiveModelWorkSht = nullptr;
    EXPECT_EQ(vorl::test::gRuntimeError, 0) << vorl::test::gRuntimeText;
    EXPECT_EQ(vorl::test::gRuntimeText, "");
    // Five dynamic arrays (handles 1 to 5) put the statics after 12 + 8 x 6 bytes.
    const int32_t first = 12 + 8 * 6;
    const double p = b.At<double>(first);
    uint64_t bits;
    std::memcpy(&bits, &p, 8);
    EXPECT_EQ(bits >> 48, 0x7FF9u) << "a passed-array value";
    EXPECT_EQ((bits >> 32) & 0xFFFF, 2u) << "the string array s, handle 2";
    EXPECT_EQ(static_cast<uint32_t>(bits), static_cast<uint32_t>(block_->globalIndex));
    struct Case { const char* what; int32_t expected; };
    const Case counts[] = {
        {"rows of the reals", 5}, {"rows of the strings", 3}, {"rows of the integer matrix", 2},
        {"rows of the fixed array", 4}, {"rows of the STR31 array", 7}, {"the string array taken over", 1},
        {"rows after disposing", 0},
    };
    int32_t at = first + 8;
    for (const Case& c : counts) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(b.At<int32_t>(at), c.expected);
        at += 4;
    }
    EXPECT_EQ(b.StringAt(first + 8 + 28), "third") << "growing kept the rows";
    EXPECT_EQ(b.StringAt(first + 8 + 28 + 256), "third") << "the taken-over array shows the source's data";
    // k[1][2] of the integer matrix (handle 3), rows of three integers.
    const auto* k = reinterpret_cast<const int32_t*>(uintptr_t{b.At<uint32_t>(12 + 8 * 3)});
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k[1 * 3 + 2], 12);
}

}  // namespace
