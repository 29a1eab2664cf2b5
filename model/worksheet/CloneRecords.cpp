// model/worksheet/CloneRecords.cpp
#include "model/worksheet/CloneRecords.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "framework/controls/CScrollIntercept.h"
#include "framework/core/CKorvanArray.h"
#include "framework/core/CList.h"
#include "framework/core/Failure.h"
#include "framework/views/CPane.h"
#include "framework/views/CPaneBorder.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CWorkShtObj.h"
#include "model/worksheet/RecordFile.h"
#include "shell/ByteOrder.h"
#include "shell/CKorvanFile.h"
#include "shell/ScrapItems.h"
#include "shell/ScrapReader.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Carries clone lists between worksheets, model files and the scrap. Writing and copying either
// take the list given or build a fresh one from the panes of selected blocks, and store it with
// its pane keys zeroed. Reading and pasting check the tag, then bring the bytes into the current
// layout through ConvertClientToV4, which leaves the records without live panes.
// RelinkAllClientPanes works on such records, giving them the block indexes of the objects now
// present. Pane names come from a replaceable view, and this queue holds worksheets whose clones
// are still to be finished.
std::vector<SavedClients>* gSavedClientLists = nullptr;

namespace {

// One name slot's bytes.
struct Str255Holder {
    unsigned char bytes[kCloneNameSize];
};

// The default view, so that TheCloneRecordView has an object to answer even before another is set.
CloneRecordView sCloneRecordsHeadless;
CloneRecordView* sView = &sCloneRecordsHeadless;

constexpr int32_t kClipTag = 'CLPN';
// A copied clone is drawn clipped to its frame grown by this much, room for its border.
constexpr int16_t kCopyDrawMargin = 10;
// The older layouts: version 3 has a 12-byte header and 24-byte records, version 2 no
// header and 20-byte records ended by a record whose identity is this.
constexpr int32_t kV3Header = 12, kV3Record = 24, kV2Record = 20, kV2End = 0x3FF;
// Separates the two older layouts by their first long. Version 3 starts with a record count, at
// most 0x7FFF; version 2 starts with a packed identity, which for block 1 is already 1 << 15 =
// 32768.
constexpr int32_t kV3Limit = 0x7FFF;

int32_t At32(const uint8_t* p, int32_t at) { return stored::Get32(p, at); }

// Undoes the shift of a parked pane: left -31980 and right -31900 become 20 and 100. A right edge
// of exactly -100 counts as unparked and stays.
Rect Unparked(Rect r) {
    if (r.right < kParkedRight) {
        r.left = static_cast<int16_t>(r.left + kParkShift);
        r.right = static_cast<int16_t>(r.right + kParkShift);
    }
    return r;
}

// A record of an older layout from its packed identity: block index above bit 15, the
// kind in bits 10 to 14, the item in the low 10 bits.
CloneClientRec FromIdentity(int32_t identity, uint32_t created, const Rect& rect) {
    CloneClientRec rec;
    // Unsigned, so that the shifts bring in zeros. Identity 102407 is 3 * 32768 + 4 * 1024 + 7:
    // block 3, kind 4, item 7.
    const auto id = static_cast<uint32_t>(identity);
    rec.blockIndex = static_cast<int32_t>(id >> 15);
    rec.item = static_cast<int16_t>(id & 0x3FF);
    rec.kind = static_cast<int16_t>((id >> 10) & 0x1F);
    // The older layouts carry no item-record number, so it is marked as not known yet.
    rec.record = 0;
    rec.created = created;
    rec.rect = rect;
    return rec;
}

}  // namespace

