// draw/CDrawObj.cpp
#include "draw/CDrawObj.h"

#include <cstdlib>
#include <new>

#include "draw/CDrawAnimation.h"
#include "draw/CDrawList.h"
#include "draw/CDrawPict.h"
#include "draw/CDrawPixelRect.h"
#include "draw/CDrawText.h"
#include "draw/DrawScale.h"
#include "draw/DrawShapes.h"
#include "draw/DrawTasks.h"
#include "draw/DrawTools.h"
#include "framework/core/AppHooks.h"
#include "framework/core/Failure.h"
#include "framework/core/ToolboxUtils.h"
#include "framework/views/CPane.h"
#include "shell/Drawing.h"
#include "shell/Scaling.h"
#include "shell/host/SystemColors.h"
#include "toolbox/events/Events.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Gives every drawn element its common behaviour: setup, copying, the stored record, hit testing,
// selection, dragging and the change of class in place. The bounds are kept unscaled;
// GetBoundsRect scales them for the pane, and moving and resizing convert pointer distances back.
// Hit testing records what DrawObject draws, so it follows each kind's own drawing. A click first
// settles the selection, then tracks a move or resize task, and hands that task to the list only
// if the pointer ended somewhere else.
DEFINE_CLASS_INFO(CDrawObj, CObject)

namespace {

constexpr int16_t kDrawObjShiftBit = 0x0200;
constexpr int16_t kUndoMoveResize = 18;
constexpr RGBColor kDrawObjBlack = {0, 0, 0};
constexpr RGBColor kDrawObjWhite = {0xFFFF, 0xFFFF, 0xFFFF};

// The class of an object changes in place: the new class's constructor sets no field, so
// only the class identity changes.
template <class T>
CDrawObj* Become(CDrawObj* obj) {
    // A larger class would be constructed past the end of the memory the object was allocated
    // with.
    static_assert(sizeof(T) == sizeof(CDrawObj), "draw-object kinds add no fields");
    // T stands without parentheses on purpose: T() could zero the fields, and they have to survive
    // the change.
    return ::new (static_cast<void*>(obj)) T;
}

Handle CopyOf(Handle h) {
    if (h == nullptr) return nullptr;
    Handle copy = h;
    // HandToHand replaces the handle in the variable with a new one holding the same bytes. An
    // error leaves through the failure mechanism, which is why Copy calls this inside TRY.
    FailOSErr(HandToHand(&copy));
    return copy;
}

}  // namespace

const DrawClassMorph gClassCDrawRect = Become<CDrawRect>;
const DrawClassMorph gClassCDrawRndRect = Become<CDrawRndRect>;
const DrawClassMorph gClassCDrawOval = Become<CDrawOval>;
const DrawClassMorph gClassCDrawLine = Become<CDrawLine>;
const DrawClassMorph gClassCDrawText = Become<CDrawText>;
const DrawClassMorph gClassCDrawPict = Become<CDrawPict>;
const DrawClassMorph gClassCDrawLevel = Become<CDrawLevel>;
const DrawClassMorph gClassCDrawMovie = Become<CDrawMovie>;

DrawClassMorph MorphForKind(uint8_t kind) {
    switch (kind) {
    case kDrawText: return gClassCDrawText;
    case kDrawRect: return gClassCDrawRect;
    case kDrawRndRect: return gClassCDrawRndRect;
    case kDrawOval: return gClassCDrawOval;
    case kDrawLine:
    case kDrawStraightLine: return gClassCDrawLine;
    case kDrawPict: return gClassCDrawPict;
    case kDrawLevel: return gClassCDrawLevel;
    case kDrawMovie: return gClassCDrawMovie;
    case kDrawAnimation: return gClassCDrawAnimation;
    case kDrawPixelRect: return gClassCDrawPixelRect;
    // Polygons (8) and connectors (13 to 16) have no entry and end here, so callers must test for
    // null before calling the answer.
    default: return nullptr;
    }
}

