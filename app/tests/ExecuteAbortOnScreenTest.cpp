// Statements that never end, sent by another program on the session bus, run in the
// program with its window as block code does: the window that offers to stop them comes
// up over the model, the abort key (Ctrl+period or Escape) pressed there, or its Stop
// clicked, stops them, the caller is answered with an error in words, and the program
// goes on serving and drawing.
#include <gtest/gtest.h>

#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/ToolboxUtils.h"
#include "framework/windows/CWindow.h"
#include "host/bus/LinkBus.h"
#include "shell/printing/CAbortDialog.h"
#include "testsupport/OutsideProgram.h"
#include "testsupport/PrivateBus.h"
#include "testsupport/ProgramOnScreen.h"
#include "testsupport/SdlInput.h"
#include "testsupport/TempPath.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/windows/WindowFrames.h"

extern char** environ;

// Named: the test programs build several files as one unit.
namespace execute_abort {

uint32_t ScreenAt(int h, int v) {
    if (h < 0 || v < 0 || h >= ScreenWidth() || v >= ScreenHeight()) return 0xFFFFFFFF;
    return ScreenPixels()[v * ScreenWidth() + h] & 0xFFFFFF;
}

// How the person stops the statements.
enum class StopBy { kCtrlPeriod, kEscape, kStopButton, kQuit };
StopBy sStopBy = StopBy::kCtrlPeriod;

// What the test saw of the window that offers the stop, read inside the program's own
// loop (the statements hold the test's thread meanwhile).
std::atomic<bool> sDialogSeen{false}, sDialogShot{false}, sDone{false}, sForced{false};
Rect sDialogContent{};
int sDialogInk = 0, sDialogFace = 0;
std::string sShotPath;
events::HostEventHook sPreviousHook = nullptr;

bool WatchForTheStopWindow(const host::HostEvent& event) {
    if (!sDialogShot && abortDialog != nullptr && abortDialog->window != nullptr) {
        WindowPtr w = abortDialog->window->GetMacPort();
        if (w != nullptr && reinterpret_cast<WindowPeek>(w)->visible) {
            sDialogSeen = true;
            events::PresentScreen(true);
            sDialogContent = windows::PartsOf(reinterpret_cast<WindowPeek>(w)).content;
            const Rect& c = sDialogContent;
            // Its face is the colour of its bottom-left corner, away from its words and button.
            const uint32_t face = ScreenAt(c.left + 2, c.bottom - 3);
            sDialogInk = sDialogFace = 0;
            for (int v = c.top; v < c.bottom; ++v)
                for (int h = c.left; h < c.right; ++h) {
                    const uint32_t p = ScreenAt(h, v);
                    sDialogInk += p == 0;
                    sDialogFace += p == face && p != 0;
                }
            // Shown once its words are drawn: on a busy machine the window may stand a few
            // events before its content is.
            if (sDialogInk > 30) {
                sShotPath = std::string(KORVAN_BUILD_DIR) + "/app/ExecuteAbortWindow" +
                            std::to_string(static_cast<int>(sStopBy)) + ".png";
                WriteScreenPNG(sShotPath.c_str());
                sDialogShot = true;
            }
        }
    }
    return sPreviousHook != nullptr && sPreviousHook(event);
}

// The stop window's Stop button (item 1 of its items: 30, 160, 50, 230 in its content).
Point StopButtonCentre() {
    return Point{static_cast<int16_t>(sDialogContent.top + 40), static_cast<int16_t>(sDialogContent.left + 195)};
}

// The person at the keyboard: moves the mouse now and then (which keeps events coming to
// the watcher) and, once the stop window is up, stops the statements there: Ctrl+period,
// Escape, or a click on the window's Stop.
// Past its time it stops the statements as an interrupt would, so that a key that does
// nothing fails the test instead of holding it for ever.
void Hand(host::SdlDisplay* frame) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    int beat = 0;
    while (!sDone) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (std::chrono::steady_clock::now() > deadline) {
            sForced = true;
            PostInterrupt();
            continue;
        }
        testsupport::PushMouse(*frame, SDL_MOUSEMOTION, 400 + beat % 2, 20);
        if (!sDialogShot || ++beat % 10 != 0) continue;
        switch (sStopBy) {
        case StopBy::kCtrlPeriod:
            testsupport::PushKey(*frame, SDL_SCANCODE_PERIOD, SDLK_PERIOD, nullptr, KMOD_LCTRL);
            break;
        case StopBy::kEscape: testsupport::PushKey(*frame, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE); break;
        case StopBy::kQuit: testsupport::PushKey(*frame, SDL_SCANCODE_Q, SDLK_q, nullptr, KMOD_LCTRL); break;
        case StopBy::kStopButton: {
            const Point at = StopButtonCentre();
            testsupport::PushClick(*frame, at.h, at.v);
            break;
        }
        }
    }
}

std::vector<std::string> Gdbus(const std::string& method, const std::string& argument) {
    return {"gdbus", "call", "--session", "--timeout", "120", "--dest", host::bus::BusNameOf("Korvan"),
            "--object-path", host::bus::TopicPathOf("System"), "--method",
            std::string(host::bus::kInterface) + "." + method, argument};
}

// Runs an outside program while the program's loop turns; its output, or "timed out".
std::string RunWhilePumping(testsupport::ProgramOnScreen& screen, std::vector<std::string> argv,
                            const std::string& out, int seconds) {
    const pid_t pid = testsupport::StartOutside(std::move(argv), out);
    if (pid < 0) return "not started";
    int status = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return "timed out";
        }
        screen.Pump(1);
    }
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

