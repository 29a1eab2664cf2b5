// blockcall/math/Statistics.cpp
#include "blockcall/math/Statistics.h"

#include <cmath>
#include <numbers>

#include "blockcall/RuntimeErrorHook.h"
#include "blockcall/math/RealValues.h"

namespace runtime {

namespace {

// What differs between the callers of Sums: the name handed to CheckArray, the smallest n
// accepted, and the errors raised for too small an n and for an array shorter than n reals.
struct SumCheck {
    const char* name;
    int32_t minimumN;
    int32_t countError;
    int32_t sizeError;
};
constexpr SumCheck kMean{"Mean", 0, 40, 71};
constexpr SumCheck kSample{"stdDevSample", 2, 41, 42};
constexpr SumCheck kPop{"stdDevPop", 2, 43, 44};

// Checks the array and n, then sums the first n elements and their squares. Answers
// false after reporting a misuse.
bool Sums(const ArrayArg& a, int32_t n, const SumCheck& check, double& s1, double& s2) {
    if (!CheckArray(a, check.name)) return false;
    if (n < check.minimumN) {
        RaiseRuntimeError(check.countError);
        return false;
    }
    if (a.Bytes() < 8u * static_cast<uint32_t>(n)) {
        RaiseRuntimeError(check.sizeError);
        return false;
    }
    s1 = s2 = 0.0;
    const GuestReal* v = a.Reals();
    for (int32_t i = 0; i < n; ++i) {
        s1 += v[i];
        s2 += v[i] * v[i];
    }
    return true;
}

constexpr int32_t kErrorValuesArray = 200;
constexpr int32_t kErrorIndexArray = 201;
constexpr int32_t kErrorIndexTooShort = 202;
constexpr int32_t kErrorAlpha = 169;
constexpr int32_t kErrorDegrees = 184;

// Below this the stepping of gammaFunction toward positive x would need more than
// 32767 steps; the value there is a pole (integral x) or too small for a double.
constexpr double kGammaStepLimit = -32768.0;
// Above this the gamma function exceeds the double range.
constexpr double kGammaOverflow = 171.7;

}  // namespace

double mean(KORVAN_ARRAY_PARAMS(a), int32_t n) {
    double s1, s2;
    if (!Sums(KORVAN_ARRAY_ARG(a), n, kMean, s1, s2)) return 0.0;
    return s1 / n;
}

// The squared deviations come from the two sums as s2 - s1 * s1 / n, so one pass is enough. For 1,
// 2, 3: s1 = 6, s2 = 14, 14 - 12 = 2, divided by n - 1 = 2 gives 1. Sums insists on n of at least
// 2, which keeps the divisor above 0.
double stdDevSample(KORVAN_ARRAY_PARAMS(a), int32_t n) {
    double s1, s2;
    if (!Sums(KORVAN_ARRAY_ARG(a), n, kSample, s1, s2)) return 0.0;
    return std::sqrt((s2 - s1 * s1 / n) / (n - 1));
}

double stdDevPop(KORVAN_ARRAY_PARAMS(a), int32_t n) {
    double s1, s2;
    if (!Sums(KORVAN_ARRAY_ARG(a), n, kPop, s1, s2)) return 0.0;
    return std::sqrt((s2 - s1 * s1 / n) / n);
}

// Writes the indexes of all ties, ended by -1. Values 3, 1, 2, 1 with threshold 0 return 1 and
// indexes 1, 3, -1; with threshold 2 they return 2 and indexes 2, -1. When nothing reaches the
// threshold the answer is 1e308 and the list is just -1.
double KorvanMin(const ArrayArg& values, const ArrayArg& indexes, double threshold) {
    if (values.number == 0 || values.type != kTypeReal || values.rowBytes / 8 != 1) {
        RaiseRuntimeError(kErrorValuesArray);
        return 0.0;
    }
    if (indexes.number == 0 || indexes.type != kTypeInteger || indexes.rowBytes / 4 != 1) {
        RaiseRuntimeError(kErrorIndexArray);
        return 0.0;
    }
    const int32_t n = values.data ? values.byteSize / 8 : 0;
    const int32_t slots = indexes.data ? indexes.byteSize / 4 : 0;
    // All n values may tie and the closing -1 needs a slot too, so indexes must hold at least n +
    // 1 entries. Unallocated indexes count as 0 slots and fail even when there are no values.
    if (!(slots > n)) {
        RaiseRuntimeError(kErrorIndexTooShort);
        return 0.0;
    }
    const double* v = values.Reals();
    int32_t* index = indexes.Longs();
    double least = 1e308;
    int32_t count = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (!(v[i] >= threshold)) continue;   // below the threshold, or NaN
        if (v[i] < least) {
            least = v[i];
            index[0] = i;
            // A new least value drops the ties gathered for the old one; later writes start again
            // from slot 1.
            count = 1;
        } else if (v[i] == least) {
            index[count++] = i;
        }
    }
    index[count] = -1;
    return least;
}

double FindMinimum(KORVAN_ARRAY_PARAMS(values), KORVAN_ARRAY_PARAMS(indexes)) {
    return KorvanMin(KORVAN_ARRAY_ARG(values), KORVAN_ARRAY_ARG(indexes), -1e308);
}

double FindMinimumWithThreshhold(KORVAN_ARRAY_PARAMS(values), KORVAN_ARRAY_PARAMS(indexes),
                                 double threshold) {
    return KorvanMin(KORVAN_ARRAY_ARG(values), KORVAN_ARRAY_ARG(indexes), threshold);
}

