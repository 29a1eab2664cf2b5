// blockcall/math/tests/StatisticsTest.cpp
#include "blockcall/math/Statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "blockcall/math/RealValues.h"
#include "blockcall/math/tests/ErrorRecorder.h"

namespace runtime {
namespace {

using test::ErrorRecorder;

// A one-column dynamic array of reals or integers, as its five argument slots.
struct Reals {
    std::vector<double> v;
    int16_t number = 1;
    // The slots point into the vector's own storage, so the Reals must outlive them and must not
    // be resized after this call. byteSize is the size of the whole array, from which the element
    // count follows as byteSize / rowBytes.
    ArrayArg Arg() { return {number, kTypeReal, 8, static_cast<int32_t>(v.size() * 8), v.data()}; }
};
struct Longs {
    std::vector<int32_t> v;
    int16_t number = 2;
    ArrayArg Arg() { return {number, kTypeInteger, 4, static_cast<int32_t>(v.size() * 4), v.data()}; }
};

// The argument is expanded five times, so pass a named ArrayArg; r.Arg() here would be called once
// per slot.
#define SLOTS(a) (a).number, (a).type, (a).rowBytes, (a).byteSize, (a).data

TEST(Statistics, MeanAndStandardDeviations) {
    // The sum is 40, so the mean is 5, and the squared deviations add up to 32: 32 / 8 = 4 gives
    // the population value 2, and 32 / 7 gives the sample value 2.138.
    Reals r{{2, 4, 4, 4, 5, 5, 7, 9}};
    const ArrayArg a = r.Arg();
    EXPECT_DOUBLE_EQ(mean(SLOTS(a), 8), 5.0);
    EXPECT_NEAR(stdDevSample(SLOTS(a), 8), 2.138089935, 1e-9);
    EXPECT_DOUBLE_EQ(stdDevPop(SLOTS(a), 8), 2.0);
    // A count below the array's length takes the leading elements: (2 + 4 + 4) / 3.
    EXPECT_DOUBLE_EQ(mean(SLOTS(a), 3), 10.0 / 3);
    EXPECT_TRUE(std::isnan(mean(SLOTS(a), 0)));
}

TEST(Statistics, MisuseErrors) {
    Reals r{std::vector<double>(10, 1.0)};
    const ArrayArg a = r.Arg();
    struct Case { double (*fn)(int16_t, int16_t, int32_t, int32_t, void*, int32_t); int32_t n; int32_t error; };
    // The array holds ten elements, so 11 is the first count too large. The lower limits differ:
    // mean accepts 0, as tested above, while both deviations reject 1.
    const Case cases[] = {
        {&mean, -1, 40}, {&mean, 11, 71}, {&stdDevSample, 1, 41}, {&stdDevSample, 11, 42},
        {&stdDevPop, 1, 43}, {&stdDevPop, 11, 44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "n " << c.n << " error " << c.error);
        // A recorder per row keeps one row's error from being counted in the next.
        ErrorRecorder errors;
        c.fn(SLOTS(a), c.n);
        EXPECT_EQ(errors.Only(), c.error);
    }
    ErrorRecorder errors;
    const ArrayArg empty{3, kTypeReal, 8, 0, nullptr};
    mean(SLOTS(empty), 1);
    ASSERT_EQ(errors.Errors().size(), 1u);
    // This misuse is reported by a message under number 0, unlike the numbered errors above.
    EXPECT_EQ(errors.Errors()[0], (test::RaisedError{0, "Calling Mean with an unallocated dynamic array"}));
}

TEST(Statistics, FindMinimumListsEveryIndexOfTheLeast) {
    ErrorRecorder errors;
    Reals values{{3, 1, 2, 1}};
    // Filled with 7 so that slots the search leaves alone can be recognised.
    Longs indexes{{7, 7, 7, 7, 7, 7}};
    const ArrayArg v = values.Arg(), x = indexes.Arg();
    EXPECT_EQ(FindMinimum(SLOTS(v), SLOTS(x)), 1.0);
    // Indexes count from 0 and -1 ends the list; the slots after it keep their old contents.
    EXPECT_EQ(indexes.v, (std::vector<int32_t>{1, 3, -1, 7, 7, 7}));

    Reals three{{3, 1, 2}};
    const ArrayArg t = three.Arg();
    // The threshold 1.5 shuts out the value 1, leaving 2 at index 2 as the least. The -1 must
    // overwrite the 3 left in slot 1 by the search before.
    EXPECT_EQ(FindMinimumWithThreshhold(SLOTS(t), SLOTS(x), 1.5), 2.0);
    EXPECT_EQ(indexes.v[0], 2);
    EXPECT_EQ(indexes.v[1], -1);

    const double nan = NoValue();
    Reals nans{{nan, nan}};
    const ArrayArg n = nans.Arg();
    // A NaN is less than nothing, so no element is taken: the result is 1e308 and the list is just
    // its end mark.
    EXPECT_EQ(FindMinimum(SLOTS(n), SLOTS(x)), 1e308);
    EXPECT_EQ(indexes.v[0], -1);
    EXPECT_TRUE(errors.None());
}

TEST(Statistics, FindMinimumArgumentErrors) {
    Reals values{{3, 1, 2, 1}};
    Longs four{{0, 0, 0, 0}}, five{{0, 0, 0, 0, 0}};
    ArrayArg fixed = values.Arg();
    fixed.number = 0;
    ArrayArg twoColumns = values.Arg();
    // Sixteen bytes a row make two reals a row, which is no longer a single column.
    twoColumns.rowBytes = 16;
    ArrayArg integers = five.Arg();
    struct Case { ArrayArg v, x; int32_t error; };
    // Four values may all be equal, so the index list needs five slots, four indexes and the -1;
    // with four slots it is refused with 202. Error 200 concerns the values array and 201 the
    // index array.
    const Case cases[] = {
        {fixed, five.Arg(), 200}, {twoColumns, five.Arg(), 200}, {values.Arg(), values.Arg(), 201},
        {values.Arg(), four.Arg(), 202}, {integers, five.Arg(), 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        ErrorRecorder errors;
        FindMinimum(SLOTS(c.v), SLOTS(c.x));
        EXPECT_EQ(errors.Only(), c.error);
    }
}

TEST(Statistics, GammaFunction) {
    struct Case { double x; double expected; double tolerance; };
    // Whole arguments give factorials, 4! and 9!. The negative ones follow from gamma(x) = gamma(x
    // + 1) / x: 1.77245 / -0.5 = -3.5449, and that / -1.5 = 2.3633.
    const Case cases[] = {
        {5, 24, 1e-4}, {0.5, std::sqrt(std::numbers::pi), 1e-4}, {-0.5, -3.5449, 1e-4},
        {-1.5, 2.3633, 1e-4}, {10, 362880, 0.01}, {100, std::tgamma(100.0), std::tgamma(100.0) * 1e-9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_NEAR(gammaFunction(c.x), c.expected, c.tolerance);
    }
    EXPECT_TRUE(std::isinf(gammaFunction(0)));
    EXPECT_TRUE(std::isinf(gammaFunction(-2)));
    EXPECT_TRUE(IsNoValue(gammaFunction(NoValue())));
    EXPECT_TRUE(IsNoValue(gammaFunction(std::numeric_limits<double>::infinity())));
}

TEST(Statistics, GammaFunctionEndsForHugeAndVeryNegativeArguments) {
    EXPECT_EQ(gammaFunction(1e300), HUGE_VAL);
    EXPECT_EQ(gammaFunction(200), HUGE_VAL);
    EXPECT_EQ(gammaFunction(-1e300), HUGE_VAL);       // every such double is a pole
    EXPECT_EQ(gammaFunction(-40000.0), HUGE_VAL);
    // The magnitude is far below the smallest double. This comparison also accepts -0.0, so the
    // sign, which alternates from one pole to the next, is checked apart.
    EXPECT_EQ(gammaFunction(-40000.5), 0.0);
    EXPECT_TRUE(std::signbit(gammaFunction(-40000.5)));    // between -40001 and -40000: negative
    EXPECT_FALSE(std::signbit(gammaFunction(-40001.5)));
    EXPECT_TRUE(std::isfinite(gammaFunction(-30000.5)));   // the stepping still runs here
}

TEST(Statistics, StudentT) {
    // tdist covers both tails and tStatisticValue takes the probability of one: at 1 degree of
    // freedom, t = 1 belongs to 0.5 in the first and 0.25 in the second.
    EXPECT_NEAR(tdist(1, 1), 0.5, 1e-9);
    EXPECT_EQ(tStatisticValue(0.25, 1), 1.0);
    EXPECT_NEAR(tStatisticValue(0.025, 10), 2.228, 0.0005);
    EXPECT_NEAR(tStatisticValue(0.05, 5), 2.015, 0.0005);
    ErrorRecorder errors;
    tStatisticValue(0.31, 5);
    EXPECT_EQ(errors.Only(), 169);
    errors.Clear();
    tStatisticValue(0.05, -1);
    EXPECT_EQ(errors.Only(), 184);
}

TEST(Statistics, LogGammaAndIncompleteBeta) {
    EXPECT_NEAR(gammaln(5.0), std::log(24.0), 1e-9);
    EXPECT_NEAR(gammaln(0.5), std::log(std::sqrt(std::numbers::pi)), 1e-9);
    // For whole parameters this is a binomial tail, at least 2 successes in 4 trials at 0.4: 1 -
    // 0.1296 - 0.3456 = 0.5248.
    EXPECT_NEAR(betai(2, 3, 0.4), 0.5248, 1e-6);    // I_0.4(2, 3)
    EXPECT_EQ(betai(2, 3, 0.0), 0.0);
    EXPECT_EQ(betai(2, 3, 1.0), 1.0);
}

}  // namespace
}  // namespace runtime