class ExecuteAbortOnScreen : public testing::TestWithParam<StopBy> {};

TEST_P(ExecuteAbortOnScreen, StopsEndlessStatementsOfAnotherProgramAndTheProgramGoesOn) {
    sStopBy = GetParam();
    sDialogSeen = sDialogShot = sDone = sForced = false;
    const testsupport::TempFolder folder("abort-execute");
    testsupport::PrivateBus bus(folder.Path());
    ASSERT_TRUE(bus.Ready());
    testsupport::ProgramOnScreen screen("abort-execute");
    if (!screen.HasDisplay()) GTEST_SKIP() << "no display and no Xvfb";
    ASSERT_EQ(screen.Start(800, 600), "");
    ASSERT_TRUE(host::bus::Serving());
    ASSERT_NE(screen.OpenTank(), nullptr);   // the stop window stands over a model
    screen.Pump(50);

    sPreviousHook = events::SetHostEventHook(WatchForTheStopWindow);
    std::thread hand(Hand, &screen.Frame());
    const std::string stopped = RunWhilePumping(
        screen, Gdbus("Execute", "GLOBAL0 = 0;\rWHILE (1) {GLOBAL0 = GLOBAL0 + 1;}"), folder.Path("caller.txt"), 150);
    sDone = true;
    hand.join();
    events::SetHostEventHook(sPreviousHook);

    EXPECT_FALSE(sForced) << "the stop did not stop the statements";
    ASSERT_TRUE(sDialogSeen) << "the window that offers the stop never came up; the caller said: " << stopped;
    ASSERT_TRUE(sDialogShot) << "the window that offers the stop was never drawn";
    std::printf("screenshot: %s\n", sShotPath.c_str());
    EXPECT_GT(sDialogInk, 30) << "the stop window's words are drawn";
    EXPECT_GT(sDialogFace, sDialogInk) << "on the window's face";
    EXPECT_LE(sDialogContent.left, 4) << "at the desktop's left edge";
    EXPECT_GE(sDialogContent.bottom, ScreenHeight() - 4) << "on the desktop's bottom";
    EXPECT_NE(stopped.find("NotProcessed: The statements were stopped before their end."), std::string::npos)
        << stopped;

    // The program goes on: the window went with the statements, they ran until stopped,
    // and later calls are answered.
    screen.Pump(20);
    EXPECT_EQ(abortDialog, nullptr);
    const std::string count = RunWhilePumping(screen, Gdbus("Request", "GLOBAL0"), folder.Path("count.txt"), 30);
    ASSERT_EQ(count.substr(0, 2), "('") << count;
    EXPECT_GT(std::stod(count.substr(2)), 0.0) << count;
    EXPECT_EQ(RunWhilePumping(screen, Gdbus("Execute", "GLOBAL1 = 5;"), folder.Path("next.txt"), 30), "()");
    EXPECT_EQ(RunWhilePumping(screen, Gdbus("Request", "GLOBAL1"), folder.Path("next.txt"), 30), "('5',)");
}

// Quit while such statements run: they are stopped (the user is asked first, and says
// stop) and the program then quits.
TEST(ExecuteQuitOnScreen, QuitStopsEndlessStatementsAndThenQuits) {
    sStopBy = StopBy::kQuit;
    sDialogSeen = sDialogShot = sDone = sForced = false;
    const testsupport::TempFolder folder("quit-execute");
    testsupport::PrivateBus bus(folder.Path());
    ASSERT_TRUE(bus.Ready());
    testsupport::ProgramOnScreen screen("quit-execute");
    if (!screen.HasDisplay()) GTEST_SKIP() << "no display and no Xvfb";
    ASSERT_EQ(screen.Start(800, 600), "");
    ASSERT_NE(screen.OpenTank(), nullptr);
    screen.Pump(50);
    sPreviousHook = events::SetHostEventHook(WatchForTheStopWindow);
    std::thread hand(Hand, &screen.Frame());
    const std::string stopped = RunWhilePumping(
        screen, Gdbus("Execute", "WHILE (1) {GLOBAL0 = GLOBAL0 + 1;}"), folder.Path("caller.txt"), 150);
    screen.Pump(20);
    sDone = true;
    hand.join();
    events::SetHostEventHook(sPreviousHook);
    EXPECT_FALSE(sForced) << "Quit did not stop the statements";
    EXPECT_NE(stopped.find("The statements were stopped before their end."), std::string::npos) << stopped;
    EXPECT_FALSE(screen.App()->running) << "the program quit once they had stopped";
    EXPECT_EQ(gActiveModelDoc, nullptr) << "its windows are closed";
}

INSTANTIATE_TEST_SUITE_P(Ways, ExecuteAbortOnScreen,
                         testing::Values(StopBy::kCtrlPeriod, StopBy::kEscape, StopBy::kStopButton),
                         [](const testing::TestParamInfo<StopBy>& info) {
                             switch (info.param) {
                             case StopBy::kCtrlPeriod: return std::string("CtrlPeriod");
                             case StopBy::kEscape: return std::string("Escape");
                             case StopBy::kStopButton: return std::string("TheWorkingWindowsStop");
                             case StopBy::kQuit: break;
                             }
                             return std::string();
                         });

}  // namespace execute_abort
