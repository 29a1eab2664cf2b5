// blockcall/math/Finance.cpp
#include "blockcall/math/Finance.h"

#include <cmath>
#include <limits>

#include "blockcall/math/RealValues.h"

namespace runtime {

namespace {

// (1 + r)^x; a base of 0 or less goes to pow, defined there for integral x only.
double Growth(double r, double x) {
    const double base = 1.0 + r;
    if (base > 0.0) return std::exp2(x * std::log2(base));
    return std::pow(base, x);
}

double Timing(int32_t type) { return type != 0 ? 1.0 : 0.0; }

// The payment of the nonzero-rate formula.
double Payment(double rate, double nper, double pv, double fv, double t) {
    const double g = Growth(rate, -nper);
    return (-pv - fv * g) / ((1.0 + rate * t) * (1.0 - g) / rate);
}

constexpr int kRateSteps = 20;

}  // namespace

double calcFV(double rate, double nper, double pmt, double pv, int32_t type) {
    if (rate == 0.0) return -pmt * nper - pv;
    const double f = Growth(rate, nper);
    return -pv * f - pmt * (1.0 + rate * Timing(type)) * (f - 1.0) / rate;
}

double calcNPER(double rate, double pmt, double pv, double fv, int32_t type) {
    if (rate == 0.0) return (-pv - fv) / pmt;
    // No number of periods exists where the growth factor 1 + rate is not positive; at
    // exactly -1 the logarithm below would be -infinity and the quotient a false 0.
    if (!(rate > -1.0)) return std::numeric_limits<double>::quiet_NaN();
    const double a = (1.0 + rate * Timing(type)) * pmt;
    return std::log((a - rate * fv) / (rate * pv + a)) / std::log(1.0 + rate);
}

double calcPMT(double rate, double nper, double pv, double fv, int32_t type) {
    if (rate == 0.0) return -(pv + fv) / nper;
    return Payment(rate, nper, pv, fv, Timing(type));
}

double calcPV(double rate, double nper, double pmt, double fv, int32_t type) {
    if (rate == 0.0) return -pmt * nper - fv;
    const double g = Growth(rate, -nper);
    return -(1.0 + rate * Timing(type)) * pmt * (1.0 - g) / rate - fv * g;
}

// Newton's method on the payment formula with a forward-difference derivative.
double calcRATE(double nper, double pmt, double pv, double fv, int32_t type) {
    const double t = Timing(type);
    double r = 0.01, delta;
    int c = 0;
    do {
        const double p0 = Payment(r, nper, pv, fv, t);
        const double p1 = Payment(r + 0.00001, nper, pv, fv, t);
        delta = (p0 - pmt) / ((p1 - p0) * 99999.99999999999);
        r -= delta;
        ++c;
    } while (std::fabs(delta) > 1e-8 && c < kRateSteps);
    if (c >= kRateSteps) return NoValue();
    return r;
}

}  // namespace runtime
