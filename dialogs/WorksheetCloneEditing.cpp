// dialogs/WorksheetCloneEditing.cpp
#include "dialogs/WorksheetCloneEditing.h"

#include <algorithm>
#include <cstring>

#include "devtools/structure/CStructureDoc.h"
#include "toolbox/memory/Memory.h"

#include "dialogs/CKorvanDlgPane.h"
#include "dialogs/ClonePanes.h"
#include "dialogs/CloneDragFeedback.h"
#include "toolbox/events/EventSources.h"
#include "framework/core/CKorvanArray.h"
#include "framework/core/CList.h"
#include "framework/core/Failure.h"
#include "framework/views/CPane.h"
#include "framework/views/CView.h"
#include "framework/windows/CDirector.h"
#include "framework/windows/CWindow.h"
#include "model/blocks/CBlock.h"
#include "model/libraries/LibraryBlockTypes.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CloneClientList.h"
#include "model/worksheet/CloneRecords.h"
#include "model/worksheet/WorksheetView.h"
#include "modelwindow/CObjectMover.h"
#include "modelwindow/CWorkShtPane.h"
#include "draw/CDrawList.h"
#include "model/worksheet/CWorkShtObj.h"
#include "modelwindow/WorksheetClones.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/windows/Windows.h"

// Lets the user select, move, resize, delete and restore the clone panes on a worksheet. A
// mouse-down enters through Click, which settles the selection and then starts a resize, an
// outline drag or a joint move with the worksheet's objects. Positions are read with CloneRect and
// written with PlaceClone, and the pane's record in the worksheet's cloneList is revised after
// each such write. Moves and deletes become tasks that reach the supervisor with their change
// already made. The delete task also works on dialog editor canvases, where it takes item records
// out and puts them back.
DEFINE_CLASS_INFO(CDlgDeleteTask, CTask)
DEFINE_CLASS_INFO(CCloneMoveTask, CTask)

