// The desktop's window order, selection, modal blocking and clicks, headless.
#include <vector>

#include "framework/windows/tests/WindowTestSupport.h"
#include "toolbox/dialogs/DialogManager.h"
#include "toolbox/sound/Sound.h"

using windowtest::ContentOrigin;
using windowtest::DesktopTest;
using windowtest::WindowDirector;

// Drives a headless desktop through selection, clicks, modal blocking, floating windows, size
// limits, zooming, activate events and cursor regions, then checks the state left behind. Windows
// come from the fixture's Open, which hangs a new director under owner_ and puts its window on
// gDesktop; an ordinary shown window opened later starts in front of the earlier ones. Results are
// read both from the framework's own lists and from the toolbox's window records, because the two
// orders have to agree. The fixture's TearDown disposes owner_ and with it the directors and their
// windows, so the tests dispose only what they make straight through the toolbox.
TEST_F(DesktopTest, SelectingAWindowMakesItTheTopAndActivatesItsDirector) {
    // Rect lists top, left, bottom, right: this window spans 20 to 200 across and 80 to 200 down,
    // and the next one overlaps it.
    WindowDirector* a = Open(Rect{80, 20, 200, 200});
    WindowDirector* b = Open(Rect{100, 60, 220, 260});
    EXPECT_EQ(gDesktop->GetTopTCLWindow(), b->window);
    EXPECT_TRUE(b->window->IsActive());
    EXPECT_FALSE(a->window->IsActive());
    EXPECT_TRUE(b->IsActive());
    EXPECT_FALSE(a->IsActive());
    // The owner's directors are kept front to back like the windows, so selecting a window has to
    // move its director to the head of this list as well.
    EXPECT_EQ(owner_->directors->FirstItem(), b);
    EXPECT_EQ(gGopher, b);

    a->window->Select();
    EXPECT_EQ(gDesktop->GetTopTCLWindow(), a->window);
    EXPECT_EQ(FrontWindow(), reinterpret_cast<WindowPtr>(a->window->GetMacPort()));
    EXPECT_EQ(gDesktop->windows->FirstItem(), a->window);
    EXPECT_TRUE(a->window->IsActive());
    EXPECT_FALSE(b->window->IsActive());
    EXPECT_EQ(owner_->directors->FirstItem(), a);
}

TEST_F(DesktopTest, AClickInABackWindowOnlyBringsItForward) {
    WindowDirector* a = Open(Rect{80, 20, 200, 200});
    WindowDirector* b = Open(Rect{100, 260, 220, 460});
    // Down takes h before v: 100 across and 150 down is inside a and well left of b, which starts
    // at 260.
    EventRecord e = Down(100, 150);   // a's content, uncovered
    gDesktop->DispatchClick(&e);
    EXPECT_EQ(gDesktop->GetTopTCLWindow(), a->window);
    EXPECT_FALSE(b->window->IsActive());
    EXPECT_EQ(gLastViewHit, nullptr) << "the activating click is not passed on";
    // The same point now meets a window that is already on top, so the click goes down to the
    // window instead of being used up by the change of order.
    EventRecord again = Down(100, 150);
    gDesktop->DispatchClick(&again);
    EXPECT_EQ(gLastViewHit, a->window) << "the next click reaches the window";
}

