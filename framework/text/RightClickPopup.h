// framework/text/RightClickPopup.h
#pragma once
// Context menus made from label text: labels separated by ';', spread over up to ten
// strings (the end of a string also ends a label, empty strings are skipped, an empty
// label shows as a space).
#include <cstdint>

#include "toolbox/MacTypes.h"

constexpr int kLabelStrings = 10;

// Label n (from 1) of the strings into `label`: 0 when there is one, 1 (and `label`
// empty) when there is none. Null strings count as empty.
uint8_t flyingParseLabels(int32_t n, Str255 label, const unsigned char* const strings[kLabelStrings]);

// The labels of s0 and s1 as a popup menu 3 pixels above and left of the mouse, the
// labels' menu metacharacters taking effect ("(-" a line, a leading '(' a dimmed item).
// Answers the item chosen (from 1), or `current` when nothing was.
int32_t rightClickPopup(ConstStr255Param s0, ConstStr255Param s1, int32_t current);
// The same menu from all ten strings with every label shown as it is written;
// `current` is preselected. Answers the item chosen, or `current`.
int32_t LiteralLabelsPopup(const unsigned char* const strings[kLabelStrings], int32_t current);

// rightClickPopup of one label text, nothing preselected: the item chosen, 0 for none.
int16_t RightClickPopup(ConstStr255Param labels);