namespace {

constexpr int16_t kWorksheetCloneEditingShiftModifier = 0x0200;
// DragGrayRgn answers 0x80008000 when the button is released outside its slop rectangle, so the
// vertical word of the result reads -32768.
constexpr int16_t kWorksheetCloneEditingDragCancelled = -32768;
// The least width and height a corner drag can leave, which keeps the outline from collapsing or
// turning inside out.
constexpr int16_t kSmallestClone = 10;

// A percentage, with 0 for a canvas at its natural size where the clones are live panes. A canvas
// of neither kind also gives 0.
int16_t ScaleOf(CView* canvas) {
    if (member(canvas, CWorkShtPane)) return static_cast<int16_t>(static_cast<CWorkShtPane*>(canvas)->GetScale());
    if (member(canvas, CKorvanDlgPane)) return static_cast<CKorvanDlgPane*>(canvas)->GetScale();
    return 0;
}

// Scale 0 must return the rectangle untouched, since multiplying by it would collapse everything
// to a point. The division drops fractions: at 50 a left of 101 becomes 50.
Rect Scaled(Rect r, int16_t scale) {
    if (scale == 0) return r;
    return Rect{static_cast<int16_t>(r.top * scale / 100), static_cast<int16_t>(r.left * scale / 100),
                static_cast<int16_t>(r.bottom * scale / 100), static_cast<int16_t>(r.right * scale / 100)};
}

// The list is made on first use, so code that reads cloneSelection directly has to allow for null.
CList* Selection(CWorkShtPane* pane) {
    if (pane->cloneSelection == nullptr) {
        pane->cloneSelection = new CList;
        pane->cloneSelection->IList();
    }
    return pane->cloneSelection;
}

bool IsClone(CWorkShtPane* pane, CView* view) {
    // A subview counts as a clone when the worksheet's list has a record for it; record indexes
    // start at 0 and a negative index means none.
    return pane->worksheet != nullptr && GetClientIndex(pane->worksheet->cloneList, view) >= 0;
}

// The clone under `where` (window coordinates), the topmost first.
CView* CloneAt(CWorkShtPane* pane, Point where) {
    if (pane->subviews == nullptr) return nullptr;
    const int16_t scale = ScaleOf(pane);
    LongPt p;
    pane->WindToFrame(where, &p);
    for (int32_t i = pane->subviews->GetNumItems(); i >= 1; --i) {
        auto* sub = static_cast<CView*>(pane->subviews->NthItem(i));
        if (!sub->IsVisible() || !IsClone(pane, sub)) continue;
        // CloneRect gives the full-size place even for a parked pane, so it is scaled to match the
        // box DrawClones paints. A clone from 100 to 200 at scale 50 is hit from 50 up to 99, the
        // right and bottom edges being excluded.
        const Rect r = Scaled(CloneRect(sub), scale);
        if (p.h >= r.left && p.h < r.right && p.v >= r.top && p.v < r.bottom) return sub;
    }
    return nullptr;
}

void Unselect(CWorkShtPane* pane) {
    // With nothing selected the pane is not refreshed.
    if (pane->cloneSelection == nullptr || pane->cloneSelection->GetNumItems() == 0) return;
    while (pane->cloneSelection->GetNumItems() > 0) pane->cloneSelection->Remove(pane->cloneSelection->FirstItem());
    pane->Refresh();
}

// The outline of the selected clones at the canvas's scale, in its frame or in global
// coordinates.
RgnHandle SelectionOutline(CWorkShtPane* pane, bool global) {
    // The caller owns this region and must dispose of it. With no clones selected it comes back
    // empty.
    RgnHandle outline = NewRgn();
    RgnHandle one = NewRgn();
    RgnHandle inner = NewRgn();
    pane->Prepare();
    const int16_t scale = ScaleOf(pane);
    CList* selection = Selection(pane);
    for (int32_t i = 1; i <= selection->GetNumItems(); ++i) {
        Rect r = Scaled(CloneRect(static_cast<CView*>(selection->NthItem(i))), scale);
        if (global) {
            const LongRect frameRect{r.top, r.left, r.bottom, r.right};
            pane->FrameToGlobalR(&frameRect, &r);
        }
        // Each clone adds a frame one pixel thick, its rectangle less the same rectangle inset by
        // one. Cutting out the inside before the union keeps both borders visible where two clones
        // overlap.
        RectRgn(one, &r);
        InsetRect(&r, 1, 1);
        RectRgn(inner, &r);
        DiffRgn(one, inner, one);
        UnionRgn(outline, one, outline);
    }
    DisposeRgn(one);
    DisposeRgn(inner);
    return outline;
}

// Records where the selected panes stand now. Both rectangles start equal; NotifyMoved fills in
// the second after the move.
std::vector<CCloneMoveTask::Change> Places(CList* selection) {
    std::vector<CCloneMoveTask::Change> places;
    for (int32_t i = 1; i <= selection->GetNumItems(); ++i) {
        auto* v = static_cast<CView*>(selection->NthItem(i));
        if (member(v, CPane)) places.push_back({static_cast<CPane*>(v), CloneRect(v), CloneRect(v)});
    }
    return places;
}

void NotifyMoved(CWorkShtPane* pane, std::vector<CCloneMoveTask::Change> places) {
    bool moved = false;
    for (CCloneMoveTask::Change& c : places) {
        // The panes have already moved by this point, so their current rectangles are the places a
        // redo must return to.
        c.after = CloneRect(c.pane);
        moved = moved || !EqualRect(&c.before, &c.after);
    }
    // A drag that ends where it began leaves no undo step and does not mark the worksheet dirty.
    if (!moved) return;
    auto* task = new CCloneMoveTask;
    task->ICloneMoveTask(pane, &pane->worksheet->cloneList, std::move(places));
    pane->worksheet->SetDirty();
    pane->GetSupervisor()->Notify(task);
}

// The drag of the selected clones: within their window they move, undoably; over another
// window that takes dropped items they are cloned there.
void DragClones(CWorkShtPane* pane, CView* item, Point where) {
    // Cleared before the drag because it is read after the drop to learn whether anything was
    // placed.
    gMovedVocabs = false;
    RgnHandle dragged = SelectionOutline(pane, true);
    RgnHandle local = SelectionOutline(pane, false);
    // The drag starts where the button went down (window coordinates).
    Point start = where;
    MacSetPort(pane->GetMacPort());
    // With the origin at zero, port coordinates equal window coordinates, so LocalToGlobal
    // converts the click correctly. The origin was changed behind the framework's back, hence the
    // forced Prepare that follows.
    SetOrigin(0, 0);
    LocalToGlobal(&start);
    CView::ForceNextPrepare();
    pane->Prepare();
    const Rect desk = (**GetGrayRgn()).rgnBBox;
    const int32_t moved = DragGrayRgn(dragged, start, &desk, &desk, noConstraint, FrameBlockUnderMouse);
    EndBlockFraming();
    // The result packs the vertical distance in the high word and the horizontal in the low word,
    // both signed: 0x0005FFFE means 5 down and 2 to the left.
    const auto dv = static_cast<int16_t>(static_cast<uint32_t>(moved) >> 16);
    const auto dh = static_cast<int16_t>(moved & 0xFFFF);
    const Point drop{static_cast<int16_t>(start.v + dv), static_cast<int16_t>(start.h + dh)};
    WindowPtr target = nullptr;
    // A cancelled drag, a click without movement and a release over the bare desktop all skip the
    // drop and go on to the spring-back below.
    if (dv != kWorksheetCloneEditingDragCancelled && (dv != 0 || dh != 0) && FindWindow(drop, &target) != inDesk && target != nullptr) {
        // This is the top left of the dragged outline after the move, in global coordinates, not
        // the mouse position. An outline with its top at 80 dragged 5 down gives 85.
        gEndPt = Point{static_cast<int16_t>((**dragged).rgnBBox.top + dv),
                       static_cast<int16_t>((**dragged).rgnBBox.left + dh)};
        // DoCommand carries nothing but the command number, so the clones, their outline and their
        // worksheet are passed to the drop through these globals.
        gItemPane = item;
        gSelectedList = Selection(pane);
        gSelectedRgn = local;
        gSelectedWorkSht = pane->worksheet;
        CWindow* own = CWindow::FromMacWindow(reinterpret_cast<WindowPtr>(pane->GetMacPort()));
        CWindow* into = CWindow::FromMacWindow(target);
        if (into == own) {
            gMoveOnly = true;
            // The old places have to be read before the drop command runs, because NotifyMoved
            // compares them with where the same panes stand afterwards.
            const std::vector<CCloneMoveTask::Change> places = Places(Selection(pane));
            pane->DoCommand(kCmdDropClones);
            NotifyMoved(pane, places);
        } else if (into != nullptr && member(into->GetSupervisor(), CDirector) &&
                   static_cast<CDirector*>(into->GetSupervisor())->gopher != nullptr) {
            // In another window the command goes to that window's gopher, the target of its
            // commands; a window without one gets no drop and the outline springs back.
            gMoveOnly = false;
            static_cast<CDirector*>(into->GetSupervisor())->gopher->DoCommand(kCmdDropClones);
        }
    }
    // Nothing placed: the outline springs back to where the drag began.
    if (!gMovedVocabs) {
        // After a cancelled drag dv and dh hold a marker instead of a distance, so the distance is
        // taken from the mouse: a start at 100 and a mouse at 340 give 240.
        const Point now = events::MouseGlobal();
        const bool known = dv != kWorksheetCloneEditingDragCancelled;
        FlashBack(dragged, known ? dh : static_cast<int16_t>(now.h - start.h),
                  known ? dv : static_cast<int16_t>(now.v - start.v));
    }
    PenNormal();
    // gSelectedRgn names a region disposed of just below, so it must not keep its value past this
    // call.
    gSelectedList = nullptr;
    gSelectedRgn = nullptr;
    gItemPane = nullptr;
    DisposeRgn(dragged);
    DisposeRgn(local);
}

// Compares against the unscaled rectangle, so it is valid only at scale 0, which Click checks
// first. The square starts at the same left and top as the corner box DrawClones paints.
bool InResizeBox(CWorkShtPane* pane, CView* item, Point where) {
    LongPt p;
    pane->WindToFrame(where, &p);
    const Rect r = CloneRect(item);
    return p.h >= r.right - kCornerBox && p.h < r.right && p.v >= r.bottom - kCornerBox && p.v < r.bottom;
}

// The corner drag of a single clone: its outline follows the mouse, and on release the
// pane takes the new size.
void ResizeClone(CWorkShtPane* pane, CPane* item, Point clicked) {
    // The place before the drag is kept here, as the pane is not touched until the button is up.
    const std::vector<CCloneMoveTask::Change> places = {{item, CloneRect(item), CloneRect(item)}};
    const Rect start = CloneRect(item);
    Rect outline = start;
    pane->Prepare();
    LongPt grab;
    pane->WindToFrame(clicked, &grab);
    PenPat(&qd.gray);
    // In exclusive-or mode drawing the same frame twice erases it, so every FrameRect that shows
    // the outline needs a second one with the same rectangle to remove it.
    PenMode(patXor);
    FrameRect(&outline);
    // The corner keeps its distance from the mouse; the release point counts too.
    auto follow = [&](Point p) {   // p in the port's coordinates
        LongPt at;
        pane->QDToFrame(p, &at);
        // With the right edge at 200, a grab at 195 and the mouse now at 230, the new edge is 235.
        // It never comes closer to the left edge than kSmallestClone.
        const auto right =
            static_cast<int16_t>(std::max<int32_t>(start.right + at.h - grab.h, outline.left + kSmallestClone));
        const auto bottom =
            static_cast<int16_t>(std::max<int32_t>(start.bottom + at.v - grab.v, outline.top + kSmallestClone));
        // Redrawing an unchanged outline would only make it flicker.
        if (right == outline.right && bottom == outline.bottom) return;
        FrameRect(&outline);
        outline.right = right;
        outline.bottom = bottom;
        FrameRect(&outline);
    };
    while (StillDown()) {
        Point p;
        GetMouse(&p);
        follow(p);
    }
    EventRecord up;
    // EventAvail leaves the mouse-up in the queue. Its position is global, unlike that of
    // GetMouse, so it is converted before the outline follows it.
    if (EventAvail(mUpMask, &up)) {
        Point p = up.where;
        GlobalToLocal(&p);
        follow(p);

    }
    // Draws the last outline once more to erase it before the pane takes its size.
    FrameRect(&outline);
    PenNormal();
    // The scale is given as 0 because Click starts a resize only on an unscaled canvas.
    PlaceClone(item, outline, 0);
    ReviseClient(pane->worksheet->cloneList, item);
    NotifyMoved(pane, places);
    pane->Refresh();
}

// Block numbers start at 1. A null array, a number out of range or an entry that is not a CBlock
// gives null, so callers test the result instead of the number.
CBlock* BlockNumbered(CKorvanArray* blocks, int32_t index) {
    if (blocks == nullptr || index < 1 || index > blocks->GetNumItems()) return nullptr;
    CObject* found = blocks->NthItem(index);
    return member(found, CBlock) ? static_cast<CBlock*>(found) : nullptr;
}

// The tools under which clones are selected on a worksheet: the clone tool and the arrow
// of both.
bool EditingTool() { return gDrawTool == kCloneTool || gDrawTool == kMoveResizeTool; }

// Whether the worksheet has placed objects or drawings selected.
bool WorksheetSelection(CWorkShtPane* pane) {
    CWorkSht* ws = pane->worksheet;
    if (ws == nullptr) return false;
    for (int32_t i = 1; ws->objects != nullptr && i <= ws->objects->GetNumItems(); ++i)
        if (auto* o = static_cast<CWorkShtObj*>(ws->objects->NthItem(i)); o != nullptr && o->selected) return true;
    return ws->drawList != nullptr && ws->drawList->SetNumSelected() > 0;
}

// The arrow of both drags the selected clones with the worksheet's selected objects by
// their outline; the move is undoable when something moved.
void MoveWithObjects(CWorkShtPane* pane, Point where) {
    pane->Prepare();
    LongPt at;
    pane->WindToFrame(where, &at);
    // A Point takes the vertical value first.
    const Point start{static_cast<int16_t>(at.v), static_cast<int16_t>(at.h)};
    auto* mover = new CObjectMover;
    Rect limit;
    mover->IObjectMover(kUndoMove, start, pane, &limit);
    // The limits are read after IObjectMover has been given the rectangle, and then bound the
    // tracking.
    const LongRect pin{limit.top, limit.left, limit.bottom, limit.right};
    pane->TrackMouse(mover, &at, &pin);
    // Without movement the mover is disposed of here; otherwise it is itself the undo task and
    // passes to the supervisor.
    if (!mover->Moved()) {
        mover->Dispose();
        return;
    }
    if (pane->worksheet != nullptr) pane->worksheet->SetDirty();
    pane->GetSupervisor()->Notify(mover);
}

// Has no data of its own: the selection lives in the pane and the records in its worksheet, so one
// instance serves all worksheet panes.
class WorksheetCloneEditing : public WorksheetClones {
public:
    void DropOnPane(CWorkShtPane* pane, CWorkSht* worksheet) override { ClientDragToPane(pane, worksheet); }
    void BuildPanes(CWorkShtPane* pane, CWorkSht* worksheet, Boolean select) override {
        BuildAllClientPanes(pane, pane, worksheet, select);
    }
    // True means the click was used up here. False, for another tool or a click that hits no
    // clone, leaves it to the caller.
    Boolean Click(CWorkShtPane* pane, EventRecord* event) override {
        if (!EditingTool()) return false;
        CView* item = CloneAt(pane, event->where);
        const bool shift = (event->modifiers & kWorksheetCloneEditingShiftModifier) != 0;
        if (item == nullptr) {
            // A shift click on empty ground keeps the selection, so a missed click while extending
            // it costs nothing.
            if (!shift) Unselect(pane);
            return false;
        }
        // A double click opens the clone's block's dialog at its item, as on the notebook.
        CountClicks(item, event);
        // The drag below takes the release: the next click counts from this one.
        if (gClicks < 2) gLastMouseUp = *event;
        if (gClicks >= 2) {
            Unselect(pane);
            // A clone's itemIndex is looked up as a block number among the blocks of the top
            // worksheet, not those of a nested one.
            CWorkSht* top = pane->worksheet != nullptr ? pane->worksheet->TopWorkSht() : nullptr;
            OpenCloneItemDialog(top != nullptr ? BlockNumbered(top->globalBlocks, item->itemIndex) : nullptr, item);
            return true;
        }
        // The pane takes the keys (Delete) while its clones are selected.
        if (gGopher != pane) pane->BecomeGopher(true);
        CList* selection = Selection(pane);
        const bool selected = selection->FindIndex(item) != 0;
        const bool bothArrow = gDrawTool == kMoveResizeTool;
        // A plain click on a clone that is already selected keeps the others selected, so that
        // several can be dragged together.
        if (!shift && !selected) {
            Unselect(pane);
            // With the arrow of both a clone is one of the worksheet's objects.
            if (bothArrow && pane->worksheet != nullptr) pane->worksheet->UnselectAll();
        }
        pane->Refresh();
        // A shift click on a selected clone takes it out and ends there, with no drag.
        if (shift && selected) {
            selection->Remove(item);
            return true;
        }
        if (!selected) selection->Append(item);
        // The corner resizes a single clone at natural size. With the arrow of both, selected
        // objects or drawings rule it out, and the same click moves everything instead.
        if (selection->GetNumItems() == 1 && ScaleOf(pane) == 0 && member(item, CPane) &&
            (!bothArrow || !WorksheetSelection(pane)) && InResizeBox(pane, item, event->where)) {
            ResizeClone(pane, static_cast<CPane*>(item), event->where);
            return true;
        }
        // This arrow moves clones along with the worksheet's objects; the clone tool goes on to
        // DragClones, which can also drop them in another window.
        if (bothArrow) {
            MoveWithObjects(pane, event->where);
            pane->Refresh();
            return true;
        }
        DragClones(pane, item, event->where);
        pane->Refresh();
        return true;
    }
    // Gives null when no clones take part in the move. Otherwise the region is newly made and
    // belongs to the caller.
    RgnHandle SelectedRgn(CWorkShtPane* pane) override {
        if (gDrawTool != kMoveResizeTool || pane->cloneSelection == nullptr ||
            pane->cloneSelection->GetNumItems() == 0)
            return nullptr;
        RgnHandle outline = SelectionOutline(pane, false);
        // The outline is drawn in the pane's frame, which the mover's region lives in.
        return outline;
    }
    void MoveSelected(CWorkShtPane* pane, int32_t dh, int32_t dv) override {
        if (pane->worksheet == nullptr || pane->cloneSelection == nullptr || gDrawTool != kMoveResizeTool) return;
        const int16_t scale = ScaleOf(pane);
        CList* selection = pane->cloneSelection;
        for (int32_t i = 1; i <= selection->GetNumItems(); ++i) {
            auto* v = static_cast<CView*>(selection->NthItem(i));
            // Panes that have left the worksheet's list are not moved, as there is no record to
            // revise.
            if (!member(v, CPane) || GetClientIndex(pane->worksheet->cloneList, v) < 0) continue;
            Rect r = CloneRect(v);
            // The offset applies to the full-size rectangle, so dh and dv are unscaled distances;
            // PlaceClone parks the pane again on a scaled canvas.
            OffsetRect(&r, static_cast<int16_t>(dh), static_cast<int16_t>(dv));
            PlaceClone(static_cast<CPane*>(v), r, scale);
            ReviseClient(pane->worksheet->cloneList, v);
        }
        pane->worksheet->SetDirty();
        pane->Refresh();
    }
    void DrawClones(CWorkShtPane* pane, Rect*) override {
        if (pane->worksheet == nullptr || pane->printing) return;
        const int16_t scale = ScaleOf(pane);
        const bool editing = EditingTool();
        // At natural size the live panes show themselves, so there is nothing to add unless an
        // editing tool wants the frames.
        if (scale == 0 && !editing) return;
        pane->Prepare();
        for (int32_t i = 1; pane->subviews != nullptr && i <= pane->subviews->GetNumItems(); ++i) {
            auto* sub = static_cast<CView*>(pane->subviews->NthItem(i));
            if (!sub->IsVisible() || !IsClone(pane, sub)) continue;
            Rect r = Scaled(CloneRect(sub), scale);
            if (scale != 0) {
                // Parked panes are not drawn by the framework: a grey box stands for each.
                const RGBColor lightGray{0xC0C0, 0xC0C0, 0xC0C0};
                RGBForeColor(&lightGray);
                PaintRect(&r);
                ForeColor(blackColor);
                FrameRect(&r);
            } else {
                PenPat(&qd.gray);
                // The frame lies one pixel outside the clone, clear of the pane's own area.
                InsetRect(&r, -1, -1);
                FrameRect(&r);
                PenNormal();
            }
        }
        CList* selection = pane->cloneSelection;
        if (selection == nullptr || !editing) return;
        for (int32_t i = 1; i <= selection->GetNumItems(); ++i) {
            Rect r = Scaled(CloneRect(static_cast<CView*>(selection->NthItem(i))), scale);
            // A pen two pixels thick on a rectangle grown by two fills just the band around the
            // clone: for a clone from 10 to 50 it covers 8 and 9 on one side, 50 and 51 on the
            // other.
            InsetRect(&r, -2, -2);
            PenSize(2, 2);
            FrameRect(&r);
            PenNormal();
            if (selection->GetNumItems() == 1 && scale == 0) {
                // The rectangle has already grown by two, and the extra 2 takes that back: a clone
                // ending at 100 gives r.right 102, and the box starts at 100 less kCornerBox,
                // where InResizeBox starts too.
                const Rect box{static_cast<int16_t>(r.bottom - kCornerBox - 2), static_cast<int16_t>(r.right - kCornerBox - 2),
                               r.bottom, r.right};
                PaintRect(&box);
            }
        }
    }
    Boolean AnyCloneSelected(CWorkShtPane* pane) override {
        // A selection kept while another tool is in use does not count.
        return EditingTool() && pane->cloneSelection != nullptr && pane->cloneSelection->GetNumItems() > 0;
    }
    void ClearClones(CWorkShtPane* pane) override {
        if (CTask* task = DeleteClones(pane)) pane->GetSupervisor()->Notify(task);
    }
    // The delete has already been carried out when the task is returned, so the caller hands it to
    // the supervisor without calling Do again. Null means there was nothing to delete.
    CTask* DeleteClones(CWorkShtPane* pane) override {
        if (pane->worksheet == nullptr || pane->cloneSelection == nullptr || pane->cloneSelection->GetNumItems() == 0)
            return nullptr;
        auto* task = new CDlgDeleteTask;
        // The address of cloneList is passed, not the handle, because the task stores a new handle
        // there when it removes or restores records.
        task->IDlgDeleteTask(kUndoCloneClear, pane, pane->cloneSelection, &pane->worksheet->cloneList, pane->worksheet);
        TRY {
            task->Do();
        } CATCH {
            task->Dispose();
        } ENDTRY
        pane->worksheet->SetDirty();
        return task;
    }
    void UnselectClones(CWorkShtPane* pane) override { Unselect(pane); }
    void ClosePanes(CWorkShtPane* pane, CWorkSht* worksheet) override {
        if (worksheet == nullptr || worksheet->cloneList == nullptr) return;
        CWorkSht* top = worksheet->TopWorkSht();
        // Has to run while the clone panes still exist; the loop below disposes of them.
        UpdateClientLists(worksheet->cloneList, top);
        // The selection must not keep panes that are about to be disposed of.
        if (pane != nullptr && pane->cloneSelection != nullptr)
            while (pane->cloneSelection->GetNumItems() > 0) pane->cloneSelection->Remove(pane->cloneSelection->FirstItem());
        CDirector* director = pane != nullptr && member(pane->GetSupervisor(), CDirector)
                                  ? static_cast<CDirector*>(pane->GetSupervisor())
                                  : nullptr;
        // Walks up through the enclosures, so a focused view nested inside the clone also counts
        // as being in it.
        auto within = [](CBureaucrat* b, CView* clone) {
            if (!member(b, CView)) return false;
            for (CView* v = static_cast<CView*>(b); v != nullptr; v = v->enclosure)
                if (v == clone) return true;
            return false;
        };
        for (int32_t i = 0; i < GetClientCount(worksheet->cloneList); ++i) {
            CloneClientRec rec;
            GetClientRecord(worksheet->cloneList, i, &rec);
            if (!member(rec.pane, CView)) continue;
            auto* clone = static_cast<CView*>(rec.pane);
            // A clone being typed in lets go of the keys first: its text is stored.
            if (pane != nullptr && within(gGopher, clone)) pane->BecomeGopher(true);
            // The director keeps a gopher of its own, which can differ from gGopher, and it must
            // not be left on a disposed pane.
            if (director != nullptr && within(director->gopher, clone)) director->gopher = pane;
            // The block drops the clone from its server items before the pane goes away.
            if (CBlock* block = BlockNumbered(top != nullptr ? top->globalBlocks : nullptr, rec.blockIndex))
                block->RemoveServerItem(clone);
            clone->Dispose();
        }
        // Comes last because the loop still reads the pane from each record.
        ClearClientPanes(worksheet->cloneList);
    }
};

}  // namespace

