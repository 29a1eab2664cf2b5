// flonet/fluids/HelmholtzEos.cpp
#include "flonet/fluids/HelmholtzEos.h"

#include <algorithm>
#include <cmath>

namespace flonet::fluids {

namespace {
constexpr int kMaxExponent = 60;
}  // namespace

// Sorts the term once, at load time, so that evaluation can look up tau^t instead of calling exp.
// The recorded extremes and flags tell EvaluateResidual which table entries to fill; a term added
// without updating them would read unset entries.
bool HelmholtzEos::AddPower(const PowerTerm& term) {
    if (term.d < 0 || term.d > kMaxExponent || term.c < 0 || term.c > kMaxExponentC) return false;
    Prepared p{term.n, term.d, term.c, term.t, false, 0, 0};
    const double scaled = term.t * kEighths;
    if (scaled == std::floor(scaled) && term.t >= kLowestWhole && term.t <= kMaxExponent) {
        p.tabled = true;
        p.whole = static_cast<int>(std::floor(term.t));
        // floor keeps the eighth within 0..7 for negative exponents too: t = -0.375 gives scaled =
        // -3, whole = -1 and eighth = -3 + 8 = 5, that is tau^-1 tau^(5/8).
        p.eighth = static_cast<int>(scaled) - p.whole * kEighths;
        fMaxT = std::max(fMaxT, p.whole);
        fMinT = std::min(fMinT, p.whole);
        if (p.eighth) fNeedEighths = true;
    }
    fPower.push_back(p);
    if (term.d > fMaxD) fMaxD = term.d;
    if (term.c > fMaxC) fMaxC = term.c;
    fUsesC[term.c] = true;
    return true;
}

bool HelmholtzEos::AddGauss(const GaussTerm& term) {
    if (term.d < 0 || term.d > kMaxExponent) return false;
    fGauss.push_back(term);
    return true;
}

// Delta enters only through ln(delta), so the ideal part has no mixed derivative. The logarithm
// terms assign the fields and the loops then add to them, so this order must stay.
void HelmholtzEos::EvaluateIdeal(double delta, double tau, HelmholtzDerivatives& r) const {
    const double lnTau = std::log(tau);
    r.phi0 = std::log(delta) + fLogTau * lnTau;
    r.phi0_d = 1.0 / delta;
    r.phi0_dd = -1.0 / (delta * delta);
    r.phi0_t = fLogTau / tau;
    r.phi0_tt = -fLogTau / (tau * tau);
    for (const IdealPowerTerm& p : fIdealPower) {
        const double v = p.n * (p.t == 0 ? 1.0 : p.t == 1 ? tau : std::exp(p.t * lnTau));
        r.phi0 += v;
        r.phi0_t += v * p.t / tau;
        r.phi0_tt += v * p.t * (p.t - 1) / (tau * tau);
    }
    for (const IdealLogExpTerm& e : fIdealLogExp) {
        const double x = e.s * std::exp(e.k * tau);
        const double sum = e.c + x;
        r.phi0 += e.n * std::log(sum);
        r.phi0_t += e.n * e.k * x / sum;
        // With x' = k x, the derivative of x / (c + x) is k x c / (c + x)^2; the sign s is already
        // inside x.
        r.phi0_tt += e.n * e.k * e.k * x * e.c / (sum * sum);
    }
}

void HelmholtzEos::EvaluateResidual(double delta, double tau, HelmholtzDerivatives& r) const {
    double dPow[kMaxExponent + 1], expC[kMaxExponentC + 1];
    double tPowStore[kMaxExponent - kLowestWhole + 1];
    // Shifts the base so that negative exponents index directly: tPow[-8] is tPowStore[0] and
    // tPow[60] is the last element.
    double* const tPow = tPowStore - kLowestWhole;     // tPow[k] = tau^k, k = fMinT..fMaxT
    dPow[0] = 1.0;
    for (int i = 1; i <= fMaxD || i <= fMaxC; ++i) dPow[i] = dPow[i - 1] * delta;
    // Eight short chains in place of one long one: tau^k = tau^(k-8) tau^8.
    tPow[0] = 1.0;
    for (int i = 1; i <= fMaxT && i <= 8; ++i) tPow[i] = tPow[i - 1] * tau;
    for (int i = 9; i <= fMaxT; ++i) tPow[i] = tPow[i - 8] * tPow[8];
    for (int i = -1; i >= fMinT; --i) tPow[i] = tPow[i + 1] / tau;
    // Entry 0 stays 1, so a term with a whole exponent can multiply by it even when the roots are
    // not computed.
    double eighthPow[kEighths] = {1.0};
    if (fNeedEighths) {
        const double root = std::sqrt(std::sqrt(std::sqrt(tau)));
        for (int i = 1; i < kEighths; ++i) eighthPow[i] = eighthPow[i - 1] * root;
    }
    expC[0] = 1.0;
    for (int c = 1; c <= fMaxC; ++c)
        if (fUsesC[c]) expC[c] = std::exp(-dPow[c]);
    const double lnTau = std::log(tau);

    // Sums of the terms times their delta and tau factors; one division each at the end.
    double phi = 0, sD = 0, sDD = 0, sT = 0, sTT = 0, sDT = 0;
    for (const Prepared& p : fPower) {
        const double tauT = p.tabled ? tPow[p.whole] * eighthPow[p.eighth] : std::exp(p.t * lnTau);
        const double dc = p.c ? dPow[p.c] : 0.0;
        const double base = p.n * dPow[p.d] * tauT * expC[p.c];
        // a is delta times the logarithmic delta derivative of the term. For d = 2, c = 1, delta =
        // 0.5 it is 2 - 0.5 = 1.5, and the factor in sDD is 1.5 * 0.5 - 0.5 = 0.25.
        const double a = p.d - p.c * dc;
        phi += base;
        sD += base * a;
        sDD += base * (a * (a - 1) - p.c * p.c * dc);
        sT += base * p.t;
        sTT += base * p.t * (p.t - 1);
        sDT += base * p.t * a;
    }
    // These assignments overwrite the caller's values, so they must come before the Gaussian and
    // non-analytic terms, which add to them. The phi0 fields are not touched.
    r.phir = phi;
    r.phir_d = sD / delta;
    r.phir_dd = sDD / (delta * delta);
    r.phir_t = sT / tau;
    r.phir_tt = sTT / (tau * tau);
    r.phir_dt = sDT / (delta * tau);

    for (const GaussTerm& g : fGauss) {
        const double dd = delta - g.epsilon, dt = tau - g.gamma;
        const double f = g.n * dPow[g.d] * std::exp(g.t * lnTau - g.alpha * dd * dd - g.beta * dt * dt);
        // fd and ft are the logarithmic derivatives of f, so f_d = f fd and f_dd = f (fd^2 +
        // d(fd)/d(delta)); the same holds for tau.
        const double fd = g.d / delta - 2 * g.alpha * dd;
        const double ft = g.t / tau - 2 * g.beta * dt;
        r.phir += f;
        r.phir_d += f * fd;
        r.phir_dd += f * (fd * fd - g.d / (delta * delta) - 2 * g.alpha);
        r.phir_t += f * ft;
        r.phir_tt += f * (ft * ft - g.t / (tau * tau) - 2 * g.beta);
        r.phir_dt += f * fd * ft;
    }

    if (!fNonAnalytic.empty()) {
        // The terms' second derivatives are singular at delta = 1 itself; a shift far below
        // any printed digit keeps them finite there.
        double dm = delta - 1.0;
        // Keeps the side of the critical density; exactly 1 moves upwards. It also keeps the
        // logarithm of dm2 finite.
        if (std::fabs(dm) < 1e-12) dm = dm < 0 ? -1e-12 : 1e-12;
        const double d = 1.0 + dm;
        const double tm = tau - 1.0;
        const double dm2 = dm * dm;
        const double lnDm2 = std::log(dm2);
        // The published terms share a and beta, so their powers of (delta - 1)^2 are kept
        // from one term to the next.
        double lastA = std::nan(""), lastBeta = std::nan(""), pa1 = 0, pe1 = 0;
        for (const NonAnalyticTerm& q : fNonAnalytic) {
            const double e = 1.0 / (2 * q.beta);
            if (q.beta != lastBeta) {
                pe1 = std::exp((e - 1.0) * lnDm2);    // ((delta-1)^2)^(1/(2 beta) - 1)
                lastBeta = q.beta;
            }
            if (q.a != lastA) {
                pa1 = std::exp((q.a - 1.0) * lnDm2);
                lastA = q.a;
            }
            // pe1 and pa1 hold their powers lowered by one because the first derivatives need them
            // in that form; multiplying by dm2 restores the full power. With beta = 0.25, e = 2,
            // so pe1 = dm2 and pe1 * dm2 = dm2^2.
            const double theta = -tm + q.A * pe1 * dm2;
            const double Delta = theta * theta + q.B * pa1 * dm2;
            const double psi = std::exp(-q.C * dm2 - q.D * tm * tm);
            const double psi_d = -2 * q.C * dm * psi;
            const double psi_dd = (2 * q.C * dm2 - 1) * 2 * q.C * psi;
            const double psi_t = -2 * q.D * tm * psi;
            const double psi_tt = (2 * q.D * tm * tm - 1) * 2 * q.D * psi;
            const double psi_dt = 4 * q.C * q.D * dm * tm * psi;
            const double Delta_d = dm * (q.A * theta * (2 / q.beta) * pe1 + 2 * q.B * q.a * pa1);
            // Product rule on dm times the bracket of Delta_d. Dividing pa1 or pe1 by dm2 lowers
            // its power once more, which is why dm must not be zero.
            const double Delta_dd = Delta_d / dm
                + dm2 * (4 * q.B * q.a * (q.a - 1) * pa1 / dm2
                         + 2 * q.A * q.A / (q.beta * q.beta) * pe1 * pe1
                         + q.A * theta * 4 / q.beta * (e - 1) * pe1 / dm2);
            // One pow call serves three powers of Delta: b - 1 directly, b by multiplying and b -
            // 2 by dividing.
            const double Db1 = std::pow(Delta, q.b - 1.0);
            const double Db = Db1 * Delta;
            const double Db2 = Db1 / Delta;
            const double Db_d = q.b * Db1 * Delta_d;
            const double Db_dd = q.b * (Db1 * Delta_dd + (q.b - 1) * Db2 * Delta_d * Delta_d);
            // theta falls by one for each unit of tau, so Delta_t = -2 theta; this gives the minus
            // signs here and in Db_dt.
            const double Db_t = -2 * theta * q.b * Db1;
            const double Db_tt = 2 * q.b * Db1 + 4 * theta * theta * q.b * (q.b - 1) * Db2;
            const double Db_dt = -q.A * q.b * 2 / q.beta * Db1 * dm * pe1
                - 2 * theta * q.b * (q.b - 1) * Db2 * Delta_d;
            r.phir += q.n * Db * d * psi;
            // From here on, the product rule is applied to Db * d * psi, where only d has no tau
            // dependence and its delta derivative is 1.
            r.phir_d += q.n * (Db * (psi + d * psi_d) + Db_d * d * psi);
            r.phir_dd += q.n * (Db * (2 * psi_d + d * psi_dd) + 2 * Db_d * (psi + d * psi_d) + Db_dd * d * psi);
            r.phir_t += q.n * d * (Db_t * psi + Db * psi_t);
            r.phir_tt += q.n * d * (Db_tt * psi + 2 * Db_t * psi_t + Db * psi_tt);
            r.phir_dt += q.n * (Db * (psi_t + d * psi_dt) + d * Db_d * psi_t + Db_t * (psi + d * psi_d)
                                + d * Db_dt * psi);
        }
    }
}

// The two halves fill separate fields of r, so neither depends on the other having run.
HelmholtzDerivatives HelmholtzEos::Evaluate(double delta, double tau) const {
    HelmholtzDerivatives r;
    EvaluateIdeal(delta, tau, r);
    EvaluateResidual(delta, tau, r);
    return r;
}

}  // namespace flonet::fluids
