// modelwindow/CWire.cpp
#include "modelwindow/CWire.h"

#include <cstdlib>

#include "model/worksheet/WorksheetView.h"
#include "model/worksheet/CDotBlock.h"
#include "model/worksheet/CNetList.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CWorkShtObj.h"
#include "modelwindow/CWkDelTask.h"
#include "modelwindow/CWorkShtDoc.h"
#include "modelwindow/CWorkShtPane.h"
#include "shell/Scaling.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Makes a connection by dragging a rubber line from a connector, and undoes and redoes it.
// BeginTracking moves the start to the connector's centre, KeepTracking redraws the line and looks
// for a target under the mouse, and EndTracking connects to that target or to a new junction dot.
// If toObj is null after the drag, there is nothing to undo or redo. Otherwise cornerDot1 and
// deleteTask choose the way back: a single wire is cut and its nets restored, while corner dots
// are removed and brought back by a delete task.
DEFINE_CLASS_INFO(CWire, CMouseTask)

namespace {

// Routing kinds of junction dots: which way the dot's leg runs, and whether it hangs off
// another dot.
constexpr uint8_t kDotHorizontal = 1;
constexpr uint8_t kDotVertical = 2;
constexpr uint8_t kDotAfterDotHorizontal = 3;
constexpr uint8_t kDotAfterDotVertical = 4;
// The rubber line over a connector that could take the connection, and elsewhere.
constexpr int16_t kTargetLine = 3;
constexpr int16_t kPlainLine = 1;

bool IsDot(CWorkShtObj* obj) { return obj != nullptr && member(obj, CDotBlock); }
CDotBlock* AsDot(CWorkShtObj* obj) { return IsDot(obj) ? static_cast<CDotBlock*>(obj) : nullptr; }

void ClipTo(const LongRect& r) {
    const Rect q = {static_cast<int16_t>(r.top), static_cast<int16_t>(r.left), static_cast<int16_t>(r.bottom),
                    static_cast<int16_t>(r.right)};
    ClipRect(&q);
}

// The port's clipping and pen for the life of the guard.
class SavedClipAndPen {
public:
    // GetClip copies the clipping into a region of the guard's own, which the destructor puts back
    // and then has to free.
    SavedClipAndPen() : clip_(NewRgn()) {
        GetClip(clip_);
        GetPenState(&pen_);
    }
    ~SavedClipAndPen() {
        SetClip(clip_);
        DisposeRgn(clip_);
        SetPenState(&pen_);
    }
    SavedClipAndPen(const SavedClipAndPen&) = delete;
    SavedClipAndPen& operator=(const SavedClipAndPen&) = delete;

private:
    RgnHandle clip_;
    PenState pen_;
};

// Moves a dot by an offset in pane units without redrawing it, then draws its nets.
void SlideDot(CWorkShtObj* dot, int16_t dh, int16_t dv) {
    // The wires are erased while the dot is still in its old place; after the move their old ends
    // could not be found from it.
    dot->EraseWires();
    dot->Move(dh, dv, false);
    dot->DrawWires(false);
}

// The worksheet's scale in gCurrentScale for the life of the guard.
class ScaleFor {
public:
    explicit ScaleFor(CWorkSht* ws) : saved_(gCurrentScale) { gCurrentScale = ws->GetScale(); }
    // Restoring in the destructor also covers the early returns of EndTracking.
    ~ScaleFor() { gCurrentScale = saved_; }
    ScaleFor(const ScaleFor&) = delete;
    ScaleFor& operator=(const ScaleFor&) = delete;

private:
    int16_t saved_;
};

}  // namespace

void CWire::IWire(int16_t aNameIndex, CWorkShtPane* aPane, CWorkSht* aWorkSht, CWorkShtObj* source, uint8_t sourceCon,
                  Rect* pin) {
    IMouseTask(aNameIndex);
    workSht = aWorkSht;
    pane = aPane;
    wireRec = NetRec2{};
    fromObj = source;
    fromCon = sourceCon;
    toObj = nullptr;
    toCon = 0;
    cornerDot1 = cornerDot2 = nullptr;
    deleteTask = nullptr;
    newDot = nullptr;
    newDotOffSheet = false;
    lastFrame = LongRect{};
    int32_t w, h;
    // The pin rectangle has 16-bit coordinates, so a pane 40000 pixels wide is pinned at 32767.
    pane->GetPixelExtent(&w, &h);
    *pin = Rect{0, 0, static_cast<int16_t>(h > 32767 ? 32767 : h), static_cast<int16_t>(w > 32767 ? 32767 : w)};
}

