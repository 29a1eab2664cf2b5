// blockcall/FormatString.cpp
#include "blockcall/FormatString.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Formats reals or strings by a format text that block code supplies. Both entry points gather
// their arguments into an array for Format, which walks the text, has ParseSpec rebuild each
// conversion, and hands snprintf one conversion at a time. Since snprintf gets only a rebuilt
// conversion whose letter suits the argument's type, the raw format never reaches it. Store then
// writes the text behind its length byte.
constexpr int kMaxField = 255;   // widths and precisions above this are cut to it

// `reals` tells which of x and s is set; the other is null. `count` is at most 8, the length of
// either array.
struct Args {
    bool reals;
    int count;
    const double* x;
    const std::string* s;
};

// Reads one conversion at format[at] (just after '%'). Answers the conversion ("%-10.3f") in
// `conversion`, the conversion letter, and where the conversion ends; letter 0 when the text is
// no conversion this formatter makes.
size_t ParseSpec(const std::string& f, size_t at, std::string& conversion, char& letter) {
    conversion = "%";
    letter = 0;
    while (at < f.size() && std::strchr("-+ #0", f[at])) conversion += f[at++];
    // Clamping at each digit keeps n from overflowing: "99999" runs 9, 99, 255, 255, 255. Without
    // digits nothing is appended, so "%.f" keeps its bare point.
    auto number = [&] {
        int n = 0;
        bool any = false;
        while (at < f.size() && f[at] >= '0' && f[at] <= '9') {
            n = std::min(kMaxField, n * 10 + (f[at++] - '0'));
            any = true;
        }
        if (any) conversion += std::to_string(n);
    };
    number();
    if (at < f.size() && f[at] == '.') {
        conversion += f[at++];
        number();
    }
    if (at < f.size() && f[at] == 'l') ++at;   // "%lf" is "%f"
    if (at < f.size()) letter = f[at++];
    conversion += letter;
    return at;
}

std::string Format(const std::string& format, const Args& args) {
    std::string out;
    int next = 0;
    size_t at = 0;
    while (at < format.size() && out.size() < 255) {
        const char c = format[at];
        if (c != '%') {
            out += c;
            ++at;
            continue;
        }
        if (at + 1 < format.size() && format[at + 1] == '%') {
            out += '%';
            at += 2;
            continue;
        }
        std::string conversion;
        char letter;
        const size_t end = ParseSpec(format, at + 1, conversion, letter);
        const bool fits = args.reals ? (letter && std::strchr("eEfFgGaA", letter)) : letter == 's';
        if (!fits || next >= args.count) {
            // `next` stays put, so the argument goes to the next conversion that fits: "%d %f"
            // with 2.5 gives "%d 2.500000".
            out.append(format, at, end - at);   // not converted: shown as written
            at = end;
            continue;
        }
        // That is a sign, 309 digits, the point and 255 decimals: 566 characters.
        char buffer[1024];   // room for "%.255f" of the largest double
        if (args.reals) std::snprintf(buffer, sizeof buffer, conversion.c_str(), args.x[next]);
        else std::snprintf(buffer, sizeof buffer, conversion.c_str(), args.s[next].c_str());
        ++next;
        out += buffer;
        at = end;
    }
    // The last conversion may overshoot the loop's limit, and Store's length byte holds at most
    // 255.
    if (out.size() > 255) out.resize(255);
    return out;
}

// Passing through c_str() ends the text at its first zero byte.
std::string CText(const unsigned char* p) {
    return p ? std::string(reinterpret_cast<const char*>(p + 1), p[0]).c_str() : std::string();
}

// `result` needs room for the length byte and the text, up to 256 bytes.
void Store(unsigned char* result, const std::string& text) {
    result[0] = static_cast<unsigned char>(text.size());
    std::memcpy(result + 1, text.data(), text.size());
}

}  // namespace

unsigned char* FormatStringReal(unsigned char* result, int32_t count, const unsigned char* format, double x1,
                                double x2, double x3, double x4, double x5, double x6, double x7, double x8) {
    if (!result) return result;
    // The result is a temporary of the compiled code that nothing else sets.
    if (count < 1) {
        result[0] = 0;
        return result;
    }
    const double x[8] = {x1, x2, x3, x4, x5, x6, x7, x8};
    Store(result, Format(CText(format), {true, std::min(count, 8), x, nullptr}));
    return result;
}

unsigned char* FormatString(unsigned char* result, int32_t count, const unsigned char* format,
                            const unsigned char* s1, const unsigned char* s2, const unsigned char* s3,
                            const unsigned char* s4, const unsigned char* s5, const unsigned char* s6,
                            const unsigned char* s7, const unsigned char* s8) {
    if (!result) return result;
    if (count < 1) {
        result[0] = 0;
        return result;
    }
    // All eight are read whatever `count` says, so an unused one must be null or a readable
    // string.
    const std::string s[8] = {CText(s1), CText(s2), CText(s3), CText(s4), CText(s5), CText(s6), CText(s7), CText(s8)};
    Store(result, Format(CText(format), {false, std::min(count, 8), nullptr, s}));
    return result;
}
