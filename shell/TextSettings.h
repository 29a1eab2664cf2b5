// shell/TextSettings.h
#pragma once
// The program's current text settings: what the Font, Size and Style menus and the text
// commands set, and what new text takes when no model document keeps its own.
#include <cstdint>

extern int16_t gFontNum;          // font number
extern int16_t gFontItem;         // its item in the Font menu
extern int16_t gFontSize;
extern int16_t gSizeItem;         // its item in the Size menu
extern uint8_t gFontStyle;        // style bits
extern int16_t gFontJust;         // 0 left, 1 centre, -1 right
extern int16_t gFontBorder;       // text border setting
extern uint8_t gFontTransparent;  // text drawn without erasing behind it