void CWire::Dispose() {
    __ForgetObject(deleteTask);
    // A dot taken off the worksheet by an undo belongs to nobody else.
    if (newDot != nullptr && newDotOffSheet) newDot->Dispose();
    // A dot still on the worksheet is merely forgotten, because the worksheet goes on using it.
    newDot = nullptr;
    CMouseTask::Dispose();
}

bool CWire::RightAngles() const {
    CWorkShtDoc* doc = workSht->modelDoc;
    return doc != nullptr && (static_cast<NetAttributes>(doc->document.doc.connectionAttributes) & kRightAngleConnections);
}

NetAttributes CWire::NewWireStyle(bool clearRightAngleBits) const {
    CWorkShtDoc* doc = workSht->modelDoc;
    NetAttributes style = doc != nullptr ? static_cast<NetAttributes>(doc->document.doc.connectionAttributes)
                                         : kPlainConnection;
    // The model may ask for the Tools window's colour instead.
    if (doc != nullptr && doc->document.doc.connectionsTakeToolColour != 0) {
        // A negative index leaves the document's colour in place; otherwise the colour bits alone
        // are replaced.
        if (const int32_t index = TheWorksheetView().ToolsColorIndex(); index >= 0)
            style = (style & ~netattr::kColorMask) |
                    ((static_cast<NetAttributes>(index) << netattr::kColorShift) & netattr::kColorMask);
    }
    // With right-angle connections on, the pattern and arrow bits stay even if the caller asks to
    // clear them.
    if (clearRightAngleBits && !RightAngles()) style &= ~(netattr::kPatterned | netattr::kArrowMask);
    return style;
}

// Drawing in patXor twice with the same points, width and clipping restores the pixels, so this
// both draws and erases. To erase, a caller must repeat the earlier values exactly, which is why
// lastFrame and toObj are kept from step to step.
void CWire::DrawRubberLine(const LongPt& from, const LongPt& to, int16_t width, const LongRect& clip) {
    SavedClipAndPen saved;
    ClipTo(clip);
    PenMode(patXor);
    PenSize(width, width);
    MoveTo(static_cast<int16_t>(from.h), static_cast<int16_t>(from.v));
    LineTo(static_cast<int16_t>(to.h), static_cast<int16_t>(to.v));
}

void CWire::BeginTracking(LongPt* startPt) {
    lastFrame = pane->frame;
    Rect r;
    pane->Prepare();
    {
        const ScaleFor scale(workSht);
        fromObj->GetConRect(fromCon, &r, false);
    }
    // A connector from top 10 to bottom 16 gives v = 13, its middle.
    startPt->v = r.top + (r.bottom - r.top) / 2;
    startPt->h = r.left + (r.right - r.left) / 2;
}

void CWire::KeepTracking(LongPt* currPt, LongPt* prevPt, LongPt* startPt) {
    const LongRect f = pane->frame;
    const Boolean scrolled = pane->AutoScroll(*currPt);
    // After a scroll the step goes on even if the mouse is still, since something else may now lie
    // under it.
    if (!scrolled && currPt->h == prevPt->h && currPt->v == prevPt->v) return;
    pane->Prepare();
    if (currPt->h < f.left) currPt->h = f.left;
    if (currPt->h > f.right) currPt->h = f.right;
    if (currPt->v < f.top) currPt->v = f.top;
    if (currPt->v > f.bottom) currPt->v = f.bottom;
    // Erases the old line, so it has to run before toObj changes: the line's width depends on the
    // target it was drawn for.
    DrawRubberLine(*startPt, *prevPt, toObj != nullptr ? kTargetLine : kPlainLine, lastFrame);
    CWorkShtObj* hit = nullptr;
    uint8_t con = 0;
    NetRec2 wire{};
    int32_t part;
    {
        const ScaleFor scale(workSht);
        part = workSht->WhatMod(false, Point{static_cast<int16_t>(currPt->v), static_cast<int16_t>(currPt->h)}, &hit,
                                &con, &wire, nullptr);
    }
    if (part == kPartConn || part == kPartText) {
        toObj = hit;
        toCon = con;
    } else {
        // toCon keeps its old value here and counts only while toObj is set.
        toObj = nullptr;
    }
    DrawRubberLine(*startPt, *currPt, toObj != nullptr ? kTargetLine : kPlainLine, f);
    lastFrame = f;
}

