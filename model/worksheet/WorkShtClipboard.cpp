// model/worksheet/WorkShtClipboard.cpp
// The worksheet's side of Copy, Paste and Clear: its objects (or its selection) as the
// scrap form of a 'WKST' section in the private scrap, read back at a paste point or in
// place, and removed from the worksheet.
#include "model/worksheet/WorkShtClipboard.h"

#include <cstring>
#include <map>
#include <vector>

#include "draw/CDrawList.h"
#include "draw/CDrawObj.h"
#include "framework/core/CKorvanArray.h"
#include "framework/core/CList.h"
#include "framework/core/CSpinner.h"
#include "framework/core/Failure.h"
#include "model/globalarrays/GlobalArrayScrap.h"
#include "model/globalarrays/KvDB.h"
#include "model/worksheet/BlockHotLinks.h"
#include "model/worksheet/CDotBlock.h"
#include "model/worksheet/CTextBlock.h"
#include "model/worksheet/CNetList.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CWorkShtObj.h"
#include "model/worksheet/CloneRecords.h"
#include "model/worksheet/RecordFile.h"
#include "shell/ScrapReader.h"
#include "shell/Scaling.h"
#include "shell/ScrapItems.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"

ScrapBlockMaker gScrapBlockMaker = nullptr;

namespace {
constexpr int16_t kCopyBlockMessage = 48;

// The worksheet's zoom in gCurrentScale while draw objects are measured and moved.
class ScaleGuard {
public:
    explicit ScaleGuard(int16_t scale) : saved_(gCurrentScale) { gCurrentScale = scale; }
    ~ScaleGuard() { gCurrentScale = saved_; }
    ScaleGuard(const ScaleGuard&) = delete;
    ScaleGuard& operator=(const ScaleGuard&) = delete;

private:
    int16_t saved_;
};

int32_t NumberOf(const CWorkShtObj* obj) { return obj != nullptr ? obj->objIndex : 0; }
int32_t IndexIn(const CWorkShtObj* field) {
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(field));
}

void SpinCursor() {
    if (gSpinCursor != nullptr)
        gSpinCursor->Spin();
}

// An object's stored numbers must be ones the data could hold: the worksheet's arrays
// are made as long as the largest number they are asked to keep.
void CheckIndexes(const CWorkShtObj* obj) {
    const int32_t limit = gScrapHandle != nullptr ? GetHandleSize(gScrapHandle) : 0;
    if (obj->objIndex < 1 || obj->objIndex > limit || obj->globalIndex < 0 || obj->globalIndex > limit)
        Failure(kSilentCancel, kScrapDamagedMessage);
}

bool IsBlockTag(int32_t tag) {
    return tag == 'BLOK' || tag == 'BLK1' || tag == 'BLK2' || tag == 'BLK3' || tag == 'HBLK';
}
}  // namespace

void CopyObjectNets(CWorkShtObj* obj, Boolean selectedOnly) {
    for (int c = 0; c < obj->numCons; ++c) {
        CNetList* net = obj->GetNetList(static_cast<uint8_t>(c));
        if (net == nullptr)
            continue;
        int32_t index = 1;
        uint8_t con;
        CWorkShtObj* other;
        uint8_t otherCon;
        while (net->MSearchNet(obj, &con, &other, &otherCon, &index)) {
            NetRec2 wire;
            net->GetNet(index - 1, &wire);
            if (wire.objA != obj || wire.conA != c)
                continue;
            if (selectedOnly && (wire.objB == nullptr || !wire.objB->selected))
                continue;
            if (selectedOnly && gCopiedWires != nullptr)
                gCopiedWires->AppendNet(&wire);
            uint8_t stored[kStoredWireSize];
            WriteStoredWire(wire, NumberOf(wire.objA), NumberOf(wire.objB), stored);
            PutInScrap('WIRE', kStoredWireSize, stored, true);
        }
    }
}

void DisconnectObject(CWorkShtObj* obj) {
    CWorkSht* ws = obj->itsWorkSht;
    if (ws == nullptr)
        return;
    for (int c = 0; c < obj->numCons; ++c) {
        // Each cut may replace the net; look again until no wire is left at c.
        for (;;) {
            CNetList* net = obj->GetNetList(static_cast<uint8_t>(c));
            if (net == nullptr)
                break;
            int32_t index = 1;
            CWorkShtObj* other;
            uint8_t otherCon;
            if (!net->SearchNet(obj, static_cast<uint8_t>(c), &other, &otherCon, &index))
                break;
            NetRec2 wire;
            net->GetNet(index - 1, &wire);
            if (!ws->CutWire(&wire))
                break;
        }
    }
}

