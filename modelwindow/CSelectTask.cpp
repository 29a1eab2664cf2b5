// modelwindow/CSelectTask.cpp
#include "modelwindow/CSelectTask.h"

#include <algorithm>

#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Selects a range of table cells by dragging, showing it through inverted cells until the table
// takes it as its selection. The range runs from the anchor cell, fixed by BeginTracking, to the
// current cell, which Follow moves. hRect turns the range into a rectangle, and mixRect inverts
// only what differs between the old and new ones. KeepTracking also scrolls when the mouse leaves
// the table, and Undo exchanges the selection with the one from before the drag.
DEFINE_CLASS_INFO(CSelectTask, CMouseTask)

namespace {

// The pause between two tracking steps, so that auto-scrolling keeps a pace.
constexpr uint32_t kStepTicks = 4;

}  // namespace

void CSelectTask::ISelectTask(int16_t aNameIndex, CellTable* aTable, int16_t aWidth, int16_t aRowHeight,
                              int32_t columns, int32_t rows, int16_t aTitleColumn, int16_t aTitleRows) {
    IMouseTask(aNameIndex);
    table = aTable;
    width = aWidth;
    // RowUnder divides by the row height, so it is kept at 1 or more.
    rowHeight = aRowHeight > 0 ? aRowHeight : 1;
    highestColumn = columns;
    highestRow = rows;
    titleColumn = aTitleColumn;
    titleRows = aTitleRows;
    anchorRow = anchorColumn = currentRow = currentColumn = 0;
    stored = table->Selection();
    wholeColumns = false;
}

int32_t CSelectTask::ColumnUnder(int32_t h) {
    const int32_t x0 = table->CalcCSpan(2, table->FirstVisibleColumn() + 1);
    if (h - x0 < table->RowTitleWidth()) return 1;
    return table->CalcColumn(h);
}

int32_t CSelectTask::RowUnder(int32_t v) {
    // With rows 16 high, v at 40 and FirstVisibleRow at 5, this is 40 / 16 = 2, plus 1, plus 5:
    // row 8. Points below the last row give the last row.
    return std::min(highestRow, v / rowHeight + 1 + table->FirstVisibleRow());
}

void CSelectTask::BeginTracking(LongPt* startPt) {
    table->PrepareTable();
    anchorColumn = std::min(highestColumn, ColumnUnder(startPt->h));
    anchorRow = RowUnder(startPt->v);
    currentRow = anchorRow;
    // Starting in the title column selects entire rows, so the range reaches to the highest column
    // at once.
    currentColumn = anchorColumn == titleColumn ? highestColumn : anchorColumn;
    // A start in the title rows selects whole columns.
    wholeColumns = anchorRow - table->FirstVisibleRow() <= titleRows;
    Rect r;
    hRect(&r);
    table->InvertCells(&r);
}

bool CSelectTask::Follow(const LongPt& p, bool alsoTitleColumn) {
    const int32_t row = RowUnder(p.v);
    int32_t column = ColumnUnder(p.h);
    if (column > highestColumn || anchorColumn == titleColumn || (alsoTitleColumn && column == titleColumn))
        column = highestColumn;
    if (row == currentRow && column == currentColumn) return false;
    Rect before, after;
    // hRect works from the current cell, so the old rectangle must be taken before the cell
    // changes.
    hRect(&before);
    currentRow = row;
    currentColumn = column;
    hRect(&after);
    mixRect(before, after);
    return true;
}

void CSelectTask::KeepTracking(LongPt* currPt, LongPt*, LongPt*) {
    table->PrepareTable();
    uint32_t ticks;
    Delay(kStepTicks, &ticks);
    const int32_t x0 = table->CalcCSpan(2, table->FirstVisibleColumn() + 1);
    const int32_t row = RowUnder(currPt->v);
    const int32_t column = ColumnUnder(currPt->h);
    scrollV = currPt->v > table->VisibleHeight() ? 1 : (currPt->v < 1 && row > 1 ? -1 : 0);
    scrollH = currPt->h > x0 + table->TableWidth() ? 1 : (currPt->h < x0 + 1 && column > 1 ? -1 : 0);
    Follow(*currPt, false);
    if (scrollV == 0 && scrollH == 0) return;
    // The table gets the range before it scrolls. Min and max put it in order when the drag goes
    // backwards: anchor row 7 and current row 3 give rows 3 to 7.
    CellSelection s;
    s.firstRow = std::min(anchorRow, currentRow);
    s.lastRow = std::max(anchorRow, currentRow);
    s.firstColumn = std::min(anchorColumn, currentColumn);
    s.lastColumn = std::max(anchorColumn, currentColumn);
    s.whole = table->Selection().whole;
    table->PutSelection(s);
    if (wholeColumns) table->SetSelection(anchorColumn, currentColumn, anchorRow, currentRow, true, 0, 0);
    table->ScrollAnd(scrollH, scrollV);
}

