// flonet/fluids/PropertyPackage.cpp
#include "flonet/fluids/PropertyPackage.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace flonet::fluids {

namespace {

// The state shared by all functions below. Callers number slots from 1 and the arrays start at 0,
// hence each `slot - 1`. `selected` starts at 1 and SelectFluid rejects anything outside 1 to
// kFluidSlots, so it can index `slots` without a check.
struct Package {
    Fluid slots[kFluidSlots];
    std::string loadErrors[kFluidSlots];   // why the last READREF into the slot failed
    int selected = 1;
    ErrorLog log;
    std::string logPath = "fluids.log";
    std::string dataFolder;
};

// Constructed on the first call, so use does not depend on the order in which globals of different
// source files are initialised.
Package& ThePackage() {
    static Package package;
    return package;
}

// Nine significant digits rather than the six decimals of std::to_string, which would turn a
// pressure of 6.11657e-07 MPa into 0.000001.
std::string Number(double v) {
    std::ostringstream out;
    out.precision(9);
    out << v;
    return out.str();
}

void Log(const std::string& call, const std::string& what) {
    ThePackage().log.Write(call + ": " + what);
}

// The selected fluid, or nullptr (logged) when its slot was never loaded.
const Fluid* Selected(const char* call) {
    Package& pk = ThePackage();
    const Fluid& f = pk.slots[pk.selected - 1];
    if (!f.Loaded()) {
        Log(call, "fluid slot " + std::to_string(pk.selected) + " holds no fluid");
        return nullptr;
    }
    return &f;
}

}  // namespace

void OpenErrorLog() { ThePackage().log.Open(ThePackage().logPath); }
void CloseErrorLog() { ThePackage().log.Close(); }
// Only stores the path. OpenErrorLog reads it, so a change made after opening has no effect until
// the next OpenErrorLog.
void SetErrorLogPath(const std::string& path) { ThePackage().logPath = path; }
const ErrorLog& TheErrorLog() { return ThePackage().log; }

void SetFluidDataFolder(const std::string& folder) { ThePackage().dataFolder = folder; }

std::string FluidDataFolder() {
    if (!ThePackage().dataFolder.empty()) return ThePackage().dataFolder;
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("FLONET_FLUIDS"); env && *env) return env;
    Dl_info info;
    // Looks up the loaded module that contains this very function, which gives the library's own
    // path rather than the working folder.
    if (dladdr(reinterpret_cast<void*>(&FluidDataFolder), &info) && info.dli_fname) {
        std::string library = info.dli_fname;
        const size_t slash = library.rfind('/');
        // For example, "/opt/flonet/libengine.so" gives "/opt/flonet/fluids"; a bare file name
        // without a slash gives "./fluids".
        return (slash == std::string::npos ? std::string(".") : library.substr(0, slash)) + "/fluids";
    }
    return "fluids";
}

std::string ReferenceFilePath(const std::string& fileName) { return FluidDataFolder() + "/" + fileName; }

// Replaces whatever the slot held. A failed read or load leaves the slot empty, so the earlier
// fluid is lost too; the selection does not change.
void READREF(const std::string& path, const int& slot) {
    if (slot < 1 || slot > kFluidSlots) {
        Log("READREF", "no fluid slot " + std::to_string(slot));
        return;
    }
    FluidData data;
    std::string error;
    Fluid& fluid = ThePackage().slots[slot - 1];
    ThePackage().loadErrors[slot - 1].clear();
    if (!ReadFluidData(path, data, error) || !fluid.Load(data, error)) {
        // Load overwrites the fluid's data before it traces the saturation line, so a failure
        // there leaves a half-replaced fluid that must be discarded.
        fluid = Fluid();
        Log("READREF", error);
        ThePackage().loadErrors[slot - 1] = error;
    }
}

std::string ReferenceFileError(int slot) {
    if (slot < 1 || slot > kFluidSlots) return "there is no fluid slot " + std::to_string(slot);
    if (ThePackage().slots[slot - 1].Loaded()) return "";
    const std::string& error = ThePackage().loadErrors[slot - 1];
    // READREF stores its error text on failure, so an unloaded slot without text is reported as
    // never read.
    return error.empty() ? "no reference file was read into fluid slot " + std::to_string(slot) : error;
}

// The slot need not hold a fluid yet: selecting an empty one is accepted, and the next property
// call logs it through Selected.
void SelectFluid(const int& slot) {
    if (slot < 1 || slot > kFluidSlots) {
        Log("select fluid", "no fluid slot " + std::to_string(slot) + "; slot " +
                                std::to_string(ThePackage().selected) + " stays selected");
        return;
    }
    ThePackage().selected = slot;
}

int SelectedFluid() { return ThePackage().selected; }

const Fluid* FluidInSlot(int slot) {
    if (slot < 1 || slot > kFluidSlots || !ThePackage().slots[slot - 1].Loaded()) return nullptr;
    // Points into the package itself, so a later READREF into this slot changes the fluid behind
    // the pointer.
    return &ThePackage().slots[slot - 1];
}

