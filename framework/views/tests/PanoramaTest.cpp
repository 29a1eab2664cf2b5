// Panoramas: units and scales, scrolling and its link to the scroll pane, automatic
// scrolling, the paging keys, templates and printing page by page.
#include <string>
#include <vector>

#include "framework/views/CPanorama.h"
#include "framework/views/ViewTemplate.h"
#include "ViewTestSupport.h"

namespace {

using namespace viewtest;

// Records what the panorama asks of its scroll pane.
class FakeScroller : public PanoramaScroller {
public:
    void AdjustScrollMax() override { calls.push_back("max"); }
    void Calibrate() override { calls.push_back("calibrate"); }
    void GetSteps(int16_t* h, int16_t* v) override {
        *h = hStep;
        *v = vStep;
    }
    void GetSpans(int16_t* h, int16_t* v) override {
        *h = hSpan;
        *v = vSpan;
    }
    void DoVertScroll(int16_t part) override { calls.push_back("vert " + std::to_string(part)); }
    // One list for every kind of call, so tests can check the order of calls as well as their
    // number.
    std::vector<std::string> calls;
    // The steps and spans differ from each other, so swapping h and v shows up in a result.
    int16_t hStep = 3, vStep = 5, hSpan = 10, vSpan = 8;
};

// Keeps the strip layout that Paginate asks for and hands prepared page areas to PrintPage.
class FakePrinter : public PrinterPages {
public:
    void SetStrips(int16_t h, int16_t v) override {
        hStrips = h;
        vStrips = v;
    }
    void SetAllStripWidths(int16_t w) override { stripWidth = w; }
    void SetAllStripHeights(int16_t h) override { stripHeight = h; }
    // Pages count from 1 but the vector from 0. A page without a prepared area makes at() throw.
    void GetPageArea(int16_t page, LongRect* area) override { *area = areas.at(page - 1); }
    int16_t hStrips = 0, vStrips = 0, stripWidth = 0, stripHeight = 0;
    std::vector<LongRect> areas;
};

class Panoramas : public HeadlessWindow {
protected:
    CPanorama* NewPanorama(int16_t w = 100, int16_t h = 80) {
        CPanorama* p = new CPanorama;
        // The pane lies at h 10, v 20 in the window. Tests that read pixels add these offsets to
        // frame coordinates.
        p->IPanorama(root, root, w, h, 10, 20, sizFIXEDLEFT, sizFIXEDTOP, true, false);
        return p;
    }
};

TEST_F(Panoramas, StartsWithItsFrameAsBoundsAndUnitScales) {
    CPanorama* p = NewPanorama();
    EXPECT_EQ(p->bounds.bottom, 80);
    EXPECT_EQ(p->bounds.right, 100);
    EXPECT_EQ(p->position.h, 0);
    EXPECT_EQ(p->horizScale, 1);
    EXPECT_EQ(p->printClip, clipPAGE);
    int16_t h, v;
    // Without a scroll pane to ask, the steps fall back to one unit each way.
    p->GetSteps(&h, &v);   // no scroll pane
    EXPECT_EQ(h, 1);
    EXPECT_EQ(v, 1);
}

TEST_F(Panoramas, ScalesBelowTwoAreStoredAsOne) {
    CPanorama* p = NewPanorama();
    FakeScroller scroller;
    p->SetScrollPane(&scroller);
    struct Case { int16_t in, stored; };
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{-4, 1}, Case{2, 2}, Case{16, 16}}) {
        p->SetScales(c.in, c.in);
        EXPECT_EQ(p->horizScale, c.stored) << c.in;
        EXPECT_EQ(p->vertScale, c.stored) << c.in;
    }
    // Five cases, five calls: the scroll pane is told even when the stored scale stays at 1.
    EXPECT_EQ(scroller.calls.size(), 5u);
    EXPECT_EQ(scroller.calls.front(), "max");
}

TEST_F(Panoramas, ExtentSpanAndFramePositionAreInUnits) {
    CPanorama* p = NewPanorama(100, 80);
    // The order is top, left, bottom, right: 100 units high from -10, and 200 units wide from 5.
    const LongRect b{-10, 5, 90, 205};
    p->SetBounds(&b);
    p->SetScales(3, 7);
    const LongPt pos{-4, 25};
    p->SetPosition(&pos);
    int32_t h, v;
    p->GetExtent(&h, &v);
    EXPECT_EQ(h, 200);
    EXPECT_EQ(v, 100);
    // The frame position is counted from the corner of the bounds, not from 0, 0: h is 25 - 5 = 20
    // and v is -4 - (-10) = 6.
    p->GetFramePosition(&h, &v);
    EXPECT_EQ(h, 20);
    EXPECT_EQ(v, 6);
    int16_t sh, sv;
    p->GetFrameSpan(&sh, &sv);
    EXPECT_EQ(sh, 33);   // 100 / 3, truncated
    EXPECT_EQ(sv, 11);   // 80 / 7
    // The pixel extent is the extent times the scale: 200 * 3 across and 100 * 7 down.
    p->GetPixelExtent(&h, &v);
    EXPECT_EQ(h, 600);
    EXPECT_EQ(v, 700);
}

