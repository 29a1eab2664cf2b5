// draw/DrawTasks.cpp
#include "draw/DrawTasks.h"

#include <algorithm>
#include <cstring>

#include "draw/CDrawCon.h"
#include "draw/CDrawList.h"
#include "draw/CDrawObj.h"
#include "draw/DrawScale.h"
#include "draw/DrawTools.h"
#include "framework/views/CPane.h"
#include "framework/views/CPanorama.h"
#include "shell/Grid.h"
#include "shell/Scaling.h"
#include "framework/core/Failure.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Carries out and reverses edits of a draw list: resizing, moving, deleting or adding, recolouring
// and reordering objects. The two mouse tasks make their change while tracking and keep a start
// and an end point, which Undo exchanges before applying the difference. The pattern and shuffle
// tasks exchange a saved field or position with the live object, so the same Undo also serves as
// redo. The deletion task moves whole objects between the list and its own lists, and must record
// who frees them. Geometry changes run while a local DrawScale for the list is alive, and the base
// class's Undo comes last.
DEFINE_CLASS_INFO(CDrawResizeTask, CMouseTask)
DEFINE_CLASS_INFO(CDrawMoveTask, CMouseTask)
DEFINE_CLASS_INFO(CDrawDelTask, CTask)
DEFINE_CLASS_INFO(CDrawPatTask, CTask)
DEFINE_CLASS_INFO(CDrawShuffleTask, CTask)

namespace {

// The name index also selects the branch in Undo and Redo; with an index that has no case there,
// only the base class's Undo runs.
constexpr int16_t kUndoClear = 15, kUndoCut = 16, kUndoPaste = 17, kDrawTasksUndoCreate = 22, kUndoDuplicate = 36;
constexpr int16_t kDrawTasksUndoColor = 12, kDrawTasksUndoPattern = 23, kDrawTasksUndoConnectorType = 35;
constexpr int16_t kMinimumSide = 4;
// Connector names kept by a deletion task: one slot more than there can be connectors.
constexpr int16_t kConNameSlots = 258, kConNameSize = 32;

// The rectangle is passed by value, so growing it leaves the caller's copy alone. A negative inset
// enlarges: with grow 6, a side from 10 to 20 becomes 4 to 26.
void Refresh(CPane* pane, Rect r, int16_t grow) {
    if (pane == nullptr) return;
    InsetRect(&r, static_cast<int16_t>(-grow), static_cast<int16_t>(-grow));
    pane->RefreshRect(&r);
}

// Makes an empty list with no block and no scaling, used purely as a container. Callers fill and
// empty it through CList's own methods, so nothing CDrawList does of its own on those calls takes
// place.
CDrawList* NewSnapshotList(CDocument* doc, CPane* pane) {
    CDrawList* list = new CDrawList;
    list->IDrawList(doc, pane, nullptr, false);
    return list;
}

}  // namespace

// ---- Resizing --------------------------------------------------------------------------

void CDrawResizeTask::IDrawResizeTask(int16_t nameIndex, CDocument* doc, CPane* pane, CDrawObj* obj, Point) {
    // The points stay zero until BeginTracking, and savedHit and savedAnchor are set only in
    // EndTracking, so Undo needs a completed drag.
    IMouseTask(nameIndex);
    itsDocument = doc;
    itsPane = pane;
    itsObject = obj;
    startPt = endPt = LongPt{0, 0};
    hOffset = vOffset = 0;
}

// The grid snaps unscaled coordinates.
void CDrawResizeTask::Snap(LongPt* p) {
    const bool zoomed = itsObject->InScaledList() && gCurrentScale != 0;
    if (zoomed) {
        // The scaling functions take a 16-bit Point and the grid a LongPt, hence the conversions
        // on the way down and back up.
        Point q = {static_cast<int16_t>(p->v), static_cast<int16_t>(p->h)};
        InverseScaleWPoint(&q);
        LongPt l = {q.v, q.h};
        MyLongGrid(&l);
        q = Point{static_cast<int16_t>(l.v), static_cast<int16_t>(l.h)};
        ScaleWPoint(&q);
        *p = LongPt{q.v, q.h};
    } else {
        MyLongGrid(p);
    }
}