// Steps over a run of draw records (a block's animation list, kept as bytes). The marks
// of the record's two data blocks lie at these offsets.
constexpr int32_t kFirstDataMark = 14;
constexpr int32_t kSecondDataMark = 18;
void SkipDrawRecords() {
    while (ScrapLeft() >= 4) {
        if (ScrapLong() != 'DRAW') {
            ScrapBack();
            return;
        }
        int32_t length = ScrapLong();
        if (length < kDrawRecordSize)
            Failure(kSilentCancel, kScrapDamagedMessage);
        uint8_t object[kDrawRecordSize];
        ScrapBytes(object, kDrawRecordSize);
        ScrapSkip(length - kDrawRecordSize);
        int32_t handle1, handle2;
        std::memcpy(&handle1, object + kFirstDataMark, 4);
        std::memcpy(&handle2, object + kSecondDataMark, 4);
        if (handle1 != 0)
            ScrapSkip(ScrapChunk('BLKD'));
        if (handle2 != 0)
            ScrapSkip(ScrapChunk('BLKD'));
    }
}

void CWorkSht::CopyCmd(Boolean selectedOnly, Boolean toClipboard) {
    if (gScrapHandle == nullptr)
        return;
    if (toClipboard && gCopiedWires == nullptr) {
        gCopiedWires = new CNetList;
        gCopiedWires->INetList(nullptr, 0, 0, 0);
    }
    PutInScrap('WKST', 0, nullptr, false);
    PutInScrap('WKDA', kDisplayRecordSize, displayRecord, true);
    if (drawList != nullptr) {
        ScaleGuard scale(GetScale());
        drawList->CopyCmd(selectedOnly, toClipboard);
    }

    int32_t count = objects->GetNumItems();
    for (int32_t i = 1; i <= count; ++i) {
        CWorkShtObj* obj = static_cast<CWorkShtObj*>(objects->NthItem(i));
        if (obj != nullptr && obj->selected) {
            obj->CallMod(kCopyBlockMessage, false, true);
            obj->selected = 1;   // whatever the block's code did with its selection
        }
    }
    for (int32_t i = 1; i <= objects->GetNumItems(); ++i) {
        CWorkShtObj* obj = static_cast<CWorkShtObj*>(objects->NthItem(i));
        if (obj == nullptr || (selectedOnly && !obj->selected))
            continue;
        SpinCursor();
        obj->CopyCmd(toClipboard);
    }
    if (toClipboard && gCopiedWires != nullptr) {
        DrawCopiedWires(false);
        __ForgetObject(gCopiedWires);
    }
    // A selection carries the clones of its blocks; an image the whole list.
    if (selectedOnly) {
        CopyClient(nullptr, TheCloneRecordView().SelectedClones(this), this, toClipboard);
    } else if (cloneList != nullptr) {
        UpdateClientLists(cloneList, TopWorkSht());
        CopyClient(cloneList, nullptr, nullptr);
    }
    PutInScrap('ENDW', 0, nullptr, false);
}

