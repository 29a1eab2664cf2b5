// The decorator's staggering and centring.
#include "framework/windows/tests/WindowTestSupport.h"

using windowtest::ContentOrigin;
using windowtest::DesktopTest;
using windowtest::Structure;
using windowtest::WindowDirector;

// Opens windows on a test desktop and compares where the decorator puts them with fixed global
// positions. Staggering is judged by the top-left of the content, centring by the whole structure
// with its frame, which is why the centring test first measures each kind of frame.
TEST_F(DesktopTest, SixNewWindowsStaggerInARunOfFiveAndWrapBack) {
    // Three windows are open, so no new run starts on its own.
    for (int i = 0; i < 3; ++i) Open(Rect{300, 300, 400, 400});
    // Points are given as v, h. Each step goes 16 down and 8 right, so the fifth window is at 71 +
    // 4 * 16 = 135 and 8 + 4 * 8 = 40, and the sixth returns to the start.
    const Point expected[] = {{71, 8}, {87, 16}, {103, 24}, {119, 32}, {135, 40}, {71, 8}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(testing::Message() << "window " << i + 1);
        WindowDirector* d = Open(Rect{200, 200, 300, 300});
        gDecorator->StaggerWindow(d->window);
        const Point p = ContentOrigin(d->window);
        EXPECT_EQ(p.h, expected[i].h);
        EXPECT_EQ(p.v, expected[i].v);
    }
    // The three windows opened first were not staggered and do not count, and the count does not
    // wrap with the position.
    EXPECT_EQ(gDecorator->GetWCount(), 6);
}

TEST_F(DesktopTest, WithFewerThanThreeWindowsANewRunStarts) {
    WindowDirector* a = Open(Rect{200, 200, 300, 300});
    gDecorator->StaggerWindow(a->window);
    WindowDirector* b = Open(Rect{200, 200, 300, 300});
    gDecorator->StaggerWindow(b->window);
    // With only two windows open, the second starts again at the first position.
    EXPECT_EQ(ContentOrigin(b->window).h, 8);
    EXPECT_EQ(ContentOrigin(b->window).v, 71);
    WindowDirector* c = Open(Rect{200, 200, 300, 300});
    gDecorator->StaggerWindow(c->window);
    // The third open window lets the run go on, one step to 8 + 8 = 16 and 71 + 16 = 87.
    EXPECT_EQ(ContentOrigin(c->window).h, 16);
    EXPECT_EQ(ContentOrigin(c->window).v, 87);
}

class CenteringTest : public DesktopTest {
protected:
    void SetUp() override { Start(1024, 768); }
};

TEST_F(CenteringTest, DialogsSitAtAThirdAndOtherWindowsInTheMiddle) {
    // How much a frame of each kind adds around its content.
    auto frameOf = [&](int16_t procID, Rect* extra) {
        WindowDirector* probe = Open(Rect{200, 200, 300, 300}, false, true, procID);
        // The probe's content runs from 200 to 300, so the distances to the structure's edges are
        // the frame's thickness: a structure top of 180 gives 20.
        const Rect s = Structure(probe->window);
        *extra = Rect{static_cast<int16_t>(200 - s.top), static_cast<int16_t>(200 - s.left),
                      static_cast<int16_t>(s.bottom - 300), static_cast<int16_t>(s.right - 300)};
        probe->Close(false);
    };
    struct Case {
        const char* what;
        int16_t procID;
        bool modal;
        bool shown;
        int divisor;
    };
    const Case cases[] = {
        {"a hidden modal dialog", dBoxProc, true, false, 3},
        {"a movable dialog box", movableDBoxProc, false, true, 3},
        {"a document window", documentProc, false, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rect extra;
        frameOf(c.procID, &extra);
        // Content sized so that the structure is 300 wide and 200 high.
        const int16_t h = static_cast<int16_t>(200 - extra.top - extra.bottom);
        const int16_t w = static_cast<int16_t>(300 - extra.left - extra.right);
        WindowDirector* d = Open(Rect{100, 100, static_cast<int16_t>(100 + h), static_cast<int16_t>(100 + w)}, false,
                                 c.shown, c.procID);
        d->window->SetModal(c.modal);
        gDecorator->CenterWindow(d->window);
        // A hidden dialog is centred while hidden and shown only afterwards, to be measured.
        if (!c.shown) ShowWindow(reinterpret_cast<WindowPtr>(d->window->GetMacPort()));
        const Rect s = Structure(d->window);
        EXPECT_EQ(s.bottom - s.top, 200);
        EXPECT_EQ(s.left, (1024 - 300) / 2);
        // The top 45 pixels are left out of the free height, 768 - 45 - 200 = 523. A third of it,
        // 174, puts dialogs at 219; half, 261, puts the document window at 306.
        EXPECT_EQ(s.top, 45 + (768 - 45 - 200) / c.divisor);
        if (c.divisor == 3) {
            EXPECT_EQ(s.top, 219);
        }
        d->Close(false);
    }
}
