// The package interface: slots, selection, and out-of-range calls that are logged and
// answered with a defined state.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "flonet/fluids/PropertyPackage.h"
#include "testsupport/TempPath.h"

namespace flonet::fluids {

namespace {
// Loads the four fluids into fixed slots: water 1, carbon dioxide 2, air 3, ammonia 4. Slots, the
// selected fluid, the data folder and the error log belong to the process, so each test loads the
// slots again and restores what it changed. SelectFluid must come before SATP, H2PEQ and DTOFHP,
// which take no slot and answer for the selected fluid.
void LoadSlots() {
    const char* files[] = {"WATER", "Co2", "Air", "Ammonia"};
    for (int slot = 1; slot <= 4; ++slot) READREF(ReferenceFilePath(files[slot - 1]), slot);
}
}  // namespace

TEST(PropertyPackage, ReferenceFilesFromTheFolderBesideTheLibraryOrTheOneSet) {
    LoadSlots();
    for (int slot = 1; slot <= 4; ++slot) EXPECT_NE(FluidInSlot(slot), nullptr) << slot;
    EXPECT_EQ(FluidInSlot(3)->Data().name, "Air");
    EXPECT_DOUBLE_EQ(FluidInSlot(2)->Data().molarMass, 44.0098);

    const std::string log = testsupport::TempPath("fluids.log");
    SetErrorLogPath(log);
    OpenErrorLog();
    const long before = TheErrorLog().Count();
    SetFluidDataFolder("/nonexistent-folder");
    READREF(ReferenceFilePath("WATER"), 4);
    // The folder goes back to its default before the slots are reloaded below, and the log is
    // closed before its file is read.
    SetFluidDataFolder("");
    CloseErrorLog();
    EXPECT_EQ(TheErrorLog().Count(), before + 1);
    // A failed load empties the slot; the ammonia loaded earlier does not stay behind.
    EXPECT_EQ(FluidInSlot(4), nullptr);
    std::ifstream in(log);
    std::string line;
    std::getline(in, line);
    EXPECT_NE(line.find("cannot open the fluid reference file"), std::string::npos) << line;
    LoadSlots();
}

TEST(PropertyPackage, OutOfRangeStatesAreLoggedAndDefined) {
    LoadSlots();
    for (int slot = 1; slot <= 4; ++slot) {
        SCOPED_TRACE(slot);
        SelectFluid(slot);
        const FluidData& d = FluidInSlot(slot)->Data();
        struct Call { const char* what; double p, h, T; };
        long count = TheErrorLog().Count();
        double rl, rv, t, spare, rho, temp;
        SATP(-1.0, 1, rl, rv, t, spare);                       // negative pressure
        // Pre-increment moves the expected total along with each refused call.
        EXPECT_EQ(TheErrorLog().Count(), ++count);
        EXPECT_TRUE(std::isfinite(rl) && std::isfinite(rv) && rl > rv && rv > 0);
        EXPECT_NEAR(t, d.tripleT, 1e-6);
        const double h = H2PEQ(d.tripleT - 50, 1);            // below the triple point
        EXPECT_EQ(TheErrorLog().Count(), ++count);
        // The added 1e-9 keeps the tolerance above zero if the enthalpy is close to 0.
        EXPECT_NEAR(h, H2PEQ(d.tripleT, 1), 1e-9 * std::fabs(h) + 1e-9);
        DTOFHP(h, -5.0, rho, temp);                            // negative pressure
        // This call may log more than once, so the count is read afresh afterwards.
        EXPECT_GE(TheErrorLog().Count(), ++count);
        EXPECT_TRUE(std::isfinite(rho) && rho > 0 && std::isfinite(temp));
        count = TheErrorLog().Count();
        DTOFHP(h - 1e5, d.criticalP * 2, rho, temp);           // colder than the triple point
        EXPECT_EQ(TheErrorLog().Count(), count + 1);
        EXPECT_DOUBLE_EQ(temp, d.tripleT);
        EXPECT_TRUE(std::isfinite(rho) && rho > 0);
        // Comparisons with NaN are false, so a plain range test such as p < 0 would let it
        // through. Only a finite answer is required here, not a log entry.
        DTOFHP(NAN, 1.0, rho, temp);
        EXPECT_TRUE(std::isfinite(rho) && std::isfinite(temp));
        SATP(NAN, 1, rl, rv, t, spare);
        EXPECT_TRUE(std::isfinite(rl) && std::isfinite(t));
    }
    SelectFluid(1);
}

TEST(PropertyPackage, SaturationThenEnthalpiesThenState) {
    LoadSlots();
    SelectFluid(1);
    double rl, rv, T, spare, rho, t;
    SATP(0.101325, 1, rl, rv, T, spare);
    EXPECT_NEAR(T, 373.1243, 1e-4);                            // water boils at 1 atm
    const double hf = H2PEQ(T, 1), hg = H2PEQ(T, 2);
    // Enthalpies are in J/mol; dividing by g/mol gives J/g, which equals kJ/kg.
    EXPECT_NEAR((hg - hf) / 18.015268, 2256.4, 0.1);           // kJ/kg latent heat
    DTOFHP(hf - 1000, 0.101325, rho, t);                       // subcooled
    EXPECT_LT(t, T);
    EXPECT_GT(rho, rl);
    DTOFHP(0.5 * (hf + hg), 0.101325, rho, t);                 // inside the dome: mixture
    EXPECT_NEAR(t, T, 1e-9);
    // Halfway in enthalpy is half vapour by amount, so the molar volumes average, not the
    // densities. The vapour term dominates and rho comes out near 2 x rv.
    EXPECT_NEAR(1 / rho, 0.5 / rl + 0.5 / rv, 1e-9 / rho);
}

}  // namespace flonet::fluids
