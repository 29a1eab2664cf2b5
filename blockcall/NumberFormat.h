// blockcall/NumberFormat.h
#pragma once
// How reals become text: `ftoa` (one formatted-print conversion with the user's decimal
// point), `myFormatter` (fits a real into a field of so many characters or pixels) and
// the block-code functions built on them.
#include <cstdint>

#include "shell/PreferenceGlobals.h"

struct Rect;

// The user's decimal-point preference: with `gEuropean` set, every '.' that `ftoa` writes
// becomes `gDecimalPt` (both owned by the preferences).

// Format codes of `ftoa`.
constexpr int16_t kFtoaExponent = 0;   // "%.*e"
constexpr int16_t kFtoaFixed = 1;      // "%.*f"
constexpr int16_t kFtoaGeneral = 2;    // "%.*g" (every other code too)
// `ftoa`'s destination holds this many bytes at least.
constexpr int kFtoaBufferSize = 128;
constexpr const char* kOverflowText = "#######";

// Writes v into `destination` (zero-terminated): the sign first, then the conversion of |v|
// with `digits` (at most 15) as its precision. Answers the characters written.
int16_t ftoa(double v, char* destination, int16_t digits, int16_t formatCode);
// The characters the exponent part of the exponent form is taken to need.
int16_t sizePower(double v);

// Format codes of `myFormatter` and `NumToFormat`: 0 general, 1 two decimals, 2 integer,
// 3 exponent; others count as 0.
// Fits v into a field: `field` in pixels when given (measured in the current port's
// font), else `width` characters (0: 31);
// `digits` 0 means as many as fit. The destination gets a length-prefixed text, empty for
// NoValue, "#######" when nothing fits.
void myFormatter(double v, int16_t formatCode, unsigned char* destination, const Rect* field, int16_t digits,
                 int16_t width);

// Slot 1293.
unsigned char* NumToFormat(unsigned char* result, double v, int32_t width, int32_t digits, int32_t formatCode);
// Slot 247: v with `digits` significant digits (0-50), padded with zeros to show them.
unsigned char* RealToStr(unsigned char* result, double v, int32_t digits);
// Converts a length-prefixed text as typed numbers are converted, into each destination
// that is not null (the text itself is left as it is); 1 when it gave NoValue, else 0.
uint8_t testNoValueAndConvert(const unsigned char* text, double* value1, double* value2);