void CSelectTask::EndTracking(LongPt* currPt, LongPt*, LongPt*) {
    table->PrepareTable();
    // Ending in the title rows selects whole columns too, even if the drag began among the cells.
    if (RowUnder(currPt->v) - table->FirstVisibleRow() <= titleRows) wholeColumns = true;
    Follow(*currPt, wholeColumns);
    table->SetSelection(anchorColumn, currentColumn, anchorRow, currentRow, wholeColumns, 0, 1);
}

void CSelectTask::hRect(Rect* r) {
    const int32_t top = table->FirstVisibleRow();
    int32_t lo = std::min(anchorRow, currentRow) - top, hi = std::max(anchorRow, currentRow) - top;
    const int32_t loColumn = std::min(anchorColumn, currentColumn), hiColumn = std::max(anchorColumn, currentColumn);
    int32_t rTop;
    if (lo > titleRows) {
        // Rows are relative to the scroll position here. With rows 16 high and one title row, rows
        // 3 to 5 give a top of 33 and a bottom of 80.
        rTop = (lo - 1) * rowHeight + 1;
    } else {
        rTop = (titleRows - 1) * rowHeight + 1;
        // Only a range that truly includes a title row extends to the last row. One that merely
        // starts above the visible part is cut at the top.
        if (lo + top <= titleRows) hi = highestRow - top;   // whole columns
    }
    const int32_t bottom = std::min<int32_t>(hi * rowHeight, kHighlightLimit);
    Rect leftBox, rightBox;
    table->FindItemBox(lo, loColumn, &leftBox);
    table->FindItemBox(lo, hiColumn, &rightBox);
    // Clamped before the value is narrowed to the 16-bit fields of a Rect.
    r->top = static_cast<int16_t>(std::clamp<int32_t>(rTop, -kHighlightLimit, kHighlightLimit));
    r->bottom = static_cast<int16_t>(bottom);
    r->left = leftBox.left < 0 ? 1 : leftBox.left;
    r->right = rightBox.right;
}

void CSelectTask::mixRect(Rect o, Rect n) {
    Rect rows = o, columns = o;
    // The rows that came or went: between the top edges, or else the bottom edges.
    if (o.top != n.top && o.top > rowHeight && n.top > rowHeight) {
        rows.top = std::min(o.top, n.top);
        rows.bottom = std::max(o.top, n.top);
    } else {
        rows.top = std::min(o.bottom, n.bottom);
        rows.bottom = std::max(o.bottom, n.bottom);
    }
    // The columns that came or went: between the left edges, or else the right edges.
    if (o.left != n.left) {
        columns.left = std::min(o.left, n.left);
        columns.right = std::max(o.left, n.left);
    } else {
        columns.left = std::min(o.right, n.right);
        columns.right = std::max(o.right, n.right);
    }
    rows.left = o.left;
    rows.right = o.right;
    columns.top = o.top;
    columns.bottom = o.bottom;
    // The corner is where both strips meet. When the range grows, neither strip covers it, so it
    // is inverted once. When the range shrinks in both directions, both strips cover it and cancel
    // out, and this third inversion leaves it changed as it should be.
    const Rect corner = {rows.top, columns.left, rows.bottom, columns.right};
    for (const Rect& r : {rows, columns, corner})
        if (r.bottom > r.top && r.right > r.left) table->InvertCells(&r);
}

void CSelectTask::Undo() {
    const CellSelection present = table->Selection();
    table->SetSelection(stored.firstColumn, stored.lastColumn, stored.firstRow, stored.lastRow, stored.whole, 0, 1);
    table->RefreshTable();
    // Keeping the replaced range lets the next Undo bring it back.
    stored = present;
    stored.whole = false;
    CMouseTask::Undo();
}
