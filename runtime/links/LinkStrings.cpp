// runtime/links/LinkStrings.cpp
#include "runtime/links/LinkStrings.h"

#include <cstring>

#include "toolbox/utilities/NumberStrings.h"

namespace runtime {

namespace {

// The next field of a link string from `at` up to the next ":" or the end; `at` moves past
// the ":". False at the end of the string.
bool Field(ConstStr255Param s, int32_t* at, Str255 field, bool* endedByColon) {
    const int32_t length = s[0];
    field[0] = 0;
    *endedByColon = false;
    if (*at > length) return false;
    while (*at <= length && s[*at] != ':') field[++field[0]] = s[(*at)++];
    if (*at <= length) {
        *endedByColon = true;
        ++*at;
    }
    return true;
}

int32_t Number(ConstStr255Param text) {
    int32_t n = 0;
    StringToNum(text, &n);
    return n;
}

void AppendNumber(Str255 s, int32_t n) {
    Str255 digits;
    NumToString(n, digits);
    for (int i = 1; i <= digits[0] && s[0] < 255; ++i) s[++s[0]] = digits[i];
    if (s[0] < 255) s[++s[0]] = ':';
}

}  // namespace

void growAdviseItem(Str255 result, ConstStr255Param itemName, int32_t block, int32_t firstRow, int32_t lastRow,
                    int32_t firstColumn, int32_t lastColumn, Boolean oneBased) {
    std::memcpy(result, itemName, itemName[0] + 1u);
    if (result[0] < 255) result[++result[0]] = ':';
    if (!oneBased && result[0] < 255) result[++result[0]] = '#';
    AppendNumber(result, oneBased ? block + 1 : block);
    AppendNumber(result, firstRow);
    AppendNumber(result, firstColumn);
    AppendNumber(result, lastRow);
    AppendNumber(result, lastColumn);
}

void dissectAdviseItem(ConstStr255Param s, Str255 itemName, int32_t* block, int32_t* firstRow, int32_t* lastRow,
                       int32_t* firstColumn, int32_t* lastColumn, Boolean* oneBased) {
    int32_t colon = 0;
    for (int32_t i = 1; i <= s[0]; ++i)
        if (s[i] == ':') {
            colon = i;
            break;
        }
    if (colon == 0) {
        *block = -1;
        return;
    }
    itemName[0] = static_cast<unsigned char>(colon - 1);
    std::memcpy(itemName + 1, s + 1, static_cast<size_t>(colon - 1));
    int32_t at = colon + 1;
    Str255 field;
    bool colonAfter = false;
    Field(s, &at, field, &colonAfter);
    *oneBased = !(field[0] > 0 && field[1] == '#');
    if (!*oneBased) {
        std::memmove(field + 1, field + 2, field[0] - 1u);
        --field[0];
    }
    *block = Number(field);
    Field(s, &at, field, &colonAfter);
    *firstRow = Number(field);
    Field(s, &at, field, &colonAfter);
    *firstColumn = Number(field);
    *lastRow = *firstRow;
    *lastColumn = *firstColumn;
    // The long form: two more fields, the first of them ended by a colon.
    int32_t look = at;
    Str255 next;
    bool nextColon = false;
    if (colonAfter && Field(s, &look, next, &nextColon) && nextColon) {
        *lastRow = Number(next);
        Field(s, &look, field, &colonAfter);
        *lastColumn = Number(field);
    }
}

}  // namespace runtime
