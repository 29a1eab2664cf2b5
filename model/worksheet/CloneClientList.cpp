// model/worksheet/CloneClientList.cpp
#include "model/worksheet/CloneClientList.h"

#include <cstring>
#include <unordered_map>

#include "framework/core/Failure.h"
#include "model/worksheet/RecordFile.h"
#include "toolbox/memory/Memory.h"

namespace {

// Header fields.
constexpr int32_t kMagicAt = 0, kCountAt = 4, kNameCountAt = 8, kNamesAt = 12;
// Record fields.
constexpr int32_t kBlockAt = 0, kItemAt = 4, kRecordAt = 6, kKindAt = 8, kNameAt = 10, kTabAt = 12,
                  kCreatedAt = 14, kRectAt = 18, kPaneAt = 26;
// Several calls pass record indexes as int16_t, so the count stops where that type does: appending
// to a full list fails, and IsSoundCloneList rejects a larger stored count.
constexpr int32_t kMaxRecords = 32767;

// The stored live-pane field is 32 bits wide; it holds a key into this table, so that a
// record can name its pane on any machine. Keys are never reused while the program runs,
// and a key stays while any list (an undo task's among them) may still hold it.
std::unordered_map<int32_t, CObject*>& LivePanes() {
    static std::unordered_map<int32_t, CObject*> panes;
    return panes;
}

// Finds a pane's key by searching the table, and gives a pane not met before the next number,
// starting at 1. Key 0 is kept for "no pane" and never enters the table.
int32_t KeyOf(CObject* pane) {
    static int32_t next = 0;
    if (pane == nullptr) return 0;
    for (const auto& [key, p] : LivePanes())
        if (p == pane) return key;
    LivePanes()[++next] = pane;
    return next;
}

// A key this run has not handed out, 0 included, answers null.
CObject* PaneOf(int32_t key) {
    auto found = LivePanes().find(key);
    return found == LivePanes().end() ? nullptr : found->second;
}

uint8_t* Bytes(Handle list) { return reinterpret_cast<uint8_t*>(*list); }
int32_t CloneClientListGet32(Handle list, int32_t at) { return stored::Get32(Bytes(list), at); }
void CloneClientListPut32(Handle list, int32_t at, int32_t v) { stored::Put32(Bytes(list), at, v); }
int16_t CloneClientListGet16(const uint8_t* p, int32_t at) { int16_t v; std::memcpy(&v, p + at, 2); return v; }
void CloneClientListPut16(uint8_t* p, int32_t at, int16_t v) { std::memcpy(p + at, &v, 2); }
// Record 2, for example, starts at 16 + 2 * 38 = 92. The index is not checked here, so callers
// bound it first.
int32_t RecordAt(int32_t index) { return kCloneHeaderSize + index * kCloneRecordSize; }

// Resizing may move the block the handle points to. Any pointer taken from Bytes before this call
// is stale afterwards, which is why callers ask for Bytes(h) again.
void Grow(Handle list, int32_t size) {
    SetHandleSize(list, size);
    FailMemError();
}

}  // namespace

int32_t GetClientCount(Handle list) { return list == nullptr ? 0 : CloneClientListGet32(list, kCountAt); }

int32_t GetClientSize(Handle list) { return list == nullptr ? 0 : GetHandleSize(list); }

// When the index is refused `rec` is left untouched, so callers must test the answer or know the
// index is in range. The stored key becomes a pane pointer through the table.
bool GetClientRecord(Handle list, int32_t index, CloneClientRec* rec) {
    if (index < 0 || index >= GetClientCount(list)) return false;
    const uint8_t* r = Bytes(list) + RecordAt(index);
    rec->blockIndex = stored::Get32(r, kBlockAt);
    rec->item = CloneClientListGet16(r, kItemAt);
    rec->record = CloneClientListGet16(r, kRecordAt);
    rec->kind = CloneClientListGet16(r, kKindAt);
    rec->nameIndex = CloneClientListGet16(r, kNameAt);
    rec->tab = CloneClientListGet16(r, kTabAt);
    rec->created = static_cast<uint32_t>(stored::Get32(r, kCreatedAt));
    rec->rect = Rect{CloneClientListGet16(r, kRectAt), CloneClientListGet16(r, kRectAt + 2), CloneClientListGet16(r, kRectAt + 4), CloneClientListGet16(r, kRectAt + 6)};
    rec->pane = PaneOf(stored::Get32(r, kPaneAt));
    return true;
}

