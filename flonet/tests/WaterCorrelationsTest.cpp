// The built-in water fits against the steam tables, and the node state they give.
#include <gtest/gtest.h>

#include <cmath>

#include "flonet/properties/NodeProperties.h"
#include "flonet/properties/WaterCorrelations.h"
#include "flonet/tests/NetworkFixture.h"

using namespace flonet;

namespace {
// Saturation line of the steam tables (IAPWS-IF97), degF, Btu/lbm, ft3/lbm, with the
// accuracy the fits reach there; at 1 psia they are far from the line.
struct SatCase { double P, Ts, hf, hg, vf, vg, tolT, tolH, tolV; };
// tolT and tolH are absolute, in degF and Btu/lbm, while tolV is a fraction of the table volume:
// at 100 psia 0.03 x 4.433 allows about 0.13 ft3/lbm for the vapour.
const SatCase kSatCases[] = {
    {1.0, 101.69, 69.72, 1105.4, 0.01614, 333.5, 16, 31, 0.15},
    {14.7, 212.0, 180.2, 1150.3, 0.01672, 26.80, 1.0, 1.0, 0.015},
    {100.0, 327.8, 298.5, 1187.3, 0.01774, 4.433, 2.0, 3.0, 0.03},
    {1000.0, 544.6, 542.5, 1192.6, 0.02159, 0.4461, 1.0, 4.0, 0.06},
};
}  // namespace

TEST(WaterCorrelations, SaturationLineAtFourPressures) {
    for (const SatCase& c : kSatCases) {
        SCOPED_TRACE(testing::Message() << c.P << " psia");
        EXPECT_NEAR(SatTemperatureApprox(c.P), c.Ts, c.tolT);
        EXPECT_NEAR(SatLiquidEnthalpy(c.P), c.hf, c.tolH);
        EXPECT_NEAR(SatVapourEnthalpy(c.P), c.hg, c.tolH);
        EXPECT_NEAR(SatVapourVolume(c.P), c.vg, c.tolV * c.vg);
        // The enthalpy passed in is the fitted one, not the table's, so the errors of two fits add
        // up; hence the tolerance is widened by 1.2. The volume fits take (h, P) but the
        // temperature fits take (P, h), and since both are doubles the compiler will not catch a
        // swap.
        EXPECT_NEAR(VapourVolume(SatVapourEnthalpy(c.P), c.P), c.vg, 1.2 * c.tolV * c.vg);
        EXPECT_NEAR(LiquidVolume(SatLiquidEnthalpy(c.P), c.P), c.vf, c.tolV * c.vf);
        // The liquid temperature fit meets the line near the saturation temperature.
        EXPECT_NEAR(LiquidTemperature(c.P, SatLiquidEnthalpy(c.P)), SatTemperatureApprox(c.P), 4.0);
    }
}

TEST(WaterCorrelations, SubcooledAndSuperheatedStates) {
    // (P, h) -> T from the steam tables.
    struct Case { double P, h, T, tol; bool vapour; };
    // Each enthalpy lies clearly on its own side of the saturation line: at 100 psia 245.7 is
    // below hf = 298.5 and 1285.1 is above hg = 1187.3. The flag picks the fit, because the
    // functions are called directly here and no node state chooses the phase.
    const Case cases[] = {
        {14.7, 130.2, 162.0, 1.5, false},
        {100.0, 245.7, 276.3, 1.5, false},
        {1000.0, 492.8, 500.0, 5.0, false},
        {100.0, 1285.1, 511.5, 6.0, true},
        {1000.0, 1293.2, 641.0, 10.0, true},
        {14.7, 1192.6, 300.0, 6.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.P << " psia, " << c.h << " Btu/lbm");
        EXPECT_NEAR(c.vapour ? VapourTemperature(c.P, c.h) : LiquidTemperature(c.P, c.h), c.T, c.tol);
    }
}

