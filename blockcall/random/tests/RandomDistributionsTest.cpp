// blockcall/random/tests/RandomDistributionsTest.cpp
#include "blockcall/random/RandomDistributions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "blockcall/math/RealValues.h"
#include "blockcall/math/tests/ErrorRecorder.h"
#include "blockcall/random/tests/RandomFixture.h"

namespace runtime {
namespace {

using Distributions = test::RandomTest;
using test::ErrorRecorder;

// Tests the samplers in two ways: by the mean and variance of many draws, and by exact replay from
// a known generator state. Sample turns a draw function into a Moments pair, which is held against
// the theoretical values. The replay tests reset the state, repeat the uniforms by hand and
// compare the result or the final state, so they also fix how many uniforms a sampler consumes.
// The last tests cover the parameter check, once by its returned code and once by the errors it
// raises.
struct Moments {
    double mean, variance;
};

// Needs at least two draws, since the variance divides by n - 1. sum2 - sum * m equals the sum of
// squared deviations, so no values need be stored: draws 1, 2, 3 give 14 - 6 * 2 = 2 and a
// variance of 1.
Moments Sample(const std::function<double()>& draw, int n) {
    double sum = 0, sum2 = 0;
    for (int i = 0; i < n; ++i) {
        const double x = draw();
        sum += x;
        sum2 += x * x;
    }
    const double m = sum / n;
    return {m, (sum2 - sum * m) / (n - 1)};
}

TEST_F(Distributions, MeansAndVariancesOverAMillionDraws) {
    struct Case {
        const char* name;
        // A std::function, because the pascal row captures e while the other rows capture nothing.
        std::function<double()> draw;
        double mean, variance;
        double varianceTolerance;   // relative
    };
    const double e = std::exp(1.0);
    // The expected pairs come from the textbook formulas. Triangular 0, 10 with peak 2 has mean 12
    // / 3 = 4; negative binomial 3, 0.4 has mean 3 * 0.6 / 0.4 = 4.5 and variance 4.5 / 0.4 =
    // 11.25. Hyperexponential with 0.5 reduces to a plain exponential of mean 2, and pascal with 1
    // - p = 1/e divides by -1, leaving a gamma variate of shape 2.
    const Case cases[] = {
        {"normal", [] { return gaussian(5, 2); }, 5, 4, 0.01},
        {"exponential", [] { return dExponential(0.5); }, 2, 4, 0.02},
        {"gamma 3", [] { return dGamma(3); }, 3, 3, 0.02},
        {"gamma 8", [] { return dGamma(8); }, 8, 8, 0.02},
        {"gamma real 0.5", [] { return dGammaReal(0.5); }, 0.5, 0.5, 0.03},
        {"gamma real 2.5", [] { return dGammaReal(2.5); }, 2.5, 2.5, 0.02},
        {"poisson 5", [] { return dPoisson(5); }, 5, 5, 0.02},
        {"poisson 20", [] { return dPoisson(20); }, 20, 20, 0.02},
        {"binomial", [] { return dBinomial(0.3, 10); }, 3, 2.1, 0.02},
        {"lognormal", [] { return dLogNormal(3, 1.5); }, 3, 2.25, 0.05},
        {"beta", [] { return RandomCalculate(kBeta, 2, 3, 0); }, 0.4, 0.04, 0.02},
        {"erlang", [] { return RandomCalculate(kErlang, 4, 3, 0); }, 4, 16.0 / 3, 0.02},
        {"uniform", [] { return RandomCalculate(kUniform, -1, 3, 0); }, 1, 16.0 / 12, 0.01},
        {"triangular", [] { return RandomCalculate(kTriangular, 0, 10, 2); }, 4, (100 + 4 - 20) / 18.0, 0.01},
        {"weibull", [] { return RandomCalculate(kWeibull, 2, 1, 0); }, 2, 4, 0.02},
        {"gamma scaled", [] { return RandomCalculate(kGamma, 2, 3, 0); }, 6, 12, 0.02},
        {"hyperexponential", [] { return RandomCalculate(kHyperexponential, 2, 0.5, 0); }, 2, 4, 0.02},
        {"negative binomial", [] { return RandomCalculate(kNegativeBinomial, 3, 0.4, 0); }, 4.5, 11.25, 0.03},
        {"integer uniform", [] { return RandomCalculate(kIntegerUniform, 1, 6, 0); }, 3.5, 35.0 / 12, 0.01},
        {"pascal", [e] { return dPascal(1 - 1 / e, 2); }, 2, 2, 0.02},
    };
    constexpr int kDraws = 1000000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting each row from the same seed makes its result repeatable and independent of the
        // rows before it.
        Use(true, false, 20261212);
        const Moments m = Sample(c.draw, kDraws);
        // Five standard errors of the mean.
        EXPECT_NEAR(m.mean, c.mean, 5 * std::sqrt(c.variance / kDraws));
        // Variance estimates scatter more for long-tailed distributions, which is why the
        // lognormal row allows 5% and the normal row 1%.
        EXPECT_NEAR(m.variance, c.variance, c.varianceTolerance * c.variance);
    }
}

TEST_F(Distributions, ClassicGeneratorFeedsTheSamplersToo) {
    Use(false, false, 1);
    const Moments m = Sample([] { return gaussian(0, 1); }, 1000000);
    // The standard error for a million draws of variance 1 is 0.001, so this too allows five of
    // them.
    EXPECT_NEAR(m.mean, 0, 0.005);
    EXPECT_NEAR(m.variance, 1, 0.01);
}

TEST_F(Distributions, PoissonFixedCasesAndCacheTransparency) {
    Use(false, false, 77);
    // Kept so that the check below can show that the cases decided by the mean alone leave the
    // generator where it was.
    const uint32_t state = RandomState();
    EXPECT_EQ(dPoisson(0), 0.0);
    EXPECT_TRUE(IsNoValue(dPoisson(-1)));
    EXPECT_TRUE(IsNoValue(dPoisson(NoValue())));
    EXPECT_TRUE(IsNoValue(dPoisson(HUGE_VAL)));
    EXPECT_EQ(RandomState(), state);   // none of these drew

    ErrorRecorder errors;
    // A positive mean below 0.0001 is refused with an error, unlike the zero, negative and
    // non-number means above, which raise none.
    EXPECT_TRUE(IsNoValue(dPoisson(0.00005)));
    EXPECT_EQ(errors.Only(), 170);

    // Means 5 and 20 use different branches but one cache entry. A call with the other mean in
    // between overwrites it, and the same seed must still reproduce the first value; this is done
    // in both directions, since each branch fills the entry in its own way.
    RandomSetSeed(5);
    const double first = dPoisson(5);
    RandomSetSeed(5);
    dPoisson(20);
    RandomSetSeed(5);
    EXPECT_EQ(dPoisson(5), first);
    RandomSetSeed(6);
    const double big = dPoisson(20);
    dPoisson(5);
    RandomSetSeed(6);
    EXPECT_EQ(dPoisson(20), big);
}

TEST_F(Distributions, DrawCounts) {
    // Each case: the sampler, and the number of uniforms it must take from a fresh state.
    struct Case { const char* name; std::function<double()> draw; int uniforms; };
    // Fractional counts are treated in two ways: binomial cuts 3.9 trials to 3, while the loops of
    // erlang and negative binomial run on while i is below the count, so 2.5 and 2.2 both take 3
    // uniforms.
    const Case cases[] = {
        {"gamma 5", [] { return dGamma(5); }, 5},
        {"gamma 0", [] { return dGamma(0); }, 0},
        {"binomial n 0", [] { return dBinomial(0.5, 0); }, 0},
        {"binomial 3.9 trials", [] { return RandomCalculate(kBinomial, 0.5, 3.9, 0); }, 3},
        {"erlang 2.5 phases", [] { return RandomCalculate(kErlang, 1, 2.5, 0); }, 3},
        {"negative binomial 2.2", [] { return RandomCalculate(kNegativeBinomial, 2.2, 0.5, 0); }, 3},
        {"triangular a = b", [] { return RandomCalculate(kTriangular, 4, 4, 4); }, 1},
        {"pascal 0", [] { return dPascal(0.5, 0); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Use(false, false, 321);
        c.draw();
        // The classic generator advances one step per uniform, so equal end states after the
        // sampler and after the plain draws mean that the same number was consumed.
        const uint32_t after = RandomState();
        RandomSetSeed(321);
        for (int i = 0; i < c.uniforms; ++i) randomReal();
        EXPECT_EQ(after, RandomState());
    }
    Use(false, false, 321);
    EXPECT_TRUE(IsNoValue(dGamma(0)));
    // With equal ends the result is that end, even though the peak 9 lies outside them.
    EXPECT_EQ(RandomCalculate(kTriangular, 4, 4, 9), 4.0);
    EXPECT_EQ(dPascal(0.5, 0), 0.0);
}

TEST_F(Distributions, ErlangMultipliesUniformsAndDividesByPhases) {
    Use(false, false, 99);
    const double u1 = randomReal(), u2 = randomReal(), u3 = randomReal();
    RandomSetSeed(99);
    // Three uniforms are multiplied, but the divisor remains the unrounded 2.5.
    EXPECT_DOUBLE_EQ(RandomCalculate(kErlang, 2, 2.5, 0), -2 * std::log(u1 * u2 * u3) / 2.5);
}

TEST_F(Distributions, IntegerUniformCoversItsRange) {
    Use(true, false, 5);
    std::set<double> seen;
    for (int i = 0; i < 10000; ++i) seen.insert(RandomCalculate(kIntegerUniform, 1, 6, 0));
    // Comparing whole sets catches both a face that did not turn up and a value outside 1 to 6.
    EXPECT_EQ(seen, (std::set<double>{1, 2, 3, 4, 5, 6}));
}

TEST_F(Distributions, BinomialThresholds) {
    Use(false, false, 8);
    EXPECT_EQ(dBinomial(1.0, 50), 50.0);   // the classic threshold 65536 exceeds every draw
    // A probability above 1 is cut to 1 and behaves like the line before.
    EXPECT_EQ(dBinomial(7.0, 50), 50.0);
    // The threshold is 0 and no draw lies below it.
    EXPECT_EQ(dBinomial(0.0, 50), 0.0);
    EXPECT_TRUE(IsNoValue(dBinomial(NoValue(), 5)));
    // Modern: a draw of 2147483645 (antithetic of a raw 0) is not below the threshold.
    Use(true, false, 8);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(dBinomial(1.0, 1), 1.0);
}

TEST_F(Distributions, GaussianReseedsAfterNinetyNineRejections) {
    // Classic state 0 draws 0 forever: every pair is (-1, -1) and rejected, until the 100th
    // pair sets the state to 13579 and the next pairs come from there.
    Use(false, false, 1);
    // Set directly, because RandomSetSeed(0) would take the tick count instead of 0.
    SetRandomState(0);
    const double result = gaussian(10, 2);
    const uint32_t after = RandomState();

    SetRandomState(13579);
    double x2, s;
    // Repeats the sampler's own rejection loop from the reseeded state. The second uniform of the
    // pair has to be x2, as that is the one the result is scaled from.
    do {
        const double x1 = 2 * randomReal() - 1;
        x2 = 2 * randomReal() - 1;
        s = x1 * x1 + x2 * x2;
    } while (s >= 1 || s == 0);
    EXPECT_DOUBLE_EQ(result, 2 * x2 * std::sqrt(-2 * std::log(s) / s) + 10);
    // Equal states show that the sampler used no further draws after the accepted pair.
    EXPECT_EQ(after, RandomState());
}

TEST(RandomCheckParam, CodesWithoutReporting) {
    struct Case { int32_t dist; double p1, p2, p3; int32_t code; };
    const double nan = NoValue();
    // When several rules fail, the later one gives the code: distribution 1 with zeros returns -4,
    // not -1. Distributions 3 and 16 appear in no rule, so odd parameters pass with 0, and a NaN
    // passes because its comparisons are false.
    const Case cases[] = {
        {17, 0, 10, 5, 0}, {17, 5, 5, 5, -7}, {17, 0, 10, 11, -6}, {2, 1.5, 10, 0, -2},
        {14, 1, 1, 0, -5}, {1, 0, 0, 0, -4}, {4, 0, 0, 0, -1}, {7, 1, 1.5, 0, -3},
        {7, 1, -0.1, 0, -3}, {6, 0.5, 0, 0, 0}, {12, 0, 0, 0, -4}, {16, -5, -9, 0, 0},
        {4, nan, 0, 0, 0}, {17, nan, nan, nan, 0}, {3, 0, 0, 0, 0},
    };
    ErrorRecorder errors;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.dist << " " << c.p1 << " " << c.p2 << " " << c.p3);
        EXPECT_EQ(RandomCheckParam(c.dist, c.p1, c.p2, c.p3, 0), c.code);
    }
    EXPECT_TRUE(errors.None());
}

TEST(RandomCheckParam, ReportingPostsEachFailingRule) {
    ErrorRecorder errors;
    // With reporting on, the result is 0 although two rules fail; the failures show up as errors,
    // in the order of the rule table.
    EXPECT_EQ(RandomCheckParam(1, 0, 0, 0, 1), 0);
    ASSERT_EQ(errors.Errors().size(), 2u);
    EXPECT_EQ(errors.Errors()[0].number, 203);
    EXPECT_EQ(errors.Errors()[1].number, 206);
    errors.Clear();
    // Equal ends break the rule on the ends alone: the peak 5 is neither below p1 nor above p2, so
    // 208 is not raised.
    EXPECT_EQ(RandomCheckParam(17, 5, 5, 5, 1), 0);
    ASSERT_EQ(errors.Errors().size(), 1u);
    EXPECT_EQ(errors.Errors()[0].number, 209);
    errors.Clear();
    RandomCheckParam(17, 0, 10, 11, 1);
    EXPECT_EQ(errors.Only(), 208);
}

}  // namespace
}  // namespace runtime