void CDrawResizeTask::BeginTracking(LongPt* p) {
    const DrawScale scale(itsObject->itsList);
    // Lines and polygons follow the mouse itself. Other kinds are tracked by their bottom right
    // corner, so the edge doesn't jump to the pointer: with right at 100 and the click at 97,
    // hOffset is 3, and a later mouse position of 117 gives 120 before snapping.
    if (itsObject->kind == kDrawLine || itsObject->kind == kDrawStraightLine || itsObject->kind == kDrawPoly) {
        hOffset = vOffset = 0;
    } else {
        Rect r;
        itsObject->GetBoundsRect(&r);
        hOffset = static_cast<int16_t>(r.right - p->h);
        vOffset = static_cast<int16_t>(r.bottom - p->v);
    }
    p->h += hOffset;
    p->v += vOffset;
    Snap(p);
    startPt = endPt = *p;
}

// Expects the raw mouse point in q, because the corner offset is added on each call. On a real
// change q returns the snapped point as ResizeObject left it.
void CDrawResizeTask::KeepTracking(LongPt* q, LongPt* previous, LongPt* start) {
    const DrawScale scale(itsObject->itsList);
    q->h += hOffset;
    q->v += vOffset;
    Snap(q);
    CPanorama* panorama = member(itsPane, CPanorama) ? static_cast<CPanorama*>(itsPane) : nullptr;
    const Boolean scrolled = panorama != nullptr && panorama->AutoScroll(*q);
    // Most small mouse movements snap to the same grid point and end here without flicker. After a
    // scroll the object is redrawn even if the point is the same.
    if (!scrolled && q->h == previous->h && q->v == previous->v) return;
    LongPt prev = *previous, cur = *q, st = *start;
    Rect old;
    // The old bounds must be read before ResizeObject, as they are the area to erase afterwards.
    itsObject->GetBoundsRect(&old);
    itsObject->ResizeObject(&prev, &cur, &st);
    *q = cur;
    // Without a pane the object is still resized; only the drawing is left out.
    if (itsPane == nullptr) return;
    // The margin of 6 covers what is drawn just outside the bounds. The old area is erased first
    // and the object drawn second, since the two areas usually overlap.
    InsetRect(&old, -6, -6);
    CView::ForceNextPrepare();
    itsPane->Prepare();
    EraseRect(&old);
    itsPane->RefreshRect(&old);
    Rect now;
    itsObject->GetBoundsRect(&now);
    InsetRect(&now, -6, -6);
    itsObject->DrawObject(&now, 0, 0, true);
    CView::ForceNextPrepare();
    itsPane->Prepare();
}

// Runs one last tracking step, so endPt is the snapped corner and not the raw mouse position.
void CDrawResizeTask::EndTracking(LongPt* q, LongPt* previous, LongPt* start) {
    KeepTracking(q, previous, start);
    endPt = *q;
    Rect& b = itsObject->bounds;
    // A side below 4, a negative one included, is set to 4 by moving the right or bottom edge:
    // left 10 and right 12 become 10 and 14.
    if (b.right - b.left < kMinimumSide) b.right = static_cast<int16_t>(b.left + kMinimumSide);
    if (b.bottom - b.top < kMinimumSide) b.bottom = static_cast<int16_t>(b.top + kMinimumSide);
    if (itsPane != nullptr) {
        const DrawScale scale(itsObject->itsList);
        Rect r;
        itsObject->GetBoundsRect(&r);
        InsetRect(&r, -4, -4);
        itsPane->Prepare();
        DrawPaneAreaNow(itsPane, r);
    }
    // What undoing needs of the object's click: the handle and the anchor.
    savedHit = itsObject->hitPart;
    savedAnchor = itsObject->clickBounds;
}

