// toolbox/text/PascalStrings.cpp
#include "toolbox/text/PascalStrings.h"

#include <algorithm>
#include <cstring>

// The stored length, not a terminator, decides how much is copied, so zero bytes inside the string
// are kept.
std::string FromPascal(ConstStr255Param p) {
    return p != nullptr ? std::string(reinterpret_cast<const char*>(p + 1), p[0]) : std::string();
}

void ToPascal(std::string_view text, Str255 out) {
    const size_t n = std::min<size_t>(text.size(), 255);
    out[0] = static_cast<unsigned char>(n);
    std::memmove(out + 1, text.data(), n);   // `text` may lie in `out` itself
}
