// model/run/tests/ReportMarksTest.cpp
// Blocks with code see the report and trace file numbers only when they are marked.
#include <gtest/gtest.h>

#include <iterator>

#include <filesystem>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/run/RunWindowApplication.h"
#include "machine/HostCall.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/tests/BlockTestSupport.h"
#include "blockcall/BlockMessages.h"
#include "model/blocktypes/BlockTypeNames.h"
#include "model/blocktypes/RunFlags.h"
#include "model/run/OptimizerRun.h"
#include "model/run/ProfileFile.h"
#include "model/run/ReportTrace.h"
#include "model/run/RunLoop.h"
#include "testsupport/ProgramResources.h"
#include "testsupport/TempPath.h"
#include "toolbox/dialogs/AlertLog.h"

namespace {

using namespace blocktest;
using namespace testasm;

constexpr int kReportMarksSeenSlot = 200;

struct ReportMarksSeen {
    CBlock* block;
    double report;
    double trace;
    int32_t message;
    int32_t orderFlag;
};
std::vector<ReportMarksSeen> gReportMarksSeen;

void RecordFiles(CBlock* block, int32_t message) {
    gReportMarksSeen.push_back({block, globals.SYSGLOBAL0_9[1], globals.SYSGLOBAL0_9[2], message, gReportOrderFlag});
}

// Code whose SIMULATE and BLOCKREPORT handlers call the recording slot with (block, message).
std::vector<uint8_t> SimulateCode(const std::vector<int>& messages = {SIMULATE, BLOCKREPORT}) {
    return RecordingCode(84, messages, kReportMarksSeenSlot);
}

std::string FileFor(const char* prompt, const char*) {
    const bool report = std::string(prompt).find("report") != std::string::npos;
    return testsupport::TempPath(report ? "marks_report.txt" : "marks_trace.txt");
}

// The put-file dialog answered by FileFor.
class ReportDialog : public RunWindowApplication {
public:
    std::string ChooseReportFile(const char* prompt, const char* defaultName) override {
        return FileFor(prompt, defaultName);
    }
};

class ReportMarks : public BlockFixture {
protected:
    void SetUp() override {
        BlockFixture::SetUp();
        SetSlotTarget(44, CallEveryOneAddress());
        SetSlotTarget(kReportMarksSeenSlot, machine::RegisterHostCall(machine::Native<&RecordFiles>, "RecordFiles"));
        gReportMarksSeen.clear();
        BlockTypeDescription s;
        s.name = "Marked";
        s.items = {{5, 1, "V"}};
        s.code = SimulateCode();
        AddType(s);
        Read();
        // The files' texts come from the program's string lists.
        program_ = OpenResFileAtPath(testsupport::ProgramResourcePath(), 1);
        ASSERT_GT(program_, 0);
        UseResFile(program_);
        SetRunWindowApplication(dialog_);
        gReportTraceSettings = ReportTraceSettings{};
        gReportTraceSettings.reportOn = true;
        gReportTraceSettings.traceOn = true;
    }
    void TearDown() override {
        ResetRunWindowApplication();
        gReportTraceSettings = ReportTraceSettings{};
        if (program_ > 0) CloseResFile(program_);
        ClearBlockTypeNames();
        BlockFixture::TearDown();
    }
    // A marked block and one of a block type that has no code, which refuses the run.
    void PlaceMarkedAndUncompiled() {
        BlockTypeDescription s;
        s.name = "Uncompiled";
        s.items = {{5, 1, "V"}};
        AddType(s);
        Read();
        Place("Marked", {0, 0});
        Place("Uncompiled", {0, 100});
    }
    int16_t program_ = 0;
    ReportDialog dialog_;
};

TEST_F(ReportMarks, ATraceOnlyBlockSeesNoReportFile) {
    CBlock* reported = Place("Marked", {0, 0});
    CBlock* traced = Place("Marked", {0, 100});
    reported->SetReportOn(true);
    traced->SetTraceOn(true);
    RunSetupValues setup;
    setup.endTime = 1;
    setup.numSteps = 2;
    setup.randomSeed = 1;
    EXPECT_FALSE(RunSimulation(ws_, setup));
    ASSERT_EQ(gReportMarksSeen.size(), 5u);   // two steps of two blocks, one report
    EXPECT_EQ(gReportMarksSeen.back().block, reported);
    EXPECT_EQ(gReportMarksSeen.back().message, BLOCKREPORT);
    for (const ReportMarksSeen& s : gReportMarksSeen) {
        SCOPED_TRACE(s.block == reported ? "report block" : "trace block");
        EXPECT_EQ(s.report, s.block == reported ? 1.0 : 0.0);
        EXPECT_EQ(s.trace, s.block == traced ? 2.0 : 0.0);
    }
    EXPECT_EQ(double{globals.SYSGLOBAL0_9[1]}, 0.0);   // put back after every call (copied: packed)
    EXPECT_EQ(gReportRefNum, 0.0);             // both files are closed after the run
    EXPECT_EQ(gTraceRefNum, 0.0);

    // The trace has a line before every step but the first.
    std::ifstream in(gReportTraceSettings.tracePath, std::ios::binary);
    std::stringstream trace;
    trace << in.rdbuf();
    EXPECT_NE(trace.str().find("Run 0\r\r\n-----------------------" " Step 1  -----------------------\r\n"),
              std::string::npos);
    EXPECT_EQ(trace.str().find("Step 0"), std::string::npos);
}

}  // namespace

