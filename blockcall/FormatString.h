// blockcall/FormatString.h
#pragma once
// Block code's formatted print: a format with up to eight reals or eight strings. The format
// comes from block code, so only conversions that fit the arguments' kind are made (e, f, g
// and a for reals, s for strings, with flags, width and precision); any other conversion, or
// one beyond the `count` arguments, stays in the text as written. The result is cut at 255
// characters; a count below 1 gives the empty string.
#include <cstdint>

// Slot 1249.
unsigned char* FormatStringReal(unsigned char* result, int32_t count, const unsigned char* format, double x1,
                                double x2, double x3, double x4, double x5, double x6, double x7, double x8);
// Slot 1250: the arguments are length-prefixed strings.
unsigned char* FormatString(unsigned char* result, int32_t count, const unsigned char* format,
                            const unsigned char* s1, const unsigned char* s2, const unsigned char* s3,
                            const unsigned char* s4, const unsigned char* s5, const unsigned char* s6,
                            const unsigned char* s7, const unsigned char* s8);