namespace {

// Replaces the bytes of `list` by a current-layout list of `records` and `names`.
void Refill(Handle list, const std::vector<CloneClientRec>& records, const std::vector<Str255Holder>& names) {
    const auto count = static_cast<int32_t>(records.size());
    const auto nameCount = static_cast<int32_t>(names.size());
    const int32_t size = kCloneHeaderSize + count * kCloneRecordSize + nameCount * kCloneNameSize;
    // This overwrites what the list held, so `records` and `names` must not depend on its bytes;
    // the converters parse a separate copy.
    SetHandleSize(list, size);
    FailMemError();
    auto* p = reinterpret_cast<uint8_t*>(*list);
    std::memset(p, 0, static_cast<size_t>(size));
    stored::Put32(p, 0, kCloneListMagic);
    // The count has to be in place before the loop below, as PutClientRecord ignores indexes
    // outside it.
    stored::Put32(p, 4, count);
    stored::Put32(p, 8, nameCount);
    stored::Put32(p, 12, kCloneHeaderSize + count * kCloneRecordSize);
    for (int32_t i = 0; i < count; ++i) PutClientRecord(list, i, records[static_cast<size_t>(i)]);
    // Fetched again after the calls, so the copy does not rely on the block having stayed where it
    // was.
    p = reinterpret_cast<uint8_t*>(*list);
    for (int32_t k = 0; k < nameCount; ++k)
        std::memcpy(p + kCloneHeaderSize + count * kCloneRecordSize + k * kCloneNameSize,
                    names[static_cast<size_t>(k)].bytes, kCloneNameSize);
}

void ConvertV3(Handle list, const std::vector<uint8_t>& bytes) {
    const auto size = static_cast<int32_t>(bytes.size());
    const uint8_t* p = bytes.data();
    const int32_t count = At32(p, 0);
    std::vector<CloneClientRec> records;
    std::vector<Str255Holder> names;
    // An empty old list becomes a current-layout list of just the 16-byte header.
    if (count < 1) {
        Refill(list, records, names);
        return;
    }
    // A list holding only the end mark of the oldest layout reads as a count here.
    if (count == kV2End && size == kV2Record) {
        // The mark 0x3FF is 1023, and 1023 records would never fit in 20 bytes, so the exact size
        // settles which layout it is.
        Refill(list, records, names);
        return;
    }
    // Two records, for instance, need 12 + 2 * 24 = 60 bytes.
    if (size < kV3Header || static_cast<int64_t>(kV3Header) + static_cast<int64_t>(count) * kV3Record > size)
        FailDamagedRecord();
    int32_t nameCount = At32(p, 4);
    const int32_t namesAt = At32(p, 8);
    int16_t highest = -1;
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* r = p + kV3Header + i * kV3Record;
        const int32_t nameAndTab = At32(r, 4);
        CloneClientRec rec = FromIdentity(At32(r, 0), static_cast<uint32_t>(At32(r, 8)), Unparked(stored::GetRect(r, 12)));
        // The low 16 bits are the name index, where 0xFFFF becomes -1 for no name, and the top 8
        // bits are the tab. 0x02000005 gives name 5 on tab 2.
        rec.nameIndex = static_cast<int16_t>(nameAndTab & 0xFFFF);
        rec.tab = static_cast<int16_t>((static_cast<uint32_t>(nameAndTab) >> 24) & 0xFF);
        highest = std::max(highest, rec.nameIndex);
        records.push_back(rec);
    }
    // Names that the count does not cover, or that lie past the list's bytes, are all
    // dropped; the clones stay.
    const bool namesFit = nameCount >= 0 && namesAt >= 0 &&
                          static_cast<int64_t>(namesAt) + static_cast<int64_t>(nameCount) * kCloneNameSize <= size;
    // The highest index used must lie below the count: index 2 needs three names. If no record has
    // a name, `highest` is -1 and a count of 0 passes.
    if (nameCount <= highest || !namesFit) {
        for (CloneClientRec& rec : records) rec.nameIndex = -1;
        nameCount = 0;
    }
    for (int32_t k = 0; k < nameCount; ++k) {
        Str255Holder slot;
        // Whole slots are copied in their old order, so the name indexes in the records still
        // hold.
        std::memcpy(slot.bytes, p + namesAt + k * kCloneNameSize, kCloneNameSize);
        names.push_back(slot);
    }
    Refill(list, records, names);
}

void ConvertV2(Handle list, const std::vector<uint8_t>& bytes) {
    const auto size = static_cast<int32_t>(bytes.size());
    std::vector<CloneClientRec> records;
    // Stops at the end mark or, without one, at the last whole record; a shorter remainder is
    // ignored. These records have no names or tabs and keep the defaults -1 and 0.
    for (int32_t at = 0; at + kV2Record <= size; at += kV2Record) {
        const uint8_t* r = bytes.data() + at;
        if (At32(r, 0) == kV2End) break;
        records.push_back(FromIdentity(At32(r, 0), static_cast<uint32_t>(At32(r, 4)), stored::GetRect(r, 8)));
    }
    Refill(list, records, {});
}

}  // namespace

