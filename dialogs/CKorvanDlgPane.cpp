// dialogs/CKorvanDlgPane.cpp
#include "dialogs/CKorvanDlgPane.h"

#include <algorithm>
#include <cstring>

#include "dialogs/CBlockDialog.h"
#include "dialogs/CDialogDrag.h"
#include "dialogs/CDialogTextKorvan.h"
#include "framework/views/PaneSizing.h"
#include "modelwindow/CDragger.h"
#include "modelwindow/CWorkShtPane.h"
#include "shell/Scaling.h"
#include "dialogs/ClonePanes.h"
#include "dialogs/CloneDragFeedback.h"
#include "toolbox/events/EventSources.h"
#include "dialogs/WorksheetCloneEditing.h"
#include "model/worksheet/CloneClientList.h"
#include "dialogs/CKorvanDlgDoc.h"
#include "dialogs/DialogRecords.h"
#include "framework/views/CScaleEnvirons.h"
#include "framework/windows/CDirector.h"
#include "framework/windows/CWindow.h"
#include "model/libraries/LibraryBlockTypes.h"
#include "toolbox/windows/Windows.h"
#include "framework/controls/CControl.h"
#include "framework/controls/CScrollPane.h"
#include "dialogs/datatables/CDataTable.h"
#include "framework/core/CKorvanArray.h"
#include "framework/core/CList.h"
#include "framework/core/Failure.h"
#include "framework/text/RightClickPopup.h"
#include "model/blocks/CBlock.h"
#include "model/blocktypes/RunFlags.h"
#include "model/blocktypes/VocabTables.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/WorksheetView.h"
#include "shell/ErrorAlert.h"
#include "shell/Preferences.h"
#include "shell/host/FrameWindow.h"
#include "shell/tips/CCpChore.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/windows/Windows.h"

// Runs the canvas that holds a block dialog's items, or clones of them, as its subviews. It works
// in two modes, and Dawdle picks the mode from gDrawTool at idle time. Outside editing mode a
// click is first announced to the item's block and then goes on to the panorama; in editing mode
// it selects, moves, resizes or drags out items. Selecting, outlining, dragging and drawing share
// the selection list and ScreenRect, which gives an item's rectangle with parking shifts and scale
// applied. Finished moves and resizes are handed to the supervisor as tasks, and drops reach the
// target window through globals and a command.
DEFINE_CLASS_INFO(CKorvanDlgPane, CPanorama)

Boolean gShiftKey = false;
// DispatchClick sets all three from the event's modifiers just before the block receives
// kDialogClickMessage. Unlike the clicked name and table cell, they are not reset afterwards, so
// they are meaningful only during that message.
Boolean gOptionAltKey = false;
Boolean gCmdCntlKey = false;

namespace {

// The cell of a data table item under a click (window coordinates): its row and column
// from 0, -1 for the title row or the row numbers, -2 outside the cells; 0 and 0 for any
// other item.
void TableCellUnder(CView* item, Point where, int32_t* row, int32_t* col) {
    *row = *col = 0;
    CView* table = item;
    if (item != nullptr && member(item, CScrollPane)) table = static_cast<CScrollPane*>(item)->panorama;
    if (table == nullptr || !member(table, CDataTable)) return;
    table->Prepare();
    int32_t h = 0, v = 0;
    if (table->longCoordinates) {   // as the table's own click finds its point
        h = table->macPort != nullptr ? table->macPort->portRect.left : 0;
        v = table->macPort != nullptr ? table->macPort->portRect.top : 0;
    } else {
        table->GetOrigin(&h, &v);
    }
    // The click is moved by the port's corner or the table's origin before the lookup: a click at
    // h = 40 with an offset of 12 is looked up at 52.
    const Point hit = {static_cast<int16_t>(where.v + v), static_cast<int16_t>(where.h + h)};
    static_cast<CDataTable*>(table)->GetRowCol(hit, row, col);
}
// These are bits of EventRecord.modifiers. The first three match the Toolbox's shiftKey, optionKey
// and cmdKey; 0x1000, the Toolbox's controlKey, is read here as the right button.
constexpr int16_t kShiftModifier = 0x0200;
constexpr int16_t kOptionModifier = 0x0800;
constexpr int16_t kKorvanDlgPaneCmdModifier = 0x0100;
constexpr int16_t kRightButtonModifier = 0x1000;
constexpr int16_t kRightClickMenus = 144;   // 'STR#' of the context menus
constexpr int16_t kCanvasMenu = 54;         // the canvas's in editing mode
constexpr int16_t kArrowTool = 1;
// Every event except bit 7, the disk event: 0xFFFF less 0x0080.
constexpr EventMask kKorvanDlgPaneAllButDiskEvents = 0xFF7F;
constexpr int16_t kCannotDrawError = 123;
// A clone whose item has gone from its block's dialog was double-clicked.
constexpr int16_t kPlaceholderItemError = 195;
// An item whose right edge lies left of this counts as parked, and ScreenRect moves it by
// kParkShift.
constexpr int32_t kParkedClone = -100;
// The drag outline frames this many items one by one; more add the frame of their union.
constexpr int32_t kKorvanDlgPaneOutlinedItems = 99;
// DragGrayRgn reports a drag released outside its slop rectangle as 0x80008000, so the vertical
// half reads as -32768.
constexpr int16_t kDragCancelled = -32768;
// The command that tells a window's document that items were dropped on it.
constexpr int32_t kDropCommand = 21001;

// Visits from first to last by 1-based index, reading the count again on each pass. The visitor
// cannot stop the loop, and one that removed a subview would make the loop skip the next.
template <class Visit>
void ForEachSubview(CList* subviews, Visit visit) {
    if (subviews == nullptr) return;
    for (int32_t i = 1; i <= subviews->GetNumItems(); ++i)
        visit(static_cast<CView*>(subviews->NthItem(i)));
}
}  // namespace