void CWire::EndTracking(LongPt* currPt, LongPt* prevPt, LongPt* startPt) {
    const bool rightAngles = RightAngles();
    *currPt = *prevPt;   // the last point drawn
    LongPt before = *prevPt;
    // Both points are equal here, so this returns at once unless the pane scrolls; in that case
    // the line is redrawn and the target looked up again.
    KeepTracking(currPt, &before, startPt);
    pane->Prepare();
    // Takes the last line off the screen, and must do so before toObj is changed below.
    DrawRubberLine(*startPt, *currPt, toObj != nullptr ? kTargetLine : kPlainLine, lastFrame);
    const LongPt start = *startPt, end = *currPt;
    // The longer side gives the direction: 40 across and 10 down is horizontal, while a tie such
    // as 20 and 20 counts as vertical.
    const bool horizontal = std::labs(end.v - start.v) < std::labs(end.h - start.h);

    const ScaleFor scale(workSht);
    if (toObj == nullptr) {
        CDotBlock* sourceDot = AsDot(fromObj);
        // Dragging a dot along its own leg to an empty place just moves the dot. No wire is made
        // and toObj stays null, so this move is not undoable here.
        if (sourceDot != nullptr && rightAngles) {
            const uint8_t kind = sourceDot->routingKind;
            if (horizontal && (kind == kDotHorizontal || kind == kDotAfterDotHorizontal)) {
                SlideDot(sourceDot, static_cast<int16_t>(end.h - start.h), 0);
                return;
            }
            if (!horizontal && (kind == kDotVertical || kind == kDotAfterDotVertical)) {
                SlideDot(sourceDot, 0, static_cast<int16_t>(end.v - start.v));
                return;
            }
        }
        Point at = {static_cast<int16_t>(end.v), static_cast<int16_t>(end.h)};
        // The release point is in pane units and has to be unscaled before a dot is placed there.
        InverseScaleWPoint(&at);
        newDot = new CDotBlock;
        newDot->IDotBlock(workSht, at);
        // Records the direction of the leg. A dot pulled out of another dot gets an after-dot
        // kind, which the merge loop below tests when a later drag starts from it.
        newDot->routingKind = sourceDot != nullptr ? (horizontal ? kDotAfterDotHorizontal : kDotAfterDotVertical)
                                                   : (horizontal ? kDotHorizontal : kDotVertical);
        newDot->PutInBlockLists(false);
        toObj = newDot;
        toCon = 0;
    }

    if (rightAngles && IsDot(fromObj)) {
        // Legs that run on in the same direction need no dot between them.
        const uint8_t startKind = AsDot(fromObj)->routingKind;
        // Each pass looks for another dot on the start's net. If the drag goes on in the direction
        // of the first dot's leg, that other dot becomes the start and the old one is removed, and
        // the search begins anew on the new start's net. The loop ends when the direction differs
        // or no further dot is found.
        for (bool merged = true; merged;) {
            merged = false;
            CNetList* net = fromObj->GetNetList(0);
            if (net == nullptr) break;
            int32_t search = 1;
            uint8_t con, otherCon;
            CWorkShtObj* other;
            while (net->MSearchNet(fromObj, &con, &other, &otherCon, &search)) {
                if (!IsDot(other) || other == toObj) continue;
                if ((startKind == kDotAfterDotHorizontal && horizontal) ||
                    (startKind == kDotAfterDotVertical && !horizontal)) {
                    CWorkShtObj* gone = fromObj;
                    // The start is moved over before the old dot is disposed of, so fromObj does
                    // not point to a dead object.
                    fromObj = other;
                    fromCon = otherCon;
                    gone->ClearCmd();
                    gone->Dispose();
                    merged = true;
                }
                break;
            }
        }
        // An existing dot as target is dropped when its first wire already runs in the drag's
        // direction; the new wire then goes straight to that wire's other end. A new dot has no
        // wire yet and is left out.
        if (CDotBlock* target = AsDot(toObj); target != nullptr && target != newDot) {
            if (CNetList* net = target->GetNetList(0); net != nullptr) {
                int32_t search = 1;
                uint8_t con, otherCon;
                CWorkShtObj* other;
                if (net->MSearchNet(target, &con, &other, &otherCon, &search)) {
                    NetRec2 first;
                    // The search position has already moved past the entry found, so that entry is
                    // at search - 1.
                    net->GetNet(search - 1, &first);
                    Point a, b;
                    if (workSht->GetWirePts(&first, &a, &b, false) && (horizontal ? a.v == b.v : a.h == b.h)) {
                        toObj = other;
                        toCon = otherCon;
                        target->ClearCmd();
                        target->Dispose();
                    }
                }
            }
        }
    }

    // Two ends that are no dots are joined through corner dots. With a dot at either end the
    // connection is one wire, which is straightened further down by sliding the dot.
    if (rightAngles && !IsDot(fromObj) && !IsDot(toObj)) {
        NetRec2 wire = {NewWireStyle(false), fromObj, toObj, fromCon, toCon, 0};
        if (!workSht->MakeRightAngleCon(&wire, true, &cornerDot1, &cornerDot2)) {
            toObj = nullptr;
            return;
        }
        wireRec = NetRec2{};
    } else {
        NetRec2 wire = {NewWireStyle(true), fromObj, toObj, fromCon, toCon, 0};
        // Must be taken before MakeCon changes the nets, as netsAfter must be taken after it; Undo
        // restores the first and Redo the second.
        netsBefore.TakeNetsOf(workSht, fromObj, fromCon, toObj, toCon);
        if (!workSht->MakeCon(&wire, true)) {
            if (newDot != nullptr && toObj == newDot) {
                newDot->Dispose();   // takes itself off the worksheet
                newDot = nullptr;
            }
            toObj = nullptr;
            return;
        }
        wireRec = wire;
        netsAfter.TakeNetsOf(workSht, fromObj, fromCon, nullptr, 0);
    }

    if (rightAngles && cornerDot1 == nullptr) {
        Point p1, p2;
        if (workSht->GetWirePts(&wireRec, &p1, &p2, false)) {
            // Slides the dot sideways until the wire is straight. With ends at h 10, v 50 and h
            // 90, v 53 the wire is flat, so a dot at the start moves by 3 in v to reach 53; a dot
            // at the far end would move by -3.
            const bool flat = std::abs(p2.v - p1.v) < std::abs(p2.h - p1.h);
            if (IsDot(fromObj)) {
                SlideDot(fromObj, flat ? 0 : static_cast<int16_t>(p2.h - p1.h),
                         flat ? static_cast<int16_t>(p2.v - p1.v) : 0);
            } else if (IsDot(toObj)) {
                SlideDot(toObj, flat ? 0 : static_cast<int16_t>(p1.h - p2.h),
                         flat ? static_cast<int16_t>(p1.v - p2.v) : 0);
            }
        }
    }
    AfterConnecting();
}