CloneRecordView& TheCloneRecordView() { return *sView; }
// Only the address is kept, so the view must live until another is set or ResetCloneRecordView is
// called.
void SetCloneRecordView(CloneRecordView& view) { sView = &view; }
void ResetCloneRecordView() { sView = &sCloneRecordsHeadless; }

// The current layout starts with the negative kCloneListMagic, so the sign alone tells it from the
// older ones. A version 2 list holding only its end mark lands in version 3, and ConvertV3 deals
// with it.
CloneLayout CloneListLayout(int32_t first) {
    if (first < 0) return CloneLayout::kCurrent;
    return first <= kV3Limit ? CloneLayout::kVersion3 : CloneLayout::kVersion2;
}

// Converts in place and returns the same handle, so the caller's ownership does not change. On
// failure the handle is not disposed here; ReadClient and PasteClient do that themselves.
Handle ConvertClientToV4(Handle list) {
    if (list == nullptr) return nullptr;
    const int32_t size = GetHandleSize(list);
    // Choosing the layout needs the first four bytes.
    if (size < 4) FailDamagedRecord();
    // The converters resize and clear the handle while building the new list, so they read from
    // this copy.
    std::vector<uint8_t> copy(*list, *list + size);
    switch (CloneListLayout(At32(copy.data(), 0))) {
    case CloneLayout::kCurrent:
        if (!IsSoundCloneList(copy.data(), size)) FailDamagedRecord();
        ClearClientPanes(list);
        break;
    case CloneLayout::kVersion3: ConvertV3(list, copy); break;
    case CloneLayout::kVersion2: ConvertV2(list, copy); break;
    }
    return list;
}

// Records a pane's identity, size and name at `place`. The record's live pane stays null, so
// linking it to a pane on screen is left to the caller.
int16_t AddClientItem(Handle* list, CView* pane, CWorkShtObj* block, Point place) {
    Rect at{};
    // Only a CPane has a frame to measure; another view is recorded with an empty rectangle at
    // `place`.
    if (member(pane, CPane)) {
        auto* p = static_cast<CPane*>(pane);
        LongRect f = p->frame;
        p->FrameToEnclR(&f);
        at = Rect{static_cast<int16_t>(f.top), static_cast<int16_t>(f.left), static_cast<int16_t>(f.bottom),
                  static_cast<int16_t>(f.right)};
    }
    CloneClientRec rec;
    // Only the size of the frame is used. A pane 20 high and 50 wide placed at v 40, h 30 is
    // stored as top 40, left 30, bottom 60, right 80. A place read from a parked pane is shifted
    // back.
    rec.rect = Unparked(Rect{place.v, place.h, static_cast<int16_t>(place.v + at.bottom - at.top),
                             static_cast<int16_t>(place.h + at.right - at.left)});
    rec.blockIndex = pane->itemIndex;
    rec.item = pane->dmItem1;
    rec.record = pane->dmItem2;
    rec.kind = pane->itemType;
    rec.tab = pane->tabNumber;
    // The stamp lets UpdateClientLists notice when the index has come to mean a different block.
    rec.created = block != nullptr ? block->createdStamp : 0;
    // The view gets the record by pointer and may change it, so this runs after the fields are
    // filled and before the record is stored.
    TheCloneRecordView().PutMSTAItemInV3(&rec);
    Str255 name;
    const bool named = TheCloneRecordView().PaneName(pane, name);
    return AppendClientRecord(list, rec, named ? name : nullptr);
}