TEST_F(Panoramas, ScrollMovesTheFrameOverTheContentAndTellsTheSubpanes) {
    CPanorama* p = NewPanorama(100, 80);
    p->SetScales(2, 4);
    ClickPane* plain = NewPane(p, 10, 10, 5, 5);
    ClickPane* sticky = NewPane(p, 10, 10, 5, 5, sizFIXEDSTICKY, sizFIXEDSTICKY);
    Rect paneBefore;
    p->FrameToWindR(&p->frame, &paneBefore);

    // The amounts are in units, h first. The frame moves in pixels: 3 * 2 = 6 across and 4 * 2 = 8
    // down.
    p->Scroll(3, 2, true);
    EXPECT_EQ(p->frame.left, 6);
    EXPECT_EQ(p->frame.top, 8);
    EXPECT_EQ(p->aperture.left, 6);
    EXPECT_EQ(p->position.h, 3);
    EXPECT_EQ(p->position.v, 2);
    Rect paneAfter;
    p->FrameToWindR(&p->frame, &paneAfter);
    EXPECT_EQ(paneAfter.left, paneBefore.left);   // the pane stays in place in the window
    EXPECT_EQ(paneAfter.top, paneBefore.top);
    // Only the sticky subpane is offset, by the scroll in pixels turned round.
    Rect plainR, stickyR;
    plain->FrameToWindR(&plain->frame, &plainR);
    sticky->FrameToWindR(&sticky->frame, &stickyR);
    EXPECT_EQ(stickyR.left - plainR.left, -6);
    EXPECT_EQ(stickyR.top - plainR.top, -8);
}

TEST_F(Panoramas, ScrollMovesVisiblePixelsOrRedrawsAWholeFrame) {
    CPanorama* p = NewPanorama(100, 80);
    // A black mark at frame (0..10, 0..10), in window (10..20, 20..30).
    p->Prepare();
    Rect mark{0, 0, 10, 10};
    PaintRect(&mark);
    p->Scroll(4, 0, true);   // less than the width: the pixels move 4 to the left
    // The mark now covers pane columns up to 6. Column 5 is still black, while column 7, black
    // before the scroll, must have turned white.
    EXPECT_EQ(Pixel(10 + 5, 25), 0u);
    EXPECT_EQ(Pixel(10 + 7, 25), 0xFFFFFFu);

    WindowPeek w = reinterpret_cast<WindowPeek>(window);
    // Start from an empty update region, so that the box read below holds only what the second
    // scroll invalidates and nothing left from the first.
    SetEmptyRgn(w->updateRgn);
    p->Scroll(100, 0, true);   // exactly the width: the whole pane is invalidated
    const Rect upd = (**w->updateRgn).rgnBBox;
    EXPECT_EQ(upd.right - upd.left, 100);
    EXPECT_EQ(upd.bottom - upd.top, 80);
}

TEST_F(Panoramas, ScrollToLinksTheScrollPane) {
    CPanorama* p = NewPanorama();
    FakeScroller scroller;
    p->SetScrollPane(&scroller);
    // v comes first, so this is 7 down and 9 across. With unit scales the frame's left edge equals
    // position.h.
    const LongPt to{7, 9};
    p->ScrollTo(&to, false);
    EXPECT_EQ(p->position.v, 7);
    EXPECT_EQ(p->position.h, 9);
    EXPECT_EQ(p->frame.left, 9);
    // The scroll range is adjusted before the scroll pane is calibrated to the new position.
    EXPECT_EQ(scroller.calls, (std::vector<std::string>{"max", "calibrate"}));
}

TEST_F(Panoramas, AutoScrollDelaysLessTheFartherTheMouse) {
    struct Case { int32_t distance; uint32_t ticks; };
    // The expected values fit 4 ticks less one for each full 8 pixels, never below 0: 31 gives 4 -
    // 3 = 1, and 32 gives 4 - 4 = 0.
    for (const Case c : {Case{0, 4}, Case{7, 4}, Case{8, 3}, Case{31, 1}, Case{32, 0}, Case{40, 0}, Case{400, 0}})
        EXPECT_EQ(CPanorama::AutoScrollDelay(c.distance), c.ticks) << c.distance;
}

