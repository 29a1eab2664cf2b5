// Node states through the fluid-property package, gas-mixture nodes, and states that the
// package refuses.
#include <gtest/gtest.h>

#include <cmath>

#include "flonet/fluids/PropertyPackage.h"
#include "flonet/properties/NodeProperties.h"
#include "flonet/properties/PackageUnits.h"
#include "flonet/tests/NetworkFixture.h"

using namespace flonet;

namespace {
// Sets inputs by hand on the rows of a small network, runs the state and derivative updates, and
// compares the rows with steam-table values or with formulas worked out in the test.
// PackageNetwork serves the package tests: it loads the fluid slots before anything is evaluated
// and switches the method to the package. The gas-mixture tests start from the plain fixture and
// take their composition from LEVFRAC. Rows are numbered from 1. The package's slots and error log
// are shared by the whole process, so log checks compare counts before and after a call.
std::unique_ptr<EngineState> PackageNetwork(int nodes) {
    fixture::LoadFluidSlots();
    auto e = fixture::SmallNetwork(nodes, 0);
    e->settings.propertyMethod = kPackageMethod;
    // Slots are numbered from 1, so 0 matches no fluid and the first node evaluated has to select
    // its own.
    e->settings.lastSelectedFluid = 0;
    return e;
}

// Finite is all this asks: zero passes, NaN and both infinities fail. The list includes the
// density derivatives, so call it after UpdateDensityDerivatives.
void ExpectDefined(const NodeRow& r) {
    for (double v : {r.X, r.TF, r.TSAT, r.HF, r.HG, r.RHOF, r.RHOG, r.D, r.A, r.VGAS, r.VW, r.VGM, r.MG,
                     r.TANKLEV, r.DRDP, r.DRDH, r.DRDG})
        EXPECT_TRUE(std::isfinite(v));
}
}  // namespace

TEST(PackageNodeState, WaterAtOneAtmosphere) {
    auto e = PackageNetwork(3);
    // With hf 180.2 and hg 1150.3, the middle value gives X = (600 - 180.2) / 970.1 = 0.433; the
    // other two fall outside the dome and must be held at 0 and 1.
    const double H[3] = {100.0, 600.0, 1200.0};     // subcooled, wet, superheated
    for (int n = 1; n <= 3; ++n) {
        e->nodes[n].P = 14.696;
        e->nodes[n].H = H[n - 1];
    }
    UpdateNodeStates(*e);
    UpdateDensityDerivatives(*e);
    const NodeRow& l = e->nodes[1];
    const NodeRow& m = e->nodes[2];
    const NodeRow& v = e->nodes[3];
    // Steam tables at 14.696 psia: 212 degF, hf 180.2, hg 1150.3 Btu/lbm, 59.83 and 0.0373 lbm/ft3.
    EXPECT_NEAR(m.TSAT, 1.8 * 373.124 - 460, 0.01);   // the saturation conversion uses 460
    EXPECT_NEAR(m.HF, 180.2, 0.3);
    EXPECT_NEAR(m.HG, 1150.3, 0.5);
    EXPECT_NEAR(m.RHOF, 59.83, 0.03);
    EXPECT_NEAR(m.RHOG, 0.0373, 0.0002);
    EXPECT_NEAR(m.X, (600 - m.HF) / (m.HG - m.HF), 1e-12);
    // Exact equality holds only if a wet node copies TSAT. A separate conversion with 459.67 in
    // place of 460 would come out 0.33 degF higher.
    EXPECT_EQ(m.TF, m.TSAT);
    // Volumes are averaged by mass, not densities: 0.433 / 0.0373 + 0.567 / 59.83 is about 11.6
    // ft3/lbm, so D is about 0.086.
    EXPECT_NEAR(m.D, 1 / (m.X / m.RHOG + (1 - m.X) / m.RHOF), 1e-12);
    // Subcooled 100 Btu/lbm is 132.0 degF, 61.52 lbm/ft3; superheated 1200 is 315.7 degF.
    EXPECT_EQ(l.X, 0);
    EXPECT_NEAR(l.TF, 132.0, 0.3);
    EXPECT_NEAR(l.RHOL, 61.52, 0.03);
    EXPECT_NEAR(l.D, l.RHOL, 1e-9);
    EXPECT_EQ(v.X, 1);
    EXPECT_NEAR(v.TF, 315.7, 0.8);
    EXPECT_NEAR(v.D, v.RHOV, 1e-12);
    // The saved sets hold the perturbed points, and the derivatives come from them.
    EXPECT_GT(l.enthalpySet.RHOL, 0);
    // The 0.1 is the enthalpy step of the perturbed point. The expression is -D^2 times the change
    // in 1 / RHOL per unit of enthalpy, written without subtracting two reciprocals.
    EXPECT_NEAR(l.DRDH, (l.enthalpySet.RHOL - l.RHOL) / 0.1 * (l.D * l.D) / (l.RHOL * l.enthalpySet.RHOL), 1e-9);
    EXPECT_LT(l.DRDH, 0);
    EXPECT_GT(v.DRDP, 0);
    EXPECT_GT(m.DRDP, 0);
    // Inside the dome the specific volume is linear in H at fixed pressure, so the slope is exact
    // and needs no perturbed point: -(26.8 - 0.017) / 970.1 x 0.086^2, about -0.0002.
    EXPECT_NEAR(m.DRDH, -(1 / m.RHOG - 1 / m.RHOF) / (m.HG - m.HF) * m.D * m.D, 1e-12);
    for (int n = 1; n <= 3; ++n) ExpectDefined(e->nodes[n]);
}