// Gives the clone's full-size place on the canvas whether or not the pane is parked. A view that
// is not a CPane gives an empty rectangle.
Rect CloneRect(CView* view) {
    Rect r{};
    if (!member(view, CPane)) return r;
    auto* pane = static_cast<CPane*>(view);
    LongRect f = pane->frame;
    pane->FrameToEnclR(&f);
    r = Rect{static_cast<int16_t>(f.top), static_cast<int16_t>(f.left), static_cast<int16_t>(f.bottom),
             static_cast<int16_t>(f.right)};
    // A right edge this far left marks a parked pane. PlaceClone moved it left by kParkShift, so
    // adding the shift back restores its real place: 40 less the shift reads as 40 again.
    if (r.right < kParkedRight) {
        r.left = static_cast<int16_t>(r.left + kParkShift);
        r.right = static_cast<int16_t>(r.right + kParkShift);
    }
    return r;
}

// Takes the unparked, full-size rectangle even on a scaled canvas. Passing a scaled one would
// shrink the clone for good.
void PlaceClone(CPane* pane, const Rect& r, int16_t scale) {
    const Rect now = CloneRect(pane);
    // ChangeSize wants differences, not a new size: a clone 100 wide that should be 130 gets 30 on
    // the right.
    const Rect delta{0, 0, static_cast<int16_t>((r.bottom - r.top) - (now.bottom - now.top)),
                     static_cast<int16_t>((r.right - r.left) - (now.right - now.left))};
    if (delta.bottom != 0 || delta.right != 0) pane->ChangeSize(&delta, false);
    // On a scaled canvas the pane is parked to the left, where CloneRect recognizes it, and is not
    // redrawn.
    pane->Place(scale != 0 ? r.left - kParkShift : r.left, r.top, scale == 0);
}

