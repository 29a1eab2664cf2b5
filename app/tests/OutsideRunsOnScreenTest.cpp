// Runs and statements that other programs ask for over the session bus, in the program
// with its window: a second run asked for while one goes on is refused in words and the
// first finishes whole; a run that fails gives its words to its caller; statements sent
// while an alert waits for the user are run, and a caller's mistake (statements that do not
// compile, a topic that names no model) puts no alert or dialog up.
#include <gtest/gtest.h>

#include <SDL.h>
#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/tests/OneBlockModel.h"
#include "host/bus/LinkBus.h"
#include "model/blocktypes/RunFlags.h"
#include "runtime/globalnames/ScriptGlobal.h"
#include "testsupport/OutsideProgram.h"
#include "testsupport/PrivateBus.h"
#include "testsupport/ProgramOnScreen.h"
#include "testsupport/SdlInput.h"
#include "testsupport/TempPath.h"
#include "toolbox/dialogs/WindowAlertPresenter.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/windows/Windows.h"

// Named: the test programs build several files as one unit.
namespace outside_runs {

std::string Global(const char* name) {
    Str255 n, value = {};
    n[0] = static_cast<unsigned char>(std::strlen(name));
    std::memcpy(n + 1, name, n[0]);
    scriptGlobal(0, n, value);
    return std::string(reinterpret_cast<char*>(value + 1), value[0]);
}

std::vector<std::string> Gdbus(const std::string& method, const std::string& argument) {
    return {"gdbus", "call", "--session", "--timeout", "120", "--dest", host::bus::BusNameOf("Korvan"),
            "--object-path", host::bus::TopicPathOf("System"), "--method",
            std::string(host::bus::kInterface) + "." + method, argument};
}

// A caller in a process of its own: started, then looked at without waiting.
class Caller {
public:
    Caller(const testsupport::TempFolder& folder, const std::string& name, std::vector<std::string> argv)
        : out_(folder.Path(name + ".txt")), pid_(testsupport::StartOutside(std::move(argv), out_)) {}
    ~Caller() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool Started() const { return pid_ > 0; }
    // True once it has ended (its answer is then in Answer()).
    bool Ended() {
        if (pid_ <= 0) return true;
        if (waitpid(pid_, nullptr, WNOHANG) != pid_) return false;
        pid_ = -1;
        return true;
    }
    std::string Answer() const {
        std::ifstream in(out_);
        std::stringstream text;
        text << in.rdbuf();
        std::string s = text.str();
        while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
        return s;
    }

private:
    std::string out_;
    pid_t pid_;
};

// What the test does inside the program's own loop (a run or an alert holds the test's
// thread meanwhile): called at each event the program reads.
std::function<void()> sInLoop;
events::HostEventHook sPreviousHook = nullptr;
std::atomic<bool> sDone{false};

bool InTheLoop(const host::HostEvent& event) {
    if (sInLoop) sInLoop();
    return sPreviousHook != nullptr && sPreviousHook(event);
}

// The person at the mouse: moves it now and then, so that events reach the program.
void KeepEventsComing(host::SdlDisplay* frame) {
    int beat = 0;
    while (!sDone) {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        testsupport::PushMouse(*frame, SDL_MOUSEMOTION, 600 + ++beat % 2, 500);
    }
}

class OutsideRunsOnScreen : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus_.Ready());
        if (!screen_.HasDisplay()) GTEST_SKIP() << "no display and no Xvfb";
    }
    void TearDown() override {
        sDone = true;
        if (hand_.joinable()) hand_.join();
        events::SetHostEventHook(sPreviousHook);
        sPreviousHook = nullptr;
        sInLoop = nullptr;
        sDone = false;
    }
    // Writes the one-block model `name` of `source`, starts the program and opens it.
    void OpenModel(const std::string& name, const std::string& source, bool report = false) {
        WriteOneBlockModel(folder_, name, source);
        if (HasFatalFailure()) return;
        ASSERT_EQ(screen_.Start(800, 600), "");
        ASSERT_TRUE(host::bus::Serving());
        ASSERT_TRUE(screen_.App()->OpenModelPath(folder_.Path(name + ".mok")));
        gActiveModelDoc->document.doc.generateReport = report ? 1 : 0;
        screen_.Pump(30);
        sPreviousHook = events::SetHostEventHook(InTheLoop);
        hand_ = std::thread(KeepEventsComing, &screen_.Frame());
    }
    // Turns the program's loop until `done`, for at most `seconds`; false when it never was.
    bool PumpUntil(const std::function<bool()>& done, int seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            screen_.Pump(1);
        }
        return true;
    }

    const testsupport::TempFolder folder_{"outside-runs"};
    testsupport::PrivateBus bus_{folder_.Path()};
    testsupport::ProgramOnScreen screen_{"outside-runs"};
    std::thread hand_;
};