TEST(BuiltInNodeState, LiquidTwoPhaseAndVapourAtFourPressures) {
    for (double P : {1.0, 14.7, 100.0, 1000.0}) {
        auto e = fixture::SmallNetwork(3, 0);
        e->settings.propertyMethod = 1;
        const double hf = SatLiquidEnthalpy(P), hg = SatVapourEnthalpy(P);
        // One node for each phase region. The middle one has quality (H - hf) / (hg - hf) = 0.3,
        // because 0.3 hg + 0.7 hf - hf is 0.3 (hg - hf). The ends are taken from the fits rather
        // than the tables, so the phases come out right even at 1 psia, where the fits are far
        // off.
        const double H[3] = {hf - 50, 0.3 * hg + 0.7 * hf, hg + 100};
        for (int n = 1; n <= 3; ++n) {
            e->nodes[n].P = P;
            e->nodes[n].H = H[n - 1];
        }
        UpdateNodeStates(*e);
        SCOPED_TRACE(testing::Message() << P << " psia");
        const NodeRow& liquid = e->nodes[1];
        const NodeRow& mix = e->nodes[2];
        const NodeRow& vapour = e->nodes[3];
        EXPECT_EQ(liquid.X, 0);
        EXPECT_NEAR(mix.X, 0.3, 1e-12);
        EXPECT_EQ(vapour.X, 1);
        EXPECT_DOUBLE_EQ(liquid.TF, LiquidTemperature(P, H[0]));
        // A two-phase node takes its temperature from the vapour fit at hg, not from
        // SatTemperatureApprox, which can differ slightly from it.
        EXPECT_DOUBLE_EQ(mix.TF, VapourTemperature(P, hg));
        EXPECT_DOUBLE_EQ(vapour.TF, VapourTemperature(P, H[2]));
        // Without gas: D = 1/VW, A is the vapour share, HTOT = HMIX.
        const double vg = VapourVolume(hg, P), vf = LiquidVolume(hf, P);
        EXPECT_DOUBLE_EQ(liquid.D, 1 / LiquidVolume(H[0], P));
        EXPECT_DOUBLE_EQ(mix.D, 1 / (0.3 * vg + 0.7 * vf));
        // Quality is a mass share and A a volume share. With the table volumes at 100 psia, 0.3 x
        // 4.433 against 0.7 x 0.01774 gives A of about 0.99.
        EXPECT_NEAR(mix.A, 0.3 * vg / (0.3 * vg + 0.7 * vf), 1e-12);
        EXPECT_DOUBLE_EQ(vapour.D, 1 / VapourVolume(H[2], P));
        EXPECT_EQ(liquid.A, 0);
        EXPECT_EQ(vapour.A, 1);
        for (const NodeRow* n : {&liquid, &mix, &vapour}) EXPECT_EQ(n->HTOT, n->H);
        // The two nodes get RHOGN from different fits: the liquid one from SatVapourVolume(P), the
        // mixture from VapourVolume at hg. The values are close but not equal, so these exact
        // comparisons cannot share one reference.
        EXPECT_DOUBLE_EQ(liquid.RHOGN, 1 / SatVapourVolume(P));
        EXPECT_DOUBLE_EQ(mix.RHOGN, 1 / vg);
        // Tank level: the liquid share of FILL x HEIGHT, held to the height.
        EXPECT_EQ(liquid.TANKLEV, liquid.HEIGHT);
        // The same product for the liquid node, with A = 0, is 1.75 x HEIGHT, which is why that
        // one is cut back to HEIGHT.
        EXPECT_NEAR(mix.TANKLEV, (1 - mix.A) * 1.75 * mix.HEIGHT, 1e-12);
        EXPECT_EQ(vapour.TANKLEV, 0);
        // VOLUME / VW is the whole mass in the node, and 0.3 of it is vapour.
        EXPECT_NEAR(mix.MG, mix.VOLUME * 0.3 / mix.VW, 1e-9);
    }
}