Rect SpanRect(Point a, Point b) {
    Rect r;
    Pt2Rect(a, b, &r);
    return r;
}

void CDrawObj::IDrawObj(CDrawList* list) {
    itsList = list;
    bounds = Rect{0, 0, 0, 0};
    color = kDrawObjBlack;
    // The handles are overwritten without being released, so this is for a new object and not for
    // resetting one in use.
    data1 = data2 = nullptr;
    patternNum = kind = objNum = variant = 0;
    just = 0;
    penSize = 1;
    refRect = Rect{0, 0, 0, 0};
    extra = 0;
    visible = 1;
    spare = 0;
    extraPair[0] = extraPair[1] = 0;
    liveText = nullptr;
    selected = hitPart = 0;
    patternPtr = nullptr;
    clickBounds = Rect{0, 0, 0, 0};
    formerIndex = 0;
    namedPicture = 1;
}

void CDrawObj::Dispose() {
    DisposeHandles();
    CObject::Dispose();
}

void CDrawObj::DisposeHandles() {
    // Comes first because it may still write the live form back into the handles released below.
    CloseTextResources();
    __ForgetHandle(data1);
    __ForgetHandle(data2);
}

CObject* CDrawObj::Copy() {
    CloseTextResources();
    CDrawObj* copy = static_cast<CDrawObj*>(CObject::Copy());
    // Until they are duplicated, the copy must not hold the original's handles: a failure disposes
    // the copy, and that would release the data of the original as well.
    copy->data1 = copy->data2 = nullptr;
    TRY {
        copy->data1 = CopyOf(data1);
        copy->data2 = CopyOf(data2);
    } CATCH {
        copy->Dispose();
    } ENDTRY
    return copy;
}

int32_t CDrawObj::GetSize(Boolean selectedOnly) { return !selectedOnly || selected ? kDrawRecordSize : 0; }

void CDrawObj::CloseTextResources() {}
void CDrawObj::OpenTextResources(int16_t, int16_t, Boolean) {}
void CDrawObj::MakeResourceName(ConstStr255Param) {}
Boolean CDrawObj::AnimationMovieFinished() { return true; }

Boolean CDrawObj::InScaledList() const { return itsList != nullptr && itsList->scaled; }

void CDrawObj::RefreshBounds(int16_t grow) {
    if (itsList == nullptr || itsList->itsPane == nullptr) return;
    Rect r;
    GetBoundsRect(&r);
    // InsetRect with a negative amount grows the rectangle, so a grow of 6 adds 6 on every side.
    InsetRect(&r, static_cast<int16_t>(-grow), static_cast<int16_t>(-grow));
    itsList->itsPane->RefreshRect(&r);
}

void CDrawObj::ClearCmd() {
    RefreshBounds(6);
    // itsList stays set after the removal, and that is how InsertAtDrawIndex later finds the list
    // to put the object back into.
    if (itsList != nullptr) itsList->Remove(this);
}

void CDrawObj::InsertAtDrawIndex(int16_t index) {
    if (itsList != nullptr) itsList->InsertAt(this, index);
}

void CDrawObj::GetBoundsRect(Rect* r) {
    *r = bounds;
    if (InScaledList()) ScaleWRect(r);
}

void CDrawObj::SetObjectBackground() const {
    CPane* pane = itsList != nullptr ? itsList->itsPane : nullptr;
    // White is used without a pane, when printing and where the host asks for it; other panes take
    // the system's window colour.
    if (pane == nullptr || pane->printing || TheDrawHost().DrawsOnWhite(pane))
        RGBBackColor(&kDrawObjWhite);
    else
        SetBackgroundToWindowsSystemColor(3);
}

void CDrawObj::DrawObject(const Rect*, int16_t, int16_t, Boolean) {
    PenNormal();
    SetObjectBackground();
    if (TheDrawHost().ColorScreen())
        RGBForeColor(&color);
    else
        RGBForeColor(&kDrawObjBlack);
    // Looked up again at each drawing, so a changed patternNum takes effect then. Kinds that use
    // it must allow for null, which stands for pattern 0.
    patternPtr = patternNum == 0 ? nullptr : PaletteEntry(patternNum);
}