void CKorvanDlgPane::IKorvanDlgPane(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                                    int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing,
                                    CWorkSht* owner) {
    IPanorama(anEnclosure, aSupervisor, aWidth, aHeight, aHEncl, aVEncl, aHSizing, aVSizing, false, false);
    editMode = false;
    showResizeHandles = false;
    rubberBandAlways = false;
    itsWorkSht = owner;
    initialSupervisor = aSupervisor;
    selection = new CList;
    selection->IList();
    lastClickPt = Point{0, 0};
    // Enable makes the canvas the gopher, so it has to be able to become one.
    SetCanBeGopher(true);
    CScaleEnvirons* scaling = new CScaleEnvirons;
    scaling->IScaleEnvirons(this);
    environment = scaling;
}

// The field is cleared before the list is disposed, so it never points at a dead list. The
// selection methods use the list without a null test and must not be called after this.
void CKorvanDlgPane::Dispose() {
    if (selection != nullptr) {
        CList* list = selection;
        selection = nullptr;
        list->Dispose();   // the panes stay: they are the canvas's subviews
    }
    CPanorama::Dispose();
}

// Climbs the enclosures to the direct subview of this canvas, so a panorama inside a scroll pane
// yields the scroll pane. Gives null for a view outside the canvas and for the canvas itself.
CView* CKorvanDlgPane::ItemOf(CView* view) {
    while (view != nullptr && view->enclosure != this) view = view->enclosure;
    return view;
}

// The view's itemIndex is an index into the top worksheet's globalBlocks, whatever worksheet the
// canvas belongs to. DispatchClick also passes the canvas itself, to find the block whose dialog
// this is. An entry that is not a block gives null.
CBlock* CKorvanDlgPane::GetBlockFromView(CView* item) {
    if (item == nullptr || itsWorkSht == nullptr) return nullptr;
    CWorkSht* top = itsWorkSht->TopWorkSht();
    if (top == nullptr || top->globalBlocks == nullptr) return nullptr;
    CObject* found = top->globalBlocks->NthItem(item->itemIndex);
    return member(found, CBlock) ? static_cast<CBlock*>(found) : nullptr;
}

// Gives the item's rectangle in the canvas's coordinates. The parking shifts come before scaling
// because their thresholds are unscaled positions. A view that is not a pane gives an empty
// rectangle, which meets no selection band.
void CKorvanDlgPane::ScreenRect(CView* item, Rect* r) {
    *r = Rect{};
    if (!member(item, CPane)) return;
    CPane* pane = static_cast<CPane*>(item);
    LongRect f = pane->frame;
    pane->FrameToEnclR(&f);
    r->top = static_cast<int16_t>(f.top);
    r->left = static_cast<int16_t>(f.left);
    r->bottom = static_cast<int16_t>(f.bottom);
    r->right = static_cast<int16_t>(f.right);
    if (r->right < kParkedClone) {
        r->left = static_cast<int16_t>(r->left + kParkShift);
        r->right = static_cast<int16_t>(r->right + kParkShift);
    }
    // Only the editor's canvas brings hidden items back into view; elsewhere they keep their far
    // position.
    if (r->left > kHiddenItemLeft && IsEditorCanvas()) {
        r->left = static_cast<int16_t>(r->left - kEditorHiddenShift);
        r->right = static_cast<int16_t>(r->right - kEditorHiddenShift);
    }
    const int16_t scale = GetScale();
    // A scale of 0 means unscaled, otherwise it is a percentage. The products are computed as int,
    // so they do not overflow 16 bits, and the division truncates: 75 at a scale of 50 gives 37.
    if (scale != 0) {
        r->top = static_cast<int16_t>(r->top * scale / 100);
        r->left = static_cast<int16_t>(r->left * scale / 100);
        r->bottom = static_cast<int16_t>(r->bottom * scale / 100);
        r->right = static_cast<int16_t>(r->right * scale / 100);
    }
}

// Decides which items can be selected, outlined or announced to their block. The editor's canvas
// takes each visible item; elsewhere type 0 and types 19 to 26 are left out, while 18 and 27 pass.
Boolean CKorvanDlgPane::IsEnablePane(CView* item) {
    if (item == nullptr || !item->IsVisible()) return false;
    if (IsEditorCanvas()) return true;
    return item->itemType != 0 && (item->itemType < 19 || item->itemType > 26);
}

CView* CKorvanDlgPane::ViewFindSubview(Point where) {
    if (subviews == nullptr || subviews->GetNumItems() == 0) return nullptr;
    // Goes from last to first, so where items overlap the later subview wins.
    for (int32_t i = subviews->GetNumItems(); i >= 1; --i) {
        CView* sub = static_cast<CView*>(subviews->NthItem(i));
        if (!sub->IsVisible()) continue;
        // Under a scale the items' own frames no longer match what is on screen, so the point is
        // tested against the scaled rectangle. The right and bottom edges count as outside.
        if (GetScale() != 0) {
            Rect r;
            ScreenRect(sub, &r);
            LongPt p;
            WindToFrame(where, &p);
            if (p.h >= r.left && p.h < r.right && p.v >= r.top && p.v < r.bottom) return sub;
            continue;
        }
        if (member(sub, CPane)) {
            CPane* pane = static_cast<CPane*>(sub);
            LongRect f = pane->frame;
            pane->FrameToEnclR(&f);
            // An item this far right takes the hidden-item test alone; the ordinary Contains below
            // is not tried for it.
            if (f.left > kHiddenItemLeft && !member(pane->supervisor, CWorkShtPane)) {
                // Its aperture is empty out there: the test is against its whole frame.
                Point moved{where.v, static_cast<int16_t>(where.h + kEditorHiddenShift)};
                LongPt p;
                pane->WindToFrame(moved, &p);
                if (PtInLongRect(&p, &pane->frame)) return sub;
                continue;
            }
        }
        if (sub->Contains(where)) return sub;
    }
    return nullptr;
}

