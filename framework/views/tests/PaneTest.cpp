// Views and panes: geometry and sizing, coordinate conversions, click routing and
// counting, the view tree, activation and templates.
#include "framework/core/CMouseTask.h"
#include "framework/core/Failure.h"
#include "framework/views/CBorder.h"
#include "framework/views/CScaleEnvirons.h"
#include "framework/views/ViewTemplate.h"
#include "ViewTestSupport.h"

namespace {

using namespace viewtest;

class Panes : public HeadlessWindow {};

Rect WindowRectOf(CPane* p) {
    Rect r;
    p->FrameToWindR(&p->frame, &r);
    return r;
}

TEST_F(Panes, SizingOptionsActOnlyInTheirDirection) {
    struct Case { SizingOption h, v; Rect expected; };
    // The pane starts at (top 20, left 10, bottom 70, right 110); the enclosure's edges
    // move by top 1, left 2, bottom 3, right 4.
    const Case cases[] = {
        {sizFIXEDLEFT, sizFIXEDTOP, {21, 12, 71, 112}},
        {sizFIXEDRIGHT, sizFIXEDBOTTOM, {23, 14, 73, 114}},
        {sizFIXEDTOP, sizFIXEDLEFT, {20, 10, 70, 110}},          // options of the other direction
        {sizFIXEDBOTTOM, sizFIXEDRIGHT, {20, 10, 70, 110}},
        {sizFIXEDSTICKY, sizFIXEDSTICKY, {20, 10, 70, 110}},
        {sizELASTIC, sizELASTIC, {21, 12, 73, 114}},
    };
    const Rect delta{1, 2, 3, 4};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "options " << int(c.h) << ", " << int(c.v));
        ClickPane* p = NewPane(root, 100, 50, 10, 20, c.h, c.v);
        p->AdjustToEnclosure(&delta);
        const Rect r = WindowRectOf(p);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.bottom, c.expected.bottom);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(p->frame.left, 0);   // a plain pane's frame starts at 0, 0
        p->Dispose();
    }
}

TEST_F(Panes, StickyPanesStayPutWhenTheEnclosureScrolls) {
    ClickPane* sticky = NewPane(root, 20, 20, 30, 30, sizFIXEDSTICKY, sizFIXEDTOP);
    sticky->EnclosureScrolled(5, 7);   // only the horizontal amount counts
    EXPECT_EQ(WindowRectOf(sticky).left, 25);
    EXPECT_EQ(WindowRectOf(sticky).top, 30);
}

TEST_F(Panes, LongCoordinatesKeepDrawingWithinSixteenBits) {
    struct Case { int32_t origin, reduced; };
    const Case cases[] = {{-8193, -1}, {8192, 0}, {8191, 8191}, {-8191, -8191}, {20000, 3616}, {-20000, -3616}};
    for (const Case& c : cases) EXPECT_EQ(CPane::ReducedOrigin(c.origin), c.reduced) << c.origin;

    ClickPane* p = NewPane(root, 100, 50, 0, 0);
    p->horizOrigin = -40000;    // the content lies 40000 pixels to the right of the window's left edge
    p->vertOrigin = 0;
    const LongPt corner{0, 0};
    Point w;
    p->FrameToWind(&corner, &w);
    EXPECT_EQ(w.h, static_cast<int16_t>(40000));   // wraps to -25536
    const LongRect r{0, 0, 10, 10};
    Rect wr;
    p->FrameToWindR(&r, &wr);
    EXPECT_EQ(wr.left, 32767);                     // clamps
    EXPECT_EQ(wr.right, 32767);
    EXPECT_FALSE(p->ReallyVisible());              // beyond 16 bits: neither drawn nor invalidated

    // With long coordinates the port's origin is the reduced one, and QuickDraw
    // coordinates are the frame's less what was reduced away.
    p->horizOrigin = 20000;
    p->UseLongCoordinates(true);
    p->Prepare();
    EXPECT_EQ(window->portRect.left, 3616);
    const LongPt far{50, 20010};
    Point qd;
    p->FrameToQD(&far, &qd);
    EXPECT_EQ(qd.h, 20010 - (20000 - 3616));
    LongPt back;
    p->QDToFrame(qd, &back);
    EXPECT_EQ(back.h, 20010);
    EXPECT_EQ(back.v, 50);
}

