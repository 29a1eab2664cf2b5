// dialogs/datatables/TableDialogView.cpp
#include "dialogs/datatables/TableDialogView.h"

#include "dialogs/datatables/CDataTable.h"
#include "framework/controls/CScrollPane.h"

CDataTable* TableOfPane(void* pane) {
    if (pane == nullptr) return nullptr;
    CObject* object = static_cast<CObject*>(pane);
    if (auto* table = dynamic_cast<CDataTable*>(object)) return table;
    if (auto* scroll = dynamic_cast<CScrollPane*>(object)) return dynamic_cast<CDataTable*>(scroll->panorama);
    return nullptr;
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

namespace {
TableDialogView sTables;
}

void InstallTableDialogView() { SetBlockDialogView(sTables); }
