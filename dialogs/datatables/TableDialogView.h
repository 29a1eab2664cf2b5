// dialogs/datatables/TableDialogView.h
#pragma once
// The table members of the block's dialog view: what a block asks of the data-table panes
// that show its items (their column counts, default widths and width records, their
// redrawing, clones and bounds). The block dialog window's own view derives from this.
#include "framework/controls/ShellForControls.h"
#include "model/blocks/BlockDialogView.h"

class CDataTable;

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
};

// A table recomputes its bounds before its scroll pane passes a click on.
class TableControls : public ShellForControls {
public:
    bool RefreshIfDataTable(CView* panorama) override;
};

void InstallTableDialogView();
