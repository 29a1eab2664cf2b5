// Size boxes, the plot's page corner and its zoom, and plain coloured panes.
#include <string>
#include <vector>

#include "framework/views/CBoringPane.h"
#include "framework/views/CCorner.h"
#include "framework/views/CSizeBox.h"
#include "testsupport/Failures.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/utilities/FixedMath.h"
#include "ViewTestSupport.h"

namespace {

using namespace viewtest;

// Headless tests that check pane geometry in window coordinates and drawing pixel by pixel. The
// fixtures build on each other: SizeBoxes adds painting helpers to the shared window, and Corners
// adds a plot, a table and a corner joined as they are in use. PagesPane logs the calls that the
// corner makes and RefreshCounter counts refreshes, so a test can check their order and number.
// Drawing goes through the port's shared state, so the helpers force a fresh Prepare before a pane
// draws.
class SizeBoxes : public HeadlessWindow {
protected:
    // Paints the window black, so that what a pane erases shows.
    void Blacken() {
        // Port, origin and clip are set by hand because the last view drawn may have left its own.
        // The call at the end makes the next view set up the port again instead of relying on what
        // it did earlier.
        MacSetPort(window);
        SetOrigin(0, 0);
        ClipRect(&window->portRect);
        PaintRect(&window->portRect);
        CView::ForceNextPrepare();
    }
    void DrawPane(CPane* p) {
        Rect area = window->portRect;
        CView::ForceNextPrepare();
        Pane_Draw(p, &area);
    }
};

TEST_F(SizeBoxes, SitsInTheEnclosuresBottomRightCornerAndFollowsIt) {
    ClickPane* encl = NewPane(root, 100, 80, 20, 10);
    CSizeBox* box = new CSizeBox;
    box->ISizeBox(encl, encl);
    EXPECT_FALSE(box->smallIcon);
    EXPECT_TRUE(box->wantsClicks);
    Rect r{};
    box->FrameToWindR(&box->frame, &r);
    EXPECT_EQ(r.left, 20 + 100 - 16);
    EXPECT_EQ(r.top, 10 + 80 - 16);
    EXPECT_EQ(r.right - r.left, 16);
    // The fields run top, left, bottom, right, so this moves the right edge by 40 and the bottom
    // by 30. The enclosure becomes 140 by 110, and the box's corner goes from h 104, v 74 to h
    // 144, v 104.
    const Rect grow{0, 0, 30, 40};
    encl->ChangeSize(&grow, false);
    box->FrameToWindR(&box->frame, &r);
    EXPECT_EQ(r.left, 20 + 140 - 16);
    EXPECT_EQ(r.top, 10 + 110 - 16);
}

TEST_F(SizeBoxes, AnInactiveBoxIsAnEmptyFramedSquare) {
    ClickPane* encl = NewPane(root, 100, 80, 20, 10);
    CSizeBox* box = new CSizeBox;
    box->ISizeBox(encl, encl);
    box->Deactivate();
    Blacken();
    DrawPane(box);
    // Window rectangle (74, 104) to (90, 120): a black frame around white.
    const std::vector<std::string> expected = {
        "################",
        "#..............#",
    };
    // Row 74 is solid frame and row 75 shows the sides only. The window was black beforehand, so
    // the white dots prove that the box erases its inside.
    EXPECT_EQ(Picture(104, 74, 16, 2), expected);
    EXPECT_EQ(Picture(104, 89, 16, 1), std::vector<std::string>{"################"});
    EXPECT_EQ(Pixel(112, 82), 0xFFFFFFu);
    EXPECT_EQ(Pixel(103, 82), 0u);   // outside the box: untouched
}

TEST_F(SizeBoxes, ASmallIconBoxDrawsTheFirstIconOrFailsWithoutIt) {
    ClickPane* encl = NewPane(root, 100, 80, 20, 10);
    CSizeBox* box = new CSizeBox;
    box->ISizeBox(encl, encl);
    box->smallIcon = true;
    {
        // An empty resource file stands first here, so the icon lookup finds nothing. The block
        // closes it before the next one is opened.
        ScratchResources none("sizebox-none.rsrc");
        EXPECT_EQ(testsupport::FailureOf([&] { DrawPane(box); }), resNotFound);
    }
    std::vector<int> icons(16, 0);
    icons[0] = 0x8001;                       // item 1: the top row's two end pixels
    icons.insert(icons.end(), 16, 0xFFFF);   // item 2 all black: must not be drawn
    std::vector<unsigned char> bytes;
    // Resource data is big-endian: 0x8001 is stored as the bytes 0x80, 0x01. Each icon is 16
    // words, or 32 bytes, so the second item starts at byte 32.
    for (int w : icons) {
        bytes.push_back(static_cast<unsigned char>(w >> 8));
        bytes.push_back(static_cast<unsigned char>(w & 0xFF));
    }
    {
        ScratchResources icon("sizebox-icon.rsrc");
        icon.Add('SICN', kSizeBoxSICN, bytes);
        DrawPane(box);
        // The second row must stay white: had item 2 been drawn, it would be solid black.
        EXPECT_EQ(Picture(104, 74, 16, 2), (std::vector<std::string>{"#..............#", "................"}));
    }
}

// A plot pane for the corner: records what the corner asks of it.
class PagesPane : public ClickPane, public CornerPages {
public:
    CPane* PagePane() override { return this; }
    int16_t Page() override { return page; }
    void SetPage(int16_t p) override {
        calls.push_back("page " + std::to_string(p));
        page = p;
    }
    void AcceptEdit() override { calls.push_back("accept"); }
    void ChangePage() override { calls.push_back("change"); }
    // Left out of the log, so the expected call lists do not depend on when the font is set.
    void SetPageFont() override {}
    void Refresh() override { calls.push_back("refresh"); }
    int16_t page = 1;
    std::vector<std::string> calls;
};

// Stands for the data selector, which has to be refreshed once per page turn.
class RefreshCounter : public ClickPane {
public:
    void Refresh() override { ++refreshes; }
    int refreshes = 0;
};

class Corners : public SizeBoxes {
protected:
    void SetUp() override {
        SizeBoxes::SetUp();
        plot = new PagesPane;
        plot->IPane(root, root, 300, 200, 10, 10, sizFIXEDLEFT, sizFIXEDTOP);
        table = new RefreshCounter;
        table->IPane(root, root, 50, 50, 320, 10, sizFIXEDLEFT, sizFIXEDTOP);
        corner = new CCorner;
        // At 20 by 20 and offset (0, 180), the corner fills the bottom left of the 200-high plot.
        corner->ICorner(plot, plot, plot, table, 20, 20, 0, 180);
    }
    // A click at a point of the corner's frame.
    void ClickCorner(int16_t h, int16_t v) {
        // Points store v before h, so the arguments are swapped here. The frame point is then
        // turned into window coordinates, which is what DoClick is given.
        LongPt f{v, h};
        Point w{};
        corner->FrameToWind(&f, &w);
        corner->DoClick(w, 0, 0);
    }
    PagesPane* plot = nullptr;
    RefreshCounter* table = nullptr;
    CCorner* corner = nullptr;
};

// The triangle's square is 18 by 18, from (0, 1) to (18, 19), which leaves room for its edge
// inside the 20 by 20 frame. Fixed left and fixed bottom sizing keep it in place when the plot is
// resized.
TEST_F(Corners, KeepsItsTriangleInsideItsFrameAndFollowsTheBottomLeft) {
    EXPECT_EQ(corner->cornerRect.top, 1);
    EXPECT_EQ(corner->cornerRect.left, 0);
    EXPECT_EQ(corner->cornerRect.bottom, 19);
    EXPECT_EQ(corner->cornerRect.right, 18);
    EXPECT_EQ(corner->horizSizing, sizFIXEDLEFT);
    EXPECT_EQ(corner->vertSizing, sizFIXEDBOTTOM);
    EXPECT_FALSE(corner->redrawAllOnResize);
    EXPECT_TRUE(corner->wantsClicks);
}

// The diagonal runs from top left to bottom right: a click with v up to h goes forward, and one
// with v above h goes back. Pages wrap within 1 to 4.
TEST_F(Corners, AClickTurnsThePageForwardOrBelowTheDiagonalBack) {
    struct Case {
        int16_t page, h, v, expected;
    };
    const Case cases[] = {
        {1, 15, 3, 2},
        {4, 15, 3, 1},   // forward from the last page: the first
        {1, 3, 15, 4},   // back from the first page: the last
        {3, 3, 15, 2},
        {2, 9, 9, 3},    // on the diagonal: forward
        {2, 9, 10, 1},   // just below it: back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << c.page << " at " << c.h << "," << c.v);
        plot->page = c.page;
        plot->calls.clear();
        // The counter runs on through the cases, unlike the call log, so the difference is
        // checked.
        const int before = table->refreshes;
        ClickCorner(c.h, c.v);
        EXPECT_EQ(plot->page, c.expected);
        // The order is part of the contract: the edit is accepted while the old page is still set,
        // and the plot is told of the change only after its refresh.
        const std::vector<std::string> expected = {"accept", "page " + std::to_string(c.expected), "refresh",
                                                   "change"};
        EXPECT_EQ(plot->calls, expected);
        EXPECT_EQ(table->refreshes, before + 1);
    }
}

// The selector is optional. Without one, page 1 still turns to page 2.
TEST_F(Corners, ACornerWithoutADataSelectorStillTurns) {
    corner->dataSelector = nullptr;
    ClickCorner(15, 3);
    EXPECT_EQ(plot->page, 2);
}

TEST_F(Corners, DrawsTheUpperRightTriangleOnlyWhenTheAreaMeetsIt) {
    Blacken();
    MacSetPort(window);
    EraseRect(&window->portRect);
    CView::ForceNextPrepare();
    // Draw is called directly, so Prepare has to set the port, origin and clip first.
    corner->Prepare();
    Rect away{0, 200, 10, 210};   // right of the corner: nothing
    corner->Draw(&away);
    Rect w{};
    corner->FrameToWindR(&corner->cornerRect, &w);   // (10, 191) to (28, 209)
    EXPECT_EQ(Pixel(w.right, w.top), 0xFFFFFFu);
    Rect all{0, 0, 20, 20};
    CView::ForceNextPrepare();
    corner->Prepare();
    corner->Draw(&all);
    // The right edge is drawn in column 28, one past the rectangle's inside but still within the
    // frame, which spans columns 10 to 29.
    EXPECT_EQ(Pixel(w.right, w.top), 0u);          // the top-right corner
    EXPECT_EQ(Pixel(w.right, w.bottom - 1), 0u);   // the right edge
    EXPECT_EQ(Pixel(w.left + 5, w.top + 5), 0u);   // the diagonal
    EXPECT_EQ(Pixel(w.left + 2, w.top + 12), 0xFFFFFFu);   // below the diagonal: empty
}

TEST_F(Corners, TheZoomLeavesTheScreenAsItFoundIt) {
    for (int16_t direction : {int16_t{0}, int16_t{1}}) {
        SCOPED_TRACE(direction);
        Blacken();
        MacSetPort(window);
        // The top 150 rows are white and the rest stay black, so the outlines have to be undone
        // over both colours. The compared 220 rows take in both halves.
        Rect half{0, 0, 150, 400};
        EraseRect(&half);
        const std::vector<std::string> before = Picture(0, 0, 320, 220);
        const uint32_t start = TickCount();
        const LongRect from{181, 10, 199, 28}, to{0, 0, 200, 300};
        ZoomCorner(&from, &to, direction);
        EXPECT_EQ(Picture(0, 0, 320, 220), before);
        EXPECT_EQ(TickCount() - start, 16u);   // eight outlines, 2 ticks apart
    }
}

// The result is a + (b - a) * t, with t in 16.16 fixed point, where 0x10000 is 1. For example, 100
// * 2/3 = 66.67 rounds to 67 and 300 * 4/9 = 133.33 rounds to 133; t of 0 and 1 give the ends
// exactly.
TEST(CornerBlend, MixesInFixedPointAndRounds) {
    struct Case {
        int16_t a, b;
        Fixed t;
        int16_t expected;
    };
    const Case cases[] = {
        {0, 100, FixRatio(2, 3), 67},
        {0, 300, FixRatio(4, 9), 133},
        {10, 10, FixRatio(1, 3), 10},
        {-20, 20, FixRatio(1, 2), 0},
        {50, 150, 0, 50},
        {50, 150, 0x10000, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.t);
        EXPECT_EQ(Blend(c.a, c.b, c.t), c.expected);
    }
}

TEST_F(SizeBoxes, ABoringPaneFillsWhatItDrawsWithItsColour) {
    CBoringPane* p = new CBoringPane;
    p->IBoringPane(root, root, RGBColor{0xFFFF, 0, 0});
    EXPECT_EQ(p->width, 2000);
    EXPECT_TRUE(p->wantsClicks);
    // This covers columns 10 to 39 and rows 10 to 29. Column 45 lies inside the 2000-wide pane but
    // outside the area, so it must keep its white.
    Rect area{10, 10, 30, 40};
    CView::ForceNextPrepare();
    p->Prepare();
    p->Draw(&area);
    EXPECT_EQ(Pixel(15, 15), 0xFF0000u);
    EXPECT_EQ(Pixel(45, 15), 0xFFFFFFu);
    RGBColor fore{};
    GetForeColor(&fore);
    EXPECT_EQ(fore.red, 0);   // the foreground colour was given back
}

}  // namespace