TEST_F(Panes, ContainsLeavesOutTheRightAndBottomEdges) {
    ClickPane* p = NewPane(root, 10, 10, 20, 20);
    EXPECT_TRUE(p->Contains(Point{20, 20}));
    EXPECT_TRUE(p->Contains(Point{29, 29}));
    EXPECT_FALSE(p->Contains(Point{20, 30}));   // v 20, h 30
    EXPECT_FALSE(p->Contains(Point{30, 20}));
}

TEST_F(Panes, CenteringTruncatesTowardZero) {
    ClickPane* outer = NewPane(root, 10, 10, 50, 50);   // free space -3 in each direction
    ClickPane* p = NewPane(outer, 13, 13, 50, 50);
    p->CenterWithinEnclosure(true, true);
    EXPECT_EQ(WindowRectOf(p).left, 49);   // -3 / 2 = -1
    EXPECT_EQ(WindowRectOf(p).top, 49);
}

EventRecord MouseDown(int16_t h, int16_t v, uint32_t when) {
    EventRecord e{};
    e.what = mouseDown;
    e.where = Point{v, h};
    e.when = when;
    return e;
}

TEST_F(Panes, AClickReachesTheFrontmostVisibleSubviewThatWantsIt) {
    ClickPane* back = NewPane(root, 100, 100, 10, 10);
    ClickPane* front = NewPane(root, 100, 100, 50, 50);
    EventRecord e = MouseDown(60, 70, 1000);
    root->DispatchClick(&e);
    EXPECT_EQ(front->clicks, 1);
    EXPECT_EQ(back->clicks, 0);
    EXPECT_EQ(front->lastHit.h, 10);   // in the pane's frame coordinates
    EXPECT_EQ(front->lastHit.v, 20);

    front->Hide();
    root->DispatchClick(&e);
    EXPECT_EQ(back->clicks, 1);

    // A visible view that takes no clicks keeps them from those behind: the enclosure takes it.
    ClickPane* glass = NewPane(root, 100, 100, 40, 40);
    glass->SetWantsClicks(false);
    root->DispatchClick(&e);
    EXPECT_EQ(back->clicks, 1);
    EXPECT_EQ(glass->clicks, 0);
    EXPECT_EQ(root->clicks, 1);
}

// A gopher that will not resign.
class Stubborn : public CBureaucrat {
public:
    Boolean BecomeGopher(Boolean becoming) override { return becoming ? CBureaucrat::BecomeGopher(true) : false; }
};

TEST_F(Panes, AClickOnAWouldBeGopherIsDroppedWhenTheGopherRefusesToResign) {
    Stubborn* gopher = new Stubborn;
    gopher->IBureaucrat(nullptr);
    gopher->BecomeGopher(true);
    ClickPane* p = NewPane(root, 50, 50, 0, 0);
    p->SetCanBeGopher(true);
    EventRecord e = MouseDown(5, 5, 1000);
    root->DispatchClick(&e);
    EXPECT_EQ(p->clicks, 0);
    gGopher = nullptr;
    gopher->Dispose();
}

