// draw/DrawListClicks.cpp
// What a draw list does with the clicks, idle time, commands, menus and cursor that its
// pane hands it: by the current tool it selects, creates objects dragged to size,
// collects polygon points, starts text editing, and changes pattern or colour.
#include <algorithm>
#include <cstdlib>

#include "draw/CDrawCon.h"
#include "draw/CDrawList.h"
#include "draw/CDrawObj.h"
#include "draw/CDrawTextEdBox.h"
#include "draw/DrawScale.h"
#include "draw/DrawShapes.h"
#include "draw/DrawTasks.h"
#include "draw/DrawTools.h"
#include "framework/core/CMouseTask.h"
#include "framework/menus/CBartender.h"
#include "framework/text/CClipboard.h"
#include "framework/views/CPane.h"
#include "shell/DrawColor.h"
#include "shell/ErrorAlert.h"
#include "shell/Grid.h"
#include "shell/Scaling.h"
#include "shell/host/Cursors.h"
#include "toolbox/events/Events.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"

namespace {

// Turns the events of a pane into changes of its draw list, with gDrawTool choosing the path.
// DoTheClick passes selection, text and polygon clicks on, while the creating tools leave its
// switch for a shared ending that appends the object, lets the drag size it and reports an undo
// task. A polygon spans many clicks: DoPolyPoint and DawdlePoly share polyPoints and polyLast
// until FinishPoly makes the object. DoTheCommand applies menu choices to the selected objects,
// and the menu updates read their marks back from the same selection.
constexpr int16_t kDrawListClicksShiftBit = 0x0200;
constexpr int16_t kUndoColor = 12;
constexpr int16_t kUndoCreate = 22;
constexpr int16_t kUndoPattern = 23;
constexpr int16_t kUndoConnectorType = 35;
// Message 21 of the error list: no room for another connector.
constexpr int16_t kTooManyConnectors = 21;
constexpr int16_t kMaxIconConnectors = 256;
constexpr int16_t kPatternMenu = 73;
constexpr int16_t kQuickPatternMenu = 75;
constexpr int16_t kToolMenu = 102;
constexpr int16_t kColorMenu = 3100;
constexpr int32_t kCmdCut = 18, kCmdCopy = 19, kCmdPaste = 20, kCmdClear = 21, kCmdSelectAll = 23;
constexpr int32_t kCmdDuplicate = 2013, kCmdBorder = 5000;
constexpr int16_t kEditItems = 700;
constexpr int16_t kPullCursor = 261;
constexpr int16_t kDrawCursor = 267;
constexpr int16_t kIBeamCursor = 1;
constexpr RGBColor kDrawListClicksBlack = {0, 0, 0};

// The reference points into an unlocked handle and is good only until memory moves. The index is
// not checked; DoPolyPoint keeps it below kPolyPointRoom.
Point& PolyPoint(Handle points, int16_t index) { return reinterpret_cast<Point*>(*points)[index]; }

// The rubber band of the arrow tools: a grey frame from the click to the mouse.
class CDrawBandTask : public CMouseTask {
    DECLARE_CLASS_INFO(CDrawBandTask)
public:
    void IDrawBandTask() {
        IMouseTask(0);
        band = Rect{0, 0, 0, 0};
    }
    void BeginTracking(LongPt*) override {}
    // A frame drawn twice in patXor vanishes, so the first Frame wipes the old band and the second
    // draws the new one. On the first move the band is still empty and Frame draws nothing. An
    // unchanged rectangle returns early, which spares a needless flicker.
    void KeepTracking(LongPt* curr, LongPt*, LongPt* start) override {
        const Rect now = SpanRect(Point{static_cast<int16_t>(start->v), static_cast<int16_t>(start->h)},
                                  Point{static_cast<int16_t>(curr->v), static_cast<int16_t>(curr->h)});
        if (EqualRect(&now, &band)) return;
        Frame();
        band = now;
        Frame();
    }
    // Takes in the last mouse position, then draws once more to wipe the band from the pane. The
    // rectangle stays in band, where DoTheClick reads it.
    void EndTracking(LongPt* curr, LongPt* prev, LongPt* start) override {
        KeepTracking(curr, prev, start);
        Frame();
    }
    Rect band;

private:
    void Frame() {
        if (EmptyRect(&band)) return;
        PenState saved;
        GetPenState(&saved);
        PenMode(patXor);
        PenPat(&qd.gray);
        FrameRect(&band);
        SetPenState(&saved);
    }
};

DEFINE_CLASS_INFO(CDrawBandTask, CMouseTask)

void SetCursorNumber(int16_t id) {
    // GetCursor gives null when the resource is missing; the plain arrow then stands in.
    CursHandle c = GetCursor(id);
    if (c != nullptr)
        mySetCursor(*c);
    else
        mySetCursor(&qd.arrow);
}

}  // namespace

