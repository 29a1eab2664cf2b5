// model/blocks/BlockClients.cpp
// The panes that show a block's dialog items elsewhere (its client list), the column
// widths it keeps for its data tables, its animation list, the hot links on its items,
// and the publish-and-subscribe calls it answers for compatibility.
#include <cstring>
#include <vector>

#include "framework/core/Failure.h"
#include "framework/views/CView.h"
#include "model/blocks/BlockDialogView.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/ErrorReporter.h"
#include "model/blocks/ServerPanes.h"
#include "model/blocktypes/BlockHeader.h"
#include "model/blocktypes/CVocab.h"
#include "model/blocktypes/VocabTables.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/RecordFile.h"
#include "model/worksheet/WorksheetView.h"
#include "shell/PStringOps.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"

namespace {
constexpr int32_t kEndOfList = -1;
// The low ten bits of a record's item field are its number: 0x405 masks to 5. Comparisons mask
// both sides, so the higher bits don't take part.
constexpr int16_t kItemNumberBits = 0x3FF;
constexpr int16_t kDataTableKind = 7;
constexpr int16_t kTextTableKind = 13;
constexpr int16_t kSectionCancelError = 122;

// Column width records: name (32 bytes), column count n, 6 reserved bytes, then n + 1
// widths.
constexpr int32_t kWidthName = 0;
constexpr int32_t kWidthCount = 32;
constexpr int32_t kWidthValues = 40;
// The size of a record with no columns: 40 bytes before the widths plus the 2 bytes of width slot
// 0.
constexpr int32_t kWidthFixed = 42;
constexpr int16_t kFirstColumnWidth = 33;
constexpr int16_t kWideFirstColumnWidth = 76;
constexpr int16_t kOtherColumnWidth = 76;
// A length byte and 31 characters fill the 32-byte name field exactly.
constexpr int16_t kNameLimit = 31;

// One pane of the client list. Records lie back to back in the serverList handle and are moved as
// raw bytes, so the struct must stay trivially copyable. The last record is an end marker with id
// kEndOfList and no pane.
struct ServerItem {
    int32_t id;
    int16_t item;
    int16_t kind;
    void* pane;
    void* owner;
};

// Counts panes from the handle's size, not by looking for the end record: a handle of three
// records holds two panes. A null list counts as empty, which lets callers loop without testing
// for it.
int32_t ItemCount(Handle list) {
    if (list == nullptr)
        return 0;
    int32_t n = GetHandleSize(list) / static_cast<int32_t>(sizeof(ServerItem));
    return n > 0 ? n - 1 : 0;   // less the end record
}

// The pointer goes straight into the handle's block, so it must be fetched again after anything
// that can resize or free the list.
ServerItem* Items(Handle list) { return reinterpret_cast<ServerItem*>(*list); }

// For 3 columns this gives 42 + 6 = 48 bytes: 40 before the widths, then the four widths of slots
// 0 to 3.
int32_t RecordSize(int16_t columns) { return kWidthFixed + 2 * columns; }

int16_t Columns(const unsigned char* record) { return static_cast<int16_t>(parm::Get16(record, kWidthCount)); }

// The byte offset of width record `index` (1-based), or -1 when there is no such whole
// record.
int32_t RecordAt(Handle widths, int32_t index) {
    const int32_t size = GetHandleSize(widths);
    int32_t at = 0;
    // Records differ in length, so finding one means walking over those before it. With records of
    // 2 and 3 columns (46 and 48 bytes), index 2 is found at offset 46. An index below 1 matches
    // nothing and ends in -1.
    for (int32_t i = 1; at + kWidthFixed <= size; ++i) {
        int16_t n = Columns(reinterpret_cast<unsigned char*>(*widths) + at);
        // A negative count or a record running past the handle's end stops the walk, which keeps
        // the step below positive and the callers' reads inside the handle.
        if (n < 0 || at + RecordSize(n) > size)
            return -1;
        if (i == index)
            return at;
        at += RecordSize(n);
    }
    return -1;
}
}  // namespace

