// blockcall/NoValue.h
#pragma once
// NoValue, the real that stands for "no value": any real whose exponent bits are all ones
// (every not-a-number, and the infinities). And the power and tick count of block code.
#include <cstdint>

// 1 when the 11 exponent bits of x are all ones; only the upper 16 bits are looked at.
int isNan(double x);
int isNanD(double x);
// Slot 46.
int32_t mNoValue(double x);
// Slot 55: x to the power y. For x > 0 computed in the 80-bit format through 2^(y log2 x);
// otherwise the standard library's pow.
long double myPow(double x, double y);
// Slot 105: the Toolbox tick count, sixtieths of a second since start-up.
int32_t myTickCount();