void CWire::AfterConnecting() {
    if (fromObj == nullptr) return;
    ChangedSimOrderOf(workSht);
    CNetList* net = fromObj->GetNetList(fromCon);
    // If the net gives a nonzero answer to the message, the new connection is taken back at once.
    if (net != nullptr && net->NetSendConnectionMakeMsg()) Undo();
}

void CWire::Undo() {
    if (toObj == nullptr) return;
    if (cornerDot1 == nullptr) {
        workSht->CutWire(&wireRec);
        netsBefore.Restore(workSht);
        // The dot leaves the worksheet's lists but stays alive for Redo; the flag tells Dispose
        // that this task has to release it.
        if (newDot != nullptr && !newDotOffSheet) {
            newDot->RemoveFromBlockLists();
            newDotOffSheet = true;
        }
    } else if (deleteTask == nullptr) {
        // The corner dots must be the whole selection, since the delete task clears whatever is
        // selected. That task is kept, so later calls can reverse or repeat the deletion.
        workSht->UnselectAll();
        cornerDot1->SelectWkObj(false, true);
        cornerDot2->SelectWkObj(false, true);
        deleteTask = new CWkDelTask;
        deleteTask->IWkDelTask(kUndoClear, workSht, nullptr, nullptr);
        deleteTask->ClearSelection();
    } else {
        deleteTask->Redo();
    }
    ChangedSimOrderOf(workSht);
    CMouseTask::Undo();
}

void CWire::Redo() {
    if (toObj == nullptr) return;
    if (deleteTask == nullptr) {
        if (newDot != nullptr && newDotOffSheet) {
            // Back in its own slots, as if it had never left.
            const int32_t kept = newDot->oldGlobalIndex;
            newDot->PutInBlockLists(true);
            newDot->oldGlobalIndex = kept;
            newDotOffSheet = false;
        }
        NetRec2 wire = {NewWireStyle(false), fromObj, toObj, fromCon, toCon, 0};
        workSht->MakeCon(&wire, true);
        wireRec = wire;
        // Comes after MakeCon, so that the nets end as they were recorded after the first
        // connection.
        netsAfter.Restore(workSht);
    } else {
        // Undoing the deletion brings the corner dots back, which redoes the connection.
        deleteTask->Undo();
    }
    CMouseTask::Undo();
    // Comes last because it can call Undo when the net objects again, and that needs the
    // connection complete.
    AfterConnecting();
}