// An index at or past the stored count is ignored without an error, so a new record can only be
// written after the count has been raised.
void PutClientRecord(Handle list, int32_t index, const CloneClientRec& rec) {
    if (index < 0 || index >= GetClientCount(list)) return;
    uint8_t* r = Bytes(list) + RecordAt(index);
    // The fields end at byte 30 of the 38; clearing the whole record first keeps the remaining
    // eight bytes zero.
    std::memset(r, 0, kCloneRecordSize);
    stored::Put32(r, kBlockAt, rec.blockIndex);
    CloneClientListPut16(r, kItemAt, rec.item);
    CloneClientListPut16(r, kRecordAt, rec.record);
    CloneClientListPut16(r, kKindAt, rec.kind);
    CloneClientListPut16(r, kNameAt, rec.nameIndex);
    CloneClientListPut16(r, kTabAt, rec.tab);
    stored::Put32(r, kCreatedAt, static_cast<int32_t>(rec.created));
    // The rectangle is stored as top, left, bottom, right, the order in which GetClientRecord
    // reads it.
    CloneClientListPut16(r, kRectAt, rec.rect.top);
    CloneClientListPut16(r, kRectAt + 2, rec.rect.left);
    CloneClientListPut16(r, kRectAt + 4, rec.rect.bottom);
    CloneClientListPut16(r, kRectAt + 6, rec.rect.right);
    stored::Put32(r, kPaneAt, KeyOf(rec.pane));
}

// Makes room between the last record and the name slots, then adds the name, if any, at the end of
// the handle. Without a name, the caller's `rec.nameIndex` is stored as it is.
int16_t AppendClientRecord(Handle* list, const CloneClientRec& rec, ConstStr255Param name) {
    if (*list == nullptr) {
        Handle fresh = NewHandleClear(kCloneHeaderSize);
        if (fresh == nullptr) Failure(memFullErr, 0);
        CloneClientListPut32(fresh, kMagicAt, kCloneListMagic);
        // With no records yet, the names would begin right after the header.
        CloneClientListPut32(fresh, kNamesAt, kCloneHeaderSize);
        *list = fresh;
    }
    Handle h = *list;
    const int32_t count = GetClientCount(h);
    if (count >= kMaxRecords) Failure(memFullErr, 0);
    const int32_t names = CloneClientListGet32(h, kNamesAt);
    const int32_t oldSize = GetHandleSize(h);
    // With one record and one name, the names start at 54 and the handle has 310 bytes. It grows
    // to 348 and the 256 name bytes move up to 92, leaving 54 to 91 for the new record.
    Grow(h, oldSize + kCloneRecordSize);
    // The names move up to make room for the record.
    std::memmove(Bytes(h) + names + kCloneRecordSize, Bytes(h) + names, static_cast<size_t>(oldSize - names));
    // The count rises before PutClientRecord runs below, because that call drops an index outside
    // the count.
    CloneClientListPut32(h, kCountAt, count + 1);
    CloneClientListPut32(h, kNamesAt, names + kCloneRecordSize);
    CloneClientRec stored = rec;
    if (name != nullptr) {
        // The old name count is the index of the new slot: a list with two names puts the third in
        // slot 2.
        const int32_t slot = CloneClientListGet32(h, kNameCountAt);
        const int32_t size = GetHandleSize(h);
        Grow(h, size + kCloneNameSize);
        std::memset(Bytes(h) + size, 0, kCloneNameSize);
        std::memcpy(Bytes(h) + size, name, name[0] + 1u);
        CloneClientListPut32(h, kNameCountAt, slot + 1);
        stored.nameIndex = static_cast<int16_t>(slot);
    }
    PutClientRecord(h, count, stored);
    return static_cast<int16_t>(count);
}

