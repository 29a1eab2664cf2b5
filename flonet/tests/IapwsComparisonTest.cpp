// Water, ammonia and air against an independent implementation of the same equations
// (Debian's python3-iapws), computed at test time.
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "flonet/fluids/PropertyPackage.h"
#include "flonet/tests/FluidFixture.h"

namespace flonet::fluids {
using namespace fixture;

namespace {

// Runs python3 on `script` and returns its output lines of numbers; empty when python3 or
// iapws is missing.
std::vector<std::vector<double>> RunPython(const std::string& script) {
    std::vector<std::vector<double>> rows;
    std::FILE* pipe = popen(("/usr/bin/python3 -c '" + script + "' 2>/dev/null").c_str(), "r");
    if (!pipe) return rows;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe)) {
        std::istringstream in(line);
        std::vector<double> row;
        double v;
        while (in >> v) row.push_back(v);
        rows.push_back(row);
    }
    pclose(pipe);
    return rows;
}

// Prints "T rho_molar p h s cp w" over a grid; masses and densities per mole of `M`.
std::string GridScript(const std::string& import, const std::string& cls, double M,
                       const std::vector<std::pair<double, double>>& states) {
    std::ostringstream s;
    s.precision(17);
    s << import << "\nfor T, r in [";
    for (auto [T, rho] : states) s << "(" << T << "," << rho << "),";
    s << "]:\n  try:\n    f = " << cls << "(T=T, rho=r*" << M << ")\n"
      << "    print(T, r, f.P, f.h*" << M << ", f.s*" << M << ", f.cp*" << M << ", f.w)\n"
      << "  except Exception:\n    print(T, r)\n";
    return s.str();
}

void CompareGrid(const Fluid& fluid, const std::string& import, const std::string& cls, double M,
                 const std::vector<std::pair<double, double>>& states, bool sameEnthalpyReference) {
    const auto rows = RunPython(GridScript(import, cls, M, states));
    if (rows.size() != states.size()) GTEST_SKIP() << "python3-iapws is not installed";
    // The speed of sound goes with the square root of the molar mass.
    const double wScale = std::sqrt(M / fluid.Data().molarMass);
    double h0 = 0, s0 = 0;
    size_t compared = 0;
    for (const auto& r : rows) {
        if (r.size() != 7) continue;     // a state the python implementation refuses
        ++compared;
        const double T = r[0], rho = r[1];
        SCOPED_TRACE(::testing::Message() << T << " K, " << rho << " mol/L");
        EXPECT_NEAR(fluid.Pressure(rho, T), r[2], 1e-9 * std::fabs(r[2]) + 1e-12);
        EXPECT_NEAR(fluid.Cp(rho, T), r[5], 1e-8 * r[5]);
        EXPECT_NEAR(fluid.SoundSpeed(rho, T), r[6] * wScale, 1e-8 * r[6]);
        // Equations whose ideal-gas reference differs agree in enthalpy and entropy up to
        // one constant each.
        if (compared == 1 && !sameEnthalpyReference) {
            h0 = fluid.Enthalpy(rho, T) - r[3];
            s0 = fluid.Entropy(rho, T) - r[4];
        }
        EXPECT_NEAR(fluid.Enthalpy(rho, T) - h0, r[3], 1e-8 * std::fabs(r[3]) + 1e-6);
        EXPECT_NEAR(fluid.Entropy(rho, T) - s0, r[4], 1e-8 * std::fabs(r[4]) + 1e-9);
    }
    EXPECT_GE(compared, rows.size() * 3 / 4) << "the python implementation refused most states";
}

}  // namespace

TEST(AgainstPythonIapws, WaterGrid) {
    static Fluid water = LoadFluid("WATER");
    std::vector<std::pair<double, double>> states;
    for (double T : {280.0, 350.0, 450.0, 600.0, 650.0, 800.0, 1200.0})
        for (double rho : {0.001, 0.5, 10.0, 18.0, 40.0, 55.0})
            if (!(T < 640 && rho > 0.6 && rho < 30)) states.push_back({T, rho});   // skip the two-phase dome
    CompareGrid(water, "from iapws.iapws95 import IAPWS95", "IAPWS95", 18.015268, states, true);
}

TEST(AgainstPythonIapws, AmmoniaGrid) {
    static Fluid ammonia = LoadFluid("Ammonia");
    std::vector<std::pair<double, double>> states;
    for (double T : {250.0, 300.0, 420.0, 600.0})
        for (double rho : {0.01, 0.2, 20.0, 40.0})
            if (!(T < 400 && rho > 0.5 && rho < 30) && !(T < 300 && rho == 0.2)) states.push_back({T, rho});
    CompareGrid(ammonia, "from iapws.ammonia import NH3", "NH3", 17.03026, states, true);
}

