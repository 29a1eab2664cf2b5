// toolbox/lists/tests/ListsTest.cpp
// Lists on the headless desktop: rows and cells, selection by scripted clicks with and
// without modifiers, double-clicks, scrolling and the cell rectangles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/display/HeadlessDisplay.h"
#include "testsupport/HeadlessDesktop.h"
#include "toolbox/events/Events.h"
#include "toolbox/lists/Lists.h"
#include "toolbox/quickdraw/Screen.h"

namespace {

using testsupport::P;

// A window at (100, 50) global holding a one-column list of 10 rows of 16 pixels, 5 in view,
// with a vertical scroll bar; clicks are scripted in local coordinates.
class ListSession : public testing::Test {
protected:
    void SetUp() override {
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::no);
        Rect bounds{50, 100, 350, 500};
        window = NewWindow(nullptr, &bounds, P("List"), true, documentProc,
                           reinterpret_cast<WindowPtr>(intptr_t{-1}), false, 0);
        SetPort(window);
        Rect view{20, 20, 100, 180};
        ListBounds data{0, 0, 0, 1};
        list = LNew(&view, &data, Point{16, 0}, 0, window, true, false, false, true);
        ASSERT_NE(list, nullptr);
        LAddRow(10, 0, list);
        for (int16_t row = 0; row < 10; ++row) {
            const std::string text = "File " + std::to_string(row);
            LSetCell(text.data(), static_cast<int16_t>(text.size()), Cell{row, 0}, list);
        }
    }
    void TearDown() override {
        LDispose(list);
        testsupport::StopHeadlessDesktop();
    }
    // A click at a local point, held while the mouse moves to `release`; answers LClick.
    Boolean Click(Point at, EventModifiers modifiers = 0, Point release = Point{-1, -1}) {
        if (release.h < 0) release = at;
        display.PostMouseMove(static_cast<int16_t>(at.h + 100), static_cast<int16_t>(at.v + 50));
        display.PostMouseDown(static_cast<int16_t>(at.h + 100), static_cast<int16_t>(at.v + 50), modifiers);
        display.PostMouseMove(static_cast<int16_t>(release.h + 100), static_cast<int16_t>(release.v + 50));
        display.PostMouseUp(static_cast<int16_t>(release.h + 100), static_cast<int16_t>(release.v + 50));
        EventRecord e;
        EXPECT_TRUE(GetNextEvent(mDownMask, &e));
        GlobalToLocal(&e.where);
        return LClick(e.where, e.modifiers, list);
    }
    // The selected rows, in order.
    std::vector<int> Selected() {
        std::vector<int> rows;
        Cell c{0, 0};
        while (LGetSelect(true, &c, list)) {
            rows.push_back(c.v);
            ++c.v;
        }
        return rows;
    }
    Point RowPoint(int row) { return Point{static_cast<int16_t>(20 + 16 * row + 8), 60}; }

    host::HeadlessDisplay& display = host::Headless();
    WindowPtr window = nullptr;
    ListHandle list = nullptr;
};

TEST_F(ListSession, CellsHoldTheirBytesAndFollowInsertedAndDeletedRows) {
    char buffer[32];
    int16_t length = sizeof buffer;
    LGetCell(buffer, &length, Cell{3, 0}, list);
    EXPECT_EQ(std::string(buffer, length), "File 3");
    length = 3;                                   // a short buffer takes what fits
    LGetCell(buffer, &length, Cell{3, 0}, list);
    EXPECT_EQ(std::string(buffer, length), "Fil");
    length = sizeof buffer;
    LGetCell(buffer, &length, Cell{10, 0}, list); // outside the list
    EXPECT_EQ(length, 0);

    EXPECT_EQ(LAddRow(2, 1, list), 1);
    EXPECT_EQ((*list)->dataBounds.bottom, 12);
    length = sizeof buffer;
    LGetCell(buffer, &length, Cell{3, 0}, list);
    EXPECT_EQ(std::string(buffer, length), "File 1");
    LDelRow(3, 0, list);
    length = sizeof buffer;
    LGetCell(buffer, &length, Cell{0, 0}, list);
    EXPECT_EQ(std::string(buffer, length), "File 1");
    EXPECT_EQ(LAddRow(1, 500, list), 9);          // past the end appends
    LDelRow(0, 0, list);
    EXPECT_EQ((*list)->dataBounds.bottom, 0);

    // A column added before the first moves the cells right.
    LAddRow(1, 0, list);
    LSetCell("a", 1, Cell{0, 0}, list);
    EXPECT_EQ(LAddColumn(1, 0, list), 0);
    length = sizeof buffer;
    LGetCell(buffer, &length, Cell{0, 1}, list);
    EXPECT_EQ(std::string(buffer, length), "a");
}

