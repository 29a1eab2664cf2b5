// framework/views/CDragTask.cpp
#include "framework/views/CDragTask.h"

#include <utility>

#include "framework/views/CPane.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Follows the mouse with a line across the owner's pane and keeps the start and end heights, so
// that undo can send the splitter from one to the other.
DEFINE_CLASS_INFO(CDragTask, CMouseTask)

void CDragTask::IDragTask(int16_t aNameIndex, CBureaucrat* aSplitter, CBureaucrat* anOwner) {
    IMouseTask(aNameIndex);
    splitter = aSplitter;
    owner = anOwner;
    lineWidth = lineHeight = 0;
    startV = endV = 0;
    if (CPane* pane = LinePane()) pane->GetLengths(&lineWidth, &lineHeight);
}

CPane* CDragTask::LinePane() const {
    // The interface is asked first, so an owner that is itself a pane can still name another pane
    // for the line.
    if (auto* o = dynamic_cast<SplitLineOwner*>(owner)) return o->SplitLinePane();
    return dynamic_cast<CPane*>(owner);
}

void CDragTask::DrawLine(int16_t v) const {
    PenSize(1, 1);
    PenPat(&gCarbonGray);
    ForeColor(redColor);
    PenMode(patXor);
    MoveTo(0, v);
    LineTo(lineWidth, v);
    ForeColor(blackColor);
    PenNormal();
}

void CDragTask::BeginTracking(LongPt* startPt) {
    if (CPane* pane = LinePane()) pane->Prepare();
    startV = static_cast<int16_t>(startPt->v);
    endV = startV;
    DrawLine(startV);
}

void CDragTask::KeepTracking(LongPt* currPt, LongPt* prevPt, LongPt*) {
    if (CPane* pane = LinePane()) pane->Prepare();
    if (currPt->v == prevPt->v) return;
    endV = static_cast<int16_t>(currPt->v);
    DrawLine(endV);
    DrawLine(static_cast<int16_t>(prevPt->v));
}

void CDragTask::EndTracking(LongPt* currPt, LongPt*, LongPt*) { DrawLine(static_cast<int16_t>(currPt->v)); }

void CDragTask::Undo() {
    if (auto* jumper = dynamic_cast<SplitLineJumper*>(splitter)) jumper->jump(startV);
    // The swap follows the jump: after a drag from 40 to 90, undo jumps to 40 and leaves 90 in
    // startV for the next call.
    std::swap(startV, endV);
    CMouseTask::Undo();
}