void CDrawObj::DrawObjectHandle(const Rect*, int16_t dh, int16_t dv, Boolean showSelection) {
    if (!showSelection || !selected) return;
    Rect r;
    GetBoundsRect(&r);
    OffsetRect(&r, dh, dv);
    RGBForeColor(&kDrawObjBlack);
    PenNormal();
    PenPat(&gCarbonGray);
    FrameRect(&r);
    PenNormal();
    // PtInObjectHandle builds the same rectangle, and the two must stay equal or clicks will miss
    // the handle that is shown. With right at 50 and bottom at 40 it spans 44 to 50 across and 34
    // to 40 down.
    Rect handle = {static_cast<int16_t>(r.bottom - kHandleSize), static_cast<int16_t>(r.right - kHandleSize), r.bottom,
                   r.right};
    EraseRectKorvan(&handle);
    FrameRect(&handle);
}

void CDrawObj::DrawRgn(RgnHandle rgn) {
    OpenRgn();
    // An open region collects lines and framed shapes, not painted or filled ones. The area is
    // null here, so each kind's DrawObject must accept that.
    DrawObject(nullptr, 0, 0, false);
    CloseRgn(rgn);
    // A kind that frames nothing would otherwise have no region and could not be hit. Its bounds
    // grown by 1 stand in, which also gives a flat object some thickness.
    if (EmptyRgn(rgn)) {
        Rect r;
        GetBoundsRect(&r);
        InsetRect(&r, -1, -1);
        OpenRgn();
        FrameRect(&r);
        CloseRgn(rgn);
    }
}

Boolean CDrawObj::PtInObject(Point p) {
    // gUtilRgn is shared scratch space, overwritten by each call, so a caller must not keep
    // anything in it across a hit test.
    DrawRgn(gUtilRgn);
    return PtInRgn(p, gUtilRgn);
}

int16_t CDrawObj::PtInObjectHandle(Point p) {
    Rect r;
    GetBoundsRect(&r);
    Rect handle = {static_cast<int16_t>(r.bottom - kHandleSize), static_cast<int16_t>(r.right - kHandleSize), r.bottom,
                   r.right};
    return PtInRect(p, &handle) ? 1 : 0;
}

void CDrawObj::ResizeObject(LongPt*, LongPt* current, LongPt*) {
    Point c = {static_cast<int16_t>(current->v), static_cast<int16_t>(current->h)};
    if (InScaledList()) InverseScaleWPoint(&c);
    // The fixed corner is the top left at the time of the click, not that of the bounds, which
    // change while the mouse is tracked.
    const Point anchor = {clickBounds.top, clickBounds.left};
    // Shift makes the shape square by using the longer distance for both axes. From an anchor at
    // 10, 10, a pointer at h 50 and v 20 gives distances 40 and 10, so v becomes 50.
    if (KeyIsDown(kVKShift)) {
        const int dv = std::abs(c.v - anchor.v), dh = std::abs(c.h - anchor.h);
        if (dh > dv)
            c.v = static_cast<int16_t>(anchor.v + (c.h - anchor.h));
        else
            c.h = static_cast<int16_t>(anchor.h + (c.v - anchor.v));
    }
    bounds = SpanRect(anchor, c);
    // The point goes back to the caller in pane coordinates, including any change made by the
    // shift rule.
    if (InScaledList()) ScaleWPoint(&c);
    current->v = c.v;
    current->h = c.h;
}

void CDrawObj::MoveObject(int16_t dh, int16_t dv, Boolean redraw) {
    if (InScaledList()) {
        dh = static_cast<int16_t>(InverseScaleWValue(dh));
        dv = static_cast<int16_t>(InverseScaleWValue(dv));
    }
    // Invalidated before and after the move, so that both the place left and the place reached are
    // drawn again.
    if (redraw) RefreshBounds(6);
    OffsetRect(&bounds, dh, dv);
    if (redraw) RefreshBounds(6);
}

