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
};

// A table recomputes its bounds before its scroll pane passes a click on.
class TableControls : public ShellForControls {
public:
    bool RefreshIfDataTable(CView* panorama) override;
};

void InstallTableDialogView();
