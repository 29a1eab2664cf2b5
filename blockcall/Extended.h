// blockcall/Extended.h
#pragma once
// Conversions between 8-byte doubles and 10-byte x87 extended reals (64-bit significand
// with explicit integer bit, then sign and 15-bit exponent; little-endian), as the x87
// unit does them.

// Every double converts exactly.
void win8To10(const double* source, void* destination10);
// Rounded by the current rounding mode (to nearest, ties to even); beyond the double range
// gives an infinity, tiny values subnormals or zero, not-a-numbers stay not-a-numbers.
void win10To8(const void* source10, double* destination);