// --- Editing mode and selection --------------------------------------------------------------

void CKorvanDlgPane::Enable() {
    // Dawdle calls this at each idle under the clone and move tools, so a repeated call must leave
    // the selection alone.
    if (editMode) return;
    editMode = true;
    // Has to precede BecomeGopher: once the canvas is the gopher, UnselectClonedPanes returns at
    // once and the item that had the keyboard stays active.
    UnselectClonedPanes();
    BecomeGopher(true);
    UnselectAll();
    Refresh();
}

// Deactivates the view that is now the gopher, unless it is the canvas or its supervisor. The
// selection list is not touched.
void CKorvanDlgPane::UnselectClonedPanes() {
    if (subviews == nullptr || subviews->GetNumItems() == 0) return;
    if (gGopher == nullptr || gGopher == this || gGopher == GetSupervisor() || !member(gGopher, CView)) return;
    static_cast<CView*>(gGopher)->Deactivate();
}

void CKorvanDlgPane::Disable() {
    // Called at each idle under the other tools, so it acts only on the change out of editing
    // mode.
    if (!editMode) return;
    editMode = false;
    UnselectAll();
    // Calls CView's version directly: this class's own Activate would run Dawdle, which switches
    // modes again. The subviews are therefore activated one by one below.
    CView::Activate();
    ForEachSubview(subviews, [](CView* v) { v->Activate(); });
    Refresh();
}

// Null clears the whole selection. Otherwise the item is appended, unless it is hidden, refused by
// IsEnablePane or already in the list; the list therefore holds no duplicates, which DrawAllPanes
// depends on.
void CKorvanDlgPane::SelectObject(CView* item) {
    if (item != nullptr && !item->IsVisible()) return;
    if (item == nullptr) {
        // Takes the first item until none is left, because removing while counting upwards would
        // skip items. Each pane is redrawn after it leaves the list, so it loses its highlight.
        while (selection->GetNumItems() > 0) {
            CView* v = static_cast<CView*>(selection->FirstItem());
            selection->Remove(v);
            if (member(v, CPane)) static_cast<CPane*>(v)->Refresh();
        }
        return;
    }
    if (!IsEnablePane(item) || selection->FindIndex(item) != 0) return;
    selection->Append(item);
    if (member(item, CPane)) static_cast<CPane*>(item)->Refresh();
}

// The first subview with this ID wins, and it still has to pass SelectObject's tests. An unknown
// ID changes nothing.
void CKorvanDlgPane::SelectObjectID(int32_t id) {
    CView* found = nullptr;
    ForEachSubview(subviews, [&](CView* v) { if (found == nullptr && v->viewID == id) found = v; });
    if (found != nullptr) SelectObject(found);
}

// Adds to the present selection without clearing it.
void CKorvanDlgPane::SelectAllClones() {
    ForEachSubview(subviews, [&](CView* v) { if (IsEnablePane(v)) SelectObject(v); });
}

// Without Shift the items met replace the selection. With Shift each item met is toggled: if A and
// B are selected and the band meets B and C, A and C remain.
void CKorvanDlgPane::SelectPanesInRect(const Rect* r, int16_t modifiers) {
    const bool shift = (modifiers & kShiftModifier) != 0;
    if (!shift) UnselectAll();
    ForEachSubview(subviews, [&](CView* v) {
        if (!IsEnablePane(v)) return;
        Rect screen, meet;
        ScreenRect(v, &screen);
        // Both rectangles are in the canvas's scaled coordinates. SectRect is false when they
        // merely share an edge, so such an item is not taken.
        if (!SectRect(&screen, r, &meet)) return;
        if (shift && selection->FindIndex(v) != 0) {
            selection->Remove(v);
            if (member(v, CPane)) static_cast<CPane*>(v)->Refresh();
        } else {
            SelectObject(v);
        }
    });
}

void CKorvanDlgPane::SelectAllObjectsInRect(const Rect* r, int16_t modifiers) {
    if ((modifiers & kShiftModifier) == 0) UnselectAll();
    SelectPanesInRect(r, modifiers);
}

// Also false under any scale, so a single selected item gets no resize corners there and
// DrawAllPanes inverts it instead.
Boolean CKorvanDlgPane::OneSelected() { return GetScale() == 0 && selection->GetNumItems() == 1; }

// Gives the first of the list, so it means "the one" only after OneSelected has said true.
CView* CKorvanDlgPane::GetOneSelected() { return static_cast<CView*>(selection->FirstItem()); }

// The point is in the item's own frame coordinates. It has to be near a side and also near the top
// or bottom, so the middle of an edge does not count. In an item narrower and lower than two
// corner boxes, each point is a corner.
Boolean CKorvanDlgPane::ClickedResizeBox(CPane* item, Point pt) {
    const LongRect& f = item->frame;
    const bool across = pt.h < f.left + kCornerBox || pt.h > f.right - kCornerBox;
    const bool down = pt.v < f.top + kCornerBox || pt.v > f.bottom - kCornerBox;
    return across && down;
}

// --- Idle time and activation ------------------------------------------------------------------