TEST(AgainstPythonIapws, AirGrid) {
    // The python implementation uses the humid-air molar mass 28.96546 g/mol; in molar
    // units the two agree.
    static Fluid air = LoadFluid("Air");
    std::vector<std::pair<double, double>> states;
    for (double T : {150.0, 300.0, 800.0, 1800.0})
        for (double rho : {0.04, 1.0, 10.0, 25.0}) states.push_back({T, rho});
    CompareGrid(air, "from iapws.humidAir import Air", "Air", 28.96546, states, false);
}

// The water saturation line through the package's calls, from the triple point to 0.01 K
// below the critical point, where the phases' densities close in fastest.
TEST(AgainstPythonIapws, WaterSaturationLineUpToTheCriticalPoint) {
    constexpr double M = 18.015268, Tc = 647.096;
    std::vector<double> temps = {273.16, 300, 373.15, 450, 550, 620, 640, 645, 646.5};
    for (double dT : {0.3, 0.1, 0.06, 0.04, 0.03, 0.02, 0.015, 0.01}) temps.push_back(Tc - dT);
    std::ostringstream script;
    script.precision(17);
    script << "from iapws.iapws95 import IAPWS95\nw = IAPWS95(T=300, x=0)\nfor T in [";
    for (double T : temps) script << T << ",";
    script << "]:\n  rl, rg, p = w._saturation(T)\n  print(T, rl/" << M << ", rg/" << M << ", p/1000)\n";
    const auto rows = RunPython(script.str());
    if (rows.size() != temps.size()) GTEST_SKIP() << "python3-iapws is not installed";
    READREF(ReferenceFilePath("WATER"), 1);
    SelectFluid(1);
    const Fluid& water = *FluidInSlot(1);
    for (const auto& r : rows) {
        ASSERT_EQ(r.size(), 4u);
        const double T = r[0], rhoL = r[1], rhoV = r[2], p = r[3];
        SCOPED_TRACE(::testing::Message() << Tc - T << " K below the critical point");
        SaturationState s;
        ASSERT_TRUE(water.SaturationAtT(T, s));
        EXPECT_NEAR(s.rhoL, rhoL, 1e-6 * rhoL);
        EXPECT_NEAR(s.rhoV, rhoV, 1e-6 * rhoV);
        EXPECT_NEAR(s.p, p, 1e-6 * p);
        double satL, satV, satT, spare;
        SATP(p, 1, satL, satV, satT, spare);
        EXPECT_NEAR(satT, T, 1e-6 * T);
        EXPECT_NEAR(satL, rhoL, 1e-6 * rhoL);
        EXPECT_NEAR(satV, rhoV, 1e-6 * rhoV);
    }
}

// DTOFHP near the critical point: liquid and vapour states beside the line, the wet
// mixture between them and supercritical states, each given by its (h, p).
TEST(AgainstPythonIapws, WaterStateOfEnthalpyAndPressureNearTheCriticalPoint) {
    constexpr double M = 18.015268, Tc = 647.096;
    // Temperature, and density in mol/L or a negative quality -x for the wet mixture.
    std::vector<std::pair<double, double>> states;
    for (double dT : {1.0, 0.1, 0.03, 0.01}) {
        states.push_back({Tc - dT, 20.5});    // liquid
        states.push_back({Tc - dT, 15.0});    // vapour
        states.push_back({Tc - dT, -0.3});    // wet
        states.push_back({Tc - dT, -0.8});
    }
    for (double T : {647.2, 650.0}) states.push_back({T, 17.873});
    std::ostringstream script;
    script.precision(17);
    script << "from iapws.iapws95 import IAPWS95\nfor T, r in [";
    for (auto [T, r] : states) script << "(" << T << "," << r << "),";
    script << "]:\n  f = IAPWS95(T=T, x=-r) if r < 0 else IAPWS95(T=T, rho=r*" << M << ")\n"
           << "  print(T, f.rho/" << M << ", f.P, f.h*" << M << ")\n";
    const auto rows = RunPython(script.str());
    if (rows.size() != states.size()) GTEST_SKIP() << "python3-iapws is not installed";
    READREF(ReferenceFilePath("WATER"), 1);
    SelectFluid(1);
    for (const auto& r : rows) {
        ASSERT_EQ(r.size(), 4u);
        const double T = r[0], rho = r[1], p = r[2], h = r[3];
        SCOPED_TRACE(::testing::Message() << T << " K, " << rho << " mol/L, " << p << " MPa");
        double gotRho = 0, gotT = 0;
        DTOFHP(h, p, gotRho, gotT);
        EXPECT_NEAR(gotT, T, 1e-6 * T);
        EXPECT_NEAR(gotRho, rho, 1e-6 * rho);
    }
}

}  // namespace flonet::fluids
