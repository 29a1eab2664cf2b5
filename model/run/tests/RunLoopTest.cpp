// model/run/tests/RunLoopTest.cpp
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/run/tests/ReportFileAnswer.h"
#include "framework/core/Failure.h"
#include "model/blocks/BlockCallState.h"
#include "blockcall/BlockMessages.h"
#include "model/run/CTimeWindow.h"
#include "model/run/ReportTrace.h"
#include "model/run/RunLoop.h"
#include "model/run/SimOrder.h"
#include "model/worksheet/tests/WorksheetTestSupport.h"
#include "blockcall/GlobalsRecord.h"
#include "testsupport/ProgramResources.h"
#include "shell/Preferences.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/sound/Sound.h"
#include "toolbox/windows/Windows.h"
#include "testsupport/TempPath.h"

using namespace modeltest;

namespace {

// The log is a function-local static, so it is built on first use and outlives a test. SetUp
// clears it, and a test that runs the simulation more than once must clear it itself if it wants
// to read the last run alone.
std::vector<std::string>& Trace() {
    static std::vector<std::string> log;
    return log;
}

// A block that records every phase it receives as "name:message@run"; it can fail or
// abort at a chosen message, run and step, and propose a step size.
class PhaseBlock : public TestBlock {
public:
    static const __StatClassStruct classPhaseBlock;
    const __StatClassStruct* KorvanGetClassInfo() const override { return &classPhaseBlock; }

    // The entry is logged before the failure check, so a call that fails still shows in the trace.
    // A failure needs both message and run to match. The step counts for SIMULATE only, because
    // the other phases are not sent step by step.
    Boolean CallMod(int16_t message, Boolean, Boolean) override {
        Trace().push_back(std::string(name) + ":" + std::to_string(message) + "@" + std::to_string(globals.CURRENTSIM));
        if (message == failMessage && globals.CURRENTSIM == failRun &&
            (message != SIMULATE || globals.CURRENTSTEP == failStep)) {
            // The stop flag goes up before Failure is called, so that the run already finds it set
            // when it handles the failure and can tell a user's stop from an error.
            if (userAbort) globals.stopFlag = 1;
            Failure(userAbort ? kSilentAbort : 1234, 0);
        }
        // Step and time are kept here because the run loop goes on changing the globals;
        // afterwards the test could no longer read what the block saw in this phase.
        if (message == FINALCALC) {
            finalStep = globals.CURRENTSTEP;
            finalTime = globals.CURRENTTIME;
        }
        return false;
    }
    // The message goes through CallMod so that it is logged and can fail like the others. A
    // proposal is written only when it is above zero and smaller than the one already there, so a
    // block can shorten the step but not lengthen it.
    void DoStepSizeMsg(double, double* proposal) override {
        CallMod(STEPSIZE, true, true);
        globals.NUMSTEPS = 99;   // undone by the run
        if (propose > 0 && propose < *proposal) *proposal = propose;
    }