void CKorvanDlgPane::Dawdle(int32_t* maxSleep) {
    // The mode follows the tool here, so choosing another tool takes effect at the next idle and
    // not at once.
    if (gDrawTool == kCloneTool || gDrawTool == kMoveResizeTool)
        Enable();
    else
        Disable();
    CPanorama::Dawdle(maxSleep);
    Str255 tip;
    int16_t key = 0;
    // ItemTip comes first because it fills both the text and the key; the key is the item's
    // number.
    if (ItemTip(MouseInWindow(), tip, &key) && OurWindowOnTop()) AskForToolTip(0, 0, key, tip);
    *maxSleep = kHintSleep;
}

// Reads the mouse in the window manager's port, where local coordinates are screen coordinates,
// then subtracts the content region's corner: 300 on screen with the content starting at 120 gives
// 180. Without a port the screen position is returned as it is.
Point CKorvanDlgPane::MouseInWindow() {
    GrafPtr saved;
    GetPort(&saved);
    GrafPtr screen;
    GetWMgrPort(&screen);
    MacSetPort(screen);
    Point where;
    GetMouse(&where);
    // The caller's port is restored before anything else, since drawing code relies on the current
    // port.
    MacSetPort(saved);
    if (GrafPtr port = GetMacPort(); port != nullptr) {
        const Rect& content = (**reinterpret_cast<WindowPeek>(port)->contRgn).rgnBBox;
        where.h = static_cast<int16_t>(where.h - content.left);
        where.v = static_cast<int16_t>(where.v - content.top);
    }
    return where;
}

// Builds the block's index string, its name, "->" and the item's name. Returns false when tips are
// off or no item, block or record is found; the tip is then empty and the key untouched.
Boolean CKorvanDlgPane::ItemTip(Point where, Str255 tip, int16_t* key) {
    tip[0] = 0;
    if (itsWorkSht == nullptr || getPreference(kBlockDialogTipsFlag) == 0) return false;
    CView* item = ItemOf(ViewFindSubview(where));
    if (item == nullptr || !IsEnablePane(item)) return false;
    CBlock* block = GetBlockFromView(item);
    if (block == nullptr) return false;
    const unsigned char* record = nullptr;
    Handle msta = BlockMsta(block);
    if (msta == nullptr || GetMstaItem(msta, item->dmItem1, &record, nullptr, nullptr) == 0) return false;
    Str255 part;
    block->GetIndexString(tip);
    block->GetName(part);
    auto append = [tip](const unsigned char* more, int n) {
        // Cuts the addition so that the length byte stays within 255: with 250 characters in
        // place, only 5 of a further 10 are added.
        n = std::min<int>(n, 255 - tip[0]);
        std::memcpy(tip + 1 + tip[0], more, static_cast<size_t>(n));
        tip[0] = static_cast<unsigned char>(tip[0] + n);
    };
    append(part + 1, part[0]);
    append(reinterpret_cast<const unsigned char*>("->"), 2);
    append(record + kMstaNameOffset + 1, record[kMstaNameOffset]);
    *key = item->dmItem1;
    return true;
}

void CKorvanDlgPane::Activate() {
    int32_t sleep = 0;
    // Brings editMode into line with the tool first, since the test below depends on it. The sleep
    // time is of no use here and is dropped.
    Dawdle(&sleep);
    if (!active && !editMode)
        CPanorama::Activate();
    else
        active = true;
}

void CKorvanDlgPane::Deactivate() {
    // In editing mode only the flag changes, because the items were not activated in that mode.
    if (!editMode)
        CPanorama::Deactivate();
    else
        active = false;
}

// --- Clicks -------------------------------------------------------------------------------------

void CKorvanDlgPane::DispatchClick(EventRecord* macEvent) {
    if (!editMode) {
        CBlock* owner = GetBlockFromView(this);
        // A block running its own code takes no click into its dialog, in a run or not.
        if (owner != nullptr && owner->executing != 0) {
            NoteAlert(kBlockBusyAlert, nullptr);
            return;
        }
        CView* item = ItemOf(ViewFindSubview(macEvent->where));
        CBlock* block = item != nullptr && IsEnablePane(item) ? GetBlockFromView(item) : nullptr;
        if (block != nullptr) {
            // Emptied before the lookup, so an item without a record leaves an empty name and not
            // that of an earlier click.
            gWhichDialogItemClickedName[0] = 0;
            const unsigned char* record = nullptr;
            if (Handle msta = BlockMsta(block); msta != nullptr &&
                GetMstaItem(msta, item->dmItem1, &record, nullptr, nullptr) != 0)
                std::memcpy(gWhichDialogItemClickedName, record + kMstaNameOffset, record[kMstaNameOffset] + 1u);
            gShiftKey = (macEvent->modifiers & kShiftModifier) != 0;
            gOptionAltKey = (macEvent->modifiers & kOptionModifier) != 0;
            gCmdCntlKey = (macEvent->modifiers & kKorvanDlgPaneCmdModifier) != 0;
            TableCellUnder(item, macEvent->where, &gWhichDTRowClicked, &gWhichDTColClicked);
            // True only while the block handles the message. The name and the table cell are
            // cleared afterwards too, so later messages do not see a stale click.
            gWhichDialogItemClickedOK = true;
            block->CallMod(kDialogClickMessage, false, true);
            gWhichDialogItemClickedOK = false;
            gWhichDialogItemClickedName[0] = 0;
            gWhichDTRowClicked = 0;
            gWhichDTColClicked = 0;
        }
        // The click takes its normal effect only now, after the block has heard of it.
        CPanorama::DispatchClick(macEvent);
        return;
    }
    // Comes before any selecting, so a right click leaves the selection as it is.
    if (macEvent->modifiers & kRightButtonModifier) {
        DoRightClick();
        return;
    }
    CView* item = ItemOf(ViewFindSubview(macEvent->where));
    if (item == nullptr || !IsEnablePane(item)) {
        CPanorama::DispatchClick(macEvent);
        return;
    }
    const bool shift = (macEvent->modifiers & kShiftModifier) != 0;
    const bool selected = selection->FindIndex(item) != 0;
    // A plain click on an item already selected keeps the others selected, so a whole group can be
    // dragged by one of its members.
    if (!shift && !selected) UnselectAll();
    if (shift && selected) {
        selection->Remove(item);
        if (member(item, CPane)) static_cast<CPane*>(item)->Refresh();
    } else {
        SelectObject(item);
    }
    // The item is not selected when a Shift click has just removed it, and then no drag may start.
    if (selection->FindIndex(item) == 0) return;
    if (gDrawTool == kCloneTool || IsEditorCanvas()) {
        PassClickToPane(item, macEvent);
        return;
    }
    // The arrow of both: a corner of the one selected item resizes it, anything else
    // moves the selection by its outline.
    if (gDrawTool == kMoveResizeTool && OneSelected() && !OtherObjectsSelected() && member(item, CPane)) {
        auto* pane = static_cast<CPane*>(item);
        pane->Prepare();
        LongPt inItem;
        pane->WindToFrame(macEvent->where, &inItem);
        if (ClickedResizeBox(pane, Point{static_cast<int16_t>(inItem.v), static_cast<int16_t>(inItem.h)})) {
            PassClickToPane(item, macEvent);
            return;
        }
    }
    // The resize test above may have prepared the item's own coordinates, so the canvas's are set
    // again before the point is converted.
    Prepare();
    LongPt at;
    WindToFrame(macEvent->where, &at);
    MoveSelection(Point{static_cast<int16_t>(at.v), static_cast<int16_t>(at.h)});
}

