// model/blocks/MstaAction.cpp
#include "model/blocks/MstaAction.h"

#include <cstring>

#include "blockcall/Trampoline.h"
#include "model/blocks/CBlock.h"
#include "model/blocktypes/CVocab.h"
#include "model/blocktypes/VocabTables.h"
#include "blockcall/ErrorContext.h"
#include "model/blocks/BlockDialogView.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"

namespace {

// Carries a changed dialog value to the places that show or depend on it. CallMstaAction packs
// item and kind into a word and enters __mstaAction, which unpacks it. With the dialog open the
// item's pane is refreshed; with it closed a radio button's group is cleared directly in the
// block's data. Then links are checked for the kinds that have them, and the pane list is updated
// in either case. TableCellOfValue stands apart and is arithmetic on addresses alone.
constexpr int32_t kTitleRows = 1;
constexpr int32_t kRowNumberColumns = 1;
constexpr int32_t kRadioGroupOffset = 1;   // byte 1 of an item record

// The block type's item list, loaded; null when it has none.
Handle ItemList(CBlock* block) {
    if (block == nullptr || block->itsVocab == nullptr) return nullptr;
    Handle msta = block->itsVocab->Res(kVocabMSTA);
    // A resource handle can exist while its data is not in memory, which shows as a null master
    // pointer. The load may fail, so the pointer is tested again before the list is handed out.
    if (msta != nullptr && *msta == nullptr) LoadResource(msta);
    return msta != nullptr && *msta != nullptr ? msta : nullptr;
}

// Keeps a handle locked for a scope and restores its state afterwards.
class LockedHandle {
public:
    // The state is read before HLock changes it, so a handle that was already locked stays locked
    // when the scope ends.
    explicit LockedHandle(Handle h) : h_(h), state_(HGetState(h)) { HLock(h); }
    ~LockedHandle() { HSetState(h_, state_); }
    LockedHandle(const LockedHandle&) = delete;
    LockedHandle& operator=(const LockedHandle&) = delete;

private:
    Handle h_;
    SignedByte state_;
};

// The kind of item `item`'s record, with its radio group cleared when it is a radio
// button switched on; 0 when the record is missing.
int16_t ClosedDialogRadioGroup(CBlock* block, int16_t item, Ptr value) {
    Handle msta = ItemList(block);
    if (msta == nullptr) return 0;
    // record points into the list's block, so the block must not move while ButtonCreate walks the
    // same list.
    LockedHandle lock(msta);
    const unsigned char* record = nullptr;
    if (GetMstaItem(msta, item, &record, nullptr, nullptr) == 0) return 0;
    int16_t on;
    std::memcpy(&on, value, 2);
    // Only a button switched on clears its group; storing 0 into a button leaves the others as
    // they are.
    if (record[0] == kMstaRadio && on != 0) ButtonCreate(msta, value, record);
    return record[0];
}

void CheckLinks(CBlock* block, int16_t item) {
    BlockDialogView& view = TheBlockDialogView();
    if (!view.HasLinks(block)) return;
    Handle msta = ItemList(block);
    if (msta == nullptr) return;
    const unsigned char* record = nullptr;
    if (GetMstaItem(msta, item, &record, nullptr, nullptr) == 0) return;
    Str255 name;   // a copy: the link code may move the list
    // The name is a length byte followed by its characters, hence the extra 1: a name of 5
    // characters copies 6 bytes.
    std::memcpy(name, record + kMstaNameOffset, record[kMstaNameOffset] + 1u);
    view.CheckLink(block, name);
}

}  // namespace

void __mstaAction(uint32_t word, Ptr value) {
    if (myEveryRa4 == 0) return;
    const auto item = static_cast<int16_t>(word & kMstaActionItemMask);
    // For item 5 of kind 3 the word is 3 * 1024 + 5 = 3077, which gives back 5 from the low ten
    // bits and 3 here.
    const auto kind = static_cast<int16_t>((word >> kMstaActionKindShift) & kMstaActionKindMask);
    CBlock* block = CurrentBlock();
    if (block == nullptr || value == nullptr) return;
    BlockDialogView& view = TheBlockDialogView();

    int16_t recordKind = 0;
    if (view.DialogOpen(block)) {
        UpdateDlgPane(view.FindItemPane(block, item), value);
    } else if (kind == 0 || kind == kMstaRadio) {
        // An unknown kind (0) has to be read from the item's record; the result also lets a table
        // stored without its kind reach the link check.
        recordKind = ClosedDialogRadioGroup(block, item, value);
    }
    // Tables advise their links from their panes as well; a table stored into while its
    // dialog is closed has no pane, so its kind alone also asks for the check.
    const bool linked = kind == kMstaNumber || kind == kMstaText || kind == kMstaDataTable ||
                        kind == kMstaTextTable || recordKind == kMstaDataTable || recordKind == kMstaTextTable;
    if (linked) CheckLinks(block, item);
    view.UpdatePaneList(block, item, value);
}

void CallMstaAction(int32_t item, int32_t kind, void* value) {
    __mstaAction(MstaActionWord(static_cast<int16_t>(item), static_cast<int16_t>(kind)), static_cast<Ptr>(value));
}

void UpdateDlgPane(void* pane, void* value) {
    if (pane == nullptr || pane == gActiveClonePane) return;
    TheBlockDialogView().RefreshPane(pane, value);
}

void ButtonCreate(Handle msta, Ptr value, const unsigned char* record) {
    CBlock* block = CurrentBlock();
    Handle data = block != nullptr ? block->DataHandle(0) : nullptr;
    if (msta == nullptr || *msta == nullptr || data == nullptr || *data == nullptr || value == nullptr) return;
    const int64_t size = GetHandleSize(data);
    int32_t dialogStart = 0;
    if (size < 4) return;
    std::memcpy(&dialogStart, *data, 4);

    // value may point into the very data the loop clears, so the button's own setting is saved
    // first and put back last.
    int16_t kept;
    std::memcpy(&kept, value, 2);
    const uint8_t group = record[kRadioGroupOffset];
    const int16_t count = GetMstaNumItems(msta);
    const int16_t off = 0;
    int64_t at = dialogStart;
    for (int16_t position = 1; position <= count; ++position) {
        const unsigned char* r = nullptr;
        if (GetMstaItem(msta, static_cast<int16_t>(-position), &r, nullptr, nullptr) == 0) break;
        if (r[0] == kMstaRadio && r[kRadioGroupOffset] == group && at >= 0 && at + 2 <= size)
            std::memcpy(*data + at, &off, 2);
        // Records hold no offsets: an item's place is dialogStart plus the sizes of all records
        // before it, so items of other kinds and groups must be added too.
        at += MstaDataSize(r);
    }
    std::memcpy(value, &kept, 2);
}

Boolean TableCellOfValue(const void* base, const void* value, int32_t cellSize, int32_t totalColumns,
                         int32_t* row, int32_t* column) {
    const int32_t dataColumns = totalColumns - kRowNumberColumns;
    const auto offset = static_cast<const char*>(value) - static_cast<const char*>(base);
    if (cellSize <= 0 || dataColumns <= 0 || offset < 0) return false;
    // With cells of 8 bytes and 4 columns in the pane there are 3 data columns; offset 40 is index
    // 5, which gives row 5 / 3 + 2 = 3 and column 5 % 3 + 2 = 4.
    const int64_t index = offset / cellSize;
    *row = static_cast<int32_t>(index / dataColumns + 1 + kTitleRows);
    *column = static_cast<int32_t>(index % dataColumns + 1 + kRowNumberColumns);
    return true;
}
