// The program's window placer on a 640 by 480 frame with the standard menu bar height
// (45) and no Tools bar: the cascade avoiding occupied spots, sizes kept inside the
// frame, stored positions near the edge, the library-window columns and the zoom limit.
#include "app/CKorDecorator.h"
#include "framework/windows/tests/WindowTestSupport.h"

using windowtest::ContentOrigin;
using windowtest::DesktopTest;
using windowtest::WindowDirector;

namespace {

// Each test opens windows on the headless desktop, hands them to a CKorDecorator and reads back
// where their content begins and how large it is. The placer looks at the windows already open and
// also keeps a running cascade position, so the order of opening, moving and placing decides the
// results. A new placer for each test starts that position afresh. Rect values are written top,
// left, bottom, right and Point values v before h, while ExpectAt and the placer's own calls take
// h first.
class KorDecorator : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        // The base set-up runs first; what it left in gDecorator is then let go before the placer
        // under test takes its place.
        __ForgetObject(gDecorator);
        placer_ = new CKorDecorator;
        gDecorator = placer_;
        placer_->IKorDecorator();
        // The back-most window is left out of every walk of the window list.
        Open(Rect{400, 400, 420, 420});
    }
    // A window of 100 by 100 at (200, 200), clear of the spots the tests expect, so a placer that
    // did nothing would be noticed.
    WindowDirector* Small() { return Open(Rect{200, 200, 300, 300}); }
    CKorDecorator* placer_ = nullptr;
};

void ExpectAt(CWindow* w, int16_t h, int16_t v) {
    const Point p = ContentOrigin(w);
    EXPECT_EQ(p.h, h);
    EXPECT_EQ(p.v, v);
}

TEST_F(KorDecorator, TheCascadeSkipsOccupiedSpots) {
    EXPECT_EQ(placer_->newWindowWidth, 576) << "the standard width is capped";
    EXPECT_EQ(placer_->newWindowHeight, 480 - 70 - 72);
    WindowDirector* a = Small();
    placer_->StaggerWindow(a->window);
    ExpectAt(a->window, 8, 74);   // below the menu bar: 45 + 29
    WindowDirector* b = Small();
    placer_->StaggerWindow(b->window);
    ExpectAt(b->window, 12, 90);
    // Moving a away frees the first spot. The search begins there again, so c takes (8, 74) and
    // not the third step of the cascade.
    a->window->Move(100, 200);
    WindowDirector* c = Small();
    placer_->StaggerWindow(c->window);
    ExpectAt(c->window, 8, 74);
    // Four windows are open, but the back-most one from SetUp is not counted.
    EXPECT_EQ(placer_->GetWCount(), 3);
}

TEST_F(KorDecorator, FiveOccupiedSpotsLeaveTheRunningPosition) {
    // The five spots run from (8, 74) to (24, 138), each 4 further right and 16 further down. With
    // all of them taken, the placer falls back on staggerH and staggerV.
    for (int k = 0; k < 5; ++k) Small()->window->Move(static_cast<int16_t>(8 + 4 * k), static_cast<int16_t>(74 + 16 * k));
    placer_->staggerH = 30;
    placer_->staggerV = 140;
    WindowDirector* w = Small();
    placer_->StaggerWindow(w->window);
    ExpectAt(w->window, 30, 140);
    EXPECT_EQ(placer_->staggerIndex, 1) << "past the cascade's end it starts again";
    EXPECT_EQ(placer_->staggerH, 8);
    EXPECT_EQ(placer_->staggerV, 70);
}

TEST_F(KorDecorator, SizesStayInsideTheFrame) {
    // This window is 700 wide and 600 high. Placed at (8, 74) it is cut to 628 by 402, which
    // leaves 4 pixels free at the right and bottom of the frame.
    WindowDirector* big = Open(Rect{0, 0, 600, 700});
    placer_->StaggerWindow(big->window);
    const Rect r = big->window->GetMacPort()->portRect;
    EXPECT_EQ(r.right - r.left, 640 - 8 - 4);
    EXPECT_EQ(r.bottom - r.top, 480 - 74 - 4);

    WindowDirector* w = Small();
    w->window->Move(300, 300);
    const Rect stored{0, 0, 400, 500};
    // SizeWindow works from where the window stands: at (300, 300) the stored 500 by 400 shrinks
    // to 336 by 176, and the window does not move.
    placer_->SizeWindow(w->window, &stored);
    const Rect s = w->window->GetMacPort()->portRect;
    EXPECT_EQ(s.right - s.left, 640 - 4 - 300);
    EXPECT_EQ(s.bottom - s.top, 480 - 4 - 300);
    ExpectAt(w->window, 300, 300);
}

