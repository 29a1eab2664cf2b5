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

// One character as the comparison sees it: a Unicode code point, folded as asked.
char32_t Key(unsigned char c, bool caseSens, bool diacSens) {
    if (!diacSens && c >= 0x80 && kPlain[c - 0x80] != '.') c = static_cast<unsigned char>(kPlain[c - 0x80]);
    char32_t u = MacRomanToUnicode(c);
    if (!caseSens) {
        if (u >= 'a' && u <= 'z') u -= 32;
        else if (u >= 0xE0 && u <= 0xFE && u != 0xF7) u -= 32;   // Latin-1 lower case
        else if (u == 0xFF) u = 0x178;
        else if (u == 0x153) u = 0x152;                          // oe ligature
    }
    return u;
}

}  // namespace

int16_t RelString(ConstStr255Param str1, ConstStr255Param str2, Boolean caseSens, Boolean diacSens) {
    const int n = std::min(str1[0], str2[0]);
    for (int i = 1; i <= n; ++i) {
        const char32_t a = Key(str1[i], caseSens, diacSens);
        const char32_t b = Key(str2[i], caseSens, diacSens);
        if (a != b) return a < b ? -1 : 1;
    }
    return str1[0] == str2[0] ? 0 : (str1[0] < str2[0] ? -1 : 1);
}

Boolean EqualString(ConstStr255Param str1, ConstStr255Param str2, Boolean caseSens, Boolean diacSens) {
    return str1[0] == str2[0] && RelString(str1, str2, caseSens, diacSens) == 0;
}
