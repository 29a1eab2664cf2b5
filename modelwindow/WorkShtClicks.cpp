// modelwindow/WorkShtClicks.cpp
// What a click in the worksheet pane does, by the current tool and what lies under the
// mouse: select, drag, connect, open, select by rubber band, or show one of the four
// context menus. Also the pane's side of moving and deleting the selection.
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "blockcall/BlockMessages.h"
#include "draw/CDrawList.h"
#include "draw/CDrawObj.h"
#include "draw/DrawTasks.h"
#include "framework/app/CApplication.h"
#include "framework/core/CKorvanArray.h"
#include "framework/core/ToolboxUtils.h"
#include "framework/text/RightClickPopup.h"
#include "host/display/DisplayBackend.h"
#include "model/blocktypes/RunFlags.h"
#include "model/worksheet/CNetList.h"
#include "model/worksheet/CTextBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CWorkShtObj.h"
#include "model/worksheet/WorksheetView.h"
#include "modelwindow/CDragger.h"
#include "modelwindow/CObjectMover.h"
#include "modelwindow/WorksheetClones.h"
#include "modelwindow/CWire.h"
#include "modelwindow/CWireChangeTask.h"
#include "modelwindow/CWkDelTask.h"
#include "modelwindow/CWorkShtDoc.h"
#include "modelwindow/CWorkShtPane.h"
#include "shell/Scaling.h"
#include "shell/TextSettings.h"
#include "shell/tips/CCpChore.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/scrap/Scrap.h"

namespace {

// Tools as the worksheet reads them.
constexpr int16_t kBlockArrow = 1;
constexpr int16_t kDrawArrow = 2;
constexpr int16_t kBothArrow = 3;
constexpr int16_t kPolygonTool = 8;
constexpr int16_t kShuffleTool = 11;
constexpr int16_t kTextTool = 4;
constexpr int16_t kFirstDrawingTool = 5;
constexpr int16_t kLastDrawingTool = 11;
constexpr int16_t kUnavailableTool = 12;
constexpr int16_t kFirstConnectorTool = 13;
constexpr int16_t kLastConnectorTool = 16;
constexpr int16_t kCloneArrow = 17;
// Modifier bits of a click; a right click arrives with the control bit.
constexpr int16_t kShiftBit = 0x0200;
constexpr int16_t kOptionBit = 0x0800;
constexpr int16_t kControlBit = 0x1000;
// The holder of an embedded object.
constexpr uint8_t kObjContainer = 3;
// Alert 147: the tool is not for worksheets.
constexpr int16_t kNoToolAlert = 147;
// The context menus: their item lines in string list 144.
constexpr int16_t kMenuStrings = 144;
constexpr int16_t kBlockMenu = 22;
constexpr int16_t kObjectMenu = 59;
constexpr int16_t kConnectionMenu = 23;
constexpr int16_t kDrawingMenuOne = 20;
constexpr int16_t kDrawingMenuMany = 21;
// Drawing menu items that reorder the clicked object.
constexpr int16_t kBringToFrontItem = 7;
constexpr int16_t kSendToBackItem = 8;
constexpr int16_t kUndoShuffle = 24;
// The same number as kUndoShuffle, but this one is an index into the menu string list and that one
// is handed to a task.
constexpr int16_t kWorksheetMenuWithScrap = 24;
constexpr int16_t kWorksheetMenu = 25;
constexpr int16_t kCloneMenuWithScrap = 50;
constexpr int16_t kCloneMenu = 51;
// The longest the zoom rectangle waits for its press before looking again.
constexpr uint32_t kPressWaitMillis = 100;
// Everything but disk events is flushed after a context menu.
constexpr EventMask kAllButDisk = 0xFF7F;
// The menu commands the context menus send.
constexpr int32_t kCmdCut = 18, kCmdCopy = 19, kCmdPaste = 20, kCmdClear = 21, kCmdSelectAll = 23;
constexpr int32_t kCmdDuplicate = 2013, kCmdStructure = 3047, kCmdDebugging = 1525, kCmdMakeHBlock = 1501;
constexpr int32_t kCmdGetInfo = 2001, kCmdReduce = 2007, kCmdEnlarge = 2008;

// What each item of the object menu sends; 0 for none, -1 opens the selection.
constexpr int32_t kObjectMenuCommands[] = {kCmdCut,    kCmdCopy,      kCmdClear,     kCmdDuplicate, kCmdSelectAll,
                                           0,          -1,            kCmdStructure, kCmdDebugging, 0,
                                           kCmdMakeHBlock, 0,         kCmdGetInfo};
constexpr int32_t kConnectionMenuCommands[] = {kCmdClear, kCmdSelectAll};
// What each item of the drawing menu sends; 0 for none or for the reordering items.
constexpr int32_t kDrawingMenuCommands[] = {kCmdCut, kCmdCopy, kCmdClear, kCmdDuplicate, kCmdSelectAll,
                                            0,       0,       0,         0,             kCmdMakeHBlock};

// The worksheet's scale in gCurrentScale for the life of the guard.
class ClickWorksheetScale {
public:
    // gCurrentScale is global, so the guard puts back whatever it found, which lets guarded calls
    // nest. Callers close the guard's block before they show a menu, send a command or track the
    // mouse, so that those run at the scale that was current before.
    explicit ClickWorksheetScale(CWorkSht* ws) : saved_(gCurrentScale) { gCurrentScale = ws->GetScale(); }
    ~ClickWorksheetScale() { gCurrentScale = saved_; }
    ClickWorksheetScale(const ClickWorksheetScale&) = delete;
    ClickWorksheetScale& operator=(const ClickWorksheetScale&) = delete;

private:
    int16_t saved_;
};

// Returns the chosen item counted from 1. The flush drops mouse and key events left over from the
// menu, which would otherwise arrive afterwards as fresh clicks in the worksheet. Callers test the
// range themselves, since a dismissed menu chooses no item.
int16_t ShowMenu(int16_t strings) {
    Str255 items;
    GetIndString(items, kMenuStrings, strings);
    const int16_t chosen = RightClickPopup(items);
    FlushEvents(kAllButDisk, 0);
    return chosen;
}

// With a null handle GetScrap copies nothing and just reports the length, or a negative error when
// the type is absent. A length above zero for either type is enough.
bool ScrapHoldsWorksheet() {
    int32_t offset = 0;
    return GetScrap(nullptr, 'KV2B', &offset) > 0 || GetScrap(nullptr, 'KV3B', &offset) > 0;
}

}  // namespace

