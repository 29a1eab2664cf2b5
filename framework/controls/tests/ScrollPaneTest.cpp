// Scroll panes and scroll bars: unit factors, arrow, page, wheel and thumb scrolls held
// within the content, bars in step with the panorama, and a scripted arrow click.
#include <cstring>
#include <memory>
#include <vector>

#include "framework/controls/CScrollIntercept.h"
#include "framework/controls/CScrollPane.h"
#include "framework/controls/ShellForControls.h"
#include "framework/views/tests/ViewTestSupport.h"
#include "host/display/HeadlessDisplay.h"
#include "testsupport/Failures.h"

namespace {

using namespace viewtest;

// Fixture for the pane tests: SetUp puts the scroll bar's resource and a fake clock in place, and
// NewScrollPane builds the views on the window's root. The tests then call the pane's scroll
// methods directly and compare the panorama's position with the bars' values.
class ScrollPanes : public HeadlessWindow {
protected:
    void SetUp() override {
        HeadlessWindow::SetUp();
        // 'CNTL' 300 as the Control Manager reads it: bounds, value, visible, max, min,
        // procID, refCon (long), empty title.
        std::vector<unsigned char> cntl;
        for (int w : {0, 0, 16, 100, 0, 1, 0, 0, int{scrollBarProc}, 0, 0}) {
            const int16_t v = static_cast<int16_t>(w);
            // The two bytes are copied in the machine's own order, not turned to big-endian.
            const unsigned char* p = reinterpret_cast<const unsigned char*>(&v);
            cntl.insert(cntl.end(), p, p + 2);
        }
        cntl.push_back(0);
        // This must be done before a pane with a bar is initialised: IScrollPane fails when the
        // resource is missing.
        res->Add('CNTL', kScrollBarCNTL, cntl);
        // With a fake clock the ticks spent in a page scroll can be compared exactly. TearDown
        // puts the real clock back so later tests don't inherit this one.
        events::UseFakeClock(100);
    }
    void TearDown() override {
        events::UseRealClock();
        HeadlessWindow::TearDown();
    }
    // A scroll pane of 200 x 150 at (20, 20) with both bars and a panorama filling its
    // interior, over content of the given size in units.
    CScrollPane* NewScrollPane(int32_t hUnits, int32_t vUnits, Boolean horiz = true, Boolean vert = true) {
        CScrollPane* s = new CScrollPane;
        s->IScrollPane(root, root, 200, 150, 20, 20, sizFIXEDLEFT, sizFIXEDTOP, horiz, vert, false);
        pano = new CPanorama;
        // 184 x 134 is what the frame line and two bars leave of 200 x 150: 200 - 1 - 15 and 150 -
        // 1 - 15. The size stays the same when a bar is left out. At a scale of 1 a unit is a
        // pixel, so the spans are 184 and 134 too.
        pano->IPanorama(s, s, 184, 134, 1, 1, sizELASTIC, sizELASTIC, true, false);
        // A LongRect runs top, left, bottom, right, so the vertical count comes first.
        const LongRect b{0, 0, vUnits, hUnits};
        // The bounds are set before the install, so the content's size is known when the pane
        // takes the panorama.
        pano->SetBounds(&b);
        s->InstallPanorama(pano);
        return s;
    }
    // A pointer, so that a test can swap in another resource file. As a member it outlives
    // TearDown.
    std::unique_ptr<ScratchResources> res = std::make_unique<ScratchResources>("scrollpanes.rsrc");
    // The panorama of the latest NewScrollPane call; a second call in the same test replaces it.
    CPanorama* pano = nullptr;
};

// Control values are 16-bit, so long content is counted in larger units: at 4 units a value the
// maximum is 99816 / 4 = 24954, which fits. The step grows to 4 as well, so one arrow click moves
// the bar by a whole value.
TEST_F(ScrollPanes, LongContentGetsAUnitFactorAndALargerStep) {
    CScrollPane* s = NewScrollPane(100000, 500);
    EXPECT_EQ(s->horizUnit, 4);   // 100000 / 32767 + 1
    EXPECT_EQ(s->vertUnit, 1);
    EXPECT_EQ(s->horizStep, 4);
    EXPECT_EQ(s->vertStep, 1);
    EXPECT_EQ(s->horizBar->GetMaxValue(), (100000 - 184) / 4);
    EXPECT_EQ(s->vertBar->GetMaxValue(), 500 - 134);
    s->DoHorizScroll(kPartDownArrow);
    EXPECT_EQ(pano->position.h, 4);
    EXPECT_EQ(s->horizBar->GetValue(), 1);
}

TEST_F(ScrollPanes, ThumbAtTheMaximumShowsExactlyTheContentEnd) {
    // The extra 3 units make the division uneven: 99819 / 4 is 24954, and 24954 x 4 is only 99816,
    // 3 short of the end.
    CScrollPane* s = NewScrollPane(100003, 500);
    const int16_t max = s->horizBar->GetMaxValue();
    // Setting the control moves only the thumb; DoThumbDrag is then told the change in value and
    // moves the panorama.
    SetControlValue(s->horizBar->controlHandle, max);   // as a thumb drag leaves it
    s->DoThumbDrag(max, 0);
    EXPECT_EQ(pano->position.h, 100003 - 184);   // not max x 4
    // Back to the minimum: home exactly.
    SetControlValue(s->horizBar->controlHandle, 0);
    // Multiplying alone would go back 99816 from 99819 and stop at 3, so the minimum needs its own
    // case just as the maximum does.
    s->DoThumbDrag(-max, 0);
    EXPECT_EQ(pano->position.h, 0);
    // In between: the unit factor times the change.
    SetControlValue(s->horizBar->controlHandle, 10);
    s->DoThumbDrag(10, 0);
    EXPECT_EQ(pano->position.h, 40);
}

TEST_F(ScrollPanes, PartsScrollByTheirAmountsWithinTheContent) {
    CScrollPane* s = NewScrollPane(300, 500);
    s->SetSteps(3, 7);
    s->SetOverlaps(10, 20);
    // The cases run in order on one pane, each starting where the last one along its axis ended;
    // expected is a position, not a distance.
    struct Case { int16_t part; Boolean vertical; int32_t expected; uint32_t pause; };
    // Starting at (0, 0); spans 184 x 134; wheel lines 3.
    const Case cases[] = {
        {kPartUpArrow, true, 0, 0},             // at the top: held at 0
        {kPartDownArrow, true, 7, 0},
        {kPartPageDown, true, 7 + 114, 10},     // span - overlap
        {kPartPageUp, true, 7, 10},
        {kPartWheelDown, true, 7 + 21, 0},      // three steps, no pause
        {kPartWheelUp, true, 7, 0},
        {kPartDownArrow, false, 3, 0},
        {kPartPageDown, false, 300 - 184, 10},  // held at size - span
        {kPartDownArrow, false, 300 - 184, 0},  // at the end: nothing
        {kPartWheelDown, false, 300 - 184, 0},  // no wheel horizontally
    };
    for (const Case& c : cases) {
        const uint32_t before = TickCount();
        if (c.vertical) s->DoVertScroll(c.part);
        else s->DoHorizScroll(c.part);
        EXPECT_EQ(c.vertical ? pano->position.v : pano->position.h, c.expected) << "part " << c.part;
        // The pause is in ticks: 10 after a page, none after an arrow or the wheel.
        EXPECT_EQ(TickCount() - before, c.pause) << "part " << c.part;
    }
    EXPECT_EQ(s->vertBar->GetValue(), 7);
    EXPECT_EQ(s->horizBar->GetValue(), 300 - 184);
}

TEST_F(ScrollPanes, PageWithSpanOneAndOverlapOneStillMovesOneUnit) {
    CScrollPane* s = NewScrollPane(300, 500);
    // 134 pixels of height at 134 pixels a unit give a span of 1. Span less overlap would then be
    // 1 - 1 = 0 and paging would never move, so a page is at least one unit.
    pano->SetScales(1, 134);   // one whole unit visible vertically
    s->AdjustScrollMax();
    ASSERT_EQ(s->vertSpan, 1);
    s->SetOverlaps(1, 1);
    s->DoVertScroll(kPartPageDown);
    EXPECT_EQ(pano->position.v, 1);
    s->DoVertScroll(kPartPageUp);
    EXPECT_EQ(pano->position.v, 0);
}

TEST_F(ScrollPanes, PanoramaPagingKeysGoThroughTheScrollPane) {
    CScrollPane* s = NewScrollPane(300, 500);
    s->SetOverlaps(1, 4);
    EventRecord e{};
    pano->DoKeyDown(0, kKeyPageDown, &e);
    // A page is span less vertical overlap: 134 - 4 = 130.
    EXPECT_EQ(pano->position.v, 130);
    pano->DoKeyDown(0, kKeyEnd, &e);
    // End goes to the far corner, so both axes move.
    EXPECT_EQ(pano->position.v, 500 - 134);
    EXPECT_EQ(pano->position.h, 300 - 184);
    EXPECT_EQ(s->vertBar->GetValue(), 500 - 134);
    pano->DoKeyDown(0, kKeyHome, &e);
    EXPECT_EQ(s->vertBar->GetValue(), 0);
}

TEST_F(ScrollPanes, BarsFitThePaneAndItsInterior) {
    CScrollPane* both = NewScrollPane(300, 500);
    // Each bar stops 15 pixels short to leave the corner free for the other one. A lone bar runs
    // the full length, as vertOnly shows below.
    EXPECT_EQ(both->horizBar->width, 200 - 15);
    EXPECT_EQ(both->vertBar->height, 150 - 15);
    LongRect in{};
    both->GetInterior(&in);
    EXPECT_EQ(in.right, 200 - 1 - 15);
    EXPECT_EQ(in.bottom, 150 - 1 - 15);
    CScrollPane* vertOnly = NewScrollPane(300, 500, false, true);
    EXPECT_EQ(vertOnly->horizBar, nullptr);
    EXPECT_EQ(vertOnly->vertBar->height, 150);
    vertOnly->GetInterior(&in);
    EXPECT_EQ(in.bottom, 149);
}

TEST_F(ScrollPanes, MissingScrollBarResourceFails) {
    // The pane is built by hand here because the failure is expected inside IScrollPane itself;
    // asking for one bar is enough to cause it.
    res = std::make_unique<ScratchResources>("empty.rsrc");   // no 'CNTL' 300
    CScrollPane* s = new CScrollPane;
    EXPECT_NE(testsupport::FailureOf([&] {
                  s->IScrollPane(root, root, 200, 150, 20, 20, sizFIXEDLEFT, sizFIXEDTOP, true, false, false);
              }),
              0);
}

TEST_F(ScrollPanes, ClickOnTheDownArrowScrollsAndMovesTheThumb) {
    CScrollPane* s = NewScrollPane(300, 500);
    s->SetSteps(1, 9);
    // The down arrow: the vertical bar's bottom 16 pixels, in window coordinates.
    Rect bar{};
    s->vertBar->FrameToWindR(&s->vertBar->frame, &bar);
    const int16_t h = static_cast<int16_t>((bar.left + bar.right) / 2);
    const int16_t v = static_cast<int16_t>(bar.bottom - 5);
    // Mouse events are posted in screen coordinates, so the content region's corner is added to
    // the window point.
    const Rect content = (**reinterpret_cast<WindowPeek>(window)->contRgn).rgnBBox;
    host::HeadlessDisplay& display = host::Headless();
    display.PostMouseMove(static_cast<int16_t>(content.left + h), static_cast<int16_t>(content.top + v));
    display.PostMouseDown(static_cast<int16_t>(content.left + h), static_cast<int16_t>(content.top + v));
    // The release is queued before DoClick runs, so tracking finds the button let go and ends
    // after a single step.
    display.PostMouseUp(static_cast<int16_t>(content.left + h), static_cast<int16_t>(content.top + v));
    EventRecord e;
    // Takes the press off the queue, as an event loop would before passing on the click.
    ASSERT_TRUE(GetNextEvent(mDownMask, &e));
    LongPt framePt{};
    // DoClick wants the point in the bar's own QuickDraw coordinates, so it goes from window to
    // frame to QuickDraw. Point takes v first.
    s->vertBar->WindToFrame(Point{v, h}, &framePt);
    Point hit{};
    LongToQDPt(&framePt, &hit);
    s->vertBar->DoClick(hit, 0, 0);
    EXPECT_EQ(pano->position.v, 9);
    EXPECT_EQ(s->vertBar->GetValue(), 9);
}

}  // namespace

