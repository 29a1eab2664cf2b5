// dialogs/datatables/TableDialogView.cpp
#include "dialogs/datatables/TableDialogView.h"

#include <algorithm>

#include "dialogs/datatables/CDataTable.h"
#include "dialogs/datatables/CKorvanDataTable.h"
#include "dialogs/datatables/DynamicDataTables.h"
#include "framework/controls/CScrollPane.h"
#include "framework/text/CEditBox.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/MstaAction.h"
#include "runtime/links/AdviseSlots.h"
#include "runtime/links/DDELinks.h"

// The pointer is read back as a CObject, so it must have been stored as one. Null, a pane of
// another class and a scroll pane around something else all give null, which the members below
// take as nothing to do.
CDataTable* TableOfPane(void* pane) {
    if (pane == nullptr) return nullptr;
    CObject* object = static_cast<CObject*>(pane);
    if (auto* table = dynamic_cast<CDataTable*>(object)) return table;
    if (auto* scroll = dynamic_cast<CScrollPane*>(object)) return dynamic_cast<CDataTable*>(scroll->panorama);
    return nullptr;
}

void TableDialogView::RefreshPane(void* pane, void* value) {
    CDataTable* t = TableOfPane(pane);
    // Only a table on array 0 that is not global draws from the block's dialog data; for other
    // tables an address in that data matches no cell.
    if (t == nullptr || value == nullptr || t->itsBlock == nullptr || t->arrayNumber != 0 || t->globalArray) return;
    Handle data = t->itsBlock->DataHandle(0);
    if (data == nullptr) return;
    const int32_t cellSize = t->tableKind == kTextGrid ? 16 : 8;
    int32_t row = 0, col = 0;
    // The handle is dereferenced only here, to get the address of the first cell. The cell follows
    // from the distance of `value` to it, the cell size and the column count.
    if (TableCellOfValue(*data + t->dataOffset, value, cellSize, t->numCols, &row, &col)) t->refreshCell(row, col);
}

void TableDialogView::RedrawTable(void* pane) {
    if (CDataTable* t = TableOfPane(pane)) {
        t->DrawCells();
        t->DTPostAdvise();
    }
}

// For a pane without a table the caller gets the state as TablePaneState initialises it.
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

// Gives -1 when the dialog is not open, 0 when the item shows no table and 1 when `selection` was
// filled. The array's order is top, bottom, left, right, unlike the argument order of
// SetItemTableSelection.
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
    // Data cells count from 0 and begin at table cell 2, so table rows 4 to 6 are reported as 2 to
    // 4.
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
    // setSelection takes columns before rows. Top 0, left 1, bottom 3, right 2 becomes columns 3
    // to 4 and rows 2 to 5.
    t->setSelection(left + 2, right + 2, top + 2, bottom + 2, false, true, edit);
    return 1;
}

CKorvanDataTable* TableDialogView::DialogTable(CBlock* block, int16_t item) {
    if (!DialogOpen(block)) return nullptr;
    // A plain CDataTable in the pane gives null here, although TableOfPane finds it.
    return dynamic_cast<CKorvanDataTable*>(TableOfPane(FindItemPane(block, item)));
}

