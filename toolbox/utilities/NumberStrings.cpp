// toolbox/utilities/NumberStrings.cpp
#include "toolbox/utilities/NumberStrings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

void NumToString(int32_t theNum, Str255 theString) {
    if (theString == nullptr) return;
    // snprintf adds a closing zero that a Pascal string does not carry, so the text is built here
    // first. The longest, -2147483648, takes 11 characters and the zero.
    char text[16];
    const int n = std::snprintf(text, sizeof text, "%d", static_cast<int>(theNum));
    theString[0] = static_cast<unsigned char>(n);
    std::memcpy(theString + 1, text, static_cast<size_t>(n));
}

void StringToNum(ConstStr255Param theString, int32_t* theNum) {
    if (theString == nullptr || theNum == nullptr) return;
    int i = 1;
    bool negative = false;
    if (i <= theString[0] && (theString[i] == '-' || theString[i] == '+')) negative = theString[i++] == '-';
    uint32_t v = 0;
    // Unsigned arithmetic makes the wrap well defined: "4294967297" gives 1. A character below '0'
    // counts as a negative digit: "1 " gives 10 + (32 - 48) = -6.
    for (; i <= theString[0]; ++i) v = v * 10 + static_cast<uint32_t>(theString[i] - '0');
    *theNum = static_cast<int32_t>(negative ? 0u - v : v);
}

bool WholeNumberText(std::string_view text, int64_t* value) {
    constexpr int64_t kHeld = int64_t{1} << 32;
    size_t i = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    // Empty text or a sign alone. On every false return value is left untouched.
    if (i == text.size()) return false;
    int64_t magnitude = 0;
    for (size_t j = i; j < text.size(); ++j) {
        if (text[j] < '0' || text[j] > '9') return false;
        // Held at each digit, not at the end, so text of any length cannot overflow the 64 bits.
        magnitude = std::min(magnitude * 10 + (text[j] - '0'), kHeld);
    }
    *value = text[0] == '-' ? -magnitude : magnitude;
    return true;
}

bool RealNumberText(std::string_view text, double* value) {
    // Steps i over a run of digits and answers how many there were.
    const auto digits = [&](size_t& i) {
        const size_t from = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        return i - from;
    };
    size_t i = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    size_t mantissa = digits(i);
    if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
        ++i;
        mantissa += digits(i);
    }
    if (mantissa == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
        if (digits(i) == 0) return false;
    }
    // Checked in full before strtod sees the text, because strtod by itself would also take
    // leading blanks, "inf" or hexadecimal and stop quietly at trailing characters. A second
    // point, as in "1.5,2", ends up here too.
    if (i != text.size()) return false;
    std::string copy(text);
    std::replace(copy.begin(), copy.end(), ',', '.');
    *value = std::strtod(copy.c_str(), nullptr);
    return true;
}
