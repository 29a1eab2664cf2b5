// Block code stopped outside a run (here in a dialog item's message handler) holds on to
// its block, its worksheet and its call stack: closing the model, reading it anew or
// quitting asks the code to stop first (the stop question), is carried out once it has,
// and is dropped when the user lets the code go on.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/CKorvan2App.h"
#include "devtools/debugger/tests/DebuggerTestSupport.h"
#include "framework/core/CList.h"
#include "framework/docs/CDocument.h"
#include "blockcall/BlockMessages.h"
#include "model/blocks/AbortPoll.h"
#include "model/blocks/AfterCodeEnds.h"
#include "model/run/RunLoop.h"
#include "modelwindow/CWorkShtDoc.h"
#include "toolbox/dialogs/AlertLog.h"

namespace {

using namespace debugtest;

// The Tank with a handler of clicks in its dialog; line 57 is inside it.
constexpr int32_t kHandlerLine = 57;

class StoppedCode : public ProgramWithDebuggedTank {
protected:
    const std::string& Source() override {
        static const std::string source = kTankSource + "on dialogclick\r{\r    limit = Capacity;\r}\r";
        return source;
    }
    void SetUp() override {
        ProgramWithDebuggedTank::SetUp();
        if (HasFatalFailure()) return;
        auto* own = NewBlockDebugger(tank_);
        tank_->debugDoc = own;
        own->Margin()->AddBreakpoint(kHandlerLine);
        own->Close(false);
    }
    // Runs the handler; `atStop` acts once while it waits at the breakpoint.
    void RunHandler(const std::function<void()>& atStop) {
        int stops = 0;
        user_->onWait = [&] {
            if (stops++ == 0) {
                atStop();
                return;
            }
            // The stop question was answered and the code goes on: resume it.
            if (stops > 20) ResumeDebugger(kDebugContinue);
        };
        tank_->CallMod(DIALOGCLICK, false, true);   // as a click in the block's dialog sends it
        user_->onWait = nullptr;
        EXPECT_EQ(DebuggerWaitDepth(), 0);
        EXPECT_GE(stops, 1) << "the handler stopped at its breakpoint";
    }
    bool ModelOpen(CDocument* doc) { return app_->directors != nullptr && app_->directors->FindIndex(doc) != 0; }
};

// What the user asks for while the code waits, and what is left once it has been done.
struct Request {
    std::function<void(CKorvan2App*, CDocument*)> ask;
    bool closed, quit;
};
const Request kClose{[](CKorvan2App*, CDocument* d) { d->DoCommand(cmdClose); }, true, false};
const Request kRevert{[](CKorvan2App*, CDocument* d) { static_cast<CWorkShtDoc*>(d)->DoRevert(); }, false, false};
const Request kQuit{[](CKorvan2App* app, CDocument*) { app->DoCommand(cmdQuit); }, true, true};

class StoppedCodeAsked : public StoppedCode, public testing::WithParamInterface<const Request*> {};

TEST_P(StoppedCodeAsked, WaitsForTheCodeToStopAndIsThenCarriedOut) {
    const Request& r = *GetParam();
    auto* doc = static_cast<CDocument*>(model_);
    CWorkSht* before = static_cast<CWorkShtDoc*>(doc)->worksheet;
    const double saved = sample::Number(tank_, "Capacity");
    ASSERT_TRUE(sample::SetNumber(tank_, "Capacity", saved + 7));   // an edit that reading anew undoes
    model_->dirty = false;
    bool openAtStop = false;
    dialogs::QueueAlertAnswer(1);   // the stop question: Stop
    RunHandler([&] {
        r.ask(app_, doc);
        // Nothing the stopped code stands on is gone while it waits.
        openAtStop = ModelOpen(doc) && static_cast<CWorkShtDoc*>(doc)->worksheet == before && app_->running;
    });
    EXPECT_TRUE(openAtStop);
    ASSERT_EQ(dialogs::AlertLog().size(), 1u) << "the stop question";
    // Once the code has ended, the event loop carries the request out.
    app_->CarryOutWhatWaitedForCode();
    EXPECT_EQ(ModelOpen(doc), !r.closed);
    EXPECT_EQ(app_->running, !r.quit);
    if (!r.closed) {
        CBlock* tank = sample::FindBlock(static_cast<CWorkShtDoc*>(doc)->worksheet, sample::kTank);
        ASSERT_NE(tank, nullptr);
        EXPECT_EQ(sample::Number(tank, "Capacity"), saved) << "read anew";
    }
}

INSTANTIATE_TEST_SUITE_P(CloseRevertQuit, StoppedCodeAsked, testing::Values(&kClose, &kRevert, &kQuit),
                         [](const testing::TestParamInfo<const Request*>& info) {
                             return info.param == &kClose ? "Close" : info.param == &kRevert ? "Revert" : "Quit";
                         });

TEST_F(StoppedCode, LettingTheCodeGoOnDropsTheClose) {
    auto* doc = static_cast<CDocument*>(model_);
    dialogs::QueueAlertAnswer(2);   // the stop question: Continue
    RunHandler([&] { doc->DoCommand(cmdClose); });
    app_->CarryOutWhatWaitedForCode();
    EXPECT_TRUE(ModelOpen(doc));
}

TEST_F(StoppedCode, ClosingARunningModelStopsTheRunAndThenCloses) {
    auto* doc = static_cast<CDocument*>(model_);
    auto* own = NewBlockDebugger(tank_);
    tank_->debugDoc = own;
    own->Margin()->AddBreakpoint(kCallLevelLine);
    own->Close(false);
    model_->dirty = false;
    dialogs::QueueAlertAnswer(1);   // the stop question: Stop
    bool openWhileRunning = false;
    int stops = 0;
    user_->onWait = [&] {
        if (stops++ > 0) return;
        doc->DoCommand(cmdClose);   // the close box
        openWhileRunning = ModelOpen(doc) && gSimulation;
    };
    RunSetupValues setup = sample::TankRunSetup();
    RunSimulation(ws_, setup);
    user_->onWait = nullptr;
    EXPECT_TRUE(openWhileRunning);
    ASSERT_EQ(dialogs::AlertLog().size(), 1u) << "the stop question";
    EXPECT_LT(globals.CURRENTTIME, setup.endTime) << "the run stopped";
    app_->CarryOutWhatWaitedForCode();
    EXPECT_FALSE(ModelOpen(doc)) << "the close went on once the run had ended";
}

}  // namespace
