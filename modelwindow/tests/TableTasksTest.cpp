// modelwindow/tests/TableTasksTest.cpp
// The cell-selection task on a table of the test's own: the highlight drawn while
// dragging is exactly the range selected, the table scrolls while the mouse is below it,
// title columns and rows select whole rows and columns, and undo gives back the
// selection from before.
#include <gtest/gtest.h>

#include <vector>

#include "modelwindow/CSelectTask.h"
#include "testsupport/HeadlessDesktop.h"

namespace {

// Drives CSelectTask without a window or mouse: a fake table supplies fixed cell geometry and
// records what the task asks of it, and the tests read that record. CellPoint turns a cell into a
// point, Drag feeds a list of points to the task's tracking calls, and the task answers through
// the table's InvertCells, SetSelection and ScrollAnd. The fixture's table is shared by the tasks
// made within one test, so its selection, pixel map and counters carry over from one task to the
// next.
constexpr int kTitleWidth = 40, kColumnWidth = 50, kRowHeight = 16;
// Side of the square pixel map. The 8 columns end at 390 and the visible rows at 160, so a
// highlight within view fits entirely.
constexpr int kCanvas = 600;

// A table of 8 columns (1 the row titles) and 100 rows, 10 rows visible, which keeps an
// inverted-pixel map of what the task highlights.
class TableTasksTable : public CellTable {
public:
    TableTasksTable() : inverted(kCanvas * kCanvas, false) {}
    void PrepareTable() override {}
    int32_t FirstVisibleRow() override { return top; }
    int32_t FirstVisibleColumn() override { return 0; }
    int32_t CalcCSpan(int32_t, int32_t) override { return 0; }
    int32_t RowTitleWidth() override { return kTitleWidth; }
    // Division truncates toward zero, so an h inside the row titles, such as 20, gives 2 and not
    // 1; h = 115 gives 2 + 75 / 50 = 3.
    int32_t CalcColumn(int32_t h) override { return 2 + (h - kTitleWidth) / kColumnWidth; }
    int32_t VisibleHeight() override { return 10 * kRowHeight; }
    int32_t TableWidth() override { return kTitleWidth + 7 * kColumnWidth; }
    // Answers only the horizontal extent: column 4 spans 140 to 190. The row is ignored and top
    // and bottom stay 0, so vertical positions have to come from the row height given to the task.
    void FindItemBox(int32_t, int32_t column, Rect* box) override {
        box->left = static_cast<int16_t>(column == 1 ? 0 : kTitleWidth + (column - 2) * kColumnWidth);
        box->right = static_cast<int16_t>(box->left + (column == 1 ? kTitleWidth : kColumnWidth));
        box->top = box->bottom = 0;
    }
    // Toggles instead of setting, as screen inversion does: a pixel inverted twice is plain again,
    // so overlapping or missed strips show up in the map. Clipping keeps a rectangle taller than
    // the canvas from writing outside the vector.
    void InvertCells(const Rect* r) override {
        for (int v = std::max<int>(r->top, 0); v < std::min<int>(r->bottom, kCanvas); ++v)
            for (int h = std::max<int>(r->left, 0); h < std::min<int>(r->right, kCanvas); ++h)
                inverted[v * kCanvas + h] = !inverted[v * kCanvas + h];
    }
    CellSelection Selection() override { return selection; }
    void PutSelection(const CellSelection& s) override { selection = s; }
    // The corners may come in either order, as a drag can run up or left, so they are sorted here
    // to keep first <= last.
    void SetSelection(int32_t columnA, int32_t columnB, int32_t rowA, int32_t rowB, Boolean whole, int16_t,
                      int16_t) override {
        selection = CellSelection{std::min(rowA, rowB), std::max(rowA, rowB), std::min(columnA, columnB),
                                  std::max(columnA, columnB), whole};
        ++setCalls;
    }
    void RefreshTable() override { ++refreshes; }
    // Only logs the request. `top` stays as it was, so a mouse held below the table goes on
    // calling for a scroll.
    void ScrollAnd(int16_t h, int16_t v) override { scrolls.push_back({h, v}); }

    // Whether exactly the pixels of `r` are inverted.
    bool OnlyInverted(const Rect& r) const {
        for (int v = 0; v < kCanvas; ++v)
            for (int h = 0; h < kCanvas; ++h) {
                const bool inside = v >= r.top && v < r.bottom && h >= r.left && h < r.right;
                if (inverted[v * kCanvas + h] != inside) return false;
            }
        return true;
    }

