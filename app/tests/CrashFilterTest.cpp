// A child process that crashes with the crash filter installed: the report names the
// fault and whether block code ran, the signal goes on to the handler installed before,
// and the files already in the folder stay as they were.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "app/CrashFilter.h"
#include "model/run/ReportTrace.h"
#include "model/run/RunWindowApplication.h"
#include "shell/ErrorState.h"
#include "testsupport/TempPath.h"

namespace {

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The previous handler of the chained case: it ends the child with a status of its own.
void EarlierHandler(int) { _exit(42); }

enum class Crash { nullWrite, abort };

// A write through a null pointer that reaches the processor: the undefined-behaviour
// check would otherwise end the child with its own report before the signal comes.
__attribute__((no_sanitize("undefined"))) void WriteNowhere() {
    volatile uintptr_t nowhere = 0;
    *reinterpret_cast<volatile int*>(nowhere) = 1;
}

// The report file a run writes: beside the model, as a person would choose it.
std::string gReportChosen;
class ReportBesideTheModel : public RunWindowApplication {
public:
    std::string ChooseReportFile(const char*, const char*) override { return gReportChosen; }
};

// Runs `crash` in a child; answers its wait status.
int CrashInChild(const std::string& folder, Crash crash, bool inBlock, bool earlierHandler) {
    const pid_t child = fork();
    if (child == 0) {
        // Before the filter, the default actions (a sanitizer's runtime may have put its
        // own handlers there), or the earlier handler of the chained case.
        for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) std::signal(signal, SIG_DFL);
        if (earlierHandler) std::signal(SIGSEGV, EarlierHandler);
        SetCrashHandlerFilter(folder);
        // A report being written when the crash comes.
        static ReportBesideTheModel chooser;
        SetRunWindowApplication(chooser);
        gReportChosen = folder + "/Tank Report.txt";
        gReportTraceSettings.reportOn = true;
        ReportTraceOpen();
        if (ReportTraceFile(1.0) == nullptr) _exit(3);
        gInBlock = inBlock;
        if (crash == Crash::abort) std::abort();
        WriteNowhere();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

TEST(CrashFilter, ACrashingChildWritesItsReportAndEndsByItsSignal) {
    struct Case {
        const char* what;
        Crash crash;
        bool inBlock;
        int signal;
        const char* names;
        const char* blockLine;
    };
    const Case cases[] = {
        {"a null write in block code", Crash::nullWrite, true, SIGSEGV, "SIGSEGV", "Block code was running."},
        {"an abort outside block code", Crash::abort, false, SIGABRT, "SIGABRT", "No block code was running."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempFolder folder("crash");
        const std::string saved = folder.Path() + "/Tank.mok";
        Write(saved, "the user's saved model");
        const int status = CrashInChild(folder.Path(), c.crash, c.inBlock, false);
        ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
        EXPECT_EQ(WTERMSIG(status), c.signal) << "the default action ends the process";
        const std::string report = Read(folder.Path() + "/" + kCrashReportName);
        EXPECT_EQ(report.rfind(std::string("Korvan: ") + kUnhandledExceptionText, 0), 0u) << report;
        EXPECT_NE(report.find(c.names), std::string::npos) << report;
        EXPECT_NE(report.find(c.blockLine), std::string::npos) << report;
        EXPECT_NE(report.find("Call stack:"), std::string::npos);
        EXPECT_EQ(Read(saved), "the user's saved model");
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
            EXPECT_EQ(entry.path().filename().string().rfind(".Tank Report.txt.", 0), std::string::npos)
                << "the report's scratch file is removed: " << entry.path();
    }
}

TEST(CrashFilter, TheHandlerInstalledBeforeGetsTheSignalAfterTheReport) {
    testsupport::TempFolder folder("crash-chain");
    const int status = CrashInChild(folder.Path(), Crash::nullWrite, false, true);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 42);
    EXPECT_NE(Read(folder.Path() + "/" + kCrashReportName).find("SIGSEGV"), std::string::npos);
}

}  // namespace
