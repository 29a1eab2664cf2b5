// model/worksheet/WorkShtRecord.cpp
// The worksheet section of a model file, written and read record by record. Objects read
// enter the worksheet only after the whole section has been read and relinked, so a
// failed read leaves the worksheet as it was.
#include "model/worksheet/WorkShtRecord.h"

#include <cstring>
#include <unordered_set>
#include <vector>

#include "draw/CDrawList.h"
#include "draw/CDrawObj.h"
#include "shell/Scaling.h"
#include "framework/core/CKorvanArray.h"
#include "framework/core/Failure.h"
#include "model/worksheet/CDotBlock.h"
#include "model/worksheet/CNotebook.h"
#include "model/worksheet/CNetList.h"
#include "model/worksheet/CTextBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CloneClientList.h"
#include "model/worksheet/CloneRecords.h"
#include "model/worksheet/KeptRecordReaders.h"
#include "model/worksheet/RecordFile.h"
#include "shell/ByteOrder.h"
#include "shell/CKorvanFile.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace {

ObjectRecordMaker gObjectRecordMaker = nullptr;

constexpr int32_t kWorkShtRecordDisplayScaleOffset = 2;
constexpr int16_t kBoundsMargin = 5;

// '*' followed by three capital letters: a record of a later program, read past by length.
bool SkippableTag(int32_t tag) {
    if (((tag >> 24) & 0xFF) != '*')
        return false;
    for (int shift : {16, 8, 0}) {
        int c = (tag >> shift) & 0xFF;
        if (c < 'A' || c > 'Z')
            return false;
    }
    return true;
}

int16_t ScaledCoordinate(int32_t value, int16_t scale) {
    return scale == 0 ? int16_t(value) : int16_t(value * scale / 100);
}

// Grows `bounds` by `r`; an empty bounds takes `r` whole.
void Include(Rect* bounds, const Rect& r) {
    if (EmptyRect(bounds))
        *bounds = r;
    else
        UnionRect(bounds, &r, bounds);
}

// What one read holds until its objects enter the worksheet; disposed on failure.
struct SectionRead {
    CNetList* wires = nullptr;
    std::vector<CWorkShtObj*> objects;
    CWorkShtObj* reading = nullptr;   // the object whose record is being read
    CKeptRecords* kept = nullptr;
    Handle clones = nullptr;          // the clone list read, until its blocks are in
    CDrawList* draws = nullptr;       // the draw objects read, until they join the worksheet's
    CNotebook* notebook = nullptr;    // the model's notebook, when the section holds it

    void DisposeAll() {
        __ForgetObject(notebook);
        for (CWorkShtObj*& o : objects) __ForgetObject(o);
        objects.clear();
        __ForgetObject(reading);
        __ForgetObject(wires);
        __ForgetObject(kept);
        __ForgetHandle(clones);
        if (draws != nullptr) {
            CDrawList* d = draws;
            draws = nullptr;
            d->DisposeAll();
        }
    }
};

}  // namespace

void SetObjectRecordMaker(ObjectRecordMaker maker) { gObjectRecordMaker = maker; }
ObjectRecordMaker CurrentObjectRecordMaker() { return gObjectRecordMaker; }

void CWorkSht::WriteKorvanDataFile(CKorvanFile* file, CResFile* resFile, Boolean selectedOnly) {
    WriteRecordTag(file, kTagWorksheet);
    WriteRecordTag(file, kTagDisplayRecord);
    file->WriteSome(displayRecord, kDisplayRecordSize);
    // The notebook belongs to the whole top worksheet; a selection carries none of it.
    if (!selectedOnly && notebook != nullptr && IsTopLevel())
        static_cast<CNotebook*>(notebook)->WriteKorvanDataFile(file, resFile);
    // The clones come after the notebook and before the drawings; a selection carries
    // the clones of its blocks.
    if (selectedOnly) {
        WriteClient(nullptr, file, TheCloneRecordView().SelectedClones(this), this);
    } else if (cloneList != nullptr) {
        UpdateClientLists(cloneList, TopWorkSht());
        WriteClient(cloneList, file, nullptr, nullptr);
    }
    if (drawList != nullptr)
        drawList->WriteKorvanDataFile(file, resFile, selectedOnly);
    for (int32_t i = 1; objects != nullptr && i <= objects->GetNumItems(); ++i) {
        CWorkShtObj* obj = static_cast<CWorkShtObj*>(objects->NthItem(i));
        if (obj == nullptr || (selectedOnly && !obj->selected))
            continue;
        obj->WriteKorvanDataFile(file, resFile, selectedOnly);
    }
    WriteRecordTag(file, kTagWorksheetEnd);
}