void CWorkSht::PasteCmd(Point* pastePoint, Rect* bounds, Boolean keepIndexes) {
    if (pastePoint != nullptr) {
        int16_t saved = gCurrentScale;
        gCurrentScale = GetScale();
        ScaleWPoint(pastePoint);
        gCurrentScale = saved;
    }
    CNetList* wires = nullptr;
    CList* read = nullptr;
    CWorkShtObj* current = nullptr;
    CObject* kept = nullptr;   // records kept as bytes
    Handle pastedClones = nullptr;
    CDrawList* draws = nullptr;
    TRY {
        draws = new CDrawList;
        draws->IDrawList(drawList != nullptr ? drawList->itsDocument : nullptr,
                         drawList != nullptr ? drawList->itsPane : nullptr, nullptr, true);
        wires = new CNetList;
        wires->INetList(this, 0, 0, 0);
        read = new CList;
        read->IList();

        for (int32_t tag = ScrapLong(); tag != 'ENDW'; tag = ScrapLong()) {
            SpinCursor();
            if (tag == 'WKDA') {
                int32_t length = ScrapLong();
                if (length < kDisplayRecordSize)
                    Failure(kSilentCancel, kScrapDamagedMessage);
                ScrapBytes(displayRecord, kDisplayRecordSize);
                ScrapSkip(length - kDisplayRecordSize);
            } else if (tag == '*DBS') {
                // Global arrays copied with the objects join the model's database at once.
                ScrapBack();
                KvDB* pasted = GAFromScrap();
                TRY {
                    MergeGAWithModel(pasted);
                } CATCH {
                    DisposeKvDB(pasted);
                } ENDTRY
                DisposeKvDB(pasted);
            } else if (IsBlockTag(tag)) {
                current = gScrapBlockMaker != nullptr ? gScrapBlockMaker(tag, this) : nullptr;
                if (current == nullptr)
                    Failure(kSilentCancel, kScrapDamagedMessage);
                current->PasteCmd(this, keepIndexes);
                // A block whose type no open library holds stands aside in a text that
                // names it, as when a model is opened; its record goes back whole.
                if (current->TypeMissing())
                    current = MissingBlockToText(current);
                if (current->RefusedInWorkSht(this)) {
                    __ForgetObject(current);
                    continue;
                }
                read->Append(current);
                current = nullptr;
                CheckIndexes(static_cast<CWorkShtObj*>(read->LastItem()));
            } else if (tag == 'DOTB') {
                CDotBlock* dot = new CDotBlock;
                current = dot;
                dot->IDotBlock(this, Point{0, 0});
                dot->PasteCmd(this, keepIndexes);
                read->Append(dot);
                current = nullptr;
                CheckIndexes(dot);
            } else if (tag == 'TEXB' || tag == 'CONB') {
                CTextBlock* text = tag == 'TEXB' ? new CTextBlock : new CConTextBlock;
                current = text;
                Rect none = {0, 0, 0, 0};
                text->ITextBlock(&none, this);
                text->PasteCmd(this, keepIndexes);
                CheckIndexes(text);
                current = nullptr;
                // Connector texts come with images of inner worksheets, never with a paste.
                if (tag == 'CONB' && pastePoint != nullptr)
                    text->Dispose();
                else
                    read->Append(text);
            } else if (tag == 'DRAW') {
                ScrapBack();
                draws->PasteCmd();
            } else if (tag == 'CLPN') {
                ScrapBack();
                Handle list = PasteClient(this);
                pastedClones = AppendClientLists(pastedClones, list);
                DisposeHandle(list);
            } else if (tag == 'WIRE') {
                if (ScrapLong() != kStoredWireSize || ScrapLeft() < kStoredWireSize)
                    Failure(kSilentCancel, kScrapDamagedMessage);
                ScrapBack();
                wires->ReadNetFromScrap(gReadVersionNum);
            } else {
                Failure(kSilentCancel, kScrapDamagedMessage);
            }
        }
    } CATCH {
        __ForgetObject(kept);
        __ForgetHandle(pastedClones);
        if (draws != nullptr) draws->DisposeAll();
        draws = nullptr;
        __ForgetObject(current);
        if (read != nullptr) {
            read->DisposeItems();
            __ForgetObject(read);
        }
        __ForgetObject(wires);
    } ENDTRY

    // Relink: object numbers of the records name the objects read.
    std::map<int32_t, CWorkShtObj*> byNumber;
    int32_t count = read->GetNumItems();
    for (int32_t i = 1; i <= count; ++i) {
        CWorkShtObj* obj = static_cast<CWorkShtObj*>(read->NthItem(i));
        obj->selected = 0;
        byNumber[obj->objIndex] = obj;
    }
    if (static_cast<int32_t>(byNumber.size()) != count) {
        // Two records with one number: the wires between them could not be told apart.
        __ForgetObject(kept);
        __ForgetHandle(pastedClones);
        draws->DisposeAll();
        read->DisposeItems();
        __ForgetObject(read);
        __ForgetObject(wires);
        Failure(kSilentCancel, kScrapDamagedMessage);
    }
    auto lookUp = [&](CWorkShtObj* field) -> CWorkShtObj* {
        auto it = byNumber.find(IndexIn(field));
        return it != byNumber.end() ? it->second : nullptr;
    };
    for (int32_t i = 1; i <= wires->GetNumItems(); ++i) {
        NetRec2* w = wires->WireAt(i);
        w->objA = lookUp(w->objA);
        w->objB = lookUp(w->objB);
    }

    Rect area = {0, 0, 0, 0};
    for (int32_t i = 1; i <= count; ++i) {
        Rect r;
        static_cast<CWorkShtObj*>(read->NthItem(i))->GetModWhere(&r, true, false);
        if (EmptyRect(&area))
            area = r;
        else
            UnionRect(&area, &r, &area);
    }
    Boolean objectsPresent = !EmptyRect(&area);
    {
        ScaleGuard scale(GetScale());
        for (int32_t i = 1; i <= draws->GetNumItems(); ++i) {
            Rect r;
            draws->ObjectAt(i)->GetBoundsRect(&r);
            if (EmptyRect(&area))
                area = r;
            else
                UnionRect(&area, &r, &area);
        }
    }
    for (int32_t i = 1; i <= count; ++i)
        static_cast<CWorkShtObj*>(read->NthItem(i))->Move(0, 0, false);
    int16_t dh = 0, dv = 0;
    if (pastePoint != nullptr) {
        dh = static_cast<int16_t>(pastePoint->h - area.left);
        dv = static_cast<int16_t>(pastePoint->v - area.top);
        for (int32_t i = 1; i <= count; ++i) {
            SpinCursor();
            CWorkShtObj* obj = static_cast<CWorkShtObj*>(read->NthItem(i));
            obj->Move(dh, dv, false);
            obj->SelectWkObj(false, true);
        }
    }
    for (int32_t i = 1; i <= count; ++i) {
        SpinCursor();
        CWorkShtObj* obj = static_cast<CWorkShtObj*>(read->NthItem(i));
        obj->PutInBlockLists(keepIndexes);
        obj->TextConnect();
    }
    // Clones come only with their blocks, moved as they were; their panes are built once
    // the paste is complete.
    if (pastedClones != nullptr) {
        const Point offset{dv, dh};
        RelinkAllClientPanes(pastedClones, read, pastePoint != nullptr ? &offset : nullptr);
        cloneList = AppendClientLists(cloneList, pastedClones);
        __ForgetHandle(pastedClones);
        SaveClientsToFinish(this, pastePoint != nullptr);
    }
    __ForgetObject(read);
    // The draw objects join the worksheet's list, moved and selected at a paste point.
    {
        ScaleGuard scale(GetScale());
        while (draws->GetNumItems() > 0) {
            CDrawObj* d = draws->ObjectAt(1);
            draws->Remove(d);
            d->itsList = drawList;
            drawList->Append(d);
            if (pastePoint != nullptr) {
                d->MoveObject(dh, dv, true);
                d->SelectDrwObj(false, false);
            }
        }
        drawList->SetNumSelected();
    }
    __ForgetObject(draws);
    for (int32_t i = 1; i <= wires->GetNumItems(); ++i) {
        SpinCursor();
        NetRec2 w = *wires->WireAt(i);
        if (w.objA == nullptr || w.objB == nullptr)
            continue;
        // The wires of a block standing aside wait in its text.
        CTextBlock* standIn = nullptr;
        for (CWorkShtObj* end : {w.objA, w.objB})
            if (standIn == nullptr && member(end, CTextBlock) && static_cast<CTextBlock*>(end)->missingBlock != nullptr)
                standIn = static_cast<CTextBlock*>(end);
        if (standIn != nullptr)
            standIn->KeepMissingWire(w);
        else
            MakeCon(&w, false);
    }
    __ForgetObject(wires);
    __ForgetObject(kept);

    if (pastePoint != nullptr)
        OffsetRect(&area, dh, dv);
    InsetRect(&area, -5, -5);
    if (objectsPresent)
        InsetRect(&area, -50, -20);
    if (bounds != nullptr)
        *bounds = area;
}

