// The program's chores: the shared-library poll's period and its urgent check, a model's
// timer ticking, held back while a structure window is open, stopped and started again
// in one pass, and a deferred execution that fails quietly.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/CKorvan2App.h"
#include "app/IdleChores.h"
#include "app/Program.h"
#include "app/WindowedStart.h"
#include "framework/app/CApplication.h"
#include "framework/core/UrgentChores.h"
#include "model/run/RunLoop.h"
#include "modelwindow/CWorkShtDoc.h"
#include "runtime/modelstate/ModelState.h"
#include "shell/Preferences.h"
#include "shell/ShellGlue.h"
#include "shell/tips/CCpChore.h"
#include "framework/core/CList.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/TempPath.h"
#include "toolbox/utilities/DateTime.h"

#include "app/tests/BuiltProgram.h"

namespace {

// These tests drive the idle and urgent chores by hand on a headless program: a test calls Perform
// or PerformUrgentChores itself, so a pass happens exactly where the test puts it and the fields
// can be read between passes. Each test gets its own Program, application and preferences folder.
// The chores also talk through globals, namely gStructWindows, toBeCanceled and gActiveModelDoc,
// so set-up and tear-down put these back before another test can see them. Timer tests must open a
// model first, because a timer belongs to a model document.
class IdleChores : public testing::Test {
protected:
    void SetUp() override {
        program_ = Program::Start(BuiltProgramFolder(KORVAN_BUILD_DIR));
        ASSERT_NE(program_, nullptr);
        // This comes before IKorvan2App so that the application starts with the temporary
        // preferences folder already in place.
        SetPreferencesFolder(config_.Path());
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::yes);
        app_ = new CKorvan2App;
        app_->IKorvan2App(BuiltProgramFolder(KORVAN_BUILD_DIR), {});
        gInitializing = 0;
        gGopher = app_;
        gActiveModelDoc = nullptr;
    }
    void TearDown() override {
        gStructWindows = false;
        toBeCanceled = nullptr;
        app_->Exit();
    }
    testsupport::TempFolder config_{"choreconfig"};
    std::unique_ptr<Program> program_;
    CKorvan2App* app_ = nullptr;
};

TEST_F(IdleChores, TheToolTipChoreComesFirstAndGoesAtTheEnd) {
    ASSERT_NE(gCpChore, nullptr);
    const int32_t tips = app_->idleChores->FindIndex(gCpChore);
    const int32_t libs = app_->idleChores->FindIndex(gSharedLibsChore);
    // FindIndex counts from 1 and answers 0 for a chore that is not in the list. With tips above
    // 0, the next comparison also proves that the poll is listed.
    EXPECT_GT(tips, 0);
    EXPECT_LT(tips, libs) << "made and assigned before the shared-library poll";
    EndIdleChores();
    EXPECT_EQ(gCpChore, nullptr);
    EXPECT_EQ(app_->idleChores->FindIndex(gSharedLibsChore), 0);
}

TEST_F(IdleChores, TheSharedLibraryPollWaitsItsPeriodUnlessAskedNow) {
    ASSERT_NE(gSharedLibsChore, nullptr) << "the application starts the poll";
    EXPECT_TRUE(gSharedLibsChore->checkNow) << "the first pass checks at once";
    int32_t sleep = 20;
    uint32_t now = 0;
    GetDateTime(&now);
    gSharedLibsChore->Perform(&sleep);
    EXPECT_FALSE(gSharedLibsChore->checkNow);
    // The clock was read before Perform and may have moved on a second since, so the new time is
    // at least now plus the period, not exactly that.
    EXPECT_GE(gSharedLibsChore->nextCheck, now + kSharedLibsPeriod);
    EXPECT_EQ(sleep, 20) << "the poll leaves the loop's sleep alone";
    gSharedLibsChore->nextCheck = now + 1000;
    gSharedLibsChore->Perform(&sleep);
    EXPECT_EQ(gSharedLibsChore->nextCheck, now + 1000) << "no check before the time";
    gSharedLibsChore->DoUpdateUrgently();
    gSharedLibsChore->Perform(&sleep);
    // A check that runs replaces now + 1000 with the current time plus the period. The comparison
    // therefore works only while kSharedLibsPeriod stays below 1000.
    EXPECT_LT(gSharedLibsChore->nextCheck, now + 1000) << "an urgent check runs at the next pass";
}

