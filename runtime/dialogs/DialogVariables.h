// runtime/dialogs/DialogVariables.h
#pragma once
// Block code reads and writes the dialog items and static variables of any block of the
// active model by name, with the value as text; a name that is neither falls back to the
// numbered user globals. Rows and columns count from 0.
#include <cstdint>

#include "toolbox/MacTypes.h"

constexpr int16_t kErrMeterCell = 152;      // meter or slider: row not 0 or column outside 0-2
constexpr int16_t kErrTableCell = 153;      // data-table or text-table cell outside the table
constexpr int16_t kErrStaticElement = 196;  // static variable element outside the variable

// The value of item or static variable `name` of block `block` as text in `result`
// (256 bytes); answers `result`. Slot 1167.
unsigned char* GetDialogVariable(unsigned char* result, int32_t block, unsigned char* name, int32_t row,
                                 int32_t column);
// The label text that item `number` of the block whose code runs has in its block
// type's item list (a static text's or a button's title) in `result` (256 bytes); empty
// when there is no such item. Block code reads those items through it. Slot 42.
void getDStr(int16_t number, unsigned char* result);
// Stores `value` into the item or static variable; with `sendMessage` an item's own
// message then runs as if the user had changed it.
void SetDialogVariableMsg(int32_t block, unsigned char* name, unsigned char* value, int32_t row, int32_t column,
                          Boolean sendMessage);
// Slots 1168 and 1291.
void SetDialogVariable(int32_t block, unsigned char* name, unsigned char* value, int32_t row, int32_t column);
void SetDialogVariableNoMsg(int32_t block, unsigned char* name, unsigned char* value, int32_t row, int32_t column);