TEST(BuiltInNodeState, GasSharesTheVolume) {
    auto e = fixture::SmallNetwork(1, 0);
    e->settings.propertyMethod = 1;
    NodeRow& n = e->nodes[1];
    n.P = 100;
    // Halfway across the dome, so the water alone has quality 0.5; the checks below use that
    // figure directly.
    n.H = 0.5 * (SatLiquidEnthalpy(100) + SatVapourEnthalpy(100));
    n.GFRAC = 0.01;
    UpdateNodeStates(*e);
    // Ideal gas law, v = R T / P: 460 turns degF into an absolute temperature and 144 turns psia
    // into lbf/ft2.
    EXPECT_NEAR(n.VGAS, (460 + n.TF) * 53.34 / (144 * 100), 1e-12);
    EXPECT_NEAR(n.HN, 0.24 * n.TF + 109.9, 1e-12);
    EXPECT_NEAR(n.D, 1 / (0.01 * n.VGAS + 0.99 * n.VW), 1e-12);
    // The gas takes its volume share first and the vapour share applies to the rest, so A = alphaG
    // + (1 - alphaG) alphaV. alphaV is a share of the water's volume only, which is why it divides
    // by VW and not by the mixture volume.
    const double alphaG = 0.01 * n.VGAS * n.D, alphaV = 0.5 * VapourVolume(n.HG, 100) / n.VW;
    EXPECT_NEAR(n.A, (1 - alphaG) * alphaV + alphaG, 1e-12);
    // Vapour and gas together as a mass share: 0.495 + 0.01 = 0.505. The same sum is the divisor
    // of VGM below.
    EXPECT_NEAR(n.TQ, 0.99 * 0.5 + 0.01, 1e-12);
    EXPECT_NEAR(n.HTOT, 0.01 * n.HN + 0.99 * n.H, 1e-9);
    EXPECT_NEAR(n.VGM, (0.99 * 0.5 * VapourVolume(n.HG, 100) + 0.01 * n.VGAS) / (0.99 * 0.5 + 0.01), 1e-12);
}

TEST(BuiltInNodeState, DerivativesMatchTheFitsAndResetTheStep) {
    auto e = fixture::SmallNetwork(3, 0);
    e->settings.propertyMethod = 1;
    const double P = 100, hf = SatLiquidEnthalpy(P), hg = SatVapourEnthalpy(P);
    const double H[3] = {hf - 50, 0.5 * (hf + hg), hg + 100};
    for (int n = 1; n <= 3; ++n) {
        e->nodes[n].P = P;
        e->nodes[n].H = H[n - 1];
    }
    UpdateNodeStates(*e);
    // 7 is only a marker: the derivative routine must replace it with the step for 100 psia.
    e->settings.propertyDeltaP = 7;
    UpdateDensityDerivatives(*e);
    EXPECT_EQ(e->settings.propertyDeltaP, 0.1);
    EXPECT_EQ(e->settings.propertyDeltaH, 0.1);
    // Liquid: analytic derivatives of the fit's volume, times -D^2.
    const NodeRow& l = e->nodes[1];
    // The fit gives v = 1 / den, so D equals den and the squares cancel: DRDP should come out near
    // 0.0031, the coefficient of P.
    const double h = H[0], den = 62.42 - 0.002904 * h - 5.066e-5 * h * h + 0.0031 * P;
    const double dvdh = (0.002904 + 2 * 5.066e-5 * h) / (den * den), dvdp = -0.0031 / (den * den);
    EXPECT_NEAR(l.DRDH, -dvdh * l.D * l.D, 1e-3 * std::fabs(dvdh * l.D * l.D));
    EXPECT_NEAR(l.DRDP, -dvdp * l.D * l.D, 1e-3 * std::fabs(dvdp * l.D * l.D));
    // Two-phase: dv/dH is the slope across the dome; the mixture compresses with P.
    const NodeRow& m = e->nodes[2];
    const double vg = VapourVolume(hg, P), vf = LiquidVolume(hf, P);
    // Inside the dome v = vf + X (vg - vf) with X linear in H, so at fixed pressure the slope does
    // not depend on the quality.
    EXPECT_NEAR(m.DRDH, -(vg - vf) / (hg - hf) * m.D * m.D, 1e-9);
    EXPECT_GT(m.DRDP, 0);
    // Specific volume is GFRAC x VGAS + (1 - GFRAC) x VW, so its slope in GFRAC is VGAS - VW, even
    // at the zero gas used here.
    EXPECT_NEAR(m.DRDG, -(m.VGAS - m.VW) * m.D * m.D, 1e-12);
    const NodeRow& v = e->nodes[3];
    EXPECT_LT(v.DRDH, 0);
    EXPECT_GT(v.DRDP, 0);
    // Step sizes by pressure.
    EXPECT_EQ(BuiltInPropertyStep(19), 0.1);
    EXPECT_EQ(BuiltInPropertyStep(18.9), 0.01);
    EXPECT_EQ(BuiltInPropertyStep(5), 0.01);
    EXPECT_EQ(BuiltInPropertyStep(4.9), 0.005);
    EXPECT_EQ(BuiltInPropertyStep(1), 0.005);
    EXPECT_EQ(BuiltInPropertyStep(0.5), 0.001);
}