// Appends a pane to the client list, just before the end record. There is no check for duplicates:
// a pane added twice gets two records, and GetServerIndex finds the first.
void CBlock::AddServerItem(CObject* pane, CObject* owner) {
    if (pane == nullptr)
        return;
    BlockDialogView& view = TheBlockDialogView();
    ServerItem record{};
    view.PaneItem(pane, &record.id, &record.item, &record.kind);
    record.pane = pane;
    record.owner = view.CloneOwner(pane, owner);
    // The first pane creates the list with its end record alone, so the code below can treat a new
    // list and an old one alike.
    if (serverList == nullptr) {
        ServerItem end{kEndOfList, 0, 0, nullptr, nullptr};
        serverList = NewHandle(sizeof end);
        if (serverList == nullptr)
            Failure(memFullErr, 0);
        std::memcpy(*serverList, &end, sizeof end);
    }
    const int32_t count = ItemCount(serverList);
    // Room for the panes already there, the new one and the end record: with two panes the list
    // grows from three records to four. The memory check must come before the writes, which would
    // otherwise run past a block that failed to grow.
    SetHandleSize(serverList, static_cast<int32_t>((count + 2) * sizeof(ServerItem)));
    FailMemError();
    ServerItem* items = Items(serverList);
    items[count + 1] = items[count];   // the end record moves up
    items[count] = record;
}

void CBlock::RemoveServerItem(CObject* pane) {
    int16_t index = GetServerIndex(pane);
    if (index < 0)
        return;
    const int32_t count = ItemCount(serverList);
    // When the last pane goes, the whole list is freed instead of being kept with just an end
    // record.
    if (count <= 1) {
        __ForgetHandle(serverList);
        return;
    }
    ServerItem* items = Items(serverList);
    // The move takes the end record along: with three panes and index 1, the two records moved are
    // the third pane and the end. The size is cut only afterwards, since the tail must still be
    // there to copy.
    std::memmove(items + index, items + index + 1, (count - index) * sizeof(ServerItem));
    SetHandleSize(serverList, static_cast<int32_t>(count * sizeof(ServerItem)));
}

int16_t CBlock::GetServerIndex(CObject* pane) {
    const int32_t count = ItemCount(serverList);
    for (int32_t i = 0; i < count; ++i)
        if (Items(serverList)[i].pane == pane)
            return static_cast<int16_t>(i);
    return -1;
}

// Returns a copy of the pane pointers, so a caller can walk it while the list itself changes. The
// copy doesn't keep the panes alive.
std::vector<CObject*> ServerPanes(const CBlock* block) {
    std::vector<CObject*> panes;
    if (block == nullptr) return panes;
    for (int32_t i = 0; i < ItemCount(block->serverList); ++i)
        panes.push_back(static_cast<CObject*>(Items(block->serverList)[i].pane));
    return panes;
}

// Sends a new value to the panes showing one item, except the pane in gActiveClonePane.
void CBlock::UpdatePaneList(int16_t item, void* value) {
    const int16_t number = static_cast<int16_t>(item & kItemNumberBits);
    // The panes are collected first: a refresh may change the list (a radio button
    // switching its group writes through the item action again).
    std::vector<void*> panes;
    for (int32_t i = 0; i < ItemCount(serverList); ++i) {
        const ServerItem& record = Items(serverList)[i];
        if ((record.item & kItemNumberBits) == number && record.pane != gActiveClonePane)
            panes.push_back(record.pane);
    }
    // An earlier refresh may have taken a later pane off the list, so each is looked up again
    // before its pointer is used.
    for (void* pane : panes)
        if (GetServerIndex(static_cast<CObject*>(pane)) >= 0)
            TheBlockDialogView().RefreshPane(pane, value);
}

void CBlock::HidePanes() {
    // The count is read once, so hiding a pane must not add or remove records; ShowPanes relies on
    // the same.
    const int32_t count = ItemCount(serverList);
    for (int32_t i = 0; i < count; ++i)
        TheBlockDialogView().HidePane(Items(serverList)[i].pane);
}

void CBlock::ShowPanes() {
    const int32_t count = ItemCount(serverList);
    for (int32_t i = 0; i < count; ++i)
        TheBlockDialogView().ShowPane(Items(serverList)[i].pane);
    // The cast gives null when there is no control pane or it isn't a CView, and then nothing more
    // is shown.
    if (auto* pane = dynamic_cast<CView*>(controlPane))
        pane->Show();
}

