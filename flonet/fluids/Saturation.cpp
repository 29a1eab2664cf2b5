// flonet/fluids/Saturation.cpp: the saturation line of a fluid.
#include <algorithm>
#include <cmath>

#include "flonet/fluids/Fluid.h"

namespace flonet::fluids {

namespace {
constexpr int kTableRows = 300;
// The evenly spaced rows stop this close to the critical temperature (1 - T/Tc).
constexpr double kMaxwellNearCritical = 1e-4;
constexpr double kPseudoPureNearCritical = 1e-3;
// Beyond them a pure fluid's line goes on in rows closer by a constant factor, each solved
// from the one before, down to this distance; above the last row the line is taken as
// straight to the critical point (water: 65 microkelvin away).
constexpr double kClosestToCritical = 1e-7;
constexpr double kCriticalRowFactor = 0.5;
// Near the critical point both densities move away from the critical density as theta to
// this power (the critical exponent beta), which extrapolates one row's densities to the next.
constexpr double kCriticalBeta = 0.326;
// Whether Newton's method has settled: its relative step is below `tolerance`, or, close
// to the critical point where the phases' equations barely differ, it has stopped
// shrinking at a level that rounding sets (about 1e-9 for water 0.01 K from it).
bool Settled(double step, double tolerance, double& previous) {
    constexpr double kRoundingFloor = 1e-7;
    const bool settled = step < tolerance || (step < kRoundingFloor && step >= 0.5 * previous);
    previous = step;
    return settled;
}

}  // namespace

double Fluid::AncillaryPressure(const std::vector<AncillaryTerm>& terms, double T) const {
    const double theta = 1 - T / fData.criticalT;
    double sum = 0;
    for (const AncillaryTerm& t : terms) sum += t.a * std::pow(std::max(theta, 0.0), t.e);
    return fData.criticalP * std::exp(fData.criticalT / T * sum);
}

// Inverts an ancillary pressure curve by Newton's method on ln p from `T`, with the
// curve's own slope: d ln p / dT = -(Tc S / T + S') / T, S = sum a theta^e.
double Fluid::AncillaryTemperature(const std::vector<AncillaryTerm>& terms, double p, double T) const {
    const double lnp = std::log(p), Tc = fData.criticalT;
    for (int i = 0; i < 50; ++i) {
        const double theta = std::max(1 - T / Tc, 1e-15);
        const double lnTheta = std::log(theta);
        double S = 0, dS = 0;
        for (const AncillaryTerm& t : terms) {
            const double v = t.a * std::exp(t.e * lnTheta);
            S += v;
            dS += v * t.e / theta;
        }
        const double f = std::log(fData.criticalP) + Tc / T * S - lnp;
        const double df = -(Tc * S / T + dS) / T;
        if (!(df > 0)) break;
        double step = f / df;
        step = std::clamp(step, -0.1 * T, 0.1 * T);
        T = std::min(T - step, Tc);
        // Newton's error after a step this small is far below the step itself.
        if (std::fabs(step) < 1e-9 * T) break;
    }
    return T;
}

// Equal pressure and Gibbs energy of both phases at T (Akasaka's Newton scheme in delta).
bool Fluid::MaxwellAtT(double T, double& rhoL, double& rhoV) const {
    const double tau = fTauOverT / T, rr = fData.reducingRho;
    double dL = rhoL / rr, dV = rhoV / rr;
    double previous = HUGE_VAL;
    for (int i = 0; i < 100; ++i) {
        HelmholtzDerivatives l, v;
        fData.eos.EvaluateResidual(dL, tau, l);
        fData.eos.EvaluateResidual(dV, tau, v);
        const double JL = dL * (1 + dL * l.phir_d), JV = dV * (1 + dV * v.phir_d);
        const double KL = dL * l.phir_d + l.phir + std::log(dL), KV = dV * v.phir_d + v.phir + std::log(dV);
        const double JdL = 1 + 2 * dL * l.phir_d + dL * dL * l.phir_dd;
        const double JdV = 1 + 2 * dV * v.phir_d + dV * dV * v.phir_dd;
        const double KdL = 2 * l.phir_d + dL * l.phir_dd + 1 / dL;
        const double KdV = 2 * v.phir_d + dV * v.phir_dd + 1 / dV;
        const double det = JdV * KdL - JdL * KdV;
        if (!(std::fabs(det) > 0) || !std::isfinite(det)) return false;
        double stepL = ((KV - KL) * JdV - (JV - JL) * KdV) / det;
        double stepV = ((KV - KL) * JdL - (JV - JL) * KdL) / det;
        // Keep both densities positive and apart from each other.
        double gamma = 1.0;
        while (gamma > 1e-3 && (dL + gamma * stepL <= 0 || dV + gamma * stepV <= 0 ||
                                dL + gamma * stepL <= dV + gamma * stepV))
            gamma *= 0.5;
        dL += gamma * stepL;
        dV += gamma * stepV;
        if (Settled(std::max(std::fabs(stepL) / dL, std::fabs(stepV) / dV), 1e-11, previous)) {
            rhoL = dL * rr;
            rhoV = dV * rr;
            return std::isfinite(rhoL) && std::isfinite(rhoV) && dL > dV * (1 + 1e-9);
        }
    }
    return false;
}

bool Fluid::PseudoPureAtT(double T, SaturationState& out) const {
    out.T = T;
    out.p = AncillaryPressure(fData.bubblePressure, T);
    out.TDew = AncillaryTemperature(fData.dewPressure, out.p, fTable.empty() ? T : InterpolateByT(T).TDew);
    const double guessL = fTable.empty() ? 4 * fData.criticalRho : InterpolateByT(T).rhoL;
    const double guessV = fTable.empty() ? out.p * 1000 / (fData.gasConstant * out.TDew) : InterpolateByT(T).rhoV;
    return DensityRoot(out.p, T, Phase::Liquid, guessL, out.rhoL) &&
           DensityRoot(out.p, out.TDew, Phase::Vapour, guessV, out.rhoV);
}

bool Fluid::Load(const FluidData& data, std::string& error) {
    fData = data;
    fTauOverT = data.reducingT;
    fTable.clear();
    fHaveLast = false;
    const bool pseudo = data.saturation == SaturationModel::PseudoPure;
    const double thetaLow = pseudo ? kPseudoPureNearCritical : kMaxwellNearCritical;
    const double uHigh = std::sqrt(1 - data.tripleT / data.criticalT), uLow = std::sqrt(thetaLow);
    std::vector<TableRow> rows;
    double rhoL = 0, rhoV = 0;
    for (int i = 0; i < kTableRows; ++i) {
        // Rows crowd towards the critical point, where the line bends most.
        const double u = uHigh + (uLow - uHigh) * i / (kTableRows - 1);
        const double T = data.criticalT * (1 - u * u);
        SaturationState s;
        bool ok;
        if (pseudo) {
            ok = PseudoPureAtT(T, s);
        } else {
            if (i == 0) {
                const double p0 = AncillaryPressure(data.vapourPressure, T);
                ok = DensityRoot(p0, T, Phase::Liquid, 4 * data.criticalRho, rhoL) &&
                     DensityRoot(p0, T, Phase::Vapour, p0 * 1000 / (data.gasConstant * T), rhoV);
            } else {
                ok = true;
            }
            ok = ok && MaxwellAtT(T, rhoL, rhoV);
            s = {T, T, Pressure(rhoV, T), rhoL, rhoV};   // the vapour side: the liquid's p is too stiff in rho
        }
        if ((!ok || !(s.p > 0)) && !rows.empty() && 1 - T / data.criticalT < 0.01) break;   // close enough
        if (!ok || !(s.p > 0)) {
            error = "the saturation line of " + data.name + " cannot be traced at " + std::to_string(T) + " K";
            return false;
        }
        rows.push_back({s.T, std::log(s.p), s.p, s.rhoL, s.rhoV, Enthalpy(s.rhoL, s.T),
                        Enthalpy(s.rhoV, s.TDew), Cp(s.rhoL, s.T), Cp(s.rhoV, s.TDew), s.TDew});
    }
    if (!pseudo && !rows.empty()) AddNearCriticalRows(rows);
    fTable = std::move(rows);
    return true;
}

// Solving equal pressure and Gibbs energy from the previous row's densities fails within
// about 0.05 K of the critical point for water, where the line is steepest; extrapolated
// along the critical power law the start is close enough for Newton's method to converge.
void Fluid::AddNearCriticalRows(std::vector<TableRow>& rows) const {
    const double Tc = fData.criticalT, rhoc = fData.criticalRho;
    double theta = 1 - rows.back().T / Tc;
    double rhoL = rows.back().rhoL, rhoV = rows.back().rhoV;
    while (theta * kCriticalRowFactor >= kClosestToCritical) {
        const double next = theta * kCriticalRowFactor;
        const double scale = std::pow(kCriticalRowFactor, kCriticalBeta);
        double dL = rhoc + (rhoL - rhoc) * scale, dV = rhoc + (rhoV - rhoc) * scale;
        const double T = Tc * (1 - next);
        if (!MaxwellAtT(T, dL, dV) || !(dL > rhoc && dV < rhoc)) break;
        const double p = Pressure(dV, T);
        if (!(p > rows.back().p)) break;
        rows.push_back({T, std::log(p), p, dL, dV, Enthalpy(dL, T), Enthalpy(dV, T), Cp(dL, T), Cp(dV, T), T});
        theta = next;
        rhoL = dL;
        rhoV = dV;
    }
}

Fluid::TableRow Fluid::InterpolateByP(double p) const {
    const double lnp = std::log(p);
    auto hi = std::lower_bound(fTable.begin(), fTable.end(), lnp,
                               [](const TableRow& r, double v) { return r.lnp < v; });
    if (hi == fTable.begin()) return fTable.front();
    if (hi == fTable.end()) return fTable.back();
    const TableRow& a = *(hi - 1);
    const TableRow& b = *hi;
    const double w = (lnp - a.lnp) / (b.lnp - a.lnp);
    auto mix = [w](double x, double y) { return x + w * (y - x); };
    return {mix(a.T, b.T), lnp, p, mix(a.rhoL, b.rhoL), mix(a.rhoV, b.rhoV), mix(a.hL, b.hL),
            mix(a.hV, b.hV), mix(a.cpL, b.cpL), mix(a.cpV, b.cpV), mix(a.TDew, b.TDew)};
}

Fluid::TableRow Fluid::InterpolateByT(double T) const {
    auto hi = std::lower_bound(fTable.begin(), fTable.end(), T,
                               [](const TableRow& r, double v) { return r.T < v; });
    if (hi == fTable.begin()) return fTable.front();
    if (hi == fTable.end()) return fTable.back();
    const TableRow& a = *(hi - 1);
    const TableRow& b = *hi;
    const double w = (T - a.T) / (b.T - a.T);
    auto mix = [w](double x, double y) { return x + w * (y - x); };
    return {T, mix(a.lnp, b.lnp), std::exp(mix(a.lnp, b.lnp)), mix(a.rhoL, b.rhoL), mix(a.rhoV, b.rhoV),
            mix(a.hL, b.hL), mix(a.hV, b.hV), mix(a.cpL, b.cpL), mix(a.cpV, b.cpV), mix(a.TDew, b.TDew)};
}

bool Fluid::SaturationAtT(double T, SaturationState& out) const {
    if (!Loaded() || !(T >= fData.tripleT && T < fData.criticalT)) return false;
    if (fHaveLast && fLast.T == T) {
        out = fLast;
        return true;
    }
    if (T > fTable.back().T) {
        // Between the last traced row and the critical point.
        const TableRow& r = fTable.back();
        const double w = (T - r.T) / (fData.criticalT - r.T);
        out = {T, r.TDew + w * (fData.criticalT - r.TDew), r.p + w * (fData.criticalP - r.p),
               r.rhoL + w * (fData.criticalRho - r.rhoL), r.rhoV + w * (fData.criticalRho - r.rhoV)};
    } else if (fData.saturation == SaturationModel::PseudoPure) {
        if (!PseudoPureAtT(T, out)) return false;
    } else {
        const TableRow g = InterpolateByT(T);
        double rhoL = g.rhoL, rhoV = g.rhoV;
        if (!MaxwellAtT(T, rhoL, rhoV)) return false;
        out = {T, T, Pressure(rhoV, T), rhoL, rhoV};
    }
    fLast = out;
    fHaveLast = true;
    return true;
}

bool Fluid::SaturationAtP(double p, SaturationState& out) const {
    // The triple-point row's own pressure, recomputed, may fall a rounding error below it.
    if (Loaded() && p < fTable.front().p && p >= fTable.front().p * (1 - 1e-12)) p = fTable.front().p;
    if (!Loaded() || !(p >= fTable.front().p && p < fData.criticalP)) return false;
    // Node updates ask at the same pressure several times in a row.
    if (fHaveLast && fLast.p == p) {
        out = fLast;
        return true;
    }
    const TableRow& last = fTable.back();
    if (p > last.p) {
        const double w = (p - last.p) / (fData.criticalP - last.p);
        out = {last.T + w * (fData.criticalT - last.T), last.TDew + w * (fData.criticalT - last.TDew), p,
               last.rhoL + w * (fData.criticalRho - last.rhoL), last.rhoV + w * (fData.criticalRho - last.rhoV)};
        fLast = out;
        fHaveLast = true;
        return true;
    }
    const TableRow g = InterpolateByP(p);
    if (fData.saturation == SaturationModel::PseudoPure) {
        out.p = p;
        out.T = AncillaryTemperature(fData.bubblePressure, p, g.T);
        out.TDew = AncillaryTemperature(fData.dewPressure, p, g.TDew);
        if (!DensityRoot(p, out.T, Phase::Liquid, g.rhoL, out.rhoL) ||
            !DensityRoot(p, out.TDew, Phase::Vapour, g.rhoV, out.rhoV))
            return false;
        fLast = out;
        fHaveLast = true;
        return true;
    }
    // Newton's method on (T, delta', delta''): both phases at p, equal Gibbs energy.
    const double rr = fData.reducingRho, R = fData.gasConstant;
    double T = g.T, dL = g.rhoL / rr, dV = g.rhoV / rr;
    double previous = HUGE_VAL;
    for (int i = 0; i < 30; ++i) {
        const double tau = fTauOverT / T;
        HelmholtzDerivatives l, v;
        fData.eos.EvaluateResidual(dL, tau, l);
        fData.eos.EvaluateResidual(dV, tau, v);
        const double k = rr * R / 1000.0 / p;   // scales the pressure rows to p = 1
        const double f1 = k * T * dL * (1 + dL * l.phir_d) - 1;
        const double f2 = k * T * dV * (1 + dV * v.phir_d) - 1;
        const double f3 = std::log(dL) + l.phir + dL * l.phir_d - std::log(dV) - v.phir - dV * v.phir_d;
        const double a11 = k * dL * (1 + dL * l.phir_d - dL * tau * l.phir_dt);
        const double a12 = k * T * (1 + 2 * dL * l.phir_d + dL * dL * l.phir_dd);
        const double a21 = k * dV * (1 + dV * v.phir_d - dV * tau * v.phir_dt);
        const double a23 = k * T * (1 + 2 * dV * v.phir_d + dV * dV * v.phir_dd);
        const double a31 = -tau / T * (l.phir_t + dL * l.phir_dt - v.phir_t - dV * v.phir_dt);
        const double a32 = 1 / dL + 2 * l.phir_d + dL * l.phir_dd;
        const double a33 = -(1 / dV + 2 * v.phir_d + dV * v.phir_dd);
        // | a11 a12 0   | dT  |   | f1 |
        // | a21 0   a23 | ddL | = | f2 |
        // | a31 a32 a33 | ddV |   | f3 |
        const double det = a11 * (0 * a33 - a23 * a32) - a12 * (a21 * a33 - a23 * a31);
        if (!(std::fabs(det) > 0) || !std::isfinite(det)) break;
        const double dT = (f1 * (0 * a33 - a23 * a32) - a12 * (f2 * a33 - a23 * f3)) / det;
        const double ddL = (a11 * (f2 * a33 - a23 * f3) - f1 * (a21 * a33 - a23 * a31)) / det;
        const double ddV = (a11 * (0 * f3 - f2 * a32) - a12 * (a21 * f3 - f2 * a31) + f1 * (a21 * a32 - 0 * a31)) / det;
        T -= dT;
        dL -= ddL;
        dV -= ddV;
        if (!(T > 0 && dL > 0 && dV > 0 && dL > dV)) break;
        // Newton's error after a step this small is far below the step itself.
        if (Settled(std::max({std::fabs(dT) / T, std::fabs(ddL) / dL, std::fabs(ddV) / dV}), 1e-9, previous)) {
            out = {T, T, p, dL * rr, dV * rr};
            fLast = out;
            fHaveLast = true;
            return true;
        }
    }
    // Slow but sure: the secant method on T over Maxwell solutions.
    double ta = g.T * (1 - 1e-4), tb = g.T;
    SaturationState sa, sb;
    if (!SaturationAtT(ta, sa) || !SaturationAtT(tb, sb)) return false;
    for (int i = 0; i < 60; ++i) {
        const double fa = std::log(sa.p / p), fb = std::log(sb.p / p);
        if (fb == fa) break;
        const double tc = std::clamp(tb - fb * (tb - ta) / (fb - fa), fData.tripleT, fData.criticalT * (1 - 1e-9));
        ta = tb;
        sa = sb;
        tb = tc;
        if (!SaturationAtT(tb, sb)) return false;
        if (std::fabs(tb - ta) < 1e-12 * tb) {
            out = sb;
            out.p = p;
            return true;
        }
    }
    return false;
}

bool Fluid::SaturatedEnthalpy(double T, int phase, double& h) const {
    SaturationState s;
    if (!SaturationAtT(T, s)) return false;
    h = phase == 1 ? Enthalpy(s.rhoL, s.T) : Enthalpy(s.rhoV, s.TDew);
    return std::isfinite(h);
}

}  // namespace flonet::fluids
