// app/tests/WindowAlertsOnScreenTest.cpp
// The program with its window shows its alerts in the frame and waits for the user: the
// windowed start installs the window's alert presenter beside every seam the program
// fills, and a block that divides by zero during a run started with Ctrl+R puts the
// error alert on the screen, where Return closes it.
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "app/CKorvan2App.h"
#include "app/WindowedStart.h"
#include "framework/core/CChore.h"
#include "framework/docs/CDocument.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CWindow.h"
#include "host/display/sdl/SdlDisplay.h"
#include "model/blocktypes/RunFlags.h"
#include "modelwindow/CWorkShtDoc.h"
#include "plot/model/PlotViews.h"
#include "runtime/compilerslots/EquationDialog.h"
#include "testsupport/EventTurns.h"
#include "testsupport/ProgramResources.h"
#include "testsupport/SdlInput.h"
#include "testsupport/TempPath.h"
#include "testsupport/WindowedProgram.h"
#include "toolbox/dialogs/DialogItems.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/dialogs/WindowAlertPresenter.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/scrap/Scrap.h"
#include "toolbox/windows/WindowFrames.h"
#include "toolbox/windows/Windows.h"

#include "app/tests/OneBlockModel.h"
#include "app/tests/SeamsAtStartUp.h"
#include "app/tests/BuiltProgram.h"

