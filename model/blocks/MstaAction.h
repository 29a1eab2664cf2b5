// model/blocks/MstaAction.h
#pragma once
// After a dialog item's value changed (a store by block code, a user's change in the
// dialog or a clone, a set by name): the open dialog's pane shows the new value, a radio
// button switched on switches the rest of its group off in the block's data, the block's
// hot links publishing the item are told and every clone of the item shows the value.
// The block is always the current one (myEveryRa4).
#include <cstdint>

#include "toolbox/MacTypes.h"

// Item action word: the item number in bits 0-9, its kind (0 when unknown) in bits 10-14.
constexpr uint16_t kMstaActionItemMask = 0x3FF;
constexpr int kMstaActionKindShift = 10;
constexpr uint16_t kMstaActionKindMask = 0x1F;

// The word CallMstaAction passes on: the kind shifted into bits 10-14 over the item
// number with those bits cleared.
constexpr uint16_t MstaActionWord(int16_t item, int16_t kind) {
    return static_cast<uint16_t>((kind << kMstaActionKindShift) | (item & ~(kMstaActionKindMask << kMstaActionKindShift)));
}

// Slot 12, called by compiled block code after every store into a dialog variable with
// the item action word and the address of the stored value. Does nothing without a block
// code context.
void __mstaAction(uint32_t word, Ptr value);

// The entry for the item panes, the model's control blocks and sensitivity analysis, and
// setting an item by name.
void CallMstaAction(int32_t item, int32_t kind, void* value);

// Shows the value at `value` in `pane`; nothing for a null pane or for gActiveClonePane.
void UpdateDlgPane(void* pane, void* value);

// Stores 0 into every radio button of the group of `record` (byte 1) in the current
// block's dialog data, then puts back the value that was at `value` (the button's own).
// Values that would lie outside the block's data are left alone.
void ButtonCreate(Handle msta, Ptr value, const unsigned char* record);

// Where data cell `value` of a table whose data begins at `base` appears in its pane:
// row and column from 1 including the title row and the row-number column. The pane has
// `totalColumns` columns with those. False when the address is not in the table's data.
Boolean TableCellOfValue(const void* base, const void* value, int32_t cellSize, int32_t totalColumns,
                         int32_t* row, int32_t* column);