// The caller owns the region returned. Without a worksheet it is a new empty one rather than null,
// so it can be used and disposed of in the same way. The clones' outline is merged in and its own
// region released here.
RgnHandle CWorkShtPane::GetSelectedRgn(Point start) {
    if (worksheet == nullptr) return NewRgn();
    RgnHandle outline = nullptr;
    {
        const ClickWorksheetScale scale(worksheet);
        outline = worksheet->GetSelectedRgn(start);
    }
    if (RgnHandle clones = TheWorksheetClones().SelectedRgn(this)) {
        UnionRgn(outline, clones, outline);
        DisposeRgn(clones);
    }
    return outline;
}

// Worksheet objects are moved first, then the selected clones, and only then are the blocks told,
// so that a block handling BLOCKMOVE finds the new positions in place. The simulation order is
// marked changed and the bounds are worked out again at the end.
void CWorkShtPane::MoveSelectedObjs(Point from, Point to) {
    if (worksheet == nullptr) return;
    {
        const ClickWorksheetScale scale(worksheet);
        worksheet->MoveSelectedObjs(from, to);
    }
    // The clones are given distances at normal size, so the mouse distance is divided by the zoom:
    // 30 across at 50 percent becomes 60, and 5 at 200 percent becomes 2, as the division drops
    // the fraction. A zoom of zero would divide by zero, so the distance is then passed as it is.
    if (const int32_t zoom = GetScale(); zoom > 0)
        TheWorksheetClones().MoveSelected(this, (to.h - from.h) * 100 / zoom, (to.v - from.v) * 100 / zoom);
    else
        TheWorksheetClones().MoveSelected(this, to.h - from.h, to.v - from.v);
    ChangedSimOrderOf(worksheet);
    // The selected objects are gathered before any message goes out, because a block's answer to
    // BLOCKMOVE may change the selection or the object list while it would still be walked by
    // index.
    std::vector<CWorkShtObj*> moved;
    for (int32_t i = 1; i <= worksheet->objects->GetNumItems(); ++i)
        if (auto* o = static_cast<CWorkShtObj*>(worksheet->objects->NthItem(i)); o != nullptr && o->selected)
            moved.push_back(o);
    for (CWorkShtObj* o : moved)
        if (o->objKind != kObjOther) o->CallMod(BLOCKMOVE, false, true);
    CalculateWorksheetBounds();
}