Boolean CDrawList::DoClickObj(Point p, int16_t modifiers, int32_t when, CDrawObj** hit) {
    PreparePane();
    const DrawScale scale(this);
    CDrawObj* o = WhatObjectHit(p);
    *hit = o;
    // With the text tool, an object that is not text counts as a miss. A miss clears the selection
    // unless shift is held, and reports no object.
    if (o == nullptr || (gDrawTool == kToolText && o->kind != kDrawText)) {
        if ((modifiers & kDrawListClicksShiftBit) == 0) UnselectAll();
        *hit = nullptr;
        return false;
    }
    return o->DoClickObj(p, modifiers, when);
}

// Returns true also when a created object was dropped again, so callers must look at made to learn
// whether there is a new one.
Boolean CDrawList::DoTheClick(Point p, int16_t modifiers, int32_t when, CDrawObj** made) {
    *made = nullptr;
    const DrawScale scale(this);
    MyGrid(&p);
    Rect r = {p.v, p.h, static_cast<int16_t>(p.v + 1), static_cast<int16_t>(p.h + 1)};
    const int16_t zoom = scaled ? GetScale() : 0;
    // New objects are stored in unscaled coordinates. At a zoom of 50, a click at h 80, v 50 gives
    // left 160, top 100, right 162 and bottom 102.
    if (zoom != 0) {
        r.top = static_cast<int16_t>(r.top * 100 / zoom);
        r.left = static_cast<int16_t>(r.left * 100 / zoom);
        r.bottom = static_cast<int16_t>(r.bottom * 100 / zoom);
        r.right = static_cast<int16_t>(r.right * 100 / zoom);
    }
    const int16_t tool = gDrawTool;
    CDrawObj* o = nullptr;
    switch (tool) {
    case kToolBlockArrow:
    case kToolDrawArrow:
    case kToolBothArrow: {
        if ((modifiers & kDrawListClicksShiftBit) == 0) UnselectAll();
        // One click selects by dragging a band. A double click edits text: the text object under
        // the mouse, or a new one where there is none.
        if (gClicks < 2) {
            if (itsPane == nullptr) return false;
            CDrawBandTask* band = new CDrawBandTask;
            band->IDrawBandTask();
            PreparePane();
            const LongPt start = {p.v, p.h};
            int32_t w, h;
            PaneSize(&w, &h);
            const LongRect pin = {0, 0, h, w};
            itsPane->TrackMouse(band, &start, &pin);
            // Copied out before Dispose, because the band belongs to the task. A click without a
            // drag leaves it empty and selects nothing.
            const Rect final = band->band;
            band->Dispose();
            if (!EmptyRect(&final)) SelectDrawObjsInRect(&final, modifiers);
            return false;
        }
        // The tool reads as the text tool while the click is handed on, and is put back below, so
        // that a double click does not change the user's tool.
        gDrawTool = kToolText;
        UnselectAll();
        CDrawObj* under = WhatObjectHit(p);
        if (under != nullptr && under->kind == kDrawText) {
            under->DoClickObj(p, modifiers, when);
        } else {
            CDrawTextEdBox* editor = new CDrawTextEdBox;
            textEditor = editor;
            editor->IDrawTextEdBox(nullptr, this, p);
        }
        gDrawTool = tool;
        TheDrawHost().SelectTool(tool);
        return true;
    }
    case kToolText: {
        UnselectAll();
        CDrawTextEdBox* editor = new CDrawTextEdBox;
        textEditor = editor;
        editor->IDrawTextEdBox(nullptr, this, p);
        return true;
    }
    case kToolRect:
    case kToolRndRect:
    case kToolOval:
    case kToolLine:
    case kToolStraightLine:
        // For these shapes the tool's number is also the object's kind.
        o = MakeObject(static_cast<uint8_t>(tool));
        break;
    case kToolPoly:
        DoPolyPoint(p);
        return true;
    case kToolShuffle: {
        CDrawObj* hit = nullptr;
        return DoClickObj(p, modifiers, when, &hit);
    }
    case 13:
    case 14:
    case 15:
    case 16: {
        // Connectors are rows of a structure window's connector list: without one, none.
        IconConnectorOwner* owner = ConnectorOwnerOf(this);
        if (owner == nullptr) return false;
        if (GetNumCons() >= kMaxIconConnectors) {
            error(kTooManyConnectors, reinterpret_cast<const unsigned char*>(""), true);
            return false;
        }
        // Replaces the one-pixel rectangle, since a connector is not dragged to size: a click at h
        // 80, v 50 gives 75 to 81 across and 45 to 51 down, 6 pixels each way.
        r = Rect{static_cast<int16_t>(p.v - 5), static_cast<int16_t>(p.h - 5), static_cast<int16_t>(p.v + 1),
                 static_cast<int16_t>(p.h + 1)};
        static const unsigned char kNoName[1] = {0};
        // The owner's row is made first, because its number ties the object to that row through
        // objNum. Without a row no object is made.
        const int16_t number = owner->AddNewConnector(0, kNoName);
        if (number <= 0) return false;
        owner->ChangeConnectorType(number, tool);
        o = MakeObject(static_cast<uint8_t>(tool));
        o->objNum = static_cast<uint8_t>(number);
        break;
    }
    case kToolAnimation:
        // The Tools window offers this tool only beside the connector tools, in an icon.
        o = MakeObject(kDrawAnimation);
        o->objNum = static_cast<uint8_t>(GetNumAnimations() + 1);
        break;
    default:
        UnselectAll();
        return false;
    }

    // Clearing the selection first makes the new object the only selected one when the drag
    // begins.
    UnselectAll();
    o->bounds = r;
    o->refRect = r;
    if (o->kind == kDrawAnimation) {
        o->color = kDrawListClicksBlack;
        o->patternNum = 1;
    } else {
        o->color = gDrawColor;
        o->patternNum = static_cast<uint8_t>(gPatternID);
    }
    Append(o);
    o->SelectDrwObj(true, false);
    // The click lands on the new object's handle: the drag sizes it. A click that is let go
    // where it was pressed sizes nothing, and a one-pixel object would only show as its
    // handles, so it is dropped like one dragged to nothing. Connectors have their size.
    const Boolean sized = o->DoClickObj(p, modifiers, when);
    CDrawDelTask* task = new CDrawDelTask;
    Point offset = {10, 10};
    task->IDrawDelTask(kUndoCreate, itsDocument, itsPane, this, &offset);
    if (IsConnectorKind(o->kind)) UnselectAll();
    const Rect b = o->bounds;
    // A side may have no extent as long as the other has some, so a level line from 10 to 90 with
    // equal top and bottom is kept. An object without extent in both directions, or turned inside
    // out, is dropped.
    if (b.right < b.left || b.bottom < b.top || (b.right <= b.left && b.bottom <= b.top) ||
        (!sized && !IsConnectorKind(o->kind))) {
        UnselectAll();
        Remove(o);
        task->ownsObjects = true;
        // The object has left the list but its area still has to be redrawn. This is its last use
        // here, and it comes before the task that was given ownership is disposed.
        o->RefreshBounds(6);
        task->Dispose();
        SetNumSelected();
    } else {
        NotifyTask(task);
        *made = o;
    }
    TheDrawHost().SelectTool(kToolDrawArrow);
    return true;
}