namespace {

// The pane and its sub-panes in their printing state (a data table's scroll pane whole),
// as the printing state leaves them again afterwards, also when drawing fails.
class PrintingState {
public:
    explicit PrintingState(CView* view) { Mark(view); }
    ~PrintingState() {
        // The values saved by Mark go back here, in the destructor, so leaving the scope restores
        // them by any path that unwinds it.
        for (auto& [pane, was] : panes_) pane->printing = was;
        for (auto& [pane, clip] : clips_) pane->SetPrintClip(clip);
        for (auto& [scroll, was] : tables_) scroll->printPanoramaOnly = was;
        CView::ForceNextPrepare();
    }
    PrintingState(const PrintingState&) = delete;
    PrintingState& operator=(const PrintingState&) = delete;

private:
    // Saves each setting before overriding it and then descends into the sub-views, which are
    // numbered from 1. A view that is no CPane is still searched for panes inside it.
    void Mark(CView* view) {
        if (member(view, CPane)) {
            auto* pane = static_cast<CPane*>(view);
            panes_.emplace_back(pane, pane->printing);
            clips_.emplace_back(pane, pane->printClip);
            pane->printing = true;
            pane->SetPrintClip(clipFRAME);
        }
        if (member(view, CScrollIntercept)) {
            auto* scroll = static_cast<CScrollIntercept*>(view);
            tables_.emplace_back(scroll, scroll->printPanoramaOnly);
            scroll->printPanoramaOnly = false;
        }
        for (int32_t i = 1; view->subviews != nullptr && i <= view->subviews->GetNumItems(); ++i)
            Mark(static_cast<CView*>(view->subviews->NthItem(i)));
    }
    std::vector<std::pair<CPane*, Boolean>> panes_;
    std::vector<std::pair<CPane*, ClipOption>> clips_;
    std::vector<std::pair<CScrollIntercept*, Boolean>> tables_;
};

// A clone pane drawn into the current port as it prints (the picture a copy records):
// clipped to its frame grown by 10 pixels, its border drawn.
void DrawForCopy(CPane* pane) {
    Rect inWindow;
    pane->FrameToWindR(&pane->frame, &inWindow);
    Rect area = inWindow;
    // A frame spanning 20 to 100 gives an area from 10 to 110.
    InsetRect(&area, -kCopyDrawMargin, -kCopyDrawMargin);
    // Lives to the end of the function, so the border is drawn in the printing state too.
    const PrintingState printing(pane);
    CView::ForceNextPrepare();
    pane->DrawAll(&area);
    if (CPaneBorder* border = pane->GetBorder()) {
        // The border is given in window coordinates, while drawing the pane may have left the
        // origin and clip set for its own contents.
        SetOrigin(0, 0);
        ClipRect(&area);
        CView::ForceNextPrepare();
        border->DrawBorder(&inWindow);
    }
}

// A fresh list of the panes whose block, or its ancestor on `worksheet`, is selected;
// each record keeps the pane's place in its enclosure. With `draw` each pane visited (of a
// block found, or of none) is drawn first.
Handle ListOfSelected(CList* panes, CWorkSht* worksheet, Boolean draw) {
    CWorkSht* top = worksheet->TopWorkSht();
    CKorvanArray* blocks = top != nullptr ? top->globalBlocks : nullptr;
    // Stays null when no pane qualifies; otherwise the caller owns the list and must dispose it.
    Handle fresh = nullptr;
    TRY {
        for (int32_t i = 1; i <= panes->GetNumItems(); ++i) {
            auto* pane = static_cast<CView*>(panes->NthItem(i));
            if (!member(pane, CPane)) continue;
            // Block indexes count from 1, so 0 or a number past the array names no block. Such a
            // pane is not recorded.
            const bool known = blocks != nullptr && pane->itemIndex >= 1 && pane->itemIndex <= blocks->GetNumItems();
            if (draw && (known || pane->itemIndex == 0)) DrawForCopy(static_cast<CPane*>(pane));
            if (!known) continue;
            CObject* found = blocks->NthItem(pane->itemIndex);
            if (!member(found, CWorkShtObj)) continue;
            auto* block = static_cast<CWorkShtObj*>(found);
            if (!block->BlockOrParentSelected(worksheet)) continue;
            auto* p = static_cast<CPane*>(pane);
            // The place is wanted in the enclosure's coordinates, so a copy of the frame is
            // converted and the pane's own stays as it is.
            LongRect f = p->frame;
            p->FrameToEnclR(&f);
            AddClientItem(&fresh, pane, block, Point{static_cast<int16_t>(f.top), static_cast<int16_t>(f.left)});
        }
    } CATCH {
        __ForgetHandle(fresh);
    } ENDTRY
    return fresh;
}

// The list's bytes as they are stored: the live-pane fields, which mean nothing outside
// this run, are written as 0 so that two saves of one model match.
std::vector<uint8_t> StoredBytes(Handle list) {
    // Works on a copy, so the list in use keeps its links to live panes.
    std::vector<uint8_t> bytes(*list, *list + GetHandleSize(list));
    const int32_t count = GetClientCount(list);
    // The pane field is 26 bytes into a record; for record 1 that is 16 + 38 + 26 = 80.
    for (int32_t i = 0; i < count; ++i) stored::Put32(bytes.data(), kCloneHeaderSize + i * kCloneRecordSize + 26, 0);
    return bytes;
}

}  // namespace