// Takes an object only when it lies wholly inside the rectangle: the overlap must equal the
// object's own frame. A frame from 10 to 50 against a rectangle ending at 40 overlaps from 10 to
// 40 and is left out. Selected objects are added to what is selected already, so a caller wanting
// a new selection clears it first.
void CWorkShtPane::SelectBlocksInRect(const Rect* r) {
    if (worksheet == nullptr) return;
    const ClickWorksheetScale scale(worksheet);
    for (int32_t i = 1; i <= worksheet->objects->GetNumItems(); ++i) {
        auto* o = static_cast<CWorkShtObj*>(worksheet->objects->NthItem(i));
        if (o == nullptr || o->invisible) continue;
        Rect f;
        o->GetModWhere(&f, false, false);
        Rect both;
        SectRect(&f, r, &both);
        if (!EmptyRect(&f) && EqualRect(&both, &f)) o->SelectWkObj(true, false);
    }
}

// Judges by distance alone, across plus down, under 5: points 2 and 2 apart count as the same
// place, points 3 and 2 apart do not.
Boolean CWorkShtPane::HitSamePart(Point a, Point b) { return std::abs(a.v - b.v) + std::abs(a.h - b.h) < 5; }

// Records where a click fell without selecting, dragging or opening anything. lastClick is kept at
// normal size, as in DoClick, and stays unchanged when the point lies outside the visible part of
// the pane.
void CWorkShtPane::NoteActivatingClick(Point windowPt) {
    if (worksheet == nullptr || !IsVisible()) return;
    Prepare();
    LongPt at;
    WindToFrame(windowPt, &at);
    LongRect aperture;
    GetAperture(&aperture);
    // The right and bottom edges are outside. This test comes before the narrowing to 16 bits
    // below, so only a point within the aperture is stored.
    if (at.h < aperture.left || at.h >= aperture.right || at.v < aperture.top || at.v >= aperture.bottom) return;
    const ClickWorksheetScale scale(worksheet);
    lastClick = Point{static_cast<int16_t>(at.v), static_cast<int16_t>(at.h)};
    InverseScaleWPoint(&lastClick);
}

