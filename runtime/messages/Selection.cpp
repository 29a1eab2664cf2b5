// runtime/messages/Selection.cpp
#include "runtime/messages/Selection.h"

#include "model/blocks/CBlock.h"
#include "blockcall/ErrorContext.h"
#include "runtime/messages/BlockNumbers.h"
#include "framework/core/CKorvanArray.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/WorksheetView.h"
#include "shell/ScrapItems.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace {

// Null until SetWorksheetCopyCommand installs a command, so it is tested before the call.
WorksheetCopyCommand gCopyCommand = nullptr;

// Null is ignored, so selecting outside block code or by an unused number does nothing.
void Select(CWorkShtObj* obj, int32_t flag) {
    if (obj == nullptr) return;
    if (flag == 0)
        obj->UnselectWkObj(true);
    else
        obj->SelectAndScrollTo(true, true);
}

}  // namespace

void SelectBlock(int32_t flag) { Select(CurrentBlock(), flag); }

void SelectBlock2(int32_t n, int32_t flag) { Select(runtime::BlockObject(n), flag); }

// Adds to the selection without scrolling, and answers 0 even when n names no object.
int32_t AddBlockToSelection(int32_t n) {
    if (CWorkShtObj* obj = runtime::BlockObject(n)) obj->SelectWkObj(true, true);
    return 0;
}

int32_t MakeBlockInvisible(int32_t n, int32_t flag) {
    CWorkShtObj* obj = runtime::BlockObject(n);
    if (obj == nullptr) return -1;
    obj->invisible = static_cast<uint8_t>(flag);
    CWorkSht* ws = obj->itsWorkSht;
    WorksheetView& view = TheWorksheetView();
    if (ws != nullptr && ws->pane != nullptr) {
        Rect frame;
        obj->GetModWhere(&frame, true, false);
        // Erasing draws at once and so depends on the pane being prepared, while the refresh below
        // is requested either way.
        if (view.PreparePane(ws->pane)) EraseRect(&frame);
        view.RefreshRect(ws->pane, &frame);
    }
    return 0;
}

void SetWorksheetCopyCommand(WorksheetCopyCommand command) { gCopyCommand = command; }
WorksheetCopyCommand TheWorksheetCopyCommand() { return gCopyCommand; }

int32_t AddBlockToClipboard(int32_t n) {
    CWorkShtObj* obj = runtime::BlockObject(n);
    if (obj == nullptr || obj->objKind != kObjLibraryBlock) return 1;
    // With a scrap already present the block is copied directly and this code leaves the selection
    // alone. Otherwise the copy command is used, which is given the worksheet but not the block.
    if (gScrapHandle != nullptr) {
        obj->CopyCmd(true);
        return 0;
    }
    CWorkSht* ws = obj->itsWorkSht;
    if (ws == nullptr || ws->objects == nullptr) return 0;
    // The selection is what tells the copy command which object is meant, so other objects and
    // wires are unselected before this block is selected.
    for (int32_t i = 1; i <= ws->objects->GetNumItems(); ++i)
        if (auto* o = static_cast<CWorkShtObj*>(ws->objects->NthItem(i))) o->UnselectWkObj(true);
    ws->UnselectWires();
    obj->SelectWkObj(true, true);
    if (gCopyCommand != nullptr) gCopyCommand(ws);
    return 0;
}
