// flonet/fluids/SinglePhase.cpp: densities at (p, T) and states at (h, p).
#include <algorithm>
#include <cmath>

#include "flonet/fluids/Fluid.h"

namespace flonet::fluids {

// Newton's method on p(rho) = p along one branch. A liquid root is approached from the
// dense side, a vapour root from the dilute side, so that the iteration stays on its
// branch; a step into the unstable region (dp/drho <= 0) is pushed back out.
bool Fluid::DensityRoot(double p, double T, Phase phase, double guess, double& rho) const {
    const double rr = fData.reducingRho, R = fData.gasConstant, tau = fTauOverT / T;
    double d = guess / rr;
    if (!(d > 0) || !std::isfinite(d)) d = phase == Phase::Liquid ? 4 * fData.criticalRho / rr : p * 1000 / (R * T * rr);
    for (int i = 0; i < 200; ++i) {
        HelmholtzDerivatives f;
        fData.eos.EvaluateResidual(d, tau, f);
        const double pd = rr * R * T / 1000.0;
        const double value = pd * d * (1 + d * f.phir_d) - p;
        const double slope = pd * (1 + 2 * d * f.phir_d + d * d * f.phir_dd);
        if (!(slope > 0) || !std::isfinite(slope)) {
            d *= phase == Phase::Liquid ? 1.1 : 0.9;
            continue;
        }
        const double next = std::clamp(d - value / slope, 0.5 * d, 2.0 * d);
        if (std::fabs(next - d) < 1e-10 * d) {
            rho = next * rr;
            if (T < fData.criticalT && phase == Phase::Liquid && rho < fData.criticalRho) return false;
            if (T < fData.criticalT && phase == Phase::Vapour && rho > fData.criticalRho) return false;
            return std::isfinite(rho);
        }
        d = next;
    }
    return false;
}

bool Fluid::DensityAtPT(double p, double T, double& rho) const {
    if (!Loaded() || !(p > 0) || !(T > 0)) return false;
    if (T >= fData.criticalT) {
        // Above the critical temperature one root: from the ideal gas below the critical
        // pressure, from the dense side above it.
        if (p < fData.criticalP) return DensityRoot(p, T, Phase::Vapour, p * 1000 / (fData.gasConstant * T), rho);
        return DensityRoot(p, T, Phase::Liquid, 4 * fData.criticalRho, rho);
    }
    const TableRow s = InterpolateByT(std::max(T, fTable.front().T));
    if (p >= s.p) return DensityRoot(p, T, Phase::Liquid, std::max(s.rhoL, 4 * fData.criticalRho), rho);
    return DensityRoot(p, T, Phase::Vapour, p * 1000 / (fData.gasConstant * T), rho);
}

// Newton's method on (rho, T) for p(rho, T) = p and h(rho, T) = h from rho, T as given.
bool Fluid::NewtonHP(double h, double p, double& rho, double& T) const {
    const double rr = fData.reducingRho, R = fData.gasConstant;
    for (int i = 0; i < 30; ++i) {
        const double delta = rho / rr, tau = fTauOverT / T;
        const HelmholtzDerivatives f = fData.eos.Evaluate(delta, tau);
        const double a = 1 + delta * f.phir_d - delta * tau * f.phir_dt;
        const double f1 = rho * R * T * (1 + delta * f.phir_d) / 1000.0 - p;
        const double f2 = R * T * (1 + tau * (f.phi0_t + f.phir_t) + delta * f.phir_d) - h;
        const double p_rho = R * T * (1 + 2 * delta * f.phir_d + delta * delta * f.phir_dd) / 1000.0;
        const double p_T = rho * R * a / 1000.0;
        const double h_rho = R * T / rho * (tau * delta * f.phir_dt + delta * f.phir_d + delta * delta * f.phir_dd);
        const double h_T = R * (-tau * tau * (f.phi0_tt + f.phir_tt) + a);
        const double det = p_rho * h_T - p_T * h_rho;
        if (!(std::fabs(det) > 0) || !std::isfinite(det)) return false;
        double dRho = (f1 * h_T - p_T * f2) / det;
        double dT = (p_rho * f2 - h_rho * f1) / det;
        // Damped: no step halves or doubles the density or moves T by a quarter.
        const double scale = std::min({1.0, 0.5 * rho / std::max(std::fabs(dRho), 1e-300),
                                       0.25 * T / std::max(std::fabs(dT), 1e-300)});
        rho -= scale * dRho;
        T -= scale * dT;
        if (!(rho > 0) || !(T > 0)) return false;
        // Newton's error after a full step this small is far below the step itself.
        if (scale == 1.0 && std::fabs(dRho) < 1e-9 * rho && std::fabs(dT) < 1e-9 * T) return true;
    }
    return false;
}

// Slow but sure: h(T) at fixed p rises with T on one branch; Illinois regula falsi on T.
bool Fluid::NestedHP(double h, double p, double lowT, double highT, double& rho, double& T) const {
    auto fAt = [&](double t, double& r) -> double {
        if (!DensityAtPT(p, t, r)) return std::nan("");
        return Enthalpy(r, t) - h;
    };
    double rLow, rHigh;
    double fLow = fAt(lowT, rLow), fHigh = fAt(highT, rHigh);
    if (!(fLow <= 0 && fHigh >= 0)) return false;
    int side = 0;
    for (int i = 0; i < 200; ++i) {
        const double t = (fHigh - fLow) > 0 ? highT - fHigh * (highT - lowT) / (fHigh - fLow) : 0.5 * (lowT + highT);
        double r;
        const double f = fAt(t, r);
        if (!std::isfinite(f)) return false;
        if (std::fabs(highT - lowT) < 1e-12 * t || f == 0) {
            rho = r;
            T = t;
            return true;
        }
        if (f < 0) {
            lowT = t; fLow = f;
            if (side == -1) fHigh *= 0.5;
            side = -1;
        } else {
            highT = t; fHigh = f;
            if (side == 1) fLow *= 0.5;
            side = 1;
        }
    }
    return false;
}

bool Fluid::StateAtHP(double h, double p, double& rho, double& T) const {
    if (!Loaded() || !(p > 0) || !std::isfinite(h)) return false;
    const double Tt = fData.tripleT, Tmax = fData.maximumT;
    if (p < fData.criticalP && p >= fTable.front().p) {
        TableRow s = InterpolateByP(p);
        double hL = s.hL, hV = s.hV, rhoL = s.rhoL, rhoV = s.rhoV, Ts = s.T, TsDew = s.TDew;
        // The table's enthalpies lie far closer to the line than this margin (its rows are
        // a degree or less apart); near the critical point the rows bend most, so the margin
        // is wider there.
        const double margin = (p < 0.9 * fData.criticalP ? 0.002 : 0.02) * (hV - hL);
        if (h > hL - margin && h < hV + margin) {
            // Near or inside the two-phase region: decide on the exact line.
            SaturationState sat;
            if (!SaturationAtP(p, sat)) return false;
            rhoL = sat.rhoL; rhoV = sat.rhoV; Ts = sat.T; TsDew = sat.TDew;
            hL = Enthalpy(rhoL, Ts);
            hV = Enthalpy(rhoV, TsDew);
            if (h >= hL && h <= hV) {
                const double x = (h - hL) / (hV - hL);
                rho = 1.0 / (x / rhoV + (1 - x) / rhoL);
                T = Ts + x * (TsDew - Ts);
                return true;
            }
        }
        if (h < hL) {
            rho = rhoL;
            T = std::max(Tt, Ts + (h - hL) / s.cpL);
            // Newton's method may also end on the equation's unstable loop; only a state on
            // the stable liquid branch is taken.
            if (NewtonHP(h, p, rho, T) && T <= Ts && T >= Tt && rho >= InterpolateByT(T).rhoL * (1 - 1e-4)) return true;
            return NestedHP(h, p, Tt, Ts, rho, T);
        }
        T = std::min(Tmax, TsDew + (h - hV) / s.cpV);
        rho = rhoV * TsDew / T;
        if (NewtonHP(h, p, rho, T) && T >= TsDew && T <= Tmax &&
            (T >= fData.criticalT || rho <= InterpolateByT(T).rhoV * (1 + 1e-4)))
            return true;
        return NestedHP(h, p, TsDew, Tmax, rho, T);
    }
    // Above the critical pressure (or below the triple-point pressure, all vapour):
    // one branch from Tt to Tmax.
    return NestedHP(h, p, Tt, Tmax, rho, T);
}

}  // namespace flonet::fluids
