// The report and trace files of a run: in the window each is asked for in the put-file
// dialog as the run starts, offered beside the model; replacing a file and closing a
// report window with edits ask first; the last report stays until the new one is whole,
// even when the run is killed, and the next run clears what a killed one left. Block code
// may not empty or delete a model the program has open.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/CKorvan2App.h"
#include "app/Program.h"
#include "framework/core/CList.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CWindow.h"
#include "host/display/HeadlessDisplay.h"
#include "model/blocks/BlockCallState.h"
#include "model/run/ReportTrace.h"
#include "modelwindow/CWorkShtDoc.h"
#include "shell/Preferences.h"
#include "shell/ShellGlue.h"
#include "shell/documents/CTextDoc.h"
#include "shell/documents/CTextPane.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/TempPath.h"
#include "toolbox/dialogs/AlertLog.h"
#include "toolbox/events/Events.h"
#include "toolbox/files/Files.h"

#include "app/tests/BuiltProgram.h"
#include "app/tests/OneBlockModel.h"

namespace {

std::string ReportFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The scratch files of the report `name` in `folder`: ".NAME.XXXXXX".
std::vector<std::string> ReportScratchFiles(const std::string& folder, const std::string& name) {
    std::vector<std::string> found;
    const std::string prefix = "." + name + ".";
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path().string());
    return found;
}

// The texts of the alerts shown since the log was cleared, one string each.
std::vector<std::string> ReportAlertTexts() {
    std::vector<std::string> texts;
    for (const dialogs::AlertShown& shown : dialogs::AlertLog()) {
        std::string text;
        for (const dialogs::AlertItem& item : shown.alert.items) text += item.text;
        texts.push_back(text);
    }
    return texts;
}

bool AnyAlertSays(const std::string& words) {
    for (const std::string& text : ReportAlertTexts())
        if (text.find(words) != std::string::npos) return true;
    return false;
}

// The text windows open.
std::vector<CTextDoc*> ReportTextWindows() {
    std::vector<CTextDoc*> texts;
    for (int32_t i = 1; i <= TheKorvanApp()->directors->GetNumItems(); ++i)
        if (CObject* d = TheKorvanApp()->directors->NthItem(i); member(d, CTextDoc)) texts.push_back(static_cast<CTextDoc*>(d));
    return texts;
}

std::string ReportPaneText(CTextDoc* doc) {
    return std::string(reinterpret_cast<const char*>(doc->textPane->Text()), static_cast<size_t>(doc->textPane->textLength));
}

// The program with its application object on the headless display; the put-file dialogs
// and alerts are answered by the keys and answers queued before they come.
class ReportFiles : public testing::Test {
protected:
    void SetUp() override { dialogs::ClearAlertLog(); }
    void TearDown() override {
        if (app_ != nullptr) app_->Exit();
        gActiveModelDoc = nullptr;
        gActiveModelWorkSht = nullptr;
        gReportTraceSettings = ReportTraceSettings{};
        dialogs::ClearAlertLog();
    }
    void StartApp() {
        program_ = Program::Start(ProgramFolder());
        ASSERT_NE(program_, nullptr);
        SetPreferencesFolder(config_.Path());
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::yes);
        app_ = new CKorvan2App;
        app_->IKorvan2App(ProgramFolder(), {});
        gInitializing = 0;
        gGopher = app_;
        gActiveModelDoc = nullptr;
        gActiveModelWorkSht = nullptr;
    }
    // A copy of the sample tank model in the test's folder, open in its window, with its
    // report on and every block marked for it.
    CWorkShtDoc* OpenTankWithReport() {
        const std::string model = folder_.Path("Tank.mok");
        std::filesystem::copy_file(kTank, model);
        if (!app_->OpenModelPath(model) || gActiveModelDoc == nullptr) return nullptr;
        gActiveModelDoc->document.doc.generateReport = 1;
        gActiveModelDoc->document.doc.endTime = 2;
        ReportAddAll(gActiveModelDoc->worksheet);
        return gActiveModelDoc;
    }
    void OpenText(const std::string& path) {
        SFReply reply;
        ASSERT_TRUE(TextReplyForPath(path, &reply));
        app_->OpenTextDocument(&reply);
    }
    void Type(const std::string& text) {
        for (char c : text) display_.PostKey(0, static_cast<uint8_t>(c));
    }
    void Return() { display_.PostKey(kVKReturn, 0x0D); }
    void Escape() { display_.PostKey(kVKEscape, 0x1B); }
    std::string Path(const std::string& name) const { return folder_.Path(name); }

    host::HeadlessDisplay& display_ = host::Headless();
    testsupport::TempFolder config_{"reportfilesconfig"};
    testsupport::TempFolder folder_{"reportfiles"};
    std::unique_ptr<Program> program_;
    CKorvan2App* app_ = nullptr;
};

