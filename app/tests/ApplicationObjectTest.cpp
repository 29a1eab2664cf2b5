// app/tests/ApplicationObjectTest.cpp
// The program's application object: quitting is refused while a model runs (error 219),
// a run started from the event loop is paused by an event and resumed by the next one
// (block code's polls serve the loop), and on the real display (Xvfb) the frame shows
// the menu bar and the model's window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "app/CKorvan2App.h"
#include "app/CModelDirector.h"
#include "app/Program.h"
#include "app/WindowedStart.h"
#include "examples/SampleProgram.h"
#include "framework/core/CChore.h"
#include "framework/core/UrgentChores.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CWindow.h"
#include "model/blocks/AbortPoll.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocktypes/RunFlags.h"
#include "model/run/RunLoop.h"
#include "shell/Preferences.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/TempPath.h"
#include "testsupport/XServer.h"
#include "shell/dll/DLLs.h"
#include "toolbox/dialogs/AlertLog.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/events/Events.h"
#include "toolbox/menus/Menus.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/windows/WindowFrames.h"

namespace {

const std::string kTank = std::string(KORVAN_BUILD_DIR) + "/examples/models/Tank.mok";
std::string ProgramFolder() { return BuiltProgramFolder(KORVAN_BUILD_DIR); }

class KorvanApp : public testing::Test {
protected:
    void SetUp() override {
        program_ = Program::Start(ProgramFolder());
        ASSERT_NE(program_, nullptr);
        SetPreferencesFolder(config_.Path());
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::yes);
        app_ = new CKorvan2App;
        app_->IKorvan2App(ProgramFolder(), {});
    }
    void TearDown() override { app_->Exit(); }
    testsupport::TempFolder config_{"appconfig"};
    std::unique_ptr<Program> program_;
    CKorvan2App* app_ = nullptr;
};

TEST_F(KorvanApp, StartingEntersTheLibrariesOfTheExtensionsFolder) {
    bool flonet = false;
    for (int i = 0; i < DLLCount; ++i) flonet |= std::string(DLLs[i]) == "libflonet50.so";
    EXPECT_TRUE(flonet) << "the engine beside the program is registered before block code asks for it";
    EXPECT_EQ(DLLInstances[0], nullptr) << "and loaded only when first called";
}

TEST_F(KorvanApp, QuitWhileAModelRunsGivesError219) {
    ASSERT_TRUE(app_->OpenModelPath(kTank));
    const size_t alerts = dialogs::AlertLog().size();
    gSimulation = true;
    EXPECT_FALSE(app_->Quit());
    gSimulation = false;
    ASSERT_EQ(dialogs::AlertLog().size(), alerts + 1);
    const dialogs::AlertRequest& shown = dialogs::AlertLog().back().alert;
    ASSERT_GE(shown.items.size(), 2u);
    EXPECT_NE(shown.items[1].text.find("cannot quit while a simulation is running"), std::string::npos)
        << shown.items[1].text;
    EXPECT_NE(gDesktop->GetTopTCLWindow(), nullptr) << "everything stays open";
    EXPECT_TRUE(app_->Quit()) << "once the run has ended";
    EXPECT_EQ(gDesktop->GetTopTCLWindow(), nullptr);
}

// Keys: 'p' pauses the run, 'r' resumes it. 'p' is typed as the run begins and 'r' only
// once the run waits in its pause (when the loop idles), so both reach the run through
// block code's polls.
class PauseKeys : public CBureaucrat {
public:
    void DoKeyDown(unsigned char c, Byte, EventRecord*) override {
        if (c == 'p') {
            gSimPause = true;
            pausedDuringRun = gSimulation;
        }
        if (c == 'r') {
            resumedWhilePaused = gSimPause;
            gSimContinue = true;
        }
    }
    void Dawdle(int32_t*) override {
        if (gSimPause && !typedR) {
            typedR = true;
            PostEvent(keyDown, 'r');
        }
    }
    bool typedR = false;
    bool pausedDuringRun = false;
    bool resumedWhilePaused = false;
};

// The run, started by the event loop.
class RunChore : public CChore {
public:
    void Perform(int32_t*) override {
        CModelDirector* d = static_cast<CModelDirector*>(gDesktop->GetTopTCLWindow()->GetSupervisor());
        RunSetupValues setup = sample::RunSetupOf(d->document.doc);
        PostEvent(keyDown, 'p');
        stopped = RunSimulation(d->worksheet, setup);
        ran = true;
    }
    bool ran = false;
    Boolean stopped = true;
};

