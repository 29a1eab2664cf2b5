// modelwindow/CWkDelTask.cpp
#include "modelwindow/CWkDelTask.h"

#include <vector>

#include "devtools/debugger/CBreakPointDoc.h"
#include "draw/CDrawList.h"
#include "draw/CDrawObj.h"
#include "framework/core/CKorvanArray.h"
#include "shell/Scaling.h"
#include "framework/core/CList.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/CBreakPointList.h"
#include "model/blocks/CSubBlockList.h"
#include "model/libraries/OpenLibraries.h"
#include "model/worksheet/CNetList.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CWorkShtObj.h"
#include "model/worksheet/WorksheetView.h"
#include "modelwindow/CWorkShtDoc.h"
#include "modelwindow/CWorkShtPane.h"
#include "shell/CKorvanFile.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "framework/docs/CResFile.h"

DEFINE_CLASS_INFO(CWkDelTask, CTask)

namespace {

// The area an object brought back covers: its frame with room for its label beside it
// and its texts above and below.
constexpr int16_t kSideMargin = 5;
constexpr int16_t kTextMargin = 17;
// Wire ends are invalidated this much wider.
constexpr int16_t kWireMargin = 3;

CWorkShtObj* ObjectAt(CWorkSht* ws, int32_t i) { return static_cast<CWorkShtObj*>(ws->objects->NthItem(i)); }

// A list that holds draw objects for the task without being their owner list.
CDrawList* NewDrawHolder() {
    CDrawList* list = new CDrawList;
    list->IDrawList(nullptr, nullptr, nullptr, false);
    return list;
}

// The worksheet's zoom in gCurrentScale while its draw objects move in and out.
class WorksheetScale {
public:
    explicit WorksheetScale(CWorkSht* ws) : saved_(gCurrentScale) { gCurrentScale = ws->GetScale(); }
    ~WorksheetScale() { gCurrentScale = saved_; }
    WorksheetScale(const WorksheetScale&) = delete;
    WorksheetScale& operator=(const WorksheetScale&) = delete;

private:
    int16_t saved_;
};

bool TouchesSelection(const NetRec2& w) {
    return (w.objA != nullptr && w.objA->selected) || (w.objB != nullptr && w.objB->selected);
}

}  // namespace

void CWkDelTask::IWkDelTask(int16_t aNameIndex, CWorkSht* aWorkSht, CObject* aNotebook, const Point* place,
                            CKorvanFile* anImportFile, CResFile* anImportResFile) {
    ITask(aNameIndex);
    workSht = aWorkSht;
    notebook = aNotebook;
    doc = workSht != nullptr ? workSht->windowDoc : nullptr;
    pane = workSht != nullptr ? workSht->pane : nullptr;
    cutWires = deletedWires = wiresToCut = nullptr;
    deletedObjects = restoredObjects = nullptr;
    deletedDraws = restoredDraws = nullptr;
    deletedBreakpoints = nullptr;
    itemDelTask = nullptr;
    placePt = place != nullptr ? *place : Point{0, 0};
    importFile = anImportFile;
    importResFile = anImportResFile;
    // Objects brought back or pasted from here on bind by name among the open libraries;
    // a substitute chosen for an earlier read may name a block type whose library has
    // closed since.
    gLibLink = nullptr;
    __ForgetObject(gSubBlockList);
}

CNetList* CWkDelTask::NewWireList() {
    CNetList* list = new CNetList;
    list->INetList(nullptr, 0, 0, 0);
    return list;
}