// The report under a name typed over the one offered, the trace under the one offered:
// both dialogs open in the model's folder. Cancelled, the run goes on without them.
TEST_F(ReportFiles, AWindowRunAsksForItsReportAndTraceOfferingThemBesideTheModel) {
    StartApp();
    CWorkShtDoc* doc = OpenTankWithReport();
    ASSERT_NE(doc, nullptr);
    doc->document.doc.generateTrace = 1;
    TraceAddAll(doc->worksheet);
    display_.Clear();
    Type("Cooling.txt");
    Return();
    Return();
    doc->RunSimulation();
    const std::string report = ReportFileText(Path("Cooling.txt"));
    const std::string trace = ReportFileText(Path("Tank Trace.txt"));
    EXPECT_NE(report.find("Report"), std::string::npos) << report;
    EXPECT_NE(trace.find("Trace"), std::string::npos) << trace;
    EXPECT_FALSE(std::filesystem::exists(Path("Tank Report.txt"))) << "the name typed, not the one offered";
    EXPECT_EQ(ReportTextWindows().size(), 2u) << "both open as text windows at the end";

    display_.Clear();
    Escape();
    Escape();
    doc->RunSimulation();
    EXPECT_EQ(ReportFileText(Path("Cooling.txt")), report) << "no report asked for, none written";
    EXPECT_FALSE(std::filesystem::exists(Path("Tank Report.txt")));
    EXPECT_TRUE(gReportTraceSettings.reportPath.empty());
    EXPECT_TRUE(dialogs::AlertLog().empty()) << "a cancel is no error";
}

// A report that exists is replaced only when the user says Replace in the put-file
// dialog's alert; a model open in the program is never made a report.
TEST_F(ReportFiles, ReplacingAFileAsksFirstAndAnOpenModelIsNoReport) {
    StartApp();
    CWorkShtDoc* doc = OpenTankWithReport();
    ASSERT_NE(doc, nullptr);
    const std::string last = Path("Tank Report.txt");
    std::ofstream(last, std::ios::binary) << "the last report";

    display_.Clear();
    Return();   // the alert's Cancel, its default, keeps the file; nothing more is chosen
    doc->RunSimulation();
    EXPECT_EQ(ReportFileText(last), "the last report");
    ASSERT_EQ(dialogs::AlertLog().size(), 1u);
    EXPECT_TRUE(AnyAlertSays("\xD2Tank Report.txt\xD3 already exists")) << ReportAlertTexts()[0];

    dialogs::ClearAlertLog();
    display_.Clear();
    Return();
    dialogs::QueueAlertAnswer(2);   // Replace
    doc->RunSimulation();
    EXPECT_NE(ReportFileText(last).find("Report - "), std::string::npos) << ReportFileText(last);
    EXPECT_EQ(gReportTraceSettings.reportPath, last);

    const std::string model = Path("Tank.mok");
    const std::string modelBytes = ReportFileText(model);
    dialogs::ClearAlertLog();
    display_.Clear();
    Type("Tank.mok");
    Return();
    dialogs::QueueAlertAnswer(2);
    doc->RunSimulation();
    EXPECT_TRUE(ReportFileText(model) == modelBytes) << "the model's file is left whole";
    EXPECT_TRUE(gReportTraceSettings.reportPath.empty());
    EXPECT_TRUE(AnyAlertSays("could not be written: The file is a model")) << testing::PrintToString(ReportAlertTexts());
}

