// model/run/tests/TimeWindowTest.cpp
// The run status window on the headless desktop: its texts as a run goes through its
// phases and steps, and its speed, pause and step buttons with the abort poll.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/AppHooks.h"
#include "framework/windows/CFWDesktop.h"
#include "framework/windows/tests/WindowTestSupport.h"
#include "host/display/HeadlessDisplay.h"
#include "model/blocks/BlockCallState.h"
#include "blockcall/BlockMessages.h"
#include "model/run/CTimeWindow.h"
#include "model/run/RunLoop.h"
#include "model/run/RunStatus.h"
#include "model/run/RunWindowApplication.h"
#include "model/worksheet/tests/WorksheetTestSupport.h"
#include "blockcall/GlobalsRecord.h"
#include "model/blocks/AbortPoll.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/ProgramResources.h"
#include "toolbox/dialogs/AlertPresenter.h"
#include "toolbox/dialogs/WindowAlertPresenter.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"

using namespace modeltest;

namespace {

std::string ItemText(int16_t item) {
    DialogItemType type;
    Handle h;
    Rect box;
    GetDialogItem(timeWindow->dialog, item, &type, &h, &box);
    Str255 text;
    if (type & ctrlItem) GetControlTitle(reinterpret_cast<ControlHandle>(h), text);
    else GetDialogItemText(h, text);
    return std::string(reinterpret_cast<char*>(text + 1), text[0]);
}

bool Active(int16_t item) {
    DialogItemType type;
    Handle h;
    Rect box;
    GetDialogItem(timeWindow->dialog, item, &type, &h, &box);
    return (**reinterpret_cast<ControlHandle>(h)).contrlHilite != 255;
}

// What the window showed when a block received a message.
struct TimeWindowSeen {
    int16_t message;
    int32_t step;
    std::string left, steps, run, current;
    int frames;   // the frames the display had been given
};
std::vector<TimeWindowSeen>& SeenLog() {
    static std::vector<TimeWindowSeen> log;
    return log;
}

int Frames() {
    auto* display = dynamic_cast<host::HeadlessDisplay*>(&host::Display());
    return display != nullptr ? display->PresentCount() : -1;
}

// A block that reads the status window at every message; each step takes a second.
class WatchingBlock : public TestBlock {
public:
    static const __StatClassStruct classWatchingBlock;
    const __StatClassStruct* KorvanGetClassInfo() const override { return &classWatchingBlock; }
    Boolean CallMod(int16_t message, Boolean, Boolean) override {
        if (timeWindow == nullptr) {
            SeenLog().push_back({message, globals.CURRENTSTEP, "no window", "", "", "", Frames()});
        } else {
            SeenLog().push_back({message, globals.CURRENTSTEP, ItemText(kTimeItemLeft), ItemText(kTimeItemSteps),
                                 ItemText(kTimeItemRun), ItemText(kTimeItemCurrent), Frames()});
        }
        if (message == SIMULATE) events::AdvanceFakeClock(60);
        return false;
    }
    void DoStepSizeMsg(double, double*) override { CallMod(STEPSIZE, true, true); }
};
inline const __StatClassStruct WatchingBlock::classWatchingBlock = {&TestBlock::classTestBlock, "WatchingBlock"};

class TimeWindow : public WorksheetTest {
protected:
    void SetUp() override {
        WorksheetTest::SetUp();
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::no);
        refNum_ = OpenResFileAtPath(testsupport::ProgramResourcePath(), 1);
        ASSERT_GT(refNum_, 0);
        InitGlobals();
        SeenLog().clear();
        gInBackground = false;
        gWaitStr[0] = 0;
        Commands().clear();
        SetRunWindowApplication(application_);
    }
    void TearDown() override {
        CloseTimeWindow();
        ResetRunWindowApplication();
        ResetRunStatusView();
        CloseResFile(refNum_);
        testsupport::StopHeadlessDesktop();
        WorksheetTest::TearDown();
    }
    static std::vector<int32_t>& Commands() {
        static std::vector<int32_t> commands;
        return commands;
    }
    void Open(int16_t step, Boolean animation) {
        setup_.animationOn = animation;
        setup_.animationStep = step;
        gAnimationPixelsPerDraw = step;
        OpenTimeWindow(ws_, &setup_);
        ASSERT_NE(timeWindow, nullptr);
    }
    // Clicks the middle of a button and hands the events to the window.
    void Click(int16_t item) {
        testsupport::ClickItem(timeWindow->dialog, item);
        EventRecord event;
        for (int i = 0; i < 20; ++i)
            if (GetNextEvent(everyEvent, &event)) timeWindow->DoDialogEvent(&event);
    }
    // Hands the window the activate events that wait, as the application's loop does.
    void ServeActivates() {
        EventRecord event;
        while (GetNextEvent(activMask, &event)) timeWindow->DoDialogEvent(&event);
    }
    // One real poll of the abort poll, a little later than the last.
    void Poll() {
        events::AdvanceFakeClock(20);
        myAbortPoll();
    }