Boolean CDrawObj::IsSelected() { return selected != 0; }

void DrawPaneAreaNow(CPane* pane, Rect area) {
    RgnHandle saved = NewRgn();
    RgnHandle clip = NewRgn();
    GetClip(saved);
    RectRgn(clip, &area);
    // Intersecting with the clip that was in force keeps the drawing inside it; that clip is
    // restored before both regions are disposed.
    SectRgn(clip, saved, clip);
    SetClip(clip);
    EraseRect(&area);
    pane->Draw(&area);
    SetClip(saved);
    DisposeRgn(clip);
    DisposeRgn(saved);
}

// Erases the area, draws the pane over it at once and invalidates it as well.
static void RedrawNow(CPane* pane, Rect r) {
    DrawPaneAreaNow(pane, r);
    pane->RefreshRect(&r);
    CView::ForceNextPrepare();
    pane->Prepare();
}

void CDrawObj::SelectDrwObj(Boolean redrawNow, Boolean) {
    if (itsList == nullptr || itsList->itsPane == nullptr) return;
    SetObjectBackground();
    if (selected) return;
    // Only the first object selected passes its pattern and colour to the host. The test has to
    // come before the count is raised.
    if (itsList->numSelected == 0) {
        TheDrawHost().SelectPatternID(patternNum);
        if (TheDrawHost().ColorScreen()) TheDrawHost().SelectColor(color);
    }
    itsList->PreparePane();
    ++itsList->numSelected;
    selected = 1;
    Rect r;
    GetBoundsRect(&r);
    InsetRect(&r, -6, -6);
    if (redrawNow)
        RedrawNow(itsList->itsPane, r);
    else
        itsList->itsPane->RefreshRect(&r);
}

void CDrawObj::UnselectDrwObj(Boolean redrawNow) {
    if (itsList == nullptr || itsList->itsPane == nullptr || !selected) return;
    // The count stops at 255 while more objects may be selected, so it can reach 0 early; the test
    // keeps it from wrapping round to 255.
    if (itsList->numSelected > 0) --itsList->numSelected;
    selected = 0;
    Rect r;
    GetBoundsRect(&r);
    InsetRect(&r, -6, -6);
    itsList->PreparePane();
    if (redrawNow)
        RedrawNow(itsList->itsPane, r);
    else
        itsList->itsPane->RefreshRect(&r);
}

void CDrawObj::HiliteConName() {}

// The object must be in a list, as itsList is used without a test. The answer is false when the
// click only changed the selection or the pointer came back to where it started.
Boolean CDrawObj::DoClickObj(Point p, int16_t modifiers, int32_t) {
    const Boolean shift = (modifiers & kDrawObjShiftBit) != 0;
    Boolean wasSelected = selected != 0;
    hitPart = static_cast<uint8_t>(PtInObjectHandle(p));
    // A plain click on an object already selected keeps the others selected, so that the whole
    // group can be dragged.
    if (!shift && !selected) itsList->UnselectAll();
    // A shift click on a selected object takes it out of the selection, unless it lands on the
    // handle.
    if (selected && hitPart == 0 && shift) {
        UnselectDrwObj(true);
        wasSelected = false;
    } else {
        SelectDrwObj(true, false);
    }
    if (selected && !wasSelected && !shift) HiliteConName();
    itsList->PreparePane();
    SetObjectBackground();
    // Records the bounds before any dragging; ResizeObject measures from them.
    clickBounds = bounds;
    if (gDrawTool == kToolShuffle) {
        Shuffle();
        return true;
    }
    CPane* pane = itsList->itsPane;
    if (pane == nullptr) return false;
    int32_t w, h;
    itsList->PaneSize(&w, &h);
    const LongPt start = {p.v, p.h};
    // Resizing needs an object that was the only one selected before the click. A first click on
    // the handle corner of an unselected object selects it and goes on to a move.
    if (wasSelected && itsList->numSelected == 1 && hitPart != 0) {
        CDrawResizeTask* task = new CDrawResizeTask;
        task->IDrawResizeTask(kUndoMoveResize, itsList->itsDocument, pane, this, p);
        const LongRect pin = {0, 0, h, w};
        pane->TrackMouse(task, &start, &pin);
        // Without any movement there is nothing to undo, so the task is disposed here and never
        // reaches the list.
        if (task->startPt.h == task->endPt.h && task->startPt.v == task->endPt.v) {
            task->Dispose();
            return false;
        }
        itsList->NotifyTask(task);
        return true;
    }
    if (!selected) return false;
    // The object is already selected, so this call does no more than set the background.
    SelectDrwObj(true, false);
    CDrawMoveTask* task = new CDrawMoveTask;
    task->IDrawMoveTask(kUndoMoveResize, itsList, p);
    // A move is held one pixel inside each edge of the pane, while a resize may reach the edge
    // itself.
    const LongRect pin = {1, 1, h - 1, w - 1};
    pane->TrackMouse(task, &start, &pin);
    if (task->startPt.h == task->endPt.h && task->startPt.v == task->endPt.v) {
        task->Dispose();
        return false;
    }
    itsList->NotifyTask(task);
    return true;
}

