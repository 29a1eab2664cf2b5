// plot/window/KeyPictures.h
#pragma once
// The pictures of the signal key's line style, symbol and number format cells, which its
// popup menus 63 to 65 show beside their items too: drawn with the plot's own line steps,
// symbols and number formatter, so that a cell looks as the trace will.
#include <cstdint>

#include "toolbox/MacTypes.h"

enum class KeyPicture : int16_t { kStyle = 63, kSymbol = 64, kFormat = 65 };

// Draws the picture of `value` (a style 0-2, a symbol 0-10 or a number format 0-3) inside
// `box` in the current port, in black; nothing for symbol 0 (no symbol) or for a value
// the kind does not have.
void DrawKeyPicture(KeyPicture kind, int16_t value, const Rect& box);