void CWkDelTask::ClearSelection() {
    if (workSht == nullptr) return;
    CWorkSht* ws = workSht;
    bool anyObject = false;
    for (int32_t i = 1; i <= ws->objects->GetNumItems() && !anyObject; ++i)
        if (CWorkShtObj* o = ObjectAt(ws, i)) anyObject = o->selected != 0;
    // Selected draw objects leave with the objects; the task keeps them and their places.
    CDrawList* draws = ws->drawList;
    if (draws != nullptr && draws->SetNumSelected() != 0) {
        anyObject = true;
        if (deletedDraws == nullptr) deletedDraws = NewDrawHolder();
        for (int32_t i = 1; i <= draws->GetNumItems(); ++i)
            if (CDrawObj* d = draws->ObjectAt(i); d->selected) {
                d->CloseTextResources();
                d->formerIndex = static_cast<int16_t>(i);
                deletedDraws->CList::Append(d);
            }
    }

    if (!anyObject) {
        if (ws->selectedWires == nullptr || ws->selectedWires->GetNumItems() == 0) return;
        // The worksheet gives its list of selected connections to the task.
        __ForgetObject(cutWires);
        netOrders.Clear();
        netOrders.TakeNetsTouching(ws, [&](const NetRec2& w) { return ws->selectedWires->GetNetIndex(&w) != 0; });
        cutWires = ws->selectedWires;
        ws->selectedWires = nullptr;
        for (int32_t i = 1; i <= cutWires->GetNumItems(); ++i) {
            NetRec2 w;
            cutWires->GetNet(i, &w);
            ws->CutWire(&w);
        }
        ChangedSimOrderOf(ws);
        return;
    }

    // The connections go with the objects; they are made again in this order on undo.
    if (deletedWires == nullptr) deletedWires = NewWireList();
    netOrders.Clear();
    netOrders.TakeNetsTouching(ws, TouchesSelection);
    for (int32_t n = 1; n <= ws->nets->GetNumItems(); ++n) {
        auto* net = static_cast<CNetList*>(ws->nets->NthItem(n));
        if (net == nullptr) continue;
        for (int32_t i = 1; i <= net->GetNumItems(); ++i) {
            NetRec2 w;
            net->GetNet(i, &w);
            if (TouchesSelection(w)) deletedWires->AppendNet(&w);
        }
    }
    std::vector<CWorkShtObj*> selected;
    for (int32_t i = 1; i <= ws->objects->GetNumItems(); ++i)
        if (CWorkShtObj* o = ObjectAt(ws, i); o != nullptr && o->selected) selected.push_back(o);
    ws->UnselectWires();
    // The deleted blocks' breakpoints wait in the task, to come back with them.
    for (CWorkShtObj* o : selected)
        if (member(o, CBlock)) {
            if (deletedBreakpoints == nullptr) {
                deletedBreakpoints = new CBreakPointList;
                deletedBreakpoints->IBreakPointList();
            }
            deletedBreakpoints->TaskDeleteBreakPoints(static_cast<CBlock*>(o));
        }
    // The breakpoints window's rows are found by position: a stale list would act on the
    // wrong breakpoint.
    if (deletedBreakpoints != nullptr) ListBreakpointsAnew(ws);
    // While the worksheet holds a delete task, cleared objects are the task's to keep.
    CObject* saved = ws->clearState;
    ws->clearState = this;
    try {
        ws->ClearCmd(true);
    } catch (...) {
        ws->clearState = saved;
        throw;
    }
    ws->clearState = saved;
    if (deletedObjects == nullptr) {
        deletedObjects = new CList;
        deletedObjects->IList();
    }
    for (CWorkShtObj* o : selected)
        if (o->objIndex < 1 || o->objIndex > ws->objects->GetNumItems() || ObjectAt(ws, o->objIndex) != o)
            deletedObjects->Append(o);
    ChangedSimOrderOf(ws);
}

void CWkDelTask::TakePastedObjects() {
    if (workSht == nullptr) return;
    if (restoredObjects != nullptr) restoredObjects->Dispose();
    restoredObjects = new CList;
    restoredObjects->IList();
    for (int32_t i = 1; i <= workSht->objects->GetNumItems(); ++i)
        if (CWorkShtObj* o = ObjectAt(workSht, i); o != nullptr && o->selected) restoredObjects->Append(o);
}

