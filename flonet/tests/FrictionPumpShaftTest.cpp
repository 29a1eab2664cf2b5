// Friction factors, pump curve heads and shaft speeds.
#include <gtest/gtest.h>

#include <cmath>

#include "flonet/links/Friction.h"
#include "flonet/links/PumpCurve.h"
#include "flonet/links/Shafts.h"
#include "flonet/tests/NetworkFixture.h"

using namespace flonet;

TEST(Friction, ContinuousAcrossTheTransition) {
    const double rough = 1.5e-4, Dh = 0.1;
    for (double Re : {2000.0, 4000.0}) {
        SCOPED_TRACE(Re);
        const double below = FrictionFactor(1, Re * (1 - 1e-12), rough, Dh);
        const double at = FrictionFactor(1, Re, rough, Dh);
        const double above = FrictionFactor(1, Re * (1 + 1e-12), rough, Dh);
        EXPECT_NEAR(below, at, 1e-9);
        EXPECT_NEAR(above, at, 1e-9);
    }
    EXPECT_DOUBLE_EQ(FrictionFactor(1, 2000, rough, Dh), 64.0 / 2000);
    // Fully turbulent: the explicit rough-pipe formula (about 0.0236 for this roughness at Re 1e6).
    const double fT = FrictionFactor(1, 1e6, rough, Dh);
    EXPECT_NEAR(fT, 1 / std::pow(1.14 - 2 * std::log10(rough / Dh + 21.25 / std::pow(1e6, 0.9)), 2), 1e-15);
    EXPECT_NEAR(fT, 0.0222, 0.002);
    // Halfway through the transition: the mean of the two ends.
    const double fL3000 = 64.0 / 3000;
    const double fT3000 = 1 / std::pow(1.14 - 2 * std::log10(rough / Dh + 21.25 / std::pow(3000, 0.9)), 2);
    EXPECT_NEAR(FrictionFactor(1, 3000, rough, Dh), (fT3000 - fL3000) * 1.5 + 2 * fL3000 - fT3000, 1e-15);
    // The smooth-pipe option.
    EXPECT_DOUBLE_EQ(FrictionFactor(-1, 1460, rough, Dh), 64.0 / 1460);
    EXPECT_DOUBLE_EQ(FrictionFactor(-1, 1e5, rough, Dh), 0.046 * std::pow(1e5, -0.2));
}

TEST(Friction, ViscosityOfWaterAndSteam) {
    // 0.282 cP of water and 0.0121 cP of steam at 212 degF, in lbm/(ft s).
    EXPECT_NEAR(TwoPhaseViscosity(212, 0), 0.282 * 6.7197e-4, 0.05 * 0.282 * 6.7197e-4);
    EXPECT_NEAR(TwoPhaseViscosity(212, 1), 0.0121 * 6.7197e-4, 0.1 * 0.0121 * 6.7197e-4);
    const double muF = TwoPhaseViscosity(212, 0), muG = TwoPhaseViscosity(212, 1);
    EXPECT_NEAR(TwoPhaseViscosity(212, 0.5), 1 / (0.5 / muG + 0.5 / muF), 1e-18);
    EXPECT_EQ(TwoPhaseViscosity(-500, 0), 1 / 1e-5);            // a negative sum is replaced
}

TEST(Friction, ReynoldsNumbersOfTheLinks) {
    auto e = fixture::SmallNetwork(2, 3);
    for (int l = 1; l <= 3; ++l) fixture::Connect(*e, l, 1, 2);
    e->nodes[1].TF = 100;
    e->nodes[2].TF = 400;
    e->settings.IFRIC = 1;
    e->links[1].W = 5;                         // from node 1
    e->links[1].AREA = 0.05;
    e->links[1].XHYD = 0.25;
    e->links[2].W = -5;                        // from node 2, no diameter
    e->links[2].AREA = 0.05;
    e->links[3].W = 0;                         // no area and no flow
    ComputeFrictionFactors(*e);
    const double mu1 = TwoPhaseViscosity(100, 0), mu2 = TwoPhaseViscosity(400, 0);
    EXPECT_EQ(e->nodes[1].MU, mu1);
    EXPECT_NEAR(e->links[1].Re, 100 * 0.25 / mu1, 1e-6);
    EXPECT_NEAR(e->links[2].Re, 100 * 0.001 / mu2, 1e-9);
    EXPECT_EQ(e->links[3].Re, 0.01);
    EXPECT_EQ(e->links[3].FRIC, 6400);
    EXPECT_EQ(e->links[1].FRIC, FrictionFactor(1, e->links[1].Re, 0, 0.25));
    // Other options keep the last values.
    e->settings.IFRIC = 0;
    e->links[1].W = 50;
    ComputeFrictionFactors(*e);
    EXPECT_NEAR(e->links[1].Re, 100 * 0.25 / mu1, 1e-6);
    e->settings.IFRIC = -1;
    ComputeFrictionFactors(*e);
    EXPECT_DOUBLE_EQ(e->links[1].FRIC, 0.046 * std::pow(e->links[1].Re, -0.2));
}

