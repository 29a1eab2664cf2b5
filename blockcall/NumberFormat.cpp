// blockcall/NumberFormat.cpp
#include "blockcall/NumberFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "blockcall/NoValue.h"
#include "shell/TextToNumber.h"
#include "toolbox/MacTypes.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/text/PascalStrings.h"

namespace {

// Widths in the current port's font.
int16_t WidthOf(char ch) { return CharWidth(static_cast<unsigned char>(ch)); }

void SetPString(unsigned char* dst, const char* text, size_t length) {
    ToPascal(std::string_view(text, length), dst);
}

double Pow10(int n) { return std::pow(10.0, n); }

}  // namespace

// The sign is written by hand, so each conversion below sees |v| and has one byte less of the
// buffer when v was negative.
int16_t ftoa(double v, char* destination, int16_t digits, int16_t formatCode) {
    char* p = destination;
    if (v < 0) {
        *p++ = '-';
        v = -v;
    }
    const int d = std::min<int>(digits, 15);
    const size_t room = static_cast<size_t>(kFtoaBufferSize - (p - destination));
    switch (formatCode) {
    case kFtoaExponent:
        std::snprintf(p, room, "%.*e", d, v);
        break;
    case kFtoaFixed:
        // 1e100 itself takes 101 digits, a point and up to 15 decimals, which fits the buffer;
        // anything larger gives the overflow text instead of a cut number.
        if (v > 1e100) std::snprintf(p, room, "%s", kOverflowText);
        else std::snprintf(p, room, "%.*f", d, v);
        break;
    default:
        std::snprintf(p, room, "%.*g", d, v);
        break;
    }
    if (gEuropean) {
        for (char* q = destination; *q; ++q) {
            if (*q == '.') *q = static_cast<char>(gDecimalPt);
        }
    }
    return static_cast<int16_t>(std::strlen(destination));
}

// For a two-digit exponent, precision P prints P + 6 characters: the digit before the point, the
// point, the e, its sign and two exponent digits.
int16_t sizePower(double) { return 6; }

// W is the room in characters, D the digits that fit in it, and M the caller's cap on digits. The
// chosen form is tried first, a form that is too long may fall back to another, and the final test
// against W decides whether the text is used.
void myFormatter(double v, int16_t formatCode, unsigned char* destination, const Rect* field, int16_t digits,
                 int16_t width) {
    destination[0] = 0;
    if (WidthOf('8') == 0 || isNan(v)) return;
    const int16_t A = width;
    int W;
    if (field) {
        // One point's width is set aside here, so W counts digits only; exponent and general add
        // the point back with ++W when the width is 0.
        W = (field->right - field->left - WidthOf('.')) / WidthOf('8');
    } else {
        W = A != 0 ? A : 31;
    }
    int D = W;
    int M = digits != 0 ? digits : W;
    const bool neg = v < 0;
    const double a = std::fabs(v);
    char text[kFtoaBufferSize];
    int length = 0;      // as counted for the fit

    auto exponent = [&] {
        int P;
        if (!field && A == 0) {
            P = 6;
        } else {
            if (A == 0) ++W;
            // Width 10 and 1.5e10 give P = 4 and "1.5000e+10", exactly 10 characters. A
            // three-digit exponent is one longer and ends as the overflow text.
            P = D - 6 - (neg ? 1 : 0);
            if (P < 1) P = 1;
        }
        P = std::min(P, M);
        length = ftoa(v, text, static_cast<int16_t>(P), kFtoaExponent);
    };
    auto general = [&] {
        bool exponentForm = false;
        bool sizeTested = false;
        if ((!field && A == 0) || v == 0) {
            D = 6;
        } else {
            if (neg) --D;
            const int k = std::min(M, D);
            // A number of 10^k or more has more integer digits than the k allowed, so only the
            // exponent form can show it.
            if (a >= Pow10(k) || a < 0.0001) {
                exponentForm = true;
                D -= sizePower(v);
                if (neg && A != 0) --D;
            } else if (a < 0.001) {
                // The zeros of 0.000x use up room without being significant digits.
                D -= 4;
            } else if (a < 0.01) {
                D -= 3;
            } else if (a < 0.1) {
                D -= 2;
            } else if (a < 1) {
                D -= 1;
            }
            sizeTested = true;
            // The point costs a digit unless the integer part fills the field: in width 5, 12345
            // keeps D = 5, while 12.3456 drops to 4 and gives "12.35".
            if (A == 0) ++W;
            else if (a < Pow10(D - 1) || a >= Pow10(D)) --D;
        }
        // printf takes a negative precision as absent and would print six digits.
        if (D < 0) D = 0;
        const int precision = std::min(M, D);
        if (exponentForm) {
            length = ftoa(v, text, static_cast<int16_t>(precision), kFtoaExponent);
            return;
        }
        length = ftoa(v, text, static_cast<int16_t>(precision), kFtoaGeneral);
        if (A != 0 && length > W) {
            exponent();
            return;
        }
        const int L = neg && sizeTested ? 2 : 1;
        // Leaves the point out of the count only; the text keeps it.
        if (length == D + L) --length;
    };

    switch (formatCode) {
    case 1:
        length = ftoa(v, text, 2, kFtoaFixed);
        if (length > W) {
            if (A != 0) general();
            else exponent();
        }
        break;
    case 2:
        length = ftoa(v, text, 0, kFtoaFixed);
        if (length > W) exponent();
        break;
    case 3:
        exponent();
        break;
    default:
        general();
        break;
    }
    // The overflow text is not cut to the field, so the destination needs room for its seven
    // characters even when the width is smaller.
    if (length > W) SetPString(destination, kOverflowText, std::strlen(kOverflowText));
    else SetPString(destination, text, std::strlen(text));
}