TEST_F(Panes, ClicksCountWithinTheDoubleClickTimeAndDistance) {
    ClickPane* a = NewPane(root, 100, 100, 0, 0);
    ClickPane* b = NewPane(root, 100, 100, 200, 0);
    const uint32_t dbl = GetDblTime();
    struct Case { const char* what; CView* view; int16_t h, v; uint32_t after; int16_t clicks; };
    const Case cases[] = {
        {"near and soon", a, 12, 11, dbl - 1, 2},
        {"and once more", a, 10, 10, 1, 3},
        {"too late", a, 10, 10, dbl, 1},
        {"too far", a, 30, 10, 1, 1},
        {"another view", b, 210, 10, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The switchboard's record of the previous click: down at (10, 10) on `a`, up at 1000.
        gLastViewHit = a;
        gClicks = c.clicks == 3 ? 2 : 1;
        gLastMouseDown = MouseDown(10, 10, 990);
        gLastMouseUp.when = 1000;
        EventRecord e = MouseDown(c.h, c.v, 1000 + c.after);
        root->DispatchClick(&e);
        EXPECT_EQ(gClicks, c.clicks);
        EXPECT_EQ(gLastViewHit, c.view);
    }
}

Boolean IsPane(CView* v, void*) { return member(v, CPane); }

// A task that moves its start point, as a resize task puts it on the corner it drags, and
// keeps where tracking ended.
class CornerTask : public CMouseTask {
public:
    void BeginTracking(LongPt* startPt) override {
        startPt->h += 5;
        startPt->v += 3;
    }
    void EndTracking(LongPt* currPt, LongPt*, LongPt*) override { end = *currPt; }
    LongPt end{-1, -1};
};

// A click let go before tracking saw the button down (its release already taken) ends
// where the mouse was pressed, given as the mouse gives points, not as the task moved it.
TEST_F(Panes, AClickLetGoBeforeTrackingEndsWhereItWasPressed) {
    ClickPane* p = NewPane(root, 200, 100, 0, 0, sizFIXEDLEFT, sizFIXEDTOP);
    CornerTask task;
    task.IMouseTask(1);
    const LongPt pressed{30, 40};
    const LongRect pin{0, 0, 100, 200};
    p->TrackMouse(&task, &pressed, &pin);
    EXPECT_EQ(task.end.v, 30);
    EXPECT_EQ(task.end.h, 40);
}

TEST_F(Panes, TheTreeIsSearchedDepthFirstFromTheViewItself) {
    ClickPane* first = NewPane(root, 100, 100, 0, 0);
    ClickPane* inner = NewPane(first, 10, 10, 0, 0);
    ClickPane* second = NewPane(root, 100, 100, 0, 0);
    first->SetID(7);
    inner->SetID(9);
    second->SetID(9);
    EXPECT_EQ(root->FindViewByID(9), inner);     // pre-order: first's subview before second
    EXPECT_EQ(first->FindViewByID(7), first);
    EXPECT_EQ(root->MatchView(IsPane, nullptr), first);
    EXPECT_EQ(root->FindViewByID(99), nullptr);

    inner->SetIndexTypeDMItems(5, 14, 2, 3);
    inner->SetIndexTypeDMItems(-1, -1, -1, -1);   // changes nothing
    EXPECT_EQ(inner->itemIndex, 5);
    EXPECT_EQ(inner->itemType, 14);
    EXPECT_EQ(inner->dmItem1, 2);
    EXPECT_EQ(inner->dmItem2, 3);

    // Disposing a view disposes its subviews and clears the globals that name it.
    inner->Prepare();
    gLastViewHit = inner;
    first->Dispose();
    EXPECT_EQ(CView::cPreparedView, nullptr);
    EXPECT_EQ(gLastViewHit, nullptr);
    EXPECT_EQ(root->FindViewByID(9), second);
}

TEST_F(Panes, ReactivationRestoresExactlyTheSubviewsThatWereActive) {
    ClickPane* encl = NewPane(root, 100, 100, 0, 0);
    ClickPane* on = NewPane(encl, 10, 10, 0, 0);
    ClickPane* off = NewPane(encl, 10, 10, 20, 0);
    off->active = false;
    encl->Deactivate();
    EXPECT_FALSE(on->IsActive());
    EXPECT_TRUE(on->active);         // to come back with its enclosure
    encl->Activate();
    EXPECT_TRUE(on->IsActive());
    EXPECT_FALSE(off->IsActive());
}

TEST_F(Panes, PreparingIsCachedUntilSomethingChangesThePort) {
    ClickPane* p = NewPane(root, 50, 40, 30, 20);
    p->Prepare();
    EXPECT_EQ(CView::cPreparedView, p);
    EXPECT_EQ(window->portRect.left, -30);   // frame 0, 0 lies at window 30, 20
    EXPECT_EQ(window->portRect.top, -20);
    SetOrigin(0, 0);                         // someone else moves the port ...
    p->Prepare();                            // ... without telling: the cache holds
    EXPECT_EQ(window->portRect.left, 0);
    CView::ForceNextPrepare();
    p->Prepare();
    EXPECT_EQ(window->portRect.left, -30);
    p->Hide();
    EXPECT_EQ(CView::cPreparedView, nullptr);
}

TEST_F(Panes, RefreshInvalidatesTheApertureInWindowCoordinates) {
    ClickPane* p = NewPane(root, 50, 40, 30, 20);
    ValidRect(&window->portRect);
    CView::ForceNextPrepare();
    p->Refresh();
    const Rect box = (**reinterpret_cast<WindowPeek>(window)->updateRgn).rgnBBox;
    const Rect content = (**reinterpret_cast<WindowPeek>(window)->contRgn).rgnBBox;
    EXPECT_EQ(box.left - content.left, 30);
    EXPECT_EQ(box.top - content.top, 20);
    EXPECT_EQ(box.right - box.left, 50);
    EXPECT_EQ(box.bottom - box.top, 40);
}

TEST_F(Panes, TemplatesAreReadFromTheirStoredBytes) {
    ScratchResources program("view-templates.rsrc");
    // visible, active, wants clicks; width, height, h, v; sizing h, v (first byte);
    // redraw all; print clip (first byte); thickness, drop shadow.
    program.Add('Bord', 300, Words({1, 0, 1, 120, 80, -5, 300, 0x0500, 0x0300, 0, 0x0200, 3, 4}));
    program.Add('Bord', 301, Words({1, 1, 1, 120}));   // cut short
    CBorder* b = new CBorder;
    b->IViewRes('Bord', 300, root, root);
    EXPECT_TRUE(b->visible);
    EXPECT_FALSE(b->active);
    EXPECT_TRUE(b->wantsClicks);
    EXPECT_EQ(b->width, 120);
    EXPECT_EQ(b->height, 80);
    EXPECT_EQ(b->horizEncl, -5);
    EXPECT_EQ(b->vertEncl, 300);
    EXPECT_EQ(b->horizSizing, sizELASTIC);
    EXPECT_EQ(b->vertSizing, sizFIXEDBOTTOM);
    EXPECT_FALSE(b->redrawAllOnResize);
    EXPECT_EQ(b->printClip, clipPAGE);
    EXPECT_EQ(b->thickness, 3);
    EXPECT_EQ(b->dropShadow, 4);
    LongRect interior;
    b->GetInterior(&interior);
    EXPECT_EQ(interior.left, 3);
    EXPECT_EQ(interior.right, 120 - 3 - 4);

    CBorder* shortOne = new CBorder;
    int16_t error = 0;
    TRY {
        shortOne->IViewRes('Bord', 301, root, root);
    } CATCH {
        error = gLastError;
        NO_PROPAGATE;
    } ENDTRY
    EXPECT_EQ(error, mapReadErr);
    TRY {
        shortOne->IViewRes('Bord', 302, root, root);
    } CATCH {
        error = gLastError;
        NO_PROPAGATE;
    } ENDTRY
    EXPECT_EQ(error, resNotFound);
    shortOne->Dispose();
}

TEST_F(Panes, LongRectanglesDrawInThePreparedPane) {
    ClickPane* p = NewPane(root, 50, 40, 30, 20);
    p->Prepare();
    const LongRect r{2, 3, 6, 9};
    LFillRect(&r, gCarbonBlack);
    EXPECT_EQ(Pixel(30 + 3, 20 + 2), 0u);
    EXPECT_EQ(Pixel(30 + 8, 20 + 5), 0u);
    EXPECT_EQ(Pixel(30 + 9, 20 + 5), 0xFFFFFFu);
    LInvertRect(&r);
    EXPECT_EQ(Pixel(30 + 3, 20 + 2), 0xFFFFFFu);
    LFrameRect(&r);
    EXPECT_EQ(Pixel(30 + 3, 20 + 2), 0u);
    EXPECT_EQ(Pixel(30 + 4, 20 + 3), 0xFFFFFFu);
    LFillRect(&r, gCarbonBlack);
    LEraseRect(&r);
    EXPECT_EQ(Pixel(30 + 4, 20 + 3), 0xFFFFFFu);
}

// The zoom environment puts its scale in effect at every Prepare, none while the pane
// prints; a new scale redraws the pane and takes effect at the next Prepare.
TEST_F(Panes, AScaleEnvironmentPutsItsScaleInEffectExceptWhilePrinting) {
    ClickPane* p = NewPane(root, 50, 40, 30, 20);
    auto* scaling = new CScaleEnvirons;
    scaling->IScaleEnvirons(p);
    p->environment = scaling;
    gCurrentScale = 33;
    CView::ForceNextPrepare();
    p->Prepare();
    EXPECT_EQ(gCurrentScale, 0);                   // a new environment draws unscaled

    ValidRect(&window->portRect);
    scaling->SetScale(75);
    const Rect box = (**reinterpret_cast<WindowPeek>(window)->updateRgn).rgnBBox;
    EXPECT_EQ(box.right - box.left, 50);           // the whole pane is to be drawn again
    p->Prepare();
    EXPECT_EQ(gCurrentScale, 75);

    int16_t first = 1, last = 1;
    p->AboutToPrint(&first, &last);
    p->Prepare();
    EXPECT_EQ(gCurrentScale, 0);
    p->DonePrinting();
    p->Prepare();
    EXPECT_EQ(gCurrentScale, 75);
    gCurrentScale = 0;
}

}  // namespace
