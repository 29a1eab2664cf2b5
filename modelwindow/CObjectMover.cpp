// modelwindow/CObjectMover.cpp
#include "modelwindow/CObjectMover.h"

#include "framework/core/CKorvanArray.h"
#include "framework/core/CList.h"
#include "framework/core/CSpinner.h"
#include "framework/core/Failure.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CWorkShtObj.h"
#include "modelwindow/CWorkShtPane.h"
#include "shell/Grid.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Drags a gray outline of a pane's selection and, on release, has the pane move the selection by
// the distance the outline travelled. IObjectMover fetches the outline and works out the mouse
// limits. The tracking calls shift outlineRgn, which stays whole, and paint drawRgn, its copy
// clipped to the pane's frame. EndTracking records the final corner and the selected objects,
// which Undo needs to move the same objects back.
DEFINE_CLASS_INFO(CObjectMover, CMouseTask)

namespace {

// The pen of an XOR outline for the life of the guard.
class GrayXorPen {
public:
    GrayXorPen() {
        GetPenState(&saved_);
        PenMode(patXor);
        PenPat(&qd.gray);
    }
    ~GrayXorPen() { SetPenState(&saved_); }
    GrayXorPen(const GrayXorPen&) = delete;
    GrayXorPen& operator=(const GrayXorPen&) = delete;

private:
    PenState saved_;
};

Rect ObjectMoverFrameRect(const CPanorama* pane) {
    return Rect{static_cast<int16_t>(pane->frame.top), static_cast<int16_t>(pane->frame.left),
                static_cast<int16_t>(pane->frame.bottom), static_cast<int16_t>(pane->frame.right)};
}

}  // namespace

void CObjectMover::IObjectMover(int16_t aNameIndex, Point start, CPanorama* aPane, Rect* limit) {
    IMouseTask(aNameIndex);
    pane = aPane;
    moving = dynamic_cast<SelectionMoving*>(aPane);
    // A pane without the SelectionMoving interface fails here, before any region is made.
    if (moving == nullptr) Failure(paramErr, 0);
    pane->Prepare();
    movedObjects = nullptr;
    outlineRgn = moving->GetSelectedRgn(start);
    drawRgn = NewRgn();
    CopyRgn(outlineRgn, drawRgn);
    const Rect box = (*outlineRgn)->rgnBBox;
    startTopLeft = endTopLeft = Point{box.top, box.left};
    int32_t w, h;
    pane->GetPixelExtent(&w, &h);
    // The limits keep the mouse's offset within the box. With start.h 50, a box from 40 to 70 and
    // a pixel width of 200, the mouse may go from 10, where the box's left edge is 0, to 180,
    // where its right edge is 200.
    limit->left = static_cast<int16_t>(start.h - box.left);
    limit->top = static_cast<int16_t>(start.v - box.top);
    limit->right = static_cast<int16_t>(start.h + w - box.right);
    limit->bottom = static_cast<int16_t>(start.v + h - box.bottom);
}

// The handles are cleared because Dispose runs this again after EndTracking has already freed
// them.
void CObjectMover::FreeRegions() {
    if (outlineRgn != nullptr) DisposeRgn(outlineRgn);
    if (drawRgn != nullptr) DisposeRgn(drawRgn);
    outlineRgn = drawRgn = nullptr;
}

void CObjectMover::Dispose() {
    FreeRegions();
    if (movedObjects != nullptr) movedObjects->Dispose();   // the list only; the worksheet owns the objects
    movedObjects = nullptr;
    CMouseTask::Dispose();
}

// Painting the same drawRgn a second time in XOR restores the pixels, so this both draws and
// erases. drawRgn must not change between the two calls.
void CObjectMover::PaintOutline() {
    GrayXorPen pen;
    PaintRgn(drawRgn);
}

