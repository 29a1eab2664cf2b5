// modelwindow/ColorTable.h
#pragma once
// The colour palette that wires and drawing colours index: entry 0 is black, entry n
// (1 to 256) the colour of item n of the colour grid, whose 8 columns each hold 32
// consecutive entries of colour table 1001 from top to bottom.
// gRGBColors and the item-to-entry mapping belong to the colour palette of the Tools window.
#include "draw/tools/CColorDir.h"

constexpr int16_t kPaletteTableID = 1001;
constexpr int kPaletteItems = kColorItems;
// Fills gRGBColors from colour table 1001 of the open resource files; false (the palette
// left black) when the table is missing or holds fewer than 256 entries.
bool LoadRGBColors();
