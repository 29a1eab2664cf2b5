// model/run/tests/StepSizeRuleTest.cpp
#include <gtest/gtest.h>

#include <limits>

#include "model/run/StepSizeRule.h"

namespace {

// Checks how a proposed step size becomes the step and step count of a run, with a table of cases
// for ApplyStepSizeRule and single values for StepCountOf, the conversion of a floating-point
// count to an integer.
TEST(StepSizeRule, ProposalsBecomeTheStepOnlyWhenTheModeAllows) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        int32_t simMode;
        double delta, proposal, start, end;
        int32_t steps;
        double wantDelta;
        int32_t wantSteps;
    };
    // In the first row 0.1 / 5 gives 0.02, and 10 / 0.02 = 500 steps plus one gives 501. The
    // second keeps 0.1 and gets 100 + 1 = 101.
    const Case cases[] = {
        {"mode 100 divides by five", 2, 1.0, 0.1, 0.0, 10.0, 11, 0.02, 501},
        {"mode 20 takes the proposal", 1, 1.0, 0.1, 0.0, 10.0, 11, 0.1, 101},
        {"mode 0 ignores a proposal", 0, 1.0, 0.1, 0.0, 10.0, 11, 1.0, 11},
        {"an unchanged proposal keeps the setting", 2, 1.0, 1.0, 0.0, 10.0, 11, 1.0, 11},
        {"the count is never lowered", 1, 1.0, 0.5, 0.0, 10.0, 500, 0.5, 500},
        {"end before start takes the largest count", 1, 1.0, 0.5, 10.0, 0.0, 11, 0.5, kMaxSteps},
        {"a tiny step saturates", 1, 1.0, 1e-300, 0.0, 1e10, 11, 1e-300, kMaxSteps},
        {"an infinite span saturates", 1, 1.0, 0.5, 0.0, inf, 11, 0.5, kMaxSteps},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StepSize s = ApplyStepSizeRule(c.simMode, c.delta, c.proposal, c.start, c.end, c.steps);
        EXPECT_DOUBLE_EQ(s.deltaTime, c.wantDelta);
        EXPECT_EQ(s.numSteps, c.wantSteps);
    }
}

TEST(StepSizeRule, StepCountsAreClampedBeforeConversion) {
    EXPECT_EQ(StepCountOf(12.9), 12);
    EXPECT_EQ(StepCountOf(-0.5), 0);   // the integer part toward zero is 0, not negative
    EXPECT_EQ(StepCountOf(-3.0), kMaxSteps);
    EXPECT_EQ(StepCountOf(std::numeric_limits<double>::quiet_NaN()), kMaxSteps);
    EXPECT_EQ(StepCountOf(-std::numeric_limits<double>::infinity()), kMaxSteps);
    // 3e9 is above the int32_t maximum of 2147483647, and C++ leaves such a conversion undefined,
    // so the clamp has to come before it.
    EXPECT_EQ(StepCountOf(3e9), kMaxSteps);
}

}  // namespace