TEST_F(Panoramas, AutoScrollStopsAtTheContentEdges) {
    CPanorama* p = NewPanorama(100, 80);
    // The content is 110 wide and 80 high under a frame of 100 by 80. That leaves 10 units to
    // scroll across and none down.
    const LongRect b{0, 0, 80, 110};
    p->SetBounds(&b);
    FakeScroller scroller;
    // Two steps of 6 would pass the 10 units available, so the second step has to be cut to 4.
    scroller.hStep = 6;
    p->SetScrollPane(&scroller);
    // On the fake clock the ticks spent waiting can be checked exactly: 1000 before the first
    // delay, 1004 after it.
    events::UseFakeClock(1000);

    // At home with the mouse beyond the left edge: nothing to scroll.
    EXPECT_FALSE(p->AutoScroll(LongPt{40, -7}));
    EXPECT_EQ(TickCount(), 1000u);
    EXPECT_EQ(p->position.h, 0);

    // Beyond the right edge by 7: one step, limited by the content's right edge, after 4 ticks.
    EXPECT_TRUE(p->AutoScroll(LongPt{40, 107}));
    EXPECT_EQ(p->position.h, 6);
    EXPECT_EQ(TickCount(), 1004u);
    EXPECT_TRUE(p->AutoScroll(LongPt{40, 200 + 6}));   // 100 beyond the moved frame: no wait
    EXPECT_EQ(p->position.h, 10);                        // only 4 units were left
    EXPECT_EQ(TickCount(), 1004u);
    // The right edge is reached, so even a mouse far outside scrolls nothing and the result is
    // false.
    EXPECT_FALSE(p->AutoScroll(LongPt{40, 300}));
    EXPECT_EQ(p->position.h, 10);
    EXPECT_EQ(scroller.calls.back(), "calibrate");
    // The fake clock is not part of the fixture's setup, so the test that turns it on also turns
    // it off.
    events::UseRealClock();
}

TEST_F(Panoramas, PagingKeysScrollThroughTheScrollPane) {
    CPanorama* p = NewPanorama(100, 80);
    EventRecord event{};
    // Without a scroll pane the paging keys do nothing.
    p->DoKeyDown(0, kKeyEnd, &event);
    EXPECT_EQ(p->position.h, 0);

    const LongRect b{10, 20, 110, 220};   // 200 x 100 units, not starting at 0, 0
    p->SetBounds(&b);
    FakeScroller scroller;
    p->SetScrollPane(&scroller);
    // With unit scales, End goes to extent less span: 200 - 10 = 190 across and 100 - 8 = 92 down.
    // The spans come from the scroll pane.
    p->DoKeyDown(0, kKeyEnd, &event);
    EXPECT_EQ(p->position.h, 200 - 10);   // the size less the span, not the far edge
    EXPECT_EQ(p->position.v, 100 - 8);
    // Home goes to the top left corner of the bounds, here v 10 and h 20, rather than to 0, 0.
    p->DoKeyDown(0, kKeyHome, &event);
    EXPECT_EQ(p->position.h, 20);
    EXPECT_EQ(p->position.v, 10);

    scroller.calls.clear();
    p->DoKeyDown(0, kKeyPageUp, &event);
    p->DoKeyDown(0, kKeyPageDown, &event);
    // The panorama does not page by itself: it passes part 22 for Page Up and 23 for Page Down to
    // DoVertScroll, and has the scroll range adjusted after each.
    EXPECT_EQ(scroller.calls, (std::vector<std::string>{"vert 22", "max", "vert 23", "max"}));
    scroller.calls.clear();
    p->DoKeyDown(0, 117, &event);   // forward delete is not a paging key
    EXPECT_TRUE(scroller.calls.empty());
}

TEST_F(Panoramas, EndKeyNeverGoesBelowZero) {
    CPanorama* p = NewPanorama(100, 80);
    // The content is smaller than the span both ways: 6 - 10 and 4 - 8 are both -4, which must be
    // held at 0.
    const LongRect b{0, 0, 4, 6};
    p->SetBounds(&b);
    FakeScroller scroller;
    p->SetScrollPane(&scroller);
    EventRecord event{};
    p->DoKeyDown(0, kKeyEnd, &event);
    EXPECT_EQ(p->position.h, 0);
    EXPECT_EQ(p->position.v, 0);
}

