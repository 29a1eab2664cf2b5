// runtime/dialogs/TableFunctions.h
#pragma once
// Block code and the data tables of block dialogs: binding a table item to a dynamic
// array of the block or to a global array of the model, and the selection of the table
// in the running block's open dialog. Table names compare without regard to case.
#include <cstdint>

#include "blockcall/ArrayArgument.h"

// Slot 1303: block n's table item shows the dynamic array; 0 when bound, 1 when not.
int32_t dynamicDataTable(int32_t block, unsigned char* name, KORVAN_ARRAY_PARAMS(a));
// Slot 1394: block n's table item shows global array `index`; 0 done or nothing to do,
// 1 not done, -2 a bad index.
int32_t GADataTable(int32_t block, unsigned char* name, int32_t index);
// Slot 1208: the selection of the running block's table into four integers (top row,
// bottom row, left column, right column, in data cells); answers the top row, -1 for a
// wrong argument, a name that is no table or a closed dialog, 0 when the dialog shows no
// pane for the table.
int32_t GetDataTableSelection(unsigned char* name, KORVAN_ARRAY_PARAMS(a));
// Slot 1219: selects data rows top..bottom and columns left..right of the running
// block's table (all -2 clears), opening the cell editor when the edit flag's low byte
// is set; -1 when the name is no table or no view shows it, else 0.
int32_t SetDataTableSelection(unsigned char* name, int32_t top, int32_t left, int32_t bottom, int32_t right,
                              int32_t edit);
