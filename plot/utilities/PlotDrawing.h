// plot/utilities/PlotDrawing.h
#pragma once
// The drawing-state resets of the plot panes, tables and drawing classes, and the eleven
// plot symbols, drawn in the current port.
#include <cstdint>

#include "toolbox/MacTypes.h"

// Black foreground, normal pen, 9-point plain application font; text transparent (srcOr)
// when `transparent` is non-zero, else srcCopy. Background, pen position and clip stay.
void fixFont(uint8_t transparent);
// The first two steps of fixFont: black foreground and normal pen.
void plotterCleanHouse();

// Plot symbol shapes.
enum PlotSymbol : uint8_t {
    kSymbolDot, kSymbolSquare, kSymbolTriangle, kSymbolCircle, kSymbolPlus, kSymbolFilledSquare,
    kSymbolFilledTriangle, kSymbolFilledCircle, kSymbolCharacter, kSymbolCross, kSymbolBar,
};
// One symbol of size `size` around the current pen position; nothing for size 0 or a
// shape above 10.
void DrawSymbol(int16_t size, uint8_t shape, int16_t penHeight, int16_t penWidth, char ch);
