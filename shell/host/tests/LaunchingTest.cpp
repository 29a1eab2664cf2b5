// Starting programs with argument vectors: what a shell would read as commands stays
// text inside one argument.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "shell/host/HostPaths.h"
#include "shell/host/HostServices.h"
#include "shell/host/Launching.h"
#include "testsupport/TempPath.h"

namespace {

// Starts real programs and compares the arguments they received with those meant. The fixture
// writes a small script and installs it as the desktop opener; the script records its arguments in
// a log, and a test launches it, waits for the log and reads it back. The wait is needed because a
// launch may return before the program has finished. The last test covers host services that start
// nothing.
class Launching : public testing::Test {
protected:
    void SetUp() override {
        // A stand-in opener that writes each argument on a line of its own.
        opener_ = folder_.Path() + "/opener";
        // The script writes to a .tmp name and renames it when done, so a log that exists is
        // complete and WaitForLog cannot read half of it.
        std::ofstream(opener_) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << Log()
                               << ".tmp\"\nmv \"" << Log() << ".tmp\" \"" << Log() << "\"\n";
        chmod(opener_.c_str(), 0755);
        SetDesktopOpener(opener_);
    }
    // The opener is a setting outside the fixture, so it must not go on naming this test's script.
    void TearDown() override { SetDesktopOpener(""); }
    std::string Log() const { return folder_.Path() + "/args"; }
    std::string WaitForLog() {
        // Gives up after 300 waits of 10 ms, about 3 seconds; the text is then empty and the
        // caller's comparison fails.
        for (int k = 0; k < 300 && !std::filesystem::exists(Log()); ++k)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(Log());
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    testsupport::TempFolder folder_{"launch"};
    std::string opener_;
};

TEST_F(Launching, TheOpenerGetsTheTargetAsOneArgument) {
    const std::string canary = folder_.Path() + "/canary";
    // A shell would split this at the space, run touch at the semicolon and replace $(id).
    // Arriving as a single line, it shows that none of that happened.
    const std::string target = "https://example.invalid/a b?x=1;touch " + canary + "&$(id)";
    EXPECT_EQ(OpenWithDesktop(target), 0);
    EXPECT_EQ(WaitForLog(), target + "\n");
    EXPECT_FALSE(std::filesystem::exists(canary)) << "no shell ran the text";
}

TEST_F(Launching, CommandLinesSplitWithoutAShell) {
    struct Case {
        const char* line;
        std::vector<std::string> args;
    };
    // Runs of spaces separate once, quotes keep spaces and can make an empty argument, and a
    // backslash before a quote makes it plain text. A semicolon is a character like any other, so
    // "a;rm" stays whole.
    const Case cases[] = {
        {"prog a  b", {"prog", "a", "b"}},
        {"\"my prog\" \"x y\" z", {"my prog", "x y", "z"}},
        {"p \"\" q", {"p", "", "q"}},
        {"p say\\\"hi\\\"", {"p", "say\"hi\""}},
        {"p a;rm -rf x", {"p", "a;rm", "-rf", "x"}},
        {"   ", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(SplitCommandLine(c.line), c.args);
    }
    // The opener's path stands unquoted, so it must hold no space, and the whole line must fit in
    // 255 characters.
    const std::string line = opener_ + " one \"two three\" $HOME;x";
    Str255 p;
    p[0] = static_cast<unsigned char>(line.size());
    line.copy(reinterpret_cast<char*>(p + 1), line.size());
    EXPECT_EQ(WinLaunch(p, false), 0);
    // The first word names the program and is not among its arguments, hence three lines; $HOME
    // arrives unexpanded.
    EXPECT_EQ(WaitForLog(), "one\ntwo three\n$HOME;x\n");
}

TEST_F(Launching, AProgramThatCannotStartIsReported) {
    // The failure must show in the return value itself, since no log would ever appear to tell of
    // it.
    EXPECT_NE(LaunchProgram({folder_.Path() + "/missing"}), 0);
    EXPECT_NE(LaunchProgram({}), 0);
    SetDesktopOpener(folder_.Path() + "/no-opener");
    EXPECT_NE(OpenWithDesktop("file.txt"), 0);
}

TEST(HostServices, ClockMemoryAndPaths) {
    const int64_t t0 = ProfileGetTime();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Ticks divided by ticks per second give seconds. The lower limit sits 1 ms under the 50 ms
    // sleep, and the upper one leaves room for a busy machine.
    const double seconds = static_cast<double>(ProfileGetTime() - t0) / static_cast<double>(ProfileGetFreq());
    EXPECT_GE(seconds, 0.049);
    EXPECT_LT(seconds, 5.0);
    int32_t resources = 0, bytes = 0;
    myPurgeSpace(&resources, &bytes);
    EXPECT_EQ(resources, 100);
    EXPECT_GT(bytes, 0);
    EXPECT_FALSE(ResourceCheck());
    EXPECT_EQ(GetWindowsVersion(), kVersionWindowsNT4);

    SetAppPath("/opt/korvan");
    // The stored path gains a closing slash, which AppFolder leaves off again.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(gAppPath + 1), gAppPath[0]), "/opt/korvan/");
    EXPECT_EQ(AppFolder(), "/opt/korvan");
    SetAppPath(std::string(300, 'a'));
    // 300 characters cannot be told by one length byte, which would wrap to 44; the path is
    // emptied instead.
    EXPECT_EQ(gAppPath[0], 0) << "too long for a length-prefixed path";

    const testsupport::TempFolder folder("paths");
    std::ofstream(folder.Path() + "/model.mok") << "x";
    // Each call overwrites the same static buffer, so a result must be used before the next call.
    auto P = [](const std::string& s) {
        static Str255 p;
        p[0] = static_cast<unsigned char>(s.size());
        s.copy(reinterpret_cast<char*>(p + 1), s.size());
        return p;
    };
    EXPECT_TRUE(WinFindDirOrFile(P(folder.Path() + "/*.mok")));
    EXPECT_TRUE(WinFindDirOrFile(P(folder.Path())));
    EXPECT_FALSE(WinFindDirOrFile(P(folder.Path() + "/*.lik")));
    EXPECT_FALSE(WinFileIsOpen((folder.Path() + "/model.mok").c_str()));
    EXPECT_FALSE(WinFileIsOpen((folder.Path() + "/none").c_str()));
    // A flock lock belongs to the open file, not to the process, so this second open in the same
    // process acts as another holder; closing it frees the lock.
    const int holder = open((folder.Path() + "/model.mok").c_str(), O_RDONLY);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    EXPECT_TRUE(WinFileIsOpen((folder.Path() + "/model.mok").c_str())) << "another holder locks it";
    close(holder);
}

}  // namespace