// Replays the resize in the opposite direction. If the corner went from 100 to 140, the exchange
// makes startPt 140 and endPt 100, and the object is resized from 140 to 100; the next call goes
// back to 140.
void CDrawResizeTask::Undo() {
    if (itsObject->itsList != nullptr) itsObject->itsList->PreparePane();
    const DrawScale scale(itsObject->itsList);
    std::swap(startPt, endPt);
    Rect before;
    itsObject->GetBoundsRect(&before);
    // Later clicks on the object may have changed its handle and anchor, so those of this drag are
    // put back before ResizeObject runs.
    itsObject->hitPart = savedHit;
    itsObject->clickBounds = savedAnchor;
    LongPt prev = endPt, cur = startPt;
    std::swap(prev, cur);   // from the (new) start point to the (new) end point
    LongPt st = startPt;
    itsObject->ResizeObject(&prev, &cur, &st);
    Rect after;
    itsObject->GetBoundsRect(&after);
    // Both areas are refreshed: the object leaves one and appears in the other.
    Refresh(itsPane, before, 6);
    Refresh(itsPane, after, 6);
    CMouseTask::Undo();
}

// ---- Moving ----------------------------------------------------------------------------

void CDrawMoveTask::IDrawMoveTask(int16_t nameIndex, CDrawList* list, Point p) {
    IMouseTask(nameIndex);
    itsDocument = list->itsDocument;
    itsPane = list->itsPane;
    moved = new CDrawList;
    // Unlike the snapshot lists, this one takes over the block and the scaled flag, so that the
    // DrawScale in MoveAll is made from a list set up like the original.
    moved->IDrawList(list->itsDocument, list->itsPane, list->itsBlock, list->scaled);
    for (int32_t i = 1; i <= list->GetNumItems(); ++i)
        if (list->ObjectAt(i)->selected) moved->CList::Append(list->ObjectAt(i));
    outline = list->GetSelectedRgn(p);
    clipped = NewRgn();
    CopyRgn(outline, clipped);
    int32_t w, h;
    list->PaneSize(&w, &h);
    const Rect box = (**outline).rgnBBox;
    // The range of mouse points that keeps the outline inside the pane, in the order top, left,
    // bottom, right. With the click at h 50, a box from 40 to 70 and a pane 300 wide, h may run
    // from 10, where the box touches 0, to 280, where it touches 300.
    pin = LongRect{p.v - box.top, p.h - box.left, h - box.bottom + p.v, w - box.right + p.h};
    startPt = endPt = p;
}

// A finished drag has already released its regions in EndTracking; they are released here for a
// task dropped earlier. The moved objects stay in the drawing, so only the list that refers to
// them goes.
void CDrawMoveTask::Dispose() {
    __ForgetRgn(outline);
    __ForgetRgn(clipped);
    __ForgetObject(moved);
    CMouseTask::Dispose();
}

// Draws in exclusive-or mode, so a second call with the same region removes the outline. Calls
// must therefore come in pairs, and clipped must not change between the two.
void CDrawMoveTask::PaintOutline() {
    if (itsPane == nullptr || clipped == nullptr) return;
    PenState saved;
    GetPenState(&saved);
    PenMode(patXor);
    PenPat(&gCarbonGray);
    FrameRgn(clipped);
    SetPenState(&saved);
}

void CDrawMoveTask::BeginTracking(LongPt* p) {
    // The start is snapped like the later points, so the distance moved is measured between two
    // grid points.
    MyLongGrid(p);
    startPt = Point{static_cast<int16_t>(p->v), static_cast<int16_t>(p->h)};
    endPt = startPt;
    if (itsPane != nullptr) {
        LongRect aperture;
        itsPane->GetAperture(&aperture);
        // Only the part of the outline inside the visible aperture is painted. Without a pane,
        // clipped stays the full copy made at initialisation.
        Rect ap = {static_cast<int16_t>(aperture.top), static_cast<int16_t>(aperture.left),
                   static_cast<int16_t>(aperture.bottom), static_cast<int16_t>(aperture.right)};
        RgnHandle apRgn = NewRgn();
        RectRgn(apRgn, &ap);
        SectRgn(outline, apRgn, clipped);
        DisposeRgn(apRgn);
    }
    PaintOutline();
}