TEST_F(IdleChores, AModelTimerTicksAndWaitsForStructureWindows) {
    ASSERT_TRUE(app_->OpenModelPath(kTank));
    CWorkShtDoc* model = gActiveModelDoc;
    StartModelTimer(model, 0, 60);
    CTimerChore* timer = ModelTimer(model);
    ASSERT_NE(timer, nullptr);

    gStructWindows = true;
    // The sleep starts above the period so that the lowering shows: 1000 becomes 60, even though
    // the open structure window holds back the tick itself.
    int32_t sleep = 1000;
    timer->Perform(&sleep);
    EXPECT_EQ(sleep, 60) << "the loop sleeps no longer than the timer's period";
    EXPECT_EQ(timer->lastTick, 0) << "no tick while a structure window is open";

    gStructWindows = false;
    timer->Perform(&sleep);
    EXPECT_NE(timer->lastTick, 0);
    EXPECT_FALSE(timer->busy);
    const int32_t first = timer->lastTick;
    // This pass follows the first tick at once, far inside the period of 60, so lastTick must not
    // move.
    timer->Perform(&sleep);
    EXPECT_EQ(timer->lastTick, first) << "not again within the period";
}

TEST_F(IdleChores, StoppingAndStartingInOnePassLeavesOneTimer) {
    ASSERT_TRUE(app_->OpenModelPath(kTank));
    CWorkShtDoc* model = gActiveModelDoc;
    StartModelTimer(model, 0, 60);
    CTimerChore* old = ModelTimer(model);
    // Stopping takes the timer from the model at once, but the timer object lives on until later
    // passes retire it. That is why old can still be read below and compared with fresh.
    StopModelTimer(model);
    EXPECT_EQ(ModelTimer(model), nullptr);
    StartModelTimer(model, 2, 30);
    CTimerChore* fresh = ModelTimer(model);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, old) << "a stopped timer is not started again";
    EXPECT_EQ(fresh->target, 2);

    EXPECT_FALSE(old->kill);
    PerformUrgentChores();
    EXPECT_TRUE(old->kill) << "the kill chore flags the old timer at the next pass";
    int32_t sleep = 20;
    old->Perform(&sleep);
    EXPECT_EQ(toBeCanceled, old) << "and it asks to be cancelled after that idle pass";
    // No run loop is here to act on the request, so the test clears it by hand. The pass on fresh
    // then shows that the kill reached the old timer only.
    toBeCanceled = nullptr;
    fresh->Perform(&sleep);
    EXPECT_FALSE(fresh->kill);
}

TEST_F(IdleChores, BlockCodeStartsAndStopsTheActiveModelsTimer) {
    startTimer(3, 30);   // no model: nothing to time
    ASSERT_TRUE(app_->OpenModelPath(kTank));
    startTimer(3, 30);
    CTimerChore* timer = ModelTimer(gActiveModelDoc);
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->target, 3);
    EXPECT_EQ(timer->period, 30);
    stopTimer();
    EXPECT_EQ(ModelTimer(gActiveModelDoc), nullptr);
    PerformUrgentChores();
    EXPECT_TRUE(timer->kill);
}

TEST_F(IdleChores, ADeferredExecutionRunsOnceAndFailsQuietly) {
    auto* chore = new CDDEExeChore;
    const char text[] = "this is not a statement (";
    // The length leaves out the terminating zero: sizeof is 26 and 25 characters are passed.
    chore->IDDEExeChore(text, sizeof text - 1);
    EXPECT_EQ(chore->command, "this is not a statement (");
    AssignUrgentChore(chore);
    // The queue must be empty afterwards although the statement cannot run, so a failed execution
    // is not kept for another try. The test does not touch chore after this pass.
    EXPECT_NO_THROW(PerformUrgentChores());
    EXPECT_EQ(CountUrgentChores(), 0);
}

}  // namespace
