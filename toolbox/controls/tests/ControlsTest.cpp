// Control Manager: parts, tracking with action procedures, values, pop-ups.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "host/display/HeadlessDisplay.h"
#include "toolbox/controls/Controls.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/resources/Resources.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/TempPath.h"

namespace {

using testsupport::P;

// A window at (100, 50) global with controls in it; clicks are scripted in local
// coordinates and turned global here.
class ControlSession : public testing::Test {
protected:
    void SetUp() override {
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::yes);
        Rect bounds{50, 100, 350, 500};
        window = NewWindow(nullptr, &bounds, P("Controls"), true, documentProc,
                           reinterpret_cast<WindowPtr>(intptr_t{-1}), true, 0);
        SetPort(window);
    }
    void TearDown() override {
        DisposeWindow(window);
        events::UseRealClock();
    }
    // Presses at a local point, holds for `pause` polls, moves, releases; answers the
    // press's local point.
    Point Press(Point at, int pause = 0, Point release = Point{-1, -1}) {
        if (release.h < 0) release = at;
        display.PostMouseMove(static_cast<int16_t>(at.h + 100), static_cast<int16_t>(at.v + 50));
        display.PostMouseDown(static_cast<int16_t>(at.h + 100), static_cast<int16_t>(at.v + 50));
        display.PostPause(pause);
        display.PostMouseMove(static_cast<int16_t>(release.h + 100), static_cast<int16_t>(release.v + 50));
        display.PostMouseUp(static_cast<int16_t>(release.h + 100), static_cast<int16_t>(release.v + 50));
        EventRecord e;
        EXPECT_TRUE(GetNextEvent(mDownMask, &e));
        GlobalToLocal(&e.where);
        return e.where;
    }
    host::HeadlessDisplay& display = host::Headless();
    WindowPtr window = nullptr;
};

TEST_F(ControlSession, EachKindAnswersItsParts) {
    Rect b{10, 10, 30, 90};
    ControlHandle button = NewControl(window, &b, P("OK"), true, 0, 0, 1, pushButProc, 0);
    Rect c{40, 10, 56, 150};
    ControlHandle check = NewControl(window, &c, P("Check"), true, 0, 0, 1, checkBoxProc, 0);
    Rect s{10, 200, 210, 216};
    ControlHandle bar = NewControl(window, &s, P(""), true, 50, 0, 100, scrollBarProc, 0);
    struct Case { const char* what; Point pt; ControlHandle control; ControlPartCode part; };
    const Case cases[] = {
        {"button", {20, 50}, button, inButton},
        {"check box", {48, 20}, check, inCheckBox},
        {"up arrow", {15, 208}, bar, inUpButton},
        {"down arrow", {205, 208}, bar, inDownButton},
        {"page up", {40, 208}, bar, inPageUp},
        {"page down", {180, 208}, bar, inPageDown},
        {"thumb", {110, 208}, bar, inThumb},     // value 50 of 0..100: the middle of 168
        {"nothing", {100, 100}, nullptr, kControlNoPart},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ControlHandle found = reinterpret_cast<ControlHandle>(intptr_t{1});
        EXPECT_EQ(FindControl(k.pt, window, &found), k.part);
        EXPECT_EQ(found, k.control);
    }
    // An inactive or hidden control is not hit.
    HiliteControl(button, kControlInactivePart);
    EXPECT_EQ(TestControl(button, Point{20, 50}), kControlNoPart);
    HiliteControl(button, 0);
    HideControl(check);
    EXPECT_EQ(TestControl(check, Point{48, 20}), kControlNoPart);
}

TEST_F(ControlSession, ButtonCountsOnlyWhenReleasedInside) {
    Rect b{10, 10, 30, 90};
    ControlHandle button = NewControl(window, &b, P("OK"), true, 0, 0, 1, pushButProc, 0);
    Point p = Press(Point{20, 50});
    EXPECT_EQ(TrackControl(button, p, nullptr), inButton);
    EXPECT_EQ((*button)->contrlHilite, 0);
    p = Press(Point{20, 50}, 1, Point{100, 200});
    EXPECT_EQ(TrackControl(button, p, nullptr), kControlNoPart);
    EXPECT_EQ((*button)->contrlHilite, 0);
}

std::vector<ControlPartCode> gCalls;
void Scroll(ControlHandle c, ControlPartCode part) {
    gCalls.push_back(part);
    if (part == inDownButton) SetControlValue(c, static_cast<int16_t>(GetControlValue(c) + 1));
}

