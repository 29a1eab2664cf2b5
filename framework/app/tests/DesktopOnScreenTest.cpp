// The application's windows on the real display (SDL2, under Xvfb when there is no
// display): three windows opened through directors overlap in layer order, a scripted
// drag by the title bar moves the front one, and a click brings the back one forward:
// Alpha, then Gamma, then Beta from the front.
#if KORVAN_HAVE_SDL
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <vector>

#include "framework/app/tests/AppTestSupport.h"
#include "host/display/sdl/SdlDisplay.h"
#include "testsupport/SdlInput.h"
#include "testsupport/TempPath.h"
#include "testsupport/SdlScreen.h"
#include "testsupport/XServer.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/windows/WindowFrames.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr uint32_t kWindowFace = 0xD4D0C8;   // the windows' background
constexpr uint32_t kBlack = 0x000000;

class TitledDirector : public apptest::WindowDirector {
public:
    void ITitled(CDirectorOwner* owner, Rect bounds, const char* title) {
        IWindowDirector(owner, bounds);
        window->SetTitle(testsupport::P(title));
    }
};

windows::FrameParts Parts(CWindow* w) { return windows::PartsOf(reinterpret_cast<WindowPeek>(w->GetMacPort())); }

TEST(DesktopOnScreen, WindowsOverlapInOrderAndADragAndAClickRearrangeThem) {
    testsupport::XServer x;
    if (!x.Start()) GTEST_SKIP() << "no display and no Xvfb";
    host::SdlDisplay frame;
    ASSERT_TRUE(testsupport::StartSdlScreen(frame, kWidth, kHeight)) << frame.Error();
    InitMenus();
    const int16_t program = OpenResFileAtPath(testsupport::ProgramResourcePath(), 1);
    ASSERT_GT(program, 0);

    apptest::TestApp* app = new apptest::TestApp;
    app->IApplication(4, 200000, 60000, 20000);
    CApplication::cMaxSleepTime = 1;
    auto open = [&](Rect bounds, const char* title) {
        TitledDirector* d = new TitledDirector;
        d->ITitled(app, bounds, title);
        return d->window;
    };
    CWindow* alpha = open(Rect{100, 40, 300, 300}, "Alpha");
    CWindow* beta = open(Rect{140, 120, 340, 380}, "Beta");
    CWindow* gamma = open(Rect{180, 200, 380, 460}, "Gamma");
    ASSERT_EQ(gDesktop->GetTopTCLWindow(), gamma);

    // Drag Gamma by its title bar 80 right and 40 down, then click in Alpha's free corner.
    const Rect title = Parts(gamma).titleBar;
    const int fromH = title.left + 60, fromV = (title.top + title.bottom) / 2;
    testsupport::PushMouse(frame, SDL_MOUSEMOTION, fromH, fromV);
    testsupport::PushMouse(frame, SDL_MOUSEBUTTONDOWN, fromH, fromV);
    for (int step = 1; step <= 4; ++step)
        testsupport::PushMouse(frame, SDL_MOUSEMOTION, fromH + 20 * step, fromV + 10 * step);
    testsupport::PushMouse(frame, SDL_MOUSEBUTTONUP, fromH + 80, fromV + 40);
    testsupport::PushMouse(frame, SDL_MOUSEMOTION, 60, 120);
    testsupport::PushMouse(frame, SDL_MOUSEBUTTONDOWN, 60, 120);
    testsupport::PushMouse(frame, SDL_MOUSEBUTTONUP, 60, 120);

    for (int turn = 0; turn < 400 && gDesktop->GetTopTCLWindow() != alpha; ++turn) {
        app->Process1Event();
        SDL_Delay(1);
    }
    for (int turn = 0; turn < 20; ++turn) app->Process1Event();   // the updates
    ASSERT_EQ(gDesktop->GetTopTCLWindow(), alpha);
    const Rect moved = Parts(gamma).content;
    EXPECT_EQ(moved.left, 200 + 80);
    EXPECT_EQ(moved.top, 180 + 40);

    std::vector<uint32_t> shown;
    events::PresentScreen(true);
    ASSERT_TRUE(frame.ReadShown(shown));
    ASSERT_EQ(shown.size(), static_cast<size_t>(kWidth * kHeight));
    const std::string shot = testsupport::ScreenshotPath("desktop-windows.png");
    WriteScreenPNG(shot.c_str());
    std::printf("screenshot: %s\n", shot.c_str());
    auto at = [&](int h, int v) { return shown[static_cast<size_t>(v * kWidth + h)] & 0xFFFFFF; };

    const windows::FrameParts a = Parts(alpha), b = Parts(beta), g = Parts(gamma);
    // Alpha in front: its right outline runs across Beta's content.
    EXPECT_EQ(at(a.frame.right - 1, 200), kBlack);
    EXPECT_EQ(at(a.content.left + 10, a.content.top + 10), kWindowFace);
    // Gamma, dragged last, over Beta: its left outline crosses Beta's content.
    EXPECT_EQ(at(g.frame.left, 320), kBlack);
    EXPECT_EQ(at(g.frame.left - 6, 320), kWindowFace);
    EXPECT_LT(g.frame.left - 6, b.content.right);
    // Gamma's outline at its new place, and its old corner now the desk.
    EXPECT_EQ(at(g.frame.left, 390), kBlack);
    EXPECT_EQ(at(g.frame.right - 1, 390), kBlack);
    EXPECT_NE(at(205, 375), kWindowFace) << "Gamma's old content is no longer shown";
    // The desktop leaves the menu bar to the menus: its titles are drawn.
    int barInk = 0;
    for (int h = 0; h < kWidth / 2; ++h)
        for (int v = 2; v < GetMBarHeight() - 2; ++v) barInk += at(h, v) == kBlack;
    EXPECT_GT(barInk, 50) << "the titles of the menu bar";

    // A larger frame gives the desktop more room: Gamma can go where the screen ended.
    SDL_SetWindowSize(SDL_GetWindowFromID(frame.WindowID()), 800, 600);
    for (int turn = 0; turn < 400 && ScreenWidth() != 800; ++turn) {
        app->Process1Event();
        SDL_Delay(1);
    }
    ASSERT_EQ(ScreenWidth(), 800);
    gamma->Move(500, 300);
    for (int turn = 0; turn < 10; ++turn) app->Process1Event();
    events::PresentScreen(true);
    ASSERT_TRUE(frame.ReadShown(shown));
    ASSERT_EQ(shown.size(), static_cast<size_t>(800 * 600));
    const std::string wider = testsupport::ScreenshotPath("desktop-wider.png");
    WriteScreenPNG(wider.c_str());
    std::printf("screenshot: %s\n", wider.c_str());
    const windows::FrameParts moved2 = Parts(gamma);
    auto atWide = [&](int h, int v) { return shown[static_cast<size_t>(v * 800 + h)] & 0xFFFFFF; };
    EXPECT_EQ(atWide(moved2.frame.right - 1, 400), kBlack) << "Gamma's right edge beyond the old screen";
    EXPECT_EQ(atWide(700, 400), kWindowFace);
    EXPECT_EQ(atWide(moved2.frame.left - 10, 560), atWide(100, 560)) << "the desk reaches the new bottom";

    host::SetDisplay(nullptr);
    frame.Close();
    CloseResFile(program);
}

}  // namespace
#endif
