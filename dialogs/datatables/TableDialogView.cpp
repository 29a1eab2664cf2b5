// dialogs/datatables/TableDialogView.cpp
#include "dialogs/datatables/TableDialogView.h"

#include "dialogs/datatables/CDataTable.h"
#include "dialogs/datatables/CKorvanDataTable.h"
#include "dialogs/datatables/DynamicDataTables.h"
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

void TableDialogView::SetItemTableArray(CBlock* block, ConstStr255Param name, int32_t array, int32_t rows,
                                        int32_t columns, int32_t elementSize, Boolean global) {
    ForEachTableOfItem(block, name, [&](CKorvanDataTable* t) {
        t->SetArray(array, rows, columns, elementSize, global);
        t->Refresh();
    });
}

int32_t TableDialogView::GetItemTableSelection(CBlock* block, int16_t item, int32_t selection[4]) {
    if (!DialogOpen(block)) return -1;
    CDataTable* t = TableOfPane(FindItemPane(block, item));
    if (t == nullptr) return 0;
    // An empty selection gives the one before it.
    const bool empty = t->selTop == 0 && t->selBottom == 0 && t->selLeft == 0 && t->selRight == 0;
    const int32_t top = empty ? t->prevSelection[0] : t->selTop;
    const int32_t bottom = empty ? t->prevSelection[1] : t->selBottom;
    const int32_t left = empty ? t->prevSelection[2] : t->selLeft;
    const int32_t right = empty ? t->prevSelection[3] : t->selRight;
    selection[0] = top - 2;
    selection[1] = bottom - 2;
    selection[2] = left - 2 == -1 ? 0 : left - 2;   // whole rows start at the first data column
    selection[3] = right - 2;
    return 1;
}

int32_t TableDialogView::SetItemTableSelection(CBlock* block, int16_t item, int32_t top, int32_t left,
                                               int32_t bottom, int32_t right, Boolean edit) {
    if (!DialogOpen(block)) return -1;
    CDataTable* t = TableOfPane(FindItemPane(block, item));
    if (t == nullptr) return 0;
    t->setSelection(left + 2, right + 2, top + 2, bottom + 2, false, true, edit);
    return 1;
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