unsigned char* NumToFormat(unsigned char* result, double v, int32_t width, int32_t digits, int32_t formatCode) {
    if (!result) return result;
    myFormatter(v, static_cast<int16_t>(formatCode), result, nullptr, static_cast<int16_t>(digits),
                static_cast<int16_t>(width));
    return result;
}

unsigned char* RealToStr(unsigned char* result, double v, int32_t digits) {
    if (!result) return result;
    // ftoa stops at 15 digits; a larger request is filled up with zeros below.
    if (digits > 50 || digits < 0) digits = 0;
    result[0] = 0;
    if (isNan(v)) return result;
    char text[kFtoaBufferSize + 64];
    int length = ftoa(v, text, static_cast<int16_t>(digits), kFtoaGeneral);
    if (digits > 1) {
        char exponentPart[16] = "";
        // The exponent is set aside so that the zeros go before it: 1.5e+20 with 4 digits becomes
        // "1.500e+20".
        if (char* e = std::strchr(text, 'e')) {
            std::snprintf(exponentPart, sizeof exponentPart, "%s", e);
            *e = 0;
            length = static_cast<int>(e - text);
        }
        const int sign = text[0] == '-' ? 1 : 0;
        const char point = static_cast<char>(gEuropean ? gDecimalPt : '.');
        int pad;
        if (!std::strchr(text, point)) {
            pad = digits - length + sign;
            if (pad > 0) text[length++] = static_cast<char>(gDecimalPt);
        } else {
            // The point is not a digit and the sign is added back: -2.5 with 4 digits has length
            // 4, so pad is 4 - 3 + 1 = 2, giving "-2.500".
            pad = digits - (length - 1) + sign;
        }
        for (; pad > 0; --pad) text[length++] = '0';
        text[length] = 0;
        std::strcat(text, exponentPart);
    }
    SetPString(result, text, std::strlen(text));
    return result;
}

uint8_t testNoValueAndConvert(const unsigned char* text, double* value1, double* value2) {
    // The conversion rewrites commas in the text it is given: it gets a copy.
    unsigned char copy[256];
    std::memcpy(copy, text, size_t{text[0]} + 1);
    const double v = str2numKor(copy);
    // NoValue carries its code in the bits: copied as bits, never through arithmetic.
    if (value1 != nullptr) std::memcpy(value1, &v, sizeof v);
    if (value2 != nullptr) std::memcpy(value2, &v, sizeof v);
    return isNan(v) ? 1 : 0;
}