TEST(BuiltInNodeState, NoPressureStillGivesADefinedState) {
    auto e = fixture::SmallNetwork(2, 0);
    e->settings.propertyMethod = 1;
    // Zero would divide by zero in the gas volume R T / P, and a negative pressure would turn it
    // negative. Only finite results are required here, not particular values.
    e->nodes[1].P = 0;
    e->nodes[1].H = 50;
    e->nodes[2].P = -20;
    e->nodes[2].H = 1200;
    e->nodes[2].GFRAC = 0.5;
    UpdateNodeStates(*e);
    UpdateDensityDerivatives(*e);
    for (int n = 1; n <= 2; ++n) {
        const NodeRow& r = e->nodes[n];
        for (double v : {r.X, r.TF, r.D, r.A, r.VGAS, r.VW, r.VGM, r.MG, r.DRDP, r.DRDH, r.DRDG})
            EXPECT_TRUE(std::isfinite(v)) << "node " << n;
    }
}

// Near and above the critical pressure the saturation fits give their values at 3170 psia,
// where the line they fit still exists; node states there stay defined.
TEST(BuiltInNodeState, AboveTheSaturationFitsTheirTopValuesHold) {
    const double top[] = {SatTemperatureApprox(kSaturationFitTop), SatLiquidEnthalpy(kSaturationFitTop),
                          SatVapourEnthalpy(kSaturationFitTop), SatVapourVolume(kSaturationFitTop)};
    for (double v : top) EXPECT_TRUE(std::isfinite(v) && v > 0) << v;
    // hg - hf is the divisor of the quality, so it must not vanish at the top of the fits.
    EXPECT_LT(top[1], top[2]);   // liquid below vapour
    for (double P : {3190.0, 3200.0, 3500.0, 6000.0}) {
        SCOPED_TRACE(testing::Message() << P << " psia");
        // Exact equality is intended: above the top the fits must return the very same values, not
        // ones that merely lie close.
        EXPECT_EQ(SatTemperatureApprox(P), top[0]);
        EXPECT_EQ(SatLiquidEnthalpy(P), top[1]);
        EXPECT_EQ(SatVapourEnthalpy(P), top[2]);
        EXPECT_EQ(SatVapourVolume(P), top[3]);
        auto e = fixture::SmallNetwork(3, 0);
        e->settings.propertyMethod = 1;
        const double H[3] = {600, 900, 1300};
        for (int n = 1; n <= 3; ++n) {
            e->nodes[n].P = P;
            e->nodes[n].H = H[n - 1];
        }
        UpdateNodeStates(*e);
        UpdateDensityDerivatives(*e);
        for (int n = 1; n <= 3; ++n) {
            const NodeRow& r = e->nodes[n];
            for (double v : {r.X, r.TF, r.D, r.A, r.HF, r.HG, r.RHOF, r.RHOG, r.DRDP, r.DRDH})
                EXPECT_TRUE(std::isfinite(v)) << "node " << n;
        }
    }
}
