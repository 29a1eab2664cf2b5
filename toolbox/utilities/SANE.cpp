// toolbox/utilities/SANE.cpp
#include "toolbox/utilities/SANE.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// The text gets no closing zero and bytes past the length keep their old contents, so it must be
// read by its length, as SigOf does.
void SetSig(decimal* d, const std::string& digits) {
    const size_t n = std::min<size_t>(digits.size(), kSigDigLen);
    d->sig.length = static_cast<unsigned char>(n);
    std::memcpy(d->sig.text, digits.data(), n);
}

std::string SigOf(const decimal* d) {
    // The length is held to the size of the array, so a record whose length byte is too large is
    // not read past its text.
    const size_t n = std::min<size_t>(d->sig.length, kSigDigLen);
    return std::string(reinterpret_cast<const char*>(d->sig.text), n);
}

// Digits with their exponent into the record: leading zeros dropped, trailing zeros moved
// into the exponent, at most kSigDigLen digits kept.
void StoreDigits(decimal* d, std::string digits, long exp) {
    // With "00120" and exponent -2 the zeros in front go, the one behind moves into the exponent,
    // and "12" with -1 is stored: 1.2 both ways.
    const size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) {
        SetSig(d, "0");
        d->exp = 0;
        return;
    }
    digits.erase(0, first);
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
        ++exp;
    }
    // Digits past the limit are cut, not rounded. Each one dropped raises the exponent by 1, so 22
    // digits become 20 with exponent + 2 and the size of the number holds.
    if (digits.size() > kSigDigLen) {
        exp += static_cast<long>(digits.size() - kSigDigLen);
        digits.resize(kSigDigLen);
    }
    SetSig(d, digits);
    d->exp = static_cast<int16_t>(std::clamp<long>(exp, -32767, 32767));
}

// Rounds the decimal digit string to keep digits, half to even; answers the carry (the
// string then has one more digit, "1000...").
std::string RoundDigits(const std::string& digits, long keep, long& exp) {
    if (keep >= static_cast<long>(digits.size())) return digits;
    // Even the first digit lies at least one place below the rounding position, so the value is
    // less than a tenth of a unit and rounds to zero.
    if (keep < 0) {
        exp += static_cast<long>(digits.size());
        return "0";
    }
    std::string kept = digits.substr(0, static_cast<size_t>(keep));
    const std::string dropped = digits.substr(static_cast<size_t>(keep));
    exp += static_cast<long>(dropped.size());
    bool up = dropped[0] > '5';
    // Exactly half goes to the even neighbour: "125" kept to 2 gives "12", "135" gives "14", but
    // "1251" gives "13" because something follows the 5. With nothing kept, the digit before
    // counts as an even 0.
    if (dropped[0] == '5') {
        const bool rest = dropped.find_first_not_of('0', 1) != std::string::npos;
        up = rest || (!kept.empty() && (kept.back() - '0') % 2 == 1);
    }
    if (up) {
        int i = static_cast<int>(kept.size()) - 1;
        while (i >= 0 && kept[static_cast<size_t>(i)] == '9') kept[static_cast<size_t>(i--)] = '0';
        // All nines ran over: "996" kept to 2 becomes "100" with the exponent raised by 1, that is
        // 1000. With nothing kept, as for "7" kept to 0, the 1 put in here is the whole result.
        if (i < 0) kept.insert(kept.begin(), '1');
        else ++kept[static_cast<size_t>(i)];
    }
    if (kept.empty()) kept = "0";
    return kept;
}

}  // namespace

