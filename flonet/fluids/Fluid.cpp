// flonet/fluids/Fluid.cpp: properties from the reduced Helmholtz energy.
#include "flonet/fluids/Fluid.h"

#include <cmath>

namespace flonet::fluids {

// Each property below starts here. Both rho and T must be positive, because the equation takes
// logarithms of delta and tau.
HelmholtzDerivatives Fluid::At(double rho, double T) const {
    return fData.eos.Evaluate(rho / fData.reducingRho, fTauOverT / T);
}

// rho in mol/L is 1000 mol/m3, and p in MPa is 1e6 Pa: p = rho R T (1 + delta phir_d) / 1000.
double Fluid::Pressure(double rho, double T) const {
    const HelmholtzDerivatives f = At(rho, T);
    return rho * fData.gasConstant * T * (1 + rho / fData.reducingRho * f.phir_d) / 1000.0;
}

double Fluid::Enthalpy(double rho, double T) const {
    const HelmholtzDerivatives f = At(rho, T);
    const double delta = rho / fData.reducingRho, tau = fTauOverT / T;
    return fData.gasConstant * T * (1 + tau * (f.phi0_t + f.phir_t) + delta * f.phir_d);
}

double Fluid::Entropy(double rho, double T) const {
    const HelmholtzDerivatives f = At(rho, T);
    const double tau = fTauOverT / T;
    return fData.gasConstant * (tau * (f.phi0_t + f.phir_t) - f.phi0 - f.phir);
}

double Fluid::Cv(double rho, double T) const {
    const HelmholtzDerivatives f = At(rho, T);
    const double tau = fTauOverT / T;
    // The tau derivatives are negative for an ideal gas, hence the sign: a lone 2.5 ln(tau) term
    // gives phi0_tt = -2.5 / tau^2 and so cv = 2.5 R.
    return -fData.gasConstant * tau * tau * (f.phi0_tt + f.phir_tt);
}

double Fluid::Cp(double rho, double T) const {
    const HelmholtzDerivatives f = At(rho, T);
    const double delta = rho / fData.reducingRho, tau = fTauOverT / T;
    const double a = 1 + delta * f.phir_d - delta * tau * f.phir_dt;
    // b equals (dp/drho at constant T) / (R T). It falls to zero at the critical point, where cp
    // grows without bound.
    const double b = 1 + 2 * delta * f.phir_d + delta * delta * f.phir_dd;
    return fData.gasConstant * (-tau * tau * (f.phi0_tt + f.phir_tt) + a * a / b);
}

double Fluid::SoundSpeed(double rho, double T) const {
    const HelmholtzDerivatives f = At(rho, T);
    const double delta = rho / fData.reducingRho, tau = fTauOverT / T;
    const double a = 1 + delta * f.phir_d - delta * tau * f.phir_dt;
    // Molar mass is turned into kg/mol so that w2 comes out in m2/s2. In the ideal-gas limit with
    // cv = 2.5 R the bracket is 1 + 1 / 2.5 = 1.4, the heat capacity ratio.
    const double w2 = fData.gasConstant * T / (fData.molarMass / 1000.0) *
        (1 + 2 * delta * f.phir_d + delta * delta * f.phir_dd - a * a / (tau * tau * (f.phi0_tt + f.phir_tt)));
    return std::sqrt(w2);
}

}  // namespace flonet::fluids
