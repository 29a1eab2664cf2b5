// blockcall/NoValue.cpp
#include "blockcall/NoValue.h"

#include <cmath>
#include <cstring>

#include "toolbox/events/Events.h"

namespace {

// The x87 operations the power is defined by.
long double Fyl2x(long double x, long double y) {   // y * log2(x)
    long double r;
    __asm__("fyl2x" : "=t"(r) : "0"(x), "u"(y) : "st(1)");
    return r;
}
long double F2xm1(long double f) {                  // 2^f - 1 for |f| <= 1
    long double r;
    __asm__("f2xm1" : "=t"(r) : "0"(f));
    return r;
}
long double Fscale(long double v, long double i) {  // v * 2^trunc(i)
    long double r;
    __asm__("fscale" : "=t"(r) : "0"(v), "u"(i));
    return r;
}

}  // namespace

int isNan(double x) {
    uint64_t bits;
    std::memcpy(&bits, &x, 8);
    const uint16_t high = static_cast<uint16_t>(bits >> 48);
    return ((high >> 4) & 0x7FF) == 0x7FF ? 1 : 0;
}

int isNanD(double x) { return isNan(x); }

int32_t mNoValue(double x) { return isNan(x); }

int32_t myTickCount() { return static_cast<int32_t>(TickCount()); }

long double myPow(double x, double y) {
    if (!(x > 0)) return std::pow(x, y);
    const long double t = Fyl2x(x, y);
    // A t that is not finite (a NoValue exponent, an infinite operand, 0 times infinity)
    // goes on through the same steps: its rounding is itself and t - i is not a number, so
    // the result is NoValue, the exponent's own code kept when the exponent was NoValue.
    const long double i = nearbyintl(t);
    return Fscale(F2xm1(t - i) + 1.0L, i);
}