// With both `panes` and `worksheet` only clones of selected blocks are written, otherwise the
// whole of `list`. Only the fresh list is disposed here; `list` stays the caller's.
void WriteClient(Handle list, CKorvanFile* file, CList* panes, CWorkSht* worksheet) {
    Handle fresh = panes != nullptr && worksheet != nullptr ? ListOfSelected(panes, worksheet, false) : nullptr;
    // The mode is tested again instead of `fresh`, because an empty selection also gives null and
    // must not fall back to the whole list.
    Handle out = panes != nullptr && worksheet != nullptr ? fresh : list;
    // Nothing is written for a null list, not even the tag, so a reader has to know beforehand
    // whether a record follows.
    if (out == nullptr) return;
    TRY {
        const std::vector<uint8_t> bytes = StoredBytes(out);
        WriteRecordTag(file, kClipTag);
        int32_t length = static_cast<int32_t>(bytes.size());
        file->WriteLong(&length);
        file->WriteSome(const_cast<uint8_t*>(bytes.data()), length);
    } CATCH {
        __ForgetHandle(fresh);
    } ENDTRY
    __ForgetHandle(fresh);
}

// `marker` is only compared with null, to tell whether a list was stored. The caller owns the
// returned handle.
Handle ReadClient(const void* marker, CKorvanFile* file) {
    if (marker == nullptr) return nullptr;
    if (ReadRecordTag(file) != kClipTag) FailDamagedRecord();
    std::vector<uint8_t> bytes = ReadChunkBytes(file, ReadRecordLength(file));
    // Swapping comes before conversion, since the layout is chosen from the first long in this
    // machine's byte order.
    if (RecordSwapping(file) && !ByteSwapCloneClient(true, bytes.data(), static_cast<int32_t>(bytes.size())))
        FailDamagedRecord();
    Handle list = NewHandle(static_cast<int32_t>(bytes.size()));
    if (list == nullptr) Failure(memFullErr, 0);
    // An empty record skips the copy and is then refused by ConvertClientToV4, which wants at
    // least four bytes.
    if (!bytes.empty()) std::memcpy(*list, bytes.data(), bytes.size());
    TRY {
        ConvertClientToV4(list);
    } CATCH {
        DisposeHandle(list);
    } ENDTRY
    return list;
}

// Chooses its list as WriteClient does. `draw` has an effect only when a fresh list is built from
// the panes, and the drawing goes to the current port.
void CopyClient(Handle list, CList* panes, CWorkSht* worksheet, Boolean draw) {
    Handle fresh = panes != nullptr && worksheet != nullptr ? ListOfSelected(panes, worksheet, draw) : nullptr;
    Handle out = panes != nullptr && worksheet != nullptr ? fresh : list;
    if (out == nullptr) return;
    TRY {
        const std::vector<uint8_t> bytes = StoredBytes(out);
        PutInScrap(kClipTag, static_cast<int32_t>(bytes.size()), bytes.data(), true);
    } CATCH {
        __ForgetHandle(fresh);
    } ENDTRY
    __ForgetHandle(fresh);
}