void CWorkSht::ClearCmd(Boolean selectedOnly) {
    // The delete task that keeps the cleared objects for an undo belongs to the
    // subsystem that installs it; without a delete task the cleared objects are
    // disposed here, since nothing else would ever free them. Cleared draw objects are
    // the delete task's to keep.
    if (selectedOnly && drawList != nullptr) {
        ScaleGuard scale(GetScale());
        drawList->ClearCmd();
        drawList->SetNumSelected();
    }
    // The links of every object that goes end before any of them leaves; an undo brings
    // the objects back without them.
    for (int32_t i = 1; i <= objects->GetNumItems(); ++i) {
        CWorkShtObj* obj = static_cast<CWorkShtObj*>(objects->NthItem(i));
        if (obj != nullptr && (!selectedOnly || obj->selected))
            TheBlockHotLinks().deleteAdviseBlock(obj);
    }
    std::vector<CWorkShtObj*> cleared;
    for (int32_t i = 1; i <= objects->GetNumItems(); ++i) {
        CWorkShtObj* obj = static_cast<CWorkShtObj*>(objects->NthItem(i));
        if (obj == nullptr || (selectedOnly && !obj->selected))
            continue;
        SpinCursor();
        if (obj->selected) {
            obj->selected = 0;
            if (selectionCount > 0)
                --selectionCount;
        }
        obj->ClearCmd();
        // An object that took itself off the worksheet is the clear's to keep or free.
        if (obj->objIndex < 1 || objects->NthItem(obj->objIndex) != obj)
            cleared.push_back(obj);
    }
    if (clearState == nullptr)
        for (CWorkShtObj* obj : cleared)
            obj->Dispose();
}