// The window of the last report, edited: the run asks before it closes it. Cancel keeps
// the window, its edits and the file, and the run goes on without a report; Don't Save
// lets the edits go and the new report takes the window.
TEST_F(ReportFiles, AReportWindowWithEditsClosesOnlyWhenTheUserSaysSo) {
    StartApp();
    CWorkShtDoc* doc = OpenTankWithReport();
    ASSERT_NE(doc, nullptr);
    const std::string last = Path("Tank Report.txt");
    std::ofstream(last, std::ios::binary) << "the last report\r\n";
    OpenText(last);
    ASSERT_EQ(ReportTextWindows().size(), 1u);
    CTextDoc* window = ReportTextWindows()[0];
    display_.Clear();
    Type("my notes ");
    for (int turn = 0; turn < 40; ++turn) app_->Process1Event();
    ASSERT_TRUE(window->dirty) << ReportPaneText(window);
    const std::string edited = ReportPaneText(window);

    dialogs::ClearAlertLog();
    display_.Clear();
    Return();
    dialogs::QueueAlertAnswer(2);   // Replace
    dialogs::QueueAlertAnswer(3);   // Cancel: keep the window
    doc->RunSimulation();
    ASSERT_EQ(ReportTextWindows().size(), 1u);
    EXPECT_EQ(ReportTextWindows()[0], window);
    EXPECT_TRUE(window->dirty);
    EXPECT_EQ(ReportPaneText(window), edited);
    EXPECT_EQ(ReportFileText(last), "the last report\r\n");
    EXPECT_TRUE(gReportTraceSettings.reportPath.empty());
    EXPECT_TRUE(AnyAlertSays("Save the changes to \xD2Tank Report.txt\xD3")) << testing::PrintToString(ReportAlertTexts());

    dialogs::ClearAlertLog();
    display_.Clear();
    Return();
    dialogs::QueueAlertAnswer(2);   // Replace
    dialogs::QueueAlertAnswer(2);   // Don't Save
    doc->RunSimulation();
    const std::string report = ReportFileText(last);
    EXPECT_NE(report.find("Report - "), std::string::npos) << report;
    ASSERT_EQ(ReportTextWindows().size(), 1u);
    EXPECT_FALSE(ReportTextWindows()[0]->dirty);
    EXPECT_NE(ReportPaneText(ReportTextWindows()[0]).find("Report - "), std::string::npos);
}