Handle PasteClient(const void* marker) {
    if (marker == nullptr) return nullptr;
    if (ScrapLong() != kClipTag) Failure(kSilentCancel, kScrapDamagedMessage);
    const int32_t length = ScrapLong();
    // The length comes from the scrap, so it is checked against the bytes left before memory is
    // taken for it.
    if (length < 0 || length > ScrapLeft()) Failure(kSilentCancel, kScrapDamagedMessage);
    Handle list = NewHandle(length);
    if (list == nullptr) Failure(memFullErr, 0);
    ScrapBytes(*list, length);
    TRY {
        ConvertClientToV4(list);
    } CATCH {
        DisposeHandle(list);
        // A damaged list on the scrap is the scrap's fault, told as such.
        Failure(kSilentCancel, kScrapDamagedMessage);
    } ENDTRY
    return list;
}

void RelinkAllClientPanes(Handle list, CList* objects, const Point* offset) {
    const int32_t count = GetClientCount(list);
    for (int32_t i = 0; i < count; ++i) {
        CloneClientRec rec;
        GetClientRecord(list, i, &rec);
        // A record with a live pane is already linked; mapping its index again could point it at
        // another block.
        if (rec.pane != nullptr) continue;
        int32_t found = 0;
        // Each object is asked in turn whether it accounts for the old index; 0 means no, and the
        // first other answer ends the search.
        for (int32_t k = 1; objects != nullptr && k <= objects->GetNumItems() && found == 0; ++k)
            if (CObject* o = objects->NthItem(k); member(o, CWorkShtObj))
                found = static_cast<CWorkShtObj*>(o)->GetCorrectPaneIndex(rec.blockIndex);
        if (found != 0) {
            rec.blockIndex = found;
            if (offset != nullptr) OffsetRect(&rec.rect, offset->h, offset->v);
        } else {
            // A record that no object claims becomes dead but keeps its position and name, so the
            // indexes of later records still hold.
            rec.blockIndex = 0;
            rec.kind = 0;
            rec.item = 0;
            rec.record = 0;
        }
        PutClientRecord(list, i, rec);
    }
}

// Brings stored names up to date from the live panes. Records without a pane, a name slot or a
// valid block are passed over.
void UpdateClientLists(Handle list, CWorkSht* top) {
    CKorvanArray* blocks = top != nullptr ? top->globalBlocks : nullptr;
    if (blocks == nullptr) return;
    const int32_t count = GetClientCount(list);
    for (int32_t i = 0; i < count; ++i) {
        CloneClientRec rec;
        GetClientRecord(list, i, &rec);
        if (rec.pane == nullptr || rec.nameIndex < 0 || rec.blockIndex < 1 || rec.blockIndex > blocks->GetNumItems())
            continue;
        CObject* found = blocks->NthItem(rec.blockIndex);
        if (!member(found, CWorkShtObj)) continue;
        auto* block = static_cast<CWorkShtObj*>(found);
        // The index may now belong to another block, so both the creation stamp and the block's
        // own claim to the pane must agree.
        if (block->createdStamp != rec.created || block->GetServerIndex(rec.pane) < 0) continue;
        Str255 name;
        if (TheCloneRecordView().PaneName(rec.pane, name)) SetCloneString(list, i, name);
    }
}

// Adds an entry on every call, even for a worksheet already queued. The queue holds a bare
// pointer, so ForgetSavedClients must run before a queued worksheet is disposed.
void SaveClientsToFinish(CWorkSht* worksheet, Boolean select) {
    if (gSavedClientLists == nullptr) gSavedClientLists = new std::vector<SavedClients>;
    gSavedClientLists->push_back({worksheet, select});
}

std::vector<SavedClients> TakeSavedClients() {
    std::vector<SavedClients> taken;
    // The queue is emptied and the global reset before the caller sees the entries, so worksheets
    // saved while it works through them start a new queue.
    if (gSavedClientLists != nullptr) taken.swap(*gSavedClientLists);
    delete gSavedClientLists;
    gSavedClientLists = nullptr;
    return taken;
}

// Drops all entries of the worksheet from the queue. A vector already handed out by
// TakeSavedClients is not touched.
void ForgetSavedClients(CWorkSht* worksheet) {
    if (gSavedClientLists == nullptr) return;
    auto& saved = *gSavedClientLists;
    saved.erase(std::remove_if(saved.begin(), saved.end(), [&](const SavedClients& s) { return s.worksheet == worksheet; }),
                saved.end());
}
