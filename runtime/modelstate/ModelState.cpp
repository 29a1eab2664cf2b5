// runtime/modelstate/ModelState.cpp
#include "runtime/modelstate/ModelState.h"

#include "framework/core/AppHooks.h"
#include "framework/core/CKorvanArray.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocktypes/RunFlags.h"
#include "model/files/ModelFileRecords.h"
#include "model/run/SimOrder.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CWorkShtObj.h"
#include "model/worksheet/WorksheetView.h"
#include "model/blocks/ErrorReporter.h"
#include "runtime/messages/BlockNumbers.h"
#include "model/worksheet/ModelDocuments.h"
#include "runtime/simcontrol/ModelDocument.h"

namespace {

// Refreshes the whole frame of the pane that shows the worksheet. A worksheet without a pane, or
// whose pane gives no frame, is passed over, so an order can also be changed with nothing on
// screen.
void RefreshPane(CWorkSht* ws) {
    WorksheetView& view = TheWorksheetView();
    Rect frame;
    if (ws->pane == nullptr || !view.GetFrame(ws->pane, &frame)) return;
    view.RefreshRect(ws->pane, &frame);
}

// The order is computed afresh from the model's setting, shown, and the model is changed.
void OrderChanged(CWorkSht* ws, int16_t kind) {
    // The recomputation comes first so that the refresh below shows the new order and not the old
    // one.
    ChangedSimOrder(ws, ws, kind);
    RefreshPane(ws);
    ws->SetDirty();
}

}  // namespace

// The key is copied before the global is cleared; a caller that needs it twice must keep the
// answer.
int32_t lastKeyPressed() {
    const int32_t key = gKeyCode;
    gKeyCode = 0;
    return key;
}

void startTimer(int32_t target, int32_t ticks) { TheModelDocuments().StartActiveModelTimer(target, ticks); }

void stopTimer() { TheModelDocuments().StopActiveModelTimer(); }

void SetDirty(int32_t flag) {
    CWorkSht* ws = gActiveModelWorkSht;
    if (ws == nullptr) return;
    if (flag != 0) {
        ws->SetDirty();
        return;
    }
    // The worksheet's flag and the document's changed state are separate, so both are cleared;
    // clearing one alone would leave them disagreeing.
    ws->dirty = 0;
    TheModelDocuments().SetActiveModelChanged(false);
}

int32_t isBlockSelected(int32_t n) {
    // Without an active worksheet the block is not looked up at all, and the answer is the same -1
    // as for an unknown number.
    const CWorkShtObj* obj = gActiveModelWorkSht != nullptr ? runtime::BlockObject(n) : nullptr;
    return obj != nullptr ? (obj->selected != 0 ? 1 : 0) : -1;
}

int32_t SetModelSimulationOrder(int32_t order) {
    if (gSimulation) return kOrderDuringRun;
    if (order != kOrderLeftToRight && order != kOrderFlow && order != kOrderCustom) return kOrderBadKind;
    ModelDocRecord* model = ActiveModelRecord();
    if (model == nullptr || gActiveModelWorkSht == nullptr) return kOrderNoModel;
    // Stored only after all the checks, so a refused call leaves the model's kind as it was.
    model->simOrder = static_cast<int16_t>(order);
    OrderChanged(gActiveModelWorkSht, model->simOrder);
    return kOrderSet;
}

int32_t SetBlockSimulationOrder(int32_t n, int32_t position) {
    if (gSimulation) return kOrderDuringRun;
    if (position < 0) return kOrderBadPosition;
    ModelDocRecord* model = ActiveModelRecord();
    CWorkSht* ws = gActiveModelWorkSht;
    if (model == nullptr || ws == nullptr) return kOrderNoModel;
    if (model->simOrder != kOrderCustom) {
        postError(kMsgNotCustomOrder, nullptr);
        return kOrderNotCustom;
    }
    CWorkShtObj* block = runtime::BlockObject(n);
    if (block == nullptr) return kOrderNoBlock;
    const int32_t old = block->simIndex;
    // This returns before the shift and before OrderChanged, so the model is not marked as
    // changed.
    if (old == position) return kOrderSet;
    CKorvanArray* all = ws->globalBlocks;
    for (int32_t i = 0; all != nullptr && i < all->GetNumItems(); ++i) {
        auto* obj = static_cast<CWorkShtObj*>(all->Slot(i));
        if (obj == nullptr) continue;
        // Block 3 of keys 0 to 4 moved to 1 raises 1, 2, 3 and 4 by one, then takes 1 itself: 0,
        // 2, 3, 1, 5. The moved block is shifted too, which does no harm because `old` was read
        // beforehand and its key is overwritten after the loop.
        if (position < old && obj->simIndex >= position) ++obj->simIndex;
        else if (position > old && obj->simIndex <= position) --obj->simIndex;
    }
    block->simIndex = position;
    OrderChanged(ws, kOrderCustom);
    return kOrderSet;
}
