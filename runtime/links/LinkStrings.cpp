// runtime/links/LinkStrings.cpp
#include "runtime/links/LinkStrings.h"

#include <cstdint>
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

// A field's number: an optional sign and decimal digits that fit 32 bits; an empty field
// is 0. False for anything else, which would name another block or cell.
bool Number(ConstStr255Param text, int32_t* n) {
    *n = 0;
    if (text[0] == 0) return true;
    int64_t v = 0;
    if (!WholeNumberText(std::string_view(reinterpret_cast<const char*>(text + 1), text[0]), &v) || v < INT32_MIN ||
        v > INT32_MAX)
        return false;
    *n = static_cast<int32_t>(v);
    return true;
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

bool dissectAdviseItem(ConstStr255Param s, Str255 itemName, int32_t* block, int32_t* firstRow, int32_t* lastRow,
                       int32_t* firstColumn, int32_t* lastColumn, Boolean* oneBased, Str255 notANumber) {
    int32_t colon = 0;
    for (int32_t i = 1; i <= s[0]; ++i)
        if (s[i] == ':') {
            colon = i;
            break;
        }
    if (colon == 0) {
        *block = -1;
        return true;
    }
    bool numbers = true;
    const auto number = [&](ConstStr255Param field, int32_t* n) {
        if (Number(field, n) || !numbers) return;
        numbers = false;
        if (notANumber != nullptr) std::memcpy(notANumber, field, field[0] + 1u);
    };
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
    number(field, block);
    Field(s, &at, field, &colonAfter);
    number(field, firstRow);
    Field(s, &at, field, &colonAfter);
    number(field, firstColumn);
    *lastRow = *firstRow;
    *lastColumn = *firstColumn;
    // The long form: two more fields, the first of them ended by a colon.
    int32_t look = at;
    Str255 next;
    bool nextColon = false;
    if (colonAfter && Field(s, &look, next, &nextColon) && nextColon) {
        number(next, lastRow);
        Field(s, &look, field, &colonAfter);
        number(field, lastColumn);
    }
    return numbers;
}

}  // namespace runtime