    int16_t refNum_ = -1;
    // The application, taking the commands of the window's buttons.
    class CommandTaker : public RunWindowApplication {
    public:
        void DoCommand(int32_t command) override { Commands().push_back(command); }
    } application_;
    RunSetupValues setup_;
};

TEST_F(TimeWindow, ShowsEachPhaseRunAndTheTimeLeft) {
    auto* b = new WatchingBlock;
    b->ITestBlock(ws_, Rect{0, 0, 40, 40}, {}, "W");
    setup_.startTime = 0;
    setup_.endTime = 10;
    setup_.deltaTime = 1;
    setup_.numSteps = 10;
    setup_.numSims = 2;
    EXPECT_FALSE(RunSimulation(ws_, setup_));
    auto find = [](int16_t message, int32_t step, size_t from) {
        for (size_t i = from; i < SeenLog().size(); ++i)
            if (SeenLog()[i].message == message && (message != SIMULATE || SeenLog()[i].step == step)) return i;
        return SeenLog().size();
    };
    struct Case {
        int16_t message;
        int32_t step;
        bool secondRun;
        const char *left, *steps, *run, *current;
    };
    const Case cases[] = {
        {CHECKDATA, 0, false, "Checking the data", "0", "0", " "},
        {STEPSIZE, 0, false, "Setting the step size", "0", "0", " "},
        {INITSIM, 0, false, "Initializing", "0", "0", " "},
        // Steps is the run's ten from INITSIM on, all through the steps.
        {SIMULATE, 0, false, "Initializing", "10", "0", " "},
        {SIMULATE, 2, false, "Initializing", "10", "0", " "},   // estimates show from the third step on
        {SIMULATE, 3, false, "0:04", "10", "0", "2"},    // 8 s of time left after 2 s, estimated
        {SIMULATE, 7, false, "0:03", "10", "0", "6"},    // 4 s left after 6 s, 5 s since the clock started
        {FINALCALC, 0, false, "Final calculations", "10", "0", "9"},
        {CHECKDATA, 0, true, "Checking the data", "0", "1", "9"},
        {SIMULATE, 0, true, "Initializing", "10", "1", "9"},   // every run shows its count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "message " << c.message << " step " << c.step << (c.secondRun ? " run 1" : ""));
        size_t at = find(c.message, c.step, 0);
        if (c.secondRun) at = find(c.message, c.step, at + 1);
        ASSERT_LT(at, SeenLog().size());
        const TimeWindowSeen& s = SeenLog()[at];
        EXPECT_EQ(s.left, c.left);
        EXPECT_EQ(s.steps, c.steps);
        EXPECT_EQ(s.run, c.run);
        EXPECT_EQ(s.current, c.current);
    }
    // What the window shows reaches the display while the steps run, not only when events
    // are served.
    const TimeWindowSeen& early = SeenLog()[find(SIMULATE, 0, 0)];
    const TimeWindowSeen& later = SeenLog()[find(SIMULATE, 7, 0)];
    ASSERT_GE(early.frames, 0);
    EXPECT_GT(later.frames, early.frames);
    EXPECT_EQ(timeWindow, nullptr);   // closed after the last run
    EXPECT_EQ(LMGetWindowList(), nullptr);
}

TEST_F(TimeWindow, SpeedButtonsHalveAndDoubleThePixelsPerDrawing) {
    struct Case {
        int16_t step;
        Boolean animation;
        bool faster;              // the button pressed; none for the opening state
        bool press;
        int16_t after, slowAnimation;
        bool fasterActive, slowerActive;
    };
    const Case cases[] = {
        {4, true, true, true, 8, 1, true, true},
        {16, true, true, true, 16, 0, false, true},    // nothing beyond 16
        {2, true, false, true, 1, 15, true, false},
        {1, true, false, true, 1, 15, true, false},    // nothing below 1
        {4, false, true, false, 4, 0, false, false},   // animation off: both dimmed
        {1, true, true, false, 1, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.step << (c.faster ? " faster" : " slower")
                                        << (c.press ? "" : " not pressed") << (c.animation ? "" : " animation off"));
        gSimSlowAnimation = 0;
        Open(c.step, c.animation);
        if (c.press) {
            if (c.faster) timeWindow->FastButtonClicked();
            else timeWindow->SlowButtonClicked();
            EXPECT_EQ(gSimSlowAnimation, c.slowAnimation);
            EXPECT_EQ(setup_.animationStep, c.after);   // kept in the model
        }
        EXPECT_EQ(gAnimationPixelsPerDraw, c.after);
        EXPECT_EQ(Active(kTimeItemFaster), c.fasterActive);
        EXPECT_EQ(Active(kTimeItemSlower), c.slowerActive);
        CloseTimeWindow();
    }
}

