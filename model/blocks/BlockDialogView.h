// model/blocks/BlockDialogView.h
#pragma once
// What the refresh after a dialog item's change asks of the block dialog window, its
// item panes, the clones and the hot links. The default is the program without those
// windows and links: no pane is refreshed, no clone is told and no link is advised,
// while the block's own data (the radio groups) is brought in line all the same.
#include <cstdint>

#include "toolbox/MacTypes.h"
#include "toolbox/quickdraw/QDTypes.h"

class CBlock;

class BlockDialogView {
public:
    virtual ~BlockDialogView() = default;
    // The block's dialog is open (the block has its dialog document).
    virtual Boolean DialogOpen(CBlock* block) { (void)block; return false; }
    // The pane of the open dialog whose identifier is `item` (FindViewByID); null when
    // the dialog shows no such pane.
    virtual void* FindItemPane(CBlock* block, int16_t item) { (void)block; (void)item; return nullptr; }
    // Shows the value at `value` in `pane` as the pane's item kind asks (a number or text
    // field redisplays it, a table refreshes the cell at that address, a radio button
    // switches its group off in the dialog and in the clones, and so on).
    virtual void RefreshPane(void* pane, void* value) { (void)pane; (void)value; }
    // The block has a hot-link table.
    virtual Boolean HasLinks(CBlock* block) { (void)block; return false; }
    // Posts a DDE advise for every active server link of the block whose item name is
    // `name` (the block's checkLink).
    virtual void CheckLink(CBlock* block, ConstStr255Param name) { (void)block; (void)name; }
    // Calls UpdateDlgPane for every live clone of the block whose item number equals
    // `item` on its low 10 bits (the block's UpdatePaneList).
    virtual void UpdatePaneList(CBlock* block, int16_t item, void* value) { (void)block; (void)item; (void)value; }

    // Double-clicking a block. The block type's structure window: brought to the front
    // when open (true), or opened. The block's dialog window: brought to the front with
    // the block's tab selected; created (failing as its creation fails); shown, zooming
    // from the block's frame when `animate` is set; closed. Without dialog windows there
    // is nothing to show.
    virtual Boolean BringStructureToFront(CBlock* block) { (void)block; return false; }
    virtual void OpenStructure(CBlock* block) { (void)block; }
    virtual void BringDialogToFront(CBlock* block) { (void)block; }
    virtual void CreateDialog(CBlock* block) { (void)block; }
    virtual void ShowDialog(CBlock* block, Boolean animate) { (void)block; (void)animate; }
    virtual void CloseDialog(CBlock* block) { (void)block; }

    // The block's client panes (the panes that show its dialog items): hiding, showing,
    // refreshing the value, disposing; for data and text tables, redrawing the cells and
    // posting the advise; a table pane's column count, default widths and remembered
    // width record; the open dialog refreshed.
    virtual void HidePane(void* pane) { (void)pane; }
    virtual void ShowPane(void* pane) { (void)pane; }
    virtual void RefreshPaneValue(CBlock* block, void* pane) { (void)block; (void)pane; }
    virtual void DisposePane(void* pane, void* owner) { (void)pane; (void)owner; }
    virtual void RedrawTable(void* pane) { (void)pane; }
    virtual void RefreshDialog(CBlock* block) { (void)block; }
    // The item a pane shows: its identifier, dialog item number and item kind.
    virtual void PaneItem(void* pane, int32_t* id, int16_t* item, int16_t* kind) {
        (void)pane; *id = 0; *item = 0; *kind = 0;
    }
    // The clone list that owns a clone pane; `given` for any other pane.
    virtual void* CloneOwner(void* pane, void* given) { (void)pane; return given; }
    // The clone's entry in its owning list loses its pane and link fields.
    virtual void ForgetClone(void* owner, void* pane) { (void)owner; (void)pane; }
    // The open dialog's tab strip, when it has one, disables (`enable` false) or enables
    // tab `tab`.
    virtual void EnableDialogTab(CBlock* block, int16_t tab, Boolean enable) { (void)block; (void)tab; (void)enable; }
    // The item panes of the block's open dialog.
    virtual void ForEachDialogPane(CBlock* block, void (*visit)(void* pane, int16_t kind, void* context),
                                   void* context) { (void)block; (void)visit; (void)context; }
    // A table pane: its column count, its default widths (column 1, the others) and the
    // 1-based position of its width record (0 when none); remembering another record,
    // refreshing itself, its clones, its bounds.
    struct TablePaneState {
        int16_t columns = 0;
        int16_t firstWidth = 0;
        int16_t otherWidth = 0;
        int16_t record = 0;
    };
    virtual TablePaneState TableState(void* pane) { (void)pane; return {}; }
    virtual void SetTableRecord(void* pane, int16_t record) { (void)pane; (void)record; }
    virtual void RefreshTable(void* pane) { (void)pane; }
    virtual void RefreshTableClones(void* pane) { (void)pane; }
    virtual void RefreshTableBounds(void* pane) { (void)pane; }