void RemoveClientItem(Handle* list, int16_t index) {
    Handle h = *list;
    const int32_t count = GetClientCount(h);
    if (index < 0 || index >= count) return;
    // A list is never left with zero records by a removal: the handle goes and the owner's
    // reference becomes null.
    if (count == 1) {
        DisposeHandle(h);
        *list = nullptr;
        return;
    }
    CloneClientRec gone;
    GetClientRecord(h, index, &gone);
    int32_t size = GetHandleSize(h);
    // The name slot first: later slots close the gap and the records that used them
    // follow.
    const int32_t nameCount = CloneClientListGet32(h, kNameCountAt);
    if (gone.nameIndex >= 0 && gone.nameIndex < nameCount) {
        const int32_t slot = CloneClientListGet32(h, kNamesAt) + gone.nameIndex * kCloneNameSize;
        std::memmove(Bytes(h) + slot, Bytes(h) + slot + kCloneNameSize, static_cast<size_t>(size - slot - kCloneNameSize));
        size -= kCloneNameSize;
        CloneClientListPut32(h, kNameCountAt, nameCount - 1);
        // Taking out slot 1 turns name indexes 2 and 3 into 1 and 2, while index 0 and the -1 of
        // unnamed records stay.
        for (int32_t i = 0; i < count; ++i) {
            uint8_t* r = Bytes(h) + RecordAt(i);
            if (CloneClientListGet16(r, kNameAt) > gone.nameIndex) CloneClientListPut16(r, kNameAt, static_cast<int16_t>(CloneClientListGet16(r, kNameAt) - 1));
        }
    }
    const int32_t at = RecordAt(index);
    // `size` already leaves out the removed name slot, so this moves just the later records and
    // the remaining names down by 38 bytes.
    std::memmove(Bytes(h) + at, Bytes(h) + at + kCloneRecordSize, static_cast<size_t>(size - at - kCloneRecordSize));
    size -= kCloneRecordSize;
    CloneClientListPut32(h, kCountAt, count - 1);
    CloneClientListPut32(h, kNamesAt, CloneClientListGet32(h, kNamesAt) - kCloneRecordSize);
    // The handle shrinks last, since the bytes beyond the new size are lost and the moves above
    // still read them.
    SetHandleSize(h, size);
}

int16_t GetClientIndex(Handle list, const CObject* pane) {
    // Records without a live pane resolve to null, so a null `pane` would otherwise match the
    // first of them.
    if (pane == nullptr) return -1;
    const int32_t count = GetClientCount(list);
    for (int32_t i = 0; i < count; ++i)
        if (PaneOf(stored::Get32(Bytes(list) + RecordAt(i), kPaneAt)) == pane) return static_cast<int16_t>(i);
    return -1;
}

int32_t GetCloneString(Handle list, int32_t index, Str255 name) {
    CloneClientRec rec;
    // The record test comes first, so a null list is turned away before its name count is read.
    if (!GetClientRecord(list, index, &rec) || rec.nameIndex < 0 || rec.nameIndex >= CloneClientListGet32(list, kNameCountAt))
        return -1;
    const uint8_t* slot = Bytes(list) + CloneClientListGet32(list, kNamesAt) + rec.nameIndex * kCloneNameSize;
    std::memcpy(name, slot, slot[0] + 1u);
    return rec.nameIndex;
}

void SetCloneString(Handle list, int32_t index, ConstStr255Param name) {
    CloneClientRec rec;
    if (!GetClientRecord(list, index, &rec) || rec.nameIndex < 0 || rec.nameIndex >= CloneClientListGet32(list, kNameCountAt))
        return;
    // The slot is overwritten in place and the list keeps its size. Characters of a longer old
    // name may remain behind the new one, but the length byte hides them.
    uint8_t* slot = Bytes(list) + CloneClientListGet32(list, kNamesAt) + rec.nameIndex * kCloneNameSize;
    std::memcpy(slot, name, name[0] + 1u);
}