void CBlock::RefreshAllClients() {
    if (serverList == nullptr)
        return;
    // The handle is remembered to notice when a refresh frees or replaces the list: the walk then
    // stops, and the old handle is not touched again. Otherwise its saved state is put back, after
    // a failure too, so a lock that was already set stays set.
    Handle list = serverList;
    SignedByte state = HGetState(list);
    HLock(list);
    TRY {
        for (int32_t i = 0; serverList == list && i < ItemCount(list);) {
            // Kept to compare after the refresh. With panes A and B, if refreshing A removes it, B
            // slides to index 0 and the index must stay at 0, or B would be skipped.
            void* pane = Items(list)[i].pane;
            TheBlockDialogView().RefreshPaneValue(this, pane);
            // A refresh that removed its record leaves the walk where it is.
            if (serverList == list && i < ItemCount(list) && Items(list)[i].pane == pane)
                ++i;
        }
    } CATCH {
        if (serverList == list)
            HSetState(list, state);
    } ENDTRY
    if (serverList == list)
        HSetState(list, state);
}

void CBlock::UpdateAllTables() {
    // A run updates every block's tables after most of its phases: most blocks show none.
    if (openDoc == nullptr && serverList == nullptr)
        return;
    BlockDialogView& view = TheBlockDialogView();
    // Tables can show in two places: the block's own dialog, covered by this call, and the client
    // list, covered by the loop below.
    view.ForEachDialogPane(
        this,
        [](void* pane, int16_t kind, void*) {
            if (kind == kDataTableKind || kind == kTextTableKind)
                TheBlockDialogView().RedrawTable(pane);
        },
        nullptr);
    const int32_t count = ItemCount(serverList);
    for (int32_t i = 0; i < count; ++i) {
        const ServerItem& record = Items(serverList)[i];
        if (record.kind == kDataTableKind || record.kind == kTextTableKind)
            view.RedrawTable(record.pane);
    }
}

void CBlock::DisposePanes() {
    __ForgetObject(controlPane);
    DisposeClientPanes();
}

void CBlock::DisposeClientPanes() {
    // A pane leaves the list as it is disposed, so the walk always takes the first.
    while (ItemCount(serverList) > 0)
        DisposeServerPane(this, static_cast<CObject*>(Items(serverList)[0].pane));
    // Also frees a list that holds no pane but still has its end record.
    __ForgetHandle(serverList);
}

// Takes one pane off the block's list and disposes it. A pane that isn't listed is left alone.
// DisposeClientPanes depends on the record being removed here, or its loop would not end.
void DisposeServerPane(CBlock* block, CObject* pane) {
    const int16_t index = block->GetServerIndex(pane);
    if (index < 0)
        return;
    BlockDialogView& view = TheBlockDialogView();
    // Copied by value, because removing the record shifts or frees the memory it lies in. The
    // removal comes before the view calls, so code they run no longer finds this record in the
    // list.
    const ServerItem record = Items(block->serverList)[index];
    block->RemoveServerItem(pane);
    view.HidePane(record.pane);
    if (record.owner != nullptr)
        view.ForgetClone(record.owner, record.pane);
    view.DisposePane(record.pane, record.owner);
}

// Finds the width record kept under a table's name and returns its 1-based index, or 0 for none.
// The name is cut to 31 characters first, as SetDTColumnWidth cuts it before storing; a longer
// name would otherwise not match its own record.
int16_t CBlock::ColumnWidthRecord(ConstStr255Param tableName) const {
    if (columnWidths == nullptr)
        return 0;
    Str255 name;
    std::memcpy(name, tableName, tableName[0] + 1u);
    if (name[0] > kNameLimit)
        name[0] = kNameLimit;
    for (int32_t index = 1;; ++index) {
        const int32_t at = RecordAt(columnWidths, index);
        if (at < 0)
            return 0;
        const unsigned char* record = reinterpret_cast<unsigned char*>(*columnWidths) + at;
        if (myCompare(record + kWidthName, name, kNameLimit, false))
            return static_cast<int16_t>(index);
    }
}