void CDrawMoveTask::KeepTracking(LongPt* q, LongPt* previous, LongPt*) {
    // Scrolling uses the mouse point before it is limited, so a pointer beyond the pane still
    // counts as such.
    if (member(itsPane, CPanorama)) static_cast<CPanorama*>(itsPane)->AutoScroll(*q);
    // std::clamp requires its lower limit not to exceed the upper one. When the selection is wider
    // than the pane, pin.right falls below pin.left and the point is held at pin.left.
    q->h = std::clamp(q->h, pin.left, std::max(pin.left, pin.right));
    q->v = std::clamp(q->v, pin.top, std::max(pin.top, pin.bottom));
    MyLongGrid(q);
    if (q->h == previous->h && q->v == previous->v) return;
    // The outline is erased at its old place before the region moves; the call at the end paints
    // it at the new one.
    PaintOutline();
    // The region moves by the step since the last call, so previous must be the snapped point from
    // that call.
    OffsetRgn(outline, static_cast<int16_t>(q->h - previous->h), static_cast<int16_t>(q->v - previous->v));
    CopyRgn(outline, clipped);
    if (itsPane != nullptr) {
        LongRect aperture;
        itsPane->GetAperture(&aperture);
        Rect ap = {static_cast<int16_t>(aperture.top), static_cast<int16_t>(aperture.left),
                   static_cast<int16_t>(aperture.bottom), static_cast<int16_t>(aperture.right)};
        RgnHandle apRgn = NewRgn();
        RectRgn(apRgn, &ap);
        SectRgn(outline, apRgn, clipped);
        DisposeRgn(apRgn);
    }
    PaintOutline();
}

void CDrawMoveTask::MoveAll(int16_t dh, int16_t dv) {
    const DrawScale scale(moved);
    for (int32_t i = 1; i <= moved->GetNumItems(); ++i) moved->ObjectAt(i)->MoveObject(dh, dv, true);
}

void CDrawMoveTask::EndTracking(LongPt* q, LongPt* previous, LongPt* start) {
    KeepTracking(q, previous, start);
    // KeepTracking leaves the outline on the screen; this call takes it away while the region
    // still exists.
    PaintOutline();
    const Rect box = (**outline).rgnBBox;
    // Snapping comes after the limits and can push the box above or left of the origin. The excess
    // is given back: a top of -3 adds 3 to the end point.
    if (box.top < 0) q->v -= box.top;
    if (box.left < 0) q->h -= box.left;
    endPt = Point{static_cast<int16_t>(q->v), static_cast<int16_t>(q->h)};
    if (endPt.h != startPt.h || endPt.v != startPt.v)
        MoveAll(static_cast<int16_t>(endPt.h - startPt.h), static_cast<int16_t>(endPt.v - startPt.v));
    __ForgetRgn(outline);
    __ForgetRgn(clipped);
}

// After a move from h 20 to 50 the exchange gives a distance of -30, and the next call gives +30
// again.
void CDrawMoveTask::Undo() {
    std::swap(startPt, endPt);
    if (moved->itsPane != nullptr) moved->itsPane->Prepare();
    if (endPt.h != startPt.h || endPt.v != startPt.v)
        MoveAll(static_cast<int16_t>(endPt.h - startPt.h), static_cast<int16_t>(endPt.v - startPt.v));
    CMouseTask::Undo();
}

// ---- Deleting and adding ---------------------------------------------------------------