TEST_F(ListSession, ClicksSelectAsTheirModifiersSay) {
    struct Step { const char* what; int row; EventModifiers modifiers; int dragTo; std::vector<int> selected; };
    const std::vector<Step> steps = {
        {"plain click", 1, 0, -1, {1}},
        {"another plain click moves it", 3, 0, -1, {3}},
        {"shift extends from the last click", 1, shiftKey, -1, {1, 2, 3}},
        {"command adds a cell", 4, cmdKey, -1, {1, 2, 3, 4}},
        {"command again removes it", 2, cmdKey, -1, {1, 3, 4}},
        {"a drag follows the mouse", 0, 0, 2, {2}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        events::AdvanceFakeClock(100);            // never a double-click
        const Point release = s.dragTo < 0 ? Point{-1, -1} : RowPoint(s.dragTo);
        EXPECT_FALSE(Click(RowPoint(s.row), s.modifiers, release));
        EXPECT_EQ(Selected(), s.selected);
    }
    EXPECT_EQ(LLastClick(list).v, 2);

    // With lOnlyOne every kind of click leaves one cell.
    (*list)->selFlags = lOnlyOne;
    events::AdvanceFakeClock(100);
    Click(RowPoint(4), shiftKey);
    EXPECT_EQ(Selected(), std::vector<int>{4});
    LSetSelect(true, Cell{1, 0}, list);
    EXPECT_EQ(Selected(), std::vector<int>{1});
}

TEST_F(ListSession, ASecondClickOnTheSameCellInTimeIsADoubleClick) {
    EXPECT_FALSE(Click(RowPoint(2)));
    EXPECT_TRUE(Click(RowPoint(2)));
    EXPECT_FALSE(Click(RowPoint(3)));            // another cell
    events::AdvanceFakeClock(GetDblTime() + 1);
    EXPECT_FALSE(Click(RowPoint(3)));            // too late
    EXPECT_FALSE(Click(Point{200, 300}));         // outside the list changes nothing
    EXPECT_EQ(Selected(), std::vector<int>{3});
}

TEST_F(ListSession, ScrollingMovesTheViewWithinTheData) {
    EXPECT_EQ((*list)->visible.top, 0);
    EXPECT_EQ((*list)->visible.bottom, 5);
    Rect r;
    LRect(&r, Cell{1, 0}, list);
    EXPECT_EQ(r.top, 36);
    EXPECT_EQ(r.bottom, 52);
    EXPECT_EQ(r.right, 180);                      // the width of the view for one column

    LScroll(0, 3, list);
    EXPECT_EQ((*list)->visible.top, 3);
    EXPECT_EQ(GetControlValue((*list)->vScroll), 3);
    LRect(&r, Cell{1, 0}, list);
    EXPECT_EQ(r.top, 20 - 2 * 16);
    LScroll(0, 50, list);                         // pinned at the last full screen
    EXPECT_EQ((*list)->visible.top, 5);
    EXPECT_EQ(GetControlMaximum((*list)->vScroll), 5);
    LScroll(0, -50, list);
    EXPECT_EQ((*list)->visible.top, 0);

    // The scroll bar's down arrow scrolls a row at the press and one more at the release
    // poll; LAutoScroll brings the selection back.
    Click(Point{95, 188});
    EXPECT_EQ((*list)->visible.top, 2);
    LSetSelect(true, Cell{8, 0}, list);
    LAutoScroll(list);
    EXPECT_EQ((*list)->visible.top, 5);
    LScroll(0, -5, list);
    LSetSelect(false, Cell{8, 0}, list);
    LSetSelect(true, Cell{2, 0}, list);
    LAutoScroll(list);                            // already in view
    EXPECT_EQ((*list)->visible.top, 0);

    // A dragged selection past the bottom scrolls the list.
    events::AdvanceFakeClock(100);
    Click(RowPoint(1), 0, Point{120, 60});
    EXPECT_GT((*list)->visible.top, 0);

    LCellSize(Point{40, 160}, list);
    EXPECT_EQ((*list)->visible.bottom - (*list)->visible.top, 2);
    LRect(&r, Cell{10, 0}, list);
    EXPECT_TRUE(EmptyRect(&r));
}

TEST_F(ListSession, SelectedCellsDrawInvertedOnlyWhileActive) {
    LSetSelect(true, Cell{0, 0}, list);
    Rect r;
    LRect(&r, Cell{0, 0}, list);
    // A pixel of the cell's right part, away from its text, on the screen.
    Point p{static_cast<int16_t>(r.top + 2), static_cast<int16_t>(r.right - 3)};
    LocalToGlobal(&p);
    auto pixel = [&] { return ScreenPixels()[p.v * ScreenWidth() + p.h]; };
    const uint32_t selected = pixel();
    LActivate(false, list);
    EXPECT_NE(pixel(), selected);
    EXPECT_EQ((*(*list)->vScroll)->contrlHilite, 255);
    LActivate(true, list);
    EXPECT_EQ(pixel(), selected);
    LSetDrawingMode(false, list);
    LSetSelect(false, Cell{0, 0}, list);
    EXPECT_EQ(pixel(), selected);                 // not drawn while drawing is off
    LSetDrawingMode(true, list);
    EXPECT_NE(pixel(), selected);
}

TEST(ListArguments, BadBoundsMakeNoList) {
    testsupport::StartHeadlessDesktop(testsupport::WithMenus::no);
    Rect bounds{50, 100, 350, 500};
    WindowPtr w = NewWindow(nullptr, &bounds, P("L"), true, documentProc, reinterpret_cast<WindowPtr>(intptr_t{-1}), false, 0);
    Rect view{0, 0, 50, 50};
    ListBounds reversed{0, 0, -1, 1};
    EXPECT_EQ(LNew(&view, &reversed, Point{0, 0}, 0, w, true, false, false, false), nullptr);
    EXPECT_EQ(LNew(&view, nullptr, Point{0, 0}, 0, w, true, false, false, false), nullptr);
    // With a size box the scroll bar stops short of its corner.
    ListBounds data{0, 0, 3, 1};
    ListHandle grow = LNew(&view, &data, Point{0, 0}, 0, w, true, true, false, true);
    ASSERT_NE(grow, nullptr);
    EXPECT_EQ((*(*grow)->vScroll)->contrlRect.bottom, 50 + 1 - 15);
    EXPECT_EQ((*(*grow)->vScroll)->contrlRect.left, 50);
    LDispose(grow);
    // Calls on a null list do nothing.
    Cell c{0, 0};
    EXPECT_FALSE(LGetSelect(true, &c, nullptr));
    LSetCell("x", 1, c, nullptr);
    testsupport::StopHeadlessDesktop();
}

}  // namespace