void CWkDelTask::TakePastedDraws() {
    if (workSht == nullptr || workSht->drawList == nullptr) return;
    if (restoredDraws == nullptr) restoredDraws = NewDrawHolder();
    while (restoredDraws->GetNumItems() > 0) restoredDraws->CList::Remove(restoredDraws->LastItem());
    for (int32_t i = 1; i <= workSht->drawList->GetNumItems(); ++i)
        if (CDrawObj* d = workSht->drawList->ObjectAt(i); d->selected) restoredDraws->CList::Append(d);
}

// The deleted draw objects go back to their places in the draw list, selected.
void CWkDelTask::BringBackDraws() {
    if (deletedDraws == nullptr || workSht->drawList == nullptr) return;
    const WorksheetScale scale(workSht);
    if (restoredDraws == nullptr) restoredDraws = NewDrawHolder();
    while (restoredDraws->GetNumItems() > 0) restoredDraws->CList::Remove(restoredDraws->LastItem());
    while (deletedDraws->GetNumItems() > 0) {
        CDrawObj* d = deletedDraws->ObjectAt(1);
        deletedDraws->CList::Remove(d);
        d->selected = 0;
        d->InsertAtDrawIndex(d->formerIndex);
        d->SelectDrwObj(false, false);
        restoredDraws->CList::Append(d);
    }
    workSht->drawList->SetNumSelected();
}

void CWkDelTask::BringBack() {
    CWorkSht* ws = workSht;
    BringBackDraws();
    WorksheetView& view = TheWorksheetView();
    if (cutWires == nullptr && deletedObjects != nullptr && deletedObjects->GetNumItems() > 0) {
        if (restoredObjects != nullptr) restoredObjects->Dispose();
        restoredObjects = new CList;
        restoredObjects->IList();
        while (deletedObjects->GetNumItems() > 0) {
            auto* o = static_cast<CWorkShtObj*>(deletedObjects->FirstItem());
            deletedObjects->Remove(o);
            // An object whose block type is gone cannot come back.
            if (!o->LinkModVocab()) {
                o->Dispose();
                continue;
            }
            // Back in its own slots, as if it had never left.
            const int32_t kept = o->oldGlobalIndex;
            o->PutInBlockLists(true);
            o->oldGlobalIndex = kept;
            o->TextConnect();
            restoredObjects->Append(o);
            o->SelectWkObj(false, true);
            o->ShowPanes();
            if (pane != nullptr) {
                Rect r;
                o->GetModWhere(&r, true, false);
                InsetRect(&r, -kSideMargin, -kTextMargin);
                view.RefreshRect(pane, &r);
            }
        }
        if (deletedWires != nullptr) {
            while (deletedWires->GetNumItems() > 0) {
                NetRec2 w;
                deletedWires->GetNet(1, &w);
                deletedWires->RemoveNet(1);
                ws->MakeCon(&w, true);
                Point a, b;
                if (pane != nullptr && ws->GetWirePts(&w, &a, &b, false)) {
                    Rect r;
                    Pt2Rect(a, b, &r);
                    InsetRect(&r, -kWireMargin, -kWireMargin);
                    view.RefreshRect(pane, &r);
                }
            }
        }
    }
    if (cutWires != nullptr) {
        for (int32_t i = 1; i <= cutWires->GetNumItems(); ++i) {
            NetRec2 w;
            cutWires->GetNet(i, &w);
            if (ws->MakeCon(&w, false)) ws->SelectWire(&w);
        }
        __ForgetObject(wiresToCut);
        wiresToCut = cutWires;
        cutWires = nullptr;
    }
    netOrders.Restore(ws);
    if (deletedBreakpoints != nullptr) {
        deletedBreakpoints->TaskReplaceBreakPoints();
        ListBreakpointsAnew(ws);
    }
}

