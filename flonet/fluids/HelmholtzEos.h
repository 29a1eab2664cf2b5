// flonet/fluids/HelmholtzEos.h
#pragma once
// A fundamental equation of state in reduced Helmholtz energy,
//     a(rho, T) / (R T) = phi0(delta, tau) + phir(delta, tau),
// delta = rho / rho_r and tau = T_r / T, with the term kinds that the published reference
// equations of water, carbon dioxide, air and ammonia use. The tables come from a fluid's
// reference file; evaluation gives phi and the derivatives that every property needs.
#include <vector>

namespace flonet::fluids {

// phi0 and phir with their derivatives by delta (_d) and tau (_t).
struct HelmholtzDerivatives {
    double phi0 = 0, phi0_d = 0, phi0_dd = 0, phi0_t = 0, phi0_tt = 0;
    double phir = 0, phir_d = 0, phir_dd = 0, phir_t = 0, phir_tt = 0, phir_dt = 0;
};

// n delta^d tau^t exp(-delta^c); c = 0 is a plain polynomial term.
struct PowerTerm {
    double n; int d; double t; int c;
};
// n delta^d tau^t exp(-alpha (delta - epsilon)^2 - beta (tau - gamma)^2)
struct GaussTerm {
    double n; int d; double t; double alpha, beta, gamma, epsilon;
};
// n Delta^b delta psi: the critical-region terms of water and carbon dioxide.
struct NonAnalyticTerm {
    double n, a, b, beta, A, B, C, D;
};
// Ideal part: ln(delta) + logTau ln(tau) + sum n tau^t + sum n ln(c + s exp(k tau)).
struct IdealPowerTerm { double n, t; };
struct IdealLogExpTerm { double n, c, s, k; };

class HelmholtzEos {
public:
    static constexpr int kMaxExponentC = 60;
    void AddIdealPower(double n, double t) { fIdealPower.push_back({n, t}); }
    void AddIdealLogTau(double n) { fLogTau += n; }
    void AddIdealLogExp(double n, double c, double s, double k) { fIdealLogExp.push_back({n, c, s, k}); }
    // False when an exponent is not one this evaluator supports (d and c whole, 0..30).
    bool AddPower(const PowerTerm& term);
    bool AddGauss(const GaussTerm& term);
    void AddNonAnalytic(const NonAnalyticTerm& term) { fNonAnalytic.push_back(term); }
    bool HasResidual() const { return !fPower.empty(); }

    // delta > 0, tau > 0.
    HelmholtzDerivatives Evaluate(double delta, double tau) const;
    // The residual part alone (the saturation solvers need no ideal part).
    void EvaluateResidual(double delta, double tau, HelmholtzDerivatives& out) const;
    void EvaluateIdeal(double delta, double tau, HelmholtzDerivatives& out) const;

private:
    // Most published tau exponents are multiples of 1/8. Such a term takes tau^t from a
    // table of whole powers times a power of tau^(1/8), both made once per evaluation; the
    // rest go through exp(t ln tau).
    static constexpr int kEighths = 8;
    static constexpr int kLowestWhole = -8;     // tau^-8 is the lowest whole power tabled
    struct Prepared {
        double n; int d; int c; double t;
        bool tabled;         // t = whole + eighth / 8
        int whole, eighth;
    };
    std::vector<Prepared> fPower;
    std::vector<GaussTerm> fGauss;
    std::vector<NonAnalyticTerm> fNonAnalytic;
    std::vector<IdealPowerTerm> fIdealPower;
    std::vector<IdealLogExpTerm> fIdealLogExp;
    double fLogTau = 0;
    int fMaxD = 0, fMaxC = 0, fMaxT = 0, fMinT = 0;
    bool fNeedEighths = false;
    bool fUsesC[kMaxExponentC + 1] = {};       // which exp(-delta^c) the terms use
};

}  // namespace flonet::fluids
