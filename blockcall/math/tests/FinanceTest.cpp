// blockcall/math/tests/FinanceTest.cpp
#include "blockcall/math/Finance.h"

#include <gtest/gtest.h>

#include <cmath>

#include "blockcall/math/RealValues.h"

namespace runtime {
namespace {

TEST(Finance, AnnuityValues) {
    struct Case { const char* what; double got; double expected; double tolerance; };
    const Case cases[] = {
        {"FV", calcFV(0.01, 12, -100, 0, 0), 1268.25, 0.005},
        {"FV start", calcFV(0.01, 12, -100, 0, 1), 1280.93, 0.005},
        {"FV type 5", calcFV(0.01, 12, -100, 0, 5), 1280.93, 0.005},
        {"FV rate 0", calcFV(0, 10, -100, -1000, 0), 2000, 0},
        {"PV", calcPV(0.01, 12, -100, 0, 0), 1125.51, 0.005},
        {"PV rate 0", calcPV(0, 10, -100, 50, 0), 950, 0},
        {"PMT", calcPMT(0.01, 12, 1000, 0, 0), -88.85, 0.005},
        {"PMT rate 0", calcPMT(0, 10, 1000, 0, 0), -100, 0},
        {"PMT rate 0 fv", calcPMT(0, 10, 0, 1000, 0), -100, 0},
        {"NPER", calcNPER(0.01, -100, 1000, 0, 0), 10.59, 0.005},
        {"NPER rate 0", calcNPER(0, -100, 1000, 0, 0), 10, 0},
        {"RATE", calcRATE(12, -100, 1125.51, 0, 0), 0.01, 1e-6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(c.got, c.expected, c.tolerance);
    }
}

TEST(Finance, ImpossibleRateAndDomainErrorsGiveNonNumbers) {
    EXPECT_TRUE(IsNoValue(calcRATE(12, 100, 1000, 0, 0)));
    EXPECT_TRUE(std::isnan(calcNPER(0.01, -5, 1000, 0, 0)));   // non-positive quotient
    // A rate of -1 or less gives NaN even where the quotient is positive: at -1,
    // A = pmt = -100 and (A - rate fv)/(rate pv + A) = -100/(-pv - 100) > 0, whose
    // logarithm divided by ln 0 = -infinity would be a false 0 periods.
    for (double rate : {-1.0, -1.5, -2.0}) {
        for (double pv : {1000.0, 500.0}) {
            SCOPED_TRACE(testing::Message() << "rate " << rate << " pv " << pv);
            EXPECT_TRUE(std::isnan(calcNPER(rate, -100, pv, 0, 0)));
        }
    }
}

}  // namespace
}  // namespace runtime
