// draw/DrawTasks.h
#pragma once
// The undoable changes of a draw list. Each keeps both states and swaps them, so Undo
// and Redo are one operation (the deletion task has a Redo of its own).
#include "framework/core/CMouseTask.h"
#include "framework/core/CTask.h"

class CDocument;
class CDrawList;
class CDrawObj;
class CPane;

// Resizing one object with the mouse (name 18).
class CDrawResizeTask : public CMouseTask {
    DECLARE_CLASS_INFO(CDrawResizeTask)
public:
    void IDrawResizeTask(int16_t nameIndex, CDocument* doc, CPane* pane, CDrawObj* obj, Point unused);
    void Undo() override;
    void BeginTracking(LongPt* startPt) override;
    void KeepTracking(LongPt* currPt, LongPt* prevPt, LongPt* startPt) override;
    void EndTracking(LongPt* currPt, LongPt* prevPt, LongPt* startPt) override;

    CDocument* itsDocument;
    CPane* itsPane;
    CDrawObj* itsObject;
    LongPt startPt;
    LongPt endPt;
    int16_t hOffset;
    int16_t vOffset;

private:
    void Snap(LongPt* p);
    uint8_t savedHit;
    Rect savedAnchor;
};

// Moving the selected objects with the mouse (name 18).
class CDrawMoveTask : public CMouseTask {
    DECLARE_CLASS_INFO(CDrawMoveTask)
public:
    void IDrawMoveTask(int16_t nameIndex, CDrawList* list, Point p);
    void Dispose() override;
    void Undo() override;
    void BeginTracking(LongPt* startPt) override;
    void KeepTracking(LongPt* currPt, LongPt* prevPt, LongPt* startPt) override;
    void EndTracking(LongPt* currPt, LongPt* prevPt, LongPt* startPt) override;

    CDocument* itsDocument;
    CPane* itsPane;
    Point startPt;
    Point endPt;
    RgnHandle outline;
    RgnHandle clipped;
    CDrawList* moved;       // the moved objects, not owned
    LongRect pin;

private:
    void PaintOutline();
    void MoveAll(int16_t dh, int16_t dv);
};

// Objects taken out of or put into a list: clear (15), cut (16), paste (17), create
// (22), duplicate (36). While the objects are out of the list the task owns them.
class CDrawDelTask : public CTask {
    DECLARE_CLASS_INFO(CDrawDelTask)
public:
    void IDrawDelTask(int16_t nameIndex, CDocument* doc, CPane* pane, CDrawList* list, const Point* where);
    void Dispose() override;
    void Undo() override;
    void Redo() override;

    CDocument* itsDocument;
    CPane* itsPane;
    CDrawList* itsList;
    CDrawList* snapshot;
    Point where;
    int16_t objectCount;
    Boolean ownsObjects;
    // In a structure window: the connector names when the task was made, 32 bytes each
    // by connector number, so an undone deletion makes the rows again as they were.
    Handle conNames;

private:
    void TakeSnapshot();
    void ConnectorName(int16_t number, Str255 name) const;
    CDrawList* pasted;   // the added objects while a paste or duplicate is undone
};

// Colour (12), pattern (23) or connector type (35) of the selected objects: the task
// keeps copies of them as they were and swaps the field with the live objects.
class CDrawPatTask : public CTask {
    DECLARE_CLASS_INFO(CDrawPatTask)
public:
    void IDrawPatTask(int16_t nameIndex, CDocument* doc, CPane* pane, CDrawList* list);
    void Dispose() override;
    void Undo() override;

    CDocument* itsDocument;
    CPane* itsPane;
    CDrawList* itsList;
    CDrawList* snapshot;
};

// The drawing order of one object (name 24).
class CDrawShuffleTask : public CTask {
    DECLARE_CLASS_INFO(CDrawShuffleTask)
public:
    void IDrawShuffleTask(int16_t nameIndex, CDocument* doc, CPane* pane, CDrawObj* obj);
    void Undo() override;

    CDocument* itsDocument;
    CPane* itsPane;
    CDrawObj* itsObject;
    int16_t savedPosition;
};
