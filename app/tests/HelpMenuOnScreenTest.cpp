// On the real display (SDL2 under Xvfb): Help > Help... chosen with the mouse, as a user
// does (pressed on the Help menu's title, let go on its first item), brings up the help
// window on its list of topics; the screenshot shows the window over the desktop with
// the topics' names written in its list.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <string>

#include "app/CKorvan2App.h"
#include "app/Program.h"
#include "app/WindowedStart.h"
#include "framework/core/CChore.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CWindow.h"
#include "host/display/sdl/SdlDisplay.h"
#include "shell/FrameBridges.h"
#include "shell/help/CHelpBox.h"
#include "testsupport/EventTurns.h"
#include "testsupport/SdlInput.h"
#include "testsupport/TempPath.h"
#include "testsupport/WindowedProgram.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/events/Events.h"
#include "toolbox/menus/MenuData.h"
#include "toolbox/menus/Menus.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/windows/WindowFrames.h"

namespace {

constexpr int kClickTurn = 30, kShotTurn = 60;

struct HelpMenuSeen {
    bool clicked = false;
    bool visible = false;
    bool inFront = false;
    int16_t mode = -1;
    bool shotOk = false;
    std::string shot;
    int listInk = 0;         // dark pixels in the list of topics
    int listArea = 0;
    int titleDiffers = 0;    // pixels of the window's title bar unlike the desktop around it
} gHelpMenuSeen;

bool HelpMenuDark(uint32_t c) { return (c >> 16 & 0xFF) < 0x60 && (c >> 8 & 0xFF) < 0x60 && (c & 0xFF) < 0x60; }

class HelpMenuChore : public CChore {
public:
    void Perform(int32_t* maxSleep) override {
        *maxSleep = 0;
        ++turns_;
        if (turns_ == kClickTurn) ChooseHelp();
        if (turns_ == kShotTurn) {
            Shoot();
            events::PostHighLevelEvent('aevt', 'quit');
        }
    }

private:
    // The press on the Help menu's title, the drag down to its first item, the release.
    static void ChooseHelp() {
        auto* frame = dynamic_cast<host::SdlDisplay*>(&host::Display());
        if (frame == nullptr) return;
        const menus::MenuState& s = menus::State();
        for (const menus::BarMenu& b : s.bar) {
            if ((*b.menu)->menuID != kFrameHelpMenu) continue;
            const int h = (b.left + b.right) / 2, v = GetMBarHeight() / 2;
            const int itemH = b.left + 20, itemV = GetMBarHeight() + 8;   // the middle of item 1
            testsupport::PushMouse(*frame, SDL_MOUSEMOTION, h, v);
            testsupport::PushMouse(*frame, SDL_MOUSEBUTTONDOWN, h, v);
            testsupport::PushMouse(*frame, SDL_MOUSEMOTION, h, itemV - 2);
            testsupport::PushMouse(*frame, SDL_MOUSEMOTION, itemH, itemV);
            testsupport::PushMouse(*frame, SDL_MOUSEBUTTONUP, itemH, itemV);
            gHelpMenuSeen.clicked = true;
        }
    }
    static void Shoot() {
        if (theHelpBox == nullptr || theHelpBox->window == nullptr) return;
        CWindow* w = theHelpBox->window;
        gHelpMenuSeen.visible = w->visible;
        gHelpMenuSeen.inFront = gDesktop->GetTopTCLWindow() == w;
        gHelpMenuSeen.mode = theHelpBox->helpMode;
        w->Update();
        events::PresentScreen(true);
        gHelpMenuSeen.shot = std::string(KORVAN_BUILD_DIR) + "/app/HelpMenuScreen.png";
        gHelpMenuSeen.shotOk = WriteScreenPNG(gHelpMenuSeen.shot.c_str()) == noErr;
        const windows::FrameParts parts = windows::PartsOf(reinterpret_cast<WindowPeek>(w->GetMacPort()));
        const uint32_t* px = ScreenPixels();
        const int width = ScreenWidth();
        auto at = [&](int h, int v) { return px[v * width + h] & 0xFFFFFF; };
        // The list: below the caption line, left half of the content (the names' column).
        const Rect list{static_cast<int16_t>(parts.content.top + 24), static_cast<int16_t>(parts.content.left + 12),
                        static_cast<int16_t>(parts.content.top + 120), static_cast<int16_t>(parts.content.left + 200)};
        for (int v = list.top; v < list.bottom; ++v)
            for (int h = list.left; h < list.right; ++h) {
                if (v < 0 || h < 0 || v >= ScreenHeight() || h >= width) continue;
                ++gHelpMenuSeen.listArea;
                gHelpMenuSeen.listInk += HelpMenuDark(at(h, v));
            }
        // The title bar against the desktop just above the window's frame.
        const int above = parts.frame.top - 3;
        for (int h = parts.frame.left + 10; h < parts.frame.right - 10; ++h) {
            const int v = (parts.frame.top + parts.content.top) / 2;
            if (above < 0 || v < 0 || h < 0 || h >= width) continue;
            gHelpMenuSeen.titleDiffers += at(h, v) != at(h, above);
        }
    }
    int turns_ = 0;
};

TEST(HelpMenuOnScreen, HelpHelpOpensTheHelpWindow) {
    testsupport::WindowedProgram program("helpscreen");
    if (!program.HasDisplay()) GTEST_SKIP() << "no display and no Xvfb";
    StartupSwitches switches;
    const int status = program.Run(switches, [](CKorvan2App* app) {
        app->AssignIdleChore(new HelpMenuChore);
    });
    EXPECT_EQ(status, 0);
    ASSERT_TRUE(gHelpMenuSeen.clicked) << "the Help menu is in the bar";
    EXPECT_TRUE(gHelpMenuSeen.visible) << "the help window came up";
    EXPECT_TRUE(gHelpMenuSeen.inFront);
    EXPECT_EQ(gHelpMenuSeen.mode, 0) << "on its list of topics";
    ASSERT_TRUE(gHelpMenuSeen.shotOk);
    std::printf("screenshot: %s\n", gHelpMenuSeen.shot.c_str());
    EXPECT_GT(gHelpMenuSeen.listInk, 150) << "the topics' names are written in the list";
    EXPECT_LT(gHelpMenuSeen.listInk, gHelpMenuSeen.listArea / 3) << "on a light list";
    EXPECT_GT(gHelpMenuSeen.titleDiffers, 50) << "the window's title bar stands out from the desktop";
}

}  // namespace
