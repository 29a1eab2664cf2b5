// runtime/strings/ValueText.cpp
#include "runtime/strings/ValueText.h"

#include <cstdio>
#include <cstring>

#include "blockcall/NumberFormat.h"
#include "blockcall/math/RealValues.h"
#include "toolbox/text/PascalStrings.h"

namespace runtime {

namespace {

// Turns a raw value into a length-prefixed text, choosing the reading of its bytes by a type code.
// Numbers are formatted into a local buffer and strings are clamped to their field, then both are
// handed to SetText. Cases without a text leave the switch and reach the single line that stores
// an empty result.
constexpr int16_t kRealDigits = 14;

void SetText(unsigned char* result, const char* text, size_t length) {
    ToPascal(std::string_view(text, length), result);
}

// A string field of `capacity` characters: its length byte never reaches past the field.
void CopyField(unsigned char* result, const unsigned char* field, size_t capacity) {
    size_t length = field[0];
    if (length > capacity) length = capacity;
    SetText(result, reinterpret_cast<const char*>(field + 1), length);
}

}  // namespace

void strConvert(unsigned char* result, const void* value, int16_t type) {
    const auto* bytes = static_cast<const unsigned char*>(value);
    char text[kFtoaBufferSize];
    switch (type) {
    case 1:
        // Type 1 is taken as a character, not as a number: the byte 'Q' gives "Q".
        SetText(result, reinterpret_cast<const char*>(bytes), 1);
        return;
    case 2: {
        int16_t v;
        // Copying the bytes out lets `value` have any alignment.
        std::memcpy(&v, bytes, sizeof v);
        SetText(result, text, static_cast<size_t>(std::snprintf(text, sizeof text, "%d", v)));
        return;
    }
    case 3: {
        int32_t v;
        std::memcpy(&v, bytes, sizeof v);
        SetText(result, text, static_cast<size_t>(std::snprintf(text, sizeof text, "%d", v)));
        return;
    }
    case 6: {
        double v;
        std::memcpy(&v, bytes, sizeof v);
        // Leaves the switch for the empty result instead of formatting the NoValue.
        if (IsNoValue(v)) break;
        SetText(result, text, static_cast<size_t>(ftoa(v, text, kRealDigits, kFtoaGeneral)));
        return;
    }
    case 7: CopyField(result, bytes, 255); return;
    // The capacity limits a wrong length byte: 40 in a 15-character field yields 15 characters.
    case 8: CopyField(result, bytes, 15); return;
    case 9: CopyField(result, bytes, 31); return;
    default: break;
    }
    result[0] = 0;
}

}  // namespace runtime
