// toolbox/utilities/FixedMath.h
#pragma once
// The Toolbox Utilities' 16.16 fixed-point arithmetic. Results that do not fit are
// pinned to the largest value of their sign, as the Toolbox does.
#include "toolbox/MacTypes.h"

constexpr Fixed kFixedMax = 0x7FFFFFFF;
constexpr Fixed kFixedMin = static_cast<Fixed>(0x80000000);

// a × b, rounded to the nearest 1/65536.
Fixed FixMul(Fixed a, Fixed b);
// numer / denom as a fixed value; a zero denominator pins by the numerator's sign.
Fixed FixRatio(int16_t numer, int16_t denom);
// The nearest whole number, halves away from zero, pinned to 16 bits.
int16_t FixRound(Fixed x);