void SelectClone(CView* canvas, CView* pane) {
    if (member(canvas, CWorkShtPane)) {
        CList* selection = Selection(static_cast<CWorkShtPane*>(canvas));
        // Adds to the selection without clearing it or repeating a pane, so an undo can select
        // several clones in turn.
        if (selection->FindIndex(pane) == 0) selection->Append(pane);
    } else if (member(canvas, CKorvanDlgPane)) {
        static_cast<CKorvanDlgPane*>(canvas)->SelectObject(pane);
    }
}

void InstallWorksheetCloneEditing() {
    // Static because the instance has to outlive this call once it is registered.
    static WorksheetCloneEditing editing;
    SetWorksheetClones(editing);
}

// --- Deleting ----------------------------------------------------------------------------------

void CDlgDeleteTask::IDlgDeleteTask(int16_t aNameIndex, CView* canvas, CList* selection, Handle* list,
                                    CWorkSht* owner, CObject* clientOwner) {
    ITask(aNameIndex);
    itsPane = canvas;
    // A dialog pane with an editor structure makes this an editor delete. Any canvas that is
    // neither that nor a worksheet is treated as a notebook.
    itsStructDoc = member(canvas, CKorvanDlgPane) ? static_cast<CKorvanDlgPane*>(canvas)->EditorStructure() : nullptr;
    isEditor = itsStructDoc != nullptr;
    isWorksheet = member(canvas, CWorkShtPane);
    isNotebook = !isWorksheet && !isEditor;
    itsSelection = nullptr;
    if (selection != nullptr) {
        // The task needs its own copy because Do empties the canvas's selection before it walks
        // the deleted panes.
        itsSelection = new CList;
        itsSelection->IList();
        for (int32_t i = 1; i <= selection->GetNumItems(); ++i) itsSelection->Append(selection->NthItem(i));
    }
    itsClones = nullptr;
    itsList = list;
    itsOwner = owner;
    // Undo gives this owner to the block when it adds the clone back; without a separate one the
    // worksheet serves.
    itsClientOwner = clientOwner != nullptr ? clientOwner : owner;
    itsDrawings = nullptr;
}