namespace {

// The presenter now installed, found by putting it back at once.
dialogs::AlertPresenter* CurrentAlertPresenter() {
    dialogs::AlertPresenter* current = dialogs::SetAlertPresenter(nullptr);
    dialogs::SetAlertPresenter(current);
    return current;
}

// What the windowed start left in place, seen once the application stands.
bool sWindowAlerts = false;
std::vector<SeamState> sSeams;
bool sEquations = false, sPlotViews = false, sScrap = false;

TEST(WindowedStartUp, InstallsTheWindowAlertPresenterBesideEverySeam) {
    testsupport::WindowedProgram screen("alerts-screen");
    if (!screen.HasDisplay()) GTEST_SKIP() << "no display and no Xvfb";
    const int status = screen.Run(StartupSwitches{}, [](CKorvan2App*) {
        sWindowAlerts = dynamic_cast<dialogs::WindowAlertPresenter*>(CurrentAlertPresenter()) != nullptr;
        sSeams = SeamsAtStartUp();
        // The window's run takes the run's report file over from the program's default.
        for (SeamState& seam : sSeams)
            if (seam.name == "the run's report file")
                seam.filled = typeid(TheRunWindowApplication()) != typeid(RunWindowApplication);
        sEquations = typeid(TheEquationDialog()) != typeid(EquationDialog);
        sPlotViews = typeid(ThePlotViews()) != typeid(PlotViews);
        ScrapBridge* bridge = SetScrapBridge(nullptr);
        SetScrapBridge(bridge);
        sScrap = bridge != nullptr;
        events::PostHighLevelEvent('aevt', 'quit');
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(sWindowAlerts) << "alerts are shown in the frame, not answered unseen";
    ASSERT_FALSE(sSeams.empty());
    for (const SeamState& seam : sSeams) {
        SCOPED_TRACE(seam.name);
        EXPECT_TRUE(seam.filled);
    }
    EXPECT_TRUE(sEquations) << "an equation's compile error is shown in the block's dialog";
    EXPECT_TRUE(sPlotViews) << "plots have their windows";
    EXPECT_TRUE(sScrap) << "the program's scrap reaches the clipboard";
    EXPECT_EQ(CurrentAlertPresenter(), nullptr) << "the headless record again once the window is gone";
}

// --- A run-time error shown in the frame ---------------------------------------------------------------

host::SdlDisplay* WindowAlertsFrame() { return dynamic_cast<host::SdlDisplay*>(&host::Display()); }

void WindowAlertsPushKey(SDL_Keycode sym, SDL_Scancode code, Uint16 mod) {
    host::SdlDisplay* frame = WindowAlertsFrame();
    if (frame == nullptr) return;
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = frame->WindowID();
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = code;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
}

// What the test saw of the alert.
std::atomic<bool> sReady{false}, sAlertUp{false}, sWindowAlertsShot{false}, sDone{false}, sRunStarted{false};
// The put-file dialog of the run's report is in front: the run waits for its answer.
std::atomic<bool> sReportAsked{false};
std::string sAlertText, sShotPath;
Rect sAlertContent{};
uint32_t sIconMiddle = 0, sIconBar = 0, sBackground = 0;
int sTextInk = 0;
int sAlertsSeen = 0;
events::HostEventHook sPreviousHook = nullptr;
std::thread sHand;

uint32_t ScreenAt(int h, int v) {
    if (h < 0 || v < 0 || h >= ScreenWidth() || v >= ScreenHeight()) return 0xFFFFFFFF;
    return ScreenPixels()[v * ScreenWidth() + h] & 0xFFFFFF;
}

// Every event from the display passes here, inside the alert's own loop too: the first
// time the front window is an alert, its pixels are read and the screen is written.
bool WatchForTheAlert(const host::HostEvent& event) {
    // The run's status window is a dialog too: the alert is the one that tells of the error.
    WindowPtr front = FrontWindow();
    const std::string text = front != nullptr && dialogs::IsDialog(front) ? testsupport::DialogStaticTexts(front) : std::string();
    const bool up = text.find("by zero") != std::string::npos;
    sReportAsked = text.find("Save the report as:") != std::string::npos;
    if (up && !sAlertUp) ++sAlertsSeen;
    sAlertUp = up;
    if (up && !sWindowAlertsShot) {
        sAlertText = text;
        const windows::FrameParts parts = windows::PartsOf(reinterpret_cast<WindowPeek>(front));
        sAlertContent = parts.content;
        const int left = parts.content.left, top = parts.content.top;
        // The note's symbol stands at (20, 10)-(52, 42) of the content: the stem of its "i"
        // in the middle, inside a white bubble.
        sIconMiddle = ScreenAt(left + 36, top + 26);
        sIconBar = ScreenAt(left + 28, top + 26);
        sBackground = ScreenAt(parts.content.right - 4, parts.content.bottom - 4);
        for (int v = top; v < parts.content.bottom; ++v)
            for (int h = left + 60; h < parts.content.right; ++h) sTextInk += ScreenAt(h, v) == 0;
        events::PresentScreen(true);
        sShotPath = std::string(KORVAN_BUILD_DIR) + "/app/RunErrorAlert.png";
        WriteScreenPNG(sShotPath.c_str());
        sWindowAlertsShot = true;
    }
    return sPreviousHook != nullptr && sPreviousHook(event);
}

// Waits for the model window, presses Ctrl+R (again while no run has begun: on a busy
// machine the first press can come before the menus are offered), takes the report file
// the put-file dialog offers, and answers each alert with Return once it has been seen; a heartbeat of mouse moves keeps events coming to
// the watcher.
void Hand() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (!sReady && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    host::SdlDisplay* frame = WindowAlertsFrame();
    if (frame == nullptr) return;
    WindowAlertsPushKey(SDLK_r, SDL_SCANCODE_R, KMOD_LCTRL);
    int beat = 0, idle = 0, asked = 0;
    while (!sDone && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        testsupport::PushMouse(*frame, SDL_MOUSEMOTION, 5 + beat % 2, 300);
        if (sWindowAlertsShot && sAlertUp && ++beat % 4 == 0) WindowAlertsPushKey(SDLK_RETURN, SDL_SCANCODE_RETURN, 0);
        // The report goes where the dialog offers it.
        if (sReportAsked && ++asked % 4 == 0) WindowAlertsPushKey(SDLK_RETURN, SDL_SCANCODE_RETURN, 0);
        if (!sRunStarted && !sReportAsked && !sWindowAlertsShot && ++idle % 60 == 0)
            WindowAlertsPushKey(SDLK_r, SDL_SCANCODE_R, KMOD_LCTRL);
    }
}

class RunErrorChore : public CChore {
public:
    void Perform(int32_t* maxSleep) override {
        *maxSleep = 1;
        ++turns_;
        if (turns_ == 20) sReady = true;
        if (gSimulation) sRunStarted = true;
        // The run is over and its alert closed: the program quits without asking, whichever
        // window is in front. Counted turns only end a test that never saw its run.
        if ((sWindowAlertsShot && !sAlertUp && !gSimulation && turns_ > 40) || (turns_ > 60000 && !gSimulation)) {
            for (int32_t i = 1; i <= gDesktop->windows->GetNumItems(); ++i)
                if (auto* d = dynamic_cast<CDocument*>(
                        static_cast<CDirector*>(static_cast<CWindow*>(gDesktop->windows->NthItem(i))->supervisor)))
                    d->dirty = false;
            sDone = true;
            events::PostHighLevelEvent('aevt', 'quit');
            turns_ = -100000;
        }
    }

private:
    int turns_ = 0;
};

TEST(WindowAlertsOnScreen, ADivisionByZeroDuringARunIsShownInTheFrameUntilReturn) {
    const testsupport::TempFolder folder("divide");
    WriteOneBlockModel(folder, "Divide", "INTEGER i, d;\ron simulate\r{\r    d = 2 - currentTime;\r    i = 7 / d;\r}\r");
    if (HasFatalFailure()) return;
    testsupport::WindowedProgram screen("alerts-screen");
    if (!screen.HasDisplay()) GTEST_SKIP() << "no display and no Xvfb";
    StartupSwitches switches;
    switches.documents = {folder.Path("Divide.mok")};
    const int status = screen.Run(switches, [](CKorvan2App* app) {
        sPreviousHook = events::SetHostEventHook(WatchForTheAlert);
        app->AssignIdleChore(new RunErrorChore);
        sHand = std::thread(Hand);
    });
    sDone = true;
    if (sHand.joinable()) sHand.join();
    EXPECT_EQ(status, 0);
    ASSERT_TRUE(sWindowAlertsShot) << "no alert came to the front";
    std::printf("screenshot: %s\n", sShotPath.c_str());
    EXPECT_NE(sAlertText.find("division by zero"), std::string::npos) << sAlertText;
    EXPECT_NE(sAlertText.find("Divide"), std::string::npos) << "the alert names the block: " << sAlertText;
    EXPECT_GT(sTextInk, 100) << "the message is drawn in the alert";
    EXPECT_EQ(sIconMiddle, 0u) << "the stem of the note's symbol is drawn";
    EXPECT_EQ(sIconBar, 0xFFFFFFu) << "inside its white bubble";
    EXPECT_EQ(sBackground, 0xFFFFFFu) << "on the alert's white";
    EXPECT_GE(sAlertsSeen, 1);
}

}  // namespace