// Settles the click in stages: first the tools that ignore what lies under the mouse, then the hit
// test, then one branch for the part that was hit. What matches no branch goes to ClickOnNothing.
// Drawings and empty worksheet have methods of their own, which read the tool and the modifiers
// again.
void CWorkShtPane::DoClick(Point hitPt, int16_t modifierKeys, int32_t when) {
    CancelToolTip();
    if (worksheet == nullptr) return;
    CWorkSht* ws = worksheet;
    CWorkShtDoc* doc = ws->modelDoc;
    CBureaucrat* boss = GetSupervisor();
    Prepare();
    {
        // Only the stored copy is taken back to normal size. hitPt stays in the pane's scaled
        // coordinates, which the hit test and the mouse tracking below work in.
        const ClickWorksheetScale scale(ws);
        lastClick = hitPt;
        InverseScaleWPoint(&lastClick);
    }
    const int16_t tool = gDrawTool;
    const bool shift = (modifierKeys & kShiftBit) != 0;
    const bool option = (modifierKeys & kOptionBit) != 0;
    const bool rightClick = (modifierKeys & kControlBit) != 0;
    const bool locked = doc != nullptr && doc->document.doc.locked != 0;

    if (tool == kUnavailableTool) {
        PositionDialog('ALRT', kNoToolAlert);
        NoteAlert(kNoToolAlert, nullptr);
        return;
    }
    // Tools 5 to 11 and those above 17 hand the click to the draw list. The arrows, the text tool
    // and the connector tools 13 to 16 go on to the hit test.
    if ((tool >= kFirstDrawingTool && tool <= kLastDrawingTool) ||
        (tool > kCloneArrow && !(tool >= kFirstConnectorTool && tool <= kLastConnectorTool))) {
        if (locked || ws->drawList == nullptr) return;
        CDrawObj* made = nullptr;
        Boolean changed;
        {
            const ClickWorksheetScale scale(ws);
            changed = ws->drawList->DoTheClick(hitPt, modifierKeys, when, &made);
        }
        if (changed) ws->SetDirty();
        // The polygon tool stays chosen after a click, and the shuffle tool does when it changed
        // something. Otherwise the drawing arrow takes over, so a shape tool makes one shape each
        // time it is picked, and lastArrowTool follows so that later returns to an arrow land
        // there too.
        if (tool == kPolygonTool || (tool == kShuffleTool && changed)) return;
        lastArrowTool = kDrawArrow;
        gDrawTool = kDrawArrow;
        TheWorksheetView().SelectTool(kDrawArrow);
        return;
    }

    CWorkShtObj* obj = nullptr;
    uint8_t con = 0;
    NetRec2 wire{};
    CObject* drawObj = nullptr;
    int32_t part;
    {
        const ClickWorksheetScale scale(ws);
        // The part returned tells which of the four results may be read: the object for a body or
        // text, object and connector for a connector, the wire for a wire, the draw object for a
        // drawing.
        part = ws->WhatMod(true, hitPt, &obj, &con, &wire, &drawObj);
    }
    const LongPt start = {hitPt.v, hitPt.h};

    // A text in a locked model does not enter here. It falls through to ClickOnNothing, which
    // merely drops the wire selection and works out the bounds.
    if (part == kPartBody || (part == kPartText && !locked)) {
        if (obj->invisible) return;
        if (option && locked) {
            CalculateWorksheetBounds();
            return;
        }
        // With the block arrow and at most one object selected, a container gets the click before
        // the worksheet does. When it answers true the click is used up, and neither selection nor
        // dragging follows.
        if (obj->objKind == kObjContainer && tool == kBlockArrow && ws->selectionCount <= 1 &&
            obj->DoClickObj(hitPt, modifierKeys, when)) {
            CalculateWorksheetBounds();
            return;
        }
        // A plain single click is offered to the object itself first. wasSelected is read
        // beforehand because GotClick may change the selection. When the object declines and was
        // not selected, the old selection goes, in a locked model too.
        if (gClicks == 1 && !rightClick && !shift && ws->selectionCount <= 1) {
            const bool wasSelected = obj->selected != 0;
            if (obj->GotClick(hitPt, modifierKeys, when)) return;
            if (!wasSelected) ws->UnselectAll();
        }
        if (locked) {
            // A locked model still opens what is double-clicked, except texts.
            if (gClicks >= 2 && part != kPartText) obj->DoubleClick(hitPt, modifierKeys, when, false);
            CalculateWorksheetBounds();
            return;
        }
        ws->UnselectWires();
        // Opening ends here, before any drag can start. The object becomes the sole selection
        // first, except under the clone arrow, which opens it with nothing selected.
        if (gClicks >= 2 || (tool == kTextTool && part == kPartText)) {
            boss->NotifyClean(nullptr);
            ws->UnselectAll();
            if (tool != kCloneArrow) obj->SelectWkObj(false, false);
            obj->DoubleClick(hitPt, modifierKeys, when, false);
            CalculateWorksheetBounds();
            return;
        }
        if (tool == kCloneArrow) {
            CalculateWorksheetBounds();
            return;
        }
        // On a text the text tool has already opened it above, so what is left is the body of some
        // other object, which counts as empty worksheet: a new text can be started on top of it.
        if (tool == kTextTool) {
            ClickOnNothing(hitPt, modifierKeys, when);
            return;
        }
        // A plain click on an object that is already selected keeps the whole selection, so that a
        // group can be dragged by one of its members. On an unselected object it starts a new
        // selection, and with shift it adds or removes just this object.
        if (!shift && !obj->selected) ws->UnselectAll();
        if (obj->selected && shift) obj->UnselectWkObj(true);
        else obj->SelectWkObj(true, false);
        // Dragging is barred during a run. IObjectMover fills in the limit the mouse is held to. A
        // mover that went nowhere is disposed of here; one that moved something is handed to the
        // supervisor as the task to undo, and must not be disposed of here as well.
        if (!gSimulation) {
            CObjectMover* mover = new CObjectMover;
            Rect limit;
            mover->IObjectMover(kUndoMove, hitPt, this, &limit);
            const LongRect pin = {limit.top, limit.left, limit.bottom, limit.right};
            TrackMouse(mover, &start, &pin);
            if (!mover->Moved()) mover->Dispose();
            else boss->Notify(mover);
        }
        // The menu comes after the selecting and dragging above, so its commands act on the
        // selection this click has just made.
        if (rightClick) {
            const int16_t strings = obj->objKind == kObjLibraryBlock || obj->objKind == kObjHBlock ? kBlockMenu : kObjectMenu;
            const int16_t item = ShowMenu(strings);
            // Both menus share one command table, so their items must stay in the same order.
            // Items count from 1 and the table from 0: item 7 reads entry 6, which is -1, and
            // opens the selection; item 6 reads a 0 and does nothing.
            if (item >= 1 && item <= static_cast<int16_t>(std::size(kObjectMenuCommands))) {
                const int32_t command = kObjectMenuCommands[item - 1];
                if (command == -1) {
                    // Opening an object can change the selection, so the list is complete before
                    // the first one is opened.
                    std::vector<CWorkShtObj*> selected;
                    for (int32_t i = 1; i <= ws->objects->GetNumItems(); ++i)
                        if (auto* o = static_cast<CWorkShtObj*>(ws->objects->NthItem(i)); o != nullptr && o->selected)
                            selected.push_back(o);
                    for (CWorkShtObj* o : selected) o->DoubleClick(hitPt, modifierKeys, when, false);
                } else if (command != 0) {
                    DoCommand(command);
                }
            }
            return;
        }
        CalculateWorksheetBounds();
        return;
    }

    if (part == kPartConn) {
        // Drawing a connection needs an unlocked model and no run. The wire task starts at the
        // connector that was hit, with everything unselected, and follows the mouse within the
        // limits IWire set. Only a drag that ended in a connection reaches the supervisor;
        // otherwise the task is disposed of.
        if (!gSimulation && !locked) {
            ws->UnselectWires();
            boss->NotifyClean(nullptr);
            ws->UnselectAll();
            CWire* task = new CWire;
            Rect pin;
            task->IWire(kUndoConnect, this, ws, obj, con, &pin);
            const LongRect longPin = {pin.top, pin.left, pin.bottom, pin.right};
            TrackMouse(task, &start, &longPin);
            if (task->Connected()) boss->Notify(task);
            else task->Dispose();
        }
        CalculateWorksheetBounds();
        return;
    }

    if (part == kPartDraw) {
        ClickOnDrawing(static_cast<CDrawObj*>(drawObj), hitPt, modifierKeys, when);
        return;
    }

    if (part == kPartWire) {
        if (!gSimulation && !locked) {
            // With no wire selected yet, whatever is selected is something else and is dropped,
            // even under shift. Together with UnselectWires in the other branches this keeps wires
            // and objects from being selected at the same time.
            if (ws->selectedWires == nullptr || ws->selectedWires->GetNumItems() == 0) ws->UnselectAll();
            const bool wasSelected = ws->IsWireSelected(&wire);
            if (!shift && !wasSelected) ws->UnselectAll();
            if (wasSelected && shift) {
                ws->UnselectWire(&wire);
            } else {
                ws->SelectWire(&wire);
                if (gClicks >= 2) ws->SelectAllBlocks(option);
            }
            if (rightClick) {
                const int16_t item = ShowMenu(kConnectionMenu);
                // Dismissing the menu gives an item outside the table and sends nothing, but the
                // wire stays selected.
                if (item >= 1 && item <= static_cast<int16_t>(std::size(kConnectionMenuCommands)))
                    DoCommand(kConnectionMenuCommands[item - 1]);
                return;
            }
        }
        CalculateWorksheetBounds();
        return;
    }

    ClickOnNothing(hitPt, modifierKeys, when);
}

