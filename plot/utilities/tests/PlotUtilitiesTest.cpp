// plot/utilities/tests/PlotUtilitiesTest.cpp
// Rounding, logarithms, NaN codes, the palette conversions and the bounds of a run of
// values, against the values the plot record's rules give.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "plot/utilities/PlotUtilities.h"

namespace {

// Checks the plot's number, palette and bounds helpers against worked results. WithLowBits builds
// a quiet NaN whose low 16 bits hold a chosen code, and both the NaN tests and the long-run bounds
// test feed such values in. Bounds are tested on short and long runs because the scan takes values
// after the first in groups of eight: three values stay on the one-by-one path, while 12 to 20
// values reach the grouped one. Each test sets up its own data, so their order does not matter.
double WithLowBits(uint16_t low) {
    uint64_t bits = 0x7FF8000000000000ull | low;
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

TEST(PlotNumbers, RoundingTruncatesTowardZeroAndRoundsPositiveHalvesUp) {
    struct Case { double x; int32_t round; };
    // -2.7 truncates to -2 and leaves -0.7, which is not above 0.49999999, so nothing is added;
    // 2.5 leaves 0.5 and steps up to 3.
    const Case cases[] = {{2.5, 3}, {2.4999999, 2}, {-2.7, -2}, {-0.2, 0}, {0.50000001, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(PascRound(c.x), c.round);
    }
    EXPECT_EQ(PascTrunc(-3.9), -3);
}

TEST(PlotNumbers, LogarithmsAndPowersOfTen) {
    EXPECT_EQ(OGPLog(0), -1e300);
    EXPECT_EQ(OGPLog(-5), -1e300);
    EXPECT_DOUBLE_EQ(OGPLogE(1000.0), 3.0);
    EXPECT_TRUE(std::isnan(OGPLog(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_TRUE(OGPIsAPowerOfTen(1000));
    // The logarithm is about -1.0004, which truncates to -1 and lies within the 0.01 tolerance.
    EXPECT_TRUE(OGPIsAPowerOfTen(0.0999));
    EXPECT_FALSE(OGPIsAPowerOfTen(0.1002));   // -0.99913 rounds toward zero to 0
    EXPECT_FALSE(OGPIsAPowerOfTen(0));
    struct Case { double x, inc; };
    // 0.05 has a logarithm near -1.3, which goes down to -2 and gives 0.01; 350 has one near 2.54,
    // which goes down to 2 and gives 100.
    const Case incs[] = {{0.05, 0.01}, {1, 1}, {999, 100}, {350, 100}, {0.01, 0.01}};
    for (const Case& c : incs) {
        SCOPED_TRACE(c.x);
        EXPECT_DOUBLE_EQ(OGPFigureCurrentLogInc(c.x, nullptr), c.inc);
    }
    EXPECT_NEAR(OGPTenToThe(2.0), 100.0, 1e-9);
}

TEST(PlotNumbers, NanCodesComeFromTheLowSixteenBits) {
    EXPECT_EQ(isItNan(std::numeric_limits<double>::infinity()), 1);
    EXPECT_EQ(isItNan(WithLowBits(105)), 105);
    // 100 and 111 stand just outside the marked codes, so both give the general answer 1.
    EXPECT_EQ(isItNan(WithLowBits(100)), 1);
    EXPECT_EQ(isItNan(WithLowBits(111)), 1);
    EXPECT_EQ(isItNanD(WithLowBits(110)), 110);
    EXPECT_EQ(isItNan(0.0), 0);
    EXPECT_EQ(isItNan(std::numeric_limits<double>::denorm_min()), 0);
}

TEST(PlotPalette, ConversionsBetweenIndexesAndConstants) {
    EXPECT_EQ(CTab(30), 8);
    // White does not survive the round trip: constant 30 gives index 8, but index 8 gives black's
    // constant 33.
    EXPECT_EQ(TabC(8), 33);
    EXPECT_EQ(TabC(7), 7);
    EXPECT_EQ(CTab(12), 0);
    EXPECT_EQ(CTab(409), 6);
    EXPECT_EQ(TabC(5), 341);
    EXPECT_EQ(TabC(205), 205);
    EXPECT_EQ(TabC(20), 33);
    // RGBTab takes either form: 20 and 7 match as indexes, 205 and 30 as constants.
    const RGBColor grey = RGBTab(20), custom = RGBTab(7), red = RGBTab(205), white = RGBTab(30);
    EXPECT_EQ(grey.red, 0xC200);
    EXPECT_EQ(grey.blue, 0xC200);
    EXPECT_EQ(custom.red | custom.green | custom.blue, 0);
    EXPECT_EQ(red.red, 0xDD6B);
    EXPECT_EQ(red.green, 0x08C2);
    EXPECT_EQ(white.green, 0xFFFF);
    EXPECT_EQ(RGBTab(12).red, 0);
}

TEST(PlotRecord, BoundsOfValuesSkipNaNs) {
    OGPRecord r{};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double values[] = {nan, 3, -2};
    OGPComputeXRealWorldBounds(3, values, &r);
    EXPECT_EQ(r.xMin, -2);
    EXPECT_EQ(r.xMax, 3);
    EXPECT_EQ(r.xSet, 1);
    // With only a NaN to read, the starting values remain, leaving the minimum above the maximum.
    OGPComputeXRealWorldBounds(1, values, &r);
    EXPECT_EQ(r.xMin, 1e308);
    EXPECT_EQ(r.xMax, -1e308);
    OGPComputeYRealWorldBounds(1, values, &r);
    EXPECT_EQ(r.yMin, 1e300);
    EXPECT_EQ(r.yMax, -1e300);
    OGPSetPlotRect(65, 40, 335, 250, &r);
    EXPECT_EQ(r.outerRect.left, 65);
    EXPECT_EQ(r.plotRect.bottom, 250);
    OGPPlotInit(&r);
    EXPECT_EQ(r.xSet, 0);
    EXPECT_EQ(r.xMin, 0.0);
}

// Long runs of values, where the bounds are found by position: the smallest and largest
// number wherever it stands, infinities and NaN codes skipped, and of a 0.0 and a -0.0
// the one that comes first.
TEST(PlotRecord, BoundsOfLongRunsAreTheFirstExtremesWhereverTheyStand) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        int32_t n;
        double rest;                                     // every value not set
        std::vector<std::pair<int32_t, double>> set;
        double min, max;
    };
    // In a run of 20, value 0 seeds the bounds, 1 to 16 go through two groups of eight, and 17 to
    // 19 are scanned singly.
    const Case cases[] = {
        {"extremes early", 20, 1.0, {{2, -4.0}, {3, 6.0}}, -4.0, 6.0},
        {"extremes in the last few", 20, 1.0, {{18, -4.0}, {19, 6.0}}, -4.0, 6.0},
        {"the first value is a NaN code", 12, 1.0, {{0, WithLowBits(105)}, {5, 0.5}}, 0.5, 1.0},
        {"infinities and NaN codes skipped", 19, 1.0, {{4, inf}, {7, -inf}, {9, WithLowBits(1)}, {11, 2.0}}, 1.0,
         2.0},
        {"a negative zero first, largest", 20, -2.0, {{1, -3.0}, {3, -0.0}, {9, 0.0}}, -3.0, -0.0},
        {"a positive zero first, smallest", 20, 1.0, {{2, 0.0}, {9, -0.0}}, 0.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> values(static_cast<size_t>(c.n), c.rest);
        for (const auto& [at, v] : c.set) values[static_cast<size_t>(at)] = v;
        OGPRecord r{};
        OGPComputeYRealWorldBounds(c.n, values.data(), &r);
        EXPECT_EQ(r.yMin, c.min);
        EXPECT_EQ(r.yMax, c.max);
        // 0.0 and -0.0 compare equal, so only the sign bit shows which zero was kept.
        EXPECT_EQ(std::signbit(r.yMin), std::signbit(c.min));
        EXPECT_EQ(std::signbit(r.yMax), std::signbit(c.max));
    }
}

}  // namespace