// Each step of the run waits for GLOBAL9 to be set; GLOBAL8 counts the steps taken.
constexpr const char* kWaiter =
    "INTEGER i;\ron initsim\r{\r    GLOBAL8 = 0;\r}\r"
    "on simulate\r{\r    GLOBAL8 = GLOBAL8 + 1;\r    while (GLOBAL9 < 1)\r    {\r        i = i + 1;\r    }\r}\r";

TEST_F(OutsideRunsOnScreen, ASecondRunAskedForIsRefusedInWordsAndTheFirstFinishesWhole) {
    OpenModel("Waiter", kWaiter);
    if (HasFatalFailure() || IsSkipped()) return;
    Caller first(folder_, "first", Gdbus("Execute", "GLOBAL9 = 0;\rvorlRunSimulation(0);"));
    ASSERT_TRUE(first.Started());
    // While the first run waits at its first step, a second caller asks for a run; once
    // it is answered the run may go on.
    std::unique_ptr<Caller> second;
    std::string secondAnswer;
    bool secondSeenRunning = false;
    sInLoop = [&] {
        if (second == nullptr && gSimulation && Global("GLOBAL8") == "1")
            second = std::make_unique<Caller>(folder_, "second", Gdbus("Execute", "vorlRunSimulation(0);"));
        if (second != nullptr && secondAnswer.empty() && second->Ended()) {
            secondAnswer = second->Answer();
            secondSeenRunning = gSimulation;
            Str255 name = "\x07GLOBAL9", one = "\x01" "1";
            scriptGlobal(1, name, one);
        }
    };
    ASSERT_TRUE(PumpUntil([&] { return first.Ended(); }, 120)) << "the first caller got no answer";
    sInLoop = nullptr;
    ASSERT_NE(second, nullptr) << "the run never reached its first step";
    EXPECT_TRUE(secondSeenRunning) << "the second caller was answered while the first run went on";
    EXPECT_NE(secondAnswer.find("NotProcessed"), std::string::npos) << secondAnswer;
    EXPECT_NE(secondAnswer.find("A simulation is already running."), std::string::npos) << secondAnswer;
    EXPECT_EQ(first.Answer(), "()") << "the first caller is told its run went well";
    EXPECT_EQ(Global("GLOBAL8"), "6") << "the first run took all its steps";
}

// The caller cannot answer a put-file dialog: its run's report goes beside the model, and
// the modeller's screen shows no dialog for it.
TEST_F(OutsideRunsOnScreen, ACallersRunWritesItsReportBesideTheModelWithoutADialog) {
    OpenModel("Reported", "REAL x;\ron simulate\r{\r    x = 1.0;\r}\r", true);
    if (HasFatalFailure() || IsSkipped()) return;
    Caller caller(folder_, "caller", Gdbus("Execute", "vorlRunSimulation(0);\rGLOBAL3 = 6;"));
    ASSERT_TRUE(PumpUntil([&] { return caller.Ended(); }, 60)) << "the caller got no answer: a dialog waits";
    EXPECT_EQ(caller.Answer(), "()");
    EXPECT_EQ(Global("GLOBAL3"), "6");
    EXPECT_TRUE(std::filesystem::exists(folder_.Path("Reported Report.txt")));
    EXPECT_NE(GetWindowKind(FrontWindow()), dialogKind);
}