void CDrawDelTask::IDrawDelTask(int16_t nameIndex, CDocument* doc, CPane* pane, CDrawList* list, const Point* at) {
    // The time of the call matters. For clear and cut the objects must still be in the list and
    // selected; for paste and duplicate it must come before the objects are added, because Undo
    // removes those above objectCount; for create the new objects must already be there and
    // selected.
    ITask(nameIndex);
    itsDocument = doc;
    itsPane = pane;
    itsList = list;
    where = at != nullptr ? *at : Point{0, 0};
    objectCount = static_cast<int16_t>(list->GetNumItems());
    // In a clear or cut the selected objects are leaving the list, so the task has to free them
    // unless an Undo puts them back.
    ownsObjects = nameIndex == kUndoClear || nameIndex == kUndoCut;
    // TakeSnapshot makes its list only when this is null, and all three fields must have a value
    // before FailNIL can abandon the set-up.
    snapshot = nullptr;
    pasted = nullptr;
    conNames = nullptr;
    TakeSnapshot();
    if (IconConnectorOwner* owner = ConnectorOwnerOf(list)) {
        conNames = NewHandleClear(kConNameSlots * kConNameSize);
        FailNIL(conNames);
        const int16_t count = std::min<int16_t>(list->GetNumCons(), kConNameSlots - 1);
        // Each row is a length byte followed by at most 31 characters, and row 0 is unused.
        // Connector 3 starts at byte 96, and a name of 40 characters is cut to 31.
        for (int16_t n = 1; n <= count; ++n) {
            Str255 name;
            owner->GetConnectorName(n, name);
            const uint8_t length = std::min<uint8_t>(name[0], kConNameSize - 1);
            (*conNames)[n * kConNameSize] = static_cast<char>(length);
            std::memcpy(*conNames + n * kConNameSize + 1, name + 1, length);
        }
    }
}

// Gives an empty name when there is no table or the number is outside 1 to 257.
void CDrawDelTask::ConnectorName(int16_t number, Str255 name) const {
    name[0] = 0;
    if (conNames == nullptr || number < 1 || number >= kConNameSlots) return;
    const uint8_t length = static_cast<uint8_t>((*conNames)[number * kConNameSize]);
    name[0] = length;
    std::memcpy(name + 1, *conNames + number * kConNameSize + 1, length);
}

// Refills the snapshot from the current selection. Earlier entries are removed without being
// disposed, and the 1-based positions are recorded in ascending order, which the reinsertion in
// Undo depends on.
void CDrawDelTask::TakeSnapshot() {
    if (snapshot == nullptr) snapshot = NewSnapshotList(itsDocument, itsPane);
    while (snapshot->GetNumItems() > 0) snapshot->CList::Remove(snapshot->LastItem());
    for (int32_t i = 1; i <= itsList->GetNumItems(); ++i) {
        CDrawObj* o = itsList->ObjectAt(i);
        if (!o->selected) continue;
        o->CloseTextResources();
        o->formerIndex = static_cast<int16_t>(i);
        snapshot->CList::Append(o);
    }
}

void CDrawDelTask::Dispose() {
    __ForgetHandle(conNames);
    if (snapshot != nullptr) {
        // DisposeAll frees the objects with the list. When the draw list still holds them, only
        // the snapshot list itself may go.
        if (ownsObjects) {
            CDrawList* s = snapshot;
            snapshot = nullptr;
            s->DisposeAll();
        } else {
            __ForgetObject(snapshot);
        }
    }
    if (pasted != nullptr) {
        CDrawList* p = pasted;
        pasted = nullptr;
        if (IsUndone())
            p->DisposeAll();   // the pasted objects are out of the list
        else
            p->Dispose();
    }
    CTask::Dispose();
}

