// modelwindow/CContainerResizeTask.cpp
#include "modelwindow/CContainerResizeTask.h"

#include "framework/views/CPanorama.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CWorkShtObj.h"
#include "model/worksheet/WorksheetView.h"
#include "shell/Grid.h"
#include "shell/Scaling.h"
#include "toolbox/quickdraw/QuickDraw.h"

DEFINE_CLASS_INFO(CContainerResizeTask, CMouseTask)

namespace {

// While dragging the corner stays this far right of and below the top-left corner; after
// the release the object is at least kSmallestSide wide and high.
constexpr int16_t kDragMargin = 6;
constexpr int16_t kSmallestSide = 4;

}  // namespace

void CContainerResizeTask::IContainerResizeTask(int16_t aNameIndex, CDocument* aDocument, CPanorama* aPane,
                                                CWorkShtObj* anObject, Point) {
    IMouseTask(aNameIndex);
    document = aDocument;
    pane = aPane;
    object = anObject;
}

// The object's frame as the pane shows it (zoomed when the worksheet is).
static Rect ShownFrame(CWorkShtObj* o) {
    Rect r;
    o->GetModWhere(&r, true, false);
    return r;
}

// Sets the bottom-right corner, given in the pane's coordinates, and redraws the old and
// the new frames: at once while dragging, later otherwise.
void CContainerResizeTask::SetCorner(int32_t v, int32_t h, Boolean drawNow) {
    CWorkSht* ws = object->itsWorkSht;
    const Rect old = ShownFrame(object);
    int16_t saved = gCurrentScale;
    gCurrentScale = ws != nullptr ? ws->GetScale() : 0;
    Rect r = object->modWhere;
    r.bottom = static_cast<int16_t>(r.top + InverseScaleWValue(v - old.top));
    r.right = static_cast<int16_t>(r.left + InverseScaleWValue(h - old.left));
    gCurrentScale = saved;
    object->SetModWhere(&r);
    if (ws == nullptr) return;
    Rect both = ShownFrame(object);
    UnionRect(&both, &old, &both);
    InsetRect(&both, -kSmallestSide, -kSmallestSide);
    if (drawNow) TheWorksheetView().DrawArea(ws->pane, &both);
    else TheWorksheetView().RefreshRect(ws->pane, &both);
}

void CContainerResizeTask::BeginTracking(LongPt* startPt) {
    const Rect r = ShownFrame(object);
    hOffset = static_cast<int16_t>(r.right - startPt->h);
    vOffset = static_cast<int16_t>(r.bottom - startPt->v);
    startPt->h += hOffset;
    startPt->v += vOffset;
    MyLongGrid(startPt);
    start = end = *startPt;
}

void CContainerResizeTask::KeepTracking(LongPt* currPt, LongPt* prevPt, LongPt*) {
    const Rect r = ShownFrame(object);
    LongPt p = {currPt->v + vOffset, currPt->h + hOffset};
    if (p.h < r.left) p.h = r.left + kDragMargin;
    if (p.v < r.top) p.v = r.top + kDragMargin;
    MyLongGrid(&p);
    const bool scrolled = pane != nullptr && pane->AutoScroll(*currPt);
    if (!scrolled && p.h == r.right && p.v == r.bottom) return;
    (void)prevPt;
    SetCorner(p.v, p.h, true);
}

void CContainerResizeTask::EndTracking(LongPt* currPt, LongPt* prevPt, LongPt* startPt) {
    KeepTracking(currPt, prevPt, startPt);
    const Rect r = ShownFrame(object);
    end = LongPt{r.bottom, r.right};
    int32_t v = r.bottom, h = r.right;
    if (h - r.left < kSmallestSide) h = r.left + kSmallestSide;
    if (v - r.top < kSmallestSide) v = r.top + kSmallestSide;
    SetCorner(v, h, false);
    end = LongPt{v, h};
}

void CContainerResizeTask::Undo() {
    const LongPt corner = start;
    start = end;
    end = corner;
    SetCorner(end.v, end.h, false);
    CMouseTask::Undo();
}
