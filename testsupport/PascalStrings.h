// testsupport/PascalStrings.h
#pragma once
// Length-prefixed names made from and read into std::string, for tests at every level.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "toolbox/MacTypes.h"
#include "toolbox/text/PascalStrings.h"

namespace testsupport {

// A Str255 holding `text` (at most 255 characters).
struct PName {
    Str255 s;
    explicit PName(const std::string& text) { ToPascal(text, s); }
};

inline std::string Text(ConstStr255Param s) {
    return FromPascal(s);
}

}  // namespace testsupport