void CDrawDelTask::Undo() {
    itsList->PreparePane();
    const DrawScale scale(itsList);
    switch (nameIndex) {
    case kUndoClear:
    case kUndoCut:
        itsList->UnselectAll();
        // Going from the lowest position up makes each recorded index valid when it is used: for
        // objects taken from 2 and 4, the one at 2 must be back before 4 is the right place again.
        for (int32_t i = 1; i <= snapshot->GetNumItems(); ++i) {
            CDrawObj* o = snapshot->ObjectAt(i);
            // The flag is still set from before the deletion; it is cleared so that SelectDrwObj
            // starts from an unselected object.
            o->selected = 0;
            o->InsertAtDrawIndex(o->formerIndex);
            o->SelectDrwObj(false, false);
            // The list clears the last object first, so the snapshot's connectors keep the
            // numbers they had: each goes back to its own row.
            if (IconConnectorOwner* owner = ConnectorOwnerOf(itsList); owner != nullptr && IsConnectorKind(o->kind)) {
                Str255 name;
                ConnectorName(o->objNum, name);
                const int16_t row = owner->AddNewConnector(o->objNum, name);
                if (row > 0) owner->ChangeConnectorType(row, o->kind);
            }
        }
        itsList->SetNumSelected();
        ownsObjects = false;
        break;
    case kUndoPaste:
    case kUndoDuplicate:
        // The added objects are kept so that a redo can put them back.
        itsList->UnselectAll();
        if (pasted == nullptr) pasted = NewSnapshotList(itsDocument, itsPane);
        while (pasted->GetNumItems() > 0) pasted->CList::Remove(pasted->LastItem());
        // Working from the end keeps the lower indices valid while objects leave. With objectCount
        // 5 and 8 items it takes 8, 7 and 6, and prepending leaves them in the order 6, 7, 8 for
        // Redo.
        for (int32_t i = itsList->GetNumItems(); i > objectCount; --i) {
            CDrawObj* o = itsList->ObjectAt(i);
            o->formerIndex = static_cast<int16_t>(i);
            pasted->CList::Prepend(o);
            o->ClearCmd();
        }
        // For paste and duplicate the snapshot holds what was selected beforehand. Those objects
        // never left the list, so this only restores the selection and ownsObjects stays false.
        for (int32_t i = 1; i <= snapshot->GetNumItems(); ++i) snapshot->ObjectAt(i)->SelectDrwObj(false, false);
        itsList->SetNumSelected();
        ownsObjects = false;
        break;
    case kDrawTasksUndoCreate:
        itsList->UnselectAll();
        // Only the created objects may be selected when the list's ClearCmd runs; from then on the
        // task owns them.
        for (int32_t i = 1; i <= snapshot->GetNumItems(); ++i) snapshot->ObjectAt(i)->SelectDrwObj(false, false);
        itsList->ClearCmd();
        itsList->SetNumSelected();
        ownsObjects = true;
        break;
    default:
        break;
    }
    CTask::Undo();
}

void CDrawDelTask::Redo() {
    itsList->PreparePane();
    const DrawScale scale(itsList);
    switch (nameIndex) {
    case kUndoClear:
    case kUndoCut:
        itsList->UnselectAll();
        for (int32_t i = 1; i <= snapshot->GetNumItems(); ++i) snapshot->ObjectAt(i)->SelectDrwObj(false, false);
        // Must come after the reselection, which it reads, and before ClearCmd, which takes the
        // objects out. It also renews their positions for the next Undo.
        TakeSnapshot();
        itsList->ClearCmd();
        itsList->SetNumSelected();
        ownsObjects = true;
        break;
    case kUndoPaste:
    case kUndoDuplicate:
        itsList->UnselectAll();
        if (pasted != nullptr)
            for (int32_t i = 1; i <= pasted->GetNumItems(); ++i) {
                CDrawObj* o = pasted->ObjectAt(i);
                o->selected = 0;
                o->InsertAtDrawIndex(o->formerIndex);
                o->SelectDrwObj(false, false);
            }
        itsList->SetNumSelected();
        ownsObjects = false;
        break;
    case kDrawTasksUndoCreate:
        itsList->UnselectAll();
        for (int32_t i = 1; i <= snapshot->GetNumItems(); ++i) {
            CDrawObj* o = snapshot->ObjectAt(i);
            o->selected = 0;
            itsList->InsertAt(o, o->formerIndex);
            o->SelectDrwObj(false, false);
            if (IconConnectorOwner* owner = ConnectorOwnerOf(itsList); owner != nullptr && IsConnectorKind(o->kind)) {
                static const unsigned char kNoName[1] = {0};
                const int16_t row = owner->AddNewConnector(0, kNoName);
                if (row > 0) owner->ChangeConnectorType(row, o->kind);
            }
        }
        itsList->SetNumSelected();
        ownsObjects = false;
        break;
    default:
        break;
    }
    // Redo ends in the same base call as Undo, which turns the undone state back; Dispose relies
    // on that state to decide whether the pasted objects are its own.
    CTask::Undo();
}