std::vector<CKorvanDataTable*> TableDialogView::Copies(CBlock* block, ConstStr255Param name) {
    std::vector<CKorvanDataTable*> copies;
    ForEachTableOfItem(block, name, [&](CKorvanDataTable* t) { copies.push_back(t); });
    // Without an open dialog no copy can be its pane, so the order of registration stands.
    if (!DialogOpen(block)) return copies;
    // The dialog's pane is the one its window finds by the item number of the scroll
    // pane's view id.
    for (size_t i = 0; i < copies.size(); ++i) {
        CKorvanDataTable* t = copies[i];
        // The item number is the low ten bits of the view id: 0x1405 gives item 5. A table without
        // an enclosure is looked up by its own id.
        const int32_t id = t->enclosure != nullptr ? t->enclosure->viewID : t->viewID;
        // Comparing the pointers tells the dialog's pane from a clone whose id leads to the same
        // item.
        if (TableOfPane(FindItemPane(block, static_cast<int16_t>(id & 0x3FF))) == t) {
            // Moves copy i to the front and keeps the others in order: A, B, C with C in the
            // dialog becomes C, A, B.
            std::rotate(copies.begin(), copies.begin() + static_cast<std::ptrdiff_t>(i),
                        copies.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            break;
        }
    }
    return copies;
}

void TableDialogView::SetItemTableLabels(CBlock* block, ConstStr255Param name, ConstStr255Param text, Boolean corner) {
    for (CKorvanDataTable* t : Copies(block, name)) {
        if (corner) t->SetCornerLabel(text);
        else t->SetLabels(text);
        t->Refresh();
    }
}

void TableDialogView::ScrollItemTable(CBlock* block, ConstStr255Param name, int32_t row, int32_t column) {
    const LongPt position{row, column};   // the table limits it to its rows and columns
    // Each copy gets the same target but applies its own limits, so copies of different size may
    // end at different places.
    for (CKorvanDataTable* t : Copies(block, name)) t->ScrollTo(&position, true);
}

void TableDialogView::SetItemTableRowStart(CBlock* block, ConstStr255Param name, int32_t start) {
    for (CKorvanDataTable* t : Copies(block, name)) {
        t->rowStart = start;
        t->Refresh();
    }
}

void TableDialogView::SetItemTableTabbing(CBlock* block, ConstStr255Param name, Boolean moves) {
    for (CKorvanDataTable* t : Copies(block, name)) t->tabMoves = moves;
}

Boolean TableDialogView::RefreshItemTableCells(CBlock* block, int16_t item, ConstStr255Param name, int32_t top,
                                               int32_t left, int32_t bottom, int32_t right) {
    (void)item;
    const std::vector<CKorvanDataTable*> copies = Copies(block, name);
    for (CKorvanDataTable* t : copies) {
        // Data cells (r, c) are table cells (r + 2, c + 2); cells beyond the table are
        // skipped, so a huge rectangle costs no more than the table.
        const int32_t r1 = std::max<int64_t>(int64_t{top} + 2, 1), r2 = std::min<int64_t>(int64_t{bottom} + 2, t->numRows);
        const int32_t c1 = std::max<int64_t>(int64_t{left} + 2, 1), c2 = std::min<int64_t>(int64_t{right} + 2, t->numCols);
        // A rectangle whose bottom lies above its top, or whose right lies before its left, leaves
        // these loops empty.
        for (int32_t r = r1; r <= r2; ++r)
            for (int32_t c = c1; c <= c2; ++c) t->refreshCell(r, c);
    }
    // One advise for all the copies.
    if (!copies.empty()) copies.front()->DTPostAdvise();
    // True means that a table of the item is open, even when the rectangle touched none of its
    // cells.
    return !copies.empty();
}

int32_t TableDialogView::ItemTableOffset(CBlock* block, int16_t item, ConstStr255Param name, int32_t view,
                                         Boolean rows) {
    CKorvanDataTable* t = nullptr;
    CKorvanDataTable* inDialog = DialogTable(block, item);
    // View 0 asks for the dialog's pane. Any other value takes the first copy that is not that
    // pane; with the dialog closed, this is simply the first open table.
    if (view == 0) {
        t = inDialog;
    } else {
        for (CKorvanDataTable* copy : Copies(block, name))
            if (copy != inDialog) {
                t = copy;
                break;
            }
    }
    // -2 stands for no such table, as an offset of 0 is an ordinary answer.
    if (t == nullptr) return -2;
    return rows ? t->vpos() : t->hpos();
}

Boolean TableDialogView::SetItemTableColumnWidth(CBlock* block, int16_t item, ConstStr255Param name, int32_t column,
                                                 int32_t width, Boolean clones) {
    CKorvanDataTable* inDialog = DialogTable(block, item);
    // The dialog's pane is set here whatever `clones` says, and the loop below leaves it out so
    // that it is not set twice.
    if (inDialog != nullptr) inDialog->SetColumnWidth(column, width);
    if (clones)
        for (CKorvanDataTable* t : Copies(block, name))
            if (t != inDialog) t->SetColumnWidth(column, width);
    // The result tells whether the dialog is open, not whether a width was changed: clones may
    // have been set although it is false.
    return DialogOpen(block);
}

// Works on the edit box that has the keyboard focus, and only if its supervisor is a table in the
// middle of an edit. Edit boxes that belong to something else keep their entry open.
void TableDialogView::StopTableEditing() {
    auto* editor = dynamic_cast<CEditBox*>(gGopher);
    if (editor == nullptr) return;
    if (auto* table = dynamic_cast<CDataTable*>(editor->supervisor); table != nullptr && table->isEditing)
        editor->accept(kEntryDone, 0);
}

bool TableControls::RefreshIfDataTable(CView* panorama) {
    auto* table = dynamic_cast<CDataTable*>(panorama);
    // False tells the caller that the panorama is no data table and nothing was done.
    if (table == nullptr) return false;
    table->refreshBounds();
    return true;
}

namespace {
// Both objects are handed out by reference in InstallTableDialogView, so they are statics that
// last as long as the program.
TableDialogView sTableDialogViewTables;
TableControls sControls;
}  // namespace

Boolean TableDialogView::HasLinks(CBlock* block) { return runtime::HasAdviseList(block); }

void TableDialogView::CheckLink(CBlock* block, ConstStr255Param name) { runtime::checkLinks(block, name); }

void InstallTableDialogView() {
    SetBlockDialogView(sTableDialogViewTables);
    SetShellForControls(sControls);
}