namespace {

CKorvanArray* BlocksOf(CWorkSht* owner) {
    CWorkSht* top = owner != nullptr ? owner->TopWorkSht() : nullptr;
    return top != nullptr ? top->globalBlocks : nullptr;
}

void UnselectCanvas(CView* canvas) {
    if (member(canvas, CWorkShtPane)) Unselect(static_cast<CWorkShtPane*>(canvas));
    else if (member(canvas, CKorvanDlgPane)) static_cast<CKorvanDlgPane*>(canvas)->UnselectAll();
}

}  // namespace

// The three lists run in parallel, one entry per deleted item, so they are emptied together to
// keep their indexes matched.
void CDlgDeleteTask::ForgetRecords() {
    for (Handle h : itsDITLRecs) DisposeHandle(h);
    for (Handle h : itsMSTARecs) DisposeHandle(h);
    itsDITLRecs.clear();
    itsMSTARecs.clear();
    itsMSTAIndexes.clear();
}

// Hides (0x4000 to the right) or shows again an editor item, in its pane and its list
// rectangle: its records are taken out, changed and put back at their places.
void CDlgDeleteTask::ShiftEditorItem(CPane* pane, int32_t shift) {
    Handle ditl = NewHandle(0);
    Handle msta = NewHandle(0);
    FailNIL(ditl);
    FailNIL(msta);
    int16_t position = 0;
    // The position is kept so that the item returns to the same place in the list once its
    // rectangle has changed.
    itsStructDoc->DeleteDlgItem(pane, ditl, msta, &position);
    pane->Refresh();
    pane->RefreshBorder();
    pane->Offset(shift, 0, false);
    // An item record begins with four bytes and then its rectangle as top, left, bottom, right,
    // which puts left at 6 and right at 10. A shorter record goes back unchanged.
    if (GetHandleSize(ditl) >= 14) {
        auto* d = reinterpret_cast<unsigned char*>(*ditl);
        int16_t left, right;
        std::memcpy(&left, d + 6, 2);
        std::memcpy(&right, d + 10, 2);
        left = static_cast<int16_t>(left + shift);
        right = static_cast<int16_t>(right + shift);
        std::memcpy(d + 6, &left, 2);
        std::memcpy(d + 10, &right, 2);
    }
    itsStructDoc->InsertDlgItem(pane, ditl, msta, position);
    DisposeHandle(ditl);
    DisposeHandle(msta);
    // The pane was refreshed before the shift as well, so both its old and its new area are
    // redrawn.
    pane->Refresh();
    pane->RefreshBorder();
}