TEST_F(Panoramas, ResizeKeepsTheFrameOverTheContent) {
    CPanorama* p = NewPanorama(100, 80);
    p->SetScales(2, 2);
    // Each edge moves by its own amount. The width becomes 100 + 20 - 6 = 114 and the height 80 +
    // 10 - 4 = 86. Moving the left edge by 6 and the top by 4 shifts the frame over the content as
    // well, which at 2 pixels per unit makes position 3, 2.
    const Rect delta{4, 6, 10, 20};
    p->ResizeFrame(&delta);
    EXPECT_EQ(p->width, 114);
    EXPECT_EQ(p->height, 86);
    EXPECT_EQ(p->frame.left, 6);
    EXPECT_EQ(p->frame.top, 4);
    EXPECT_EQ(p->frame.right, 120);
    EXPECT_EQ(p->position.h, 3);
    EXPECT_EQ(p->position.v, 2);
}

TEST_F(Panoramas, TemplateGivesBoundsScalesAndPosition) {
    std::vector<unsigned char> t =
        Words({1, 1, 1, 100, 80, 10, 20, 0, 0, 0, 0,            // view and pane
               -5, 2, 300, 400, 3, 4, 7, 9});                   // bounds, scales, position
    CPanorama* p = new CPanorama;
    p->IViewTemp(root, root, reinterpret_cast<Ptr>(t.data()));
    EXPECT_EQ(p->bounds.top, -5);
    EXPECT_EQ(p->bounds.left, 2);
    EXPECT_EQ(p->bounds.bottom, 300);
    EXPECT_EQ(p->bounds.right, 400);
    EXPECT_EQ(p->horizScale, 3);
    EXPECT_EQ(p->vertScale, 4);
    EXPECT_EQ(p->position.v, 7);
    EXPECT_EQ(p->position.h, 9);
    EXPECT_EQ(p->scrollPane, nullptr);
    // The size is in bytes: 11 words for view and pane and 8 for the panorama make 19 words, or 38
    // bytes.
    EXPECT_EQ(p->TemplateSize(), 38);
}

TEST_F(Panoramas, PaginateAsksForOneStripMoreThanTheQuotient) {
    CPanorama* p = NewPanorama(100, 80);
    const LongRect b{0, 0, 250, 1000};   // exactly two pages wide
    p->SetBounds(&b);
    FakePrinter printer;
    // The page width comes before the height. Across, 1000 / 500 = 2 and one more makes 3; down,
    // 250 / 200 truncates to 1 and one more makes 2.
    p->Paginate(&printer, 500, 200);
    EXPECT_EQ(printer.hStrips, 3);
    EXPECT_EQ(printer.vStrips, 2);
    EXPECT_EQ(printer.stripWidth, 500);
    EXPECT_EQ(printer.stripHeight, 200);
}

TEST_F(Panoramas, PrintingScrollsPageByPageAndPutsThePositionBack) {
    CPanorama* p = NewPanorama(100, 80);
    p->SetScales(2, 2);
    const LongRect b{0, 0, 500, 500};
    p->SetBounds(&b);
    const LongPt start{3, 4};
    // The position must differ from the origin, or putting it back after printing could not be
    // told from a reset to 0, 0.
    p->ScrollTo(&start, false);
    FakeScroller scroller;
    p->SetScrollPane(&scroller);

    FakePrinter printer;
    // Page areas are in pixels: this one starts 200 to the right and is exactly one frame in size.
    printer.areas = {LongRect{0, 200, 80, 300}};
    int16_t first = 1, last = 1;
    p->AboutToPrint(&first, &last);
    p->PrintPage(1, 100, 80, &printer);
    EXPECT_EQ(p->position.h, 100);   // 200 pixels at 2 per unit
    EXPECT_EQ(p->position.v, 0);
    // The page area is static, shared by all panes, so a value left behind would outlast this
    // page.
    EXPECT_EQ(CPane::cPageArea.right, 0);   // cleared after the page
    p->DonePrinting();
    EXPECT_EQ(p->position.h, 4);
    EXPECT_EQ(p->position.v, 3);

    // A print that did not move the panorama scrolls nothing afterwards.
    scroller.calls.clear();
    p->AboutToPrint(&first, &last);
    p->DonePrinting();
    // The position never changed, so DonePrinting has nothing to put back. A ScrollTo would have
    // left "max" and "calibrate" in the list.
    EXPECT_TRUE(scroller.calls.empty());
}

}  // namespace
