// runtime/dialogs/LinkSlots.cpp
#include "runtime/dialogs/LinkSlots.h"

#include <algorithm>
#include <cstring>

#include "model/blocks/CBlock.h"
#include "model/worksheet/RecordFile.h"
#include "shell/PStringOps.h"
#include "toolbox/memory/Memory.h"

namespace runtime {

namespace {

// Reads a block's kept link records as a run of tagged chunks and changes the slots in place.
// ReadLinkSlots hands out copies of the fields, each with the offset of its bytes; StopLinkSlot
// uses that offset to write into the kept records. HasLinkNamed and DropIdleLinkSlots read the
// records afresh on each call, so they see earlier stops. Each function copes with a block that
// keeps no such records.
constexpr int32_t kSlotSize = 484;
// Offsets in a slot.
constexpr int32_t kBlockAt = 4, kRangeAt = 8, kKindAt = 40, kNameAt = 48, kActiveAt = 464, kOneBasedAt = 470;

// Copied byte by byte, since a chunk of odd length can leave the following ones unaligned.
int32_t Long(const unsigned char* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

}  // namespace

std::vector<LinkSlot> ReadLinkSlots(CBlock* block) {
    std::vector<LinkSlot> slots;
    auto* kept = static_cast<CKeptRecords*>(block->keptRecords);
    if (kept == nullptr || !kept->Has(kKeptAdvise)) return slots;
    Handle h = kept->parts[kKeptAdvise];
    const auto* p = reinterpret_cast<const unsigned char*>(*h);
    const int32_t size = GetHandleSize(h);
    // Walk the chunks as they stand; a short or unknown chunk ends the list.
    int32_t at = 0;
    while (at + 8 <= size) {
        const int32_t tag = Long(p + at), length = Long(p + at + 4);
        // A negative length would send the walk backwards, and the 64-bit sum keeps a huge one
        // from overflowing past the test.
        if (length < 0 || at + 8 + int64_t{length} > size) break;
        // Chunks with another tag, or too short for a slot, are stepped over by their length.
        if (tag == '*ADI' && length >= kSlotSize) {
            const unsigned char* s = p + at + 8;
            LinkSlot slot;
            slot.block = Long(s + kBlockAt);
            slot.firstRow = Long(s + kRangeAt);
            slot.firstColumn = Long(s + kRangeAt + 4);
            slot.lastRow = Long(s + kRangeAt + 8);
            slot.lastColumn = Long(s + kRangeAt + 12);
            slot.kind = Long(s + kKindAt);
            slot.itemName[0] = std::min<unsigned char>(s[kNameAt], 63);
            std::memcpy(slot.itemName + 1, s + kNameAt + 1, slot.itemName[0]);
            slot.active = s[kActiveAt];
            slot.oneBased = s[kOneBasedAt];
            // Points past the 8-byte tag and length, at the slot itself: a first chunk of 484
            // bytes has its slot at 8 and the next chunk at 492.
            slot.at = at + 8;
            slots.push_back(slot);
        }
        at += 8 + length;
    }
    return slots;
}

Boolean HasLinkNamed(CBlock* block, ConstStr255Param name) {
    for (const LinkSlot& slot : ReadLinkSlots(block))
        if (myCompare(slot.itemName, name, 31, false)) return true;
    return false;
}

// Only the kept bytes change; the caller's copy still shows its old kind and active flag, so read
// the slots again to see the stop.
void StopLinkSlot(CBlock* block, const LinkSlot& slot) {
    auto* kept = static_cast<CKeptRecords*>(block->keptRecords);
    if (kept == nullptr || !kept->Has(kKeptAdvise)) return;
    Handle h = kept->parts[kKeptAdvise];
    // The offset comes from an earlier read, so it is checked against the present size: all 484
    // bytes must still fit.
    if (slot.at < 0 || slot.at + kSlotSize > GetHandleSize(h)) return;
    unsigned char* s = reinterpret_cast<unsigned char*>(*h) + slot.at;
    const int32_t stopped = 0;
    std::memcpy(s + kKindAt, &stopped, 4);
    s[kActiveAt] = 0;
}

void DropIdleLinkSlots(CBlock* block) {
    auto* kept = static_cast<CKeptRecords*>(block->keptRecords);
    if (kept == nullptr || !kept->Has(kKeptAdvise)) return;
    // Only the active flag counts here, not the kind. One active slot keeps the whole part, since
    // the records are dropped together and not slot by slot.
    for (const LinkSlot& slot : ReadLinkSlots(block))
        if (slot.active != 0) return;
    kept->Drop(kKeptAdvise);
}

}  // namespace runtime