TEST_F(OutsideRunsOnScreen, ARunThatFailsGivesItsWordsToItsCaller) {
    OpenModel("Failing", "INTEGER i, d;\ron simulate\r{\r    d = 2 - currentTime;\r    i = 7 / d;\r}\r");
    if (HasFatalFailure() || IsSkipped()) return;
    Caller caller(folder_, "caller", Gdbus("Execute", "vorlRunSimulation(0);\rGLOBAL3 = 5;"));
    ASSERT_TRUE(PumpUntil([&] { return caller.Ended(); }, 60)) << "the caller got no answer";
    const std::string answer = caller.Answer();
    EXPECT_NE(answer.find("NotProcessed"), std::string::npos) << answer;
    EXPECT_NE(answer.find("Integer division by zero."), std::string::npos) << answer;
    EXPECT_NE(answer.find("time 2"), std::string::npos) << answer;
    // The statements after the run went on, and no alert waits for the user.
    EXPECT_EQ(Global("GLOBAL3"), "5");
    EXPECT_NE(GetWindowKind(FrontWindow()), dialogKind);
}

// Statements sent while an alert of the user's waits are run within it; a caller's
// mistake is answered at once, without an alert, and later statements run.
TEST_F(OutsideRunsOnScreen, StatementsSentWhileAnAlertWaitsAreRun) {
    OpenModel("Quiet", "REAL x;\ron simulate\r{\r    x = 1.0;\r}\r");
    if (HasFatalFailure() || IsSkipped()) return;
    dialogs::WindowAlertPresenter alerts;   // shown in the frame, as the program shows them
    dialogs::AlertPresenter* const previous = dialogs::SetAlertPresenter(&alerts);
    const auto alertInFront = [] { return FrontWindow() != nullptr && GetWindowKind(FrontWindow()) == dialogKind; };
    bool alertForTheMistake = false;
    sInLoop = [&] {
        if (alertInFront() && !alertForTheMistake) {
            alertForTheMistake = true;
            testsupport::PushKey(screen_.Frame(), SDL_SCANCODE_RETURN, SDLK_RETURN, nullptr, KMOD_NONE);
        }
    };
    Caller mistake(folder_, "mistake", Gdbus("Execute", "GLOBAL0 = ;"));
    ASSERT_TRUE(PumpUntil([&] { return mistake.Ended(); }, 30)) << "the mistake was not answered";
    EXPECT_NE(mistake.Answer().find("Found ;, expecting"), std::string::npos) << mistake.Answer();
    EXPECT_FALSE(alertForTheMistake) << "the caller's mistake put an alert up";
    // A topic that names no open model and no file: refused in words, with no dialog to
    // find the model.
    std::vector<std::string> nowhere = Gdbus("Execute", "GLOBAL0 = 1;");
    nowhere[8] = host::bus::TopicPathOf("No.mok");
    Caller noModel(folder_, "nowhere", nowhere);
    ASSERT_TRUE(PumpUntil([&] { return noModel.Ended(); }, 30)) << "the caller was not answered";
    EXPECT_NE(noModel.Answer().find("No model \"No.mok\" is open"), std::string::npos) << noModel.Answer();
    EXPECT_FALSE(alertForTheMistake) << "a dialog came up for the caller's topic";

    // The model's Open Linked Blocks with no link: a note alert waits for the user.
    std::unique_ptr<Caller> during;
    std::string answer;
    bool alertUp = false;
    sInLoop = [&] {
        if (during == nullptr && alertInFront()) {
            alertUp = true;
            during = std::make_unique<Caller>(folder_, "during", Gdbus("Execute", "GLOBAL3 = 77;"));
        }
        if (during != nullptr && answer.empty() && during->Ended()) {
            answer = during->Answer();
            testsupport::PushKey(screen_.Frame(), SDL_SCANCODE_RETURN, SDLK_RETURN, nullptr, KMOD_NONE);
        }
    };
    gActiveModelDoc->DoCommand(9007);
    dialogs::SetAlertPresenter(previous);
    sInLoop = nullptr;
    EXPECT_TRUE(alertUp) << "the alert came up";
    EXPECT_EQ(answer, "()");
    EXPECT_EQ(Global("GLOBAL3"), "77");
}

}  // namespace outside_runs
