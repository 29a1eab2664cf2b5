// toolbox/text/TextUtils.cpp
#include "toolbox/text/TextUtils.h"

#include <algorithm>

#include "toolbox/text/MacRoman.h"

namespace {

// The plain letter of each accented Mac Roman letter 0x80..0xFF ('.' for the others).
constexpr char kPlain[] =
    "AACENOUaaaaaaceeeeiiiinooooouuuu"   // 0x80
    "................................"   // 0xA0
    "...........AAO..........yY......"   // 0xC0
    ".....AEAEEIIIIOO.OUUU...........";  // 0xE0

char32_t FoldCase(char32_t u) {
    if (u >= 'a' && u <= 'z') return u - 32;
    if (u >= 0xE0 && u <= 0xFE && u != 0xF7) return u - 32;   // Latin-1 lower case
    if (u == 0xFF) return 0x178;
    if (u == 0x153) return 0x152;                             // oe ligature
    return u;
}

unsigned char StripAccent(unsigned char c) {
    return c >= 0x80 && kPlain[c - 0x80] != '.' ? static_cast<unsigned char>(kPlain[c - 0x80]) : c;
}

// The sort order: letters first by their plain upper-case form, so that accented and
// lower-case letters sort beside their plain capitals (e, E, é, É before f); then, among
// strings equal so far, unaccented before accented and capitals before lower case, as
// far as the comparison is sensitive to them.
char32_t Primary(unsigned char c) {
    return FoldCase(MacRomanToUnicode(StripAccent(c)));
}

int Compare(char32_t a, char32_t b) {
    return a == b ? 0 : (a < b ? -1 : 1);
}

}  // namespace

int16_t RelString(ConstStr255Param str1, ConstStr255Param str2, Boolean caseSens, Boolean diacSens) {
    const int n = std::min(str1[0], str2[0]);
    for (int i = 1; i <= n; ++i)
        if (int r = Compare(Primary(str1[i]), Primary(str2[i]))) return static_cast<int16_t>(r);
    if (str1[0] != str2[0]) return str1[0] < str2[0] ? -1 : 1;
    if (diacSens) {
        for (int i = 1; i <= n; ++i) {
            const bool accented1 = StripAccent(str1[i]) != str1[i];
            const bool accented2 = StripAccent(str2[i]) != str2[i];
            if (accented1 != accented2) return accented1 ? 1 : -1;
            // Two different accents on one letter: their code points decide.
            if (accented1 && FoldCase(MacRomanToUnicode(str1[i])) != FoldCase(MacRomanToUnicode(str2[i])))
                return static_cast<int16_t>(Compare(FoldCase(MacRomanToUnicode(str1[i])), FoldCase(MacRomanToUnicode(str2[i]))));
        }
    }
    if (caseSens) {
        for (int i = 1; i <= n; ++i) {
            const char32_t u1 = MacRomanToUnicode(str1[i]);
            const char32_t u2 = MacRomanToUnicode(str2[i]);
            if (u1 == u2) continue;
            const bool lower1 = FoldCase(u1) != u1;
            const bool lower2 = FoldCase(u2) != u2;
            if (lower1 != lower2) return lower1 ? 1 : -1;
        }
    }
    return 0;
}

Boolean EqualString(ConstStr255Param str1, ConstStr255Param str2, Boolean caseSens, Boolean diacSens) {
    return str1[0] == str2[0] && RelString(str1, str2, caseSens, diacSens) == 0;
}
