// toolbox/utilities/SANE.h
#pragma once
// The SANE decimal conversions: decimal records between text and binary numbers.
#include "toolbox/MacTypes.h"

constexpr int kSigDigLen = 20;     // significant digits a decimal record holds
constexpr int kDecStrLen = 255;

// sgn 0 positive, 1 negative; the value is sig x 10^exp. sig holds decimal digits
// without leading zeros ("0" for zero), "I" for infinity, "N..." for not-a-number.
struct decimal {
    char sgn;
    char unused;
    int16_t exp;
    struct {
        unsigned char length;
        unsigned char text[kSigDigLen];
        unsigned char unused;
    } sig;
};

enum : char {
    FLOATDECIMAL = 0,
    FIXEDDECIMAL = 1,
};

struct decform {
    char style;        // FLOATDECIMAL or FIXEDDECIMAL
    char unused;
    int16_t digits;    // significant digits (float) or digits after the point (fixed)
};

// Scans a number in the zero-terminated text s from index *ix (0-based): blanks, an
// optional sign, digits with an optional point, an optional exponent, or INF / NAN.
// *ix moves past the longest number found; *vp is true when the text from the start
// index to its end is a number or the beginning of one.
void str2dec(const char* s, int16_t* ix, decimal* d, int16_t* vp);
double dec2num(const decimal* d);
void num2dec(const decform* f, double x, decimal* d);
// The number as text (at most kDecStrLen characters): fixed style "-123.45", float
// style " 1.2345e+2" (a blank or a minus first).
void dec2str(const decform* f, const decimal* d, char* s);
