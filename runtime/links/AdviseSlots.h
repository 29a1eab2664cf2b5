// runtime/links/AdviseSlots.h
#pragma once
// A block's hot links: its link list, kept as the bytes of the model file's records (a
// '*ADL' chunk with the 28-byte list, then one '*ADI' chunk of 484 bytes per slot), so
// that links written by any version are read, kept and written back unchanged. The link
// string names a linked dialog item or table range: "Item:#block:row:col:lastrow:lastcol:"
// with the block counted from 0 after "#", or from 1 without it.
#include <cstdint>
#include <memory>

#include "runtime/links/LinkStrings.h"
#include "toolbox/MacTypes.h"

class CBlock;
class CWorkSht;

namespace runtime {

constexpr int32_t kAdviseSlotSize = 484;
constexpr int32_t kAdviseListSize = 28;

enum AdviseKind : int32_t { kLinkStopped = 0, kLinkServer = 1, kLinkClient = 2 };

// One slot's fields, copied out of (or into) the stored bytes.
struct AdviseSlot {
    int32_t conversation = 0;
    int32_t block = 0;
    int32_t firstRow = 0, firstColumn = 0, lastRow = 0, lastColumn = 0;
    int32_t columns = 0, rows = 0, arrayNumber = 0, elementSize = 0;
    int32_t kind = 0;
    int32_t dataOffset = 0;
    Str63 itemName = {};
    Str255 linkString = {};
    Str31 application = {};
    Str63 topic = {};
    uint8_t active = 0;
    int32_t itemNumber = 0;
    uint8_t oneBased = 0;
    uint8_t globalArray = 0;
};

// The list: slot count, 0 when the block has none.
int32_t AdviseSlotCount(CBlock* block);
bool HasAdviseList(CBlock* block);
bool GetAdviseSlot(CBlock* block, int32_t index, AdviseSlot* slot);
void PutAdviseSlot(CBlock* block, int32_t index, const AdviseSlot& slot);

// The active slot with that conversation, block, item name (63 characters) and link
// string (255), or -1.
int32_t findMatch(CBlock* block, int32_t conversation, ConstStr255Param linkString, int32_t blockNumber,
                  ConstStr255Param itemName);
// The first active server slot with that link string, or -1; a string without "#" marks
// the slot one-based.
int32_t findServerMatch(CBlock* block, int32_t conversation, ConstStr255Param linkString);
int32_t findFirstEmpty(CBlock* block);

// While one lives, the slots of the block's list are reached where one look through the
// list found them (as long as the list keeps its size), and its active server slots by
// their link strings: going through every slot, or posting each one's change, costs one
// look through the list in all rather than one for each slot. Nothing else changes.
class AdviseSlotScope {
public:
    explicit AdviseSlotScope(CBlock* block);
    ~AdviseSlotScope();
    AdviseSlotScope(const AdviseSlotScope&) = delete;
    AdviseSlotScope& operator=(const AdviseSlotScope&) = delete;
    struct Lookup;

private:
    std::unique_ptr<Lookup> lookup_;
};

// Drops the stopped slots at the end of the block's list (a client slot stays, active or
// not: it is the user's link, tried again when the model is read), and the list once no
// slot is left, so that links that came and went leave nothing in the model's file. A
// slot that stays keeps its index, which block code may hold as a link number.
void DropStoppedSlotsAtEnd(CBlock* block);
// Enters a link on block `blockNumber` of the model `worksheet` (null: none): the slot's
// index, or -1 for no model, no block or a link that exists already.
int32_t FillAdviseSlot(CWorkSht* worksheet, int32_t conversation, ConstStr255Param linkString,
                       ConstStr255Param topic, int32_t blockNumber, ConstStr255Param itemName, int32_t firstRow,
                       int32_t firstColumn, int32_t lastRow, int32_t lastColumn, int32_t kind, int32_t itemNumber,
                       Boolean oneBased, CBlock** filled = nullptr);
// Frees the list when no slot is active; true when it survives. The list of a block whose
// name is item 115 of string list 500 (a block whose code makes its links itself) never
// survives: its links are ended and the list freed.
bool tryDeletingAdviseData(CBlock* block);
constexpr int16_t kMessagePartsList = 500;
constexpr int16_t kLinksNeverKeptText = 115;
bool LinksNeverKept(CBlock* block);

// The block of a model's worksheet by its number from 0 (one-based: from 1); null when
// there is none or it is no library block.
CBlock* LinkedBlock(CWorkSht* worksheet, int32_t blockNumber, bool oneBased);

}  // namespace runtime