    // Block code and the open dialog: the window made modal or modeless; the dialog's
    // pane of item `item` hidden or shown (what 0), disabled or enabled (what 1); whether
    // that pane is truly visible (false while the dialog is closed).
    virtual void SetDialogModal(CBlock* block, Boolean modal) { (void)block; (void)modal; }
    virtual void AffectItemPane(CBlock* block, int16_t item, int16_t what, Boolean on) {
        (void)block; (void)item; (void)what; (void)on;
    }
    virtual Boolean ItemPaneVisible(CBlock* block, int16_t item) { (void)block; (void)item; return false; }
    // The popup menu panes of item `item` (the open dialog's, then its clones) take the
    // label text in place of theirs (`append` false) or appended to theirs, and redraw.
    // Answers the last append's result (1: that pane's labels were full), 0 without panes.
    virtual int16_t SetItemLabels(CBlock* block, int16_t item, ConstStr255Param labels, Boolean append) {
        (void)block; (void)item; (void)labels; (void)append;
        return 0;
    }
    // Each edit field of item `item` in the open dialog (a scroll pane's inner one too)
    // becomes the keyboard target with all its text selected.
    virtual void SelectItemText(CBlock* block, int16_t item) { (void)block; (void)item; }
    // The static-text pane of item `item` in the open dialog and every clone pane of the
    // item show `picture` (fitted to the frame or centred). A resource picture is only
    // borrowed; the panes own a converted one. Without those panes a converted picture
    // has no holder and is killed here.
    virtual void SetItemPicture(CBlock* block, int16_t item, PicHandle picture, Boolean fit, Boolean isResource);
    // Every open table pane of the block's item called `name` shows array `array` (a
    // dynamic array of the block, or a global array when `global`), rows and columns
    // counting the title row and row-number column.
    virtual void SetItemTableArray(CBlock* block, ConstStr255Param name, int32_t array, int32_t rows,
                                   int32_t columns, int32_t elementSize, Boolean global) {
        (void)block; (void)name; (void)array; (void)rows; (void)columns; (void)elementSize; (void)global;
    }
    // The selection of the open dialog's table pane of item `item`, in data cells: read
    // into {top, bottom, left, right}, or set (all -2 clears it; `edit` opens the cell
    // editor). Both answer -1 when the dialog is closed, 0 when it has no table pane for
    // the item, 1 when done.
    virtual int32_t GetItemTableSelection(CBlock* block, int16_t item, int32_t selection[4]) {
        (void)block; (void)item; (void)selection; return -1;
    }
    virtual int32_t SetItemTableSelection(CBlock* block, int16_t item, int32_t top, int32_t left, int32_t bottom,
                                          int32_t right, Boolean edit) {
        (void)block; (void)item; (void)top; (void)left; (void)bottom; (void)right; (void)edit; return -1;
    }
    // Block code's other table functions, on every open pane of the block's table item
    // `item` called `name` (the dialog's pane first, then the clones): the labels or the
    // corner label; a scroll position {row, column}, limited to the table; the row start;
    // Tab movement after an accept; data cells redrawn and advised (false when no pane
    // showed the item).
    virtual void SetItemTableLabels(CBlock* block, ConstStr255Param name, ConstStr255Param text, Boolean corner) {
        (void)block; (void)name; (void)text; (void)corner;
    }
    virtual void ScrollItemTable(CBlock* block, ConstStr255Param name, int32_t row, int32_t column) {
        (void)block; (void)name; (void)row; (void)column;
    }
    virtual void SetItemTableRowStart(CBlock* block, ConstStr255Param name, int32_t start) {
        (void)block; (void)name; (void)start;
    }
    virtual void SetItemTableTabbing(CBlock* block, ConstStr255Param name, Boolean moves) {
        (void)block; (void)name; (void)moves;
    }
    virtual Boolean RefreshItemTableCells(CBlock* block, int16_t item, ConstStr255Param name, int32_t top,
                                          int32_t left, int32_t bottom, int32_t right) {
        (void)block; (void)item; (void)name; (void)top; (void)left; (void)bottom; (void)right; return false;
    }
    // The scroll position (rows when `rows`, else columns) of the dialog's pane of the item
    // (`view` 0) or of its first clone; -2 when there is no such pane.
    virtual int32_t ItemTableOffset(CBlock* block, int16_t item, ConstStr255Param name, int32_t view, Boolean rows) {
        (void)block; (void)item; (void)name; (void)view; (void)rows; return -2;
    }
    // Column `column` (1 the row-number column) of the open dialog's panes of the item, and
    // of its clones when `clones`, gets `width`; false when the dialog is closed.
    virtual Boolean SetItemTableColumnWidth(CBlock* block, int16_t item, ConstStr255Param name, int32_t column,
                                            int32_t width, Boolean clones) {
        (void)block; (void)item; (void)name; (void)column; (void)width; (void)clones; return false;
    }
    // The cell editor that is the gopher, if any, takes its edit in.
    virtual void StopTableEditing() {}
};

BlockDialogView& TheBlockDialogView();
void SetBlockDialogView(BlockDialogView& view);
void ResetBlockDialogView();

// The pane (in the dialog or a clone) whose user action caused the change being passed
// on; it shows the new value already and is not refreshed. Its caller sets it around
// its call of CallMstaAction.
extern void* gActiveClonePane;