// polyLast is the index of the last fixed point, and the entry after it is the loose end that
// follows the mouse. The first click fills entries 0 and 1 and leaves polyLast at 0; the second
// sets entry 1, copies it to entry 2 and makes polyLast 1. Points are kept unscaled.
void CDrawList::DoPolyPoint(Point p) {
    if (scaled) {
        const DrawScale scale(this);
        InverseScaleWPoint(&p);
    }
    if (polyPoints == nullptr) {
        UnselectAll();
        polyPoints = NewHandle(kPolyPointRoom * static_cast<int32_t>(sizeof(Point)));
        if (polyPoints == nullptr) return;
        PolyPoint(polyPoints, 0) = p;
        PolyPoint(polyPoints, 1) = p;
        polyLast = 0;
        return;
    }
    ++polyLast;
    PolyPoint(polyPoints, polyLast) = p;
    PolyPoint(polyPoints, static_cast<int16_t>(polyLast + 1)) = p;
    // The double click must be at least the fourth click, which leaves three corners, since its
    // second press only repeats a point. The other test ends the polygon while the loose end at
    // polyLast + 1 still fits, in the last entry of the room.
    if ((polyLast >= 3 && gClicks == 2) || polyLast >= kPolyPointRoom - 2) FinishPoly();
}

// Moves the loose line to the mouse by drawing it twice in patXor, first at its stored end to wipe
// it and then at the new one. Right after a click both ends are the same point, so there is no
// line to wipe. The mouse is snapped to the grid before it is drawn and stored.
void CDrawList::DawdlePoly() {
    if (polyPoints == nullptr || !PreparePane()) return;
    const DrawScale scale(this);
    Point m;
    GetMouse(&m);
    MyGrid(&m);
    Point last = PolyPoint(polyPoints, polyLast), floating = PolyPoint(polyPoints, static_cast<int16_t>(polyLast + 1));
    if (scaled) {
        ScaleWPoint(&last);
        ScaleWPoint(&floating);
    }
    PenMode(patXor);
    MoveTo(last.h, last.v);
    LineTo(floating.h, floating.v);
    MoveTo(last.h, last.v);
    LineTo(m.h, m.v);
    PenNormal();
    if (scaled) InverseScaleWPoint(&m);
    PolyPoint(polyPoints, static_cast<int16_t>(polyLast + 1)) = m;
}

