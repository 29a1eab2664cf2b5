// modelwindow/CSelectTask.h
#pragma once
// The mouse task that selects a range of cells of a data table by dragging: the range
// from the cell pressed to the cell under the mouse is highlighted as the mouse moves,
// the table scrolls when the mouse leaves it, and dragging in the title column or the
// title rows selects whole rows or whole columns. Undo gives the table the selection it
// had before, the next undo the dragged one again.
#include "framework/core/CMouseTask.h"
#include "toolbox/MacTypes.h"

// A table's selection: its rows and columns, and whether it is whole rows or columns.
struct CellSelection {
    int32_t firstRow = 0, lastRow = 0, firstColumn = 0, lastColumn = 0;
    Boolean whole = false;
};

// What the task asks of the data table it selects in. The data table implements it.
class CellTable {
public:
    virtual ~CellTable() = default;
    virtual void PrepareTable() = 0;
    virtual int32_t FirstVisibleRow() = 0;
    virtual int32_t FirstVisibleColumn() = 0;
    // The width of columns `from` to `to`, as the table measures its spans.
    virtual int32_t CalcCSpan(int32_t from, int32_t to) = 0;
    virtual int32_t RowTitleWidth() = 0;
    virtual int32_t CalcColumn(int32_t h) = 0;
    virtual int32_t VisibleHeight() = 0;
    virtual int32_t TableWidth() = 0;
    // The box of the cell at visible row `row` and column `column`.
    virtual void FindItemBox(int32_t row, int32_t column, Rect* box) = 0;
    virtual void InvertCells(const Rect* r) = 0;
    virtual CellSelection Selection() = 0;
    // Sets the selection's fields as they stand, drawing nothing.
    virtual void PutSelection(const CellSelection& s) = 0;
    // Selects the span between the two columns and the two rows and shows it.
    virtual void SetSelection(int32_t columnA, int32_t columnB, int32_t rowA, int32_t rowB, Boolean whole,
                              int16_t flag, int16_t show) = 0;
    virtual void RefreshTable() = 0;
    virtual void ScrollAnd(int16_t h, int16_t v) = 0;
};

// The undo name of a cell selection, and the longest highlight drawn.
constexpr int16_t kUndoCellSelection = 30;
constexpr int16_t kHighlightLimit = 32000;

class CSelectTask : public CMouseTask {
    DECLARE_CLASS_INFO(CSelectTask)
public:
    virtual void ISelectTask(int16_t aNameIndex, CellTable* aTable, int16_t aWidth, int16_t aRowHeight,
                             int32_t columns, int32_t rows, int16_t aTitleColumn, int16_t aTitleRows);
    void BeginTracking(LongPt* startPt) override;
    void KeepTracking(LongPt* currPt, LongPt* prevPt, LongPt* startPt) override;
    void EndTracking(LongPt* currPt, LongPt* prevPt, LongPt* startPt) override;
    void Undo() override;

    // The highlight of the range from the anchor to the current cell.
    virtual void hRect(Rect* r);
    // Inverts what differs between the old and the new highlight.
    virtual void mixRect(Rect oldRect, Rect newRect);

    CellTable* table;   // not owned
    int32_t highestColumn, highestRow;
    int16_t rowHeight;
    int16_t titleColumn;
    int16_t titleRows;
    int16_t width;      // given at creation, not used
    int32_t anchorRow, anchorColumn, currentRow, currentColumn;
    CellSelection stored;
    Boolean wholeColumns;

    // Auto-scroll directions of the last tracking step, for the table's scrolling.
    int16_t scrollH = 0, scrollV = 0;

private:
    int32_t ColumnUnder(int32_t h);
    int32_t RowUnder(int32_t v);
    // Moves the current cell to the point, redrawing the difference; answers whether it
    // changed.
    bool Follow(const LongPt& p, bool alsoTitleColumn);
};
