// blockcall/tests/NoValueTest.cpp
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "blockcall/NoValue.h"
#include "toolbox/events/Events.h"

namespace {

double FromBits(uint64_t bits) {
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

TEST(NoValue, ExponentBitsAllOnes) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case { const char* what; double x; int expected; };
    const Case cases[] = {
        {"quiet NaN", std::numeric_limits<double>::quiet_NaN(), 1},
        {"NaN with a code", FromBits(0x7FF8000000000065ull), 1},
        {"negative NaN", FromBits(0xFFF8000000000000ull), 1},
        {"+inf", inf, 1},
        {"-inf", -inf, 1},
        {"0", 0.0, 0},
        {"largest finite", std::numeric_limits<double>::max(), 0},
        {"-1", -1.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(mNoValue(c.x), c.expected);
        EXPECT_EQ(isNan(c.x), c.expected);
        EXPECT_EQ(isNanD(c.x), c.expected);
    }
}

TEST(NoValue, Power) {
    struct Case { double x, y, expected; };
    const Case cases[] = {
        {2, 10, 1024}, {9, 0.5, 3}, {0, 2, 0}, {-2, 3, -8}, {10, -2, 0.01},
        {7.5, 0, 1}, {1e-300, 0, 1}, {1e300, 0, 1},
        {2, 0.5, std::sqrt(2.0)}, {10, 400, std::numeric_limits<double>::infinity()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " ^ " << c.y);
        EXPECT_EQ(static_cast<double>(myPow(c.x, c.y)), c.expected);
    }
    EXPECT_TRUE(std::isnan(static_cast<double>(myPow(-2, 0.5))));
    // The 80-bit result carries more than a double's precision.
    EXPECT_NEAR(static_cast<double>(myPow(3, 1.0 / 3) * myPow(3, 1.0 / 3) * myPow(3, 1.0 / 3)), 3.0, 1e-15);
}

// Where t = y log2 x is not finite, i = round(t) is t itself and t - i is not a number, so
// 2^(t - i) and the result are NoValue; a NoValue exponent's code comes through.
TEST(NoValue, PowerWithoutAFiniteExponentProductIsNoValue) {
    const double inf = std::numeric_limits<double>::infinity();
    const double coded = FromBits(0x7FF8000000000065ull);   // NoValue with code 0x65
    struct Case { double x, y; };
    const Case cases[] = {
        {1, coded}, {2, coded}, {0.5, coded},    // t is NoValue
        {2, inf}, {0.5, -inf},                   // t = +infinity
        {0.5, inf}, {2, -inf},                   // t = -infinity
        {1, inf}, {inf, 0},                      // 0 times infinity
        {inf, 2}, {inf, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " ^ " << c.y);
        const double r = static_cast<double>(myPow(c.x, c.y));
        EXPECT_EQ(mNoValue(r), 1);
        if (std::isnan(c.y)) {
            uint64_t bits;
            std::memcpy(&bits, &r, 8);
            EXPECT_EQ(bits & 0xFFFF, 0x65u);
        }
    }
}

TEST(TickCount, BlockCodeReadsTheToolboxClock) {
    events::UseFakeClock(123456);
    EXPECT_EQ(myTickCount(), 123456);
    events::AdvanceFakeClock(60);
    EXPECT_EQ(myTickCount(), 123516);
    events::UseRealClock();
}

}  // namespace
