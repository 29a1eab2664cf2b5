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
    const long double i = nearbyintl(t);
    if (std::isnan(t) || std::isinf(t)) return std::pow(x, y);
    return Fscale(F2xm1(t - i) + 1.0L, i);
}
