// shell/TextSettings.cpp
#include "shell/TextSettings.h"

// The starting values are size 12, no style bits, left-aligned and transparent.
int16_t gFontNum = 0;
int16_t gFontItem = 0;
int16_t gFontSize = 12;
int16_t gSizeItem = 0;
uint8_t gFontStyle = 0;
int16_t gFontJust = 0;
int16_t gFontBorder = 0;
uint8_t gFontTransparent = 1;
