// modelwindow/CReduceTask.cpp
#include "modelwindow/CReduceTask.h"

#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CWorkShtPane.h"

// Keeps a worksheet pane's scale and scroll position and swaps them with the live ones at each
// Undo.
DEFINE_CLASS_INFO(CReduceTask, CTask)

void CReduceTask::IReduceTask(CWorkShtPane* aPane) {
    ITask(kUndoZoom);
    pane = aPane;
    scale = static_cast<int16_t>(pane->GetScale());
    pane->GetPosition(&position);
}

void CReduceTask::Undo() {
    // The live values are read first, because SetScale and ScrollTo replace them.
    const int16_t liveScale = static_cast<int16_t>(pane->GetScale());
    LongPt livePosition;
    pane->GetPosition(&livePosition);
    pane->SetScale(scale);
    pane->ScrollTo(&position, false);
    pane->Refresh();
    scale = liveScale;
    position = livePosition;
    CTask::Undo();
}