void str2dec(const char* s, int16_t* ix, decimal* d, int16_t* vp) {
    if (s == nullptr || ix == nullptr || d == nullptr || vp == nullptr) return;
    const long len = static_cast<long>(std::strlen(s));
    long i = std::clamp<long>(*ix, 0, len);
    long reach = i;          // how far the text is still the beginning of a number
    d->sgn = 0;
    d->exp = 0;
    SetSig(d, "N017");       // not a number until one is found

    while (i < len && (s[i] == ' ' || s[i] == '\t')) ++i;
    reach = i;
    if (i < len && (s[i] == '+' || s[i] == '-')) {
        d->sgn = s[i] == '-';
        reach = ++i;
    }
    // Infinity and not-a-number by name.
    for (const char* word : {"INF", "NAN"}) {
        long k = 0;
        while (word[k] != 0 && i + k < len && Upper(s[i + k]) == word[k]) ++k;
        // No first letter in common, so the next word is tried. Once a letter matches, the scan
        // ends in this loop: a whole word moves *ix, while a part of one leaves *ix alone and the
        // record at not-a-number.
        if (k == 0) continue;
        if (word[k] == 0) {
            SetSig(d, word[0] == 'I' ? "I" : "N017");
            *ix = static_cast<int16_t>(i + k);
            *vp = i + k == len;
            return;
        }
        *vp = i + k == len;   // "IN" at the end is the start of "INF"
        return;
    }

    std::string digits;
    // Digits from both sides of the point go into one string, and this count is taken off the
    // exponent: "12.50" gives "1250" with -2, which StoreDigits turns into "125" with -1.
    long fraction = 0;
    while (i < len && IsDigit(s[i])) digits += s[i++];
    if (i < len && s[i] == '.') {
        ++i;
        while (i < len && IsDigit(s[i])) {
            digits += s[i++];
            ++fraction;
        }
    }
    if (digits.empty()) {
        reach = (i == len) ? len : reach;   // "", "-" or "." at the end may still become numbers
        *vp = reach == len;
        return;
    }
    // end marks the last complete number and reach how far the text could still become one. For
    // "1e-" end is 1 and reach is 3, the whole length, so *ix stops after the 1 while *vp is true.
    long end = i;
    long exponent = 0;
    reach = i;
    if (i < len && (s[i] == 'e' || s[i] == 'E')) {
        long k = i + 1;
        bool negative = false;
        if (k < len && (s[k] == '+' || s[k] == '-')) negative = s[k++] == '-';
        if (k < len && IsDigit(s[k])) {
            while (k < len && IsDigit(s[k])) {
                // Held so that a long run of digits cannot overflow. The limit lies beyond the
                // range of the record's exponent, which StoreDigits enforces afterwards.
                exponent = std::min<long>(exponent * 10 + (s[k] - '0'), 100000);
                ++k;
            }
            if (negative) exponent = -exponent;
            end = k;
            reach = k;
        } else {
            reach = k;       // "1e" or "1e-" at the end is a beginning of an exponent
        }
    }
    StoreDigits(d, digits, exponent - fraction);
    *ix = static_cast<int16_t>(end);
    *vp = reach == len;
}

double dec2num(const decimal* d) {
    if (d == nullptr) return NAN;
    const std::string sig = SigOf(d);
    double value;
    if (sig.empty() || sig[0] == 'N') value = NAN;
    else if (sig[0] == 'I') value = INFINITY;
    else value = std::strtod((sig + "e" + std::to_string(d->exp)).c_str(), nullptr);
    // The sign goes on last, so a zero with sgn set comes back as negative zero.
    return d->sgn ? -value : value;
}

