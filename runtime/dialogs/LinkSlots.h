// runtime/dialogs/LinkSlots.h
#pragma once
// The hot-link slots a block keeps from its model file: one 484-byte '*ADI' record per
// link, after a 28-byte '*ADL' list header. Tables and block code read the fields that
// name the linked item and its range; the slots are written back as they were read.
#include <cstdint>
#include <vector>

#include "toolbox/MacTypes.h"

class CBlock;

namespace runtime {

struct LinkSlot {
    int32_t block = 0;       // the block's index, counted from 1 when `oneBased`
    int32_t firstRow = 0, firstColumn = 0, lastRow = 0, lastColumn = 0;
    int32_t kind = 0;        // 1 served to other programs, 2 fed by another program, 0 stopped
    Str63 itemName = {};     // up to 63 characters
    uint8_t active = 0;      // the link was established when the model was saved
    uint8_t oneBased = 0;
    int32_t at = 0;          // where the slot's bytes start in the block's kept records
};

std::vector<LinkSlot> ReadLinkSlots(CBlock* block);
// Some slot of the block names the item (up to 31 characters, without regard to case),
// whatever its kind or state.
Boolean HasLinkNamed(CBlock* block, ConstStr255Param name);
// The slot no longer links: its kind and in-use flag are cleared.
void StopLinkSlot(CBlock* block, const LinkSlot& slot);
// The block's slots are let go when none of them is in use.
void DropIdleLinkSlots(CBlock* block);

}  // namespace runtime