// The package works per mole. Converting carbon dioxide with water's 18.015 instead of its own
// 44.0098 would put its densities and latent heat out by a factor of about 2.4.
TEST(PackageNodeState, EachFluidConvertsWithItsOwnMolarMass) {
    auto e = PackageNetwork(2);
    // Carbon dioxide at 0 degC: 3.4851 MPa, 927.43 and 97.65 kg/m3, latent heat 230.9 kJ/kg.
    e->nodes[1].NFLUID = 2;
    e->nodes[1].P = 3.4851 / kMPaPerPsi;
    // Only saturation values are checked on this node, and they depend on the pressure alone.
    e->nodes[1].H = 0;
    e->nodes[2].NFLUID = 1;                          // water next to it selects again
    e->nodes[2].P = 14.696;
    e->nodes[2].H = 600;
    UpdateNodeStates(*e);
    const NodeRow& co2 = e->nodes[1];
    EXPECT_NEAR(co2.TSAT, 1.8 * 273.15 - 460, 0.02);
    EXPECT_NEAR(co2.RHOF, 927.43 * kLbmFt3PerKgM3, 0.05);
    EXPECT_NEAR(co2.RHOG, 97.65 * kLbmFt3PerKgM3, 0.02);
    // 2.326 kJ/kg is 1 Btu/lbm, so 99.3 is expected. A difference is compared because the zero
    // point of the enthalpy scale cancels in it.
    EXPECT_NEAR(co2.HG - co2.HF, 230.9 / 2.326, 0.4);
    EXPECT_NEAR(e->nodes[2].HG - e->nodes[2].HF, 970.1, 0.5);
    EXPECT_EQ(e->settings.lastSelectedFluid, 1);
}

TEST(PackageNodeState, AboveTheCriticalPressureTheQualityIsDefined) {
    auto e = PackageNetwork(2);
    e->nodes[1].P = 4000;                             // water's critical pressure is 3200 psia
    e->nodes[1].H = 300;
    e->nodes[2].P = 4000;
    e->nodes[2].H = 1500;
    UpdateNodeStates(*e);
    UpdateDensityDerivatives(*e);
    // No saturation line exists up here, so both limits coincide and the usual quality formula
    // would divide by zero. The side of that common value on which H lies decides between 0 and 1.
    EXPECT_EQ(e->nodes[1].HF, e->nodes[1].HG);
    EXPECT_EQ(e->nodes[1].X, 0);
    EXPECT_EQ(e->nodes[2].X, 1);
    EXPECT_GT(e->nodes[1].D, e->nodes[2].D);
    for (int n = 1; n <= 2; ++n) ExpectDefined(e->nodes[n]);
    EXPECT_EQ(NodeQuality(10, 5, 5), 1);
    EXPECT_EQ(NodeQuality(4, 5, 5), 0);
    // Outside distinct limits the ratio is clamped: -1 / 10 gives 0 and 11 / 10 gives 1.
    EXPECT_EQ(NodeQuality(-1, 0, 10), 0);
    EXPECT_EQ(NodeQuality(11, 0, 10), 1);
}

TEST(PackageNodeState, RefusedStatesAreLoggedAndDefined) {
    auto e = PackageNetwork(3);
    e->nodes[1].P = -5;                  // negative pressure
    e->nodes[1].H = 100;
    e->nodes[2].P = 100;                 // colder than the triple point
    e->nodes[2].H = -300;
    e->nodes[3].P = 0.01;                // below the triple-point pressure
    e->nodes[3].H = 1100;
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        const long before = fluids::TheErrorLog().Count();
        // Nodes are evaluated one at a time so that each refusal can be tied to its own node
        // through the log count.
        PackageNodeState(*e, n);
        EXPECT_GT(fluids::TheErrorLog().Count(), before);
    }
    // The derivatives have to stay finite too, although they start from states that were
    // substituted for refused ones.
    UpdateDensityDerivatives(*e);
    for (int n = 1; n <= 3; ++n) ExpectDefined(e->nodes[n]);
    // That is 32.018 degF; this conversion uses 459.67, unlike the one for TSAT.
    EXPECT_NEAR(e->nodes[2].TF, 1.8 * 273.16 - 459.67, 1e-9);   // held at the triple point
}

