// flonet/fluids/Fluid.h
#pragma once
// One fluid of the property package: its reference equation of state with the properties,
// the saturation line and the inverse solvers built on it. Units: rho mol/L, T K, p MPa,
// h J/mol, s and cv, cp J/(mol K), w m/s.
#include <string>
#include <vector>

#include "flonet/fluids/FluidData.h"

namespace flonet::fluids {

// A point of the saturation line. For a pseudo-pure fluid the liquid lies at the bubble
// temperature T and the vapour at the dew temperature TDew of the same pressure; for a
// pure fluid TDew = T.
struct SaturationState {
    double T = 0, TDew = 0, p = 0, rhoL = 0, rhoV = 0;
};

enum class Phase { Liquid, Vapour, Supercritical };

class Fluid {
public:
    // Takes the reference data and traces the saturation line once; false (with `error`)
    // when the equation cannot be solved along it.
    bool Load(const FluidData& data, std::string& error);
    bool Loaded() const { return !fTable.empty(); }
    const FluidData& Data() const { return fData; }

    HelmholtzDerivatives At(double rho, double T) const;
    double Pressure(double rho, double T) const;
    double Enthalpy(double rho, double T) const;
    double Entropy(double rho, double T) const;
    double Cv(double rho, double T) const;
    double Cp(double rho, double T) const;
    double SoundSpeed(double rho, double T) const;

    // The triple-point (solidification) and highest pressures of the saturation line.
    double LowestSaturationPressure() const { return fTable.front().p; }
    double CriticalPressure() const { return fData.criticalP; }

    // Saturation at a temperature in [Tt, Tc) or a pressure in [pt, pc); false outside or
    // when the solver fails.
    bool SaturationAtT(double T, SaturationState& out) const;
    bool SaturationAtP(double p, SaturationState& out) const;
    // Saturated liquid (phase 1) or vapour (phase 2) enthalpy at the saturation temperature T.
    bool SaturatedEnthalpy(double T, int phase, double& h) const;

    // The stable density at (p, T); false when no root is found.
    bool DensityAtPT(double p, double T, double& rho) const;
    // The equilibrium state at (h, p): single-phase, or the two-phase mixture density at the
    // saturation temperature. False when (h, p) lies outside [Tt, Tmax] or no solution is
    // found.
    bool StateAtHP(double h, double p, double& rho, double& T) const;

private:
    struct TableRow {
        double T, lnp, p, rhoL, rhoV, hL, hV, cpL, cpV, TDew;
    };
    bool MaxwellAtT(double T, double& rhoL, double& rhoV) const;
    void AddNearCriticalRows(std::vector<TableRow>& rows) const;
    bool PseudoPureAtT(double T, SaturationState& out) const;
    bool DensityRoot(double p, double T, Phase phase, double guess, double& rho) const;
    bool NewtonHP(double h, double p, double& rho, double& T) const;
    bool NestedHP(double h, double p, double lowT, double highT, double& rho, double& T) const;
    double AncillaryPressure(const std::vector<AncillaryTerm>& terms, double T) const;
    double AncillaryTemperature(const std::vector<AncillaryTerm>& terms, double p, double guess) const;
    TableRow InterpolateByP(double p) const;
    TableRow InterpolateByT(double T) const;

    FluidData fData;
    double fTauOverT = 0;             // reducing temperature: tau = fTauOverT / T
    std::vector<TableRow> fTable;     // saturation line, T and p rising
    // H2PEQ follows SATP at the temperature SATP returned; the last line state serves it.
    mutable SaturationState fLast;
    mutable bool fHaveLast = false;
};

}  // namespace flonet::fluids