// A click on a draw object: the drawing arrow hands it the click (select, move, resize,
// edit a text); the all-layers arrow drags it with the placed objects; the right button
// shows the drawing menu.
void CWorkShtPane::ClickOnDrawing(CDrawObj* drawObj, Point hitPt, int16_t modifierKeys, int32_t when) {
    CWorkSht* ws = worksheet;
    CWorkShtDoc* doc = ws->modelDoc;
    CBureaucrat* boss = GetSupervisor();
    const int16_t tool = gDrawTool;
    const bool shift = (modifierKeys & kShiftBit) != 0;
    const bool rightClick = (modifierKeys & kControlBit) != 0;
    const bool locked = doc != nullptr && doc->document.doc.locked != 0;
    if (locked || drawObj == nullptr) {
        CalculateWorksheetBounds();
        return;
    }
    ws->UnselectWires();
    // The region is fetched just to learn whether a clone is selected. An empty region counts as
    // none, and it is released at once because nothing below needs its shape.
    RgnHandle items = TheWorksheetClones().SelectedRgn(this);
    const bool itemsSelected = items != nullptr && !EmptyRgn(items);
    if (items != nullptr) DisposeRgn(items);
    // With no block or clone selected, the all-layers arrow works on the drawing as the drawing
    // arrow would. Once one is selected, the branch below treats the drawing as a member of that
    // selection, so that they move together.
    if (tool == kBothArrow && ws->selectionCount == 0 && !itemsSelected) {
        const ClickWorksheetScale scale(ws);
        if (drawObj->DoClickObj(hitPt, modifierKeys, when)) ws->SetDirty();
    } else if (tool == kBothArrow) {
        {
            const ClickWorksheetScale scale(ws);
            if (!shift && !drawObj->selected) ws->UnselectAll();
            if (drawObj->selected && shift)
                drawObj->UnselectDrwObj(true);
            else
                drawObj->SelectDrwObj(true, false);
        }
        if (!gSimulation) {
            // The same hand-over as for blocks in DoClick: a mover that moved goes to the
            // supervisor, an idle one is disposed of here.
            CObjectMover* mover = new CObjectMover;
            Rect limit;
            mover->IObjectMover(kUndoMove, hitPt, this, &limit);
            const LongRect pin = {limit.top, limit.left, limit.bottom, limit.right};
            const LongPt start = {hitPt.v, hitPt.h};
            TrackMouse(mover, &start, &pin);
            if (!mover->Moved()) mover->Dispose();
            else boss->Notify(mover);
        }
    } else if (tool == kDrawArrow && !gSimulation) {
        {
            const ClickWorksheetScale scale(ws);
            if (drawObj->DoClickObj(hitPt, modifierKeys, when)) ws->SetDirty();
        }
        // The click may have been the drawing arrow's last for now: the tool goes back to
        // lastArrowTool, which is the drawing arrow itself after a shape was drawn.
        gDrawTool = lastArrowTool;
        TheWorksheetView().SelectTool(lastArrowTool);
    }
    if (rightClick) {
        // The click may have taken the object out of its list (a text opened for editing).
        if (ws->drawList->FindIndex(drawObj) == 0) return;
        const int16_t item = ShowMenu(ws->drawList->SetNumSelected() == 1 ? kDrawingMenuOne : kDrawingMenuMany);
        if (item == kBringToFrontItem || item == kSendToBackItem) {
            // The task is set up before the object moves, while it still stands at the place in
            // the list that an undo has to return it to.
            CDrawShuffleTask* task = new CDrawShuffleTask;
            task->IDrawShuffleTask(kUndoShuffle, ws->drawList->itsDocument, this, drawObj);
            // The end of the list is the front and index 1 the back: among five objects, bringing
            // to front moves the object to 5. The refresh that follows shows it at its new depth.
            ws->drawList->MoveToIndex(drawObj, item == kBringToFrontItem ? ws->drawList->GetNumItems() : 1);
            {
                const ClickWorksheetScale scale(ws);
                drawObj->RefreshBounds(0);
            }
            boss->Notify(task);
        } else if (item >= 1 && item <= static_cast<int16_t>(std::size(kDrawingMenuCommands))) {
            if (const int32_t command = kDrawingMenuCommands[item - 1]; command != 0) DoCommand(command);
        }
        return;
    }
    CalculateWorksheetBounds();
}

