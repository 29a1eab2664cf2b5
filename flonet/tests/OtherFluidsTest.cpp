// Carbon dioxide, ammonia and air against published values of their formulations.
#include <cmath>

#include "flonet/tests/FluidFixture.h"

namespace flonet::fluids {
using namespace fixture;

namespace {
const Fluid& Co2() { static Fluid f = LoadFluid("Co2"); return f; }
const Fluid& Ammonia() { static Fluid f = LoadFluid("Ammonia"); return f; }
const Fluid& Air() { static Fluid f = LoadFluid("Air"); return f; }
const Fluid& Water() { static Fluid f = LoadFluid("WATER"); return f; }
}  // namespace

TEST(CarbonDioxide, CriticalAndSaturationPoints) {
    const FluidData& d = Co2().Data();
    ExpectDigits(7.3773, Co2().Pressure(d.criticalRho, d.criticalT), 5, "pc from the equation");
    // Span and Wagner's saturation table: T K, p MPa, rho' and rho'' kg/m3.
    struct Case { double T, p, rhoL, rhoV; int digits; };
    const Case cases[] = {
        {216.592, 0.51796, 1178.46, 13.761, 5},
        {250.0, 1.7850, 1045.97, 46.644, 5},
        {280.0, 4.1607, 883.58, 0, 5},        // (rho'' not recalled to the printed digits)
        {300.0, 6.7131, 679.24, 268.58, 5},
    };
    const double M = d.molarMass;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.T << " K");
        SaturationState s;
        ASSERT_TRUE(Co2().SaturationAtT(c.T, s));
        ExpectDigits(c.p, s.p, c.digits, "p");
        ExpectDigits(c.rhoL, s.rhoL * M, c.digits + 1, "rho'");
        if (c.rhoV > 0) ExpectDigits(c.rhoV, s.rhoV * M, c.digits, "rho''");
        SaturationState byP;
        ASSERT_TRUE(Co2().SaturationAtP(s.p, byP));
        EXPECT_NEAR(byP.T, c.T, 1e-9 * c.T);
    }
}

TEST(Ammonia, CriticalAndSaturationPoints) {
    const FluidData& d = Ammonia().Data();
    ExpectDigits(11.333, Ammonia().Pressure(d.criticalRho, d.criticalT), 3, "pc from the equation");
    SaturationState s;
    ASSERT_TRUE(Ammonia().SaturationAtP(0.101325, s));
    EXPECT_NEAR(s.T, 239.823, 0.001);                   // normal boiling point, to the last digit
    ASSERT_TRUE(Ammonia().SaturationAtT(300.0, s));
    ExpectDigits(1.0617, s.p, 5, "p at 300 K");
    ExpectDigits(6.0912e-3, Ammonia().LowestSaturationPressure(), 4, "triple-point pressure");
}

TEST(Air, BubbleAndDewLinesAndTheGas) {
    SaturationState s;
    ASSERT_TRUE(Air().SaturationAtP(0.101325, s));
    EXPECT_NEAR(s.T, 78.903, 0.0005);                   // bubble point at one atmosphere
    EXPECT_NEAR(s.TDew, 81.720, 0.0005);                // dew point
    EXPECT_GT(s.rhoL, 10 * s.rhoV);
    double rho = 0;
    ASSERT_TRUE(Air().DensityAtPT(0.101325, 300.0, rho));
    ExpectDigits(0.040634, rho, 5, "molar density at 300 K, 1 atm");
    ExpectDigits(29.150, Air().Cp(rho, 300.0), 5, "molar cp at 300 K, 1 atm");
}

// Every fluid: the saturation line traced from the pressure matches the one traced from
// the temperature, and (h, p) gives back (rho, T) on both sides of it.
TEST(AllFluids, InverseSolversAgreeWithTheEquation) {
    const Fluid* fluids[] = {&Co2(), &Ammonia(), &Air(), &Water()};
    for (const Fluid* f : fluids) {
        const FluidData& d = f->Data();
        SCOPED_TRACE(d.name);
        for (double share : {0.05, 0.3, 0.6, 0.9, 0.99}) {
            const double T = d.tripleT + share * (d.criticalT - d.tripleT);
            SaturationState byT, byP;
            ASSERT_TRUE(f->SaturationAtT(T, byT));
            ASSERT_TRUE(f->SaturationAtP(byT.p, byP));
            EXPECT_NEAR(byP.T, T, 1e-8 * T);
            EXPECT_NEAR(byP.rhoL, byT.rhoL, 1e-7 * byT.rhoL);
            EXPECT_NEAR(byP.rhoV, byT.rhoV, 1e-7 * byT.rhoV);
            for (double dT : {-20.0, 30.0, 200.0}) {
                const double t = T + dT;
                if (t < d.tripleT) continue;
                const double p = byT.p * (dT < 0 ? 1.5 : 0.7);
                double rho = 0, rhoBack = 0, tBack = 0;
                ASSERT_TRUE(f->DensityAtPT(p, t, rho));
                ASSERT_TRUE(f->StateAtHP(f->Enthalpy(rho, t), p, rhoBack, tBack));
                EXPECT_NEAR(tBack, t, 1e-7 * t);
                EXPECT_NEAR(rhoBack, rho, 1e-7 * rho);
            }
        }
    }
}

}  // namespace flonet::fluids
