// shell/TextToNumber.h
#pragma once
// Text typed by the user turned into numbers.
#include <bit>
#include <cstdint>

#include "toolbox/MacTypes.h"

// The no-value real: a quiet not-a-number with the code 0x11 in its low bits. Copy it as
// bits, never through arithmetic.
constexpr uint64_t kDoubleNanUBits = 0xFFFF000000000011ull;
inline constexpr double DOUBLENANU = std::bit_cast<double>(kDoubleNanUBits);

// True when the text is not a plain integer: it is converted to a number and back, and
// the two texts differ. `result` gets the number.
Boolean StringToInteger(ConstStr255Param text, int32_t* result);

// Commas in `text` become points (in the text itself); the result is the decimal number
// the text starts with, or DOUBLENANU when no digit comes before the first letter or the
// first punctuation other than , . - +.
double str2numKor(StringPtr text);
double str2numDouble(StringPtr text);
