// dialogs/ItemMessage.h
#pragma once
// What every dialog item does when the user changes it: the item's message goes to its
// block with animation and movie recording on and auto-scroll off, an abort is answered
// with ABORTDIALOGMESSAGE, and the block's tables and modification time follow; the
// item action then shows the value in the item's other panes with the block's data as
// the current block data.
#include <cstdint>

#include "toolbox/MacTypes.h"

class CBlock;
class CView;

constexpr int16_t kAbortDialogMessage = 16;

// Sends `message` to `block`; true when the block aborted it (userAbort has run then).
Boolean SendItemMessage(CBlock* block, int16_t message);
// CallMstaAction for `item` of `kind` with the value at `offset` of the block's dialog
// data, `source` standing as the pane that already shows it.
void RunItemAction(CBlock* block, CView* source, int16_t item, int16_t kind, int32_t offset);
// The block's dialog data at `offset` (from the start of the dialog values), or null
// when `bytes` bytes there would pass the data's end.
unsigned char* DialogValueAt(CBlock* block, int32_t offset, int32_t bytes);
// Marks the block's worksheet changed.
void MarkWorksheetChanged(CBlock* block);
