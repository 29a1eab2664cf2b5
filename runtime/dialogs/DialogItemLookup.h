// runtime/dialogs/DialogItemLookup.h
#pragma once
// Finding a block's dialog item by its message name (without regard to case), for the
// functions that reach the block's dialog window and tables.
#include <cstdint>

#include "toolbox/MacTypes.h"

class CBlock;

namespace runtime {

// Library block n of the active worksheet with its block type; null for anything else.
CBlock* LibraryBlock(int32_t n);
// The running block when it is a library block with its block type; null otherwise.
CBlock* RunningLibraryBlock();

struct DialogItemRef {
    int16_t kind = -1;     // -1: no item of that name
    int16_t number = 0;    // dialog item number
};
DialogItemRef FindDialogItem(CBlock* block, ConstStr255Param name);

}  // namespace runtime