// Tracks the outline and turns a real move into a task. Once Notify has the mover it must not be
// disposed here; it is disposed only if nothing moved or there is no supervisor.
void CKorvanDlgPane::MoveSelection(Point start) {
    if (selection->GetNumItems() == 0) return;
    auto* mover = new CObjectMover;
    Rect limit;
    mover->IObjectMover(kUndoMove, start, this, &limit);
    const LongPt from{start.v, start.h};
    const LongRect pin{limit.top, limit.left, limit.bottom, limit.right};
    TrackMouse(mover, &from, &pin);
    if (!mover->Moved()) {
        mover->Dispose();
        return;
    }
    // Reached only after a real move, so a mere click does not mark the worksheet as changed.
    if (itsWorkSht != nullptr) itsWorkSht->SetDirty();
    if (CBureaucrat* boss = GetSupervisor()) boss->Notify(mover);
    else mover->Dispose();
}

RgnHandle CKorvanDlgPane::GetSelectedRgn(Point) { return MakeSelectedRgn(false); }

void CKorvanDlgPane::MoveSelectedObjs(Point from, Point to) {
    const int32_t dh = to.h - from.h, dv = to.v - from.v;
    Handle* list = ClientList();
    for (int32_t i = 1; i <= selection->GetNumItems(); ++i) {
        auto* view = static_cast<CView*>(selection->NthItem(i));
        if (!member(view, CPane)) continue;
        auto* pane = static_cast<CPane*>(view);
        // Refreshed before the offset, so that the place the item leaves is redrawn as well.
        pane->Refresh();
        pane->Offset(dh, dv, true);
        // A clone also has a record in the client list, which has to follow the pane's new place.
        if (list != nullptr) ReviseClient(*list, pane);
    }
}

Boolean CKorvanDlgPane::OtherObjectsSelected() { return false; }

// The context menu of editing mode: its first entry goes back to the arrow tool, which
// ends editing mode at the next idle time.
void CKorvanDlgPane::DoRightClick() {
    Str255 entries;
    GetIndString(entries, kRightClickMenus, kCanvasMenu);
    if (RightClickPopup(entries) == 1) gDrawTool = kArrowTool;
    // Throws away events queued while the menu was up, so they do not act on the canvas
    // afterwards.
    FlushEvents(kKorvanDlgPaneAllButDiskEvents, 0);
}

void CKorvanDlgPane::PassClickToPane(CView* item, EventRecord* event) {
    CountClicks(item, event);
    // The second click opens the item's dialog in place of a second drag.
    if (gClicks >= 2) {
        OpenItemDialog(item);
        return;
    }
    // ResizeItem later reads the modifiers from here for the snap to the grid.
    gLastMouseUp = *event;
    if (!member(item, CPane)) {
        UnselectAll();
        return;
    }
    auto* pane = static_cast<CPane*>(item);
    pane->Prepare();
    LongPt inItem;
    pane->WindToFrame(event->where, &inItem);
    const Point at{static_cast<int16_t>(inItem.v), static_cast<int16_t>(inItem.h)};
    // The move tool resizes from any point that gets here; other tools need visible handles, a
    // single selected item and a click in a corner.
    if (gDrawTool == kMoveResizeTool || (showResizeHandles && OneSelected() && ClickedResizeBox(pane, at))) {
        ResizeItem(pane, at);
        return;
    }
    PaneDoClick(pane, event->where, event->modifiers, event->when);
}

// A double click on an item (a clone): its block's dialog opens at the item's tab with the
// item selected under the clone tool, so that it can be dragged out again.
void CKorvanDlgPane::OpenItemDialog(CView* item) { OpenCloneItemDialog(GetBlockFromView(item), item); }