TEST(GasMixtureNode, CompositionAtTheEndsAndTheStoichiometricPoint) {
    auto e = fixture::SmallNetwork(3, 0);
    e->settings.propertyMethod = 1;
    const GasMixtureConstants& c = e->settings.gasMixture;
    const double xc = c.c1 / (c.c3 * c.c2 + c.c1);
    // The expected compositions below are worked out for a stoichiometric point of one half, so
    // other constants must stop the test here.
    ASSERT_EQ(xc, 0.5);
    struct Case { double x, YFUEL, YO2, YN2, YPROD; };
    // x blends pure fuel into a stream of 0.2 oxygen and 0.8 nitrogen. At 0.5 the mix holds 0.5
    // fuel, 0.1 oxygen and 0.4 nitrogen; fuel and oxygen are both used up and leave 0.6 products.
    const Case cases[] = {
        {0.0, 0, 0.2, 0.8, 0},
        {xc, 0, 0, 0.4, 0.6},
        {1.0, 1, 0, 0, 0},
    };
    for (int i = 0; i < 3; ++i) {
        NodeRow& n = e->nodes[i + 1];
        n.NODEKIND = kGasMixtureNode;
        n.LEVFRAC = cases[i].x;
        n.P = 50;
        n.H = 150;
    }
    UpdateGasMixtureNodes(*e);
    for (int i = 0; i < 3; ++i) {
        const Case& k = cases[i];
        const NodeRow& n = e->nodes[i + 1];
        const GasMixtureResult& y = n.gas;
        SCOPED_TRACE(testing::Message() << "x " << k.x);
        EXPECT_NEAR(y.YFUEL, k.YFUEL, 1e-15);
        EXPECT_NEAR(y.YO2, k.YO2, 1e-15);
        EXPECT_NEAR(y.YN2, k.YN2, 1e-15);
        EXPECT_NEAR(y.YPROD, k.YPROD, 1e-15);
        EXPECT_NEAR(y.YCO2, 0.55 * k.YPROD, 1e-15);
        EXPECT_NEAR(y.YH2O, 0.45 * k.YPROD, 1e-15);
        const double cp = 0.22 * k.YO2 + 0.532 * k.YFUEL + 0.25 * k.YN2 + 0.3118 * k.YPROD;
        const double R = 48.29 * k.YO2 + 96.3 * k.YFUEL + 55.15 * k.YN2 + 57.915 * k.YPROD;
        EXPECT_NEAR(y.CPMIX, cp, 1e-14);
        EXPECT_NEAR(y.RMIX, R, 1e-12);
        // The oxygen term shifts the enthalpy zero. At x = 0, cp is 0.244 and TF = (150 - 109) /
        // 0.244 = 168.0 degF; without oxygen the term vanishes.
        const double TF = (150 - 545 * k.YO2) / cp, TR = TF + 459.67;
        EXPECT_NEAR(n.TF, TF, 1e-9);
        // 144 turns psi into lbf/ft2. At x = 0 this is 7200 / (627.7 x 53.778) = 0.213 lbm/ft3.
        EXPECT_NEAR(n.D, 144 * 50 / (TR * R), 1e-12);
        EXPECT_EQ(n.X, 1);
        EXPECT_EQ(n.A, 1);
        EXPECT_EQ(n.RHOFN, 0);
        EXPECT_EQ(n.RHOGN, n.D);
        EXPECT_NEAR(n.VGM, 1 / n.D, 1e-12);
        EXPECT_NEAR(n.DRDP, n.D / 50, 1e-12);          // ideal gas: D/P
        // At fixed pressure an ideal gas has dD/dT = -D / T, and dT/dH is 1 / cp.
        EXPECT_NEAR(n.DRDH, -n.D / (TR * cp), 1e-12);
    }
    // A fluid node beside them is not touched.
    e->nodes[2].NODEKIND = kTwoPhaseNode;
    // A marker the mixture model could not produce from these inputs, so a recomputed row would
    // show.
    e->nodes[2].TF = -1;
    UpdateGasMixtureNodes(*e);
    EXPECT_EQ(e->nodes[2].TF, -1);
}

TEST(GasMixtureNode, DerivativesFollowTheMethod) {
    fixture::LoadFluidSlots();
    auto e = fixture::SmallNetwork(1, 0);
    NodeRow& n = e->nodes[1];
    n.NODEKIND = kGasMixtureNode;
    n.LEVFRAC = 0.2;
    n.P = 50;
    n.H = 150;
    e->settings.propertyMethod = 1;                  // built-in: the mixture model
    UpdateDensityDerivatives(*e);
    EXPECT_NEAR(n.DRDP, n.D / 50, 1e-12);
    e->settings.propertyMethod = kPackageMethod;     // the package path for every node
    e->settings.lastSelectedFluid = 0;
    UpdateNodeStates(*e);
    UpdateDensityDerivatives(*e);
    EXPECT_NEAR(n.TF, 181.8, 1.0);                   // 150 Btu/lbm of water at 50 psia
    // The gas mixture at this pressure would weigh well under 1 lbm/ft3, so this bound proves the
    // node was evaluated as liquid water despite its NODEKIND.
    EXPECT_GT(n.D, 60);
}
