// runtime/links/AdviseSlots.cpp
#include "runtime/links/AdviseSlots.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/core/CKorvanArray.h"
#include "model/blocks/CBlock.h"
#include "model/blocktypes/CVocab.h"
#include "model/blocktypes/VocabTables.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/RecordFile.h"
#include "runtime/arrays/TableLinks.h"
#include "runtime/links/DDELinks.h"
#include "shell/PStringOps.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"

namespace runtime {

namespace {

// Offsets in a slot.
enum : int32_t {
    // The layout is fixed by position: the texts take 64, 256, 32 and 64 bytes, each with its
    // length byte first, and end at 464. The item number at 466 is not aligned to 4 bytes.
    // GetAdviseSlot and PutAdviseSlot must use the same offsets and sizes.
    kConvAt = 0, kBlockAt = 4, kFirstRowAt = 8, kFirstColAt = 12, kLastRowAt = 16, kLastColAt = 20,
    kColumnsAt = 24, kRowsAt = 28, kArrayAt = 32, kElementAt = 36, kKindAt = 40, kDataOffsetAt = 44,
    kItemNameAt = 48, kLinkAt = 112, kApplicationAt = 368, kTopicAt = 400, kActiveAt = 464,
    kItemNumberAt = 466, kOneBasedAt = 470, kGlobalAt = 471,
};

// Copies the bytes instead of casting the pointer, as a position such as 466 need not be aligned
// for an int32_t.
int32_t Get(const uint8_t* p, int32_t at) {
    int32_t v;
    std::memcpy(&v, p + at, 4);
    return v;
}
void Put(uint8_t* p, int32_t at, int32_t v) { std::memcpy(p + at, &v, 4); }

// Cuts the stored length to what the field can hold, so a length byte of 200 in a 64-byte field
// gives 63 characters and the next field is not read. `out` needs `room` bytes.
void GetText(const uint8_t* p, int32_t at, int32_t room, unsigned char* out) {
    const int32_t length = std::min<int32_t>(p[at], room - 1);
    out[0] = static_cast<unsigned char>(length);
    std::memcpy(out + 1, p + at + 1, static_cast<size_t>(length));
}
// Clears the whole field first, so nothing of a longer earlier text stays behind the new one. Text
// beyond room - 1 characters is cut.
void PutText(uint8_t* p, int32_t at, int32_t room, ConstStr255Param text) {
    std::memset(p + at, 0, static_cast<size_t>(room));
    const int32_t length = std::min<int32_t>(text[0], room - 1);
    p[at] = static_cast<uint8_t>(length);
    std::memcpy(p + at + 1, text + 1, static_cast<size_t>(length));
}

// The handle still belongs to the block's kept records, so callers must not dispose of it. Null
// means that the block has no advise list.
Handle ListBytes(CBlock* block) {
    auto* kept = static_cast<CKeptRecords*>(block != nullptr ? block->keptRecords : nullptr);
    return kept != nullptr && kept->Has(kKeptAdvise) ? kept->parts[kKeptAdvise] : nullptr;
}

// Where each slot's bytes start in the kept part; the list header first (-1 when its chunk
// is missing).
struct Layout {
    int32_t header = -1;
    // A slot's index in the calls below is its position here. The offsets point past the chunk's
    // 8-byte head.
    std::vector<int32_t> slots;
};

// The bytes are a row of chunks, each a 4-byte tag, a 4-byte length and the data. With a header
// chunk of length L at the start, the header data is at 8, the next chunk at 8 + L and a slot in
// it at 16 + L. Chunks with other tags, or too short for their tag, are stepped over.
Layout Walk(Handle h) {
    Layout layout;
    if (h == nullptr) return layout;
    const auto* p = reinterpret_cast<const uint8_t*>(*h);
    const int32_t size = GetHandleSize(h);
    int32_t at = 0;
    while (at + 8 <= size) {
        const int32_t tag = Get(p, at), length = Get(p, at + 4);
        // Ends the walk at a damaged or cut-off chunk and keeps what was found before it. The sum
        // is made in 64 bits, since a huge length could overflow 32.
        if (length < 0 || at + 8 + int64_t{length} > size) break;
        if (tag == '*ADL' && length >= 4 && layout.header < 0) layout.header = at + 8;
        else if (tag == '*ADI' && length >= kAdviseSlotSize) layout.slots.push_back(at + 8);
        at += 8 + length;
    }
    return layout;
}

// The first four bytes of the header's data hold the number of slots, which has to be brought up
// to date after a slot is appended.
void SetCount(Handle h, const Layout& layout) {
    if (layout.header >= 0) Put(reinterpret_cast<uint8_t*>(*h), layout.header, static_cast<int32_t>(layout.slots.size()));
}

// A stored text equals `text` as myCompare sees it, on `limit` characters.
bool SameStored(const uint8_t* p, int32_t at, int32_t room, ConstStr255Param text, int16_t limit) {
    Str255 stored;
    GetText(p, at, room, stored);
    return myCompare(stored, text, limit, false);
}

// The cheap tests come first: the link text is copied out and compared just for an active server
// slot whose link has the same length.
bool IsServerSlotFor(const uint8_t* p, ConstStr255Param linkString) {
    return p[kActiveAt] != 0 && Get(p, kKindAt) == kLinkServer && p[kLinkAt] == linkString[0] &&
           SameStored(p, kLinkAt, 256, linkString, 255);
}

// A link string with ASCII letters in lower case: equal strings as myCompare sees them
// mostly share it (accented letters of two cases do not, and are found by looking).
std::string FoldedLink(const unsigned char* text) {
    std::string out(reinterpret_cast<const char*>(text + 1), text[0]);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}

}  // namespace

// What an open AdviseSlotScope remembers of one block's list, so that repeated searches need not
// walk it again. The lookups of nested scopes form a chain through `outer`.
struct AdviseSlotScope::Lookup {
    CBlock* block = nullptr;
    Handle h = nullptr;
    // Handle and size together show whether the list has changed. Slots rewritten in place alter
    // neither, so the offsets in `layout` still hold.
    int32_t size = 0;
    Layout layout;
    // The server index is built at the first findServerMatch within the scope, not when the scope
    // opens.
    bool indexed = false;
    std::unordered_map<std::string, int32_t> servers;   // folded link string: first active server slot
    // Not owned: the lookup belongs to the scope that was open before this one.
    Lookup* outer = nullptr;
};

namespace {

// Points into the lookup owned by the innermost open scope. It is a plain shared pointer without a
// lock, so scopes and searches must stay on one thread.
AdviseSlotScope::Lookup* sInnermost = nullptr;

// The open lookup of the block's list while the list is as it found it; null otherwise.
AdviseSlotScope::Lookup* LookupOf(CBlock* block, Handle h) {
    // The innermost lookup for the block decides: if it no longer fits the list, null is the
    // answer even when an outer scope has the same block.
    for (AdviseSlotScope::Lookup* l = sInnermost; l != nullptr; l = l->outer)
        if (l->block == block) return l->h == h && l->size == GetHandleSize(h) ? l : nullptr;
    return nullptr;
}

// Where the slots of `h` stand: as the open lookup found them, or walked now into `scratch`.
const Layout& LayoutOf(CBlock* block, Handle h, Layout& scratch) {
    // The reference returned may be to `scratch`, which must therefore outlive its use.
    if (AdviseSlotScope::Lookup* l = LookupOf(block, h)) return l->layout;
    scratch = Walk(h);
    return scratch;
}

}  // namespace

// Records the list as it is now and goes to the head of the chain. A block without a list gets an
// empty layout.
AdviseSlotScope::AdviseSlotScope(CBlock* block) : lookup_(std::make_unique<Lookup>()) {
    lookup_->block = block;
    lookup_->h = ListBytes(block);
    lookup_->size = lookup_->h != nullptr ? GetHandleSize(lookup_->h) : 0;
    lookup_->layout = Walk(lookup_->h);
    lookup_->outer = sInnermost;
    sInnermost = lookup_.get();
}

// Puts back the lookup that was innermost when this scope opened, so scopes opened later must
// already be gone.
AdviseSlotScope::~AdviseSlotScope() {
    // Scopes end in the order they began.
    sInnermost = lookup_->outer;
}

// Walks the list anew on each call, even inside an open scope.
int32_t AdviseSlotCount(CBlock* block) { return static_cast<int32_t>(Walk(ListBytes(block)).slots.size()); }

bool HasAdviseList(CBlock* block) { return ListBytes(block) != nullptr; }

// Indexes start at 0. For one out of range the answer is false and *slot stays as it was.
bool GetAdviseSlot(CBlock* block, int32_t index, AdviseSlot* slot) {
    Handle h = ListBytes(block);
    Layout scratch;
    const Layout& layout = LayoutOf(block, h, scratch);
    if (index < 0 || index >= static_cast<int32_t>(layout.slots.size())) return false;
    // Points straight into the handle's memory, so it holds only until the handle is resized.
    const uint8_t* p = reinterpret_cast<const uint8_t*>(*h) + layout.slots[static_cast<size_t>(index)];
    *slot = AdviseSlot{};
    slot->conversation = Get(p, kConvAt);
    slot->block = Get(p, kBlockAt);
    slot->firstRow = Get(p, kFirstRowAt);
    slot->firstColumn = Get(p, kFirstColAt);
    slot->lastRow = Get(p, kLastRowAt);
    slot->lastColumn = Get(p, kLastColAt);
    slot->columns = Get(p, kColumnsAt);
    slot->rows = Get(p, kRowsAt);
    slot->arrayNumber = Get(p, kArrayAt);
    slot->elementSize = Get(p, kElementAt);
    slot->kind = Get(p, kKindAt);
    slot->dataOffset = Get(p, kDataOffsetAt);
    GetText(p, kItemNameAt, 64, slot->itemName);
    GetText(p, kLinkAt, 256, slot->linkString);
    GetText(p, kApplicationAt, 32, slot->application);
    GetText(p, kTopicAt, 64, slot->topic);
    slot->active = p[kActiveAt];
    slot->itemNumber = Get(p, kItemNumberAt);
    slot->oneBased = p[kOneBasedAt];
    slot->globalArray = p[kGlobalAt];
    return true;
}

// Overwrites an existing slot and never adds one; an index out of range is ignored. The list keeps
// its size, so an open lookup stays in use, though its server index may now be out of date, which
// findServerMatch allows for.
void PutAdviseSlot(CBlock* block, int32_t index, const AdviseSlot& slot) {
    Handle h = ListBytes(block);
    Layout scratch;
    const Layout& layout = LayoutOf(block, h, scratch);
    if (index < 0 || index >= static_cast<int32_t>(layout.slots.size())) return;
    uint8_t* p = reinterpret_cast<uint8_t*>(*h) + layout.slots[static_cast<size_t>(index)];
    Put(p, kConvAt, slot.conversation);
    Put(p, kBlockAt, slot.block);
    Put(p, kFirstRowAt, slot.firstRow);
    Put(p, kFirstColAt, slot.firstColumn);
    Put(p, kLastRowAt, slot.lastRow);
    Put(p, kLastColAt, slot.lastColumn);
    Put(p, kColumnsAt, slot.columns);
    Put(p, kRowsAt, slot.rows);
    Put(p, kArrayAt, slot.arrayNumber);
    Put(p, kElementAt, slot.elementSize);
    Put(p, kKindAt, slot.kind);
    Put(p, kDataOffsetAt, slot.dataOffset);
    PutText(p, kItemNameAt, 64, slot.itemName);
    PutText(p, kLinkAt, 256, slot.linkString);
    PutText(p, kApplicationAt, 32, slot.application);
    PutText(p, kTopicAt, 64, slot.topic);
    p[kActiveAt] = slot.active;
    Put(p, kItemNumberAt, slot.itemNumber);
    p[kOneBasedAt] = slot.oneBased;
    p[kGlobalAt] = slot.globalArray;
}

// The slots are compared where they are stored: one look through the list for each call.

int32_t findMatch(CBlock* block, int32_t conversation, ConstStr255Param linkString, int32_t blockNumber,
                  ConstStr255Param itemName) {
    Handle h = ListBytes(block);
    if (h == nullptr) return -1;
    Layout scratch;
    const Layout& layout = LayoutOf(block, h, scratch);
    for (size_t i = 0; i < layout.slots.size(); ++i) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(*h) + layout.slots[i];
        // All five must agree, and the numbers are compared before the two texts, which have to be
        // copied out first.
        if (p[kActiveAt] != 0 && Get(p, kConvAt) == conversation && Get(p, kBlockAt) == blockNumber &&
            SameStored(p, kItemNameAt, 64, itemName, 63) && SameStored(p, kLinkAt, 256, linkString, 255))
            return static_cast<int32_t>(i);
    }
    return -1;
}