TEST_F(KorvanApp, ARunStartedFromTheLoopIsPausedAndResumedByEvents) {
    ASSERT_TRUE(app_->OpenModelPath(kTank));
    PauseKeys keys;
    keys.IBureaucrat(app_);
    gGopher = &keys;
    RunChore* run = new RunChore;
    app_->AssignUrgentChore(run);
    app_->Process1Event();   // performs the run, whose polls serve both keys
    ASSERT_TRUE(run->ran);
    EXPECT_FALSE(run->stopped);
    EXPECT_TRUE(keys.pausedDuringRun);
    EXPECT_TRUE(keys.resumedWhilePaused) << "the run stayed paused until the next event";
    EXPECT_FALSE(gSimPause);
    gGopher = app_;
}

// Under Xvfb: the program's own start with the sample model, shot once it has settled.
int sTurns = 0;
std::string sShot;
bool sShotOk = false;
uint32_t sBarInk = 0, sTitleInk = 0;
uint32_t sDesk = 0, sContent = 0;
Rect sModelFrame{};

class ShotChore : public CChore {
public:
    void Perform(int32_t* maxSleep) override {
        *maxSleep = 0;
        if (++sTurns != 40) return;
        CWindow* top = gDesktop->GetTopTCLWindow();
        if (top == nullptr) {
            events::PostHighLevelEvent('aevt', 'quit');
            return;
        }
        events::PresentScreen(true);
        sShot = testsupport::TempPath("korvan-frame.png");
        sShotOk = WriteScreenPNG(sShot.c_str()) == noErr;
        const windows::FrameParts parts = windows::PartsOf(reinterpret_cast<WindowPeek>(top->GetMacPort()));
        sModelFrame = parts.frame;
        const uint32_t* px = ScreenPixels();
        const int w = ScreenWidth();
        for (int h = 0; h < w / 2; ++h)
            for (int v = 2; v < GetMBarHeight() - 2; ++v) sBarInk += (px[v * w + h] & 0xFFFFFF) == 0;
        for (int h = parts.titleBar.left; h < parts.titleBar.right; ++h)
            for (int v = parts.titleBar.top; v < parts.titleBar.bottom; ++v) sTitleInk += (px[v * w + h] & 0xFFFFFF) == 0;
        // The desktop below the window, and the middle of the window's content.
        const int deskV = std::min<int>(parts.frame.bottom + 10, ScreenHeight() - 1);
        sDesk = px[deskV * w + (parts.frame.left + parts.frame.right) / 2] & 0xFFFFFF;
        sContent = px[((parts.frame.top + parts.frame.bottom) / 2) * w + (parts.frame.left + parts.frame.right) / 2] & 0xFFFFFF;
        events::PostHighLevelEvent('aevt', 'quit');
    }
};

TEST(KorvanOnScreen, TheFrameShowsTheMenuBarAndTheModelWindow) {
    testsupport::XServer x;
    if (!x.Start()) GTEST_SKIP() << "no display and no Xvfb";
    testsupport::TempFolder home("screen");
    setenv("XDG_RUNTIME_DIR", home.Path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home.Path() + "/config").c_str(), 1);
    StartupSwitches switches;
    switches.documents = {kTank};
    const int status = RunKorvanWindowed(ProgramFolder(), switches, [](CKorvan2App* app) {
        ShotChore* chore = new ShotChore;
        app->AssignIdleChore(chore);
    });
    unsetenv("XDG_RUNTIME_DIR");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(status, 0);
    ASSERT_TRUE(sShotOk) << "the model's window was open";
    std::printf("screenshot: %s\n", sShot.c_str());
    EXPECT_GT(sBarInk, 50u) << "the titles of the menu bar";
    EXPECT_GT(sTitleInk, 20u) << "the model window's title bar with its name";
    EXPECT_GT(sModelFrame.top, GetMBarHeight() - 1) << "the window lies below the menu bar";
    EXPECT_NE(sContent, sDesk) << "the window's content is drawn over the desktop";
    EXPECT_NE(sContent, 0u) << "and is not black";
}

}  // namespace
