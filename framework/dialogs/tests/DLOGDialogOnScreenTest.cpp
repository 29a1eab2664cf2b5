// A dialog built from resources on the real display (SDL2, under Xvfb when there is no
// display): its buttons, texts, fields and framed radio group drawn at their items'
// places (an icon among them), written to a screenshot, and a scripted click on OK ending the modal run.
#if KORVAN_HAVE_SDL
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <vector>

#include "framework/dialogs/CDLOGDirector.h"
#include "framework/dialogs/CIntegerText.h"
#include "framework/windows/CWindow.h"
#include "framework/dialogs/tests/DialogTestSupport.h"
#include "framework/dialogs/tests/TestResources.h"
#include "host/display/sdl/SdlDisplay.h"
#include "testsupport/SdlInput.h"
#include "testsupport/SdlScreen.h"
#include "testsupport/TempPath.h"
#include "testsupport/XServer.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/quickdraw/Screen.h"

namespace {

// Runs a resource-built dialog on an SDL display and judges it by the pixels shown. The display is
// started first, then the menus, the resource files, the application and the director. A script
// runs inside the modal loop: its last step reads the screen into local variables and pushes the
// mouse events that end the loop. The expectations on those variables come after the loop has
// returned.
constexpr int kWidth = 640, kHeight = 480;
constexpr uint32_t kBlack = 0x000000;

TEST(DLOGDialogOnScreen, ShowsItsItemsAndEndsWithAClickOnOK) {
    testsupport::XServer x;
    if (!x.Start()) GTEST_SKIP() << "no display and no Xvfb";
    host::SdlDisplay frame;
    ASSERT_TRUE(testsupport::StartSdlScreen(frame, kWidth, kHeight)) << frame.Error();
    InitMenus();
    const int16_t program = OpenResFileAtPath(testsupport::ProgramResourcePath(), 1);
    ASSERT_GT(program, 0);
    const std::string path = testsupport::TempPath("dlog-on-screen.rsrc");
    const int16_t tests = dialogtest::OpenTestDialogResources(path);
    ASSERT_GT(tests, 0);

    auto* app = new dialogtest::ScriptedApp;
    app->IApplication(4, 200000, 60000, 20000);
    CApplication::cMaxSleepTime = 1;
    auto* d = new CDLOGDirector;
    d->IDLOGDirector(dialogtest::kTestDLOG, app);
    // Item 4 accepts 0 to 100, so 42 is a valid value and the click on OK is not held up by
    // validation.
    static_cast<CIntegerText*>(d->FindViewByID(4))->SetIntValue(42);

    // Window coordinates of an item to screen coordinates.
    CWindow* w = d->window;
    // The content region's bounding box gives the window's place on the screen. With its corner at
    // v 100, h 60, an item point of v 5, h 10 becomes v 105, h 70.
    auto global = [&](int16_t v, int16_t h) {
        const Rect content = (**reinterpret_cast<WindowPeek>(w->GetMacPort())->contRgn).rgnBBox;
        return Point{static_cast<int16_t>(content.top + v), static_cast<int16_t>(content.left + h)};
    };
    std::vector<uint32_t> shown;
    std::string shot;
    // Pixels lie row by row, so v 2, h 10 is element 2 * 640 + 10 = 1290. The mask drops the top
    // byte, leaving just the colour to compare.
    auto at = [&](Point p) { return shown[static_cast<size_t>(p.v * kWidth + p.h)] & 0xFFFFFF; };
    // The table counts from 0 and item IDs from 1: index 0 is item 1, index 5 is item 6.
    const Rect ok = dialogtest::kTestItems[0].box;
    const Rect group = dialogtest::kTestItems[5].box;
    const Rect label = dialogtest::kTestItems[2].box;
    const Rect plain = dialogtest::kTestItems[13].box;
    const Rect icon = dialogtest::kTestItems[17].box;
    // None of these starting values meets its expectation below, so a script that never reached
    // the look at the screen cannot pass.
    int inkInLabel = 0, groupTopLine = 0, groupWidth = 0, plainInk = 0;
    uint32_t iconCorner = 1, iconInside = 0;
    // The empty steps give the loop some passes to draw the window before it is examined.
    app->script = {
        [] {},
        [] {},
        [] {},
        [&] {   // the dialog is up and drawn: look at it, then click OK
            events::PresentScreen(true);
            // A failed assertion here returns from this step alone, not from the test, and the
            // click is then not pushed.
            ASSERT_TRUE(frame.ReadShown(shown));
            shot = testsupport::ScreenshotPath("dlog-dialog.png");
            WriteScreenPNG(shot.c_str());
            std::printf("screenshot: %s\n", shot.c_str());
            for (int16_t v = label.top; v < label.bottom; ++v)
                for (int16_t h = label.left; h < label.right; ++h) inkInLabel += at(global(v, h)) == kBlack;
            // The frame is drawn just outside the group's rectangle, hence the row at top - 1. The
            // loop counts the columns as it goes, for the proportion tested below.
            for (int16_t h = group.left; h < group.right; ++h, ++groupWidth)
                groupTopLine += at(global(static_cast<int16_t>(group.top - 1), h)) == kBlack;
            for (int16_t v = plain.top; v < plain.bottom; ++v)
                for (int16_t h = plain.left; h < plain.left + 30; ++h) plainInk += at(global(v, h)) == kBlack;
            // Two samples tell the icon's parts apart: its corner pixel is on the black frame,
            // while a point 5 down and 10 across is white.
            iconCorner = at(global(icon.top, icon.left));
            iconInside = at(global(static_cast<int16_t>(icon.top + 5), static_cast<int16_t>(icon.left + 10)));
            // The middle of the button, so that the click does not depend on its exact edges.
            const Point c = global(static_cast<int16_t>((ok.top + ok.bottom) / 2),
                                   static_cast<int16_t>((ok.left + ok.right) / 2));
            // The pointer is moved to the button first, then pressed and released at the same
            // point to make one full click.
            testsupport::PushMouse(frame, SDL_MOUSEMOTION, c.h, c.v);
            testsupport::PushMouse(frame, SDL_MOUSEBUTTONDOWN, c.h, c.v);
            testsupport::PushMouse(frame, SDL_MOUSEBUTTONUP, c.h, c.v);
        },
    };
    app->running = d;
    const int32_t result = d->DoModalDialog(100);
    app->running = nullptr;
    EXPECT_EQ(result, 100) << "the click on OK";
    EXPECT_FALSE(shot.empty());
    EXPECT_GT(inkInLabel, 20) << "the static text is drawn";
    // Nine tenths are enough, so a few pixels of another colour do no harm: a group 200 wide needs
    // more than 180 black ones.
    EXPECT_GT(groupTopLine, groupWidth * 9 / 10) << "the radio group's frame";
    EXPECT_GT(plainInk, 10) << "the text of the edit field";
    EXPECT_EQ(iconCorner, kBlack) << "the icon's frame";
    EXPECT_EQ(iconInside, 0xFFFFFFu) << "inside the icon's mask";

    // The director goes while its resource files are still open, and the display is detached from
    // the host before it is closed.
    d->Dispose();
    host::SetDisplay(nullptr);
    frame.Close();
    CloseResFile(tests);
    CloseResFile(program);
    std::remove(path.c_str());
}

}  // namespace
#endif
