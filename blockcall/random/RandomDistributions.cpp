// blockcall/random/RandomDistributions.cpp
#include "blockcall/random/RandomDistributions.h"

#include <cmath>
#include <initializer_list>
#include <numbers>

#include "blockcall/RuntimeErrorHook.h"
#include "blockcall/math/RealValues.h"
#include "blockcall/math/Statistics.h"
#include "blockcall/random/RandomGenerator.h"

namespace runtime {

namespace {

// Caches of the samplers that derive parameters; results are the same without them.
struct LogNormalCache {
    // mean and sd are the key, mu and sigma the values derived from it. The start key -1e300
    // stands for no entry yet, so an ordinary first call computes them.
    double mean = -1e300, sd = -1e300, mu = 0, sigma = 0;
} sLogNormal;

struct PoissonCache {
    // Both sampling branches of dPoisson share this entry, and g means something different in
    // each. One key is enough because the mean alone selects the branch; sq and lnm are filled and
    // read just for means of 12 and more.
    double mean = -1e300, g = 0, sq = 0, lnm = 0;
} sPoisson;

constexpr uint32_t kGaussianReseedState = 13579;

}  // namespace

// Polar method: a point is drawn in the square from -1 to 1 until it falls inside the unit circle,
// and its x2 is then scaled to a normal deviate. The number of draws varies, two for each point
// tried.
double gaussian(double mean, double sd) {
    double x2, s;
    int c = 0;
    for (;;) {
        const double u1 = randomReal();
        const double u2 = randomReal();
        const double x1 = 2.0 * u1 - 1.0;
        x2 = 2.0 * u2 - 1.0;
        s = x2 * x2 + x1 * x1;
        ++c;
        // Some states repeat a rejected pair forever: classic state 0 yields 0 each time, so the
        // point stays (-1, -1). The new state takes effect from the next pair, and the limit of
        // 200 below ends the loop in any case.
        if (c == 100) SetRandomState(kGaussianReseedState);
        if (c >= 200) break;
        // s = 0 must be rejected as well, since the result takes log(s) and divides by s.
        if (!(s >= 1.0 || s == 0.0)) break;
    }
    return sd * x2 * std::sqrt(-2.0 * std::log(s) / s) + mean;
}

// mean and sd describe the lognormal variate itself and are converted to those of the normal below
// it. For 3 and 1.5, t = 11.25, sigma = sqrt(ln 1.25) = 0.472 and mu = ln(9 / 3.354) = 0.987.
double dLogNormal(double mean, double sd) {
    if (!(mean == sLogNormal.mean) || !(sd == sLogNormal.sd)) {
        sLogNormal.mean = mean;
        sLogNormal.sd = sd;
        const double t = sd * sd + mean * mean;
        sLogNormal.sigma = std::sqrt(std::log(t / (mean * mean)));
        sLogNormal.mu = std::log(mean * mean / std::sqrt(t));
    }
    return std::exp(gaussian(sLogNormal.mu, sLogNormal.sigma));
}

double dExponential(double rate) {
    const double u = randomReal();
    // A zero draw has no logarithm; 1/65536, the classic generator's step, takes its place and
    // gives about 11.09 / rate.
    const double l = u == 0.0 ? std::log(1.0 / 65536.0) : std::log(u);
    return -l / rate;
}

double dGamma(int32_t k) {
    if (k < 1) return NoValue();
    // For small shapes the log of a product of k uniforms is the sum of k exponentials, at a cost
    // of exactly k draws. Larger shapes use rejection, whose cost does not grow with k in this
    // way.
    if (k <= 5) {
        double x = 1.0;
        for (int32_t i = 0; i < k; ++i) x *= randomReal();
        return -std::log(x);
    }
    const double a = k - 1.0;
    const double s = std::sqrt(2.0 * a + 1.0);
    for (;;) {
        double h1, h2;
        do {
            h1 = 2.0 * randomReal() - 1.0;
            h2 = 2.0 * randomReal() - 1.0;
        } while (h1 * h1 + h2 * h2 > 1.0);
        // The slope of a random point in the unit disk is the tangent of a random angle, obtained
        // without calling tan. It spreads x around a = k - 1, the peak of the gamma density.
        const double y = h2 / h1;
        const double x = s * y + a;
        // The density is zero below 0, and log(x / a) needs a positive argument.
        if (x < 0.0) continue;
        const double e = (1.0 + y * y) * std::exp(a * std::log(x / a) - s * y);
        if (randomReal() <= e) return x;
    }
}

double dGammaReal(double alpha) {
    if (alpha == 1.0) return dExponential(1.0);
    if (alpha <= 0.0 || std::isnan(alpha)) return NoValue();
    if (alpha < 1.0) {
        // The proposal has two pieces, a power curve on 0..1 and an exponential tail above 1, and
        // p chooses between them. For alpha = 0.5, b = 1.184, so p <= 1 in about 84% of the tries.
        // At p = 1 both formulas give y = 1, so the pieces join.
        const double b = (std::numbers::e + alpha) / std::numbers::e;
        for (;;) {
            const double p = b * randomReal();
            const double u2 = randomReal();
            if (p <= 1.0) {
                const double y = std::pow(p, 1.0 / alpha);
                if (u2 <= std::exp(-y)) return y;
            } else {
                const double y = -std::log((b - p) / alpha);
                if (u2 <= std::pow(y, alpha - 1.0)) return y;
            }
        }
    }
    // Shapes above 1 use a log-logistic proposal with constants fitted to alpha; for 2.5, a = 0.5,
    // b = 1.114 and q = 4.5.
    const double a = 1.0 / std::sqrt(2.0 * alpha - 1.0);
    const double b = alpha - std::log(4.0);
    const double q = alpha + 1.0 / a;
    const double theta = 4.5;
    const double d = 1.0 + std::log(4.5);
    for (;;) {
        const double u1 = randomReal();
        const double u2 = randomReal();
        const double v = a * std::log(u1 / (1.0 - u1));
        const double y = alpha * std::exp(v);
        const double z = u1 * u1 * u2;
        const double w = b + q * v - y;
        // The first test is a shortcut that saves a logarithm: theta * z - d is a tangent to
        // log(z) and so not below it, which means that whatever passes the first test would pass
        // the second.
        if (w + d - theta * z >= 0.0 || w >= std::log(z)) return y;
    }
}

double dPoisson(double mean) {
    // Infinity is caught here too; otherwise it would enter the rejection branch below.
    if (IsNoValue(mean)) return NoValue();
    if (mean == 0.0) return 0.0;
    if (mean < 0.0) return NoValue();
    // The product method further down takes about mean + 1 draws, so large means use rejection
    // under a tangent-shaped curve instead.
    if (mean >= 12.0) {
        if (mean != sPoisson.mean) {
            sPoisson.mean = mean;
            sPoisson.sq = std::sqrt(2.0 * mean);
            sPoisson.lnm = std::log(mean);
            sPoisson.g = mean * sPoisson.lnm - gammaln(mean + 1.0);
        }
        for (;;) {
            double y, em;
            do {
                y = std::tan(std::numbers::pi * randomReal());
                em = sPoisson.sq * y + mean;
            } while (em < 0.0);
            em = std::floor(em);
            // t compares the Poisson probability of em with the curve it was drawn from; the
            // factor 0.9 keeps the ratio from exceeding 1.
            const double t = 0.9 * (1.0 + y * y) *
                             std::exp(em * sPoisson.lnm - gammaln(em + 1.0) - sPoisson.g);
            if (randomReal() <= t) return em;
        }
    }
    if (mean >= 0.0001) {
        if (mean != sPoisson.mean) {
            sPoisson.mean = mean;
            sPoisson.g = std::exp(-mean);
        }
        // Counts the uniforms multiplied until the product falls to e^-mean, less one; em starts
        // at -1 so that a first draw already at or below the limit returns 0.
        double em = -1.0, t = 1.0;
        do {
            em += 1.0;
            t *= randomReal();
        } while (t > sPoisson.g);
        return em;
    }
    RaiseRuntimeError(170);
    return NoValue();
}

double dPascal(double p, int32_t n) {
    double x = 1.0;
    for (int32_t i = 0; i < n; ++i) x *= randomReal();
    return std::log(x) / std::log(1.0 - p);
}

double dBinomial(double p, int32_t n) {
    if (IsNoValue(p)) return NoValue();
    // Without the cap a large p would push the product out of 32 bits, TruncToInt32 would give
    // INT32_MIN, and no trial would succeed.
    if (p > 1.0) p = 1.0;
    const double scale = ModernRandomOn() ? 2147483645.0 : 65536.0;
    // Trials compare raw integer draws: p = 0.3 on the classic scale gives 19660.8, cut to 19660,
    // so 19660 of the 65536 draw values succeed.
    const int32_t threshold = TruncToInt32(scale * p);
    int32_t count = 0;
    for (int32_t i = 0; i < n; ++i)
        if (static_cast<int32_t>(RandomKorvan()) < threshold) ++count;
    return count;
}

double RandomCalculate(int32_t dist, double p1, double p2, double p3) {
    switch (dist) {
    case kBeta: {
        // Separate statements fix the order of the two samplings, which a single expression would
        // leave open; the same seed must give the same variate.
        const double g1 = dGammaReal(p1);
        const double g2 = dGammaReal(p2);
        return g1 / (g1 + g2);
    }
    case kBinomial:
        return std::fabs(dBinomial(p1, TruncToInt32(p2)));
    case kErlang: {
        double x = 1.0;
        // i is compared with the real p2, so 2.5 phases take three uniforms, while the division
        // below still uses 2.5.
        for (int32_t i = 0; i < p2; ++i) {
            const double u = randomReal();
            x *= u == 0.0 ? 0.001 : u;
        }
        return -p1 * std::log(x) / p2;
    }
    case kExponential:
        // p1 is the mean, whereas dExponential takes a rate.
        return dExponential(1.0 / p1);
    case kGamma:
        return p1 * dGammaReal(p2);
    case kGeometric:
        return std::log(randomReal()) / std::log(1.0 - p1);
    case kHyperexponential: {
        const double u = randomReal();
        // The two branches have means p1 / (2 p2) and p1 / (2 (1 - p2)); weighted by p2 and 1 -
        // p2, each contributes p1 / 2, so the overall mean is p1.
        return u < p2 ? dExponential(2.0 * p2 / p1) : dExponential(2.0 * (1.0 - p2) / p1);
    }
    case kIntegerUniform:
        // For 1 to 6 the span is just short of 6, so a uniform near 1 gives 6.99..., which floors
        // to 6 and not to 7.
        return std::floor((p2 - p1 + 0.9999999999999) * randomReal() + p1);
    case kLogLogistic:
        return p1 * std::exp(std::log(1.0 / randomReal() - 1.0) / p2);
    case kLognormal:
        return dLogNormal(p1, p2);
    case kNegativeBinomial: {
        const double lnq = std::log(1.0 - p2);
        int64_t sum = 0;
        for (int32_t i = 0; i < p1; ++i) sum += TruncToInt32(std::floor(std::log(randomReal()) / lnq));
        return static_cast<double>(sum);
    }
    case kNormal:
        return gaussian(p1, p2);
    case kPearson5:
        return 1.0 / (dGammaReal(p2) / p1);
    case kPearson6: {
        const double g1 = dGammaReal(p2);
        const double g2 = dGammaReal(p3);
        return g1 / g2 * p1;
    }
    case kPoisson:
        return dPoisson(p1);
    case kUniform:
        return (p2 - p1) * randomReal() + p1;
    case kTriangular: {
        const double u = randomReal();
        const double a = p1, b = p2, c = p3;
        // Equal ends would divide by zero in f. The uniform has already been drawn, so this case
        // still advances the generator by one step.
        if (b == a) return a;
        // f is the share of the area left of the peak c. For 0, 10 and peak 2, f = 0.2, and at u =
        // 0.2 both square-root formulas give 2.
        const double f = (c - a) / (b - a);
        if (u <= f) return a + std::sqrt((c - a) * (b - a) * u);
        if (u > f) return b - std::sqrt((b - c) * (b - a) * (1.0 - u));
        return NoValue();   // a NaN parameter: no branch applies
    }
    case kWeibull: {
        const double y = -std::log(randomReal() + 0.000001);
        return p1 * std::pow(y, 1.0 / p2);
    }
    default:
        return NoValue();
    }
}

// Tests the parameters against the rules for this distribution. With report set, each failing rule
// raises its error and the result stays 0; otherwise nothing is raised and the last failing rule
// gives the code. Distribution 1 with zeros fails rules -1 and -4 and returns -4, so the order of
// the table matters.
int32_t RandomCheckParam(int32_t dist, double p1, double p2, double p3, int32_t report) {
    struct Rule {
        int32_t error;
        int32_t code;
        bool fails;
    };
    const auto in = [dist](std::initializer_list<int32_t> list) {
        for (int32_t d : list)
            if (d == dist) return true;
        return false;
    };
    // Every comparison with a NaN is false, so a NaN parameter fails no rule.
    const Rule rules[] = {
        {203, -1, in({1, 4, 5, 13, 14, 15, 18}) && p1 < 1e-15},
        {204, -2, in({2, 6}) && (p1 < 1e-15 || p1 > 1.0)},
        {205, -3, in({7}) && (p2 < 0.0 || p2 > 1.0)},
        {206, -4, in({1, 2, 5, 12, 13, 14, 18}) && p2 < 1e-15},
        {207, -5, in({14}) && p3 < 1e-15},
        {208, -6, in({17}) && (p3 < p1 || p3 > p2)},
        {209, -7, in({17}) && p1 >= p2},
    };
    int32_t code = 0;
    for (const Rule& r : rules) {
        if (!r.fails) continue;
        if (report) RaiseRuntimeError(r.error);
        else code = r.code;
    }
    return code;
}

}  // namespace runtime