    // With -1 no message matches, so a block fails only when a test asks for it. Runs and steps
    // count from 0: failRun 1 is the second run.
    int16_t failMessage = -1;
    int32_t failRun = -1;
    int32_t failStep = -1;
    bool userAbort = false;
    double propose = 0;
    int32_t finalStep = -1;
    double finalTime = -1;
};
inline const __StatClassStruct PhaseBlock::classPhaseBlock = {&TestBlock::classTestBlock, "PhaseBlock"};

class RunLoop : public WorksheetTest {
protected:
    // Globals, trace and report settings outlive a test, so each test starts by resetting them.
    // The times and the step count agree: from 0 to 2 in steps of 1 is three steps, at 0, 1 and 2.
    void SetUp() override {
        WorksheetTest::SetUp();
        InitGlobals();
        Trace().clear();
        gReportTraceSettings = ReportTraceSettings{};
        setup_.startTime = 0;
        setup_.endTime = 2;
        setup_.deltaTime = 1;
        setup_.numSteps = 3;
        setup_.numSims = 1;
        setup_.randomSeed = 7;
    }
    PhaseBlock* Add(const char* name, int16_t left) {
        auto* b = new PhaseBlock;
        b->ITestBlock(ws_, Rect{0, left, 40, static_cast<int16_t>(left + 40)}, {}, name);
        return b;
    }
    // The trace with SIMULATE calls of the steps joined into one entry per block.
    std::string Phases() const {
        std::string out;
        for (const std::string& s : Trace()) out += (out.empty() ? "" : " ") + s;
        return out;
    }
    RunSetupValues setup_;
};

// Each phase reaches both blocks before the next begins: 3 is CHECKDATA, 4 STEPSIZE, 5 INITSIM and
// 6 SIMULATE, which comes three times for the three steps.
TEST_F(RunLoop, ANormalRunSendsEveryPhaseInOrder) {
    PhaseBlock* a = Add("A", 0);
    Add("B", 50);
    EXPECT_FALSE(RunSimulation(ws_, setup_));
    EXPECT_EQ(Phases(),
              "A:3@0 B:3@0 A:4@0 B:4@0 A:5@0 B:5@0 "
              "A:6@0 B:6@0 A:6@0 B:6@0 A:6@0 B:6@0 "
              "A:34@0 B:34@0 A:7@0 B:7@0");
    // The steps are numbered 0, 1 and 2, so after the last one the counter stands at 3 and the
    // time at 3.0, one step beyond the end time of 2.
    EXPECT_EQ(a->finalStep, 3);
    EXPECT_DOUBLE_EQ(a->finalTime, 3.0);
    EXPECT_EQ(globals.CURRENTSIM, -1);
    EXPECT_EQ(globals.NUMSTEPS, 3);   // the block's change was undone
    EXPECT_EQ(setup_.lastSeed, 7);
    EXPECT_EQ(gSimulationPhase, 0);
}

// The "runSound" preference (bit 3 of the first preferences byte) beeps once at a run's end.
TEST_F(RunLoop, TheRunSoundPreferenceBeepsWhenTheRunEnds) {
    Add("A", 0);
    Handle saved = prefs;
    // A cleared handle leaves the other preferences at zero. The byte is then 0x08, bit 3 alone,
    // or 0xF7, every bit but that one, so the second pass shows that no other bit of it causes the
    // beep.
    prefs = NewHandleClear(kPrefsSize);
    ASSERT_NE(prefs, nullptr);
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        (*prefs)[prefsfield::kFlags0] = on ? 0x08 : static_cast<char>(0xF7);
        const int32_t beeps = SysBeepCount();
        EXPECT_FALSE(RunSimulation(ws_, setup_));
        EXPECT_EQ(SysBeepCount() - beeps, on ? 1 : 0);
    }
    DisposeHandle(prefs);
    prefs = saved;
}

// A program without windows (a batch run) never started the Window Manager.
TEST_F(RunLoop, ARunWithoutADesktopGoesOnWithoutItsStatusWindow) {
    // The Window Manager stays started once a test of this program started it; ctest runs
    // each test in a process of its own.
    if (GetGrayRgn() != nullptr) GTEST_SKIP() << "an earlier test of this process started the Window Manager";
    const int16_t program = OpenResFileAtPath(testsupport::ProgramResourcePath(), 1);
    ASSERT_GT(program, 0);
    // The status window's template must be present, otherwise the window could be missing for lack
    // of a resource and the test would prove nothing.
    ASSERT_NE(GetResource('DLOG', 601), nullptr);
    Add("A", 0);
    EXPECT_FALSE(RunSimulation(ws_, setup_));
    CloseResFile(program);
    EXPECT_EQ(Phases().substr(0, 11), "A:3@0 A:4@0");
    EXPECT_EQ(timeWindow, nullptr);
}

// Run 0 is complete. In run 1 both blocks get CHECKDATA, the second fails, and both get message 14
// in place of the remaining phases. Run 2 does not start, and the call returns true with the error
// kept in gRunAlerts.
TEST_F(RunLoop, ACheckDataFailureStopsBeforeInitSim) {
    Add("A", 0);
    PhaseBlock* b = Add("B", 50);
    b->failMessage = CHECKDATA;
    b->failRun = 1;
    setup_.numSims = 3;
    setup_.numSteps = 1;
    EXPECT_TRUE(RunSimulation(ws_, setup_));
    EXPECT_EQ(Phases(),
              "A:3@0 B:3@0 A:4@0 B:4@0 A:5@0 B:5@0 A:6@0 B:6@0 A:34@0 B:34@0 A:7@0 B:7@0 "
              "A:3@1 B:3@1 A:14@1 B:14@1");
    EXPECT_EQ(gRunAlerts[0], kRunErrCheckData);
    EXPECT_EQ(globals.CURRENTSIM, -1);
}

