// model/blocks/tests/AbortPollTest.cpp
#include "model/blocks/AbortPoll.h"

#include <gtest/gtest.h>

#include <deque>

#include "blockcall/Trampoline.h"
#include "framework/core/tests/TestSupport.h"
#include "framework/core/Failure.h"
#include "model/blocks/AfterCodeEnds.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocktypes/RunFlags.h"
#include "blockcall/GlobalsRecord.h"
#include "shell/ErrorState.h"
#include "toolbox/dialogs/AlertLog.h"
#include "toolbox/events/Events.h"
#include "testsupport/Failures.h"
#include "testsupport/ProgramResources.h"

namespace {

// The run's commands as the menu would give them, served one per event.
std::deque<int> gScript;
int gEventsServed = 0;

void ServeScriptedEvent() {
    ++gEventsServed;
    // An event loop that keeps serving without a command answers stop after a while, so
    // that a broken pause cannot hang the test.
    const int command = gScript.empty() ? (gEventsServed > 1000 ? 30000 : 0) : gScript.front();
    if (!gScript.empty()) gScript.pop_front();
    switch (command) {
    case 30000: gCommandPeriod = true; break;
    case 30002: gSimContinue = true; break;
    case 30003: gSimStepMode = true; break;
    case 0: break;   // an event that changes nothing
    }
    myEveryRa4 = 0xBAD0;   // event handlers may run other block code
}

// The application's event loop, serving the scripted commands; its memory reserve drawn
// on when `reserveUsed`.
class ScriptedApplication : public BlockCallApplication {
public:
    Boolean HasEventLoop() override { return true; }
    void ProcessOneEvent() override { ServeScriptedEvent(); }
    Boolean ReserveUsed() override { return reserveUsed; }
    bool reserveUsed = false;
};

class AbortPoll : public testing::Test {
protected:
    void SetUp() override {
        InitGlobals();
        events::UseFakeClock(1000);
        dialogs::ClearAlertLog();
        gScript.clear();
        gEventsServed = 0;
        gSimPause = gSimStepMode = gCommandPeriod = gSimContinue = false;
        gInAbort = gInBlock = false;
        gStepTypeMode = 0;
        stepRa4 = 0;
        gSimulation = true;
        SetBlockCallApplication(application_);
        resources_.AddAlert(kAbortAlert, kAbortAlert, 0x5555);
        resources_.AddItems(kAbortAlert, {{4, {88, 278, 108, 348}, "Stop"}, {4, {88, 196, 108, 266}, "Continue"},
                                          {8, {10, 60, 80, 340}, "^0"}});
        resources_.Reopen();
        myEveryRa4 = 0x1000;
        Poll(20);   // a real poll long after the last one
        ResetAbortPeriod();
    }
    void TearDown() override {
        ResetBlockCallApplication();
        gSimulation = false;
        myEveryRa4 = 0;
        dialogs::ClearAlertLog();
    }
    // Advances the clock and polls; answers the error of a failure raised, or 0.
    static int16_t Poll(uint32_t ticks) {
        events::AdvanceFakeClock(ticks);
        return testsupport::FailureOf(myAbortPoll);
    }
    // The program's own texts (the stop question) below the test's alerts.
    testsupport::ProgramResourcesFirst programResources_;
    coretest::ScratchResources resources_;
    ScriptedApplication application_;
};

TEST_F(AbortPoll, PeriodGrowsWhilePollsComeQuicklyUpTo4095) {
    Poll(5);
    EXPECT_EQ(gResetCmdAbortPeriod, 129);
    EXPECT_EQ(globals.abortCountdown, 129);
    Poll(5);
    EXPECT_EQ(gResetCmdAbortPeriod, 132);
    int32_t last = gResetCmdAbortPeriod;
    for (int i = 0; i < 2000; ++i) {
        Poll(5);
        ASSERT_GE(gResetCmdAbortPeriod, last);
        last = gResetCmdAbortPeriod;
    }
    EXPECT_EQ(gResetCmdAbortPeriod, kMaxAbortPeriod);
    EXPECT_EQ(globals.abortCountdown, kMaxAbortPeriod);
}

TEST_F(AbortPoll, PeriodShrinksWithSlowCallsAndNeverFallsBelowOne) {
    const int32_t expected[] = {123, 119, 115, 111};   // minus period/32 + 1 per slow poll
    for (int32_t e : expected) {
        Poll(20);
        EXPECT_EQ(gResetCmdAbortPeriod, e);
    }
    for (int i = 0; i < 300; ++i) Poll(20);
    EXPECT_EQ(gResetCmdAbortPeriod, 1);
    Poll(5);   // and it can still grow again
    EXPECT_EQ(gResetCmdAbortPeriod, 2);
}

TEST_F(AbortPoll, PauseHoldsUntilResumeAndRestoresTheBlockCallGlobals) {
    gScript = {0, 0, 30002};
    gSimPause = true;
    myEveryRa3 = 0x3333;
    saveReturn = 0x5555;
    gResetCmdAbortPeriod = 900;
    const uint32_t start = startTicks;
    EXPECT_EQ(Poll(20), 0);
    EXPECT_EQ(gEventsServed, 4);   // one in the poll, three while paused
    EXPECT_FALSE(gSimPause);
    EXPECT_EQ(gLastPauseTime, -1);
    EXPECT_EQ(gResetCmdAbortPeriod, kInitialAbortPeriod);
    EXPECT_EQ(startTicks, start);   // the fake clock stood still during the pause
    EXPECT_EQ(myEveryRa4, 0x1000u);
    EXPECT_EQ(myEveryRa3, 0x3333u);
    EXPECT_EQ(saveReturn, 0x5555u);
    EXPECT_FALSE(gInAbort);
}

TEST_F(AbortPoll, StepStopsWhereTheStepTypeSays) {
    struct Case { int16_t type; uint32_t nextContext; bool animation; bool stops; };
    const Case cases[] = {
        {0, 0x1000, false, true}, {0, 0x2000, false, false},
        {1, 0x2000, false, true}, {1, 0x1000, false, false},
        {2, 0x2000, true, true},  {2, 0x1000, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " context " << c.nextContext);
        gStepTypeMode = c.type;
        gScript = {0, 30003};   // the pause ends by the step command
        gSimPause = true;
        myEveryRa4 = 0x1000;
        ASSERT_EQ(Poll(20), 0);
        EXPECT_TRUE(gSimStepMode);
        EXPECT_EQ(stepRa4, 0x1000u);
        gRecentAnimation = c.animation;
        gEventsServed = 0;
        gScript = {0, 30002};
        myEveryRa4 = c.nextContext;
        ASSERT_EQ(Poll(20), 0);
        EXPECT_EQ(gEventsServed > 1, c.stops);   // a stop serves events until resumed
        gSimStepMode = false;
        stepRa4 = 0;
    }
}

TEST_F(AbortPoll, AbortAlertAnswers) {
    struct Case { const char* name; int16_t answer; int16_t error; int16_t stopFlag; };
    const Case cases[] = {{"stop ends the run silently", 1, kSilentCancel, 1}, {"continue", 2, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs::ClearAlertLog();
        globals.stopFlag = 0;
        gInBlock = true;
        gCommandPeriod = true;
        gResetCmdAbortPeriod = 700;
        dialogs::QueueAlertAnswer(c.answer);
        EXPECT_EQ(Poll(20), c.error);
        ASSERT_EQ(dialogs::AlertLog().size(), 1u);
        EXPECT_EQ(dialogs::AlertLog()[0].alert.alertID, kAbortAlert);
        EXPECT_EQ(globals.stopFlag, c.stopFlag);
        EXPECT_FALSE(gCommandPeriod);
        EXPECT_FALSE(gInAbort);
        EXPECT_EQ(gInBlock, c.error == 0);
        EXPECT_EQ(gResetCmdAbortPeriod, c.error == 0 ? kInitialAbortPeriod : 678);   // 700 after one slow poll
        EXPECT_EQ(myEveryRa4, 0x1000u);
    }
}

// The stop question asks about what runs: the simulation while one runs; outside a run
// (statements sent by another program, a block's dialog code) the code itself.
TEST_F(AbortPoll, TheStopQuestionAsksAboutWhatRuns) {
    struct Case { bool simulation; const char* asks; };
    const Case cases[] = {{true, "Do you want to stop the simulation?"},
                          {false, "Do you want to stop the code that is running?"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asks);
        dialogs::ClearAlertLog();
        gSimulation = c.simulation;
        gCommandPeriod = true;
        dialogs::QueueAlertAnswer(2);   // continue
        EXPECT_EQ(Poll(20), 0);
        ASSERT_EQ(dialogs::AlertLog().size(), 1u);
        std::string said;
        for (const dialogs::AlertItem& item : dialogs::AlertLog()[0].alert.items) said += item.text + "|";
        EXPECT_NE(said.find(c.asks), std::string::npos) << said;
    }
}

// The key that stops code: Escape as well as Command-period, taken from the queue with the
// keys typed after it.
TEST_F(AbortPoll, EscapeStopsTheCodeAsCommandPeriodDoes) {
    constexpr uintptr_t kEscape = 0x35 << 8 | 0x1B, kLetter = 0x00 << 8 | 'a';
    gInBlock = true;
    PostEvent(keyDown, kEscape);
    PostEvent(keyDown, kLetter);
    dialogs::QueueAlertAnswer(1);
    EXPECT_EQ(Poll(20), kSilentCancel);
    ASSERT_EQ(dialogs::AlertLog().size(), 1u);
    EXPECT_EQ(dialogs::AlertLog()[0].alert.alertID, kAbortAlert);
    EventRecord left;
    EXPECT_FALSE(EventAvail(keyDownMask, &left)) << "the keys typed before the stop are dropped";
}

// A quit the system asked for (a termination signal) stops running code without a question.
TEST_F(AbortPoll, ATerminationStopsTheCodeWithoutAsking) {
    gInBlock = true;
    WaitForCodeToEnd(AfterCodeEnds::kQuit, nullptr, false);
    EXPECT_EQ(Poll(20), kSilentCancel);
    EXPECT_TRUE(dialogs::AlertLog().empty());
    DropWhatWaitsForCodeToEnd();
    // Asked by the user, the same stop asks first.
    gInBlock = true;
    WaitForCodeToEnd(AfterCodeEnds::kQuit, nullptr);
    dialogs::QueueAlertAnswer(2);
    EXPECT_EQ(Poll(20), 0);
    EXPECT_EQ(dialogs::AlertLog().size(), 1u);
}

TEST_F(AbortPoll, StopDuringAPauseShowsTheAbortAlert) {
    gScript = {0, 30000};
    gSimPause = true;
    dialogs::QueueAlertAnswer(1);
    EXPECT_EQ(Poll(20), kSilentCancel);
    EXPECT_EQ(dialogs::AlertLog().size(), 1u);
}

TEST_F(AbortPoll, PauseSimHoldsTheRunOnlyDuringASimulation) {
    gEventsServed = 0;
    gSimulation = false;
    PauseSim();
    EXPECT_FALSE(gSimPause);
    EXPECT_EQ(gEventsServed, 0);
    gSimulation = true;
    gScript = {0, 30002};
    PauseSim();
    EXPECT_EQ(gEventsServed, 2);
    EXPECT_FALSE(gSimPause);
}

TEST_F(AbortPoll, UsedMemoryReserveStopsTheRun) {
    application_.reserveUsed = true;
    globals.stopFlag = 0;
    Poll(20);   // outside block code the report returns and the poll goes on
    EXPECT_EQ(globals.stopFlag, 1);
    gSimulation = false;
    globals.stopFlag = 0;
    Poll(20);   // only a running simulation is stopped
    EXPECT_EQ(globals.stopFlag, 0);
    application_.reserveUsed = false;
}

TEST_F(AbortPoll, UserAbortEndsBlockCodeOnlyInsideIt) {
    gInBlock = false;
    EXPECT_NO_THROW(userAbortCode());
    gInBlock = true;
    EXPECT_EQ(testsupport::FailureOf(userAbortCode), kSilentCancel);
}

}  // namespace
