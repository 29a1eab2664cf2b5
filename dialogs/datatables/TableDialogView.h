// dialogs/datatables/TableDialogView.h
#pragma once
// The table members of the block's dialog view: what a block asks of the data-table panes
// that show its items (their column counts, default widths and width records, their
// redrawing, clones and bounds). The block dialog window's own view derives from this.
#include "framework/controls/ShellForControls.h"
#include "model/blocks/BlockDialogView.h"

#include <vector>

class CDataTable;
class CKorvanDataTable;

// The table a client pane shows: the pane itself or the table in a scroll pane.
CDataTable* TableOfPane(void* pane);

class TableDialogView : public BlockDialogView {
public:
    // A table pane redraws the cell whose value lies at `value` in the block's data.
    void RefreshPane(void* pane, void* value) override;
    void RedrawTable(void* pane) override;
    TablePaneState TableState(void* pane) override;
    void SetTableRecord(void* pane, int16_t record) override;
    void RefreshTable(void* pane) override;
    void RefreshTableClones(void* pane) override;
    void RefreshTableBounds(void* pane) override;
    // Block code's bindings and selections: every open table of the item; the selection
    // of the open dialog's pane of the item (found through FindItemPane).
    void SetItemTableArray(CBlock* block, ConstStr255Param name, int32_t array, int32_t rows, int32_t columns,
                           int32_t elementSize, Boolean global) override;
    int32_t GetItemTableSelection(CBlock* block, int16_t item, int32_t selection[4]) override;
    int32_t SetItemTableSelection(CBlock* block, int16_t item, int32_t top, int32_t left, int32_t bottom,
                                  int32_t right, Boolean edit) override;
    // The other table functions of block code, on the dialog's pane and the clones.
    void SetItemTableLabels(CBlock* block, ConstStr255Param name, ConstStr255Param text, Boolean corner) override;
    void ScrollItemTable(CBlock* block, ConstStr255Param name, int32_t row, int32_t column) override;
    void SetItemTableRowStart(CBlock* block, ConstStr255Param name, int32_t start) override;
    void SetItemTableTabbing(CBlock* block, ConstStr255Param name, Boolean moves) override;
    Boolean RefreshItemTableCells(CBlock* block, int16_t item, ConstStr255Param name, int32_t top, int32_t left,
                                  int32_t bottom, int32_t right) override;
    int32_t ItemTableOffset(CBlock* block, int16_t item, ConstStr255Param name, int32_t view, Boolean rows) override;
    Boolean SetItemTableColumnWidth(CBlock* block, int16_t item, ConstStr255Param name, int32_t column, int32_t width,
                                    Boolean clones) override;
    void StopTableEditing() override;
    // Hot links: the block's link list, and the advise of a changed item.
    Boolean HasLinks(CBlock* block) override;
    void CheckLink(CBlock* block, ConstStr255Param name) override;

private:
    // The open dialog's pane of the item, when the dialog shows one.
    CKorvanDataTable* DialogTable(CBlock* block, int16_t item);
    // Every open pane of the item: the dialog's first, then the clones.
    std::vector<CKorvanDataTable*> Copies(CBlock* block, ConstStr255Param name);
};

// A table recomputes its bounds before its scroll pane passes a click on.
class TableControls : public ShellForControls {
public:
    bool RefreshIfDataTable(CView* panorama) override;
};

void InstallTableDialogView();