// Run 1 stops at its step 1, so SIMULATE shows twice. Unlike a failed data check, message 14 is
// followed by the closing phases 34 and 7, and a stop by the user returns false with no alert.
TEST_F(RunLoop, AnAbortInRunTwoOfFiveEndsThatRunAndTheSimulation) {
    PhaseBlock* a = Add("A", 0);
    a->failMessage = SIMULATE;
    a->failRun = 1;
    a->failStep = 1;
    a->userAbort = true;
    setup_.numSims = 5;
    setup_.numSteps = 3;
    EXPECT_FALSE(RunSimulation(ws_, setup_));
    std::string run2;
    for (const std::string& s : Trace())
        if (s.size() > 2 && s.substr(s.size() - 2) == "@1") run2 += s + " ";
    EXPECT_EQ(run2, "A:3@1 A:4@1 A:5@1 A:6@1 A:6@1 A:14@1 A:34@1 A:7@1 ");
    EXPECT_EQ(Trace().back(), "A:7@1");   // no run 3
    EXPECT_EQ(a->finalStep, 1);
    EXPECT_DOUBLE_EQ(a->finalTime, 1.0);
    EXPECT_EQ(gRunAlerts[0], 0);
}

TEST_F(RunLoop, StepProposalsFollowTheStepMode) {
    PhaseBlock* a = Add("A", 0);
    a->propose = 0.1;
    setup_.endTime = 10;
    setup_.numSteps = 11;
    struct Case {
        int16_t stepMode;
        double propose;
        int32_t steps;
    };
    // In mode 100 a proposal of 0.1 gives 501 steps, which over 10 time units is a step of 0.02.
    // Mode 0 keeps the 11 steps of the setup whatever is proposed. In the last two rows the block
    // leaves the proposal untouched, as its value is not above zero.
    const Case cases[] = {{100, 0.1, 501}, {0, 0.1, 11}, {20, 0.0, 11}, {20, -1.0, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stepMode);
        a->propose = c.propose;
        setup_.stepMode = c.stepMode;
        Trace().clear();
        EXPECT_FALSE(RunSimulation(ws_, setup_));
        EXPECT_EQ(a->finalStep, c.steps);
    }
}

TEST_F(RunLoop, AModelWithoutBlocksDoesNothing) {
    // Reporting is on so that a run which got as far as choosing files would ask for a name, and
    // the answer below fails the test if it does.
    gReportTraceSettings.reportOn = true;
    const runtest::ReportFileAnswer dialog([](const char*, const char*) -> std::string {
        ADD_FAILURE();
        return {};
    });
    EXPECT_FALSE(RunSimulation(ws_, setup_));
    EXPECT_TRUE(Trace().empty());
}

// The answering lambda captures nothing, so the path has to live outside the test body.
std::string sReportPath;

TEST_F(RunLoop, RefusedRunsCloseTheFilesAndThreeRunsMakeTheReport) {
    const int16_t program = OpenResFileAtPath(testsupport::ProgramResourcePath(), 1);   // the headers' texts
    ASSERT_GT(program, 0);
    Add("A", 0);
    sReportPath = testsupport::TempPath("report_run.txt");
    const runtest::ReportFileAnswer dialog([](const char*, const char*) { return sReportPath; });
    gReportClock = [] { return 3786912000u; };   // 1 January 2024, 00:00
    gReportTraceSettings.reportOn = true;

    // A run refused for this flag returns false although it leaves an alert, so the alert is what
    // tells it from a good run. The file chosen for it must be closed again before the next run
    // opens the same path.
    gStructWindows = true;
    EXPECT_FALSE(RunSimulation(ws_, setup_));
    gStructWindows = false;
    EXPECT_EQ(gRunAlerts[0], kRunErrStructWindows);
    EXPECT_EQ(ReportTraceFile(1.0), nullptr);
    EXPECT_EQ(gReportRefNum, 0.0);
    EXPECT_TRUE(Trace().empty());

    setup_.numSims = 3;
    EXPECT_FALSE(RunSimulation(ws_, setup_));
    EXPECT_EQ(ReportTraceFile(1.0), nullptr);
    // Both files are read as binary, so that line ends are compared byte for byte.
    std::ifstream in(sReportPath, std::ios::binary);
    std::stringstream got;
    got << in.rdbuf();
    std::ifstream goldenFile(std::string(KORVAN_TEST_DATA_DIR) + "/report3.txt", std::ios::binary);
    std::stringstream golden;
    golden << goldenFile.rdbuf();
    EXPECT_EQ(got.str(), golden.str());
    // The clock is a global hook and would otherwise keep its fixed date for later tests.
    gReportClock = nullptr;
    CloseResFile(program);
}

}  // namespace