    int32_t top = 0;
    std::vector<bool> inverted;
    CellSelection selection{1, 1, 2, 2, false};
    int setCalls = 0, refreshes = 0;
    std::vector<std::pair<int16_t, int16_t>> scrolls;
};

LongPt CellPoint(int32_t row, int32_t column) {
    return LongPt{(row - 1) * kRowHeight + kRowHeight / 2,
                  column == 1 ? kTitleWidth / 2 : kTitleWidth + (column - 2) * kColumnWidth + kColumnWidth / 2};
}

class TableTasks : public testing::Test {
protected:
    void SetUp() override { testsupport::StartHeadlessDesktop(testsupport::WithMenus::no); }
    void TearDown() override { testsupport::StopHeadlessDesktop(); }
    CSelectTask* NewTask(int16_t titleRows = 1) {
        CSelectTask* t = new CSelectTask;
        t->ISelectTask(kUndoCellSelection, &table, 0, kRowHeight, 8, 100, 1, titleRows);
        return t;
    }
    // The drag through `path`, as the pane's tracking loop drives it.
    static void Drag(CSelectTask* t, std::vector<LongPt> path) {
        LongPt start = path.front(), prev = start;
        t->BeginTracking(&start);
        for (size_t i = 1; i + 1 < path.size(); ++i) {
            LongPt cur = path[i];
            t->KeepTracking(&cur, &prev, &start);
            prev = cur;
        }
        LongPt end = path.back();
        t->EndTracking(&end, &prev, &start);
    }
    TableTasksTable table;
};

TEST_F(TableTasks, TheHighlightFollowsTheRangeAndUndoGivesTheOldSelectionBack) {
    CSelectTask* t = NewTask();
    // Grows to row 6, column 5, then shrinks to row 5, column 4, so the highlight has to be both
    // extended and taken back.
    Drag(t, {CellPoint(3, 2), CellPoint(4, 3), CellPoint(6, 5), CellPoint(5, 4), CellPoint(5, 4)});
    EXPECT_EQ(table.selection.firstRow, 3);
    EXPECT_EQ(table.selection.lastRow, 5);
    EXPECT_EQ(table.selection.firstColumn, 2);
    EXPECT_EQ(table.selection.lastColumn, 4);
    EXPECT_FALSE(table.selection.whole);
    Rect shown;
    t->hRect(&shown);
    // The highlight starts one pixel below the top of row 3: 2 * 16 + 1 = 33.
    EXPECT_EQ(shown.top, 2 * kRowHeight + 1);
    EXPECT_EQ(shown.bottom, 5 * kRowHeight);
    EXPECT_EQ(shown.left, kTitleWidth);
    EXPECT_EQ(shown.right, kTitleWidth + 3 * kColumnWidth);
    EXPECT_TRUE(table.OnlyInverted(shown)) << "growing and shrinking left exactly the range highlighted";
    EXPECT_TRUE(table.scrolls.empty());

    t->Undo();
    EXPECT_EQ(table.selection.firstRow, 1);
    EXPECT_EQ(table.selection.firstColumn, 2);
    EXPECT_EQ(table.selection.lastColumn, 2);
    // The drag itself refreshes nothing; the single refresh comes from Undo.
    EXPECT_EQ(table.refreshes, 1);
    t->Redo();
    EXPECT_EQ(table.selection.lastRow, 5);
    EXPECT_EQ(table.selection.lastColumn, 4);
    t->Dispose();
}

TEST_F(TableTasks, BelowTheTableEveryStepScrollsDown) {
    CSelectTask* t = NewTask();
    // LongPt takes v first: 190 lies 30 pixels past the visible height of 160.
    const LongPt below = {10 * kRowHeight + 30, CellPoint(1, 3).h};
    Drag(t, {CellPoint(4, 3), below, below, below, below});
    ASSERT_EQ(table.scrolls.size(), 3u);
    for (const auto& s : table.scrolls) EXPECT_EQ(s, (std::pair<int16_t, int16_t>{0, 1}));
    t->Dispose();
}

TEST_F(TableTasks, TheTitleColumnSelectsWholeRowsAndTheTitleRowWholeColumns) {
    // With no title rows, a press in column 1 selects rows 3 to 4 across the columns without
    // setting `whole`.
    CSelectTask* rows = NewTask(0);
    Drag(rows, {CellPoint(3, 1), CellPoint(4, 1), CellPoint(4, 1)});
    EXPECT_EQ(rows->currentColumn, 8) << "from the title column the range reaches the last column";
    EXPECT_EQ(table.selection.lastColumn, 8);
    EXPECT_FALSE(table.selection.whole);
    rows->Dispose();

    CSelectTask* columns = NewTask(1);
    Drag(columns, {CellPoint(1, 3), CellPoint(1, 4), CellPoint(1, 4)});
    EXPECT_TRUE(columns->wholeColumns);
    EXPECT_TRUE(table.selection.whole);
    Rect shown;
    columns->hRect(&shown);
    EXPECT_EQ(shown.bottom, 100 * kRowHeight) << "the whole columns down to the last row";
    columns->Dispose();
}

TEST_F(TableTasks, AHighlightIsCutAt32000Pixels) {
    CSelectTask* t = new CSelectTask;
    // At 400 pixels a row, row 99 would end at 99 * 400 = 39600, beyond the 32767 a Rect's 16-bit
    // coordinate can hold. The range is set directly, since only hRect's arithmetic is tested.
    t->ISelectTask(kUndoCellSelection, &table, 0, 400, 8, 100, 1, 1);
    t->anchorRow = 2;
    t->currentRow = 99;
    t->anchorColumn = t->currentColumn = 3;
    Rect r;
    t->hRect(&r);
    EXPECT_EQ(r.bottom, 32000);
    t->Dispose();
}

}  // namespace