void CObjectMover::BeginTracking(LongPt* startPt) {
    MyLongGrid(startPt);
    RgnHandle frameRgn = NewRgn();
    const Rect f = ObjectMoverFrameRect(pane);
    RectRgn(frameRgn, &f);
    SectRgn(outlineRgn, frameRgn, drawRgn);
    DisposeRgn(frameRgn);
    PaintOutline();
}

void CObjectMover::KeepTracking(LongPt* currPt, LongPt* prevPt, LongPt*) {
    MyLongGrid(currPt);
    pane->AutoScroll(*currPt);
    // Leaves the outline on screen untouched while the snapped mouse stays at the same point.
    if (currPt->h == prevPt->h && currPt->v == prevPt->v) return;
    pane->Prepare();
    PaintOutline();   // XOR: erases the outline drawn last
    // The outline's corner lands on the grid as the mouse does.
    Point corner = {(*outlineRgn)->rgnBBox.top, (*outlineRgn)->rgnBBox.left};
    const Point snapped = [&] {
        Point p = corner;
        MyGrid(&p);
        return p;
    }();
    // Two shifts: the first puts the corner on the grid, the second adds the mouse's step. If
    // MyGrid turns a corner at 43 into 40, this shift is -3, and a mouse step from 50 to 60 then
    // brings the corner to 50.
    OffsetRgn(outlineRgn, static_cast<int16_t>(snapped.h - corner.h), static_cast<int16_t>(snapped.v - corner.v));
    OffsetRgn(outlineRgn, static_cast<int16_t>(currPt->h - prevPt->h), static_cast<int16_t>(currPt->v - prevPt->v));
    RgnHandle frameRgn = NewRgn();
    const Rect f = ObjectMoverFrameRect(pane);
    RectRgn(frameRgn, &f);
    SectRgn(outlineRgn, frameRgn, drawRgn);
    DisposeRgn(frameRgn);
    PaintOutline();
}

void CObjectMover::EndTracking(LongPt* currPt, LongPt*, LongPt*) {
    MyLongGrid(currPt);
    // The corner must be read before FreeRegions disposes of outlineRgn.
    endTopLeft = Point{(*outlineRgn)->rgnBBox.top, (*outlineRgn)->rgnBBox.left};
    pane->Prepare();
    // The last XOR painting removes the outline.
    PaintOutline();
    FreeRegions();
    if (movedObjects != nullptr) movedObjects->Dispose();
    movedObjects = nullptr;
    CWorkSht* ws = member(pane, CWorkShtPane) ? static_cast<CWorkShtPane*>(pane)->worksheet : nullptr;
    if (ws != nullptr) {
        movedObjects = new CList;
        movedObjects->IList();
        for (int32_t i = 1; i <= ws->objects->GetNumItems(); ++i) {
            auto* o = static_cast<CWorkShtObj*>(ws->objects->NthItem(i));
            if (o == nullptr || !o->selected) continue;
            if (gSpinCursor != nullptr) gSpinCursor->Spin();
            movedObjects->Append(o);
        }
    }
    if (Moved()) moving->MoveSelectedObjs(startTopLeft, endTopLeft);
}

void CObjectMover::Undo() {
    CWorkSht* ws = member(pane, CWorkShtPane) ? static_cast<CWorkShtPane*>(pane)->worksheet : nullptr;
    if (movedObjects != nullptr && ws != nullptr) {
        // MoveSelectedObjs acts on the current selection, which may have changed since the drag,
        // so the moved objects are selected again first.
        ws->UnselectAllBlocks();
        for (int32_t i = 1; i <= movedObjects->GetNumItems(); ++i)
            static_cast<CWorkShtObj*>(movedObjects->NthItem(i))->SelectWkObj(false, true);
    }
    if (Moved()) moving->MoveSelectedObjs(endTopLeft, startTopLeft);
    // Swapping the corners turns the next Undo into a redo: a move from 40 to 60 is undone as 60
    // to 40, then repeated as 40 to 60.
    const Point was = startTopLeft;
    startTopLeft = endTopLeft;
    endTopLeft = was;
    CMouseTask::Undo();
}