// The conversation is not used: a server slot is found by its link string alone. Inside an open
// scope the index is tried first, otherwise the slots are searched in order. A find may also
// change the slot, as the end of the function shows.
int32_t findServerMatch(CBlock* block, int32_t, ConstStr255Param linkString) {
    Handle h = ListBytes(block);
    if (h == nullptr) return -1;
    Layout scratch;
    const Layout& layout = LayoutOf(block, h, scratch);
    const auto slotAt = [&](size_t i) { return reinterpret_cast<uint8_t*>(*h) + layout.slots[i]; };
    int32_t index = -1;
    if (AdviseSlotScope::Lookup* lookup = LookupOf(block, h)) {
        if (!lookup->indexed) {
            for (size_t i = 0; i < layout.slots.size(); ++i) {
                const uint8_t* p = slotAt(i);
                if (p[kActiveAt] == 0 || Get(p, kKindAt) != kLinkServer) continue;
                Str255 link;
                GetText(p, kLinkAt, 256, link);
                // emplace keeps the first entry for a key. If slots 2 and 5 serve the same link,
                // the index gives 2, as a search from the front would.
                lookup->servers.emplace(FoldedLink(link), static_cast<int32_t>(i));
            }
            lookup->indexed = true;
        }
        // A slot changed since is not in the index, or no longer what it says: then look.
        const auto found = lookup->servers.find(FoldedLink(linkString));
        if (found != lookup->servers.end() && IsServerSlotFor(slotAt(static_cast<size_t>(found->second)), linkString))
            index = found->second;
    }
    // Runs when the index gave nothing, or when no lookup is open.
    for (size_t i = 0; index < 0 && i < layout.slots.size(); ++i)
        if (IsServerSlotFor(slotAt(i), linkString)) index = static_cast<int32_t>(i);
    // A link string without '#' marks the slot found as one-based, directly in the stored bytes;
    // one with '#' leaves the mark as it is.
    if (index >= 0 &&
        std::find(linkString + 1, linkString + 1 + linkString[0], '#') == linkString + 1 + linkString[0])
        slotAt(static_cast<size_t>(index))[kOneBasedAt] = 1;
    return index;
}

