// model/blocktypes/NameCompare.cpp
#include "model/blocktypes/NameCompare.h"

namespace {
// Mac Roman 0x80 to 0x9F: accented letters.
constexpr char kHigh80[] = "AACENOUAAAAAACEEEEIIIINOOOOOUUUU";

struct Mark {
    unsigned char code;
    char base;
};
constexpr Mark kMarks[] = {
    {0xCB, 'A'}, {0xCC, 'A'}, {0xCD, 'O'}, {0xD8, 'Y'}, {0xD9, 'Y'}, {0xE5, 'A'}, {0xE6, 'E'},
    {0xE7, 'A'}, {0xE8, 'E'}, {0xE9, 'E'}, {0xEA, 'I'}, {0xEB, 'I'}, {0xEC, 'I'}, {0xED, 'I'},
    {0xEE, 'O'}, {0xEF, 'O'}, {0xF1, 'O'}, {0xF2, 'U'}, {0xF3, 'U'}, {0xF4, 'U'},
    {0xBE, 'A'}, {0xAE, 'A'}, {0xBF, 'O'}, {0xAF, 'O'},   // æ Æ ø Ø keep their first letter
};
}  // namespace

unsigned char BaseLetter(unsigned char c) {
    if (c >= 'a' && c <= 'z')
        return static_cast<unsigned char>(c - 'a' + 'A');
    if (c < 0x80)   // the marks below are all above: names are mostly plain letters
        return c;
    if (c <= 0x9F)
        return static_cast<unsigned char>(kHigh80[c - 0x80]);
    for (const Mark& m : kMarks)
        if (m.code == c)
            return static_cast<unsigned char>(m.base);
    return c;
}

bool EqualNamesNoMarks(const unsigned char* a, const unsigned char* b) {
    if (a[0] != b[0])
        return false;
    for (int i = 1; i <= a[0]; ++i)
        if (BaseLetter(a[i]) != BaseLetter(b[i]))
            return false;
    return true;
}
