// toolbox/text/MacRoman.cpp
#include "toolbox/text/MacRoman.h"

#include <algorithm>
#include <array>

namespace {

// Code points of the Mac Roman bytes 0x80..0xFF.
constexpr char16_t kHighHalf[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1,
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF,
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA,
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,};

// Builds the bytes from the size of cp: a lead byte carries the length marker and the top bits,
// and each byte after it carries six more. For 0x20AC that is E2, 82, AC.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 sequence at s[i]; advances i. Malformed input gives U+FFFD.
char32_t NextCodePoint(std::string_view s, size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i++]);
    if (b0 < 0x80) return b0;
    // The value -1 marks 0x80..0xBF, continuation bytes that cannot begin a sequence.
    int extra = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : -1;
    // A lead byte above 0xF4 would encode past U+10FFFF. Just this one byte has been consumed, so
    // decoding resumes with the next.
    if (extra < 0 || b0 > 0xF4) return 0xFFFD;
    // The mask leaves the payload bits of the lead byte: 0x1F for one extra byte, 0x0F for two,
    // 0x07 for three.
    char32_t cp = b0 & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size()) return 0xFFFD;
        const auto b = static_cast<unsigned char>(s[i]);
        // The offending byte is not consumed, so the next call starts on it: C3 41 gives U+FFFD
        // and then 'A'.
        if ((b & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (b & 0x3F);
        ++i;
    }
    return cp;
}

}  // namespace

char32_t MacRomanToUnicode(unsigned char c) {
    return c < 0x80 ? c : kHighHalf[c - 0x80];
}

unsigned char UnicodeToMacRoman(char32_t cp) {
    if (cp < 0x80) return static_cast<unsigned char>(cp);
    for (int i = 0; i < 128; ++i)
        if (kHighHalf[i] == cp) return static_cast<unsigned char>(0x80 + i);
    return 0;
}

std::string MacRomanToUtf8(std::string_view macRoman) {
    std::string out;
    // This is a lower bound: bytes from 0x80 up grow to two or three bytes each.
    out.reserve(macRoman.size());
    for (char c : macRoman) AppendUtf8(out, MacRomanToUnicode(static_cast<unsigned char>(c)));
    return out;
}

std::string Utf8ToMacRoman(std::string_view utf8) {
    std::string out;
    // The result is never longer than the input, since each sequence of one or more bytes yields a
    // single byte.
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        // A run of ASCII, most of any text, is the same bytes in both: appended at once, as
        // texts of megabytes come over the link bus.
        const size_t ascii = static_cast<size_t>(
            std::find_if(utf8.begin() + i, utf8.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }) -
            utf8.begin());
        out.append(utf8.substr(i, ascii - i));
        i = ascii;
        // NextCodePoint reads s[i] without a bounds check, so text that ends in ASCII must stop
        // here.
        if (i == utf8.size()) break;
        const char32_t cp = NextCodePoint(utf8, i);
        const unsigned char m = UnicodeToMacRoman(cp);
        // A result of 0 means either a real zero character or no Mac Roman form; looking at cp
        // tells them apart, so zero bytes survive.
        out += (m != 0 || cp == 0) ? static_cast<char>(m) : '?';
    }
    return out;
}

std::string PStringToUtf8(const unsigned char* pstr) {
    return MacRomanToUtf8(std::string_view(reinterpret_cast<const char*>(pstr + 1), pstr[0]));
}

void Utf8ToPString(std::string_view utf8, unsigned char* pstr, size_t maxLength) {
    const std::string mac = Utf8ToMacRoman(utf8);
    // The cut comes after the conversion, so maxLength counts Mac Roman bytes and no character is
    // split. A length byte holds at most 255, and pstr needs room for n + 1 bytes.
    const size_t n = std::min({mac.size(), maxLength, size_t{255}});
    pstr[0] = static_cast<unsigned char>(n);
    std::copy_n(mac.data(), n, pstr + 1);
}
