// dialogs/CKorvanDlgPane.h
#pragma once
// The canvas that holds dialog items as its direct sub-panes: the block dialog's content,
// and the base of the page-break pane. It keeps a selection of items, routes clicks (a
// DIALOGCLICK to the item's block before the item reacts, or selection in editing mode),
// shows the items of one tab and draws the editing decorations.
#include "framework/views/CPanorama.h"
#include "modelwindow/CObjectMover.h"
#include "runtime/dialogs/DialogVariables.h"
#include "toolbox/MacTypes.h"

class CBlock;
class CList;
class CStructureDoc;
class CWorkSht;

// Tools that put a canvas in editing mode.
constexpr int16_t kMoveResizeTool = 3;
constexpr int16_t kCloneTool = 17;
// Placement of items: hidden by their list rectangle, hidden by the dialog editor,
// waiting while another tab shows.
constexpr int32_t kHiddenItemLeft = 8192;
constexpr int32_t kEditorHiddenShift = 16384;
constexpr int32_t kTabParkedLeft = 4096;
constexpr int32_t kTabParkShift = 5000;
// The note shown when a block that is running its own code is clicked.
constexpr int16_t kBlockBusyAlert = 408;
constexpr int16_t kDialogClickMessage = 33;
constexpr int16_t kCornerBox = 5;
// The idle wake-up of a canvas, in ticks, and preference flag 22 (dialog tips on).
constexpr int32_t kHintSleep = 20;
constexpr int32_t kBlockDialogTipsFlag = 22;

class CKorvanDlgPane : public CPanorama, public SelectionMoving {
    DECLARE_CLASS_INFO(CKorvanDlgPane)
public:
    void IKorvanDlgPane(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                        int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing,
                        CWorkSht* owner);
    void Dispose() override;

    // The block that owns `item`: the dialog's block, or the block at the item's block
    // index in the owning worksheet's global list; null when there is none.
    virtual CBlock* GetBlockFromView(CView* item);
    virtual void SetTabView(int16_t tab);
    virtual void Enable();
    virtual void Disable();
    // The zoom in percent; 0 is unscaled (only the worksheet pane zooms).
    virtual int16_t GetScale() { return 0; }
    virtual CView* ViewFindSubview(Point where);
    virtual void SelectObject(CView* item);
    virtual void SelectObjectID(int32_t id);
    virtual void UnselectAll() { SelectObject(nullptr); }
    virtual void SelectAllClones();
    virtual void SelectPanesInRect(const Rect* r, int16_t modifiers);
    virtual void SelectAllObjectsInRect(const Rect* r, int16_t modifiers);
    virtual Boolean OneSelected();
    virtual CView* GetOneSelected();
    virtual Boolean ClickedResizeBox(CPane* item, Point pt);
    virtual void DrawObjectHilite(CPane* item);
    virtual void DrawAllPanes(Rect* area);
    virtual void PassClickToPane(CView* item, EventRecord* event);
    // An item being typed in (the gopher, when that is a view other than the canvas's
    // supervisor) is deactivated, so that editing items does not type into it.
    virtual void UnselectClonedPanes();
    // The clone drag: the outlines of the selected items follow the mouse over the whole
    // desktop; a drop on another window (or, for clones shown here, on this one) sends
    // that window's document the drop command with the drag's globals set.
    virtual void PaneDoClick(CPane* item, Point where, int16_t modifiers, int32_t when);
    // Whether a drop of `item` back on this canvas's own window moves it: on a block
    // dialog only clones shown in it do; on other canvases items always do.
    virtual Boolean DropMovesWithin(CView* item);
    // A new region of the selected items' outlines, in the canvas's or global coordinates.
    virtual RgnHandle MakeSelectedRgn(Boolean global);
    // In editing mode, a click with the right button: the canvas's context menu.
    virtual void DoRightClick();
    // The object mover's view of the canvas: the outline of the selected items, and
    // their move by to - from (each clone's record follows).
    RgnHandle GetSelectedRgn(Point start) override;
    void MoveSelectedObjs(Point from, Point to) override;
    // The clone list whose records this canvas's item panes are; null for a block dialog.
    virtual Handle* ClientList() { return nullptr; }
    // Whether objects other than items are selected where the canvas lives (the owning
    // worksheet's objects and drawings); a corner then moves rather than resizes.
    virtual Boolean OtherObjectsSelected();
    // The dialog editor's canvas: every visible item takes part, hidden ones at their
    // visible place, and clicks on items go to PassClickToPane whatever the tool.
    virtual Boolean IsEditorCanvas() { return false; }
    // The structure window whose dialog the editor's canvas shows; null elsewhere.
    virtual CStructureDoc* EditorStructure() { return nullptr; }

    // Idle: the editing mode follows the tool, and the item under the mouse shows its
    // tip (its block's number and name and the item's message name) while dialog tips
    // are on.
    void Dawdle(int32_t* maxSleep) override;
    // The tip of the item at `where` (window coordinates) and its DITL item number; false
    // for none.
    virtual Boolean ItemTip(Point where, Str255 tip, int16_t* key);
    void Activate() override;
    void Deactivate() override;
    void DispatchClick(EventRecord* macEvent) override;
    void DoClick(Point hitPt, int16_t modifierKeys, int32_t when) override;
    void DrawAll(Rect* area) override;

    // The item's rectangle on the screen of the canvas: its frame in enclosure
    // coordinates, narrowed, a parked clone moved back, scaled.
    void ScreenRect(CView* item, Rect* r);
    // Visible, and a dialog item that takes part in selection and hit tests.
    Boolean IsEnablePane(CView* item);

    CBureaucrat* initialSupervisor;
    CWorkSht* itsWorkSht;        // not owned
    CList* selection;            // owned; the panes are not
    Boolean editMode;
    Boolean showResizeHandles;
    int16_t printProgress;
    Point lastClickPt;
    Boolean rubberBandAlways;

protected:
    Point MouseInWindow();
    // The tool-3 drag of the selected items by their outline, undoable when they moved.
    void MoveSelection(Point start);
    // Opens the dialog of the item's block with the item selected (a double click).
    void OpenItemDialog(CView* item);
    // The corner drag that resizes the one selected item, from `where` in its frame.
    void ResizeItem(CPane* item, Point where);
    // The direct sub-pane that holds `view`, or null.
    CView* ItemOf(CView* view);
};

// Snaps the proposed frame `r` (enclosure coordinates) of a resized item to the item's
// own grid: an edit field's lines, also inside its scroll pane, or a table's cells. True
// when the item has already taken the snapped frame itself (the edit fields).
Boolean SnapToItemGrid(CView* item, Rect* r, int16_t modifiers);

// What the canvas tells block code about the click in progress: the click memory of
// runtime/dialogs/DialogVariables.h, and the modifier keys.
extern Boolean gShiftKey;
extern Boolean gOptionAltKey;
extern Boolean gCmdCntlKey;

// A double click on a clone (worksheet or notebook): its block's dialog opens at the
// clone's tab, with the clone's item selected under the clone tool.
void OpenCloneItemDialog(CBlock* block, CView* item);