void CWorkSht::ReadKorvanDataFile(CKorvanFile* file, CResFile* resFile, Point* pastePoint, Rect* bounds) {
    const bool merging = pastePoint != nullptr;
    const bool swap = RecordSwapping(file);
    // Stored indexes are bounded by the file's length: no valid file can hold more objects.
    const int32_t indexLimit = file->GetLength();
    Point paste = {0, 0};
    if (merging) {
        paste.h = ScaledCoordinate(pastePoint->h, GetScale());
        paste.v = ScaledCoordinate(pastePoint->v, GetScale());
    }

    SectionRead read;
    TRY {
        read.wires = new CNetList;
        read.wires->INetList(this, 0, 0, 0);
        read.kept = new CKeptRecords;
        read.kept->IKeptRecords();
        read.draws = new CDrawList;
        read.draws->IDrawList(drawList != nullptr ? drawList->itsDocument : nullptr,
                              drawList != nullptr ? drawList->itsPane : nullptr, nullptr, true);
        std::unordered_set<int32_t> indexes;

        for (int32_t tag = ReadRecordTag(file); tag != kTagWorksheetEnd; tag = ReadRecordTag(file)) {
            if (tag == kTagDisplayRecord) {
                uint8_t record[kDisplayRecordSize];
                file->ReadSome(record, kDisplayRecordSize);
                if (!merging) {
                    if (swap)
                        ByteSwapShort(record + kWorkShtRecordDisplayScaleOffset);
                    std::memcpy(displayRecord, record, kDisplayRecordSize);
                    if (GetScale() == 100)
                        SetScale(0);
                }
            } else if (tag == kTagNotebook) {
                // Read whole in every case; only a whole model's top worksheet keeps it.
                CNotebook* book = new CNotebook;
                book->INotebook(this);
                __ForgetObject(read.notebook);
                read.notebook = book;
                book->ReadKorvanDataFile(file, resFile);
                if (merging || !IsTopLevel())
                    __ForgetObject(read.notebook);
            } else if (tag == 'CLPN') {
                StepBackTag(file);
                Handle list = ReadClient(file, file);
                read.clones = AppendClientLists(read.clones, list);
                DisposeHandle(list);
            } else if (tag == 'DRAW') {
                StepBackTag(file);
                read.draws->ReadKorvanDataFile(file, resFile, pastePoint, bounds);
            } else if (tag == 'WIRE') {
                read.wires->ReadNetFromFile(file, gReadVersionNum);
            } else if (tag == 'TEXB' || tag == 'CONB' || tag == 'DOTB' || gObjectRecordMaker != nullptr) {
                CWorkShtObj* obj = nullptr;
                if (tag == 'TEXB' || tag == 'CONB') {
                    CTextBlock* text = tag == 'TEXB' ? new CTextBlock : new CConTextBlock;
                    read.reading = text;
                    Rect none = {0, 0, 0, 0};
                    text->ITextBlock(&none, this);
                    obj = text;
                } else if (tag == 'DOTB') {
                    CDotBlock* dot = new CDotBlock;
                    read.reading = dot;
                    dot->IDotBlock(this, Point{0, 0});
                    obj = dot;
                } else {
                    obj = read.reading = gObjectRecordMaker(tag, this);
                }
                if (obj == nullptr) {
                    if (!SkippableTag(tag))
                        FailDamagedRecord();
                    SkipRecordBytes(file, ReadRecordLength(file));
                    continue;
                }
                obj->ReadKorvanDataFile(this, file, resFile);
                if (obj->TypeMissing())
                    obj = read.reading = MissingBlockToText(obj);
                read.reading = nullptr;
                if (tag == 'CONB' && IsTopLevel()) {
                    obj->Dispose();   // connector texts belong to inner worksheets only
                    continue;
                }
                read.objects.push_back(obj);
                if (obj->objIndex < 1 || obj->objIndex > indexLimit || !indexes.insert(obj->objIndex).second ||
                    obj->globalIndex < 0 || obj->globalIndex > indexLimit)
                    FailDamagedRecord();
            } else if (SkippableTag(tag)) {
                SkipRecordBytes(file, ReadRecordLength(file));
            } else {
                FailDamagedRecord();
            }
        }
    } CATCH {
        if (gLastError != kSilentCancel)
            SetFailInfo(gLastError, gLastError == eofErr ? kMsgRecordDamaged : kMsgRecordUnreadable);
        read.DisposeAll();
    } ENDTRY

    // Relinking: wires name objects by their stored object numbers.
    int32_t highest = 0;
    for (CWorkShtObj* o : read.objects)
        highest = o->objIndex > highest ? o->objIndex : highest;
    std::vector<CWorkShtObj*> table(size_t(highest) + 1, nullptr);
    for (CWorkShtObj* o : read.objects) {
        o->selected = 0;
        table[size_t(o->objIndex)] = o;
    }
    auto resolve = [&](CWorkShtObj*& end) {
        intptr_t index = reinterpret_cast<intptr_t>(end);
        end = index >= 1 && index <= highest ? table[size_t(index)] : nullptr;
        if (end == nullptr)
            gDisconnErr = true;
    };
    for (int32_t w = 1; w <= read.wires->GetNumItems(); ++w) {
        NetRec2* wire = read.wires->WireAt(w);
        resolve(wire->objA);
        resolve(wire->objB);
    }

    Rect area = {0, 0, 0, 0};
    for (CWorkShtObj* o : read.objects) {
        Rect frame;
        o->GetModWhere(&frame, true, false);
        Include(&area, frame);
    }
    const int16_t savedScale = gCurrentScale;
    gCurrentScale = GetScale();
    for (int32_t i = 1; i <= read.draws->GetNumItems(); ++i) {
        Rect r;
        read.draws->ObjectAt(i)->GetBoundsRect(&r);
        Include(&area, r);
    }
    for (CWorkShtObj* o : read.objects)
        o->Move(0, 0, false);
    int16_t dh = 0, dv = 0;
    if (merging) {
        dh = int16_t(paste.h - area.left);
        dv = int16_t(paste.v - area.top);
        for (CWorkShtObj* o : read.objects) {
            o->Move(dh, dv, false);
            o->SelectWkObj(false, false);
        }
    }
    // The draw objects join the worksheet's list, moved and selected in a merge.
    while (read.draws->GetNumItems() > 0) {
        CDrawObj* d = read.draws->ObjectAt(1);
        read.draws->Remove(d);
        d->itsList = drawList;
        drawList->Append(d);
        if (merging) {
            d->MoveObject(dh, dv, true);
            d->SelectDrwObj(false, false);
        }
    }
    drawList->SetNumSelected();
    gCurrentScale = savedScale;
    __ForgetObject(read.draws);
    for (CWorkShtObj* o : read.objects) {
        o->PutInBlockLists(!merging);
        if (merging)
            o->TextConnect();
    }
    // The clones read travel with the blocks read; their panes are built once the whole
    // read is in.
    if (read.clones != nullptr) {
        CList* readObjects = new CList;
        readObjects->IList();
        for (CWorkShtObj* o : read.objects) readObjects->Append(o);
        const Point offset{dv, dh};
        RelinkAllClientPanes(read.clones, readObjects, merging ? &offset : nullptr);
        readObjects->Dispose();
        cloneList = AppendClientLists(cloneList, read.clones);
        __ForgetHandle(read.clones);
        SaveClientsToFinish(this, merging);
    }
    read.objects.clear();

    // A notebook read with a whole model replaces the one the worksheet had, window and
    // all; a merge leaves it out.
    if (!merging && read.notebook != nullptr) {
        ForgetNotebook(notebook);
        notebook = read.notebook;
        read.notebook = nullptr;
    }
    __ForgetObject(read.kept);

    for (int32_t w = 1; w <= read.wires->GetNumItems(); ++w) {
        NetRec2 wire = *read.wires->WireAt(w);
        // The wires of a block whose type is missing wait in its placeholder.
        CTextBlock* standIn = nullptr;
        for (CWorkShtObj* end : {wire.objA, wire.objB})
            if (standIn == nullptr && member(end, CTextBlock) && static_cast<CTextBlock*>(end)->missingBlock != nullptr)
                standIn = static_cast<CTextBlock*>(end);
        if (standIn != nullptr)
            standIn->KeepMissingWire(wire);
        else
            MakeCon(&wire, false);
    }
    __ForgetObject(read.wires);

    if (merging)
        OffsetRect(&area, dh, dv);
    InsetRect(&area, -kBoundsMargin, -kBoundsMargin);
    if (bounds != nullptr)
        *bounds = area;
}