void OpenCloneItemDialog(CBlock* block, CView* item) {
    if (block == nullptr) return;
    // Set before the dialog opens, so that it opens at this tab. Tab 0 means the item is on each
    // tab, and the last tab is then kept.
    if (item->tabNumber > 0) block->lastTab = static_cast<uint8_t>(item->tabNumber);
    block->SelectAndScrollTo(true, false);
    block->OpenDialogBox(true);
    // The canvas's Dawdle would leave editing mode at the next idle if the tool were not the clone
    // or move tool. The worksheet view is told as well, so both agree.
    gDrawTool = kCloneTool;
    TheWorksheetView().SelectTool(kCloneTool);
    // The dialog may not have opened, so its document is checked before it is used.
    if (!member(block->openDoc, CKorvanDlgDoc)) return;
    CBlockDialog* dialog = static_cast<CKorvanDlgDoc*>(block->openDoc)->itsDialog;
    CKorvanDlgPane* canvas = dialog != nullptr ? dialog->itsContent : nullptr;
    if (canvas == nullptr) return;
    canvas->BecomeGopher(true);
    canvas->Enable();
    if (item->itemType == kClonePlaceholderKind) {
        error(kPlaceholderItemError, nullptr, false);
        return;
    }
    // The clone and its item in the dialog are matched by viewID.
    canvas->SelectObjectID(item->viewID);
}

// The corner drag of the one selected item; a clone's record takes its new rectangle, and
// undo puts back both.
void CKorvanDlgPane::ResizeItem(CPane* item, Point where) {
    // Taken before tracking starts, because the undo task needs the rectangle from before the
    // drag.
    const Rect before = CloneRect(item);
    auto* drag = new CDialogDrag;
    drag->IDialogDrag(kUndoItemMove, item, selection, nullptr);
    if (!drag->TrackPaneInEncl(where)) {
        drag->Dispose();
        return;
    }
    // The item keeps to its grid of lines or cells; the task learns the snapped frame.
    Rect proposed = CloneRect(item);
    const Rect tracked = proposed;
    // True means the pane needs no further sizing here; false leaves it to AdjustPaneSize, if the
    // rectangle changed at all.
    const Boolean sized = SnapToItemGrid(item, &proposed, gLastMouseUp.modifiers);
    if (!EqualRect(&proposed, &tracked)) {
        const Rect change{static_cast<int16_t>(proposed.top - tracked.top), static_cast<int16_t>(proposed.left - tracked.left),
                          static_cast<int16_t>(proposed.bottom - tracked.bottom),
                          static_cast<int16_t>(proposed.right - tracked.right)};
        if (!sized) AdjustPaneSize(item, &change, true);
        // The drag task recorded the tracked frame, so the snap is added to it: a bottom tracked
        // to 107 and snapped to 104 adds -3. Without this its record would differ from the item's
        // real frame.
        drag->dragDelta.top += change.top;
        drag->dragDelta.left += change.left;
        drag->dragDelta.bottom += change.bottom;
        drag->dragDelta.right += change.right;
        drag->curRect = LongRect{proposed.top, proposed.left, proposed.bottom, proposed.right};
    }
    if (itsWorkSht != nullptr) itsWorkSht->SetDirty();
    Handle* list = ClientList();
    CBureaucrat* boss = GetSupervisor();
    // An item without a client record is fully described by the drag itself, which becomes the
    // task. A clone needs the other task, since its record has to change along with its pane.
    if (list == nullptr || GetClientIndex(*list, item) < 0) {
        if (boss != nullptr) boss->Notify(drag);
        else drag->Dispose();
        return;
    }
    drag->Dispose();
    ReviseClient(*list, item);
    const Rect after = CloneRect(item);
    auto* task = new CCloneMoveTask;
    task->ICloneMoveTask(this, list, {{item, before, after}});
    Refresh();
    if (boss != nullptr) boss->Notify(task);
    else task->Dispose();
}

// Fits the rectangle to whole lines or cells for text items and data tables, bare or inside a
// scroll pane. Any other item leaves it unchanged.
Boolean SnapToItemGrid(CView* item, Rect* r, int16_t modifiers) {
    if (item == nullptr) return false;
    if (member(item, CDialogTextKorvan)) {
        static_cast<CDialogTextKorvan*>(item)->ResizeToGrid(r);
        return true;
    }
    CView* inner = member(item, CScrollPane) ? static_cast<CScrollPane*>(item)->panorama : nullptr;
    if (inner == nullptr) return false;
    if (member(inner, CDialogTextKorvan)) {
        // The field lies 3 pixels inside its scroll pane's frame.
        Rect field = *r;
        // For example, a bottom of 103 gives a field bottom of 100; if the grid makes that 96, the
        // pane's bottom becomes 99. Only the bottom is taken over, so the width stays as dragged.
        MacInsetRect(&field, 3, 3);
        static_cast<CDialogTextKorvan*>(inner)->ResizeToGrid(&field);
        r->bottom = static_cast<int16_t>(field.bottom + 3);
        return true;
    }
    if (member(inner, CDataTable)) {
        LongRect snapped{r->top, r->left, r->bottom, r->right};
        static_cast<CDataTable*>(inner)->ResizeToGrid(&snapped, modifiers);
        *r = Rect{static_cast<int16_t>(snapped.top), static_cast<int16_t>(snapped.left),
                  static_cast<int16_t>(snapped.bottom), static_cast<int16_t>(snapped.right)};
    }
    // Also reached for a data table, whose rectangle has been adjusted but whose pane the caller
    // still has to size.
    return false;
}

