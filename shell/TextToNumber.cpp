// shell/TextToNumber.cpp
#include "shell/TextToNumber.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "shell/CharClasses.h"

namespace {

// The decimal number at the start of `s` after blanks, as the C library reads it; 0 when
// there is none. Hexadecimal and named values are not numbers here.
double LeadingDecimal(const char* s, const char* end) {
    while (s < end && (IsBlank(static_cast<unsigned char>(*s)) || IsMotion(static_cast<unsigned char>(*s)))) ++s;
    bool negative = false;
    if (s < end && (*s == '+' || *s == '-')) negative = *s++ == '-';
    if (s < end && (IsLetter(static_cast<unsigned char>(*s)) || *s == '+' || *s == '-')) return 0;
    double value = 0;
    const std::from_chars_result read = std::from_chars(s, end, value, std::chars_format::general);
    if (read.ec == std::errc::result_out_of_range) {
        // from_chars leaves 0 for a number beyond the double's range; the C library gives
        // infinity (shown as no value) for one too large and the nearest value for one too
        // small, so 1e400 does not quietly become 0.
        value = std::strtod(std::string(s, read.ptr).c_str(), nullptr);
    } else if (read.ec != std::errc()) {
        return 0;
    }
    return negative ? -value : value;
}

// Toolbox StringToNum: an optional sign and the digits, in 32 bits.
int32_t TextToLong(ConstStr255Param text) {
    int i = 1;
    bool negative = false;
    if (i <= text[0] && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    uint32_t v = 0;
    for (; i <= text[0]; ++i) v = v * 10 + static_cast<uint32_t>(text[i] - '0');
    return static_cast<int32_t>(negative ? 0u - v : v);
}

}  // namespace

Boolean StringToInteger(ConstStr255Param text, int32_t* result) {
    *result = TextToLong(text);
    char back[16];
    int n = std::snprintf(back, sizeof back, "%d", static_cast<int>(*result));
    return n != text[0] || std::memcmp(back, text + 1, static_cast<size_t>(n)) != 0;
}

double str2numKor(StringPtr text) {
    bool digit = false;
    for (int i = 1; i <= text[0]; ++i) {
        unsigned char& c = text[i];
        if (c == ',') c = '.';
        if (IsLetter(c)) break;
        if (IsPunct(c) && c != '.' && c != '-' && c != '+') break;
        if (IsDigit(c)) digit = true;
    }
    if (!digit) return DOUBLENANU;
    const char* s = reinterpret_cast<const char*>(text + 1);
    return LeadingDecimal(s, s + text[0]);
}

double str2numDouble(StringPtr text) { return str2numKor(text); }