namespace {

int64_t sFakeClock = 0;
int64_t FakeClock() { return sFakeClock += 500000000; }   // every reading half a second on

TEST_F(ReportMarks, AProfiledRunWritesOneRowPerBusyBlockAndFreesTheTable) {
    gReportTraceSettings = ReportTraceSettings{};
    Place("Marked", {0, 0});
    class FakeProfileClock : public BlockCallApplication {
    public:
        int64_t ProfileGetTime() override { return FakeClock(); }
    } application;
    SetBlockCallApplication(application);
    gUseProfile = true;
    gProfilePath = testsupport::TempPath("profile_run.txt");
    RunSetupValues setup;
    setup.endTime = 1;
    setup.numSteps = 2;
    setup.numSims = 2;
    setup.randomSeed = 1;
    EXPECT_FALSE(RunSimulation(ws_, setup));
    gUseProfile = false;
    ResetBlockCallApplication();
    EXPECT_EQ(profile, nullptr);
    std::ifstream in(gProfilePath);
    std::stringstream text;
    text << in.rdbuf();
    // CHECKDATA, STEPSIZE, INITSIM and two SIMULATE calls of the first run, half a second
    // each and all of the time: one row, and the total.
    EXPECT_NE(text.str().find("     0                 2.50            100.0\n"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("       2.50\t\t       100.0 * \n"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(ReportMarks, MarkedBlocksReportOnceEachAndTheFirstOfATypeIsFlagged) {
    gReportTraceSettings.traceOn = false;
    CBlock* a = Place("Marked", {0, 0});
    CBlock* b = Place("Marked", {0, 100});
    CBlock* c = Place("Marked", {0, 200});
    a->selected = b->selected = 1;
    ReportAddAll(ws_);
    ReportRemoveSelected(ws_);   // only c stays marked
    EXPECT_FALSE(a->GetReportOn());
    EXPECT_TRUE(c->GetReportOn());
    ReportAddSelected(ws_);
    TraceAddAll(ws_);
    TraceRemoveAll(ws_);
    EXPECT_FALSE(b->GetTraceOn());
    c->SetReportOn(false);
    RunSetupValues setup;
    setup.endTime = 0;
    setup.numSteps = 0;
    setup.numSims = 2;
    setup.randomSeed = 0;
    EXPECT_FALSE(RunSimulation(ws_, setup));
    std::vector<std::pair<CBlock*, int32_t>> reports;
    for (const ReportMarksSeen& s : gReportMarksSeen)
        if (s.message == BLOCKREPORT) reports.push_back({s.block, s.orderFlag});
    std::vector<std::pair<CBlock*, int32_t>> expected = {{a, 1}, {b, 0}, {a, 1}, {b, 0}};
    EXPECT_EQ(reports, expected);
}

}  // namespace

namespace {

TEST_F(ReportMarks, TheOptimizerBlockGetsItsRunItemsMessage) {
    std::vector<int> all;
    for (int m = 16; m < 84; ++m) all.push_back(m);
    BlockTypeDescription s;
    s.name = "Optimizer";
    s.msgLimit = 40;   // its dialog messages follow the 40 system messages
    s.items = {{5, 1, "Goal"}, {2, 2, "RUN"}};
    s.code = SimulateCode(all);
    AddType(s);
    Read();

    // The command runs outside a run: its errors are shown at once, not kept for a run's end.
    size_t alerts = dialogs::AlertLog().size();
    EXPECT_TRUE(RunOptimizerBlock(ws_));   // none
    EXPECT_EQ(dialogs::AlertLog().size(), alerts + 1);
    EXPECT_EQ(gRunAlerts[0], 0);

    CBlock* plain = Place("Marked", {0, 0});
    plain->optimizer = 1;
    alerts = dialogs::AlertLog().size();
    EXPECT_TRUE(RunOptimizerBlock(ws_));   // no item named RUN
    EXPECT_EQ(dialogs::AlertLog().size(), alerts + 1);
    plain->optimizer = 0;

    CBlock* opt = Place("Optimizer", {0, 100});
    opt->optimizer = 1;
    ASSERT_EQ(opt->LoadMod(6), 0);
    EXPECT_FALSE(RunOptimizerBlock(ws_));
    EXPECT_EQ(gRunAlerts[0], 0);
    ASSERT_EQ(gReportMarksSeen.size(), 1u);
    EXPECT_EQ(gReportMarksSeen[0].block, opt);
    EXPECT_EQ(gReportMarksSeen[0].message, Type("Optimizer")->MessageBase() + 1);   // item 2
    opt->UnloadMod(true);
}

}  // namespace

namespace {

TEST_F(ReportMarks, ABlockTypeWithoutCodeEndsTheRunBeforeAnyMessage) {
    gReportTraceSettings = ReportTraceSettings{};
    PlaceMarkedAndUncompiled();
    RunSetupValues setup;
    setup.numSteps = 2;
    EXPECT_TRUE(RunSimulation(ws_, setup));
    EXPECT_EQ(gRunAlerts[0], kRunErrNoCode);
    EXPECT_TRUE(gReportMarksSeen.empty());
    EXPECT_FALSE(gSimulation);
    EXPECT_EQ(globals.CURRENTSIM, -1);
}

// A run refused before it began writes no report: the files it chose are left as they were
// (an earlier report stays whole, a new name is not made), and the program knows of none.
TEST_F(ReportMarks, ARunRefusedBeforeItBeganLeavesTheChosenFilesAsTheyWere) {
    PlaceMarkedAndUncompiled();
    const std::string report = FileFor("report", ""), trace = FileFor("trace", "");
    std::ofstream(report, std::ios::binary) << "an earlier report";
    std::filesystem::remove(trace);
    RunSetupValues setup;
    setup.numSteps = 2;
    EXPECT_TRUE(RunSimulation(ws_, setup));
    EXPECT_EQ(gRunAlerts[0], kRunErrNoCode);
    std::ifstream in(report, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "an earlier report");
    EXPECT_FALSE(std::filesystem::exists(trace));
    EXPECT_TRUE(gReportTraceSettings.reportPath.empty());
    EXPECT_TRUE(gReportTraceSettings.tracePath.empty());
    std::filesystem::remove(report);
}

}  // namespace

namespace {

// Reports go type by type in the order of the block-type names, each type's blocks in
// block-number order, the first of each type flagged; then the blocks without a type
// string. A block whose type string is not in the table is not reported.
TEST_F(ReportMarks, ReportsFollowTheBlockTypeNames) {
    for (auto [name, type] : {std::pair{"Queue", "Queuing"}, {"Tank", "Holding"}, {"Gauge", "HOLDING"},
                              {"Stray", "Unlisted"}}) {
        BlockTypeDescription s;
        s.name = name;
        s.typeString = type;
        s.items = {{5, 1, "V"}};
        s.code = SimulateCode();
        AddType(s);
    }
    Read();
    UseResFile(program_);
    EXPECT_EQ(GetBlockTypeIndex(PStr("Holding")), 0);
    EXPECT_EQ(GetBlockTypeIndex(PStr("Queuing")), 1);
    // As if the table had been filled before this library's types were known.
    ClearBlockTypeNames();
    AddBlockTypeString(PStr("Queuing"));
    AddBlockTypeString(PStr("Holding"));

    gReportTraceSettings.traceOn = false;
    std::vector<CBlock*> placed;
    for (const char* type : {"Stray", "Queue", "Marked", "Tank", "Gauge", "Marked", "Queue"}) {
        placed.push_back(Place(type, {0, static_cast<int16_t>(100 * placed.size())}));
        placed.back()->SetReportOn(true);
    }
    RunSetupValues setup;
    setup.endTime = 0;
    setup.numSteps = 0;
    setup.numSims = 2;
    setup.randomSeed = 1;
    EXPECT_FALSE(RunSimulation(ws_, setup));

    std::vector<std::pair<CBlock*, int32_t>> reports;
    for (const ReportMarksSeen& s : gReportMarksSeen)
        if (s.message == BLOCKREPORT) reports.push_back({s.block, s.orderFlag});
    const std::vector<std::pair<CBlock*, int32_t>> oneRun = {
        {placed[3], 1}, {placed[4], 0},   // Holding: Tank, Gauge
        {placed[1], 1}, {placed[6], 0},   // Queuing
        {placed[2], 1}, {placed[5], 0},   // no type string
    };
    std::vector<std::pair<CBlock*, int32_t>> expected = oneRun;
    expected.insert(expected.end(), oneRun.begin(), oneRun.end());   // every run reports again
    EXPECT_EQ(reports, expected);
}

// The report's header lines come from the program's string lists, by report type.
TEST_F(ReportMarks, TheReportHeaderFollowsTheReportType) {
    gReportTraceSettings.traceOn = false;
    Place("Marked", {0, 0});
    gReportClock = [] { return 3786912000u; };   // 1 January 2024, 00:00
    for (uint8_t reportType : {0, 1}) {
        SCOPED_TRACE(int(reportType));
        gReportTraceSettings.reportType = reportType;
        RunSetupValues setup;
        setup.numSteps = 0;
        setup.randomSeed = 1;
        EXPECT_FALSE(RunSimulation(ws_, setup));
        std::ifstream in(gReportTraceSettings.reportPath, std::ios::binary);
        std::stringstream report;
        report << in.rdbuf();
        EXPECT_EQ(report.str(), std::string(reportType == 0 ? "Report" : "Statistics report") +
                                    " - 1/1/2024 12:00:00 AM\r\nRun 0\r\r\n");
    }
    gReportClock = nullptr;
}

}  // namespace