int32_t NameClientRecord(Handle list, int32_t index, ConstStr255Param name) {
    CloneClientRec rec;
    if (!GetClientRecord(list, index, &rec)) return -1;
    const int32_t nameCount = CloneClientListGet32(list, kNameCountAt);
    // A name already there is kept and `name` is ignored; SetCloneString is the call that replaces
    // it.
    if (rec.nameIndex >= 0 && rec.nameIndex < nameCount) return rec.nameIndex;
    const int32_t size = GetHandleSize(list);
    Grow(list, size + kCloneNameSize);
    std::memset(Bytes(list) + size, 0, kCloneNameSize);
    std::memcpy(Bytes(list) + size, name, name[0] + 1u);
    CloneClientListPut32(list, kNameCountAt, nameCount + 1);
    rec.nameIndex = static_cast<int16_t>(nameCount);
    PutClientRecord(list, index, rec);
    return rec.nameIndex;
}

// The destination is passed by value, so the caller must keep the returned handle, above all when
// it started as null. `source` has to be another list, because its count is read again on each
// pass.
Handle AppendClientLists(Handle destination, Handle source) {
    for (int32_t i = 0; i < GetClientCount(source); ++i) {
        CloneClientRec rec;
        GetClientRecord(source, i, &rec);
        Str255 name;
        const bool named = GetCloneString(source, i, name) >= 0;
        // Slot numbers of the source mean nothing in the destination. A named record gets the next
        // free slot there, for example slot 3 in a list with three names; an unnamed one stays at
        // -1.
        rec.nameIndex = -1;
        AppendClientRecord(&destination, rec, named ? name : nullptr);
    }
    return destination;
}

// The record stays in place with its name, rectangle and stamp, so the indexes of the other
// records do not shift.
void ForgetClientPane(Handle list, const CObject* pane) {
    const int16_t index = GetClientIndex(list, pane);
    if (index < 0) return;
    CloneClientRec rec;
    GetClientRecord(list, index, &rec);
    rec.blockIndex = 0;
    rec.item = 0;
    rec.kind = 0;
    rec.pane = nullptr;
    PutClientRecord(list, index, rec);
}

void ClearClientPanes(Handle list) {
    for (int32_t i = 0; i < GetClientCount(list); ++i) stored::Put32(Bytes(list) + RecordAt(i), kPaneAt, 0);
}

bool IsSoundCloneList(const uint8_t* bytes, int32_t size) {
    if (bytes == nullptr || size < kCloneHeaderSize || stored::Get32(bytes, kMagicAt) != kCloneListMagic) return false;
    // The counts may be damaged, so the sums are done in 64 bits, where a huge name count times
    // 256 cannot wrap round and seem to fit.
    const int64_t count = stored::Get32(bytes, kCountAt);
    const int64_t names = stored::Get32(bytes, kNameCountAt);
    const int64_t namesAt = stored::Get32(bytes, kNamesAt);
    if (count < 0 || count > kMaxRecords || names < 0 || namesAt != kCloneHeaderSize + count * kCloneRecordSize)
        return false;
    // One record with one name needs 16 + 38 + 256 = 310 bytes. Extra bytes at the end are
    // accepted.
    return namesAt + names * kCloneNameSize <= size;
}

Handle CloneListFromBytes(const uint8_t* bytes, int32_t size) {
    if (!IsSoundCloneList(bytes, size)) FailDamagedRecord();
    Handle list = NewHandle(size);
    if (list == nullptr) Failure(memFullErr, 0);
    std::memcpy(*list, bytes, static_cast<size_t>(size));
    // A pane key in foreign bytes could equal one handed out in this run and name an unrelated
    // pane.
    ClearClientPanes(list);
    return list;
}
