// runtime/dialogs/PopupMenus.h
#pragma once
// Menus that block code shows at the mouse from label text, and the labels of the popup
// menu items of the running block's dialog.
#include <cstdint>

#include "blockcall/ArrayArgument.h"
#include "toolbox/MacTypes.h"

constexpr int16_t kErrNotAPopup = 179;   // no popup menu item of that name (shown only)

// The labels of the ten strings (null: empty) as a menu at the mouse, each label shown as
// written; the item chosen, or `current` when none was. 0 at once, with no menu, while a
// right-button click is being handled.
int32_t internalPopupMenu(const unsigned char* const strings[10], int32_t current);
// Slot 1321: internalPopupMenu of s0 and s1.
int32_t CreatePopupMenu(const unsigned char* s0, const unsigned char* s1, int32_t current);
// Slot 1475: internalPopupMenu of the first ten elements of a 256-byte string array; 0
// for another array.
int32_t PopupMenuArray(KORVAN_ARRAY_PARAMS(labels), int32_t current);
// Slot 1347: global array `index` of 15-character strings as popup labels of the running
// block's item `name`: mode 0 sets the labels of the item's panes (its open dialog's and
// its clones') to the first n non-empty cells and answers 0; another mode shows them as a
// menu and answers the item chosen (-9 while the dialog is closed). -1 without a model or
// arrays, -2 bad index, -7 not a string-15 array, -12 no cells, -3 n above the rows
// (each reported); 1 when the item is no popup (shown only).
int32_t GAPopupMenu(int32_t index, const unsigned char* name, int32_t n, int32_t current, int32_t mode);
// Slots 1232 and 1286: the labels of the running block's popup menu item `name` in its
// open dialog and its clones become `labels`, or get them appended. 1 when the name is no
// popup item (run-time error 179 is shown) or, appending, a pane's labels were full;
// else 0.
int32_t SetPopupLabels(const unsigned char* name, const unsigned char* labels);
int32_t AppendPopupLabels(const unsigned char* name, const unsigned char* labels);
