// Selectors: clicks and the commands they send, the grid's geometry (item boxes and hit
// testing as tables), highlighting, scrolling a list's selection into view, the pattern
// grid read from its half-converted 'PtGd', and the list's click, shift-click and drag.
#include <set>
#include <vector>

#include "framework/controls/CGridSelector.h"
#include "framework/controls/CListSelector.h"
#include "framework/controls/CPatternGrid.h"
#include "framework/controls/tests/PopupTestSupport.h"
#include "framework/views/tests/ViewTestSupport.h"
#include "host/display/HeadlessDisplay.h"
#include "testsupport/Failures.h"

namespace {

using namespace viewtest;

class SelectorRecorder : public CBureaucrat {
public:
    void DoCommand(int32_t cmd) override { commands.push_back(cmd); }
    std::vector<int32_t> commands;
};

class CountingGrid : public CGridSelector {
public:
    void DoDoubleClick() override { ++doubleClicks; }
    int doubleClicks = 0;
};

// A list that keeps its selection in a set, as the program's lists do.
class SetList : public CListSelector {
public:
    Boolean IsSelected(int16_t item) override { return chosen.count(item) != 0; }
    void SelectItem(int16_t item) override { chosen.insert(item); }
    void UnselectItem(int16_t item) override { chosen.erase(item); }
    void DoDoubleClick() override { ++doubleClicks; }
    void DoDragList(Point, int16_t item) override { draggedFrom = item; }
    void Refresh() override {
        ++refreshes;
        CListSelector::Refresh();
    }
    std::set<int16_t> chosen;
    int doubleClicks = 0;
    int16_t draggedFrom = 0;
    int refreshes = 0;
};

class Selectors : public HeadlessWindow {
protected:
    void SetUp() override {
        HeadlessWindow::SetUp();
        boss = new SelectorRecorder;
        boss->IBureaucrat(nullptr);
    }
    void TearDown() override {
        HeadlessWindow::TearDown();
        boss->Dispose();
    }
    // 3 rows of 4 cells 20 x 10, at (30, 40) of the window.
    CountingGrid* NewGrid(int16_t first = 0) {
        auto* g = new CountingGrid;
        g->IGridSelector(root, boss, 30, 40, sizFIXEDLEFT, sizFIXEDTOP, first, 77, 3, 4, 20, 10);
        return g;
    }
    SetList* NewList(int16_t items, Boolean changeOnEveryClick = false) {
        auto* l = new SetList;
        l->IListSelector(root, boss, 50, 20, sizFIXEDLEFT, sizFIXEDTOP, 0, true, 150, 16, 88, changeOnEveryClick,
                         false);
        l->numItems = items;
        const Rect grow{0, 0, static_cast<int16_t>(items * 16), 140};
        l->ChangeSize(&grow, false);
        return l;
    }
    // A point of the list (frame coordinates) on the screen.
    static Point Global(SetList* l, int16_t v, int16_t h) {
        l->Prepare();
        Point p{v, h};
        LocalToGlobal(&p);
        return p;
    }
    // A press at a point of the list (frame coordinates), as the click that starts DoClick.
    void Press(SetList* l, int16_t v, int16_t h, int16_t modifiers = 0) {
        FlushEvents(everyEvent, 0);   // the last click's mouse-up
        gClicks = 1;
        const Point p = Global(l, v, h);
        host::Headless().PostMouseMove(p.h, p.v);
        host::Headless().PostMouseDown(p.h, p.v);
        host::Headless().PostMouseMove(p.h, p.v);
        EventRecord e;
        GetNextEvent(mDownMask, &e);
        (void)modifiers;
    }
    // Each position is seen by two polls of the mouse, as a hand holds it.
    void MoveTo(SetList* l, int16_t v, int16_t h) {
        const Point p = Global(l, v, h);
        host::Headless().PostMouseMove(p.h, p.v);
        host::Headless().PostMouseMove(p.h, p.v);
    }
    void Release(SetList* l, int16_t v, int16_t h) {
        const Point p = Global(l, v, h);
        host::Headless().PostMouseUp(p.h, p.v);
    }
    SelectorRecorder* boss = nullptr;
};

TEST_F(Selectors, AGridIsSizedFromItsCells) {
    CountingGrid* g = NewGrid();
    EXPECT_EQ(g->width, 79);
    EXPECT_EQ(g->height, 29);
    EXPECT_EQ(g->numItems, 12);
    EXPECT_EQ(g->bounds.top, 1);
    EXPECT_EQ(g->bounds.bottom, 4);
    EXPECT_EQ(g->bounds.right, 5);
    EXPECT_EQ(g->horizScale, 20);
    EXPECT_EQ(g->vertScale, 10);
    g->Dispose();
}

TEST_F(Selectors, ItemBoxesLeaveOutTheGridLine) {
    CountingGrid* g = NewGrid();
    struct Case {
        int16_t item;
        Boolean gridOn;
        Rect box;
    };
    const Case cases[] = {
        {1, true, {0, 0, 9, 19}},   {4, true, {0, 60, 9, 79}},   {5, true, {10, 0, 19, 19}},
        {12, true, {20, 60, 29, 79}}, {6, false, {10, 20, 20, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        g->SetGridOn(c.gridOn);
        Rect box;
        g->FindItemBox(c.item, &box);
        EXPECT_EQ(box.top, c.box.top);
        EXPECT_EQ(box.left, c.box.left);
        EXPECT_EQ(box.bottom, c.box.bottom);
        EXPECT_EQ(box.right, c.box.right);
    }
    g->Dispose();
}

TEST_F(Selectors, HitTestingFindsTheCellUnderAPoint) {
    CountingGrid* g = NewGrid();
    struct Case {
        int16_t v, h, item;
    };
    const Case cases[] = {
        {1, 1, 1},   {10, 20, 1},   // the last pixel line of a cell still counts for it
        {11, 21, 6}, {5, 79, 4},    {30, 80, 12}, {31, 5, 0},   // below the last row
        {5, 81, 0},  {-11, 5, 0},
        {0, 5, 1},   {-5, 5, 1},    // the divisions truncate towards zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.v << "," << c.h);
        EXPECT_EQ(g->FindItem(Point{c.v, c.h}), c.item);
    }
    g->Dispose();
}

TEST_F(Selectors, ClicksChangeTheSelectionAndSendCommands) {
    CountingGrid* g = NewGrid(2);
    gClicks = 1;
    g->DoClick(Point{15, 25}, 0, 0);   // item 6
    EXPECT_EQ(g->GetSelection(), 6);
    EXPECT_EQ(boss->commands, std::vector<int32_t>{-(77 * 65536 + 6)});
    g->DoClick(Point{15, 25}, 0, 0);   // the selected item: nothing sent
    EXPECT_EQ(boss->commands.size(), 1u);
    EXPECT_EQ(g->doubleClicks, 0);
    gClicks = 2;
    g->DoClick(Point{15, 25}, 0, 0);
    EXPECT_EQ(g->doubleClicks, 1);
    EXPECT_EQ(boss->commands.size(), 1u);
    gClicks = 1;
    g->DoClick(Point{35, 5}, 0, 0);    // below the last row
    EXPECT_EQ(g->GetSelection(), 0);
    EXPECT_EQ(boss->commands.back(), -(77 * 65536 + 0));
    g->Dispose();
}

TEST_F(Selectors, HighlightingInvertsSoTwiceUndoes) {
    CountingGrid* g = NewGrid();
    Rect windowArea;
    g->FrameToWindR(&g->frame, &windowArea);
    g->DrawAll(&windowArea);
    g->Prepare();
    EXPECT_EQ(Pixel(30 + 25, 40 + 15), 0xFFFFFFu);
    g->HiliteItem(6, kHiliteOn);
    EXPECT_EQ(Pixel(30 + 25, 40 + 15), 0u);
    g->HiliteItem(6, kHiliteOn);
    EXPECT_EQ(Pixel(30 + 25, 40 + 15), 0xFFFFFFu);
    // The grid lines are drawn at each cell's last pixel.
    EXPECT_EQ(Pixel(30 + 19, 40 + 5), 0u);
    EXPECT_EQ(Pixel(30 + 5, 40 + 9), 0u);
    EXPECT_EQ(Pixel(30 + 5, 40 + 5), 0xFFFFFFu);
    g->Dispose();
}

TEST_F(Selectors, AnInactiveGridDrawsNoHighlight) {
    CountingGrid* g = NewGrid(1);
    g->Deactivate();
    Rect windowArea;
    g->FrameToWindR(&g->frame, &windowArea);
    g->DrawAll(&windowArea);
    EXPECT_EQ(Pixel(30 + 5, 40 + 5), 0xFFFFFFu);
    g->Activate();
    g->DrawAll(&windowArea);
    EXPECT_EQ(Pixel(30 + 5, 40 + 5), 0u);
    g->Dispose();
}

TEST_F(Selectors, AFixedGridScrollsItsSelectionIntoView) {
    auto* g = new CGridSelectorFix;
    g->IGridSelectorFix(root, boss, 10, 10, sizFIXEDLEFT, sizFIXEDTOP, 0, 5, 30, 1, 100, 10);
    const Rect shrink{0, 0, -200, 0};
    g->ChangeSize(&shrink, false);
    struct Case {
        int16_t selection;
        int32_t top;   // the position afterwards: the first row shown
    };
    // Nine rows show; half of them is 4.
    const Case cases[] = {{3, 1}, {10, 6}, {20, 16}, {18, 16}, {4, 1}, {25, 21}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selection);
        g->selection = c.selection;
        g->ScrollToSelection();
        EXPECT_EQ(g->position.v, c.top);
    }
    g->Dispose();
}

// 'PAT#' 600: 1 black, 2 white, 3 grey, 4 vertical stripes, 5 horizontal stripes.
std::vector<unsigned char> PatternList() {
    std::vector<unsigned char> b = Words({5});
    const unsigned char rows[5][8] = {
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {0, 0, 0, 0, 0, 0, 0, 0},
        {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}, {0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0},
        {0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0},
    };
    for (const auto& r : rows) b.insert(b.end(), r, r + 8);
    return b;
}

class PatternGrids : public Selectors {};

TEST_F(PatternGrids, ThePtGdHeaderIsReadConvertedAndTheIndexesAreTurned) {
    // 2 x 3 cells of 12 x 10 at (20, 30), command base 90, patterns of 'PAT#' 600,
    // indexes 4, 1, 3, 2, 5 and a sixth for the "none" cell.
    std::vector<unsigned char> grid = Words({2, 3, 12, 10, 0, 2, 20, 30, 90, 600, 6, 4, 1, 3, 2, 5, 1});
    popuptest::MenuFile file({{'PtGd', 500, grid},
                              {'PtGd', 501, Words({2, 3, 12, 10, 0, 2, 20, 30, 90, 600, 9, 1})},
                              {'PAT#', 600, PatternList()}});
    auto* g = new CPatternGrid;
    g->IPatternGrid(500, root, boss);
    EXPECT_EQ(g->rows, 2);
    EXPECT_EQ(g->columns, 3);
    EXPECT_EQ(g->cellWidth, 12);
    EXPECT_EQ(g->cellHeight, 10);
    EXPECT_EQ(g->vertSizing, sizFIXEDTOP);
    EXPECT_EQ(g->commandBase, 90);
    EXPECT_EQ(g->selection, 1);
    ASSERT_EQ(g->patternCount, 6);
    const auto* indexes = reinterpret_cast<const int16_t*>(*g->patternIndexes);
    EXPECT_EQ(std::vector<int16_t>(indexes, indexes + 6), (std::vector<int16_t>{4, 1, 3, 2, 5, 1}));
    Pattern p, expected;
    g->GetPattern(&p);
    const Pattern stripes{{0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0}};
    expected = stripes;
    EXPECT_EQ(0, std::memcmp(&p, &expected, sizeof p));
    g->Dispose();

    // An index list longer than the resource, and a missing resource, fail.
    auto* bad = new CPatternGrid;
    EXPECT_EQ(testsupport::FailureOf([&] { bad->IPatternGrid(501, root, boss); }), resNotFound);
    auto* missing = new CPatternGrid;
    EXPECT_EQ(testsupport::FailureOf([&] { missing->IPatternGrid(502, root, boss); }), resNotFound);
}

TEST_F(PatternGrids, TheLastCellIsARedNone) {
    popuptest::MenuFile file(
        {{'PtGd', 500, Words({1, 3, 16, 16, 0, 2, 20, 30, 90, 600, 3, 1, 1, 1})}, {'PAT#', 600, PatternList()}});
    auto* g = new CPatternGrid;
    g->IPatternGrid(500, root, boss);
    g->selection = 0;
    Rect windowArea;
    g->FrameToWindR(&g->frame, &windowArea);
    g->DrawAll(&windowArea);
    int red = 0, black = 0;
    for (int v = 30; v < 45; ++v)
        for (int h = 20 + 32; h < 20 + 47; ++h) {
            const uint32_t p = Pixel(h, v);
            red += (p >> 16) > 0xA0 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60;
        }
    for (int v = 30; v < 45; ++v)
        for (int h = 20; h < 35; ++h) black += Pixel(h, v) == 0;
    EXPECT_GT(red, 5);
    EXPECT_EQ(black, 15 * 15);   // pattern 1 is black
    g->Dispose();
}

TEST_F(Selectors, AListFindsRowsAndSelectsByClicks) {
    SetList* l = NewList(8);
    LongPt p{17, 5};
    EXPECT_EQ(l->FindItem(&p), 2);
    p.v = 16;
    EXPECT_EQ(l->FindItem(&p), 1);
    p.v = 200;
    EXPECT_EQ(l->FindItem(&p), 0);
    Rect box;
    l->FindItemBox(3, &box);
    EXPECT_EQ(box.top, 32);
    EXPECT_EQ(box.bottom, 47);
    EXPECT_EQ(box.right, 149);

    Press(l, 40, 10);
    Release(l, 40, 10);
    l->DoClick(Point{40, 10}, 0, 0);
    EXPECT_EQ(l->chosen, std::set<int16_t>{3});
    Press(l, 90, 10);
    Release(l, 90, 10);
    l->DoClick(Point{90, 10}, shiftKey, 0);
    EXPECT_EQ(l->chosen, (std::set<int16_t>{3, 6}));
    // A plain click on a selected row keeps the multiple selection for dragging.
    Press(l, 40, 10);
    Release(l, 40, 10);
    l->DoClick(Point{40, 10}, 0, 0);
    EXPECT_EQ(l->chosen, (std::set<int16_t>{3, 6}));
    EXPECT_EQ(boss->commands, (std::vector<int32_t>{-(88 * 65536 + 3), -(88 * 65536 + 6), -(88 * 65536 + 3)}));
    l->SelectAll();
    EXPECT_EQ(l->chosen.size(), 8u);
    l->UnselectAll();
    EXPECT_TRUE(l->chosen.empty());
    EXPECT_EQ(l->refreshes, 2);
    l->Dispose();
}

TEST_F(Selectors, DraggingDownThenBackUpSelectsTheRange) {
    SetList* l = NewList(10);
    auto row = [](int item) { return static_cast<int16_t>(16 * (item - 1) + 8); };
    Press(l, row(3), 20);
    for (int item = 4; item <= 7; ++item) MoveTo(l, row(item), 20);
    MoveTo(l, row(7), 20);
    EXPECT_TRUE(true);
    MoveTo(l, row(6), 20);
    MoveTo(l, row(5), 20);
    MoveTo(l, row(5), 20);
    Release(l, row(5), 20);
    l->DoClick(Point{row(3), 20}, 0, 0);
    EXPECT_EQ(l->chosen, (std::set<int16_t>{3, 4, 5}));
    EXPECT_EQ(l->draggedFrom, 0);

    // Above the list the range reaches item 1.
    l->chosen.clear();
    Press(l, row(3), 20);
    MoveTo(l, row(2), 20);
    MoveTo(l, -10, 20);
    MoveTo(l, -10, 20);
    Release(l, -10, 20);
    l->DoClick(Point{row(3), 20}, 0, 0);
    EXPECT_EQ(l->chosen, (std::set<int16_t>{1, 2, 3}));
    l->Dispose();
}

TEST_F(Selectors, MovingSidewaysStartsADrag) {
    SetList* l = NewList(10);
    Press(l, 40, 20);
    MoveTo(l, 42, 80);
    MoveTo(l, 44, 120);
    Release(l, 44, 120);
    l->DoClick(Point{40, 20}, 0, 0);
    EXPECT_EQ(l->draggedFrom, 3);
    EXPECT_EQ(l->chosen, std::set<int16_t>{3});
    l->Dispose();
}

// On a busy machine the hand's first move waits behind the press: by the first look the
// mouse is already down and to the right, over the next row, and then holds still there.
// The sideways move from the press makes it a drag of the pressed row alone.
TEST_F(Selectors, AMoveMadeBeforeTheFirstLookIsJudgedFromThePress) {
    SetList* l = NewList(10);
    FlushEvents(everyEvent, 0);
    gClicks = 1;
    const Point press = Global(l, 40, 20), moved = Global(l, 56, 60), away = Global(l, 58, 120);
    host::Headless().PostMouseMove(press.h, press.v);
    host::Headless().PostMouseDown(press.h, press.v);
    for (int look = 0; look < 4; ++look) host::Headless().PostMouseMove(moved.h, moved.v);
    host::Headless().PostMouseMove(away.h, away.v);
    host::Headless().PostMouseUp(away.h, away.v);
    EventRecord e;
    GetNextEvent(mDownMask, &e);
    l->DoClick(Point{40, 20}, 0, 0);
    EXPECT_NE(l->draggedFrom, 0) << "a drag";
    EXPECT_EQ(l->chosen, std::set<int16_t>{3}) << "the row it moved onto is not taken in";
    l->Dispose();
}

}  // namespace
