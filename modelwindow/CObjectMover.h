// modelwindow/CObjectMover.h
#pragma once
// The mouse task that drags the selection of a worksheet pane by its gray outline,
// snapped to the grid and held inside the pane's scrollable area. Undo moves the same
// objects back (selecting them again first), and the next undo forward again.
#include "framework/core/CMouseTask.h"
#include "toolbox/MacTypes.h"

class CList;
class CWorkShtPane;

// The undo name of a move.
constexpr int16_t kUndoMove = 18;

class CObjectMover : public CMouseTask {
    DECLARE_CLASS_INFO(CObjectMover)
public:
    // `start` is in pane coordinates; `limit` receives the rectangle the mouse is pinned
    // to, so that the outline's box stays inside the scrollable area.
    virtual void IObjectMover(int16_t aNameIndex, Point start, CWorkShtPane* aPane, Rect* limit);
    void Dispose() override;
    void Undo() override;
    void BeginTracking(LongPt* startPt) override;
    void KeepTracking(LongPt* currPt, LongPt* prevPt, LongPt* startPt) override;
    void EndTracking(LongPt* currPt, LongPt* prevPt, LongPt* startPt) override;

    // Whether the drag moved the objects.
    bool Moved() const { return startTopLeft.h != endTopLeft.h || startTopLeft.v != endTopLeft.v; }

    CWorkShtPane* pane;   // not owned
    Point startTopLeft;
    Point endTopLeft;
    RgnHandle outlineRgn;
    RgnHandle drawRgn;
    CList* movedObjects;   // the objects selected when the drag ended; not their owner

private:
    void PaintOutline();
    void FreeRegions();
};