// Returns a new region that the caller must dispose. It is in screen coordinates when `global` is
// true, otherwise in the canvas's.
RgnHandle CKorvanDlgPane::MakeSelectedRgn(Boolean global) {
    RgnHandle outline = NewRgn();
    if (outline == nullptr) Failure(memFullErr, 0);
    RgnHandle one = NewRgn();
    RgnHandle inner = NewRgn();
    Prepare();
    Rect all{};
    const int32_t count = selection->GetNumItems();
    for (int32_t i = 1; i <= count; ++i) {
        Rect r;
        ScreenRect(static_cast<CView*>(selection->NthItem(i)), &r);
        if (global) {
            const LongRect frameRect{r.top, r.left, r.bottom, r.right};
            FrameToGlobalR(&frameRect, &r);
        }
        // The union starts from the first item, because starting from the empty rectangle would
        // pull in the origin.
        if (i == 1) all = r; else UnionRect(&all, &r, &all);
        if (i > kKorvanDlgPaneOutlinedItems) continue;
        // An item's outline is its frame, one pixel wide.
        RectRgn(one, &r);
        Rect in{static_cast<int16_t>(r.top + 1), static_cast<int16_t>(r.left + 1), static_cast<int16_t>(r.bottom - 1),
                static_cast<int16_t>(r.right - 1)};
        RectRgn(inner, &in);
        // Taking the inner rectangle away leaves a ring one pixel wide. For an item two pixels
        // wide the inner region is empty and the ring is the whole item.
        DiffRgn(one, inner, one);
        UnionRgn(outline, one, outline);
    }
    // With 120 items selected, 99 have their own frame and one more frame surrounds all 120.
    if (count > kKorvanDlgPaneOutlinedItems) {
        RectRgn(one, &all);
        Rect in{static_cast<int16_t>(all.top + 1), static_cast<int16_t>(all.left + 1),
                static_cast<int16_t>(all.bottom - 1), static_cast<int16_t>(all.right - 1)};
        RectRgn(inner, &in);
        DiffRgn(one, inner, one);
        UnionRgn(outline, one, outline);
    }
    DisposeRgn(one);
    DisposeRgn(inner);
    return outline;
}

void CKorvanDlgPane::PaneDoClick(CPane* item, Point where, int16_t, int32_t) {
    // Cleared before the drag, so that if it is set at the end, the drop placed something.
    gMovedVocabs = false;
    RgnHandle dragged = MakeSelectedRgn(true);
    RgnHandle local = MakeSelectedRgn(false);
    gSelectedRgn = local;
    gSelectedWorkSht = itsWorkSht;
    // The drag starts where the button went down (window coordinates), not where the
    // mouse is by the time the drag begins.
    Point start = where;
    MacSetPort(GetMacPort());
    // With the origin at zero, window coordinates are the port's local ones and LocalToGlobal
    // converts them rightly. The origin was changed behind the pane's back, so the next Prepare is
    // forced to set it anew.
    SetOrigin(0, 0);
    LocalToGlobal(&start);
    ForceNextPrepare();
    Prepare();
    const Rect desk = (**GetGrayRgn()).rgnBBox;
    const int32_t moved = DragGrayRgn(dragged, start, &desk, &desk, noConstraint, FrameBlockUnderMouse);
    EndBlockFraming();
    // The result packs two signed halves, vertical in the high one: 0x0005FFF6 means 5 down and 10
    // to the left.
    const auto dv = static_cast<int16_t>(static_cast<uint32_t>(moved) >> 16);
    const auto dh = static_cast<int16_t>(moved & 0xFFFF);
    const Point drop{static_cast<int16_t>(start.v + dv), static_cast<int16_t>(start.h + dh)};
    WindowPtr target = nullptr;
    if (dv != kDragCancelled && FindWindow(drop, &target) != inDesk && target != nullptr) {
        // Where the outline's top-left corner lands.
        gEndPt = Point{static_cast<int16_t>((**dragged).rgnBBox.top + dv),
                       static_cast<int16_t>((**dragged).rgnBBox.left + dh)};
        gItemPane = item;
        gSelectedList = selection;
        const bool moveOnly = DropMovesWithin(item);
        CWindow* own = CWindow::FromMacWindow(reinterpret_cast<WindowPtr>(GetMacPort()));
        CWindow* into = CWindow::FromMacWindow(target);
        CDirector* director = into != nullptr && member(into->GetSupervisor(), CDirector)
                                  ? static_cast<CDirector*>(into->GetSupervisor())
                                  : nullptr;
        // A drop on another window is not a plain move. Within the same window the command is sent
        // only if DropMovesWithin allows it; otherwise nothing is placed and the outline springs
        // back.
        if (into != own && director != nullptr && director->gopher != nullptr) {
            gMoveOnly = false;
            director->gopher->DoCommand(kDropCommand);
        } else if (into == own && moveOnly && director != nullptr && director->gopher != nullptr) {
            gMoveOnly = true;
            director->gopher->DoCommand(kDropCommand);
        }
    }
    // Nothing placed: the outline springs back to where the drag began.
    if (!gMovedVocabs) {
        const Point now = events::MouseGlobal();
        // A cancelled drag gives no usable distance, so the mouse's present position is used for
        // the way back.
        const bool known = dv != kDragCancelled;
        FlashBack(dragged, known ? dh : static_cast<int16_t>(now.h - start.h),
                  known ? dv : static_cast<int16_t>(now.v - start.v));
    }
    PenNormal();
    // The selection list stays with the canvas and the region is disposed below, so neither global
    // may keep pointing at them.
    gSelectedList = nullptr;
    gSelectedRgn = nullptr;
    DisposeRgn(dragged);
    DisposeRgn(local);
}

// On a canvas whose supervisor is not a dialog document, each item may be moved by a drop. Inside
// a dialog only items of other blocks may, and the block's own items may not.
Boolean CKorvanDlgPane::DropMovesWithin(CView* item) {
    CBureaucrat* boss = GetSupervisor();
    if (!member(boss, CKorvanDlgDoc)) return true;
    CBlock* block = static_cast<CKorvanDlgDoc*>(boss)->itsBlock;
    return block != nullptr && item->itemIndex != block->globalIndex;
}