TEST_F(KorDecorator, StoredPositionsNearTheEdgeAreCascaded) {
    struct Case {
        // The limit across is 640 - 100 = 540, which is kept, while 541 is not; 381 is just past
        // 480 - 100. As the window is itself 100 by 100, these cases do not tell a fixed margin
        // from the window's own size.
        int16_t h, v;
        bool kept;
    } cases[] = {{100, 100, true}, {540, 100, true}, {541, 100, false}, {100, 381, false}};
    for (const Case& c : cases) {
        WindowDirector* w = Small();
        placer_->MacMoveWindow(w->window, c.h, c.v);
        const Point p = ContentOrigin(w->window);
        EXPECT_EQ(p.h == c.h && p.v == c.v, c.kept) << c.h << "," << c.v;
        // Closing the window frees its spot, so no case is affected by the one before.
        w->Close(false);
    }
}

TEST_F(KorDecorator, LibraryWindowsFillTwoColumnsFromTheRight) {
    // The columns begin 150 apart, at h 482 and 332. The next row starts 16 lower and 4 further
    // left, and each window is widened from 100 to 140.
    const Point expected[] = {{70, 482}, {70, 332}, {86, 478}, {86, 328}};
    for (const Point& e : expected) {
        WindowDirector* w = Small();
        placer_->PlaceVocWindow(w->window);
        ExpectAt(w->window, e.h, e.v);
        const Rect r = w->window->GetMacPort()->portRect;
        EXPECT_EQ(r.right - r.left, 140);
    }
    EXPECT_EQ(placer_->GetVCount(), 4);
}

TEST_F(KorDecorator, TheZoomLimitIsSetOnce) {
    WindowDirector* w = Small();
    Rect limits = w->window->sizeRect;
    limits.bottom = 2000;
    w->window->SetSizeRect(&limits);
    placer_->SetZoomSize(w->window, false);
    EXPECT_EQ(w->window->sizeRect.bottom, 480);
    // A second call finds the limit already at the frame's height and must leave it there.
    placer_->SetZoomSize(w->window, false);
    EXPECT_EQ(w->window->sizeRect.bottom, 480);
    Rect got{};
    EXPECT_TRUE(placer_->GetZoomSize(reinterpret_cast<WindowPtr>(w->window->GetMacPort()), &got));
    EXPECT_EQ(got.bottom, 480);
    EXPECT_FALSE(placer_->GetZoomSize(nullptr, &got));
}

TEST_F(KorDecorator, TheDebuggerAndBreakpointsWindowsDockOnTheRight) {
    struct Case { const char* what; Rect size; bool breakpoints; int16_t h, v; };
    // The second debugger window is 420 high; at v 70 it would end at 490, below the frame, so it
    // rises to 56. Earlier windows stay open through the loop, which shows that docking does not
    // avoid occupied spots.
    const Case cases[] = {
        {"the debugger, below the menu bar", Rect{200, 200, 300, 300}, false, 640 - 100 - 4, 70},
        {"a debugger too tall for the frame rises", Rect{0, 0, 420, 300}, false, 640 - 300 - 4, 480 - 4 - 420},
        {"the breakpoints, at the bottom, inside the screen", Rect{200, 200, 300, 300}, true, 640 - 15 - 100 + 4,
         480 - 100 - 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WindowDirector* w = Open(c.size);
        if (c.breakpoints) placer_->PlaceBreakPointWindow(w->window);
        else placer_->PlaceDebuggerWindow(w->window);
        ExpectAt(w->window, c.h, c.v);
    }
}

}  // namespace
