// dialogs/datatables/TableDialogView.cpp
#include "dialogs/datatables/TableDialogView.h"

#include "dialogs/datatables/CDataTable.h"
#include "framework/controls/CScrollPane.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/MstaAction.h"

CDataTable* TableOfPane(void* pane) {
    if (pane == nullptr) return nullptr;
    CObject* object = static_cast<CObject*>(pane);
    if (auto* table = dynamic_cast<CDataTable*>(object)) return table;
    if (auto* scroll = dynamic_cast<CScrollPane*>(object)) return dynamic_cast<CDataTable*>(scroll->panorama);
    return nullptr;
}

void TableDialogView::RefreshPane(void* pane, void* value) {
    CDataTable* t = TableOfPane(pane);
    if (t == nullptr || value == nullptr || t->itsBlock == nullptr || t->arrayNumber != 0 || t->globalArray) return;
    Handle data = t->itsBlock->DataHandle(0);
    if (data == nullptr) return;
    const int32_t cellSize = t->tableKind == kTextGrid ? 16 : 8;
    int32_t row = 0, col = 0;
    if (TableCellOfValue(*data + t->dataOffset, value, cellSize, t->numCols, &row, &col)) t->refreshCell(row, col);
}

void TableDialogView::RedrawTable(void* pane) {
    if (CDataTable* t = TableOfPane(pane)) {
        t->DrawCells();
        t->DTPostAdvise();
    }
}

BlockDialogView::TablePaneState TableDialogView::TableState(void* pane) {
    TablePaneState state;
    if (CDataTable* t = TableOfPane(pane)) {
        state.columns = static_cast<int16_t>(t->numCols);
        state.firstWidth = t->numberColWidth;
        state.otherWidth = t->cellWidth;
        state.record = static_cast<int16_t>(t->widthEntry);
    }
    return state;
}

void TableDialogView::SetTableRecord(void* pane, int16_t record) {
    if (CDataTable* t = TableOfPane(pane)) t->widthEntry = record;
}

void TableDialogView::RefreshTable(void* pane) {
    if (CDataTable* t = TableOfPane(pane)) t->Refresh();
}

void TableDialogView::RefreshTableClones(void* pane) {
    if (CDataTable* t = TableOfPane(pane)) t->RefreshClones();
}

void TableDialogView::RefreshTableBounds(void* pane) {
    if (CDataTable* t = TableOfPane(pane)) t->refreshBounds();
}

bool TableControls::RefreshIfDataTable(CView* panorama) {
    auto* table = dynamic_cast<CDataTable*>(panorama);
    if (table == nullptr) return false;
    table->refreshBounds();
    return true;
}

namespace {
TableDialogView sTables;
TableControls sControls;
}  // namespace

void InstallTableDialogView() {
    SetBlockDialogView(sTables);
    SetShellForControls(sControls);
}