TEST_F(DesktopTest, AModalWindowOnTopRefusesClicksElsewhereWithABeep) {
    WindowDirector* doc = Open(Rect{80, 20, 200, 200});
    // The last three arguments are floats, shown and procID. The dialog is made hidden and marked
    // modal before it is selected, so it is already modal when it comes to the top.
    WindowDirector* dialog = Open(Rect{120, 300, 220, 500}, false, false, dBoxProc);
    dialog->window->SetModal(true);
    dialog->window->Select();
    // The clicks below prove nothing unless the modal window is on top, hence an assertion that
    // ends the test.
    ASSERT_EQ(gDesktop->GetTopTCLWindow(), dialog->window);

    struct Case {
        const char* where;
        int16_t h, v;
    };
    // The document's content is 20 to 200 across and 80 to 200 down, so (100, 150) hits it and
    // (100, 70) lies ten pixels above it, in the title bar. (600, 400) is outside both windows,
    // the dialog ending at 500 across and 220 down.
    const Case cases[] = {{"another window's content", 100, 150}, {"its title bar", 100, 70}, {"the desk", 600, 400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // The count runs on from case to case, so it is read afresh before each click; exactly one
        // beep is expected per click.
        const int32_t beeps = SysBeepCount();
        EventRecord e = Down(c.h, c.v);
        gDesktop->DispatchClick(&e);
        EXPECT_EQ(SysBeepCount(), beeps + 1);
        EXPECT_EQ(gDesktop->GetTopTCLWindow(), dialog->window);
        EXPECT_FALSE(doc->window->IsActive());
    }
    // Selecting the document places it right behind the shown modal window.
    doc->window->Select();
    EXPECT_EQ(gDesktop->GetTopTCLWindow(), dialog->window);
    // Positions count from 1 at the front: the dialog is item 1, and the document has moved up
    // only as far as item 2.
    EXPECT_EQ(gDesktop->windows->NthItem(2), doc->window);
}

TEST_F(DesktopTest, FloatingWindowsStayAboveDocumentsAndNeverTakeTheGopher) {
    // The palette is opened first on purpose: by order of opening alone, the document would end up
    // in front of it.
    WindowDirector* palette = Open(Rect{60, 500, 160, 600}, true);
    WindowDirector* doc = Open(Rect{80, 20, 200, 200});
    // The cast holds because the fixture's Start makes gDesktop a CFWDesktop.
    EXPECT_EQ(static_cast<CFWDesktop*>(gDesktop)->topFloat, palette->window);
    // The two notions of front differ here: GetTopTCLWindow passes over floating windows, while
    // the toolbox's FrontWindow reports the palette.
    EXPECT_EQ(gDesktop->GetTopTCLWindow(), doc->window);
    EXPECT_EQ(FrontWindow(), reinterpret_cast<WindowPtr>(palette->window->GetMacPort()))
        << "the document goes behind the floating window";
    EXPECT_EQ(gGopher, doc);
    // Even activating the palette's director directly must leave the gopher with the document's
    // director.
    palette->Activate();
    EXPECT_EQ(gGopher, doc);
}

TEST_F(DesktopTest, ChangeSizeKeepsToTheSizeLimits) {
    WindowDirector* d = Open(Rect{80, 20, 300, 400});
    // sizeRect is not a place on the screen: left and top hold the smallest width and height,
    // right and bottom the largest.
    const Rect& limits = d->window->sizeRect;
    ASSERT_EQ(limits.left, 100);
    ASSERT_EQ(limits.top, 100);
    struct Case {
        int16_t width, height, wantWidth, wantHeight;
    };
    // 50 x 60 is raised to 100 x 100, 250 x 150 passes unchanged, and 2000 x 3000 is cut to the
    // window's own maximum, read from sizeRect rather than written out.
    const Case cases[] = {
        {50, 60, 100, 100},
        {250, 150, 250, 150},
        {2000, 3000, limits.right, limits.bottom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        d->window->ChangeSize(c.width, c.height);
        const Rect& port = d->window->GetMacPort()->portRect;
        EXPECT_EQ(port.right - port.left, c.wantWidth);
        EXPECT_EQ(port.bottom - port.top, c.wantHeight);
        // The remembered width has to be the limited one, not the one asked for.
        EXPECT_EQ(d->window->lastWidth, c.wantWidth);
    }
}

TEST_F(DesktopTest, AnUpdateEventIsServedOnlyForFrameworkWindows) {
    WindowDirector* d = Open(Rect{80, 20, 200, 200});
    EXPECT_EQ(CWindow::FromMacWindow(reinterpret_cast<WindowPtr>(d->window->GetMacPort())), d->window);
    Rect bounds = {80, 300, 200, 500};
    // A Pascal string of length 0: the single byte is the length.
    static const unsigned char kTitle[1] = {0};
    // Made by the toolbox alone, with no CWindow behind it, so FromMacWindow has to answer null
    // instead of taking the record for a framework window.
    WindowPtr other = NewWindow(nullptr, &bounds, kTitle, true, documentProc, nullptr, false, 7);
    EXPECT_EQ(CWindow::FromMacWindow(other), nullptr);
    DisposeWindow(other);
}

// The desktop activates its own windows itself and drops the toolbox's activate event for
// them; one that the toolbox owes a dialog outside the desktop (a status window the program
// runs by itself, deactivated by an alert that has gone since) reaches that dialog still.
TEST_F(DesktopTest, SelectingAWindowLeavesTheActivateOwedToADialogOutsideTheDesktop) {
    WindowDirector* doc = Open(Rect{80, 20, 200, 200});
    WindowDirector* other = Open(Rect{100, 60, 220, 260});
    static const unsigned char kTitle[1] = {0};
    constexpr int16_t kFloatingProc = 1985;
    const Rect statusBounds{380, 60, 440, 400};
    // The window pointer -1 asks the toolbox to put the new dialog in front of all others.
    DialogPtr status = NewDialog(nullptr, &statusBounds, kTitle, true, kFloatingProc, reinterpret_cast<WindowPtr>(-1),
                                 false, 0, nullptr);
    SelectWindow(status);
    struct Seen {
        std::vector<WindowPtr> activated, deactivated;
    };
    // Takes the waiting activate events and sorts them by activeFlag: set means the window in
    // message became active, clear means it was deactivated. The queue holds no more of them
    // afterwards, so each call reports only what happened since the last.
    auto drain = [] {
        Seen seen;
        EventRecord e;
        while (GetNextEvent(activMask, &e))
            (e.modifiers & activeFlag ? seen.activated : seen.deactivated).push_back(reinterpret_cast<WindowPtr>(e.message));
        return seen;
    };
    // Throws away the events from the setup, so that the lists below hold only what the alert and
    // the selection cause.
    drain();

    const Rect alertBounds{150, 150, 250, 450};
    DialogPtr alert = NewDialog(nullptr, &alertBounds, kTitle, true, dBoxProc, reinterpret_cast<WindowPtr>(-1), false,
                                0, nullptr);
    EXPECT_EQ(drain().deactivated, std::vector<WindowPtr>{status}) << "the alert takes the front from the status window";
    // With the alert gone the status window is owed an activate event. The document is selected
    // before that event is fetched, which is the moment when it could be lost.
    DisposeDialog(alert);
    doc->window->Select();   // as the debugger's window comes forward at a stop

    const Seen after = drain();
    // The whole list is compared: the status window's event must be there, and none for the
    // document, although it did become active.
    EXPECT_EQ(after.activated, std::vector<WindowPtr>{status});
    EXPECT_TRUE(after.deactivated.empty());
    EXPECT_TRUE(doc->window->IsActive());
    EXPECT_FALSE(other->window->IsActive());
    DisposeDialog(status);
}

TEST_F(DesktopTest, ZoomingOutFillsTheFrameBelowTheBarsAndZoomingInGoesBack) {
    WindowDirector* d = Open(Rect{100, 50, 250, 350}, false, true, zoomDocProc);
    WindowPtr w = reinterpret_cast<WindowPtr>(d->window->GetMacPort());
    // The zoom states hang from this handle and are dereferenced below, so the test cannot go on
    // without it.
    ASSERT_NE(reinterpret_cast<WindowPeek>(w)->dataHandle, nullptr);
    d->window->Zoom(inZoomOut);
    // This refers into the handle's block, so it is read only before the next Zoom.
    const WStateData& states = **reinterpret_cast<WStateDataHandle>(reinterpret_cast<WindowPeek>(w)->dataHandle);
    // The frame is the whole screen here: its top 0, the menu bar 45, no Tools strip.
    EXPECT_EQ(states.stdState.top, 45 + 25);
    EXPECT_EQ(states.stdState.bottom, 480 - 12);
    EXPECT_EQ(states.stdState.left, 0);
    EXPECT_EQ(states.stdState.right, 640);
    EXPECT_EQ(ContentOrigin(d->window).v, 70);
    // From the content's top at 70 to the bottom at 468 leaves a height of 398.
    EXPECT_EQ(d->window->lastHeight, 480 - 12 - 70);

    d->window->Zoom(inZoomIn);
    EXPECT_EQ(ContentOrigin(d->window).v, 100);
    EXPECT_EQ(ContentOrigin(d->window).h, 50);
    // The first bounds ran from 50 to 350 across, so zooming in has to restore a width of 300.
    EXPECT_EQ(d->window->lastWidth, 300);
}

TEST_F(DesktopTest, TheCursorRegionFollowsThePartUnderTheMouse) {
    WindowDirector* d = Open(Rect{80, 20, 200, 200});
    // One region serves all the calls, so each DispatchCursor has to replace what the previous one
    // left in it.
    RgnHandle mouseRgn = NewRgn();
    // Over the menu bar: the arrow holds over the whole bar, the mouse within it (else each
    // wait for input ends at once with a mouse-moved event), and not over the desktop below.
    for (const Point inBar : {Point{0, 0}, Point{5, 300}, Point{static_cast<int16_t>(GetMBarHeight() - 1), 600}}) {
        gDesktop->DispatchCursor(inBar, mouseRgn);
        EXPECT_TRUE(PtInRgn(inBar, mouseRgn)) << inBar.v << "," << inBar.h;
        EXPECT_EQ((**mouseRgn).rgnBBox.bottom, GetMBarHeight());
        // The first row of the desktop has to be outside, or moving off the menu bar would not be
        // noticed.
        EXPECT_FALSE(PtInRgn(Point{gDesktop->bounds.top, 300}, mouseRgn));
    }
    // Over the desk: everywhere but the top window's content.
    gDesktop->DispatchCursor(Point{400, 500}, mouseRgn);
    EXPECT_TRUE(PtInRgn(Point{400, 500}, mouseRgn));
    // 100 down and 50 across is inside the window's content, where another cursor may apply, so
    // the region of the desk must leave it out.
    EXPECT_FALSE(PtInRgn(Point{100, 50}, mouseRgn));
    // Over the active window's content: the window's own views decide.
    gDesktop->DispatchCursor(Point{100, 50}, mouseRgn);
    EXPECT_TRUE(PtInRgn(Point{100, 50}, mouseRgn));
    (void)d;
    DisposeRgn(mouseRgn);
}
