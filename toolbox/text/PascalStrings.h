// toolbox/text/PascalStrings.h
#pragma once
// Length-prefixed strings (one length byte, then up to 255 bytes) to and from the host's
// strings, byte for byte: the characters stay in whatever encoding they have.
#include <string>
#include <string_view>

#include "toolbox/MacTypes.h"

// The characters of `p`; an absent string gives the empty one.
std::string FromPascal(ConstStr255Param p);
// `text` as a length-prefixed string in `out`, cut to 255 bytes; `text` may lie in `out`.
void ToPascal(std::string_view text, Str255 out);
