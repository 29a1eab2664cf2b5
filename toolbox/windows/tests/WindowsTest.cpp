// Window Manager sessions on the headless desktop.
#include <cstring>

#include "toolbox/windows/WindowFrames.h"
#include "toolbox/windows/tests/WindowSession.h"

namespace {

using Windows = WindowSession;

// The two windows overlap, and the points are chosen from their content rectangles: the front one
// spans h 40 to 340 and v 60 to 260, the back one h 300 to 600 and v 100 to 300.
TEST_F(Windows, ClickInEachPartReachesItsPartCode) {
    WindowPtr back = Make({100, 300, 300, 600}, zoomDocProc, "Back");
    WindowPtr front = Make({60, 40, 260, 340}, zoomDocProc, "Front");
    SettleEvents();
    struct Case { const char* part; int16_t h, v; int16_t code; WindowPtr window; };
    // Each point is h, then v. The size box point lies 7 pixels in from the front window's bottom
    // right corner; the same spot in the back window counts as content, since that window is not
    // in front.
    const Case cases[] = {
        {"menu bar", 100, 5, inMenuBar, nullptr},
        {"desktop", 20, 400, inDesk, nullptr},
        {"title bar", 150, 50, inDrag, front},
        {"close box", 53, 50, inGoAway, front},
        {"zoom box", 326, 50, inZoomOut, front},
        {"content", 100, 100, inContent, front},
        {"size box", 333, 253, inGrow, front},
        {"behind, content", 400, 280, inContent, back},
        {"behind, its size box is content", 593, 293, inContent, back},
        {"behind, its title bar", 500, 90, inDrag, back},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        display.PostClick(c.h, c.v);
        EventRecord e;
        ASSERT_TRUE(GetNextEvent(mDownMask, &e));
        // Starts as a pointer that is neither null nor a window, so the menu bar and desktop cases
        // pass only if FindWindow really writes null.
        WindowPtr hit = reinterpret_cast<WindowPtr>(intptr_t{1});
        EXPECT_EQ(FindWindow(e.where, &hit), c.code);
        EXPECT_EQ(hit, c.window);
        // Only the mouse-down was taken; the rest of the click must not remain queued for the next
        // case.
        FlushEvents(everyEvent, 0);
    }
}

TEST_F(Windows, NewWindowIsActivatedThenAskedToDrawItsContent) {
    WindowPtr w = Make({60, 40, 160, 240}, documentProc);
    EventRecord e;
    ASSERT_TRUE(GetNextEvent(everyEvent, &e));
    EXPECT_EQ(e.what, activateEvt);
    EXPECT_EQ(e.message, reinterpret_cast<uintptr_t>(w));
    EXPECT_EQ(e.modifiers & activeFlag, activeFlag);
    ASSERT_TRUE(GetNextEvent(everyEvent, &e));
    ASSERT_EQ(e.what, updateEvt);
    EXPECT_EQ(e.message, reinterpret_cast<uintptr_t>(w));

    // Only the update region draws between BeginUpdate and EndUpdate.
    WindowPeek p = reinterpret_cast<WindowPeek>(w);
    const Rect whole = p->port.portRect;
    BeginUpdate(w);
    EXPECT_TRUE(EmptyRgn(p->updateRgn));
    // A new window needs all of its content drawn, so narrowing to the update region still leaves
    // the whole port rectangle.
    EXPECT_TRUE(EqualRect(&(*p->port.visRgn)->rgnBBox, &whole));
    EndUpdate(w);
    // BeginUpdate emptied the update region, which is what ends the update event; EndUpdate does
    // not bring it back.
    EXPECT_FALSE(GetNextEvent(everyEvent, &e));

    // InvalRect and ValidRect act on the current port, so it has to be this window.
    SetPort(w);
    Rect bad{10, 10, 30, 50};
    InvalRect(&bad);
    // Takes away the left half of the bad rectangle: h 10 to 50 less h 10 to 30 leaves h 30 to 50,
    // which is 70 to 90 globally.
    Rect good{10, 10, 30, 30};
    ValidRect(&good);
    ASSERT_TRUE(GetNextEvent(everyEvent, &e));
    EXPECT_EQ(e.what, updateEvt);
    const Rect expected{70, 70, 90, 90};       // global: the content's top-left is (40, 60)
    EXPECT_TRUE(EqualRect(&(*p->updateRgn)->rgnBBox, &expected));
    BeginUpdate(w);
    // The same area back in local coordinates: v 70 to 90 less 60 is 10 to 30, and h 70 to 90 less
    // 40 is 30 to 50.
    const Rect localVis{10, 30, 30, 50};
    EXPECT_TRUE(EqualRect(&(*p->port.visRgn)->rgnBBox, &localVis));
    EndUpdate(w);
    EXPECT_TRUE(EqualRect(&(*p->port.visRgn)->rgnBBox, &whole));
}

// Panes move the origin while they draw an update; the visible region that EndUpdate
// gives back follows the origin the port has then, so the whole window stays drawable
// once the origin is back.
TEST_F(Windows, EndUpdateUnderAMovedOriginGivesTheVisibleRegionInTheOriginsCoordinates) {
    WindowPtr w = Make({60, 40, 160, 240}, documentProc);
    SettleEvents();
    WindowPeek p = reinterpret_cast<WindowPeek>(w);
    SetPort(w);
    const Rect whole = p->port.portRect;
    InvalRect(&whole);
    BeginUpdate(w);
    // Moves the origin between the two calls and leaves it moved, so EndUpdate sees a different
    // origin from the one BeginUpdate saved.
    SetOrigin(67, 129);
    EndUpdate(w);
    // The content is 100 high and 200 wide, so the expected rectangle is top 129, left 67, bottom
    // 229, right 267.
    const Rect moved{129, 67, static_cast<int16_t>(whole.bottom + 129), static_cast<int16_t>(whole.right + 67)};
    EXPECT_TRUE(EqualRect(&(*p->port.visRgn)->rgnBBox, &moved));
    // SetOrigin shifts visRgn along with the port rectangle, so a region restored in the right
    // coordinates lands exactly on the original one.
    SetOrigin(0, 0);
    EXPECT_TRUE(EqualRect(&(*p->port.visRgn)->rgnBBox, &whole));

    // The next update of the whole window may draw all of it.
    InvalRect(&whole);
    BeginUpdate(w);
    // BeginUpdate can only narrow visRgn, so a region left displaced by the first update would
    // show up here as a missing part.
    EXPECT_TRUE(EqualRect(&(*p->port.visRgn)->rgnBBox, &whole));
    EndUpdate(w);
}

TEST_F(Windows, SelectingDeactivatesTheOldFrontThenActivatesTheNew) {
    WindowPtr a = Make({60, 40, 160, 240}, documentProc, "A");
    // Make puts each new window in front of all others, so B starts as the front window.
    WindowPtr b = Make({200, 300, 300, 500}, documentProc, "B");
    SettleEvents();
    EXPECT_EQ(FrontWindow(), b);
    SelectWindow(a);
    EXPECT_EQ(FrontWindow(), a);
    EventRecord e;
    ASSERT_TRUE(GetNextEvent(activMask, &e));
    EXPECT_EQ(e.message, reinterpret_cast<uintptr_t>(b));
    // An activate event without activeFlag is a deactivation, and it has to come for B before A's
    // activation.
    EXPECT_EQ(e.modifiers & activeFlag, 0);
    ASSERT_TRUE(GetNextEvent(activMask, &e));
    EXPECT_EQ(e.message, reinterpret_cast<uintptr_t>(a));
    EXPECT_EQ(e.modifiers & activeFlag, activeFlag);
    EXPECT_TRUE(reinterpret_cast<WindowPeek>(a)->hilited);
    EXPECT_FALSE(reinterpret_cast<WindowPeek>(b)->hilited);

    // Hiding the front window activates the one behind; sending it back does too.
    HideWindow(a);
    EXPECT_EQ(FrontWindow(), b);
    EXPECT_TRUE(reinterpret_cast<WindowPeek>(b)->hilited);
    ShowWindow(a);
    EXPECT_EQ(FrontWindow(), a);
    SendBehind(a, nullptr);
    EXPECT_EQ(FrontWindow(), b);
    // Null sends A behind all windows; with only two in the list, it becomes the one after B.
    EXPECT_EQ(LMGetWindowList()->nextWindow, reinterpret_cast<WindowPeek>(a));
    EXPECT_TRUE(reinterpret_cast<WindowPeek>(b)->hilited);
    EXPECT_FALSE(reinterpret_cast<WindowPeek>(a)->hilited);
}

// A palette (here a plain box, as the tools are) in front of a document window does not
// keep a dialog from taking the active look from the document, nor the document from
// getting it back when the dialog goes.
// Floating palettes stand aside while a modal window is up, also under an alert it shows,
// and come back when it is hidden or closed; a palette the user had hidden stays hidden,
// and the plain tool strip never moves.
TEST_F(Windows, PalettesStandAsideWhileAModalWindowIsUp) {
    // Two floating palettes, one of them hidden beforehand, and a plain box that is not of a
    // floating kind and so must stay visible throughout.
    WindowPtr colours = Make({100, 500, 300, 560}, floatProc, "Colours");
    WindowPtr patterns = Make({100, 400, 170, 480}, floatProc, "Patterns");
    WindowPtr tools = Make({22, 0, 44, 640}, plainDBox, "Tools");
    HideWindow(patterns);
    SettleEvents();
    auto shown = [](WindowPtr w) { return reinterpret_cast<WindowPeek>(w)->visible != 0; };
    const Rect bounds{150, 200, 300, 450};
    // The modal window can end its hold in two ways, and both have to bring the palettes back.
    for (const bool closes : {false, true}) {
        SCOPED_TRACE(closes ? "closed" : "hidden");
        WindowPtr find = NewWindow(nullptr, &bounds, reinterpret_cast<ConstStr255Param>("\004Find"), true, dBoxProc,
                                   reinterpret_cast<WindowPtr>(intptr_t{-1}), false, 0);
        HideFloatingWindowsWhile(find);
        HideFloatingWindowsWhile(find);   // asked again: no second hiding
        EXPECT_FALSE(shown(colours));
        EXPECT_TRUE(shown(tools));
        // This pair nests inside the dialog's own hiding, so the inner ShowFloatingWindows must
        // not bring the palettes back yet.
        HideFloatingWindows();   // an alert over the dialog
        ShowFloatingWindows();
        EXPECT_FALSE(shown(colours)) << "the dialog is still up";
        if (closes) DisposeWindow(find);
        else HideWindow(find);
        EXPECT_TRUE(shown(colours));
        EXPECT_FALSE(shown(patterns)) << "it was hidden before";
        // In the closed case the window is already disposed; here the hidden one is disposed too,
        // so the next pass starts with the same windows.
        if (!closes) DisposeWindow(find);
        SettleEvents();
    }
}

TEST_F(Windows, ADialogOverAWindowBehindAPaletteTakesTheActiveLookAndGivesItBack) {
    struct Case { const char* name; bool shownLater; };
    // The dialog takes the active look either as NewWindow makes it visible, or when it is made
    // hidden and then shown and selected.
    for (const Case c : {Case{"made visible", false}, Case{"shown, then selected", true}}) {
        SCOPED_TRACE(c.name);
        WindowPtr model = Make({90, 40, 400, 500}, zoomDocProc, "Model");
        WindowPtr tools = Make({22, 0, 44, 640}, plainDBox, "Tools");
        SettleEvents();
        auto hilited = [](WindowPtr w) { return reinterpret_cast<WindowPeek>(w)->hilited != 0; };
        // The tool strip was made last and is the front window, so the model gets its active look
        // only from the explicit call that follows.
        ASSERT_EQ(FrontWindow(), tools);
        HiliteWindow(model, true);   // the program shows its document active behind its tools
        const Rect bounds{150, 200, 300, 450};
        WindowPtr dialog = NewWindow(nullptr, &bounds, reinterpret_cast<ConstStr255Param>("\006Dialog"), !c.shownLater, dBoxProc,
                                     reinterpret_cast<WindowPtr>(intptr_t{-1}), false, 0);
        if (c.shownLater) {
            ShowWindow(dialog);
            SelectWindow(dialog);
        }
        EXPECT_TRUE(hilited(dialog));
        EXPECT_FALSE(hilited(model)) << "the document under the dialog looks inactive";
        // The title bar is drawn so: its stripes are gone.
        const Rect title = windows::PartsOf(reinterpret_cast<WindowPeek>(model)).titleBar;
        // Counts dark pixels in a patch of the title bar that starts 30 pixels from its left end,
        // beyond the close box, and leaves out 3 rows at top and bottom to miss the border lines.
        // The low byte of the pixel is enough to tell dark from light in a gray frame.
        int dark = 0;
        for (int16_t h = static_cast<int16_t>(title.left + 30); h < title.left + 120; ++h)
            for (int16_t v = static_cast<int16_t>(title.top + 3); v < title.bottom - 3; ++v)
                if ((Pixel(h, v) & 0xFF) < 0x80) ++dark;
        EXPECT_EQ(dark, 0) << "no stripes in the inactive title bar";
        DisposeWindow(dialog);
        // The tool strip is still in front at this point, so the active look has to return to the
        // model behind it and not simply to the front window.
        EXPECT_TRUE(hilited(model)) << "the document is active again once the dialog is gone";
        // Both windows go and their events are taken, so the second case starts from an empty
        // desktop.
        DisposeWindow(tools);
        DisposeWindow(model);
        SettleEvents();
    }
}

TEST_F(Windows, DraggingMovesTheWindowCarriesItsPixelsAndUncoversWhatLayBehind) {
    WindowPtr back = Make({60, 40, 260, 340}, documentProc, "Back");
    WindowPtr front = Make({120, 200, 220, 400}, documentProc, "Front");
    SettleEvents();
    SetPort(front);
    RGBColor red{0xFFFF, 0, 0};
    RGBForeColor(&red);
    Rect mark{10, 10, 20, 20};
    PaintRect(&mark);
    // The mark is at local 10 to 20 in a window whose content starts at h 200, v 120, so it covers
    // global h 210 to 220 and v 130 to 140.
    EXPECT_EQ(Pixel(215, 135), 0xFF0000u);

    // The whole drag is scripted before it is handled; DragWindow then follows the queued moves
    // and release.
    display.PostDrag(300, 110, 350, 250);      // by the title bar, 50 right and 140 down
    EventRecord e;
    ASSERT_TRUE(GetNextEvent(mDownMask, &e));
    WindowPtr hit;
    ASSERT_EQ(FindWindow(e.where, &hit), inDrag);
    ASSERT_EQ(hit, front);
    Rect limit = (*GetGrayRgn())->rgnBBox;
    DragWindow(hit, e.where, &limit);

    // Top 120 + 140 = 260 and left 200 + 50 = 250; the size stays 100 by 200.
    const Rect moved{260, 250, 360, 450};
    const Rect content = Content(front);
    EXPECT_TRUE(EqualRect(&content, &moved));
    EXPECT_EQ(Pixel(265, 275), 0xFF0000u);     // the mark went along
    // The front window was wholly visible, so all its pixels could be carried along and none need
    // redrawing.
    EXPECT_TRUE(EmptyRgn(reinterpret_cast<WindowPeek>(front)->updateRgn));
    // What the front window's frame and content covered of the back one needs drawing.
    RgnHandle expected = NewRgn();
    // Arguments are left, top, right, bottom. The old frame reached from 1 pixel left of the
    // content (199) and 20 above it (100) to 2 below it (222); on the right the area is cut off at
    // the back window's content edge, 340.
    SetRectRgn(expected, 199, 100, 340, 222);
    EXPECT_TRUE(EqualRgn(reinterpret_cast<WindowPeek>(back)->updateRgn, expected));
    ASSERT_TRUE(GetNextEvent(updateMask, &e));
    EXPECT_EQ(e.message, reinterpret_cast<uintptr_t>(back));
    DisposeRgn(expected);
}

TEST_F(Windows, DraggingIsLimitedAndEndsOutsideTheSlopWithoutMoving) {
    WindowPtr w = Make({60, 40, 160, 240}, documentProc);
    SettleEvents();
    // In top, left, bottom, right order, this allows h 0 to 200 and v 20 to 200. The drag ends at
    // h 600, far beyond the right edge, so the window must stay where it was.
    Rect limit{20, 0, 200, 200};
    display.PostDrag(100, 50, 600, 150);
    EventRecord e;
    ASSERT_TRUE(GetNextEvent(mDownMask, &e));
    DragWindow(w, e.where, &limit);
    const Rect unmoved{60, 40, 160, 240};
    EXPECT_TRUE(EqualRect(&(*reinterpret_cast<WindowPeek>(w)->contRgn)->rgnBBox, &unmoved));
}

TEST_F(Windows, GrowingAnswersTheNewSizeAndSizeWindowPostsOnlyTheNewArea) {
    WindowPtr w = Make({60, 40, 260, 340}, documentProc);
    SettleEvents();
    // Moves 40 right and 20 down from a point in the size box, asking for 340 by 220 from a window
    // of 300 by 200.
    display.PostDrag(333, 253, 373, 273);
    EventRecord e;
    ASSERT_TRUE(GetNextEvent(mDownMask, &e));
    ASSERT_EQ(FindWindow(e.where, &w), inGrow);
    // Not a place but a range of sizes: top and left are the least height and width, bottom and
    // right the greatest, so width stops at 320 and height at 400.
    Rect limits{80, 80, 400, 320};
    const int32_t size = GrowWindow(w, e.where, &limits);
    EXPECT_EQ(size >> 16, 220);
    EXPECT_EQ(size & 0xFFFF, 320);     // 340 wanted, pinned at 320
    // GrowWindow only answers a size. The height is in the high word, while SizeWindow takes the
    // width first, so the halves are passed in swapped order.
    SizeWindow(w, static_cast<int16_t>(size & 0xFFFF), static_cast<int16_t>(size >> 16), true);
    const Rect grown{60, 40, 280, 360};
    EXPECT_TRUE(EqualRect(&(*reinterpret_cast<WindowPeek>(w)->contRgn)->rgnBBox, &grown));
    RgnHandle added = NewRgn();
    RgnHandle old = NewRgn();
    // The new area is an L along the right and bottom edges, so it is built as the grown rectangle
    // less the old one and compared as a region; a bounding box would not show its shape.
    RectRgn(added, &grown);
    SetRectRgn(old, 40, 60, 340, 260);
    DiffRgn(added, old, added);
    EXPECT_TRUE(EqualRgn(reinterpret_cast<WindowPeek>(w)->updateRgn, added));
    DisposeRgn(added);
    DisposeRgn(old);

    // Without fUpdate the caller draws the new area itself.
    SettleEvents();
    SizeWindow(w, 200, 100, false);
    // Shrinks to 200 by 100 first, then grows to 250 by 150, so that new area really appears and
    // would be in the update region if fUpdate were ignored.
    SizeWindow(w, 250, 150, false);
    EXPECT_TRUE(EmptyRgn(reinterpret_cast<WindowPeek>(w)->updateRgn));
}

TEST_F(Windows, CloseBoxAnswersWhetherTheButtonCameUpInside) {
    WindowPtr w = Make({60, 40, 160, 240}, documentProc);
    SettleEvents();
    struct Case { int16_t upH, upV; bool closes; };
    // The button always goes down at h 53, v 50, inside the close box. It comes up one pixel away,
    // still inside, or at h 120, well outside.
    const Case cases[] = {{54, 50, true}, {120, 50, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.upH);
        display.PostMouseDown(53, 50);
        // The move and release are queued before TrackGoAway runs, since it tracks the mouse until
        // the button comes up.
        display.PostMouseMove(c.upH, c.upV);
        display.PostMouseUp(c.upH, c.upV);
        EventRecord e;
        ASSERT_TRUE(GetNextEvent(mDownMask, &e));
        ASSERT_EQ(FindWindow(e.where, &w), inGoAway);
        EXPECT_EQ(TrackGoAway(w, e.where), c.closes);
    }
}

TEST_F(Windows, ZoomBoxSwapsBetweenTheUserAndStandardStates) {
    WindowPtr w = Make({60, 40, 160, 240}, zoomDocProc);
    SettleEvents();
    const Rect user{60, 40, 160, 240};
    // The zoom box is 14 pixels left of the content's right edge, 240, and 10 above its top, 60.
    display.PostClick(226, 50);
    EventRecord e;
    ASSERT_TRUE(GetNextEvent(mDownMask, &e));
    int16_t part = FindWindow(e.where, &w);
    ASSERT_EQ(part, inZoomOut);
    ASSERT_TRUE(TrackBox(w, e.where, part));
    // TrackBox only answers whether the click counts; the window changes size here, according to
    // the part code.
    ZoomWindow(w, part, false);
    const Rect zoomed = Content(w);
    // The standard state leaves 22 pixels below the menu bar, room for the title bar, and stops 4
    // short of the 640-pixel screen's right edge.
    EXPECT_EQ(zoomed.top, GetMBarHeight() + 22);
    EXPECT_EQ(zoomed.right, 636);
    EXPECT_FALSE(EmptyRgn(reinterpret_cast<WindowPeek>(w)->updateRgn));
    // The same place in the zoomed window's title bar, given as v, then h. The part code is now
    // inZoomIn, because the window is in its standard state.
    Point inBox{static_cast<int16_t>(zoomed.top - 10), static_cast<int16_t>(zoomed.right - 14)};
    EXPECT_EQ(FindWindow(inBox, &w), inZoomIn);
    // Zooming in has to give back exactly the rectangle the window had before it was zoomed out.
    ZoomWindow(w, inZoomIn, false);
    const Rect back = Content(w);
    EXPECT_TRUE(EqualRect(&back, &user));
}

TEST_F(Windows, TitlesRefConsKindsAndDisposal) {
    WindowPtr w = Make({60, 40, 160, 240}, documentProc, "First");
    // Static only to have an address: the reference value must carry a full pointer without
    // cutting it short.
    static int object;
    SetWRefCon(w, reinterpret_cast<intptr_t>(&object));
    EXPECT_EQ(GetWRefCon(w), reinterpret_cast<intptr_t>(&object));
    const unsigned char title[] = "\x06Second";
    SetWTitle(w, title);
    Str255 read;
    GetWTitle(w, read);
    // Seven bytes are the length byte and the six letters of the title.
    EXPECT_EQ(std::memcmp(read, title, 7), 0);
    SetWindowKind(w, 1001);
    EXPECT_EQ(GetWindowKind(w), 1001);
    // The events were never settled, so activation and update are still pending for this window
    // when it is disposed.
    DisposeWindow(w);
    EXPECT_EQ(LMGetWindowList(), nullptr);
    EXPECT_EQ(FrontWindow(), nullptr);
    EventRecord e;
    EXPECT_FALSE(GetNextEvent(everyEvent, &e));   // nothing pending for a window that went
    // The first point lay inside the window's content; the second, near the bottom left corner,
    // was never covered and shows the plain desktop.
    EXPECT_EQ(Pixel(100, 100), Pixel(5, 470));    // the desktop shows where it was
}

TEST_F(Windows, ScreenshotOfFramesInEveryStyle) {
    Make({60, 30, 200, 250}, zoomDocProc, "Document");
    Make({250, 30, 400, 250}, dBoxProc, "");
    Make({240, 300, 330, 460}, movableDBoxProc, "Movable");
    Make({70, 300, 200, 420}, floatGrowProc, "Tools");
    WindowPtr front = Make({80, 450, 260, 620}, documentProc, "Front");
    // The size box is drawn by this call, not by making the window, so it is needed to get it into
    // the picture.
    DrawGrowIcon(front);
    // The picture is for looking at; the test itself checks only that it was written and that one
    // frame pixel is black.
    ASSERT_EQ(WriteScreenPNG(KORVAN_BUILD_DIR "/windows-frames.png"), noErr);
    // One row above the front window's content, whose top is 80, and so on its frame.
    EXPECT_EQ(Pixel(451, 79), 0x000000u);   // the front window's frame line
}

}  // namespace

// Uses no fixture, because the fixture would already have set up the screen and the Window
// Manager.
TEST(WindowManagerStart, LeavesItsPortCurrentEachTimeTheScreenIsSetUp) {
    // The second pass shows that starting again works as well, although static state from the
    // first start is still there.
    for (int start = 0; start < 2; ++start) {
        InitGraf(&qd.thePort);   // no port current
        InitWindows();
        GrafPtr port = nullptr;
        GetPort(&port);
        ASSERT_NE(port, nullptr) << "start " << start;
        // A width of zero would mean that the port was left without a usable font.
        EXPECT_GT(CharWidth('8'), 0) << "text is measured in a font at start " << start;
    }
}
