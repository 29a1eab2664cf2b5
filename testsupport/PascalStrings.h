// testsupport/PascalStrings.h
#pragma once
// Length-prefixed names made from and read into std::string, for tests at every level.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "toolbox/MacTypes.h"

namespace testsupport {

// A Str255 holding `text` (at most 255 characters).
struct PName {
    Str255 s;
    explicit PName(const std::string& text) {
        s[0] = static_cast<uint8_t>(std::min<size_t>(text.size(), 255));
        std::memcpy(s + 1, text.data(), s[0]);
    }
};

inline std::string Text(ConstStr255Param s) {
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

}  // namespace testsupport