TEST_F(ControlSession, TrackControlCallsItsActionWhileTheButtonIsHeld) {
    Rect s{10, 200, 210, 216};
    ControlHandle bar = NewControl(window, &s, P(""), true, 10, 0, 100, scrollBarProc, 0);
    SetControlAction(bar, Scroll);
    gCalls.clear();
    Point p = Press(Point{205, 208}, 4);
    EXPECT_EQ(TrackControl(bar, p, kControlOwnAction), inDownButton);
    // Once at the press, once per held poll, once for the release poll's move.
    ASSERT_EQ(gCalls.size(), 6u);
    for (ControlPartCode part : gCalls) EXPECT_EQ(part, inDownButton);
    EXPECT_EQ(GetControlValue(bar), 16);

    // Leaving the part makes the calls say 0, and ends without the part.
    gCalls.clear();
    display.PostMouseMove(305, 255);
    display.PostMouseDown(305, 255);
    display.PostMouseMove(150, 150);
    display.PostPause(1);
    display.PostMouseUp(150, 150);
    EventRecord e;
    ASSERT_TRUE(GetNextEvent(mDownMask, &e));
    GlobalToLocal(&e.where);
    EXPECT_EQ(TrackControl(bar, e.where, Scroll), kControlNoPart);
    ASSERT_GE(gCalls.size(), 2u);
    EXPECT_EQ(gCalls.front(), inDownButton);
    EXPECT_EQ(gCalls.back(), kControlNoPart);
}

TEST_F(ControlSession, ThumbDragSetsTheValueWhereItIsLetGo) {
    Rect s{10, 200, 210, 216};     // track 168, thumb 16: 152 pixels of travel
    ControlHandle bar = NewControl(window, &s, P(""), true, 0, 0, 152, scrollBarProc, 0);
    gCalls.clear();
    Point p = Press(Point{30, 208}, 0, Point{106, 208});
    EXPECT_EQ(TrackControl(bar, p, Scroll), inThumb);
    EXPECT_EQ(GetControlValue(bar), 76);
    EXPECT_TRUE(gCalls.empty());   // the thumb is followed without the action procedure
    p = Press(Point{110, 208}, 0, Point{400, 208});
    TrackControl(bar, p, nullptr);
    EXPECT_EQ(GetControlValue(bar), 152);    // pinned at the end of the bar
}

TEST_F(ControlSession, ValuesStayInsideTheirRange) {
    Rect c{40, 10, 56, 150};
    ControlHandle check = NewControl(window, &c, P("Check"), true, 5, 0, 1, checkBoxProc, 0);
    EXPECT_EQ(GetControlValue(check), 1);
    SetControlValue(check, -3);
    EXPECT_EQ(GetControlValue(check), 0);
    SetControlMaximum(check, -1);
    EXPECT_EQ(GetControlMaximum(check), 0);
    SetControlMinimum(check, 4);
    EXPECT_EQ(GetControlValue(check), 4);
    static int owner;
    SetControlReference(check, reinterpret_cast<intptr_t>(&owner));
    EXPECT_EQ(GetControlReference(check), reinterpret_cast<intptr_t>(&owner));
    SetControlTitle(check, P("Renamed"));
    Str255 t;
    GetControlTitle(check, t);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(t + 1), t[0]), "Renamed");
    MoveControl(check, 20, 100);
    EXPECT_EQ((*check)->contrlRect.left, 20);
    EXPECT_EQ((*check)->contrlRect.top, 100);
    EXPECT_EQ((*check)->contrlRect.right, 160);
    SizeControl(check, 50, 20);
    EXPECT_EQ((*check)->contrlRect.right, 70);
    EXPECT_EQ((*check)->contrlRect.bottom, 120);
}

TEST_F(ControlSession, PopUpChoosesFromItsMenu) {
    MenuHandle menu = NewMenu(500, P(""));
    AppendMenu(menu, P("Red;Green;Blue"));
    InsertMenu(menu, hierMenu);
    Rect r{100, 10, 120, 200};
    ControlHandle pop = NewControl(window, &r, P("Colour:"), true, 0, 500, 60, popupMenuProc, 0);
    EXPECT_EQ(GetControlValue(pop), 1);
    EXPECT_EQ(GetControlMaximum(pop), 3);
    EXPECT_EQ(GetControlPopupMenuHandle(pop), menu);
    EXPECT_EQ(TestControl(pop, Point{110, 30}), kControlNoPart);    // on the title
    // The menu opens with item 1 over the box; two rows lower is Blue.
    Point p = Press(Point{110, 100}, 0, Point{110 + 32, 100});
    EXPECT_EQ(TrackControl(pop, p, nullptr), kControlMenuPart);
    EXPECT_EQ(GetControlValue(pop), 3);
    DisposeControl(pop);
    DeleteMenu(500);
    DisposeMenu(menu);
}

