// toolbox/utilities/FixedMath.cpp
#include "toolbox/utilities/FixedMath.h"

#include <cstdlib>

namespace {

Fixed Pin(int64_t v) {
    if (v > kFixedMax) return kFixedMax;
    if (v < kFixedMin) return kFixedMin;
    return static_cast<Fixed>(v);
}

}  // namespace

Fixed FixMul(Fixed a, Fixed b) {
    const int64_t product = static_cast<int64_t>(a) * b;
    // The division below cuts towards zero, so half a unit with the product's own sign goes in
    // first: 1 times 0x8000 gives (32768 + 32768) / 65536 = 1.
    const int64_t half = product >= 0 ? 0x8000 : -0x8000;
    return Pin((product + half) / 65536);
}

Fixed FixRatio(int16_t numer, int16_t denom) {
    if (denom == 0) return numer < 0 ? kFixedMin : kFixedMax;
    // Cut towards zero, not rounded: 2 / 3 gives 43690. -32768 / -1 comes to 2^31, which Pin holds
    // at kFixedMax.
    return Pin((static_cast<int64_t>(numer) * 65536) / denom);
}

int16_t FixRound(Fixed x) {
    const int64_t v = x >= 0 ? (static_cast<int64_t>(x) + 0x8000) >> 16 : -((-static_cast<int64_t>(x) + 0x8000) >> 16);
    if (v > 32767) return 32767;
    if (v < -32768) return -32768;
    return static_cast<int16_t>(v);
}