// Does nothing when no polygon is open, so DoTheCommand can call it unasked.
void CDrawList::FinishPoly() {
    if (polyPoints == nullptr) return;
    PreparePane();
    const DrawScale scale(this);
    const int16_t n = polyLast;
    // Closes the figure by putting the first point over the last one, which a double click had
    // only repeated. With polyLast 3 the polygon gets four points: entries 0, 1, 2 and 0 again.
    PolyPoint(polyPoints, n) = PolyPoint(polyPoints, 0);
    PolyPoint(polyPoints, static_cast<int16_t>(n + 1)) = PolyPoint(polyPoints, 0);
    PolyHandle poly = MakePolygon(reinterpret_cast<Point*>(*polyPoints), static_cast<int16_t>(n + 1));
    __ForgetHandle(polyPoints);
    polyLast = 0;
    CDrawPoly* o = new CDrawPoly;
    o->IDrawPoly(this);
    o->data1 = reinterpret_cast<Handle>(poly);
    o->bounds = (**poly).polyBBox;
    // Two pixels are added on each side, so a polygon from 10 to 50 gets bounds from 8 to 52.
    InsetRect(&o->bounds, -2, -2);
    o->refRect = o->bounds;
    o->color = gDrawColor;
    o->patternNum = static_cast<uint8_t>(gPatternID);
    Append(o);
    o->SelectDrwObj(true, false);
    CDrawDelTask* task = new CDrawDelTask;
    Point offset = {10, 10};
    task->IDrawDelTask(kUndoCreate, itsDocument, itsPane, this, &offset);
    NotifyTask(task);
    TheDrawHost().SelectTool(kToolDrawArrow);
    UnselectAll();
}

