// blockcall/math/tests/RealMathTest.cpp
#include "blockcall/math/RealMath.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

#include "blockcall/math/RealValues.h"
#include "blockcall/math/tests/ErrorRecorder.h"

namespace runtime {
namespace {

using test::ErrorRecorder;
// Checks the arithmetic routines against fixed results, from the truncation to 32 bits through the
// real functions and integer operations to the two decimal rounders. Most tests walk a table of
// cases, and SCOPED_TRACE names the row in a failure. An ErrorRecorder declared before the calls
// collects the runtime errors they raise, so a test can require a given error number or none.
// Exact comparisons are used where the rule fixes the result, and bit comparisons where a NaN or
// the sign of a zero must be told apart.
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(RealValues, NoValueIsTheFixedPatternAndEveryAllOnesExponent) {
    // Compared as bits, because a NaN is unequal even to itself.
    EXPECT_EQ(std::bit_cast<uint64_t>(NoValue()), 0xFFFF000000000011ull);
    EXPECT_TRUE(IsNoValue(NoValue()));
    EXPECT_TRUE(IsNoValue(kInf));
    EXPECT_TRUE(IsNoValue(-kInf));
    // The largest finite double has exponent field 0x7FE, one below all ones, so it must still
    // count as a number.
    EXPECT_FALSE(IsNoValue(std::numeric_limits<double>::max()));
    EXPECT_FALSE(IsNoValue(0.0));
}

TEST(RealValues, TruncationTowardZeroAndOutOfRangeToMostNegative) {
    struct Case { double x; int32_t expected; };
    // The fraction goes before the range counts: 2147483647.9 cuts to 2147483647 and fits, while
    // 2147483648.0 does not. INT32_MIN is therefore both a true result (from -2147483648.5) and
    // the answer for what cannot be converted.
    const Case cases[] = {
        {-2.9, -2}, {2.9, 2}, {2147483647.9, 2147483647}, {-2147483648.5, INT32_MIN},
        {2147483648.0, INT32_MIN}, {-3e9, INT32_MIN}, {NoValue(), INT32_MIN}, {kInf, INT32_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(TruncToInt32(c.x), c.expected);
        EXPECT_EQ(myInt(c.x), c.expected);
    }
}

TEST(RealMath, RealFunctionsFollowTheirRules) {
    // Half the gap between 1 and the next double below it is about 5.5e-17, so 1 + 4e-17 and 1 -
    // 4e-17 both round to exactly 1.
    EXPECT_EQ(expExtended(4e-17), 1.0);
    EXPECT_EQ(expExtended(-4e-17), 1.0);
    EXPECT_DOUBLE_EQ(expExtended(1.0), std::numbers::e);
    // The remainder takes the sign of the dividend: -7 = -2 * 3 - 1 and 7 = -2 * -3 + 1.
    EXPECT_EQ(realMod(-7, 3), -1.0);
    EXPECT_EQ(realMod(7, -3), 1.0);
    EXPECT_DOUBLE_EQ(atan2Extended(1, -1), 3 * std::numbers::pi / 4);
    EXPECT_DOUBLE_EQ(asinExtended(1.0), std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(acosExtended(-1.0), std::numbers::pi);
    EXPECT_TRUE(std::isnan(acosExtended(1.5)));
    EXPECT_TRUE(std::isnan(asinExtended(-1.5)));
    // e^1000 is beyond the doubles, so a quotient of double exponentials would be infinity over
    // infinity here instead of the limit 1.
    EXPECT_EQ(tanhExtended(1000.0), 1.0);
    EXPECT_EQ(tanhExtended(-1000.0), -1.0);
    EXPECT_NEAR(tanhExtended(0.5), std::tanh(0.5), 1e-15);
    EXPECT_EQ(logExtended(0.0), -kInf);
    EXPECT_TRUE(std::isnan(log10Extended(-1.0)));
    EXPECT_TRUE(std::isnan(sqrtExtended(-4.0)));
    EXPECT_NEAR(sinExtended(1e19), std::sin(1e19), 1e-12);   // beyond the fsin range
}

TEST(RealMath, RemainderWithZeroDivisorOrInfiniteXIsNaNAndEnds) {
    EXPECT_TRUE(std::isnan(realMod(5.0, 0.0)));
    EXPECT_TRUE(std::isnan(realMod(kInf, 3.0)));
    EXPECT_TRUE(std::isnan(realMod(-kInf, 0.0)));
    EXPECT_EQ(realMod(5.0, kInf), 5.0);
}

TEST(RealMath, MaxAndMinGiveTheSecondOnNaNOrEquality) {
    const double nan = NoValue();
    EXPECT_EQ(max2(3, 2), 3);
    EXPECT_EQ(min2(3, 2), 2);
    // These are the results of a > b ? a : b: a comparison with a NaN is false, so the order of
    // the arguments decides whether the NaN survives.
    EXPECT_TRUE(std::isnan(max2(1, nan)));
    EXPECT_EQ(max2(nan, 1), 1);
    EXPECT_EQ(min2(nan, 1), 1);
    // 0.0 == -0.0 holds, so only the bits show which of the two came back.
    EXPECT_EQ(std::bit_cast<uint64_t>(max2(0.0, -0.0)), std::bit_cast<uint64_t>(-0.0));
}

TEST(RealMath, IntegerArithmetic) {
    ErrorRecorder errors;
    // The product 2^32 keeps its low 32 bits, which are 0.
    EXPECT_EQ(longMpy(65536, 65536), 0);
    EXPECT_EQ(longMpy(-3, 7), -21);
    // The quotient -3.5 is cut toward zero, and the remainder agrees with it: 2 * -3 - 1 = -7.
    EXPECT_EQ(longDiv(-7, 2), -3);
    EXPECT_EQ(longMod(-7, 2), -1);
    EXPECT_EQ(longMod(7, -2), 1);
    EXPECT_EQ(longDiv(INT32_MIN, -1), INT32_MIN);   // does not fit: the most negative value
    EXPECT_EQ(longMod(INT32_MIN, -1), 0);
    EXPECT_TRUE(errors.None());
    longDiv(5, 0);
    EXPECT_EQ(errors.Only(), 26);
    // Without clearing, error 26 would still be recorded beside the 27 expected next.
    errors.Clear();
    longMod(5, 0);
    EXPECT_EQ(errors.Only(), 27);
}

TEST(RealMath, LongExpRoundsHalfAwayFromZero) {
    struct Case { int32_t a, b, expected; };
    // Negative exponents show the rounding: 2^-1 = 0.5 gives 1, 2^-2 = 0.25 gives 0 and -2^-1 =
    // -0.5 gives -1. Powers beyond 32 bits, such as 2^31 and 10^10, give INT32_MIN.
    const Case cases[] = {
        {2, 10, 1024}, {-2, 3, -8}, {2, -1, 1}, {2, -2, 0}, {3, 4, 81}, {10, 9, 1000000000},
        {-3, 2, 9}, {0, 0, 1}, {0, 5, 0}, {7, 0, 1}, {2, 31, INT32_MIN}, {10, 10, INT32_MIN},
        {-2, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.a << "^" << c.b);
        EXPECT_EQ(longExp(c.a, c.b), c.expected);
    }
}

TEST(RealMath, MyRoundToSignificantDigits) {
    struct Case { double x; int32_t digits; double expected; };
    // The count is of significant digits, not decimals: 1234.5 to 2 is 1200. The largest double
    // would round up to 1.8e308, which does not fit and becomes infinity; the subnormal 1e-310
    // must come through the scaling intact.
    const Case cases[] = {
        {1234.5, 2, 1200}, {0.0456, 2, 0.046}, {-0.0456, 2, -0.046}, {1, 3, 1}, {100, 2, 100},
        {123456789.0, 16, 123456789.0}, {2.5, 1, 3}, {0.15, 1, 0.2}, {1e-300, 1, 1e-300},
        {1.5e308, 3, 1.5e308}, {1.7976931348623157e308, 2, kInf}, {1e-310, 2, 1e-310},
        {4.9e-324, 2, 4.9e-324}, {0.0, 5, 0.0},
    };
    ErrorRecorder errors;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << " to " << c.digits);
        EXPECT_DOUBLE_EQ(MyRound(c.x, c.digits), c.expected);
    }
    EXPECT_TRUE(errors.None());
    EXPECT_TRUE(std::isnan(MyRound(NoValue(), 3)));
    EXPECT_EQ(MyRound(-kInf, 3), -kInf);
    // The table reaches counts 1 and 16; 0 and 17 lie just outside and give 0 with error 175.
    EXPECT_EQ(MyRound(5.5, 0), 0.0);
    EXPECT_EQ(errors.Only(), 175);
    errors.Clear();
    EXPECT_EQ(MyRound(5.5, 17), 0.0);
    EXPECT_EQ(errors.Only(), 175);
}

TEST(RealMath, FixDecimalCutsTowardMinusInfinity) {
    struct Case { double x; int32_t places; double expected; };
    // The scaled value is floored: -1.231 becomes -123.1, then -124, hence -1.24. With 0 places or
    // fewer the result is 0, not the whole part.
    const Case cases[] = {{1.239, 2, 1.23}, {-1.231, 2, -1.24}, {5, 0, 0}, {5, -3, 0}, {2.5, 1, 2.5},
                          // 10 places and more: the scale no longer fits 32 bits.
                          {1.23456, 10, 1.23456},   // the double lies a little above 1.23456
                          {2.0 / 3.0, 12, 0.666666666666},
                          {-2.0 / 3.0, 12, -0.666666666667},
                          {12345.678901234567, 10, 12345.6789012345},
                          // x times 10^places beyond the exact integers, or beyond the
                          // doubles: no digit is left to cut.
                          {-1.5, 20, -1.5},
                          {1000.123, 400, 1000.123},
                          {0.0, 400, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << " to " << c.places);
        EXPECT_DOUBLE_EQ(fixDecimal(c.x, c.places), c.expected);
    }
}

TEST(RealMath, FloatingPointPackageStubsDoNothing) {
    ErrorRecorder errors;
    saneFONEG();
    saneBinopFODIVFFLNG();
    compareOpFOCMPFFLNG();
    EXPECT_TRUE(errors.None());
}

}  // namespace
}  // namespace runtime