// Answers -1 both for a missing list and for one with no free slot, so FillAdviseSlot asks
// HasAdviseList first.
int32_t findFirstEmpty(CBlock* block) {
    Handle h = ListBytes(block);
    if (h == nullptr) return -1;
    Layout scratch;
    const Layout& layout = LayoutOf(block, h, scratch);
    for (size_t i = 0; i < layout.slots.size(); ++i)
        if (reinterpret_cast<const uint8_t*>(*h)[layout.slots[i] + kActiveAt] == 0) return static_cast<int32_t>(i);
    return -1;
}

// Cuts from the end only, because removing a slot in the middle would shift the indexes of those
// after it. With slots active, stopped, stopped, all of server kind, the last two go and slot 0
// stays.
void DropStoppedSlotsAtEnd(CBlock* block) {
    Handle h = ListBytes(block);
    if (h == nullptr) return;
    const Layout layout = Walk(h);
    const auto* bytes = reinterpret_cast<const uint8_t*>(*h);
    int32_t end = GetHandleSize(h);
    size_t kept = layout.slots.size();
    for (; kept > 0; --kept) {
        const int32_t at = layout.slots[kept - 1];
        // The length stands 4 bytes before the slot's data, so the sum is where its chunk ends. A
        // client slot is kept even when stopped.
        const uint8_t* p = bytes + at;
        // Another record after the slot stays as it was written, and so does the slot.
        if (at + Get(bytes, at - 4) != end || p[kActiveAt] != 0 || Get(p, kKindAt) == kLinkClient) break;
        end = at - 8;
    }
    if (kept == layout.slots.size()) return;
    // The whole part goes only if the header chunk comes first and nothing but it would remain;
    // otherwise other records in the part would be lost with it.
    if (kept == 0 && layout.header == 8 && end == layout.header + Get(bytes, 4)) {
        static_cast<CKeptRecords*>(block->keptRecords)->Drop(kKeptAdvise);
        return;
    }
    SetHandleSize(h, end);
    // The handle is dereferenced again, as resizing may have moved its memory. SetCount would not
    // do here, since the layout still lists the slots cut off.
    if (layout.header >= 0) Put(reinterpret_cast<uint8_t*>(*h), layout.header, static_cast<int32_t>(kept));
}