// A click on empty worksheet, or the text tool's click on an object: a new text on an
// exact double click or with the text tool, when no run is going on; otherwise a rubber
// band, and with the right button the worksheet's menu.
void CWorkShtPane::ClickOnNothing(Point hitPt, int16_t modifierKeys, int32_t) {
    CWorkSht* ws = worksheet;
    CWorkShtDoc* doc = ws->modelDoc;
    CBureaucrat* boss = GetSupervisor();
    const int16_t tool = gDrawTool;
    const bool shift = (modifierKeys & kShiftBit) != 0;
    const bool rightClick = (modifierKeys & kControlBit) != 0;
    const bool locked = doc != nullptr && doc->document.doc.locked != 0;
    const LongPt start = {hitPt.v, hitPt.h};
    ws->UnselectWires();
    if (locked) {
        CalculateWorksheetBounds();
        return;
    }
    if (!gSimulation && !rightClick && (gClicks == 2 || tool == kTextTool)) {
        boss->NotifyClean(nullptr);
        ws->UnselectAll();
        // A text is started only at normal size, where 0 counts as 100. At another zoom the alert
        // is shown, and by then the selection has already been dropped; the text tool stays
        // chosen.
        if (ws->GetScale() != 0 && ws->GetScale() != 100) {
            PositionDialog('ALRT', kNotAtNormalSizeAlert);
            NoteAlert(kNotAtNormalSizeAlert, nullptr);
            return;
        }
        // Centred on the click's line, ten characters' room to the right of it.
        const int16_t size = doc != nullptr && doc->document.doc.textSize > 0 ? doc->document.doc.textSize : gFontSize;
        // For size 12 and a click at 100 down and 40 across, the box runs from 94 to 106 down and
        // from 40 to 160 across. An odd size loses its half: 9 gives 4 above and 4 below.
        const int16_t half = static_cast<int16_t>(size / 2);
        const Rect where = {static_cast<int16_t>(hitPt.v - half), hitPt.h, static_cast<int16_t>(hitPt.v + half),
                            static_cast<int16_t>(hitPt.h + 10 * size)};
        ws->BeginTextEditing(nullptr, where, hitPt);
        // One text per click of the text tool, as one shape per drag of a shape tool: the
        // next click ends the typing rather than opening another empty box.
        if (tool == kTextTool) {
            gDrawTool = lastArrowTool;
            TheWorksheetView().SelectTool(lastArrowTool);
        }
        return;
    }
    if (!shift) ws->UnselectAll();
    CDragger* band = new CDragger;
    LongRect pin;
    band->IDragger(0, this, &pin);
    TrackMouse(band, &start, &pin);
    // The rectangle is copied out because the dragger is gone after Dispose. A click without a
    // drag leaves it empty, so nothing is selected and the click has simply cleared the selection,
    // unless shift was held.
    const Rect r = band->bandRect;
    band->Dispose();
    if (!EmptyRect(&r)) SelectBlocksInRect(&r);
    // Blocks are taken by the band whatever the tool, drawings only by the two arrows that reach
    // the drawing layer.
    if (!EmptyRect(&r) && (tool == kDrawArrow || tool == kBothArrow) && ws->drawList != nullptr) {
        // The worksheet's selection was dropped already unless shift is held.
        const ClickWorksheetScale scale(ws);
        // The shift bit is passed whatever keys were held, so that choosing drawings adds to the
        // blocks just selected instead of replacing them.
        ws->drawList->SelectDrawObjsInRect(&r, kShiftBit);
    }
    if (rightClick) {
        // The scrap decides which menu is shown, with or without something to paste. The cases
        // below serve all four menus, so the item numbers have to agree between them.
        const bool scrap = ScrapHoldsWorksheet();
        const int16_t strings = tool == kCloneArrow ? (scrap ? kCloneMenuWithScrap : kCloneMenu)
                                                    : (scrap ? kWorksheetMenuWithScrap : kWorksheetMenu);
        switch (ShowMenu(strings)) {
        case 1: DoCommand(kCmdPaste); break;
        case 2: DoCommand(kCmdSelectAll); break;
        case 4: DoCommand(kCmdReduce); break;
        // A press still waiting in the queue would be taken by PlaceZoomRect as the one that
        // places the zoom, before the user had seen the rectangle.
        case 5:
            FlushEvents(mDownMask | mUpMask, 0);
            DoCommand(kCmdEnlarge);
            break;
        case 7:
            gDrawTool = kBlockArrow;
            TheWorksheetView().SelectTool(kBlockArrow);
            Prepare();
            break;
        default: break;
        }
        return;
    }
    CalculateWorksheetBounds();
}