TEST(PumpCurve, HeadOfThePolynomial) {
    auto e = fixture::SmallNetwork(2, 1);
    std::array<double, 20>& c = e->pumpCurves[1].slot;
    const double coef[7] = {200, -0.05, 1e-4, -2e-7, 1e-10, 0, -1e-16};
    for (int k = 0; k < 7; ++k) c[k] = coef[k];
    auto head = [&](double Qg) {
        double h = 0;
        for (int k = 0; k < 7; ++k) h += coef[k] * std::pow(Qg, k);
        return h;
    };
    // No flow: the momentum step's 0.1 offset still asks the curve at a small flow.
    const double Q0 = 0.1 / 62.4 * 448.831;
    EXPECT_NEAR(PumpCurveHead(*e, 0 + 0.1, 62.4, 1), head(Q0) * 62.4 / 144, 1e-12);
    EXPECT_NEAR(PumpCurveHead(*e, 100, 62.4, 1), head(100 / 62.4 * 448.831) * 62.4 / 144, 1e-9);
    // Light fluid counts as 43.01 lbm/ft3; reverse flow as none.
    EXPECT_NEAR(PumpCurveHead(*e, 10, 1.0, 1), head(10 / 43.01 * 448.831) * 43.01 / 144, 1e-9);
    EXPECT_NEAR(PumpCurveHead(*e, -10, 62.4, 1), 200 * 62.4 / 144, 1e-12);
}

namespace {
std::unique_ptr<EngineState> ShaftNetwork() {
    auto e = fixture::SmallNetwork(4, 2);
    fixture::Connect(*e, 1, 1, 2);             // the turbine
    fixture::Connect(*e, 2, 3, 4);             // the pump
    e->nodes[1].H = 1200;
    e->nodes[2].H = 1150;
    e->nodes[3].H = 1000;
    e->nodes[4].H = 1100;
    e->links[1].W = 10;
    e->links[1].PMPEFF = 0.5;
    e->links[2].W = 5;
    e->links[2].PMPEFF = -0.5;
    e->settings.DT = 0.1;
    e->counters.shafts = 1;
    ShaftRow& k = e->shafts[1];
    k = ShaftRow{1, 2, 10, 100, 0.05, 50, 0.01, 1, 1, 0, 0};
    return e;
}
}  // namespace

TEST(Shafts, SpeedFromThePowersOfBothMachines) {
    auto e = ShaftNetwork();
    AdvanceShafts(*e);
    const ShaftRow& k = e->shafts[1];
    EXPECT_DOUBLE_EQ(k.POW1, 50 * 10);
    EXPECT_DOUBLE_EQ(k.POW2, -100 * 5);
    const double u = 100.001;
    const double num = 100 + 500 * 1 * 0.1 * 778 / (u * 10);
    const double den = 1 + 100 * 0.01 * 0.1 * 778 / (50.001 * 50.001 * 10) - 0.1 * -500 * 778 / (u * u * 10);
    EXPECT_NEAR(k.SHSPEED, num / den, 1e-12);
    const double x = 0.05 * k.SHSPEED / 10.001;
    EXPECT_NEAR(e->links[1].PMPFAC, 4 * (x - x * x) * 0.5, 1e-12);
    EXPECT_EQ(e->links[2].PMPFAC, e->links[1].PMPFAC);
}

TEST(Shafts, EdgeCases) {
    {   // No second machine: no second power.
        auto e = ShaftNetwork();
        e->shafts[1].link2 = 0;
        e->shafts[1].POW2 = 33;
        e->links[2].PMPFAC = 0.25;
        AdvanceShafts(*e);
        EXPECT_EQ(e->shafts[1].POW2, 0);
        EXPECT_EQ(e->links[2].PMPFAC, 0.25);
    }
    {   // SC8 = 0: both machines at full efficiency; a first machine that is not a pump
        // (PMPEFF <= 0) keeps its power.
        auto e = ShaftNetwork();
        e->shafts[1].SC8 = 0;
        e->shafts[1].POW1 = 7;
        e->links[1].PMPEFF = 0;
        AdvanceShafts(*e);
        EXPECT_EQ(e->shafts[1].POW1, 7);
        EXPECT_EQ(e->links[1].PMPFAC, 1);
        EXPECT_EQ(e->links[2].PMPFAC, 1);
    }
    {   // Speed never goes negative, and the factor is held to [0, 1].
        auto e = ShaftNetwork();
        e->shafts[1].SHSPEED = 0;
        e->links[1].W = -10;
        AdvanceShafts(*e);
        EXPECT_GE(e->shafts[1].SHSPEED, 0);
        EXPECT_GE(e->links[1].PMPFAC, 0);
        EXPECT_LE(e->links[1].PMPFAC, 1);
    }
    {   // A shaft whose machine is not a table link changes nothing.
        auto e = ShaftNetwork();
        e->shafts[1].link1 = 4000;
        AdvanceShafts(*e);
        EXPECT_EQ(e->shafts[1].SHSPEED, 100);
    }
}