// For x >= 0 this takes Stirling's series at z = x + 2, where it is more accurate, and divides by
// x(x + 1) to come back to x. A negative x is stepped up by 1 until positive and the factors
// passed are divided out: -1.5 gives the product -1.5 * -0.5 = 0.75 and the value gamma(0.5) /
// 0.75, about 2.363.
double gammaFunction(double x) {
    // IsNoValue holds for infinities too, so +infinity answers NoValue while a finite 172 answers
    // HUGE_VAL.
    if (IsNoValue(x)) return NoValue();
    if (x >= 0.0) {
        if (x > kGammaOverflow) return HUGE_VAL;
        const double z = x + 2.0;
        return std::sqrt(2.0 * std::numbers::pi / z) *
               std::exp(z * std::log(z) + (1.0 - 1.0 / (30.0 * z * z)) / (12.0 * z) - z) /
               ((1.0 + x) * x);
    }
    if (x <= kGammaStepLimit) {
        // A pole at every integer; between them the value is below the smallest double,
        // with the sign (-1)^ceil(-x).
        if (x == std::floor(x)) return HUGE_VAL;
        return std::fmod(std::floor(x), 2.0) == 0.0 ? 0.0 : -0.0;
    }
    double product = 1.0, shifted = x;
    // A negative integer passes through 0, which makes the product 0 and the result infinite. The
    // shifted value ends above 0, so the call below recurses only once.
    while (!(shifted > 0.0)) {
        product *= shifted;
        shifted += 1.0;
    }
    return gammaFunction(shifted) / product;
}

// Lanczos approximation of ln gamma(x) for x above 0; at x = 0 the first term of the series would
// divide by 0.
double gammaln(double x) {
    static constexpr double kCoefficients[6] = {76.18009173, -86.50532033, 24.01409822,
                                                -1.231739516, 0.00120858003, -0.00000536382};
    const double y = x - 1.0;
    const double t = y + 5.5;
    double ser = 1.0;
    for (int j = 0; j < 6; ++j) ser += kCoefficients[j] / (y + j + 1.0);
    return (y + 0.5) * std::log(t) - t + std::log(2.50662827465 * ser);
}

// Continued fraction of the incomplete beta function, one even and one odd term per pass. It stops
// once a pass changes the result by less than 3e-7 of itself, and gives 0 if 100 passes are not
// enough.
double betacf(double a, double b, double x) {
    double am = 1.0, bm = 1.0, az = 1.0;
    const double qab = a + b, qap = a + 1.0, qam = a - 1.0;
    double bz = 1.0 - qab * x / qap;
    for (int m = 1; m <= 100; ++m) {
        const double tem = m + m;
        double d = m * (b - m) * x / ((qam + tem) * (a + tem));
        const double ap = az + d * am;
        const double bp = bz + d * bm;
        d = -(a + m) * (qab + m) * x / ((qap + tem) * (a + tem));
        const double app = ap + d * az;
        const double bpp = bp + d * bz;
        const double aold = az;
        // Dividing by bpp makes the new denominator 1, which keeps the recurrence from overflowing
        // without changing the ratio.
        am = ap / bpp;
        bm = bp / bpp;
        az = app / bpp;
        bz = 1.0;
        if (std::fabs(az - aold) < 3e-7 * std::fabs(az)) return az;
    }
    return 0.0;
}

double betai(double a, double b, double x) {
    double bt = 0.0;
    // At the ends a logarithm would be infinite; leaving the factor at 0 gives exactly 0 for x = 0
    // and 1 for x = 1.
    if (x != 0.0 && x != 1.0)
        bt = std::exp(gammaln(a + b) - gammaln(a) - gammaln(b) + a * std::log(x) +
                      b * std::log(1.0 - x));
    // The fraction converges fast only below this point. Above it the symmetry I_x(a, b) = 1 -
    // I_(1-x)(b, a) is used, and bt serves both sides because it is unchanged by that swap.
    if (x < (a + 1.0) / (a + b + 2.0)) return bt * betacf(a, b, x) / a;
    return 1.0 - bt * betacf(b, a, 1.0 - x) / b;
}

// The probability that Student's t lies between -t and t: 0 at t = 0, and 0.5 for df = 1, t = 1.
double tdist(double df, double t) { return 1.0 - betai(df / 2.0, 0.5, df / (df + t * t)); }

double tStatisticValue(double alpha, int32_t df) {
    if (alpha < 0.0 || alpha > 0.3) {
        RaiseRuntimeError(kErrorAlpha);
        return 0.0;
    }
    if (df < 0) {
        RaiseRuntimeError(kErrorDegrees);
        return 0.0;
    }
    const double target = 1.0 - 2.0 * alpha;
    const auto f = [&](double t) { return target - tdist(df, t); };
    double x0 = 1.0, x1 = 2.0, f0 = f(1.0);
    // Written as a negation so that a NaN also ends the search.
    if (!(std::fabs(f0) > 1e-7)) return 1.0;
    for (int step = 1; step <= 101; ++step) {
        const double f1 = f(x1);
        const double d = f0 - f1;
        // Equal function values give a level secant with no crossing, and the next line would
        // divide by 0.
        if (d == 0.0) break;
        const double x2 = x1 + (x1 - x0) * f1 / d;
        x0 = x1;
        f0 = f1;
        x1 = x2;
        // Tests the error at the previous point, so the x1 returned is already one step further
        // on.
        if (!(std::fabs(f1) > 1e-7)) break;
    }
    return x1;
}

}  // namespace runtime