void CWkDelTask::SelectRestored() {
    if (restoredObjects == nullptr && restoredDraws == nullptr) return;
    workSht->UnselectAll();
    for (int32_t i = 1; restoredObjects != nullptr && i <= restoredObjects->GetNumItems(); ++i)
        static_cast<CWorkShtObj*>(restoredObjects->NthItem(i))->SelectWkObj(false, true);
    if (restoredDraws != nullptr && workSht->drawList != nullptr) {
        const WorksheetScale scale(workSht);
        for (int32_t i = 1; i <= restoredDraws->GetNumItems(); ++i) restoredDraws->ObjectAt(i)->SelectDrwObj(false, false);
        workSht->drawList->SetNumSelected();
    }
}

void CWkDelTask::Undo() {
    if (workSht != nullptr) {
        switch (nameIndex) {
        case kUndoClear:
        case kUndoCut:
            workSht->UnselectAll();
            BringBack();
            // The clones come back after their blocks.
            if (itemDelTask != nullptr) itemDelTask->Undo();
            break;
        case kUndoPaste:
        case kUndoImport:
        case kUndoDuplicate:
            SelectRestored();
            ClearSelection();
            break;
        default: break;
        }
        ChangedSimOrderOf(workSht);
        if (pane != nullptr) pane->CalculateWorksheetBounds();
    }
    CTask::Undo();
}

void CWkDelTask::Redo() {
    if (workSht != nullptr) {
        switch (nameIndex) {
        case kUndoClear:
        case kUndoCut:
            if ((workSht->selectedWires == nullptr || workSht->selectedWires->GetNumItems() == 0) &&
                (restoredObjects != nullptr || restoredDraws != nullptr)) {
                SelectRestored();
                if (restoredObjects != nullptr) restoredObjects->Dispose();
                restoredObjects = nullptr;
                __ForgetObject(restoredDraws);
            }
            // The connections the undo brought back are cut again, whatever is selected
            // by now.
            if (wiresToCut != nullptr) {
                workSht->UnselectAll();
                for (int32_t i = 1; i <= wiresToCut->GetNumItems(); ++i) {
                    NetRec2 w;
                    wiresToCut->GetNet(i, &w);
                    workSht->SelectWire(&w);
                }
                __ForgetObject(wiresToCut);
            }
            if (itemDelTask != nullptr) itemDelTask->Redo();
            ClearSelection();
            break;
        case kUndoPaste:
        case kUndoImport:
        case kUndoDuplicate: {
            // The objects come back from the task, where the undo put them, at the same
            // places and indexes.
            BringBack();
            break;
        }
        default: break;
        }
        ChangedSimOrderOf(workSht);
        if (pane != nullptr) pane->CalculateWorksheetBounds();
    }
    CTask::Undo();
}

void CWkDelTask::Dispose() {
    // The clones' task goes while the deleted blocks it may refer to are still there.
    __ForgetObject(itemDelTask);
    if (workSht != nullptr && workSht->objects != nullptr)
        for (int32_t i = 1; i <= workSht->objects->GetNumItems(); ++i)
            if (CWorkShtObj* o = ObjectAt(workSht, i)) o->KillDot();
    if (deletedBreakpoints != nullptr) {
        deletedBreakpoints->DisposeItems();
        __ForgetObject(deletedBreakpoints);
    }
    __ForgetObject(deletedWires);
    __ForgetObject(cutWires);
    __ForgetObject(wiresToCut);
    if (restoredObjects != nullptr) restoredObjects->Dispose();
    restoredObjects = nullptr;
    if (deletedObjects != nullptr) deletedObjects->DisposeAll();
    deletedObjects = nullptr;
    __ForgetObject(restoredDraws);
    if (deletedDraws != nullptr) {
        CDrawList* draws = deletedDraws;
        deletedDraws = nullptr;
        draws->DisposeAll();
    }
    __ForgetObject(importFile);
    __ForgetObject(importResFile);
    if (workSht != nullptr && workSht->clearState == this) workSht->clearState = nullptr;
    CTask::Dispose();
}
