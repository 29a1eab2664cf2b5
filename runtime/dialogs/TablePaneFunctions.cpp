// runtime/dialogs/TablePaneFunctions.cpp
#include "runtime/dialogs/TablePaneFunctions.h"

#include <algorithm>

#include "model/blocks/BlockDialogView.h"
#include "model/blocks/CBlock.h"
#include "runtime/dialogs/DialogItemLookup.h"
#include "runtime/dialogs/LinkSlots.h"

namespace {

constexpr int16_t kTablePaneFunctionsDataTableItem = 7, kTablePaneFunctionsTextTableItem = 13;
constexpr int32_t kNarrowest = 3;

// The table item of `name` in block `b`, or no item (kind -1) when the name names none.
runtime::DialogItemRef TableItem(CBlock* b, ConstStr255Param name) {
    runtime::DialogItemRef item = runtime::FindDialogItem(b, name);
    // An item of another kind is turned into a missing one by its kind alone; its number stays
    // filled in, so callers must test the kind before using the number.
    if (item.kind != kTablePaneFunctionsDataTableItem && item.kind != kTablePaneFunctionsTextTableItem) item.kind = -1;
    return item;
}

// Shared by the two label functions, which differ only in `corner`. Without a running library
// block it answers 0, the same as success.
int32_t SetLabelsOf(unsigned char* name, unsigned char* text, Boolean corner) {
    CBlock* b = runtime::RunningLibraryBlock();
    if (b == nullptr) return 0;
    if (TableItem(b, name).kind < 0) return 1;
    TheBlockDialogView().SetItemTableLabels(b, name, text, corner);
    return 0;
}

}  // namespace

int32_t SetDataTableLabels(unsigned char* name, unsigned char* text) { return SetLabelsOf(name, text, false); }

int32_t SetDataTableCornerLabel(unsigned char* name, unsigned char* text) { return SetLabelsOf(name, text, true); }

// Takes no block or table name: the view itself finds the edit in progress.
void StopDataTableEditing() { TheBlockDialogView().StopTableEditing(); }

int32_t ScrollDTTo(int32_t block, unsigned char* name, int32_t row, int32_t column) {
    CBlock* b = runtime::LibraryBlock(block);
    if (b == nullptr) return 0;
    if (TableItem(b, name).kind < 0) return 1;
    TheBlockDialogView().ScrollItemTable(b, name, row, column);
    return 0;
}

int32_t GetDTOffset(int32_t block, unsigned char* name, int32_t view, int32_t axis) {
    CBlock* b = runtime::LibraryBlock(block);
    // A missing block answers -2 here, not 0 as in the other functions, because 0 is a possible
    // scroll position.
    if (b == nullptr) return -2;
    const runtime::DialogItemRef item = TableItem(b, name);
    if (item.kind < 0) return -1;
    return TheBlockDialogView().ItemTableOffset(b, item.number, name, view, axis != 0);
}

int32_t SetDTRowStart(int32_t block, unsigned char* name, int32_t start) {
    CBlock* b = runtime::LibraryBlock(block);
    if (b == nullptr) return 0;
    if (TableItem(b, name).kind < 0) return 1;
    TheBlockDialogView().SetItemTableRowStart(b, name, start);
    return 0;
}

int32_t RefreshDatatableCells(int32_t block, unsigned char* name, int32_t top, int32_t left, int32_t bottom,
                              int32_t right) {
    CBlock* b = runtime::LibraryBlock(block);
    if (b == nullptr) return 0;
    // The whole item is kept, not just its kind, because the view needs the item number as well as
    // the name.
    const runtime::DialogItemRef item = TableItem(b, name);
    if (item.kind < 0) return 1;
    // With no pane showing the table the block still tells the programs linked to it.
    if (!TheBlockDialogView().RefreshItemTableCells(b, item.number, name, top, left, bottom, right))
        b->checkLink(name);
    return 0;
}

int32_t SetDTColumnWidth(int32_t block, unsigned char* name, int32_t column, int32_t width, int32_t clones) {
    // The width is tested first, so a width of 2 answers -1 even for a block or table that does
    // not exist.
    if (width < kNarrowest) return -1;
    CBlock* b = runtime::LibraryBlock(block);
    if (b == nullptr) return 0;
    const runtime::DialogItemRef item = TableItem(b, name);
    if (item.kind < 0) return 1;
    // The table counts the row-number column as 1. Columns no table can have are ignored
    // here, before they are narrowed to the 16 bits a width record holds.
    if (column < 0 || column >= INT16_MAX) return 0;
    // The limit above leaves room for this addition: the largest column let through, 32766,
    // becomes 32767, which still fits in 16 bits.
    const int32_t tableColumn = column + 1;
    // Large widths are capped, not refused: 40000 becomes 32767. Without the cap the cast to 16
    // bits below could turn it into a negative width.
    const int32_t pixels = std::min<int32_t>(width, INT16_MAX);
    // The view answers whether it took the width. When it did not, the block stores the width
    // itself, with the same shifted column number, so the setting is not lost.
    if (!TheBlockDialogView().SetItemTableColumnWidth(b, item.number, name, tableColumn, pixels, clones != 0))
        b->SetDTColumnWidth(nullptr, name, static_cast<int16_t>(tableColumn), static_cast<int16_t>(pixels), false);
    return 0;
}

int32_t DisableDTTabbing(int32_t block, unsigned char* name, int32_t disable) {
    CBlock* b = runtime::LibraryBlock(block);
    if (b == nullptr) return 0;
    if (TableItem(b, name).kind < 0) return 1;
    // The view is told whether tabbing is on, so the flag is turned round: `disable` 0 gives true.
    TheBlockDialogView().SetItemTableTabbing(b, name, disable == 0);
    return 0;
}

int32_t DTHasDDELink(int32_t block, unsigned char* name) {
    CBlock* b = runtime::LibraryBlock(block);
    if (b == nullptr) return 0;
    // The name is not checked against the block's tables, so an unknown name answers 0 like a
    // table without a link, and a link on an item of another kind answers 1.
    return runtime::HasLinkNamed(b, name) ? 1 : 0;
}