// ---- Colour, pattern, connector type ---------------------------------------------------

void CDrawPatTask::IDrawPatTask(int16_t nameIndex, CDocument* doc, CPane* pane, CDrawList* list) {
    ITask(nameIndex);
    itsDocument = doc;
    itsPane = pane;
    itsList = list;
    snapshot = NewSnapshotList(doc, pane);
    for (int32_t i = 1; i <= list->GetNumItems(); ++i) {
        CDrawObj* o = list->ObjectAt(i);
        if (!o->selected) continue;
        CDrawObj* copy = static_cast<CDrawObj*>(o->Copy());
        copy->selected = 0;
        copy->formerIndex = static_cast<int16_t>(i);
        snapshot->CList::Append(copy);
    }
}

void CDrawPatTask::Dispose() {
    if (snapshot != nullptr) {
        CDrawList* s = snapshot;
        snapshot = nullptr;
        s->DisposeAll();
    }
    CTask::Dispose();
}

void CDrawPatTask::Undo() {
    itsList->PreparePane();
    const DrawScale scale(itsList);
    for (int32_t i = 1; i <= snapshot->GetNumItems(); ++i) {
        CDrawObj* copy = snapshot->ObjectAt(i);
        // The live object is found by position, not by pointer, so it is still found after a morph
        // has returned a different object. The list must have the same order as when the task was
        // made.
        CDrawObj* live = itsList->ObjectAt(copy->formerIndex);
        if (live == nullptr) continue;
        switch (nameIndex) {
        case kDrawTasksUndoColor:
            std::swap(copy->color, live->color);
            // The Tools window and the document's colour follow each object in turn, so with
            // several objects the last one decides.
            if (TheDrawHost().ColorScreen()) TheDrawHost().SelectColor(live->color);
            if (itsList->modelDoc != nullptr) TheDrawHost().SetDocDrawColor(itsList->modelDoc, live->color);
            live->RefreshBounds(4);
            break;
        case kDrawTasksUndoPattern:
            std::swap(copy->patternNum, live->patternNum);
            TheDrawHost().SelectPatternID(live->patternNum);
            live->RefreshBounds(4);
            break;
        case kDrawTasksUndoConnectorType: {
            const uint8_t k = copy->kind;
            const bool changeable = k == kDrawRect || k == kDrawRndRect || k == kDrawOval || k == kDrawLine ||
                                    k == kDrawStraightLine || (k >= kDrawFirstCon && k <= kDrawLastCon);
            if (changeable) {
                std::swap(copy->kind, live->kind);
                // The morph may return another object for the new kind, so live has to be replaced
                // before it is refreshed or its connector number is read.
                if (DrawClassMorph morph = MorphForKind(live->kind)) live = morph(live);
                live->RefreshBounds(4);
                // The connector list keeps the type too.
                if (IconConnectorOwner* owner = ConnectorOwnerOf(itsList); owner != nullptr && IsConnectorKind(live->kind))
                    owner->ChangeConnectorType(live->objNum, live->kind);
            }
            TheDrawHost().SelectTool(kToolDrawArrow);
            break;
        }
        default:
            break;
        }
    }
    CTask::Undo();
}

// ---- Drawing order ---------------------------------------------------------------------

void CDrawShuffleTask::IDrawShuffleTask(int16_t nameIndex, CDocument* doc, CPane* pane, CDrawObj* obj) {
    ITask(nameIndex);
    itsDocument = doc;
    itsPane = pane;
    itsObject = obj;
    savedPosition = static_cast<int16_t>(obj->itsList->FindIndex(obj));
}

void CDrawShuffleTask::Undo() {
    CDrawList* list = itsObject->itsList;
    // The present position is read before the move and saved after it. With 2 saved and the object
    // at 5, it goes to 2 and 5 is kept for the next call.
    const int16_t now = static_cast<int16_t>(list->FindIndex(itsObject));
    list->MoveToIndex(itsObject, savedPosition);
    savedPosition = now;
    list->PreparePane();
    const DrawScale scale(list);
    itsObject->RefreshBounds(4);
    CTask::Undo();
}