// Returns the kept width of a column, or the pane's own default when there is no record, the
// column is out of range or the kept width isn't positive. The record is found by the index stored
// with the pane, not by name.
int16_t CBlock::GetDTColumnWidth(CObject* tablePane, int32_t, int16_t column) {
    BlockDialogView& view = TheBlockDialogView();
    BlockDialogView::TablePaneState table = view.TableState(tablePane);
    const int16_t fallback = column == 1 ? table.firstWidth : table.otherWidth;
    if (columnWidths == nullptr || table.record == 0)
        return fallback;
    int32_t at = RecordAt(columnWidths, table.record);
    if (at < 0)
        return fallback;
    unsigned char* record = reinterpret_cast<unsigned char*>(*columnWidths) + at;
    const int16_t n = Columns(record);
    if (table.columns == n) {
        // Slot 0 counts as a valid column, so n columns allow 0 through n. Column 2 is read at
        // byte 40 + 4 = 44.
        if (column < 0 || column > n)
            return fallback;
        // No width is ever set below 3: a 0 is the last column of a record made before
        // that column got a width, which would hide it.
        const int16_t kept = static_cast<int16_t>(parm::Get16(record, kWidthValues + 2 * column));
        return kept > 0 ? kept : fallback;
    }
    // The table's columns changed since the widths were kept: the record is forgotten.
    view.SetTableRecord(tablePane, 0);
    // Emptying the name stops the record from being found by the table's name, while its bytes
    // stay in place: deleting them would shift the later records and spoil the indices that other
    // panes hold.
    record[kWidthName] = 0;
    view.RefreshTable(tablePane);
    return fallback;
}

// Stores a width in the record that matches the table's name, or appends a new record filled with
// default widths. Without a pane the width is still kept, but no pane is linked to the record.
void CBlock::SetDTColumnWidth(CObject* tablePane, ConstStr255Param tableName, int16_t column, int16_t width,
                              Boolean flag) {
    BlockDialogView& view = TheBlockDialogView();
    if (columnWidths == nullptr) {
        // Starts empty, so the search below finds nothing and the new record is appended at offset
        // 0.
        columnWidths = NewHandle(0);
        if (columnWidths == nullptr)
            Failure(memFullErr, 0);
    }
    Str255 name;
    std::memcpy(name, tableName, tableName[0] + 1u);
    if (name[0] > kNameLimit)
        name[0] = kNameLimit;
    for (int32_t index = 1;; ++index) {
        int32_t at = RecordAt(columnWidths, index);
        if (at < 0)
            break;
        unsigned char* record = reinterpret_cast<unsigned char*>(*columnWidths) + at;
        if (!myCompare(record + kWidthName, name, kNameLimit, false))
            continue;
        const int16_t n = Columns(record);
        // An out-of-range column ends the call with nothing written; going on would append a
        // second record under the same name.
        if (column < 0 || column > n)
            return;
        parm::Put16(record, kWidthValues + 2 * column, width);
        view.RefreshDialog(this);
        if (tablePane != nullptr) {
            view.RefreshTableClones(tablePane);
            // Linking the pane to the record's index is what lets GetDTColumnWidth find these
            // widths later.
            view.SetTableRecord(tablePane, static_cast<int16_t>(index));
        }
        return;
    }

    int16_t n;
    // A new record needs the table's column count. A pane supplies it directly; without one it
    // comes from the table's entry in the vocabulary's MSTA resource, and if there is no such
    // entry no record is made.
    if (tablePane != nullptr) {
        n = view.TableState(tablePane).columns;
    } else {
        Handle msta = itsVocab != nullptr ? itsVocab->Res(kVocabMSTA) : nullptr;
        const unsigned char* item = nullptr;
        int32_t offset = 0;
        int16_t number = 0, position = 0;
        if (msta == nullptr || GetMstaNameOffset(msta, name, &item, &offset, &number, &position) < 0 ||
            item == nullptr)
            return;
        n = static_cast<int16_t>(MstaColumns(item) + 1);
    }
    if (n < 0)
        return;
    // The old end of the handle is where the new record starts. The block may move as it grows, so
    // the record pointer is taken only after the resize.
    const int32_t start = GetHandleSize(columnWidths);
    SetHandleSize(columnWidths, start + RecordSize(n));
    FailMemError();
    unsigned char* record = reinterpret_cast<unsigned char*>(*columnWidths) + start;
    // Clears the reserved bytes, the rest of the name field and width slot 0, which the default
    // widths below don't set.
    std::memset(record, 0, static_cast<size_t>(RecordSize(n)));
    std::memcpy(record + kWidthName, name, name[0] + 1u);
    parm::Put16(record, kWidthCount, n);
    if (n >= 1)
        parm::Put16(record, kWidthValues + 2, flag ? kWideFirstColumnWidth : kFirstColumnWidth);
    // The last column too: a width of 0 would leave it undrawn, out of reach in the dialog.
    for (int16_t c = 2; c <= n; ++c)
        parm::Put16(record, kWidthValues + 2 * c, kOtherColumnWidth);
    // Written last so that it replaces the default. For n = 3, column 2, width 50 and flag off,
    // slots 0 to 3 end as 0, 33, 50, 76.
    if (column >= 0 && column <= n)
        parm::Put16(record, kWidthValues + 2 * column, width);
    view.RefreshDialog(this);
    if (tablePane != nullptr) {
        // Counts the whole records; the new one was appended last, so the count is also its
        // 1-based index.
        int32_t index = 0;
        while (RecordAt(columnWidths, index + 1) >= 0) ++index;
        view.RefreshTableClones(tablePane);
        view.SetTableRecord(tablePane, static_cast<int16_t>(index));
        view.RefreshTableBounds(tablePane);
    }
}