void SATP(const double& p, const int& phase, double& rhoL, double& rhoV, double& T, double& spare) {
    (void)phase;   // the saturation line is the same for every phase code
    spare = 0;
    // Set before the first return, so that without a fluid the caller gets zeros rather than stale
    // values.
    rhoL = rhoV = T = 0;
    const Fluid* f = Selected("SATP");
    if (!f) return;
    const FluidData& d = f->Data();
    double at = p;
    // Written as a negated comparison so that NaN, which fails every comparison, also ends at the
    // triple point.
    if (!(p >= f->LowestSaturationPressure())) {
        Log("SATP", "pressure " + Number(p) + " MPa is below the triple-point pressure " +
                        Number(f->LowestSaturationPressure()) + " MPa of " + d.name + "; the triple point is used");
        at = f->LowestSaturationPressure();
    } else if (!(p < d.criticalP)) {
        Log("SATP", "pressure " + Number(p) + " MPa is not below the critical pressure of " + d.name +
                        "; the critical point is used");
        // The two phases become one at the critical point, so both densities are the same.
        rhoL = rhoV = d.criticalRho;
        T = d.criticalT;
        return;
    }
    SaturationState s;
    if (!f->SaturationAtP(at, s)) {
        Log("SATP", "no saturation state of " + d.name + " at " + Number(at) + " MPa; the critical point is used");
        rhoL = rhoV = d.criticalRho;
        T = d.criticalT;
        return;
    }
    rhoL = s.rhoL;
    rhoV = s.rhoV;
    // For a pseudo-pure fluid rhoV was solved at the dew temperature s.TDew, which is not passed
    // on; it does not belong to this T.
    T = s.T;
}

double H2PEQ(const double& T, const int& phase) {
    const Fluid* f = Selected("H2PEQ");
    if (!f) return 0;
    const FluidData& d = f->Data();
    int which = phase;
    if (phase != 1 && phase != 2) {
        Log("H2PEQ", "phase code " + std::to_string(phase) + " is neither 1 nor 2; the liquid is used");
        which = 1;
    }
    double at = T;
    if (!(T >= d.tripleT)) {
        Log("H2PEQ", "temperature " + Number(T) + " K is below the triple point " + Number(d.tripleT) +
                         " K of " + d.name + "; the triple point is used");
        at = d.tripleT;
    }
    double h = 0;
    // SaturationAtT rejects the critical temperature itself, so from there upwards the solver is
    // not asked and the critical enthalpy below is returned. A failed solution below it ends there
    // too, but with its own message.
    if (at < d.criticalT && f->SaturatedEnthalpy(at, which, h)) return h;
    if (at < d.criticalT) Log("H2PEQ", "no saturation state of " + d.name + " at " + Number(at) + " K");
    else Log("H2PEQ", "temperature " + Number(T) + " K is not below the critical temperature of " + d.name +
                          "; the critical point is used");
    return f->Enthalpy(d.criticalRho, d.criticalT);
}

void DTOFHP(const double& h, const double& p, double& rho, double& T) {
    const Fluid* f = Selected("DTOFHP");
    // h and p are references read after this line, so they must not be the same variables as rho
    // and T.
    rho = T = 0;
    if (!f) return;
    const FluidData& d = f->Data();
    // The lowest pressure taken is a thousandth of the triple-point pressure: far into
    // the vapour, but still a state the equation describes.
    const double pLow = 1e-3 * f->LowestSaturationPressure();
    double at = p;
    if (!(p >= pLow)) {
        Log("DTOFHP", "pressure " + Number(p) + " MPa is below the lowest pressure " + Number(pLow) +
                          " MPa of " + d.name + "; that pressure is used");
        at = pLow;
    } else if (p > d.maximumP) {
        Log("DTOFHP", "pressure " + Number(p) + " MPa is above the highest pressure " + Number(d.maximumP) +
                          " MPa of " + d.name + "; that pressure is used");
        at = d.maximumP;
    }
    // A failed StateAtHP may leave trial values in rho and T, so each fallback below assigns both.
    if (std::isfinite(h) && f->StateAtHP(h, at, rho, T) && std::isfinite(rho) && std::isfinite(T)) return;
    // Outside the solvers' range: the enthalpy lies below the state at the triple-point
    // temperature or above the state at the highest temperature of this pressure.
    double rhoLow = 0, rhoHigh = 0;
    // The density has to be found before its enthalpy can be compared; if it is not, this limit is
    // skipped. The negated test also takes NaN, so h = NaN or minus infinity gives the
    // triple-point temperature, while plus infinity passes on to the upper limit.
    if (f->DensityAtPT(at, d.tripleT, rhoLow) && !(h >= f->Enthalpy(rhoLow, d.tripleT))) {
        Log("DTOFHP", "enthalpy " + Number(h) + " J/mol at " + Number(at) + " MPa lies below the triple-point "
                      "temperature of " + d.name + "; the state at " + Number(d.tripleT) + " K is used");
        rho = rhoLow;
        T = d.tripleT;
        return;
    }
    if (f->DensityAtPT(at, d.maximumT, rhoHigh) && !(h <= f->Enthalpy(rhoHigh, d.maximumT))) {
        Log("DTOFHP", "enthalpy " + Number(h) + " J/mol at " + Number(at) + " MPa lies above the highest "
                      "temperature of " + d.name + "; the state at " + Number(d.maximumT) + " K is used");
        rho = rhoHigh;
        T = d.maximumT;
        return;
    }
    // Reached when h lies within both limits but no solver converged, or when a limit's density
    // could not be found.
    Log("DTOFHP", "no state of " + d.name + " at " + Number(h) + " J/mol and " + Number(at) +
                      " MPa; the critical point is used");
    rho = d.criticalRho;
    T = d.criticalT;
}

}  // namespace flonet::fluids
