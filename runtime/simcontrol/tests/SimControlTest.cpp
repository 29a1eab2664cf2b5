// runtime/simcontrol/tests/SimControlTest.cpp
// Runs started, deferred and stopped from block code, and the run state it reads.
#include <gtest/gtest.h>

#include "blockcall/BlockMessages.h"
#include "model/run/ReportTrace.h"
#include "blockcall/GlobalsRecord.h"
#include "runtime/simcontrol/SimControl.h"
#include "runtime/simcontrol/tests/SimControlFixture.h"
#include "testsupport/Failures.h"

namespace {

using simtest::FakeDocument;
using Calls = std::vector<std::string>;

// Calls the run-control functions as block code would and checks the returned value, the requests
// logged by FakeDocument and the globals left behind. A test usually poses as a block with RunAs,
// makes the call, then compares the whole log, so a missing, extra or reordered request fails it.
// SetUp clears the deferred-run flags and raises gForceUnload, because a lowered gForceUnload
// counts as a run already under way.
class SimControlTest : public simtest::SimControlFixture {
protected:
    void SetUp() override {
        SimControlFixture::SetUp();
        gOpenModelRun = gOpenModelDlg = false;
        gForceUnload = true;
    }
};

TEST_F(SimControlTest, RunningFromBlockCodeReportsHowTheRunEnded) {
    struct Case {
        const char* what;
        int32_t showSetup;
        int16_t setupResult;
        Boolean runFails;
        bool runRaises;
        int32_t result;
        Calls calls;
    };
    // The setup answer chooses the path: 3 goes on to the run, 100 and 101 mean that setup has
    // already run the model, with success or failure, and 2 skips the run yet still gives 1. A
    // true runFails means failure, so the result is its inverse.
    const Case cases[] = {
        {"plain run", 0, 0, false, false, 1, {"run"}},
        {"failed run", 0, 0, true, false, 0, {"run"}},
        {"run ended by a failure", 0, 0, false, true, 0, {"run"}},
        {"setup confirmed", 1, 3, false, false, 1, {"setup 1", "run"}},
        {"setup confirmed, run failed", 1, 3, true, false, 0, {"setup 1", "run"}},
        {"setup's own run", 1, 100, false, false, 1, {"setup 1"}},
        {"setup's own run failed", 1, 101, false, false, 0, {"setup 1"}},
        {"setup cancelled", 1, 2, false, false, 1, {"setup 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDocument::calls.clear();
        FakeDocument::setupResult = c.setupResult;
        FakeDocument::runFails = c.runFails;
        FakeDocument::runRaises = c.runRaises;
        RunAs(a_, SIMULATE);
        // Taken after RunAs, which changes myEveryRa4 itself; the call must give these back even
        // when the run ends by a raised failure.
        const uint32_t ra4 = myEveryRa4, ra3 = myEveryRa3, ret = saveReturn;
        EXPECT_EQ(vorlRunSimulation(c.showSetup), c.result);
        EXPECT_EQ(FakeDocument::calls, c.calls);   // the run is not one to unload by force
        EXPECT_TRUE(gForceUnload);
        EXPECT_EQ(myEveryRa4, ra4);
        EXPECT_EQ(myEveryRa3, ra3);
        EXPECT_EQ(saveReturn, ret);
        EXPECT_TRUE(gInBlock);
        EXPECT_FALSE(gOpenModelRun);
    }
    // Failed runs are told by the result alone: no case posts an error.
    EXPECT_TRUE(errors_.None());
}

TEST_F(SimControlTest, ARunAskedForWhileTheModelOpensWaitsForIt) {
    for (int32_t show : {0, 1}) {
        SCOPED_TRACE(show);
        // The first pass leaves gOpenModelRun set, which would by itself satisfy the check in the
        // second.
        gOpenModelRun = gOpenModelDlg = false;
        RunAs(b_, OPENMODEL);
        EXPECT_EQ(vorlRunSimulation(show), 1);
        EXPECT_TRUE(FakeDocument::calls.empty());   // nothing ran yet
        EXPECT_TRUE(gOpenModelRun);
        EXPECT_EQ(gOpenModelDlg, show);
        EXPECT_TRUE(gForceUnload);
    }
}

TEST_F(SimControlTest, NoRunWithoutAModelOrWhileOneRuns) {
    // Without a worksheet the refusal is silent; the two further down post an error.
    gActiveModelWorkSht = nullptr;
    EXPECT_EQ(vorlRunSimulation(0), 0);
    EXPECT_TRUE(errors_.None());
    gActiveModelWorkSht = ws_;

    gSimulation = true;
    RunAs(a_, SIMULATE);
    EXPECT_EQ(vorlRunSimulation(0), 0);
    EXPECT_EQ(errors_.Only(), kErrAlreadyRunning);
    gSimulation = false;

    // A run that block code asked for is still being set up.
    errors_.Clear();
    gForceUnload = false;
    EXPECT_EQ(vorlRunSimulation(0), 0);
    EXPECT_EQ(errors_.Only(), kErrAlreadyRunning);
    // The log is not cleared in between, so this covers all three refusals.
    EXPECT_TRUE(FakeDocument::calls.empty());
}

TEST_F(SimControlTest, RunSetupAndDocumentCommands) {
    RunAs(a_, DIALOGCLICK);
    FakeDocument::setupResult = 3;
    EXPECT_EQ(vorlRunSetup(), 1);
    FakeDocument::setupResult = 2;
    // Here a cancelled setup gives 0, while vorlRunSimulation answers 1 for it.
    EXPECT_EQ(vorlRunSetup(), 0);
    SaveModel();
    vorlOpenNotebook();
    ResumeSimulation();   // no run: nothing to resume
    gSimulation = true;
    ResumeSimulation();
    gSimulation = false;
    EXPECT_EQ(FakeDocument::calls, (Calls{"setup 0", "setup 0", "command 5", "notebook", "application 30002"}));

    FakeDocument::calls.clear();
    // With both the record and the worksheet taken away, setup answers 0 and no request reaches
    // the document.
    FakeDocument::active = false;
    gActiveModelWorkSht = nullptr;
    EXPECT_EQ(vorlRunSetup(), 0);
    SaveModel();
    vorlOpenNotebook();
    EXPECT_TRUE(FakeDocument::calls.empty());
}

TEST_F(SimControlTest, FeedbackBlocksDuringARunOnlyFromEndSim) {
    struct Case {
        bool running;
        int16_t message;
        int32_t flag;
        uint8_t feedback;
        int32_t error;
    };
    const Case cases[] = {
        {false, DIALOGCLICK, 1, 1, -1},
        {false, CHECKDATA, 0x102, 2, -1},   // the low byte
        {true, ENDSIM, 1, 1, -1},
        {true, SIMULATE, 1, 0, kErrFeedbackOutsideEndSim},
        {true, INITSIM, 0, 7, kErrFeedbackOutsideEndSim},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "running " << c.running << " message " << c.message);
        errors_.Clear();
        // An accepted call starts from 0 so that its write shows. A refused one starts from the
        // value it must keep: flag 0 against a stored 7 would reveal a write that should not
        // happen.
        a_->feedback = c.error == -1 ? 0 : c.feedback;
        gSimulation = c.running;
        RunAs(a_, c.message);
        makeFeedbackBlock(c.flag);
        EXPECT_EQ(a_->feedback, c.feedback);
        EXPECT_EQ(errors_.Only(), c.error);
    }
}

TEST_F(SimControlTest, StoppingFromBlockCode) {
    // Outside block code a silent abort does nothing.
    EXPECT_EQ(testsupport::FailureOf([] { AbortSilent(); }), 0);
    EXPECT_EQ(gAbortedBlock, nullptr);

    RunAs(b_, SIMULATE);
    EXPECT_EQ(testsupport::FailureOf([] { AbortSilent(); }), kSilentAbort);
    EXPECT_EQ(gAbortedBlock, b_);
    RunAs(a_, SIMULATE);
    EXPECT_EQ(testsupport::FailureOf([] { AbortSilent(); }), kSilentAbort);
    EXPECT_EQ(gAbortedBlock, b_);   // the first one stays recorded

    // Cleared because a recorded block is not replaced, and the next abort has to record a_.
    gAbortedBlock = nullptr;
    globals.NUMSIMS = 5;
    globals.CURRENTSIM = 1;
    RunAs(a_, SIMULATE);
    EXPECT_EQ(testsupport::FailureOf([] { AbortAllSims(); }), kSilentCancel);
    EXPECT_EQ(globals.CURRENTSIM, 5);   // no further run follows
    EXPECT_EQ(gAbortedBlock, a_);
}

TEST_F(SimControlTest, RunStateThatBlockCodeReads) {
    gSimulationPhase = 4;
    EXPECT_EQ(GetSimulationPhase(), 4);
    gReportOrderFlag = 1;
    EXPECT_EQ(isFirstReport(), 1);
    gReportOrderFlag = 0;
    FakeDocument::record.reportType = 2;
    EXPECT_EQ(GetReportType(), 2);
    FakeDocument::active = false;
    EXPECT_EQ(GetReportType(), 0);

    // The indexes run against the order of placing, so block 0 answers 2 and block 1 answers 1;
    // numbers outside the two blocks, on either side, give -1.
    a_->simIndex = 2;
    b_->simIndex = 1;
    EXPECT_EQ(GetGlobalSimulationOrder(0), 2);
    EXPECT_EQ(GetGlobalSimulationOrder(1), 1);
    EXPECT_EQ(GetGlobalSimulationOrder(2), -1);
    EXPECT_EQ(GetGlobalSimulationOrder(-1), -1);
}

}  // namespace
