// dialogs/CDlgEditorPane.h
#pragma once
// The canvas of the dialog editor: every item of a block type's dialog as an inert pane,
// selected, dragged on a grid, resized by a corner, moved with the arrow keys, hidden or
// deleted, put on tabs, and opened in the item dialog by a double click or for a new
// item. Every change goes into the structure window's working copies of the item list
// and item table.
#include "dialogs/CDlgDlgPane.h"
#include "dialogs/WorksheetCloneEditing.h"
#include "dialogs/tabs/TabHosts.h"

class CStructureDoc;
class CTabGrid;

// Commands of the editor's canvas.
enum : int32_t {
    kCmdClearItems = 21,
    kCmdNewDialogItem = 1510,
    kCmdMoveToTab = 1550,
    kCmdAddTab = 1551,
    kCmdEditTab = 1552,
};
constexpr int16_t kMaxDialogItems = 1022;
constexpr int16_t kErrOKCancelSelected = 46;
constexpr int16_t kErrTooManyItems = 142;
constexpr int16_t kHideOrDeleteAlert = 405;     // item 1 hides, 3 deletes
constexpr int16_t kAnswerHide = 1, kAnswerDelete = 3;
constexpr int16_t kUndoItemHide = kUndoEditorHide;
constexpr int16_t kUndoItemDelete = 15;

class CDlgEditorPane : public CDlgDlgPane, public TabEditorHost {
    DECLARE_CLASS_INFO(CDlgEditorPane)
public:
    void IDlgEditorPane(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight, int16_t aHEncl,
                        int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing, CStructureDoc* doc);

    virtual void MoveDownTabItems(int16_t tab) override;
    virtual void MoveSelectedToTab(int16_t tab) override;
    virtual Boolean GetItemsInTab(int16_t tab);
    virtual void SetItemsToFirstTab() override;
    // 0 refused (OK or Cancel selected), else the hide-or-delete answer (1 hide, 3 delete).
    virtual int16_t NoOKCancelSelected();
    // Moves the selection by to - from; no undo.
    virtual void MoveSelectedObjs(Point from, Point to);
    // Runs the item dialog for a new item (null) or to revise `item`; true after OK.
    virtual Boolean RunItemDialog(CView* item);

    Boolean IsEditorCanvas() override { return true; }
    CStructureDoc* EditorStructure() override { return itsStructDoc; }
    void DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) override;
    void DoAutoKey(unsigned char theChar, Byte keyCode, EventRecord* macEvent) override;
    void DoCommand(int32_t theCommand) override;
    void UpdateMenus() override;
    void Dawdle(int32_t* maxSleep) override;
    void PaneDoClick(CPane* item, Point where, int16_t modifiers, int32_t when) override;
    void PassClickToPane(CView* item, EventRecord* event) override;
    // On paper every item of the printed tab carries its number in a small box at its
    // centre, over the dialog as printed.
    void DrawPrintedOutline(const Rect& outline, const Rect& clip) override;
    // On the bare canvas a rubber band selects the items it touches.

    // TabEditorHost
    bool ItemsInTab(int16_t tab) override { return GetItemsInTab(tab); }
    void MarkChanged() override;

    // The structure window's tab strip, shown above the canvas.
    CTabGrid* TabGrid();

    CStructureDoc* itsStructDoc;   // not owned

private:
    void Clear();
    void NewItem();
    // Sets the item-table tab bits of item `item`.
    void SetRecordTab(int16_t item, int16_t tab);
};