CBlock* LinkedBlock(CWorkSht* worksheet, int32_t blockNumber, bool oneBased) {
    if (worksheet == nullptr || worksheet->globalBlocks == nullptr) return nullptr;
    // NthItem counts from 1, so number 4 is item 4 when one-based and item 5 otherwise.
    const int32_t index = oneBased ? blockNumber : blockNumber + 1;
    if (index < 1 || index > worksheet->globalBlocks->GetNumItems()) return nullptr;
    auto* obj = static_cast<CWorkShtObj*>(worksheet->globalBlocks->NthItem(index));
    if (obj == nullptr || obj->objKind != kObjLibraryBlock) return nullptr;
    return static_cast<CBlock*>(obj);
}

// Answers the index of the slot now active, or -1 when the number names no library block or an
// active slot already has this link. On -1 nothing is written and *filled is not set.
int32_t FillAdviseSlot(CWorkSht* worksheet, int32_t conversation, ConstStr255Param linkString,
                       ConstStr255Param topic, int32_t blockNumber, ConstStr255Param itemName, int32_t firstRow,
                       int32_t firstColumn, int32_t lastRow, int32_t lastColumn, int32_t kind, int32_t itemNumber,
                       Boolean oneBased, CBlock** filled) {
    CBlock* block = LinkedBlock(worksheet, blockNumber, oneBased);
    if (block == nullptr) return -1;
    int32_t index;
    if (!HasAdviseList(block)) {
        CKeptRecords* kept = KeptRecordsOf(block->keptRecords);
        std::vector<uint8_t> header(kAdviseListSize, 0);
        // The count is 1 at once, for the empty slot appended right after the header.
        Put(header.data(), 0, 1);
        kept->AppendChunk(kKeptAdvise, '*ADL', header);
        kept->AppendChunk(kKeptAdvise, '*ADI', std::vector<uint8_t>(kAdviseSlotSize, 0));
        index = 0;
    } else {
        if (findMatch(block, conversation, linkString, blockNumber, itemName) >= 0) return -1;
        // A stopped slot is used again before the list grows, and the other slots keep their
        // indexes.
        index = findFirstEmpty(block);
        if (index < 0) {
            CKeptRecords* kept = KeptRecordsOf(block->keptRecords);
            kept->AppendChunk(kKeptAdvise, '*ADI', std::vector<uint8_t>(kAdviseSlotSize, 0));
            Handle h = ListBytes(block);
            // The list has just grown, so its handle is fetched and walked again. The new slot is
            // the last one.
            const Layout layout = Walk(h);
            SetCount(h, layout);
            index = static_cast<int32_t>(layout.slots.size()) - 1;
        }
    }
    AdviseSlot s;
    // Starts from the stored slot, so fields not set below, such as application and topic, keep
    // what it held; in a newly added slot they are zero.
    GetAdviseSlot(block, index, &s);
    std::memcpy(s.linkString, linkString, linkString[0] + 1u);
    std::memcpy(s.itemName, itemName, std::min<int>(itemName[0], 63) + 1u);
    // The copy brought the original length byte along. For a name of 80 characters, 63 were copied
    // and the length is corrected from 80 to 63.
    s.itemName[0] = static_cast<unsigned char>(std::min<int>(itemName[0], 63));
    s.block = blockNumber;
    s.conversation = conversation;
    s.active = 1;
    s.firstRow = firstRow;
    s.firstColumn = firstColumn;
    s.lastRow = lastRow;
    s.lastColumn = lastColumn;
    s.kind = kind;
    s.itemNumber = itemNumber;
    s.oneBased = oneBased ? 1 : 0;
    (void)topic;
    // A table item: how its cells lie, from its dialog record or from the array it shows.
    if (block->itsVocab != nullptr) {
        if (Handle msta = block->itsVocab->Res(kVocabMSTA)) {
            // Makes sure that the resource's data is in memory before it is searched for the item.
            LoadResource(msta);
            const unsigned char* record = nullptr;
            int32_t dataOffset = 0;
            int16_t number = 0, position = 0;
            const int16_t itemKind = GetMstaNameOffset(msta, itemName, &record, &dataOffset, &number, &position);
            if ((itemKind == kMstaDataTable || itemKind == kMstaTextTable) && record != nullptr) {
                s.columns = MstaColumns(record) + 1;
                s.rows = MstaRows(record) + 1;
                s.arrayNumber = 0;
                s.elementSize = 16;
                s.dataOffset = dataOffset;
                s.globalArray = 0;
                const std::vector<TableLink> links = ReadTableLinks(block);
                const int32_t link = FindTableLink(links, itemName);
                // A table linked to an array takes its size, element size and array number from
                // the link instead of the dialog record, and the offset into the dialog data goes
                // back to 0.
                if (link >= 0) {
                    const TableLink& t = links[static_cast<size_t>(link)];
                    s.arrayNumber = t.array;
                    s.elementSize = t.elementSize;
                    s.rows = t.rows;
                    s.columns = t.columns;
                    s.globalArray = t.global;
                    s.dataOffset = 0;
                }
            }
        }
    }
    // Up to here the changes were made in the copy; this stores them all, the active mark
    // included.
    PutAdviseSlot(block, index, s);
    if (filled != nullptr) *filled = block;
    return index;
}

