// dialogs/ItemMessage.h
#pragma once
// The block dialog's plain items (edit fields, buttons, check boxes, radio buttons) commit
// through the same item-message and item-action functions as the instrument items; this
// adds the byte access and the worksheet mark they use.
#include <cstdint>

#include "dialogs/items/ItemCommit.h"

// The block's dialog data at `offset` (from the start of the dialog values), or null
// when `bytes` bytes there would pass the data's end.
unsigned char* DialogValueAt(CBlock* block, int32_t offset, int32_t bytes);
// Marks the block's worksheet changed.
void MarkWorksheetChanged(CBlock* block);