void CKorvanDlgPane::DoClick(Point hitPt, int16_t modifierKeys, int32_t when) {
    lastClickPt = hitPt;
    // Kept in unscaled coordinates, while the band below works with the point as clicked.
    InverseScaleWPoint(&lastClickPt);
    if (!editMode && !rubberBandAlways) {
        CPanorama::DoClick(hitPt, modifierKeys, when);
        return;
    }
    if ((modifierKeys & kShiftModifier) == 0) UnselectAll();
    // Tested after the clearing above, so a right click on empty canvas without Shift still drops
    // the selection.
    if ((modifierKeys & kRightButtonModifier) != 0) return;   // a right click brings a menu
    // A rubber band from the click selects the items it meets.
    auto* band = new CDragger;
    LongRect pin;
    band->IDragger(0, this, &pin);
    const LongPt start{hitPt.v, hitPt.h};
    TrackMouse(band, &start, &pin);
    // Copied out because the band is disposed before its rectangle is used. A click without
    // movement leaves no width or height and selects nothing.
    const Rect r = band->bandRect;
    band->Dispose();
    if (r.right > r.left || r.bottom > r.top) SelectAllObjectsInRect(&r, modifierKeys);
}

// --- Tabs ---------------------------------------------------------------------------------------

void CKorvanDlgPane::SetTabView(int16_t tab) {
    // The selection is emptied first, so that no item stays selected on a tab that is no longer
    // shown.
    UnselectAll();
    // Tab 0 marks an item that appears on each tab.
    auto onTab = [tab](CView* v) { return v->tabNumber == 0 || v->tabNumber == tab; };
    auto panorama = [](CView* v) -> CView* {
        return member(v, CScrollPane) ? static_cast<CScrollPane*>(v)->panorama : nullptr;
    };
    ForEachSubview(subviews, [&](CView* v) {
        if (onTab(v) || !member(v, CPane)) return;
        CPane* pane = static_cast<CPane*>(v);
        // The keyboard is taken from the item before it is hidden, so typing does not go to a
        // field out of sight.
        if (gGopher == v) v->BecomeGopher(false);
        v->Hide();
        if (CView* p = panorama(v)) p->Hide();
        LongRect f = pane->frame;
        pane->FrameToEnclR(&f);
        // An item already parked is not shifted again, so switching tabs repeatedly does not push
        // it ever further away.
        if (f.left < kTabParkedLeft) pane->Offset(kTabParkShift, 0, false);
    });
    ForEachSubview(subviews, [&](CView* v) {
        if (!onTab(v) || !member(v, CPane)) return;
        CPane* pane = static_cast<CPane*>(v);
        LongRect f = pane->frame;
        pane->FrameToEnclR(&f);
        // The rectangle keeps the position from before the shift, so the next test still tells a
        // parked item, now back in place, from one hidden for good.
        if (f.left > kTabParkedLeft && f.left < kHiddenItemLeft) pane->Offset(-kTabParkShift, 0, false);
        if (f.left >= kHiddenItemLeft) return;   // hidden by its list rectangle: stays hidden
        v->Show();
        if (CView* p = panorama(v)) p->Show();
    });
}

// --- Drawing ------------------------------------------------------------------------------------

void CKorvanDlgPane::DrawAll(Rect* area) {
    // A failure while drawing is reported and stopped here, so it does not unwind into the code
    // that asked for the redraw. The editing marks come after the items and so lie on top of them.
    TRY {
        CPanorama::DrawAll(area);
        if (editMode) DrawAllPanes(area);
    } CATCH {
        error(kCannotDrawError, nullptr, false);
        NO_PROPAGATE;
    } ENDTRY
}

void CKorvanDlgPane::DrawAllPanes(Rect* area) {
    Prepare();
    // The gray frames show what can be selected. They are left out under a scale, while the
    // selection itself is still marked.
    if (editMode && GetScale() == 0) {
        PenPat(&qd.gray);
        ForEachSubview(subviews, [&](CView* v) {
            if (!IsEnablePane(v)) return;
            Rect r, meet;
            ScreenRect(v, &r);
            if (area == nullptr || SectRect(&r, area, &meet)) FrameRect(&r);
        });
        // The gray pattern belongs to the port, so it would colour later drawing if it stayed.
        PenNormal();
    }
    if (OneSelected() && member(GetOneSelected(), CPane)) {
        DrawObjectHilite(static_cast<CPane*>(GetOneSelected()));
        return;
    }
    for (int32_t i = 1; i <= selection->GetNumItems(); ++i) {
        Rect r;
        ScreenRect(static_cast<CView*>(selection->NthItem(i)), &r);
        // Inverting the same rectangle twice would erase the mark, so this relies on each item
        // being in the list only once.
        InvertRect(&r);
    }
}

void CKorvanDlgPane::DrawObjectHilite(CPane* item) {
    Rect r;
    ScreenRect(item, &r);
    PenNormal();
    FrameRect(&r);
    if (!showResizeHandles) return;
    // The squares use the same kCornerBox as ClickedResizeBox, so the handles shown match the
    // places that resize. Change both together.
    const Rect corners[] = {
        {r.top, r.left, static_cast<int16_t>(r.top + kCornerBox), static_cast<int16_t>(r.left + kCornerBox)},
        {r.top, static_cast<int16_t>(r.right - kCornerBox), static_cast<int16_t>(r.top + kCornerBox), r.right},
        {static_cast<int16_t>(r.bottom - kCornerBox), r.left, r.bottom, static_cast<int16_t>(r.left + kCornerBox)},
        {static_cast<int16_t>(r.bottom - kCornerBox), static_cast<int16_t>(r.right - kCornerBox), r.bottom, r.right},
    };
    for (const Rect& c : corners) PaintRect(&c);
}
