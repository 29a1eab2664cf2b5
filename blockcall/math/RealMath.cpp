// blockcall/math/RealMath.cpp
#include "blockcall/math/RealMath.h"

#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "blockcall/RuntimeErrorHook.h"
#include "blockcall/math/RealValues.h"

namespace runtime {

namespace {

constexpr int32_t kErrorDivideByZero = 26;
constexpr int32_t kErrorModByZero = 27;
constexpr int32_t kErrorRoundDigits = 175;
constexpr double kExactIntegers = 4503599627370496.0;   // 2^52: every double from here on is whole

// Powers of ten 10^0 .. 10^308, and 10^0, 10^-1 .. 10^-307 followed by 0.
constexpr int kPowers = 309;
const std::array<double, kPowers>& PositivePowers() {
    static const std::array<double, kPowers> table = [] {
        std::array<double, kPowers> t{};
        for (int i = 0; i < kPowers; ++i) t[i] = std::stod("1e" + std::to_string(i));
        return t;
    }();
    return table;
}
const std::array<double, kPowers>& NegativePowers() {
    static const std::array<double, kPowers> table = [] {
        std::array<double, kPowers> t{};
        for (int i = 0; i < kPowers - 1; ++i) t[i] = std::stod("1e-" + std::to_string(i));
        t[kPowers - 1] = 0.0;
        return t;
    }();
    return table;
}

// a x 10^k and a / 10^k, in two steps where 10^k alone leaves the double range.
double ScaleUp(double a, int k) {
    if (k > 300) return a * std::pow(10.0, k - 300) * 1e300;
    if (k < -300) return a * std::pow(10.0, k + 300) * 1e-300;
    return a * std::pow(10.0, k);
}
double ScaleDown(double a, int k) {
    if (k > 300) return a / std::pow(10.0, k - 300) / 1e300;
    if (k < -300) return a / std::pow(10.0, k + 300) / 1e-300;
    return a / std::pow(10.0, k);
}

}  // namespace

double acosExtended(double x) {
    return std::numbers::pi / 2 - std::atan2(x, std::sqrt(1.0 - x * x));
}
double asinExtended(double x) { return std::atan2(x, std::sqrt(1.0 - x * x)); }
double atanExtended(double x) { return std::atan(x); }
double atan2Extended(double y, double x) { return std::atan2(y, x); }
double ceilExtended(double x) { return std::ceil(x); }
double cosExtended(double x) { return std::cos(x); }
double coshExtended(double x) { return std::cosh(x); }
double expExtended(double x) {
    if (x > -5e-17 && x < 5e-17) return 1.0;
    return std::exp(x);
}
double realAbs(double x) { return std::fabs(x); }
double floorExtended(double x) { return std::floor(x); }

// The remainder with the sign of x; y = 0, an infinite x or a NaN give NaN at once.
double realMod(double x, double y) { return std::fmod(x, y); }

double logExtended(double x) { return std::log(x); }
double log10Extended(double x) { return std::log10(x); }
double sinExtended(double x) { return std::sin(x); }
double sinhExtended(double x) { return std::sinh(x); }
double sqrtExtended(double x) { return std::sqrt(x); }
double tanExtended(double x) { return std::tan(x); }
double tanhExtended(double x) { return 1.0 - 2.0 / (std::exp(2.0 * x) + 1.0); }

int32_t longMpy(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// The quotient of -2147483648 by -1 does not fit and becomes -2147483648, as every
// out-of-range integer does; its remainder is 0.
int32_t longDiv(int32_t a, int32_t b) {
    if (b == 0) {
        RaiseRuntimeError(kErrorDivideByZero);
        return 0;
    }
    if (a == INT32_MIN && b == -1) return INT32_MIN;
    return a / b;
}

int32_t longMod(int32_t a, int32_t b) {
    if (b == 0) {
        RaiseRuntimeError(kErrorModByZero);
        return 0;
    }
    if (b == -1) return 0;
    return a % b;
}

int32_t longExp(int32_t a, int32_t b) {
    const long double p = a > 0 ? std::exp2l(static_cast<long double>(b) * std::log2l(a))
                                : std::pow(static_cast<long double>(a), static_cast<long double>(b));
    const double r = static_cast<double>(p >= 0 ? p + 0.5L : p - 0.5L);
    return TruncToInt32(r);
}

int32_t myInt(double x) { return TruncToInt32(x); }
double max2(double a, double b) { return a > b ? a : b; }
double min2(double a, double b) { return a < b ? a : b; }

double MyRound(double x, int32_t digits) {
    if (digits < 1 || digits > 16) {
        RaiseRuntimeError(kErrorRoundDigits);
        return 0.0;
    }
    if (x == 0.0 || IsNoValue(x)) return x;
    const bool negative = x < 0;
    double a = std::fabs(x);
    int k;
    if (a > 1.0) {
        const auto& powers = PositivePowers();
        int i = 0;
        while (i < kPowers && powers[i] < a) ++i;   // above 10^308: i = 309
        k = digits - i;
    } else {
        const auto& powers = NegativePowers();
        int i = 0;
        while (i < kPowers - 1 && powers[i] > a) ++i;
        // Below 10^-307 the table ends in 0; the count goes on among the subnormals.
        if (i == kPowers - 1)
            while (ScaleUp(1.0, -i) > a) ++i;
        k = i + digits - 1;
    }
    a = std::floor(ScaleUp(a, k) + 0.5);
    a = ScaleDown(a, k);
    return negative ? -a : a;
}

double fixDecimal(double x, int32_t places) {
    if (places < 1) return 0.0;
    // A double scale: 10^places in 32 bits turns negative from 10 places on. Where x times
    // the scale is beyond the exact integers (or infinite) x has no digits left to cut.
    const double scale = places < kPowers ? PositivePowers()[places] : HUGE_VAL;
    const double scaled = x * scale;
    if (!(std::fabs(scaled) < kExactIntegers)) return x;
    return std::floor(scaled) / scale;
}

void saneFONEG() {}
void saneFOCLASS() {}
void saneFOTTI() {}
void saneFOX2ZpFFLNG() {}
void saneFOZ2XpFFLNG() {}
void saneBinopFOADD() {}
void saneBinopFOSUB() {}
void saneBinopFOMUL() {}
void saneBinopFODIV() {}
void saneBinopFOADDFFLNG() {}
void saneBinopFOSUBFFLNG() {}
void saneBinopFOMULFFLNG() {}
void saneBinopFODIVFFLNG() {}
void compareOpFOCPX() {}
void compareOpFOCMP() {}
void compareOpFOCPXFFLNG() {}
void compareOpFOCMPFFLNG() {}

}  // namespace runtime
