// runtime/dialogs/TablePaneFunctions.h
#pragma once
// Block code and the panes that show a block's data and text tables (the open dialog's
// pane and the clones): labels, scrolling, row numbers, redrawing cells it changed
// directly, column widths, Tab movement, the edit in progress and hot links. Tables are
// named by their item's message name, without regard to case. None of these raises a
// run-time error: a wrong name answers with the result given here and changes nothing.
#include <cstdint>

// Slots 1207 and 1513: the running block's table shows `text` as its labels or its corner
// label; 1 when the name is no table of the block, else 0.
int32_t SetDataTableLabels(unsigned char* name, unsigned char* text);
int32_t SetDataTableCornerLabel(unsigned char* name, unsigned char* text);
// Slot 1218: the cell editor that has the keyboard takes its edit in.
void StopDataTableEditing();
// Slot 1255: block n's table scrolls to {row, column}; 1 when the name is no table.
int32_t ScrollDTTo(int32_t block, unsigned char* name, int32_t row, int32_t column);
// Slot 1568: the scroll position of the dialog's pane (view 0) or the first clone, its
// row (axis not 0) or column; -1 when the name is no table, -2 when there is no such block
// or pane.
int32_t GetDTOffset(int32_t block, unsigned char* name, int32_t view, int32_t axis);
// Slot 1263: data row 0 shows `start` in the row-number column; 1 when the name is no table.
int32_t SetDTRowStart(int32_t block, unsigned char* name, int32_t start);
// Slot 1344: data cells top..bottom, left..right are redrawn in every pane of the table
// and advised to hot links; 1 when the name is no table.
int32_t RefreshDatatableCells(int32_t block, unsigned char* name, int32_t top, int32_t left, int32_t bottom,
                              int32_t right);
// Slot 1345: column `column` (0 the row-number column) gets `width` pixels in the dialog's
// pane, or in the block's widths while the dialog is closed, and in the clones when
// `clones`; -1 for a width below 3, 1 when the name is no table, else 0.
int32_t SetDTColumnWidth(int32_t block, unsigned char* name, int32_t column, int32_t width, int32_t clones);
// Slot 1401: Tab and Return stop moving the cell editor on (`disable` not 0) or move it
// again; 1 when the name is no table.
int32_t DisableDTTabbing(int32_t block, unsigned char* name, int32_t disable);
// Slot 1407: 1 when one of block n's hot-link slots names the item, else 0.
int32_t DTHasDDELink(int32_t block, unsigned char* name);