// True for a block whose name equals the text in the program's string list exactly, letter case
// included. An empty text matches no block, not even one without a name.
bool LinksNeverKept(CBlock* block) {
    Str255 kept, name;
    GetIndString(kept, kMessagePartsList, kLinksNeverKeptText);
    if (block == nullptr || kept[0] == 0) return false;
    block->GetName(name);
    return name[0] == kept[0] && std::memcmp(name + 1, kept + 1, kept[0]) == 0;
}

// True means that the list stays because at least one slot is active; false means that the block
// had no list or that its links were dropped.
bool tryDeletingAdviseData(CBlock* block) {
    if (!HasAdviseList(block)) return false;
    if (LinksNeverKept(block)) {
        // Its code makes its links anew: those of the file are never restored, and live
        // ones end at both ends rather than being left without a slot.
        deleteAdviseBlock(block);
        return false;
    }
    Handle h = ListBytes(block);
    for (int32_t at : Walk(h).slots)
        if (reinterpret_cast<const uint8_t*>(*h)[at + kActiveAt] != 0) return true;
    // No slot is active, so the whole part goes, stopped client slots included, unlike in
    // DropStoppedSlotsAtEnd.
    static_cast<CKeptRecords*>(block->keptRecords)->Drop(kKeptAdvise);
    return false;
}

}  // namespace runtime
