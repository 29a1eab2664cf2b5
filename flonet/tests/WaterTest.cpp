// Water against the verification tables of its formulation (IAPWS-95 Release, Tables 6,
// 7 and 8; values printed to nine significant figures).
#include <cmath>

#include "flonet/tests/FluidFixture.h"

namespace flonet::fluids {
using namespace fixture;

namespace {
constexpr double kM = 18.015268;   // g/mol, so J/mol / kM = kJ/kg

const Fluid& ReferenceWater() {
    // Loaded once, when a test first asks for it, and then shared by the whole file; callers get
    // it as const, so no test can alter it for the next.
    static Fluid water = LoadFluid("WATER");
    return water;
}
}  // namespace

TEST(Water, HelmholtzTermsAt500KAnd838kgm3) {
    // The ideal part can be checked by hand. Density enters it only as ln(delta), so with the
    // reference density of 322 kg/m3 delta is 2.6026, phi0_d is 1 / delta = 0.38424 and phi0_dd is
    // -1 / delta^2 = -0.14764. Its mixed derivative is therefore zero, and only the residual part
    // has a _dt line.
    const HelmholtzDerivatives f = ReferenceWater().At(838.025 / kM, 500.0);
    ExpectDigits(0.204797733e1, f.phi0, 9, "phi0");
    ExpectDigits(0.384236747, f.phi0_d, 9, "phi0_d");
    ExpectDigits(-0.147637878, f.phi0_dd, 9, "phi0_dd");
    ExpectDigits(0.904611106e1, f.phi0_t, 9, "phi0_t");
    ExpectDigits(-0.193249185e1, f.phi0_tt, 9, "phi0_tt");
    ExpectDigits(-0.342693206e1, f.phir, 9, "phir");
    ExpectDigits(-0.364366650, f.phir_d, 9, "phir_d");
    ExpectDigits(0.856063701, f.phir_dd, 9, "phir_dd");
    ExpectDigits(-0.581403435e1, f.phir_t, 9, "phir_t");
    ExpectDigits(-0.223440737e1, f.phir_tt, 9, "phir_tt");
    ExpectDigits(-0.112176915e1, f.phir_dt, 9, "phir_dt");
}

TEST(Water, SinglePhaseStates) {
    // T K, rho kg/m3, p MPa, cv kJ/(kg K), w m/s, s kJ/(kg K)
    struct Case { double T, rho, p, cv, w, s; };
    // Density and temperature are the inputs, so no iteration stands between the equation and
    // these results. The rows run from thin gas to strongly compressed liquid, and the one at 647
    // K lies just below the critical temperature, where cv and w react most sharply to small
    // errors.
    const Case cases[] = {
        {300, 0.9965560e3, 0.992418352e-1, 0.413018112e1, 0.150151914e4, 0.393062643},
        {300, 0.1005308e4, 0.200022515e2, 0.406798347e1, 0.153492501e4, 0.387405401},
        {300, 0.1188202e4, 0.700004704e3, 0.346135580e1, 0.244357992e4, 0.132609616},
        {500, 0.4350000, 0.999679423e-1, 0.150817541e1, 0.548314253e3, 0.794488271e1},
        {500, 0.4532000e1, 0.999938125, 0.166991025e1, 0.535739001e3, 0.682502725e1},
        {500, 0.8380250e3, 0.100003858e2, 0.322106219e1, 0.127128441e4, 0.256690918e1},
        {500, 0.1084564e4, 0.700000405e3, 0.307437693e1, 0.241200877e4, 0.203237509e1},
        {647, 0.3580000e3, 0.220384756e2, 0.618315728e1, 0.252145078e3, 0.432092307e1},
        {900, 0.2410000, 0.100062559, 0.175890657e1, 0.724027147e3, 0.916653194e1},
        {900, 0.5261500e2, 0.200000690e2, 0.193510526e1, 0.698445674e3, 0.659070225e1},
        {900, 0.8707690e3, 0.700000006e3, 0.266422350e1, 0.201933608e4, 0.417223802e1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.T << " K, " << c.rho << " kg/m3");
        const double rho = c.rho / kM;
        ExpectDigits(c.p, ReferenceWater().Pressure(rho, c.T), 9, "p");
        // Cv and Entropy are molar and need dividing by kM; pressure and sound speed already come
        // in the table's MPa and m/s.
        ExpectDigits(c.cv, ReferenceWater().Cv(rho, c.T) / kM, 9, "cv");
        ExpectDigits(c.w, ReferenceWater().SoundSpeed(rho, c.T), 9, "w");
        ExpectDigits(c.s, ReferenceWater().Entropy(rho, c.T) / kM, 9, "s");
    }
}

TEST(Water, SaturationLine) {
    // T K, p MPa, rho' rho'' kg/m3, h' h'' kJ/kg, s' s'' kJ/(kg K)
    struct Case { double T, p, rhoL, rhoV, hL, hV, sL, sV; };
    // Each row can be checked by itself: phases in equilibrium share the same h - T s. At 450 K
    // that is 749.16 - 450 x 2.10866 for the liquid and 2774.41 - 450 x 6.60921 for the vapour,
    // both about -199.73 kJ/kg.
    const Case cases[] = {
        {275, 0.698451167e-3, 0.999887406e3, 0.550664919e-2, 0.775972202e1, 0.250428995e4, 0.283094670e-1, 0.910660121e1},
        {450, 0.932203564, 0.890341250e3, 0.481200360e1, 0.749161585e3, 0.277441078e4, 0.210865845e1, 0.660921221e1},
        {625, 0.169082693e2, 0.567090385e3, 0.118290280e3, 0.168626976e4, 0.255071625e4, 0.380194683e1, 0.518506121e1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.T << " K");
        SaturationState s;
        // A failed solve ends the test here, so the comparisons below do not run on a state that
        // was not found.
        ASSERT_TRUE(ReferenceWater().SaturationAtT(c.T, s));
        ExpectDigits(c.p, s.p, 9, "p");
        ExpectDigits(c.rhoL, s.rhoL * kM, 9, "rho'");
        ExpectDigits(c.rhoV, s.rhoV * kM, 9, "rho''");
        // Enthalpy and entropy are evaluated at the solved densities, not the table's, so an error
        // in the saturation solve shows up here too.
        ExpectDigits(c.hL, ReferenceWater().Enthalpy(s.rhoL, c.T) / kM, 9, "h'");
        ExpectDigits(c.hV, ReferenceWater().Enthalpy(s.rhoV, c.T) / kM, 9, "h''");
        ExpectDigits(c.sL, ReferenceWater().Entropy(s.rhoL, c.T) / kM, 9, "s'");
        ExpectDigits(c.sV, ReferenceWater().Entropy(s.rhoV, c.T) / kM, 9, "s''");
        // And back from the pressure.
        SaturationState byP;
        ASSERT_TRUE(ReferenceWater().SaturationAtP(c.p, byP));
        ExpectDigits(c.T, byP.T, 9, "T from p");
        // The pressure given is itself rounded to nine figures, and that rounding carries over
        // into the densities, so they are held to eight.
        ExpectDigits(c.rhoL, byP.rhoL * kM, 8, "rho' from p");
        ExpectDigits(c.rhoV, byP.rhoV * kM, 8, "rho'' from p");
    }
}

}  // namespace flonet::fluids
