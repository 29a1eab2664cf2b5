// dialogs/DialogRecords.cpp
#include "dialogs/DialogRecords.h"

#include <algorithm>
#include <cstring>

#include "framework/core/Failure.h"
#include "model/blocks/CBlock.h"
#include "model/blocktypes/CVocab.h"
#include "model/blocktypes/VocabTables.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"

namespace {

// Checks a block type's item list and item records before panes are built from them, and reads
// single entries and stored strings. CheckDialogRecords walks both tables and raises a failure at
// the first entry that passes its handle's end or the block's dialog values. The reading functions
// report a missing entry through their result instead of failing. BlockDitl and BlockMsta supply
// the handles, loaded again if they were purged; pointers into them hold only until the memory
// moves.
constexpr int16_t kMaxNameLength = 31;
constexpr int32_t kDitlFixed = 14;          // reserved 4, rectangle 8, type, length
constexpr int32_t kDitlTypeOffset = 12;
constexpr int32_t kDitlLengthOffset = 13;

// Copies the bytes because a field may start at an odd address.
int16_t Read16(const unsigned char* p) {
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// Does not return, so the code after each check can count on the condition having held.
[[noreturn]] void Damaged(DamagedDialog reason) { Failure(kDamagedDialogError, DamagedDialogMessage(reason)); }

Handle Loaded(CBlock* block, VocabRes which) {
    if (block == nullptr || block->itsVocab == nullptr) return nullptr;
    Handle h = block->itsVocab->Res(which);
    // A purged resource keeps its handle but has a null master pointer. If loading does not bring
    // the data back, the caller gets null, the same as for a type without the table.
    if (h != nullptr && *h == nullptr) LoadResource(h);
    return h != nullptr && *h != nullptr ? h : nullptr;
}

}  // namespace

int32_t DamagedDialogMessage(DamagedDialog reason) {
    // The high word is the list number less 1024 and the low word the index: list 1060 with reason
    // 1 gives 36 * 65536 + 1 = 2359297.
    return (kDamagedDialogList - 1024) * 65536 + reason;
}

int16_t DitlCount(Handle ditl) {
    if (ditl == nullptr || *ditl == nullptr || GetHandleSize(ditl) < 2) return 0;
    // The list stores its count less one: a stored 2 means three items, a stored -1 none. A stored
    // value below -1 comes out negative, which CheckDialogRecords refuses.
    return static_cast<int16_t>(Read16(reinterpret_cast<const unsigned char*>(*ditl)) + 1);
}

void CheckDialogRecords(Handle ditl, Handle msta, CBlock* block) {
    // The item list: every counted item lies whole inside the handle.
    const int16_t items = DitlCount(ditl);
    if (items < 0) Damaged(kDamagedItemList);
    for (int16_t i = 1; i <= items; ++i) {
        int32_t length = 0;
        GetDitl(ditl, i, &length);
        if (length == 0) Damaged(kDamagedItemList);
    }
    // A type without records is accepted once its item list has passed.
    if (msta == nullptr || *msta == nullptr) return;

    // The records: the count is walked against the handle's size, record by record.
    const int32_t size = GetHandleSize(msta);
    if (size < kMstaFirstRecord) Damaged(kDamagedRecordCount);
    const unsigned char* base = reinterpret_cast<const unsigned char*>(*msta);
    const int16_t count = Read16(base + kMstaCountOffset);
    if (count < 0) Damaged(kDamagedRecordCount);

    // Without a block the limit stays out of reach, and the value check below does not fire.
    int64_t limit = INT64_MAX;   // bytes of dialog values the block's data holds
    if (block != nullptr) {
        Handle data = block->DataHandle(0);
        const int32_t start = DialogValuesStart(block);
        if (data == nullptr || *data == nullptr || start < 0) Damaged(kDamagedValueOffset);
        // The smaller of the declared size and what the handle really holds: a dialogSize of 200,
        // a handle of 180 bytes and a start of 40 give 140.
        limit = std::min<int64_t>(block->dialogSize, int64_t{GetHandleSize(data)} - start);
    }
    int32_t at = kMstaFirstRecord;
    int64_t offset = 0;
    for (int16_t i = 0; i < count; ++i) {
        // The order matters: the name's length byte must lie inside the table before it is read,
        // and be in range before the whole record is measured.
        if (at + kMstaNameOffset + 1 > size) Damaged(kDamagedRecordCount);
        const unsigned char* record = base + at;
        if (record[kMstaNameOffset] > kMaxNameLength) Damaged(kDamagedRecordName);
        if (at + ItemRecordLength(record) > size) Damaged(kDamagedRecordCount);
        const int16_t item = GetMstaDItem(record);
        if (item < 1 || item > items) Damaged(kDamagedRecordItem);
        if ((record[0] == kMstaDataTable || record[0] == kMstaTextTable) &&
            (MstaRows(record) == 0 || MstaColumns(record) == 0))
            Damaged(kDamagedTableShape);
        // Values follow each other in record order, so the running sum is where this record's
        // value ends. With a limit of 10, three 4-byte values reach 4, 8 and then 12, and the
        // third fails.
        offset += MstaDataSize(record);
        if (offset > limit) Damaged(kDamagedValueOffset);
        at += ItemRecordLength(record);
    }
}

bool ReadDitlEntry(Handle ditl, int16_t n, DitlEntry* entry) {
    int32_t length = 0;
    const unsigned char* item = GetDitl(ditl, n, &length);
    if (length == 0) return false;
    entry->box.top = Read16(item + 4);
    entry->box.left = Read16(item + 6);
    entry->box.bottom = Read16(item + 8);
    entry->box.right = Read16(item + 10);
    entry->type = item[kDitlTypeOffset];
    // The stated length is cut to what the item has left: an item of 20 bytes has 6 after the
    // fixed 14, so a stated 9 becomes 6.
    const int32_t textLength = std::min<int32_t>(item[kDitlLengthOffset], length - kDitlFixed);
    entry->text[0] = static_cast<unsigned char>(std::max<int32_t>(textLength, 0));
    std::memcpy(entry->text + 1, item + kDitlFixed, entry->text[0]);
    return true;
}

void ReadStoredText(const unsigned char* at, int32_t storage, Str255 text) {
    text[0] = 0;
    if (at == nullptr || storage < 1) return;
    // The storage includes the length byte: a field of 8 bytes holds at most 7 characters, so a
    // stored length of 20 is read as 7.
    const int32_t length = std::min<int32_t>({at[0], storage - 1, 255});
    text[0] = static_cast<unsigned char>(length);
    std::memcpy(text + 1, at + 1, length);
}

void WriteStoredText(unsigned char* at, int32_t storage, ConstStr255Param text) {
    if (at == nullptr || storage < 1) return;
    const int32_t length = std::min<int32_t>({text[0], storage - 1, 255});
    at[0] = static_cast<unsigned char>(length);
    // Bytes behind the new text keep their old contents; the length byte alone marks the end.
    std::memcpy(at + 1, text + 1, length);
}

int32_t ItemValueOffset(Handle msta, int16_t item, const unsigned char** record) {
    int32_t offset = 0;
    const unsigned char* found = nullptr;
    // The answer is -1 and not 0, because 0 is the offset of the first value. The caller's record
    // pointer is left untouched in that case.
    if (GetMstaItem(msta, item, &found, nullptr, &offset) == 0) return -1;
    if (record != nullptr) *record = found;
    return offset;
}

int32_t DialogValuesStart(CBlock* block) {
    Handle data = block != nullptr ? block->DataHandle(0) : nullptr;
    if (data == nullptr || *data == nullptr || GetHandleSize(data) < 4) return -1;
    int32_t start;
    std::memcpy(&start, *data, 4);
    // A start equal to the handle's size is accepted and means that no values follow.
    return start >= 0 && start <= GetHandleSize(data) ? start : -1;
}

Handle BlockDitl(CBlock* block) { return Loaded(block, kVocabDITL); }
Handle BlockMsta(CBlock* block) { return Loaded(block, kVocabMSTA); }
