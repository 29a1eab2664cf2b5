// runtime/dialogs/DialogVariables.h
#pragma once
// Block code reads and writes the dialog items and static variables of any block of the
// active model by name, with the value as text; a name that is neither falls back to the
// numbered user globals. Rows and columns count from 0.
#include <cstdint>

#include "blockcall/ArrayArgument.h"
#include "toolbox/MacTypes.h"

// The click memory of a block dialog: while the dialog tells its block of a click
// (DIALOGCLICK) or a scrolled table, the name of the item clicked, and for a data table
// the row and column clicked (from 0; -1 the title row or the row numbers, -2 outside the
// cells). Set by the dialog window, cleared after the message.
extern Str255 gWhichDialogItemClickedName;
extern Boolean gWhichDialogItemClickedOK;
extern int32_t gWhichDTRowClicked;
extern int32_t gWhichDTColClicked;

constexpr int16_t kErrMeterCell = 152;      // meter or slider: row not 0 or column outside 0-2
constexpr int16_t kErrTableCell = 153;      // data-table or text-table cell outside the table
constexpr int16_t kErrStaticElement = 196;  // static variable element outside the variable
constexpr int16_t kErrDialogNamesArrays = 178;   // GetDialogNames: not the dynamic arrays it needs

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
// Slot 1292: the name of the item being clicked into `result`; empty outside a click.
unsigned char* WhichDialogItemClicked(unsigned char* result);
// Slot 1322: the row (which = 0) or the column of the table cell being clicked; 0
// outside a click on a table.
int32_t WhichDTCellClicked(int32_t which);
// Slot 1248: the message names (into the dynamic string array) and kinds (into the
// dynamic integer array) of library block n's dialog items, item 1 first; answers the
// item count, 0 for another object. Run-time error 178 for arrays of another kind.
int32_t GetDialogNames(int32_t n, KORVAN_ARRAY_PARAMS(names), KORVAN_ARRAY_PARAMS(kinds));

// What the dialog-variable functions ask of the control blocks (sliders, switches and
// meters), whose values they read and write by the control's item name. The default is
// the program without control blocks; the control blocks install their own.
class CBlock;
class ControlValues {
public:
    virtual ~ControlValues() = default;
    // Block code changed the control's values: its pane shows them and, with
    // `sendMessage`, the control takes the change as it takes one from its pane.
    virtual void ChangedValue(CBlock* control, Boolean sendMessage) { (void)control; (void)sendMessage; }
};
ControlValues& TheControlValues();
void SetControlValues(ControlValues& controls);
void ResetControlValues();

// Slots 1168 and 1291.
void SetDialogVariable(int32_t block, unsigned char* name, unsigned char* value, int32_t row, int32_t column);
void SetDialogVariableNoMsg(int32_t block, unsigned char* name, unsigned char* value, int32_t row, int32_t column);
