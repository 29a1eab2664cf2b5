// shell/FontSizes.h
#pragma once
// The Size menu's sizes: the entry for any other size, asked for in a dialog, and the
// outline marks of the sizes a font really has.
#include "toolbox/MacTypes.h"

constexpr int16_t kSizeMenuID = 11;
constexpr int32_t kOtherSizeCommand = 3000;   // "Other…"; the item after it shows that size
constexpr int16_t kOtherSizeDialog = 504;     // 1 OK, 2 Cancel, 3 the size
constexpr int16_t kOtherSizeField = 3;
constexpr int16_t kBadFontSizeError = 107;
constexpr int32_t kSmallestFontSize = 3;
constexpr int32_t kLargestFontSize = 32760;

// Takes a font size for the Size menu's other-size entry: with `ask`, from dialog 504
// (true when OK took a whole number from 3 to 32760; Cancel answers false and changes
// nothing); without it, the current gFontSize. The entry after "Other…" then shows the
// size and becomes gSizeItem, and gFontSize takes the size.
Boolean textOtherSize(Boolean ask);

// The size a piece of dialog text stands for, or 0 when it is not a whole number from 3
// to 32760.
int32_t OtherSizeOf(ConstStr255Param text);

// Marks with the outline style the items of the Size menu whose number is a size that
// the font has (RealFont), and sets the other numbered items plain. Item 1 is read by
// its first character alone.
void adjustRealFont(int16_t font);