void CDlgDeleteTask::Do() {
    undone = false;
    UnselectCanvas(itsPane);
    if (isEditor) {
        DoInEditor();
        return;
    }
    *itsList = RemoveClients(*itsList, BlocksOf(itsOwner));
    for (int32_t i = 1; itsSelection != nullptr && i <= itsSelection->GetNumItems(); ++i) {
        // The panes are hidden and moved up, not disposed of, so that Undo can bring the same ones
        // back.
        auto* pane = static_cast<CView*>(itsSelection->NthItem(i));
        if (!member(pane, CPane)) continue;
        static_cast<CPane*>(pane)->Refresh();
        pane->Hide();
        static_cast<CPane*>(pane)->Offset(0, -kParkShift, false);
    }
    if (member(itsPane, CPane)) static_cast<CPane*>(itsPane)->Refresh();
}

void CDlgDeleteTask::DoInEditor() {
    // A redo comes through here again, and records kept from the first run would no longer match
    // the new ones.
    ForgetRecords();
    for (int32_t i = 1; itsSelection != nullptr && i <= itsSelection->GetNumItems(); ++i) {
        auto* v = static_cast<CView*>(itsSelection->NthItem(i));
        if (!member(v, CPane)) continue;
        auto* pane = static_cast<CPane*>(v);
        LongRect f = pane->frame;
        pane->FrameToEnclR(&f);
        if (nameIndex == kUndoEditorHide) {
            // An item already beyond this limit is hidden, and shifting it again would push it
            // further out.
            if (f.left < kHiddenItemLeft) ShiftEditorItem(pane, kEditorHiddenShift);
            continue;
        }
        pane->Offset(0, -kParkShift, true);
        pane->Hide();
        Handle ditl = NewHandle(0);
        Handle msta = NewHandle(0);
        FailNIL(ditl);
        FailNIL(msta);
        int16_t position = 0;
        itsStructDoc->DeleteDlgItem(pane, ditl, msta, &position);
        // Each position is the one held at the moment of removal, which is why UndoInEditor puts
        // the items back in reverse order.
        itsDITLRecs.push_back(ditl);
        itsMSTARecs.push_back(msta);
        itsMSTAIndexes.push_back(position);
    }
    static_cast<CPane*>(itsPane)->Refresh();
}