Boolean CDrawList::DoTheCommand(int32_t command) {
    FinishPoly();
    // Menu choices come as negative numbers with the menu in the upper half: -4784130 is 73 x
    // 65536 + 2 negated, so menu 73. Other commands are left to the caller.
    if (command >= 0) return false;
    const int32_t menu = (-command) >> 16;
    const DrawScale scale(this);
    if (menu == kPatternMenu || menu == kQuickPatternMenu) {
        PreparePane();
        CDrawPatTask* task = new CDrawPatTask;
        // The task is set up while the objects still have their old patterns; the loop below
        // overwrites them. The connector and colour branches keep the same order.
        task->IDrawPatTask(kUndoPattern, itsDocument, itsPane, this);
        for (int32_t i = 1; i <= GetNumItems(); ++i) {
            CDrawObj* o = ObjectAt(i);
            if (!o->selected) continue;
            o->patternNum = static_cast<uint8_t>(gPatternID);
            o->RefreshBounds(4);
        }
        UpdateDrawMenus();
        NotifyTask(task);
        return true;
    }
    if (menu == kToolMenu) {
        if (SetNumSelected() == 0) return false;
        // Choosing a creating tool does not alter selected objects; it only lets go of them.
        if (gDrawTool >= kToolText && gDrawTool <= kToolAnimation) {
            UnselectAll();
            return false;
        }
        if (gDrawTool < kToolFirstConnector || gDrawTool > kToolLastConnector) return false;
        CDrawPatTask* task = new CDrawPatTask;
        task->IDrawPatTask(kUndoConnectorType, itsDocument, itsPane, this);
        PreparePane();
        IconConnectorOwner* owner = ConnectorOwnerOf(this);
        bool changed = false;
        for (int32_t i = 1; i <= GetNumItems(); ++i) {
            CDrawObj* o = ObjectAt(i);
            if (!o->selected || !IsConnectorKind(o->kind)) continue;
            // When the owner refuses the change the object keeps its kind, so that the drawing and
            // the connector list agree. A list without an owner changes the kind directly.
            if (owner != nullptr && !owner->ChangeConnectorType(o->objNum, gDrawTool)) continue;
            o->kind = static_cast<uint8_t>(gDrawTool);
            o->RefreshBounds(4);
            changed = true;
        }
        UnselectAll();
        if (changed) TheDrawHost().SelectTool(kToolDrawArrow);
        NotifyTask(task);
        return true;
    }
    if (menu == kColorMenu) {
        const RGBColor picked = TheDrawHost().GetCmdColor(command);
        TheDrawHost().SelectColor(picked);
        gDrawColor = picked;
        if (modelDoc != nullptr) TheDrawHost().SetDocDrawColor(modelDoc, picked);
        PreparePane();
        CDrawPatTask* task = new CDrawPatTask;
        task->IDrawPatTask(kUndoColor, itsDocument, itsPane, this);
        for (int32_t i = 1; i <= GetNumItems(); ++i) {
            CDrawObj* o = ObjectAt(i);
            if (!o->selected) continue;
            o->color = picked;
            // While the mouse button is still down the area is drawn at once, so the colour shows
            // during the press.
            if (Button() && itsPane != nullptr) {
                Rect r;
                o->GetBoundsRect(&r);
                InsetRect(&r, -4, -4);
                DrawPaneAreaNow(itsPane, r);
            } else {
                o->RefreshBounds(4);
            }
        }
        NotifyTask(task);
        return true;
    }
    return false;
}

void CDrawList::UpdateTheMenus() {
    if (gBartender == nullptr) return;
    gBartender->EnableCmd(kCmdSelectAll);
    // These are the two types PasteCmdIcon can take from the clipboard.
    if (gClipboard != nullptr && (gClipboard->DataSize('PICT') > 0 || gClipboard->DataSize('MOBJ') > 0))
        gBartender->EnableCmd(kCmdPaste);
    if (numSelected != 0)
        for (int32_t c : {kCmdCut, kCmdCopy, kCmdClear, kCmdDuplicate}) gBartender->EnableCmd(c);
    const int32_t commands[] = {kCmdCut, kCmdCopy, kCmdPaste, kCmdClear};
    for (int16_t i = 0; i < 4; ++i) {
        Str255 text;
        // Strings 26 to 29 follow the order of the commands array. GetIndString gives an empty
        // string for a missing one, and that command then keeps its text.
        GetIndString(text, kEditItems, static_cast<int16_t>(26 + i));
        if (text[0] != 0) gBartender->SetCmdText(commands[i], text);
    }
    gBartender->EnableCmd(kCmdBorder);
    // With several objects selected the last one in the list decides the mark, whereas
    // UpdateDrawMenus takes its pattern from the first.
    for (int32_t i = 1; i <= GetNumItems(); ++i)
        if (ObjectAt(i)->selected) gBartender->CheckMarkCmd(kCmdBorder, ObjectAt(i)->variant == 0);
    UpdateDrawMenus();
}

void CDrawList::UpdateDrawMenus() {
    for (int32_t i = 1; i <= GetNumItems(); ++i)
        if (ObjectAt(i)->selected) {
            TheDrawHost().SelectPatternID(ObjectAt(i)->patternNum);
            return;
        }
}

Boolean CDrawList::AdjustTheCursor(Point, RgnHandle) {
    switch (gDrawTool) {
    // False means that no cursor was set here.
    case kToolBlockArrow: return false;
    case kToolText: SetCursorNumber(kIBeamCursor); break;
    case kToolShuffle: SetCursorNumber(kPullCursor); break;
    default: SetCursorNumber(kDrawCursor); break;
    }
    return true;
}
