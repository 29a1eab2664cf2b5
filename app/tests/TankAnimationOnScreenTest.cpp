// app/tests/TankAnimationOnScreenTest.cpp
// On the real display (SDL2 under Xvfb): the sample tank model with Model > Animation
// chosen by the mouse and run with Ctrl+R, as a person runs it. The tank block's level bar
// is drawn over its icon, and two screenshots taken while the run goes on differ there.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/CKorvan2App.h"
#include "blockcall/GlobalsRecord.h"
#include "examples/BlockValues.h"
#include "examples/SampleModels.h"
#include "framework/core/CChore.h"
#include "framework/menus/CBartender.h"
#include "host/display/DisplayBackend.h"
#include "host/display/sdl/SdlDisplay.h"
#include "model/blocks/CBlock.h"
#include "model/blocktypes/RunFlags.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CWorkShtDoc.h"
#include "testsupport/SdlInput.h"
#include "testsupport/TempPath.h"
#include "testsupport/WindowedProgram.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/menus/MenuData.h"
#include "toolbox/menus/Menus.h"
#include "toolbox/quickdraw/Screen.h"

namespace {

// The tank's level bar in its icon (icon pixels, as the sample library gives it).
constexpr Rect kLevelBar{3, 12, 25, 18};
constexpr int32_t kAnimationCommand = 2020;
constexpr int kMenuItemHeight = 16;

struct TankRunSeen {
    bool opened = false, animationOn = false, ran = false;
    int shots = 0;
    int32_t firstStep = 0, secondStep = 0;
    std::vector<uint32_t> bars[2];
    std::string files[2];
} gTankSeen;

std::string gTankModel;

class TankAnimationChore : public CChore {
public:
    void Perform(int32_t* maxSleep) override {
        *maxSleep = 0;
        ++turns_;
        frame_ = dynamic_cast<host::SdlDisplay*>(&host::Display());
        if (frame_ == nullptr) return;
        if (turns_ == 20) gTankSeen.opened = static_cast<CKorvan2App*>(gApplication)->OpenModelPath(gTankModel);
        if (turns_ == 40 && gActiveModelDoc != nullptr) ChooseAnimation();
        if (turns_ == 60 && gActiveModelDoc != nullptr) {
            gTankSeen.animationOn = gActiveModelDoc->document.doc.animationOn != 0;
            testsupport::PushKey(*frame_, SDL_SCANCODE_R, SDLK_r, nullptr, KMOD_CTRL);
        }
        // While the run goes on: the model window brought in front of the plotter the run
        // opened, as a person clicks it; a shot a few turns later, another some steps on.
        if (gSimulation && gActiveModelDoc != nullptr) {
            const int32_t step = globals.CURRENTSTEP;
            if (raisedAt_ == 0 && step >= 2) {
                gActiveModelDoc->window->Select();
                raisedAt_ = turns_;
            }
            if (gTankSeen.shots == 0 && raisedAt_ != 0 && turns_ >= raisedAt_ + 3) Shoot(0, step);
            else if (gTankSeen.shots == 1 && step >= gTankSeen.firstStep + 20) Shoot(1, step);
        }
        if (turns_ > 60 && !gSimulation && gActiveModelDoc != nullptr && globals.CURRENTSTEP > 0)
            gTankSeen.ran = true;
        if (turns_ == 4000 || (gTankSeen.ran && quitAt_ == 0)) quitAt_ = turns_ + 5;
        if (quitAt_ != 0 && turns_ == quitAt_) Quit();
    }

private:
    // Model > Animation: a click on the menu's title, one on the item.
    void ChooseAnimation() {
        int16_t menuID = 0, item = 0;
        MenuHandle menu = nullptr;
        gBartender->FindMenuItem(kAnimationCommand, &menuID, &menu, &item);
        if (item <= 0) return;
        const menus::BarMenu* title = nullptr;
        for (const menus::BarMenu& b : menus::State().bar)
            if ((*b.menu)->menuID == menuID) title = &b;
        if (title == nullptr) return;
        const int h = (title->left + title->right) / 2;
        testsupport::PushClick(*frame_, h, GetMBarHeight() / 2);
        testsupport::PushClick(*frame_, title->left + 30, GetMBarHeight() + (item - 1) * kMenuItemHeight + kMenuItemHeight / 2);
    }
    void Shoot(int k, int32_t step) {
        CBlock* tank = sample::FindBlock(gActiveModelWorkSht, sample::kTank);
        if (tank == nullptr) return;
        events::PresentScreen(true);
        gTankSeen.files[k] = testsupport::ScreenshotPath(k == 0 ? "tank-animation-1.png" : "tank-animation-2.png");
        WriteScreenPNG(gTankSeen.files[k].c_str());
        const Rect at = tank->modWhere;
        for (int16_t v = kLevelBar.top; v < kLevelBar.bottom; ++v)
            for (int16_t h = kLevelBar.left; h < kLevelBar.right; ++h)
                gTankSeen.bars[k].push_back(testsupport::ScreenPixel(testsupport::WorksheetToScreen(
                    gActiveModelDoc, Point{static_cast<int16_t>(at.top + v), static_cast<int16_t>(at.left + h)})));
        (k == 0 ? gTankSeen.firstStep : gTankSeen.secondStep) = step;
        gTankSeen.shots = k + 1;
    }
    void Quit() {
        if (gActiveModelDoc != nullptr) gActiveModelDoc->dirty = false;
        events::PostHighLevelEvent('aevt', 'quit');
        turns_ = 1 << 30;
    }

    int turns_ = 0, quitAt_ = 0, raisedAt_ = 0;
    host::SdlDisplay* frame_ = nullptr;
};

// Pixels of the bar that are neither white nor black: its fill.
int Filled(const std::vector<uint32_t>& bar) {
    int n = 0;
    for (uint32_t p : bar) n += p != 0xFFFFFFu && !testsupport::Dark(p);
    return n;
}

TEST(TankAnimationOnScreen, TheTanksLevelBarMovesWhileTheModelRuns) {
    testsupport::WindowedProgram program("tankanim");
    if (!program.HasDisplay()) GTEST_SKIP() << "no display and no Xvfb";
    gTankModel = program.CopyTank();
    StartupSwitches switches;
    const int status = program.Run(switches, [](CKorvan2App* app) { app->AssignIdleChore(new TankAnimationChore); });
    EXPECT_EQ(status, 0);
    ASSERT_TRUE(gTankSeen.opened);
    EXPECT_TRUE(gTankSeen.animationOn) << "Model > Animation chosen by the mouse";
    EXPECT_TRUE(gTankSeen.ran) << "Ctrl+R ran the model";
    ASSERT_EQ(gTankSeen.shots, 2) << "two shots while the run went on";
    for (const std::string& f : gTankSeen.files) std::printf("screenshot: %s\n", f.c_str());
    EXPECT_GT(Filled(gTankSeen.bars[0]), 10) << "the bar is drawn over the tank's icon";
    EXPECT_GT(Filled(gTankSeen.bars[1]), 10);
    EXPECT_NE(gTankSeen.bars[0], gTankSeen.bars[1])
        << "the bar moved between step " << gTankSeen.firstStep << " and step " << gTankSeen.secondStep;
}

}  // namespace