void CDlgDeleteTask::UndoInEditor() {
    auto* canvas = static_cast<CKorvanDlgPane*>(itsPane);
    const int32_t count = itsSelection != nullptr ? itsSelection->GetNumItems() : 0;
    // Counts down through the saved records while the loop runs backwards. With three deleted
    // panes the third takes record 2, the second 1 and the first 0; entries that are not panes
    // were skipped in both directions and use none.
    size_t taken = itsDITLRecs.size();
    for (int32_t i = count; i >= 1; --i) {
        auto* v = static_cast<CView*>(itsSelection->NthItem(i));
        if (!member(v, CPane)) continue;
        auto* pane = static_cast<CPane*>(v);
        if (nameIndex == kUndoEditorHide) {
            LongRect f = pane->frame;
            pane->FrameToEnclR(&f);
            if (f.left > kHiddenItemLeft) ShiftEditorItem(pane, -kEditorHiddenShift);
            canvas->SelectObject(pane);
            continue;
        }
        if (taken == 0) continue;
        --taken;
        pane->Show();
        pane->Offset(0, kParkShift, true);
        // The item goes back at its own number: the pane still carries it.
        itsStructDoc->InsertDlgItem(pane, itsDITLRecs[taken], itsMSTARecs[taken], itsMSTAIndexes[taken]);
        canvas->SelectObject(pane);
    }
    canvas->Refresh();
}

