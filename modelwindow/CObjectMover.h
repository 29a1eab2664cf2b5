// modelwindow/CObjectMover.h
#pragma once
// The mouse task that drags the selection of a pane (a worksheet pane or a dialog canvas
// such as the notebook's page) by its gray outline, snapped to the grid and held inside
// the pane's scrollable area. Undo moves the same objects back (on a worksheet selecting
// them again first), and the next undo forward again.
#include "framework/core/CMouseTask.h"
#include "toolbox/MacTypes.h"

class CList;
class CPanorama;

// What a pane gives the mover: its selection's outline (a new region, in pane
// coordinates, which the mover then owns) and the move of its selection by to - from.
class SelectionMoving {
public:
    virtual ~SelectionMoving() = default;
    virtual RgnHandle GetSelectedRgn(Point start) = 0;
    virtual void MoveSelectedObjs(Point from, Point to) = 0;
};

// The undo name of a move.
constexpr int16_t kUndoMove = 18;

class CObjectMover : public CMouseTask {
    DECLARE_CLASS_INFO(CObjectMover)
public:
    // `start` is in pane coordinates; `limit` receives the rectangle the mouse is pinned
    // to, so that the outline's box stays inside the scrollable area. The pane is a
    // SelectionMoving panorama.
    virtual void IObjectMover(int16_t aNameIndex, Point start, CPanorama* aPane, Rect* limit);
    void Dispose() override;
    void Undo() override;
    void BeginTracking(LongPt* startPt) override;
    void KeepTracking(LongPt* currPt, LongPt* prevPt, LongPt* startPt) override;
    void EndTracking(LongPt* currPt, LongPt* prevPt, LongPt* startPt) override;

    // Whether the drag moved the objects.
    bool Moved() const { return startTopLeft.h != endTopLeft.h || startTopLeft.v != endTopLeft.v; }

    CPanorama* pane;      // not owned
    SelectionMoving* moving;   // the same pane
    Point startTopLeft;
    Point endTopLeft;
    RgnHandle outlineRgn;
    RgnHandle drawRgn;
    CList* movedObjects;   // on a worksheet, the objects selected when the drag ended; not their owner

private:
    void PaintOutline();
    void FreeRegions();
};
