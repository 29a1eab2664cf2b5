// The program's menu bar on the real display (SDL2, under Xvfb when there is no
// display): drawn from its 'MBAR', a menu pulled down by a scripted click, and the item
// chosen reaching the gopher as its command number.
#if KORVAN_HAVE_SDL
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "framework/core/CBureaucrat.h"
#include "framework/core/UrgentChores.h"
#include "framework/menus/CBartender.h"
#include "host/display/sdl/SdlDisplay.h"
#include "testsupport/ProgramResources.h"
#include "testsupport/SdlInput.h"
#include "testsupport/TempPath.h"
#include "testsupport/SdlScreen.h"
#include "testsupport/XServer.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/menus/MenuData.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/windows/Windows.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int16_t kFileMenu = 2;
constexpr int16_t kSaveAsItem = 6;
constexpr int16_t kItemHeight = 16;   // the standard menu's rows

// The gopher: enables Save As and takes the commands that come.
class CommandGopher : public CBureaucrat {
public:
    void UpdateMenus() override { gBartender->EnableCmd(6); }
    void DoCommand(int32_t theCommand) override { commands.push_back(theCommand); }
    std::vector<int32_t> commands;
};

// What the frame showed when the button was let go: the open menu.
host::SdlDisplay* sFrame = nullptr;
std::vector<uint32_t> sShown;
std::string sShotPath;

bool ShootOnRelease(const host::HostEvent& e) {
    if (e.kind == host::HostEventKind::kMouseUp && sShown.empty()) {
        events::PresentScreen(true);
        sFrame->ReadShown(sShown);
        WriteScreenPNG(sShotPath.c_str());
    }
    return false;
}

uint32_t At(int h, int v) { return sShown[static_cast<size_t>(v * kWidth + h)] & 0xFFFFFF; }

TEST(MenuBarOnScreen, AScriptedClickPullsDownFileAndSaveAsReachesTheGopher) {
    testsupport::XServer x;
    if (!x.Start()) GTEST_SKIP() << "no display and no Xvfb";
    host::SdlDisplay frame;
    ASSERT_TRUE(testsupport::StartSdlScreen(frame, kWidth, kHeight)) << frame.Error();
    InitMenus();
    const int16_t program = OpenResFileAtPath(testsupport::ProgramResourcePath(), 1);
    ASSERT_GT(program, 0);

    CBartender* bar = new CBartender;
    gBartender = bar;
    bar->IBartender(1);
    AppendResMenu(bar->FindMacMenu(10), 'FONT');
    CommandGopher* gopher = new CommandGopher;
    gopher->IBureaucrat(nullptr);
    gGopher = gopher;
    events::PresentScreen(true);

    // Where the File title and its Save As item lie.
    const menus::BarMenu* file = nullptr;
    for (const menus::BarMenu& b : menus::State().bar)
        if ((*b.menu)->menuID == kFileMenu) file = &b;
    ASSERT_NE(file, nullptr);
    const int titleH = (file->left + file->right) / 2, titleV = GetMBarHeight() / 2;
    const int itemH = file->left + 24;
    const int itemV = GetMBarHeight() + (kSaveAsItem - 1) * kItemHeight + kItemHeight / 2;

    testsupport::PushMouse(frame, SDL_MOUSEMOTION, titleH, titleV);
    testsupport::PushMouse(frame, SDL_MOUSEBUTTONDOWN, titleH, titleV);
    testsupport::PushMouse(frame, SDL_MOUSEMOTION, itemH, itemV - 20);
    testsupport::PushMouse(frame, SDL_MOUSEMOTION, itemH, itemV);
    testsupport::PushMouse(frame, SDL_MOUSEBUTTONUP, itemH, itemV);

    // The event loop's part: the mouse-down in the bar, the menus brought up to date,
    // MenuSelect, and the chosen item's command to the gopher.
    EventRecord down{};
    for (int i = 0; i < 200 && !GetNextEvent(mDownMask, &down); ++i) SDL_Delay(5);
    ASSERT_EQ(down.what, mouseDown);
    WindowPtr w = nullptr;
    ASSERT_EQ(FindWindow(down.where, &w), inMenuBar);
    sFrame = &frame;
    sShotPath = testsupport::ScreenshotPath("menu-open.png");
    const events::HostEventHook previous = events::SetHostEventHook(ShootOnRelease);
    bar->UpdateAllMenus();
    const int32_t choice = MenuSelect(down.where);
    events::SetHostEventHook(previous);
    ASSERT_EQ(choice >> 16, kFileMenu);
    ASSERT_EQ(choice & 0xFFFF, kSaveAsItem);
    gGopher->DoCommand(bar->FindCmdNumber(static_cast<int16_t>(choice >> 16), static_cast<int16_t>(choice & 0xFFFF)));
    HiliteMenu(0);
    EXPECT_EQ(gopher->commands, std::vector<int32_t>{6});

    // The shot of the open menu: the File title and the Save As row inverted, a dimmed
    // item in grey, the menu's white body and its black outline.
    ASSERT_EQ(sShown.size(), static_cast<size_t>(kWidth * kHeight));
    std::printf("screenshot: %s\n", sShotPath.c_str());
    EXPECT_EQ(At(file->left + 2, titleV), 0u);                         // the title, highlighted
    EXPECT_EQ(At(file->right + 40, titleV), 0xFFFFFFu);                // the bar beyond the titles
    EXPECT_EQ(At(itemH + 40, itemV - 6), 0u);                          // Save As, highlighted
    const int newV = GetMBarHeight() + kItemHeight / 2;                // the menu's white body
    EXPECT_EQ(At(file->left + 4, newV), 0xFFFFFFu);
    EXPECT_EQ(At(file->left - 1, newV), 0u);                           // its outline, just outside
    const int revertV = GetMBarHeight() + 6 * kItemHeight + kItemHeight / 2;   // dimmed by the bartender
    bool grey = false;
    for (int h = file->left + 14; h < file->left + 60 && !grey; ++h) {
        const uint32_t p = At(h, revertV);
        grey = p != 0 && p != 0xFFFFFF;
    }
    EXPECT_TRUE(grey) << "Revert is drawn dimmed";

    PerformUrgentChores();
    gGopher = nullptr;
    gopher->Dispose();
    bar->Dispose();
    CloseResFile(program);
    host::SetDisplay(nullptr);
    frame.Close();
}

}  // namespace
#endif