// Rebuilds the animation list from the block type's resources. Without a vocabulary the present
// list stays as it is.
void CBlock::BuildAnimationList() {
    if (itsVocab == nullptr)
        return;
    WorksheetView& view = TheWorksheetView();
    CObject* fresh = nullptr;
    Handle header = itsVocab->blockHeader;
    Handle mobj = itsVocab->Res(kVocabMOBJ);
    // The size is tested before the flag byte is read, since a shorter header has no such byte.
    if (header != nullptr && GetHandleSize(header) > parm::kHasAnimation && (*header)[parm::kHasAnimation] == 1 &&
        mobj != nullptr) {
        LoadResource(mobj);
        Point corner{0, 0};
        const Point* iconCorner = nullptr;
        Handle pict = itsVocab->Res(kVocabPICT);
        if (pict != nullptr) {
            LoadResource(pict);
            // Ten bytes are the size word and the 8-byte frame. With a missing or shorter picture,
            // iconCorner stays null and the list is made without a corner.
            if (*pict != nullptr && GetHandleSize(pict) >= 10) {
                Rect frame;
                std::memcpy(&frame, *pict + 2, sizeof frame);   // picFrame after the size word
                corner = Point{frame.top, frame.left};
                iconCorner = &corner;
            }
        }
        fresh = view.MakeAnimationList(this, mobj, iconCorner);
        // An empty list is dropped, so a block with nothing to animate ends with a null drawList.
        if (fresh != nullptr && view.DrawListCount(fresh) == 0) {
            view.DisposeDrawList(fresh);
            fresh = nullptr;
        }
    }
    // With equal counts the old list object is kept and takes over the changed rectangles, so
    // pointers to it stay good. With different counts, or no new list, the old one is disposed and
    // replaced below, possibly by null.
    if (drawList != nullptr && fresh != nullptr && view.DrawListCount(drawList) == view.DrawListCount(fresh)) {
        view.TakeChangedRects(drawList, fresh);
        view.DisposeDrawList(fresh);
        return;
    }
    if (drawList != nullptr)
        view.DisposeDrawList(drawList);
    drawList = fresh;
}

void CBlock::checkLink(ConstStr255Param itemName) {
    // The link list lives with the block's records as they are stored.
    const auto* kept = static_cast<const CKeptRecords*>(keptRecords);
    // Blocks without kept link records return here, before the view is asked.
    if (kept == nullptr || !kept->Has(kKeptAdvise))
        return;
    TheBlockDialogView().CheckLink(this, itemName);
}

// globalIndex counts only for the block whose number is in oldGlobalIndex; other numbers get 0.
int32_t CBlock::GetCorrectPaneIndex(int32_t blockNumber) {
    return oldGlobalIndex == blockNumber ? globalIndex : 0;
}

// Cancels nothing itself: it just posts error 122, with no text.
void CBlock::sectionCancel() { postError(kSectionCancelError, nullptr); }