void CDlgDeleteTask::Undo() {
    if (isEditor) {
        UndoInEditor();
        CTask::Undo();
        return;
    }
    for (int32_t i = itsSelection != nullptr ? itsSelection->GetNumItems() : 0; i >= 1; --i) {
        auto* pane = static_cast<CView*>(itsSelection->NthItem(i));
        if (!member(pane, CPane)) continue;
        // Reverses the upward move made by Do, before the pane is shown and refreshed at its old
        // place.
        static_cast<CPane*>(pane)->Offset(0, kParkShift, false);
        pane->Show();
        static_cast<CPane*>(pane)->Refresh();
        SelectClone(itsPane, pane);
    }
    *itsList = RestoreClients(*itsList, BlocksOf(itsOwner));
    if (itsDrawings != nullptr) itsDrawings->Undo();
    if (member(itsPane, CPane)) static_cast<CPane*>(itsPane)->Refresh();
    CTask::Undo();
}

void CDlgDeleteTask::Redo() {
    if (itsDrawings != nullptr) itsDrawings->Redo();
    // Do clears the undone flag itself and takes the clones' records out anew.
    Do();
}

Handle CDlgDeleteTask::RemoveClients(Handle list, CKorvanArray* blocks) {
    for (int32_t i = 1; itsSelection != nullptr && i <= itsSelection->GetNumItems(); ++i) {
        CObject* pane = itsSelection->NthItem(i);
        // Looked up afresh for each pane, because removing a record changes the indexes of the
        // others.
        const int16_t index = GetClientIndex(list, pane);
        if (index < 0) continue;
        CloneClientRec rec;
        GetClientRecord(list, index, &rec);
        Str255 name;
        const bool named = GetCloneString(list, index, name) >= 0;
        // A name index holds only for the list it came from, so it is cleared and the name itself
        // goes along with the record. The name has to be read before the record is removed.
        rec.nameIndex = -1;
        AppendClientRecord(&itsClones, rec, named ? name : nullptr);
        RemoveClientItem(&list, index);
        if (CBlock* block = BlockNumbered(blocks, rec.blockIndex)) block->RemoveServerItem(pane);
    }
    // Returned because RemoveClientItem may replace the handle; the caller must store it.
    return list;
}

Handle CDlgDeleteTask::RestoreClients(Handle list, CKorvanArray* blocks) {
    for (int32_t i = 1; itsSelection != nullptr && itsClones != nullptr && i <= itsSelection->GetNumItems(); ++i) {
        CObject* pane = itsSelection->NthItem(i);
        const int16_t index = GetClientIndex(itsClones, pane);
        if (index < 0) continue;
        CloneClientRec rec;
        GetClientRecord(itsClones, index, &rec);
        Str255 name;
        const bool named = GetCloneString(itsClones, index, name) >= 0;
        rec.nameIndex = -1;
        // Records go back at the end of the list, so their order can differ from before the
        // delete; panes are found by lookup, not by position.
        AppendClientRecord(&list, rec, named ? name : nullptr);
        if (CBlock* block = BlockNumbered(blocks, rec.blockIndex)) block->AddServerItem(pane, itsClientOwner);
    }
    // Emptied so that a redo starts with a fresh set of saved records.
    __ForgetHandle(itsClones);
    return list;
}

// After an undo the panes are on the canvas again and are left alone, as they are for a hide,
// whether or not it was undone.
void CDlgDeleteTask::Dispose() {
    // A clear or cut that stands takes its panes with it.
    if (!undone && itsSelection != nullptr && (nameIndex == kUndoCloneClear || nameIndex == kUndoCloneCut))
        while (itsSelection->GetNumItems() > 0) {
            CObject* pane = itsSelection->FirstItem();
            // Taken off the list before it is disposed of, which also brings the loop to its end.
            itsSelection->Remove(pane);
            // The pane left its block's list when it was deleted, and the block may have
            // gone since (closing the model disposes the blocks before the notebook).
            if (!isEditor && member(pane, CView)) LetGoOfBlock(static_cast<CView*>(pane));
            pane->Dispose();
        }
    __ForgetObject(itsSelection);
    __ForgetObject(itsDrawings);
    __ForgetHandle(itsClones);
    ForgetRecords();
    CTask::Dispose();
}

// --- Moving and resizing -------------------------------------------------------------------------

void CCloneMoveTask::ICloneMoveTask(CView* canvas, Handle* list, std::vector<Change> someChanges) {
    // The move has already happened, so the task has nothing to do until it is undone.
    ITask(kUndoCloneMove);
    itsPane = canvas;
    itsList = list;
    changes = std::move(someChanges);
}

void CCloneMoveTask::Undo() {
    // Uses the canvas's present scale, which may have changed since the move. This works because
    // the stored rectangles are full-size.
    const int16_t scale = ScaleOf(itsPane);
    for (Change& c : changes) {
        // A clone deleted since is no longer the list's; it is left where it is.
        if (GetClientIndex(*itsList, c.pane) < 0) continue;
        PlaceClone(c.pane, c.before, scale);
        ReviseClient(*itsList, c.pane);
        // The swap sets up the opposite move. For a clone moved from 10 to 40, Undo places it at
        // 10 and leaves 40 as the next target.
        std::swap(c.before, c.after);
    }
    if (member(itsPane, CPane)) static_cast<CPane*>(itsPane)->Refresh();
    CTask::Undo();
}

// Thanks to that swap the same steps carry the clones forward again.
void CCloneMoveTask::Redo() { Undo(); }