// A window behind a palette (as the model window lies behind the tools) gets no deactivate
// event when a modal dialog comes up over the palette. Its scroll bars still take the
// inactive look with its title bar, and the active one back when the dialog goes.
TEST_F(ControlSession, ScrollBarsFollowTheirWindowsLookUnderADialog) {
    Rect s{10, 200, 210, 216};
    ControlHandle bar = NewControl(window, &s, P(""), true, 50, 0, 100, scrollBarProc, 0);
    const Rect toolsBounds{22, 0, 44, 640};
    WindowPtr tools = NewWindow(nullptr, &toolsBounds, P("Tools"), true, plainDBox,
                                reinterpret_cast<WindowPtr>(intptr_t{-1}), false, 0);
    HiliteWindow(window, true);   // the program shows its document active behind its tools
    Draw1Control(bar);
    // Global points of the window's scroll bar: its track above the thumb, and the thumb.
    auto pixel = [](int h, int v) { return ScreenPixels()[v * ScreenWidth() + h] & 0xFFFFFFu; };
    const int h = 100 + 208, trackV = 50 + 50, thumbV = 50 + 110;
    const uint32_t track = pixel(h, trackV), thumb = pixel(h, thumbV);
    ASSERT_NE(track, 0xFFFFFFu) << "an active track is shaded";
    ASSERT_NE(thumb, track) << "the thumb shows";

    // The program leaves its port scrolled and clipped to the pane it drew last.
    SetPort(window);
    SetOrigin(37, 55);
    const Rect pane{60, 40, 200, 180};
    ClipRect(&pane);

    const Rect dialogBounds{360, 100, 460, 400};   // clear of the scroll bar
    WindowPtr dialog = NewWindow(nullptr, &dialogBounds, P("Open"), true, dBoxProc,
                                 reinterpret_cast<WindowPtr>(intptr_t{-1}), false, 0);
    EXPECT_FALSE(reinterpret_cast<WindowPeek>(window)->hilited);
    EXPECT_EQ((*bar)->contrlHilite, 0) << "the program was not told: the control is as it was";
    EXPECT_EQ(pixel(h, trackV), 0xFFFFFFu) << "the track is an empty box";
    EXPECT_EQ(pixel(h, thumbV), 0xFFFFFFu) << "no thumb";
    EXPECT_EQ(window->portRect.left, 37) << "the port is left as the program had it";
    EXPECT_EQ(window->portRect.top, 55);
    EXPECT_TRUE(EqualRect(&(*window->clipRgn)->rgnBBox, &pane));

    DisposeWindow(dialog);
    EXPECT_EQ(pixel(h, trackV), track);
    EXPECT_EQ(pixel(h, thumbV), thumb);
    DisposeWindow(tools);
}

TEST_F(ControlSession, ControlsFromResources) {
    const testsupport::TempFolder folder("controls");
    const std::string name = folder.Path("controls.rsr");
    CreateResFileAtPath(name);
    int16_t ref = OpenResFileAtPath(name, 3);
    SetResByteSwapping(false);
    // bounds, value 1, visible, max 1, min 0, check box, refCon 7, title.
    const unsigned char cntl[] = {0, 10, 0, 20, 0, 26, 0, 120, 0, 1, 0, 1, 0, 1, 0, 0, 0, 1,
                                  0, 0, 0, 7, 4, 'S', 'h', 'o', 'w'};
    Handle h = NewHandle(sizeof cntl);
    std::memcpy(*h, cntl, sizeof cntl);
    AddResource(h, 'CNTL', 300, nullptr);
    CloseResFile(ref);
    SetResByteSwapping(true);
    ref = OpenResFileAtPath(name, 1);
    ControlHandle c = GetNewControl(300, window);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ((*c)->contrlRect.right, 120);
    EXPECT_EQ(GetControlValue(c), 1);
    EXPECT_EQ((*c)->contrlVis, 255);
    EXPECT_EQ(GetControlReference(c), 7);
    EXPECT_EQ(TestControl(c, Point{15, 30}), inCheckBox);
    EXPECT_EQ(GetNewControl(301, window), nullptr);
    CloseResFile(ref);
}

}  // namespace
