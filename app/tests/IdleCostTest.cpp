// The program with a model open and nothing to do waits for input instead of polling, with
// or without a session bus to serve: over ten seconds on the real display (Xvfb) it wakes
// up for its timers only (tens of times a second at most, where a polling loop wakes
// hundreds or thousands of times) and uses a small fraction of a core. Wake-ups are counted as the voluntary context switches of all
// its threads, which a loaded machine does not change; CPU time is allowed a margin, since
// every wake-up costs more when other programs crowd the caches.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "testsupport/PrivateBus.h"
#include "testsupport/TempPath.h"
#include "testsupport/XServer.h"

#include "app/tests/BuiltProgram.h"

extern char** environ;

namespace {

// User and system time of the process so far, in seconds (/proc/<pid>/stat fields 14, 15).
double CpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The times each of the process's threads has given up the processor to wait, so far, by
// thread id, with the thread's name.
std::map<std::string, std::pair<std::string, long>> WakeUpsByThread(pid_t pid) {
    std::map<std::string, std::pair<std::string, long>> threads;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream in(task.path() / "status");
        std::string name;
        long count = 0;
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("Name:", 0) == 0) name = line.substr(line.find_first_not_of(" \t", 5));
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0) count = std::stol(line.substr(24));
        }
        threads[task.path().filename().string()] = {name, count};
    }
    return threads;
}

long Total(const std::map<std::string, std::pair<std::string, long>>& threads) {
    long total = 0;
    for (const auto& [id, thread] : threads) total += thread.second;
    return total;
}

// Which threads woke, and how often, between two counts: the first thing to know when the
// count is too high.
std::string WhoWoke(const std::map<std::string, std::pair<std::string, long>>& before,
                    const std::map<std::string, std::pair<std::string, long>>& after) {
    std::string said;
    for (const auto& [id, thread] : after) {
        const auto was = before.find(id);
        const long woke = thread.second - (was != before.end() ? was->second.second : 0);
        if (woke > 0) said += "  thread " + id + " (" + thread.first + "): " + std::to_string(woke) + "\n";
    }
    return said;
}

// The processor-time limit is for the plain program. Under AddressSanitizer each wake-up
// costs two to three times as much (every load and store is checked, and its allocator is
// slower), so the limit is scaled there; the count of wake-ups, which shows polling, is not.
#if defined(__SANITIZE_ADDRESS__)
constexpr double kCpuScale = 3.0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr double kCpuScale = 3.0;
#else
constexpr double kCpuScale = 1.0;
#endif
#else
constexpr double kCpuScale = 1.0;
#endif

// Over ten seconds: a polling loop wakes thousands of times; timers, tens a second.
constexpr long kMostWakeUps = 500;
constexpr double kMostCpuSeconds = 0.25 * kCpuScale;

struct IdleCase {
    const char* what;
    bool withBus;
};

class IdleCost : public testing::TestWithParam<IdleCase> {};

TEST_P(IdleCost, AnOpenModelWaitsForInputWhileIdle) {
    testsupport::XServer x;
    if (!x.Start()) GTEST_SKIP() << "no display and no Xvfb";
    testsupport::TempFolder home("idlecost");
    std::unique_ptr<testsupport::PrivateBus> bus;
    if (GetParam().withBus) {
        bus = std::make_unique<testsupport::PrivateBus>(home.Path());
        if (!bus->Ready()) GTEST_SKIP() << "no dbus-daemon here";
    }
    std::filesystem::copy_file(kTank, home.Path("Tank.mok"));
    const std::string runtime = "XDG_RUNTIME_DIR=" + home.Path();
    const std::string config = "XDG_CONFIG_HOME=" + home.Path("config");
    const std::string display = std::string("DISPLAY=") + getenv("DISPLAY");
    const std::string homeVar = "HOME=" + home.Path();
    // Without the bus's address the program finds none (its runtime folder has no bus socket).
    const std::string busVar = bus ? "DBUS_SESSION_BUS_ADDRESS=" + bus->Address() : std::string();
    const char* envp[] = {runtime.c_str(), config.c_str(), display.c_str(), homeVar.c_str(),
                          bus ? busVar.c_str() : nullptr, nullptr};
    const std::string model = home.Path("Tank.mok");
    const char* argv[] = {KORVAN_PROGRAM, model.c_str(), nullptr};

    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, KORVAN_PROGRAM, &actions, nullptr, const_cast<char**>(argv),
                          const_cast<char**>(envp)), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);

    // The program says when the model is open. One held up (by an alert nobody answers)
    // fails the test after a minute instead of keeping it waiting.
    std::string said;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (said.find("Korvan: opened") == std::string::npos && std::chrono::steady_clock::now() < giveUp) {
        pollfd ready{out[0], POLLIN, 0};
        if (poll(&ready, 1, 200) <= 0) continue;
        char c;
        if (read(out[0], &c, 1) != 1) break;
        said += c;
    }
    const bool opened = said.find("Korvan: opened") != std::string::npos;

    double used = -1;
    long wakeUps = -1;
    std::string woke;
    if (opened) {
        // The first drawing settles: on a busy machine it can take several seconds, which
        // belong to opening, not to idling. A program that never goes quiet gets measured
        // after the wait all the same, and fails.
        double last = CpuSeconds(pid);
        for (int waited = 0; waited < 15; ++waited) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            const double now = CpuSeconds(pid);
            const bool quiet = now - last <= 0.01;
            last = now;
            if (quiet) break;
        }
        // Measured over ten seconds, and once more where that shows work: on a crowded
        // machine the end of opening can outlast the wait above. A program that polls
        // fails both.
        for (int window = 0; window < 2; ++window) {
            const double before = CpuSeconds(pid);
            const auto wokenBefore = WakeUpsByThread(pid);
            std::this_thread::sleep_for(std::chrono::seconds(10));
            used = CpuSeconds(pid) - before;
            const auto wokenAfter = WakeUpsByThread(pid);
            wakeUps = Total(wokenAfter) - Total(wokenBefore);
            woke += "after " + std::to_string(10 * (window + 1)) + " s, " + std::to_string(used) + " CPU seconds:\n" +
                    WhoWoke(wokenBefore, wokenAfter);
            if (wakeUps < kMostWakeUps && used < kMostCpuSeconds) break;
        }
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(out[0]);

    ASSERT_TRUE(opened) << "the program did not say the model is open within a minute:\n" << said;
    std::printf("idle with a model open %s: %.3f CPU seconds and %ld wake-ups in 10 s\n", GetParam().what, used,
                wakeUps);
    EXPECT_GE(used, 0.0);
    EXPECT_LT(wakeUps, kMostWakeUps) << "the idle program polls instead of waiting for input:\n" << woke;
    EXPECT_LT(used, kMostCpuSeconds) << "more than 2.5% of a core while idle:\n" << woke;
}

INSTANTIATE_TEST_SUITE_P(Idle, IdleCost,
                         testing::Values(IdleCase{"without a session bus", false},
                                         IdleCase{"serving a session bus", true}),
                         [](const testing::TestParamInfo<IdleCase>& info) {
                             return info.param.withBus ? std::string("WithABus") : std::string("WithoutABus");
                         });

}  // namespace