namespace {

// Records each view it is asked about, so the test can tell which clicks got as far as the shell.
class DataTableShell : public ShellForControls {
public:
    bool RefreshIfDataTable(CView* p) override {
        refreshed.push_back(p);
        return true;
    }
    std::vector<CView*> refreshed;
};

TEST_F(ScrollPanes, InterceptTakesThePanoramaIdAndIgnoresClicksWhileDisabled) {
    DataTableShell shell;
    // The shell is a local object, so ResetShellForControls has to run before the test returns.
    SetShellForControls(shell);
    CScrollIntercept* s = new CScrollIntercept;
    s->IScrollIntercept(root, root, 200, 150, 20, 20, sizFIXEDLEFT, sizFIXEDTOP, true, true, false);
    EXPECT_TRUE(s->printPanoramaOnly);
    EXPECT_EQ(s->horizBar->printClip, clipPAGE);
    CPanorama* p = new CPanorama;
    p->IPanorama(s, s, 184, 134, 1, 1, sizELASTIC, sizELASTIC, true, false);
    // Packs three fields: the index from bit 15 up, the type in bits 10 to 14 and the item in the
    // low ten bits, giving 98304 + 5120 + 17 = 103441.
    const int32_t id = (3 << 15) | (5 << 10) | 17;
    // The ID is set before the install because that is when the pane copies it and splits it into
    // its fields.
    p->SetID(id);
    s->InstallPanorama(p);
    EXPECT_EQ(s->GetID(), id);
    EXPECT_EQ(s->itemIndex, 3);
    EXPECT_EQ(s->itemType, 5);
    EXPECT_EQ(s->dmItem1, 17);
    EXPECT_EQ(s->dmItem2, 0);

    EventRecord e{};
    e.what = mouseDown;
    // The point is inside the panorama, clear of both bars.
    e.where = Point{60, 60};
    s->enabled = false;
    s->DispatchClick(&e);
    EXPECT_TRUE(shell.refreshed.empty());
    s->enabled = true;
    s->DispatchClick(&e);
    // One entry only: the disabled click left none, and the view passed is the panorama, not the
    // pane.
    EXPECT_EQ(shell.refreshed, (std::vector<CView*>{p}));
    ResetShellForControls();
}

}  // namespace
