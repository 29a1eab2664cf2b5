// app/tests/StartupTest.cpp
// The program as a user starts it: --help and --version, models run without windows when
// there is no display, and with a display (Xvfb) one program per user: a second start
// hands its command line to the first, whose window opens the document, and the frame's
// placement is written when the program quits.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/bus/LinkBus.h"
#include "host/profile/ProfileFile.h"
#include "testsupport/OutsideProgram.h"
#include "testsupport/PrivateBus.h"
#include "testsupport/TempPath.h"
#include "testsupport/XServer.h"
#if KORVAN_HAVE_X11
#include "testsupport/XdndSource.h"

#include "app/tests/BuiltProgram.h"
#endif

extern char** environ;

namespace {

// Runs the program to its end with `env` added to the environment (a value of "-"
// removes the variable); answers its exit status and output.
int StartupRunProgram(const std::vector<std::string>& args, const std::vector<std::string>& env, std::string* output) {
    const std::string out = testsupport::TempPath("korvan-out.txt");
    std::string command;
    for (const std::string& e : env)
        command += e.back() == '-' ? "-u " + e.substr(0, e.size() - 2) + " " : e + " ";
    command = "env " + command + "timeout 60 " + KORVAN_PROGRAM;
    for (const std::string& a : args) command += " '" + a + "'";
    const int rc = std::system((command + " > '" + out + "' 2>&1").c_str());
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    *output = text.str();
    std::filesystem::remove(out);
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

TEST(KorvanCommandLine, HelpAndVersion) {
    std::string out;
    EXPECT_EQ(StartupRunProgram({"--help"}, {}, &out), 0);
    EXPECT_NE(out.find("Usage: korvan [options]"), std::string::npos) << out;
    EXPECT_NE(out.find("--headless"), std::string::npos);
    EXPECT_EQ(StartupRunProgram({"--version"}, {}, &out), 0);
    EXPECT_EQ(out, "Korvan 5.0.4\n");
    EXPECT_EQ(StartupRunProgram({"--frobnicate"}, {}, &out), 2);
    EXPECT_NE(out.find("--frobnicate is not an option"), std::string::npos) << out;
}

TEST(KorvanCommandLine, WithoutADisplayTheModelRunsHeadless) {
    testsupport::TempFolder config("headless");
    std::string out;
    EXPECT_EQ(StartupRunProgram({kTank}, {"DISPLAY=-", "XDG_CONFIG_HOME=" + config.Path()}, &out), 0) << out;
    EXPECT_NE(out.find("the report is in"), std::string::npos) << out;
}

// A program started in the background, ended by SIGTERM (which the frame takes as its
// close box) unless it ended by itself.
class Background {
public:
    Background(const std::vector<std::string>& args, const std::string& output) {
        std::vector<char*> argv;
        std::string program = KORVAN_PROGRAM;
        argv.push_back(program.data());
        std::vector<std::string> copy = args;
        for (std::string& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Background() { Stop(); }
    // The exit status once it has ended after SIGTERM; -1 when it had to be killed.
    int Stop() {
        if (pid_ <= 0) return status_;
        kill(pid_, SIGTERM);
        for (int i = 0; i < 100; ++i) {
            int st = 0;
            if (waitpid(pid_, &st, WNOHANG) == pid_) {
                pid_ = 0;
                return status_ = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = 0;
        return status_ = -1;
    }
    bool Running() const { return pid_ > 0; }

private:
    pid_t pid_ = 0;
    int status_ = -1;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool WaitFor(const std::string& path, const std::string& text, int seconds) {
    for (int i = 0; i < seconds * 10; ++i) {
        if (ReadFile(path).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

TEST(KorvanWithADisplay, ASecondStartHandsItsDocumentToTheFirst) {
    testsupport::XServer x;
    if (!x.Start()) GTEST_SKIP() << "no display and no Xvfb";
    testsupport::TempFolder home("home");
    setenv("XDG_RUNTIME_DIR", (home.Path()).c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home.Path() + "/config").c_str(), 1);
    const std::string firstOut = home.Path() + "/first.txt";
    {
        Background first({}, firstOut);
        ASSERT_TRUE(first.Running());
        ASSERT_TRUE(WaitFor(firstOut, "Korvan: ready", 30)) << ReadFile(firstOut);

        std::string out;
        EXPECT_EQ(StartupRunProgram({kTank}, {}, &out), 0) << out;
        EXPECT_NE(out.find("already running for this user took the command line"), std::string::npos) << out;
        EXPECT_TRUE(WaitFor(firstOut, "Korvan: opened " + kTank, 20)) << ReadFile(firstOut);
        EXPECT_EQ(first.Stop(), 0) << ReadFile(firstOut);
    }
    // The first wrote its preferences, and its frame's placement when it quit.
    EXPECT_TRUE(std::filesystem::exists(home.Path() + "/config/korvan/prefs.rsr"));
    const std::string ini = home.Path() + "/config/korvan/Korvan.INI";
    EXPECT_EQ(host::GetProfileInt("FRAME", "Maximized", -1, ini), 0) << ReadFile(ini);
    EXPECT_GT(host::GetProfileInt("FRAME", "right", -1, ini), host::GetProfileInt("FRAME", "left", 0, ini));
    unsetenv("XDG_RUNTIME_DIR");
    unsetenv("XDG_CONFIG_HOME");
}

// The system's termination (SIGTERM) while statements of another program run endlessly:
// they are stopped without a question, their caller hears so, and the program ends.
TEST(KorvanWithADisplay, TerminationEndsTheProgramWhileEndlessStatementsRun) {
    testsupport::XServer x;
    if (!x.Start()) GTEST_SKIP() << "no display and no Xvfb";
    testsupport::TempFolder home("terminate");
    testsupport::PrivateBus bus(home.Path());
    ASSERT_TRUE(bus.Ready());
    setenv("XDG_RUNTIME_DIR", home.Path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home.Path() + "/config").c_str(), 1);
    const std::string out = home.Path() + "/out.txt", caller = home.Path() + "/caller.txt";
    {
        Background program({kTank}, out);
        ASSERT_TRUE(WaitFor(out, "Korvan: opened", 30)) << ReadFile(out);
        const pid_t call = testsupport::StartOutside(
            {"gdbus", "call", "--session", "--timeout", "60", "--dest", host::bus::BusNameOf("Korvan"),
             "--object-path", host::bus::TopicPathOf("System"), "--method",
             std::string(host::bus::kInterface) + ".Execute", "WHILE (1) {GLOBAL0 = GLOBAL0 + 1;}"},
            caller);
        ASSERT_GT(call, 0);
        std::this_thread::sleep_for(std::chrono::seconds(3));
        EXPECT_EQ(program.Stop(), 0) << "the program ended by itself at SIGTERM\n" << ReadFile(out);
        int status = 0;
        for (int i = 0; i < 100 && waitpid(call, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        kill(call, SIGKILL);
        waitpid(call, nullptr, 0);
        EXPECT_NE(ReadFile(caller).find("The statements were stopped before their end."), std::string::npos)
            << ReadFile(caller);
    }
    unsetenv("XDG_RUNTIME_DIR");
    unsetenv("XDG_CONFIG_HOME");
}

// The folder through which starts find each other must be the user's own and private:
// one that others may enter (or that another user made first) is refused in words, and
// no second program opens beside one it cannot reach.
TEST(KorvanWithADisplay, AnInstanceFolderOthersMayEnterIsRefusedInWords) {
    testsupport::XServer x;
    if (!x.Start()) GTEST_SKIP() << "no display and no Xvfb";
    testsupport::TempFolder home("open-folder");
    const std::string folder = home.Path() + "/korvan";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
    std::string out;
    EXPECT_EQ(StartupRunProgram({kTank}, {"XDG_RUNTIME_DIR=" + home.Path(), "XDG_CONFIG_HOME=" + home.Path() + "/config"},
                                &out),
              1)
        << out;
    EXPECT_NE(out.find(folder + ", through which starts of the program find each other, is not this user's own"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("Korvan: ready"), std::string::npos) << out;
}

#if KORVAN_HAVE_X11
// A file manager drags a model file onto the frame: the program opens it.
TEST(KorvanWithADisplay, AFileDroppedOnTheFrameIsOpened) {
    testsupport::XServer x;
    if (!x.Start()) GTEST_SKIP() << "no display and no Xvfb";
    testsupport::TempFolder home("home");
    setenv("XDG_RUNTIME_DIR", (home.Path()).c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home.Path() + "/config").c_str(), 1);
    const std::string out = home.Path() + "/out.txt";
    {
        Background program({}, out);
        ASSERT_TRUE(program.Running());
        ASSERT_TRUE(WaitFor(out, "Korvan: ready", 30)) << ReadFile(out);
        testsupport::XdndSource fileManager;
        ASSERT_TRUE(fileManager.Open());
        const unsigned long frame = fileManager.FindDropWindow();
        ASSERT_NE(frame, 0u) << "the frame takes no drops";
        int dropX = 0, dropY = 0;
        ASSERT_TRUE(fileManager.Centre(frame, &dropX, &dropY));
        EXPECT_TRUE(fileManager.Drop(frame, dropX, dropY, "text/uri-list", "file://" + kTank + "\r\n"));
        EXPECT_TRUE(WaitFor(out, "Korvan: opened " + kTank, 20)) << ReadFile(out);
        EXPECT_EQ(program.Stop(), 0) << ReadFile(out);
    }
    unsetenv("XDG_RUNTIME_DIR");
    unsetenv("XDG_CONFIG_HOME");
}
#endif

// Two displays, each with its own X server: a start on the second is no later start of
// the program on the first; each display keeps its own, and a later start on the first
// still hands its document to the first.
TEST(KorvanWithADisplay, EachDisplayKeepsItsOwnInstance) {
    const char* outer = std::getenv("DISPLAY");
    const std::string outerDisplay = outer != nullptr ? outer : "";
    unsetenv("DISPLAY");
    testsupport::TempFolder home("displays");
    setenv("XDG_RUNTIME_DIR", home.Path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home.Path() + "/config").c_str(), 1);
    {
        testsupport::XServer serverA, serverB;
        if (!serverA.Start()) GTEST_SKIP() << "no Xvfb";
        const std::string displayA = std::getenv("DISPLAY");
        unsetenv("DISPLAY");
        if (!serverB.Start()) GTEST_SKIP() << "no second Xvfb";
        const std::string displayB = std::getenv("DISPLAY");
        ASSERT_NE(displayA, displayB);

        const std::string firstOut = home.Path() + "/first.txt", secondOut = home.Path() + "/second.txt";
        setenv("DISPLAY", displayA.c_str(), 1);
        Background first({}, firstOut);
        ASSERT_TRUE(WaitFor(firstOut, "Korvan: ready", 30)) << ReadFile(firstOut);
        setenv("DISPLAY", displayB.c_str(), 1);
        Background second({kTank}, secondOut);
        EXPECT_TRUE(WaitFor(secondOut, "Korvan: opened " + kTank, 30)) << ReadFile(secondOut);
        EXPECT_EQ(ReadFile(secondOut).find("already running"), std::string::npos) << ReadFile(secondOut);
        EXPECT_EQ(ReadFile(firstOut).find("Korvan: opened"), std::string::npos) << ReadFile(firstOut);

        setenv("DISPLAY", displayA.c_str(), 1);
        std::string out;
        EXPECT_EQ(StartupRunProgram({kTank}, {}, &out), 0) << out;
        EXPECT_NE(out.find("took the command line"), std::string::npos) << out;
        EXPECT_TRUE(WaitFor(firstOut, "Korvan: opened " + kTank, 20)) << ReadFile(firstOut);
        EXPECT_EQ(first.Stop(), 0) << ReadFile(firstOut);
        EXPECT_EQ(second.Stop(), 0) << ReadFile(secondOut);
    }
    if (!outerDisplay.empty()) setenv("DISPLAY", outerDisplay.c_str(), 1);
    unsetenv("XDG_RUNTIME_DIR");
    unsetenv("XDG_CONFIG_HOME");
}

// DISPLAY names a display where no X server runs: the model runs without windows, the
// program says why on stderr, and it ends at once.
TEST(KorvanCommandLine, WithADeadDisplayTheModelRunsHeadless) {
    testsupport::TempFolder home("deaddisplay");
    int number = 3000 + getpid() % 3000;
    while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number))) ++number;
    const std::string display = ":" + std::to_string(number);
    const std::string out = home.Path() + "/out.txt", err = home.Path() + "/err.txt";
    const auto started = std::chrono::steady_clock::now();
    const int rc = std::system(("env DISPLAY=" + display + " XDG_CONFIG_HOME='" + home.Path() + "' XDG_RUNTIME_DIR='" +
                                home.Path() + "' timeout 60 " + KORVAN_PROGRAM + " '" + kTank + "' > '" + out +
                                "' 2> '" + err + "'")
                                   .c_str());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    EXPECT_EQ(WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, 0) << ReadFile(out) << ReadFile(err);
    EXPECT_NE(ReadFile(err).find("cannot open the display " + display), std::string::npos) << ReadFile(err);
    EXPECT_NE(ReadFile(out).find("the report is in"), std::string::npos) << ReadFile(out);
}

}  // namespace