TEST_F(TimeWindow, ButtonsSendTheirCommandsAndThePollFollowsThem) {
    Open(4, true);
    timeWindow->EnablePauseButton();
    EXPECT_EQ(ItemText(kTimeItemPause), "Pause");
    EXPECT_EQ(ItemText(kTimeItemFaster), "Faster");
    Click(kTimeItemFaster);
    Click(kTimeItemSlower);
    Click(kTimeItemPause);
    EXPECT_EQ(Commands(), (std::vector<int32_t>{kCmdFasterRun, kCmdSlowerRun, kCmdPauseRun}));

    // The application's faster command sets these; the poll then tells the window.
    gSimFast = true;
    gSimContinue = true;
    Poll();
    EXPECT_EQ(gAnimationPixelsPerDraw, 8);
    gSimSlow = true;
    Poll();
    EXPECT_EQ(gAnimationPixelsPerDraw, 4);

    // A pause switches the buttons to Resume and Step, with Slower dimmed.
    globals.CURRENTTIME = 12.5;
    gSimPause = true;
    Poll();
    EXPECT_EQ(ItemText(kTimeItemPause), "Resume");
    EXPECT_EQ(ItemText(kTimeItemFaster), "Step");
    EXPECT_EQ(ItemText(kTimeItemCurrent), "12.5");
    EXPECT_TRUE(Active(kTimeItemFaster));
    EXPECT_FALSE(Active(kTimeItemSlower));
    Commands().clear();
    Click(kTimeItemPause);
    Click(kTimeItemFaster);
    EXPECT_EQ(Commands(), (std::vector<int32_t>{kCmdResumeRun, kCmdStepRun}));
}

TEST_F(TimeWindow, StatusTextsAndAnEmptyCurrentTime) {
    Open(1, true);
    EXPECT_EQ(ItemText(kTimeItemLeft), " ");
    EXPECT_EQ(ItemText(kTimeItemRun), "0");
    timeWindow->SetTimeText(testsupport::P("1:30"), testsupport::P("42"));
    timeWindow->SetText(53);
    EXPECT_EQ(ItemText(kTimeItemLeft), "Final calculations");
    EXPECT_EQ(ItemText(kTimeItemCurrent), "42");   // left as it was
    timeWindow->SetSimNumber(3);
    timeWindow->SetNumSteps(1000);
    EXPECT_EQ(ItemText(kTimeItemRun), "3");
    EXPECT_EQ(ItemText(kTimeItemSteps), "1000");
    // Placed at the left of the desktop's bottom.
    const Rect desktop = (**GetGrayRgn()).rgnBBox;
    GrafPtr saved;
    GetPort(&saved);
    SetPort(timeWindow->dialog);
    Point corner = {timeWindow->dialog->portRect.bottom, timeWindow->dialog->portRect.left};
    LocalToGlobal(&corner);
    SetPort(saved);
    EXPECT_EQ(corner.h, 60);
    EXPECT_EQ(corner.v, desktop.bottom);
}

// An alert over a run takes the front from the window, which dims its buttons. When the
// alert has gone and another window comes forward (the debugger's, at a stop the user chose
// to debug), the window still gets its activate event and the run's buttons are live again.
TEST_F(TimeWindow, TheButtonsComeBackAfterAnAlertAndAWindowBroughtForward) {
    auto* owner = new windowtest::TopOwner;
    owner->IDirectorOwner(nullptr);
    gGopher = owner;
    auto* desktop = new CFWDesktop;
    gDesktop = desktop;
    desktop->IFWDesktop(owner);
    auto* debugger = new windowtest::WindowDirector;
    debugger->IWindowDirector(owner, Rect{60, 300, 200, 600});
    auto* model = new windowtest::WindowDirector;   // the model's window, the top one
    model->IWindowDirector(owner, Rect{40, 10, 300, 280});
    dialogs::WindowAlertPresenter alerts;
    dialogs::AlertPresenter* previous = dialogs::SetAlertPresenter(&alerts);

    Open(4, true);
    ServeActivates();
    ASSERT_TRUE(Active(kTimeItemPause));
    host::Headless().PostKey(0x24, 0x0D);   // Return: the alert's default button
    CautionAlert(kAbortAlert, nullptr);
    EXPECT_FALSE(Active(kTimeItemPause)) << "dimmed under the alert";
    debugger->window->Select();
    ServeActivates();
    EXPECT_EQ(ItemText(kTimeItemPause), "Pause");
    EXPECT_TRUE(Active(kTimeItemPause));
    EXPECT_TRUE(Active(kTimeItemFaster));
    EXPECT_TRUE(Active(kTimeItemSlower));

    dialogs::SetAlertPresenter(previous);
    CloseTimeWindow();
    owner->Dispose();
    __ForgetObject(gDesktop);
    gGopher = nullptr;
}

}  // namespace