// A run killed midway leaves the last report as it was (its window was open); the next
// run removes the scratch file the killed one left and writes its report whole.
TEST_F(ReportFiles, ARunKilledMidwayLeavesTheLastReportAndTheNextRunClearsWhatItLeft) {
    StartApp();
    CWorkShtDoc* doc = OpenTankWithReport();
    ASSERT_NE(doc, nullptr);
    const std::string last = Path("Tank Report.txt");
    std::ofstream(last, std::ios::binary) << "the last report\r\n";
    OpenText(last);
    ASSERT_EQ(ReportTextWindows().size(), 1u);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Long enough to be killed midway; the plotter keeps every step's point.
        doc->document.doc.endTime = 3.0e6;
        doc->document.doc.numSteps = 3000001;
        display_.Clear();
        Return();
        dialogs::QueueAlertAnswer(2);   // Replace
        doc->RunSimulation();
        _exit(0);
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (ReportScratchFiles(folder_.Path(), "Tank Report.txt").empty() && std::chrono::steady_clock::now() < until &&
           waitpid(child, nullptr, WNOHANG) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the run was still going when it was killed";
    EXPECT_EQ(ReportFileText(last), "the last report\r\n");
    EXPECT_EQ(ReportScratchFiles(folder_.Path(), "Tank Report.txt").size(), 1u) << "what the kill left";

    display_.Clear();
    Return();
    dialogs::QueueAlertAnswer(2);
    doc->RunSimulation();
    EXPECT_NE(ReportFileText(last).find("Report - "), std::string::npos);
    EXPECT_TRUE(ReportScratchFiles(folder_.Path(), "Tank Report.txt").empty());
}

constexpr const char* kSpoilerSource =
    "INTEGER f;\ron initsim\r{\r    f = fileNew(\"Spoiler.mok\", \"\");\r    fileWrite(f, \"spoilt\", \"\", 1);\r}\r";

// Block code that names its own open model in fileNew gets an error in words, in the
// window as without one; the model's file stays whole.
TEST_F(ReportFiles, BlockCodeMayNotEmptyTheModelOpenInTheWindow) {
    WriteOneBlockModel(folder_, "Spoiler", kSpoilerSource);
    if (HasFatalFailure()) return;
    StartApp();
    const std::string model = Path("Spoiler.mok");
    const std::string bytes = ReportFileText(model);
    ASSERT_TRUE(app_->OpenModelPath(model));
    ASSERT_NE(gActiveModelDoc, nullptr);
    gActiveModelDoc->document.doc.generateReport = 0;
    gActiveModelDoc->RunSimulation();
    EXPECT_TRUE(ReportFileText(model) == bytes) << "the model's file is left whole";
    EXPECT_TRUE(AnyAlertSays("open in this program")) << testing::PrintToString(ReportAlertTexts());
    EXPECT_TRUE(AnyAlertSays("Spoiler.mok")) << testing::PrintToString(ReportAlertTexts());
}

TEST(ReportFilesWithoutWindows, BlockCodeMayNotEmptyTheModelTheProgramRuns) {
    const testsupport::TempFolder folder("spoiler");
    WriteOneBlockModel(folder, "Spoiler", kSpoilerSource);
    if (HasFatalFailure()) return;
    const std::string model = folder.Path("Spoiler.mok");
    const std::string bytes = ReportFileText(model);
    int status = 0;
    const std::string out = RunProgramOnModel(model, &status);
    EXPECT_NE(status, 0) << out;
    EXPECT_NE(out.find("open in this program"), std::string::npos) << out;
    EXPECT_TRUE(ReportFileText(model) == bytes) << "the model's file is left whole";
}

// Killed midway, a run without windows leaves the last report; the next run removes the
// scratch file the kill left, and writes its report (here stopped by an interrupt) whole.
TEST(ReportFilesWithoutWindows, ARunKilledMidwayLeavesTheLastReportAndTheNextRunClearsWhatItLeft) {
    const testsupport::TempFolder folder("killedrun");
    WriteOneBlockModel(folder, "Forever", "REAL x;\ron simulate\r{\r    while (1)\r        x = x + 1.0;\r}\r");
    if (HasFatalFailure()) return;
    const std::string last = folder.Path("Forever Report.txt");
    std::ofstream(last, std::ios::binary) << "the last report\r\n";
    const auto start = [&] {
        const pid_t child = fork();
        if (child == 0) {
            const std::string out = folder.Path("out.txt");
            freopen(out.c_str(), "w", stdout);
            freopen(out.c_str(), "a", stderr);
            setenv("XDG_CONFIG_HOME", folder.Path("config").c_str(), 1);
            const std::string model = folder.Path("Forever.mok");
            execl(KORVAN_PROGRAM, KORVAN_PROGRAM, "--headless", model.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        return child;
    };
    // Until the run's report is being written.
    const auto writing = [&](pid_t child) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (ReportScratchFiles(folder.Path(), "Forever Report.txt").empty() && std::chrono::steady_clock::now() < until &&
               waitpid(child, nullptr, WNOHANG) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    };
    pid_t child = start();
    ASSERT_GT(child, 0);
    writing(child);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_EQ(ReportFileText(last), "the last report\r\n");
    ASSERT_EQ(ReportScratchFiles(folder.Path(), "Forever Report.txt").size(), 1u) << "what the kill left";
    const std::string left = ReportScratchFiles(folder.Path(), "Forever Report.txt")[0];

    child = start();
    ASSERT_GT(child, 0);
    // The next run's own scratch file is another one.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::filesystem::exists(left) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(std::filesystem::exists(left)) << "the killed run's scratch file is removed";
    writing(child);
    kill(child, SIGINT);
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_NE(ReportFileText(last).find("The run was stopped"), std::string::npos) << ReportFileText(last);
    EXPECT_TRUE(ReportScratchFiles(folder.Path(), "Forever Report.txt").empty());
}

}  // namespace
