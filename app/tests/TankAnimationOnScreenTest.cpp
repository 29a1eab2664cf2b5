// app/tests/TankAnimationOnScreenTest.cpp
// On the real display (SDL2 under Xvfb), as a person works: the tank model opened,
// Model > Animation on chosen from the menu, the run started with Ctrl+R. During the run
// the Tank block's bar shows the level: two screenshots taken while it runs differ in the
// bar, whose blue part has grown or shrunk with the level.
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "blockcall/GlobalsRecord.h"
#include "draw/CDrawList.h"
#include "draw/CDrawObj.h"
#include "examples/SampleModels.h"
#include "framework/windows/CWindow.h"
#include "model/blocks/CBlock.h"
#include "model/blocktypes/RunFlags.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CWorkShtDoc.h"
#include "modelwindow/CWorkShtPane.h"
#include "testsupport/MenuOnScreen.h"
#include "testsupport/ProgramOnScreen.h"
#include "testsupport/SdlInput.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/windows/Windows.h"

namespace {

constexpr int kTankShotWidth = 800, kTankShotHeight = 600;
constexpr int32_t kTankAnimationCommand = 2020;
// The level bar of the Tank block's icon, from the icon's top left corner.
constexpr Rect kTankBar = {4, 12, 24, 18};

struct TankShot {
    bool taken = false;
    int16_t height = 0;             // the bar's level in pixels, as the object holds it
    std::vector<uint32_t> bar;      // the screen's pixels over the bar, row by row
};

CBlock* sTankBlock = nullptr;
bool sTankRan = false;
Rect sTankBarOnScreen{};
TankShot sTankShots[2];
events::HostEventHook sTankPreviousHook = nullptr;

void TakeTankShot(TankShot& shot, int16_t height, const char* file) {
    events::PresentScreen(true);
    shot.height = height;
    for (int16_t v = sTankBarOnScreen.top; v < sTankBarOnScreen.bottom; ++v)
        for (int16_t h = sTankBarOnScreen.left; h < sTankBarOnScreen.right; ++h)
            shot.bar.push_back(ScreenPixels()[v * ScreenWidth() + h] & 0xFFFFFF);
    const std::string path = testsupport::ScreenshotPath(file);
    WriteScreenPNG(path.c_str());
    std::printf("screenshot: %s\n", path.c_str());
    shot.taken = true;
}

// Every host event passes here, inside the run's own event service too: the first shot a
// few steps into the run, the second once the level bar has moved by a few pixels.
bool WatchTheTank(const host::HostEvent& event) {
    sTankRan = sTankRan || gSimulation;
    if (gSimulation && sTankBlock != nullptr && sTankBlock->drawList != nullptr && globals.CURRENTSTEP >= 3) {
        CDrawObj* bar = static_cast<CDrawList*>(sTankBlock->drawList)->ObjectAt(1);
        if (bar != nullptr && bar->kind == kDrawLevel && bar->visible) {
            if (!sTankShots[0].taken) TakeTankShot(sTankShots[0], bar->extra, "tank-animation-1.png");
            else if (!sTankShots[1].taken && std::abs(bar->extra - sTankShots[0].height) >= 3)
                TakeTankShot(sTankShots[1], bar->extra, "tank-animation-2.png");
        }
    }
    return sTankPreviousHook != nullptr && sTankPreviousHook(event);
}

bool TankBlue(uint32_t p) { return (p & 0xFF) > 0xC0 && ((p >> 16) & 0xFF) < 0x40 && ((p >> 8) & 0xFF) < 0x40; }

TEST(TankAnimationOnScreen, TheTanksBarFollowsTheLevelDuringARun) {
    testsupport::ProgramOnScreen screen("tankanim");
    if (!screen.HasDisplay()) GTEST_SKIP() << "no display and no Xvfb";
    ASSERT_EQ(screen.Start(kTankShotWidth, kTankShotHeight), "");
    struct PutBack {
        ~PutBack() {
            events::SetHostEventHook(sTankPreviousHook);
            sTankBlock = nullptr;
        }
    } putBack;
    host::SdlDisplay& frame = screen.Frame();
    CWorkShtDoc* doc = screen.OpenTank();
    ASSERT_NE(doc, nullptr);
    doc->document.doc.generateReport = 0;   // the run asks for no report file and opens no window
    screen.Pump(20);
    sTankBlock = sample::FindBlock(doc->worksheet, sample::kTank);
    ASSERT_NE(sTankBlock, nullptr);
    ASSERT_NE(sTankBlock->drawList, nullptr) << "the Tank block type's icon gives the block its bar";
    // The model window dragged by its title to the right, out from under the plotter's
    // window that the run opens at the screen's left.
    const Rect window = (**reinterpret_cast<WindowPeek>(doc->pane->GetMacPort())->strucRgn).rgnBBox;
    const int titleH = (window.left + window.right) / 2, titleV = window.top + 8;
    testsupport::PushDrag(frame, titleH, titleV, titleH + 260, titleV, 8);
    screen.Pump(40);
    Rect icon{};
    sTankBlock->GetModWhere(&icon, false, false);
    doc->pane->Prepare();
    const LongRect bar{static_cast<int32_t>(icon.top + kTankBar.top), static_cast<int32_t>(icon.left + kTankBar.left),
                       static_cast<int32_t>(icon.top + kTankBar.bottom), static_cast<int32_t>(icon.left + kTankBar.right)};
    static_cast<CWorkShtPane*>(doc->pane)->FrameToGlobalR(&bar, &sTankBarOnScreen);

    // Model > Animation on, with the mouse.
    ASSERT_EQ(doc->document.doc.animationOn, 0);
    ASSERT_TRUE(testsupport::PushMenuCommand(frame, kTankAnimationCommand));
    screen.Pump(30);
    ASSERT_NE(doc->document.doc.animationOn, 0) << "the menu item turned animation on";

    sTankPreviousHook = events::SetHostEventHook(WatchTheTank);
    // The hand: a beat of mouse moves on the bare desk keeps events coming to the watcher
    // while the run goes on.
    std::atomic<bool> over{false};
    std::thread hand([&] {
        for (int beat = 0; !over; ++beat) {
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            testsupport::PushMouse(frame, SDL_MOUSEMOTION, 3 + beat % 2, kTankShotHeight - 5);
        }
    });
    testsupport::PushKey(frame, SDL_SCANCODE_R, SDLK_r, nullptr, KMOD_CTRL);
    // The run ends by itself; the wait allows for a loaded machine.
    // The run goes on inside the event it starts from and ends by itself; the wait allows
    // for a loaded machine.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    while (std::chrono::steady_clock::now() < deadline && !(sTankRan && !gSimulation)) screen.Pump(5);
    over = true;
    hand.join();
    EXPECT_TRUE(sTankRan) << "Ctrl+R ran the model";
    EXPECT_FALSE(gSimulation) << "the run ended";
    EXPECT_GE(globals.CURRENTSTEP, 100) << "to its last step";

    ASSERT_TRUE(sTankShots[0].taken) << "the bar was shown during the run";
    ASSERT_TRUE(sTankShots[1].taken) << "the level moved the bar by a few pixels during the run";
    ASSERT_EQ(sTankShots[0].bar.size(), sTankShots[1].bar.size());
    int differ = 0, blue[2] = {0, 0};
    for (size_t i = 0; i < sTankShots[0].bar.size(); ++i) {
        differ += sTankShots[0].bar[i] != sTankShots[1].bar[i];
        for (int k = 0; k < 2; ++k) blue[k] += TankBlue(sTankShots[k].bar[i]);
    }
    EXPECT_GT(blue[0], 0) << "the bar is blue up to the level";
    EXPECT_GT(blue[1], 0);
    EXPECT_GE(differ, 6) << "the two screenshots differ in the bar";
    const int width = sTankBarOnScreen.right - sTankBarOnScreen.left - 2;   // inside its frame
    EXPECT_NEAR(blue[1] - blue[0], width * (sTankShots[1].height - sTankShots[0].height), 2 * width)
        << "the blue part moved with the level";
    doc->dirty = false;
}

}  // namespace