// Lets the user place the part of the pane that will fill it after zooming from old to fresh, and
// returns that part's top left corner in pane coordinates. fresh is a divisor and must not be
// zero.
LongPt CWorkShtPane::PlaceZoomRect(int16_t fresh, int16_t old) {
    Prepare();
    const int32_t fw = frame.right - frame.left, fh = frame.bottom - frame.top;
    Rect shown = {static_cast<int16_t>(frame.top), static_cast<int16_t>(frame.left), static_cast<int16_t>(frame.bottom),
                  static_cast<int16_t>(frame.right)};
    // The rectangle is the frame shrunk to old / fresh about its centre. For a frame 400 wide
    // going from 100 to 200, 400 * 100 / 200 is 200, so 100 comes off each side and 200 remain.
    // The products are formed in 32 bits, since they would overflow 16.
    InsetRect(&shown, static_cast<int16_t>(((fw * (fresh - old)) / fresh) / 2),
              static_cast<int16_t>(((fh * (fresh - old)) / fresh) / 2));
    {
        PenState saved;
        GetPenState(&saved);
        // Exclusive-or drawing lets the same rectangle be erased by drawing it a second time. The
        // pen is put back afterwards so that later drawing does not inherit the mode and pattern.
        PenMode(patXor);
        PenPat(&qd.gray);
        FrameRect(&shown);
        SetPenState(&saved);
    }
    // The rectangle is on the screen before the wait: it is what tells the user that a
    // press places the zoom.
    events::PresentScreen(true);
    // Waits for the press without spinning: the display wakes the wait when input comes.
    // Without a live display no press can come once the scripted events are played: the
    // rectangle is taken where it is drawn.
    while (!Button()) {
        if (!host::Display().Live()) break;
        host::Display().WaitForEvent(kPressWaitMillis);
    }
    // The drag starts where the button went down, even when the mouse has moved on.
    Point mouse;
    // GlobalToLocal and GetMouse answer in the current port's coordinates, so the pane is made
    // current again after the wait.
    Prepare();
    EventRecord down;
    // EventAvail looks at the press without taking it out of the queue. With no press queued, the
    // mouse's present place has to do.
    if (EventAvail(mDownMask, &down)) {
        mouse = down.where;
        GlobalToLocal(&mouse);
    } else {
        GetMouse(&mouse);
    }
    CDragger* dragger = new CDragger;
    LongRect limits;
    dragger->IDragger(0, this, &limits, &shown);
    // The limits bind the mouse, so they are narrowed until the whole rectangle stays inside. With
    // limits 0 to 400, a rectangle from 100 to 300 and the mouse at 150, the mouse may go from 50
    // to 250, which carries the rectangle's left edge from 0 to 200. A mouse outside the rectangle
    // leaves the limit on that side as it was.
    limits.left += std::max(0, mouse.h - shown.left);
    limits.top += std::max(0, mouse.v - shown.top);
    limits.right -= std::max(0, shown.right - mouse.h);
    limits.bottom -= std::max(0, shown.bottom - mouse.v);
    const LongPt start = {mouse.v, mouse.h};
    TrackMouse(dragger, &start, &limits);
    // Read before the dragger is disposed of, since the final place of the rectangle is held only
    // there.
    const LongPt corner = {dragger->bandRect.top, dragger->bandRect.left};
    dragger->Dispose();
    return corner;
}