void num2dec(const decform* f, double x, decimal* d) {
    if (f == nullptr || d == nullptr) return;
    // signbit also sees the sign of negative zero, which a test for x < 0 would miss.
    d->sgn = std::signbit(x) ? 1 : 0;
    d->exp = 0;
    if (std::isnan(x)) return SetSig(d, "N017");
    if (std::isinf(x)) return SetSig(d, "I");
    x = std::fabs(x);
    char text[64];
    const auto fromExponential = [&](int significant) {
        // One digit stands before the point, hence significant - 1. With 5 digits 1234.5 prints as
        // 1.2345e+03, and "12345" is stored with exponent 3 - 4 = -1.
        std::snprintf(text, sizeof text, "%.*e", significant - 1, x);
        const char* e = std::strchr(text, 'e');
        std::string digits;
        for (const char* p = text; p < e; ++p)
            if (IsDigit(*p)) digits += *p;
        StoreDigits(d, digits, std::atol(e + 1) - (significant - 1));
    };
    if (f->style == FIXEDDECIMAL) {
        const int places = std::clamp<int>(f->digits, 0, kSigDigLen);
        // Too many digits for the record: keep the significant ones.
        if (x >= 1e19) return fromExponential(kSigDigLen - 1);
        // The branch above also keeps this text inside the buffer: below 1e19 there are at most 19
        // digits before the point and 20 after it.
        std::snprintf(text, sizeof text, "%.*f", places, x);
        std::string digits;
        for (const char* p = text; *p; ++p)
            if (IsDigit(*p)) digits += *p;
        return StoreDigits(d, digits, -places);
    }
    fromExponential(std::clamp<int>(f->digits, 1, kSigDigLen - 1));
}

void dec2str(const decform* f, const decimal* d, char* s) {
    if (f == nullptr || d == nullptr || s == nullptr) return;
    std::string out = d->sgn ? "-" : (f->style == FLOATDECIMAL ? " " : "");
    std::string sig = SigOf(d);
    if (sig.empty() || sig[0] == 'N') {
        out += "NAN(017)";
    } else if (sig[0] == 'I') {
        out += "INF";
    } else if (f->style == FIXEDDECIMAL) {
        const long places = std::clamp<long>(f->digits, 0, 80);
        // RoundDigits raises this as it drops digits. For "12345" with -3 and 2 places it keeps 5
        // - (3 - 2) = 4 digits, giving "1234" with -2 and the text 12.34.
        long exp = d->exp;
        // Round away what lies past the wanted places, then pad to them.
        if (-exp > places) sig = RoundDigits(sig, static_cast<long>(sig.size()) - (-exp - places), exp);
        if (sig != "0") {
            while (exp > 0 && sig.size() < kDecStrLen) {
                sig += '0';
                --exp;
            }
        } else {
            exp = -places;
            sig = "0";
        }
        // From here on exp is exactly -places, so the last places digits of sig are the fraction.
        while (-exp < places) {
            sig += '0';
            --exp;
        }
        // Zero or negative when the value is below 1; zeros then fill the gap after the point. "5"
        // with exponent -3 and 3 places gives 1 - 3 = -2, so the fraction is "00" + "5".
        const long point = static_cast<long>(sig.size()) + exp;   // digits before the point
        std::string whole = point > 0 ? sig.substr(0, static_cast<size_t>(point)) : "0";
        std::string frac = point >= 0 ? sig.substr(static_cast<size_t>(point))
                                      : std::string(static_cast<size_t>(-point), '0') + sig;
        out += whole;
        if (places > 0) out += "." + frac;
    } else {
        const long significant = std::clamp<long>(f->digits, 1, kSigDigLen - 1);
        long exp = d->exp;
        sig = RoundDigits(sig, significant, exp);
        // The point moves behind the first digit, so the remaining digits count towards the
        // exponent: "12345" with -2 shows 4 - 2 = 2, as 1.2345e+2. Zero shows exponent 0.
        const long shown = sig == "0" ? 0 : exp + static_cast<long>(sig.size()) - 1;
        out += sig.substr(0, 1);
        if (sig.size() > 1) out += "." + sig.substr(1);
        out += shown < 0 ? "e" : "e+";
        out += std::to_string(shown);
    }
    // Cut before the copy, which adds the closing zero, so a buffer of kDecStrLen + 1 bytes is
    // enough for any record.
    if (out.size() > kDecStrLen) out.resize(kDecStrLen);
    std::memcpy(s, out.c_str(), out.size() + 1);
}
