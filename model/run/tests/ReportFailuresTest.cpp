// model/run/tests/ReportFailuresTest.cpp
// A report that cannot be written is an error the user sees, never an announced file;
// a report whose writing fails leaves the last one as it was.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <fstream>
#include <sstream>
#include <string>

#include "model/blocks/RunStop.h"
#include "model/run/ReportTrace.h"
#include "model/run/RunWindowApplication.h"
#include "testsupport/ProgramResources.h"
#include "testsupport/TempPath.h"

namespace {

// Takes a report from opening to closing and checks what is left on disk, in the settings and in
// the alert log. The file dialog is replaced by one that answers with this path, so each test sets
// it before ReportTraceOpen. The settings and the note of a stopped run are global, and the
// fixture resets them before and after each test.
std::string gChosen;

class ChosenFile : public RunWindowApplication {
public:
    std::string ChooseReportFile(const char*, const char*) override { return gChosen; }
};

std::string ReadAll(const std::string& path) {
    // Read as binary so that the report's "\r\n" line ends are compared as they were written.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The texts of the alert shown last, joined.
std::string LastAlertText() {
    std::string text;
    if (dialogs::AlertLog().empty()) return text;
    for (const dialogs::AlertItem& item : dialogs::AlertLog().back().alert.items) text += item.text;
    return text;
}

class ReportFailures : public testsupport::ProgramResourcesTest {
protected:
    void SetUp() override {
        ProgramResourcesTest::SetUp();
        SetRunWindowApplication(dialog_);
        gReportTraceSettings = ReportTraceSettings{};
        gReportTraceSettings.reportOn = true;
        ClearRunStopped();
    }
    void TearDown() override {
        // Taken out here, while `dialog_` still exists: the fixture's members are destroyed only
        // after TearDown.
        ResetRunWindowApplication();
        gReportTraceSettings = ReportTraceSettings{};
        ClearRunStopped();
        ProgramResourcesTest::TearDown();
    }
    ChosenFile dialog_;
    testsupport::TempFolder folder_{"reports"};
};

TEST_F(ReportFailures, AReportThatCannotBeMadeIsShownAsAnError) {
    struct Case {
        std::string path;
        const char* why;
    };
    // The first path lies in a folder that was never made; the second has a file name of 304
    // characters, past the 255 that common file systems take.
    const Case cases[] = {
        {folder_.Path("missing/Report.txt"), "(-120)"},
        {folder_.Path(std::string(300, 'r') + ".txt"), "(-37)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        dialogs::ClearAlertLog();
        gChosen = c.path;
        ReportTraceOpen();
        EXPECT_EQ(ReportTraceFile(1.0), nullptr);
        EXPECT_TRUE(gReportTraceSettings.reportPath.empty());
        ReportTraceClose();
        // One alert in all, although the report was opened, asked for and closed.
        ASSERT_EQ(dialogs::AlertLog().size(), 1u);
        EXPECT_NE(LastAlertText().find("could not be written"), std::string::npos) << LastAlertText();
        EXPECT_NE(LastAlertText().find(c.why), std::string::npos) << LastAlertText();
    }
}

TEST_F(ReportFailures, AFailedWriteKeepsTheLastReportAndSaysWhy) {
    const std::string path = folder_.Path("Report.txt");
    std::ofstream(path, std::ios::binary) << "the last report";
    gChosen = path;
    ReportTraceOpen();
    std::FILE* f = ReportTraceFile(1.0);
    ASSERT_NE(f, nullptr);
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going past the file size limit raises SIGXFSZ, which by default ends the process. Ignored,
    // it lets the write fail with an error that the report code can see.
    sighandler_t previous = signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = saved;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards.
    limit.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const std::string line(4000, 'x');
    // 4000 bytes against a limit of 1000. The result is not checked here, because a buffered
    // stream may report the failure only when it is flushed.
    std::fwrite(line.data(), 1, line.size(), f);
    // Closed while the limit still stands; lifted earlier, it could let bytes still in the buffer
    // reach the disk and the write succeed.
    ReportTraceClose();
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);
    EXPECT_EQ(ReadAll(path), "the last report");
    EXPECT_TRUE(gReportTraceSettings.reportPath.empty());
    EXPECT_NE(LastAlertText().find("Report.txt"), std::string::npos) << LastAlertText();
    EXPECT_NE(LastAlertText().find("(-34)"), std::string::npos) << LastAlertText();
}

TEST_F(ReportFailures, AStoppedRunSaysSoAtTheEndOfItsReport) {
    const std::string path = folder_.Path("Stopped.txt");
    gChosen = path;
    ReportTraceOpen();
    // As the error alert has it: the block on a line of its own.
    NoteRunStopped("Integer division by zero.\rBlock [3]Divide, message SIMULATE, at time 2");
    // The first note wins: this one must not show up in the report.
    NoteRunStopped("a later message");
    ReportTraceClose();
    // The "\r" inside the message has become a space, so the note takes one line, itself ended by
    // "\r\n".
    EXPECT_EQ(ReadAll(path), "The run was stopped: Integer division by zero. Block [3]Divide, message SIMULATE, at time 2\r\n");
    // A stopped run's report was still written whole, so its path stays set and no alert is shown.
    EXPECT_EQ(gReportTraceSettings.reportPath, path);
    EXPECT_TRUE(dialogs::AlertLog().empty());
}

}  // namespace