void CDrawObj::Shuffle() {
    constexpr int16_t kUndoShuffle = 24;
    CDrawShuffleTask* task = new CDrawShuffleTask;
    // The task is set up while the object is still at its old index, so this must stay ahead of
    // the move below.
    task->IDrawShuffleTask(kUndoShuffle, itsList->itsDocument, itsList->itsPane, this);
    // The front object goes to the back and any other comes to the front: from A, B, C, shuffling
    // C gives C, A, B and shuffling A gives B, C, A.
    if (itsList->LastItem() != this)
        itsList->MoveToIndex(this, itsList->GetNumItems());
    else
        itsList->MoveToIndex(this, 1);
    if (itsList->itsPane != nullptr) {
        Rect r;
        GetBoundsRect(&r);
        itsList->itsPane->RefreshRect(&r);
    }
    itsList->NotifyTask(task);
}

void CDrawObj::GetRecord(DrawObjData* record) const {
    record->rect0 = bounds;
    // Colour parts are unsigned but stored signed: 0xFFFF is kept as -1, and SetRecord's cast
    // turns it back into 0xFFFF.
    record->short8 = static_cast<int16_t>(color.red);
    record->short10 = static_cast<int16_t>(color.green);
    record->short12 = static_cast<int16_t>(color.blue);
    record->long14 = data1 != nullptr ? 1 : 0;
    record->long18 = data2 != nullptr ? 1 : 0;
    record->bytes22[0] = patternNum;
    record->bytes22[1] = kind;
    record->bytes22[2] = penSize;
    record->bytes22[3] = objNum;
    record->bytes22[4] = variant;
    record->bytes22[5] = static_cast<uint8_t>(just);
    record->rect28 = refRect;
    record->short36 = extra;
    record->byte38 = visible;
    record->byte39 = spare;
    record->short40 = extraPair[0];
    record->short42 = extraPair[1];
}

// Restores only the stored fields. The data handles are left as they are, and setting the kind
// does not change the class; that takes the morph from MorphForKind.
void CDrawObj::SetRecord(const DrawObjData& record) {
    bounds = record.rect0;
    color = RGBColor{static_cast<uint16_t>(record.short8), static_cast<uint16_t>(record.short10),
                     static_cast<uint16_t>(record.short12)};
    patternNum = record.bytes22[0];
    kind = record.bytes22[1];
    penSize = record.bytes22[2];
    objNum = record.bytes22[3];
    variant = record.bytes22[4];
    just = static_cast<int8_t>(record.bytes22[5]);
    refRect = record.rect28;
    extra = record.short36;
    visible = record.byte38;
    spare = record.byte39;
    extraPair[0] = record.short40;
    extraPair[1] = record.short42;
}
