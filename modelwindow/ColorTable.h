// modelwindow/ColorTable.h
#pragma once
// The colour palette that wires and drawing colours index: entry 0 is black, entry n
// (1 to 256) the colour of item n of the colour grid, whose 8 columns each hold 32
// consecutive entries of colour table 1001 from top to bottom.
#include "toolbox/quickdraw/QDTypes.h"

constexpr int16_t kPaletteTableID = 1001;
constexpr int kPaletteItems = 256;

extern RGBColor gRGBColors[kPaletteItems + 1];

// The entry of colour table 1001 that grid item `item` (1 to 256) shows.
int16_t PaletteEntryOfItem(int16_t item);
// Fills gRGBColors from colour table 1001 of the open resource files; false (the palette
// left black) when the table is missing or holds fewer than 256 entries.
bool LoadRGBColors();
