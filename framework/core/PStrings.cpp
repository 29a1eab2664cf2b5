// framework/core/PStrings.cpp
#include "framework/core/PStrings.h"

#include <algorithm>
#include <cstring>

// Converts, copies and joins length-prefixed strings with memmove, so source and destination may
// overlap. In CtoP a string of 300 characters gets length byte 44, and only its first 44
// characters are copied.
StringPtr CtoP(StringPtr destination, const char* cString) {
    const auto length = static_cast<unsigned char>(std::strlen(cString) % 256);
    std::memmove(destination + 1, cString, length);
    destination[0] = length;
    return destination;
}

void CopyPString(ConstStr255Param source, StringPtr destination) {
    std::memmove(destination, source, size_t{source[0]} + 1);
}

void ConcatPStrings(StringPtr first, ConstStr255Param second) {
    // With 250 characters in first, 5 fit, so a second of 10 loses its last 5.
    const size_t room = 255 - first[0];
    const size_t n = std::min<size_t>(second[0], room);
    std::memmove(first + 1 + first[0], second + 1, n);
    first[0] = static_cast<unsigned char>(first[0] + n);
}

int32_t cstrlen(const char* cString) {
    return static_cast<int32_t>(std::strlen(cString));
}
