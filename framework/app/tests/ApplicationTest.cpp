// The application object: the loop's failure handling, chores, the memory reserve,
// commands and quitting.
#include "framework/app/tests/AppTestSupport.h"
#include "framework/core/CChore.h"
#include "testsupport/Failures.h"
#include "toolbox/quickdraw/Screen.h"

using apptest::AppTest;
using apptest::WindowDirector;

namespace {

class CountingChore : public CChore {
public:
    void Perform(int32_t* maxSleep) override {
        ++performed;
        if (leave) toBeCanceled = this;
        if (sleep >= 0) *maxSleep = sleep;
    }
    int performed = 0;
    bool leave = false;
    int32_t sleep = -1;
};

int sUrgentRuns = 0;
class UrgentChore : public CChore {
public:
    void Perform(int32_t*) override { ++sUrgentRuns; }
};

// A command that queues an urgent chore, then a command that quits.
class ChoreGopher : public apptest::RecordingGopher {
public:
    void DoCommand(int32_t theCommand) override {
        if (theCommand == 900) gApplication->AssignUrgentChore(new UrgentChore);
        RecordingGopher::DoCommand(theCommand);
    }
};

}  // namespace

TEST_F(AppTest, InitialisationFillsTheFrameworkGlobals) {
    EXPECT_EQ(gApplication, app_);
    EXPECT_EQ(&TheAppHooks(), static_cast<AppHooks*>(app_));
    EXPECT_EQ(AppGetPhase(), 0);
    ASSERT_NE(gBartender, nullptr);
    EXPECT_NE(gBartender->FindMacMenu(2), nullptr) << "the menu bar of the resource file";
    EXPECT_NE(gDesktop, nullptr);
    EXPECT_NE(gDecorator, nullptr);
    EXPECT_NE(gError, nullptr);
    EXPECT_EQ(gMenuBarHeight, 45);
    EXPECT_EQ(app_->sfDlgID, -4000);
    EXPECT_TRUE(gSystem.flags1 & kHasAppleEvents);
    ASSERT_NE(app_->reserve, nullptr);
    EXPECT_EQ(GetHandleSize(app_->reserve), 200000);
}

TEST_F(AppTest, FailuresAtTheTopOfTheLoopAreShownExceptTheSilentOnesAndTheLoopGoesOn) {
    struct Case {
        int16_t error;
        bool shown;
    };
    const Case cases[] = {{kSilentCancel, false}, {kSilentAbort, false}, {-43, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "error " << c.error);
        dialogs::ClearAlertLog();
        gopher_->commands.clear();
        gopher_->enable = {5, 1};
        gopher_->failingCommand = 5;
        gopher_->failWith = c.error;
        // Save (cmd-S) fails; the loop reports it and goes on to Quit (cmd-Q).
        host::Headless().PostKey(0x01, 's', cmdKey);
        host::Headless().PostKey(0x0C, 'q', cmdKey);
        app_->running = true;
        app_->Run();
        EXPECT_EQ(gopher_->commands, (std::vector<int32_t>{5, 1}));
        EXPECT_EQ(app_->GetPhase(), 2);
        if (c.shown) {
            ASSERT_EQ(dialogs::AlertLog().size(), 1u);
            EXPECT_EQ(dialogs::AlertLog()[0].alert.alertID, 251) << "the alert of a failure in the loop";
        } else {
            EXPECT_TRUE(dialogs::AlertLog().empty());
        }
    }
}

TEST_F(AppTest, AnUrgentChoreRunsOnceAfterTheEventThatAssignedIt) {
    ChoreGopher* gopher = new ChoreGopher;
    gopher->IBureaucrat(app_);
    gGopher = gopher;
    sUrgentRuns = 0;
    gGopher->DoCommand(900);
    EXPECT_EQ(sUrgentRuns, 0) << "not while the event is handled";
    EXPECT_TRUE(app_->urgentsToDo);
    app_->Process1Event();
    EXPECT_EQ(sUrgentRuns, 1);
    EXPECT_FALSE(app_->urgentsToDo);
    app_->Process1Event();
    EXPECT_EQ(sUrgentRuns, 1);
    gGopher = gopher_;
    gopher->Dispose();
}

TEST_F(AppTest, IdleTimeRunsTheChoresAndSleepsTheShortestTimeAsked) {
    CountingChore* a = new CountingChore;
    CountingChore* b = new CountingChore;
    a->sleep = 30;
    b->sleep = 12;
    app_->AssignIdleChore(a);
    app_->AssignIdleChore(b);
    EXPECT_EQ(gSleepTime, 0);
    EventRecord none{};
    app_->Idle(&none);
    EXPECT_EQ(a->performed, 1);
    EXPECT_EQ(b->performed, 1);
    EXPECT_EQ(gSleepTime, 12);

    // A chore that names itself in toBeCanceled leaves the list and is not disposed.
    b->leave = true;
    app_->Idle(&none);
    EXPECT_EQ(app_->idleChores->GetNumItems(), 1);
    EXPECT_FALSE(app_->idleChores->Includes(b));
    app_->Idle(&none);
    EXPECT_EQ(b->performed, 2);
    EXPECT_EQ(a->performed, 3);
    b->Dispose();
    app_->CancelIdleChore(a);
    a->Dispose();
}

namespace {

// A host with as much memory left as the test says.
class ScarceMemory : public ShellForApp {
public:
    void PurgeSpace(int32_t* resources, int32_t* memory) override {
        *resources = 1000;
        *memory = available;
    }
    int32_t available = 0;
};

bool Enabled(int32_t command) {
    int16_t menuID = 0, item = 0;
    MenuHandle menu = nullptr;
    gBartender->FindMenuItem(command, &menuID, &menu, &item);
    return menu != nullptr && ((*menu)->enableFlags & (1u << item)) != 0;
}

}  // namespace

TEST_F(AppTest, DrawingOnTheReserveDisablesNewAndOpenAndWarnsOnce) {
    ScarceMemory host;
    SetShellForApp(host);
    gBartender->UpdateAllMenus();
    EXPECT_TRUE(Enabled(cmdNew));
    EXPECT_TRUE(Enabled(cmdOpen));

    // 50000 bytes short: the reserve gives them and keeps its floor.
    host.available = 10000;
    EXPECT_EQ(app_->GrowMemory(60000), 1);
    EXPECT_TRUE(app_->memoryShort);
    EXPECT_EQ(GetHandleSize(app_->reserve), 150000);
    // Beyond the floor a request that may fail gets nothing; one that must not takes the reserve.
    app_->RequestMemory(true);
    EXPECT_EQ(app_->GrowMemory(130000), 0);
    EXPECT_EQ(GetHandleSize(app_->reserve), 150000);
    app_->RequestMemory(false);
    EXPECT_EQ(app_->GrowMemory(130000), 1);
    EXPECT_EQ(GetHandleSize(app_->reserve), 2048);
    // Less than the crumb left: the reserve goes altogether.
    EXPECT_EQ(app_->GrowMemory(12000), 1);
    EXPECT_EQ(app_->reserve, nullptr);

    gBartender->UpdateAllMenus();
    EXPECT_FALSE(Enabled(cmdNew));
    EXPECT_FALSE(Enabled(cmdOpen));
    EXPECT_TRUE(Enabled(cmdQuit));

    EventRecord none{};
    app_->Idle(&none);
    app_->Idle(&none);
    ASSERT_EQ(dialogs::AlertLog().size(), 1u) << "warned once for the shortage";
    EXPECT_EQ(dialogs::AlertLog()[0].alert.alertID, 128);

    // Memory comes back: the reserve is made again and New and Open return.
    host.available = 300000;
    app_->Idle(&none);
    EXPECT_FALSE(app_->memoryShort);
    EXPECT_EQ(GetHandleSize(app_->reserve), 200000);
    gBartender->UpdateAllMenus();
    EXPECT_TRUE(Enabled(cmdNew));
    EXPECT_EQ(dialogs::AlertLog().size(), 1u);

    // With nothing to give, a request that must not fail raises -108.
    host.available = 0;
    __ForgetHandle(app_->reserve);
    EXPECT_EQ(testsupport::FailureOf([&] { app_->GrowMemory(1000); }), memFullErr);
    ResetShellForApp();
}

TEST_F(AppTest, QuitStopsAtADirectorThatRefuses) {
    WindowDirector* first = Open(Rect{80, 20, 200, 200});
    WindowDirector* second = Open(Rect{90, 40, 210, 220});
    first->refuse = true;
    EXPECT_FALSE(app_->Quit());
    EXPECT_TRUE(app_->running);
    EXPECT_EQ(gDesktop->GetTopTCLWindow(), first->window);
    EXPECT_EQ(app_->directors->GetNumItems(), 1);
    (void)second;

    first->refuse = false;
    gApplication->DoCommand(cmdQuit);
    EXPECT_FALSE(app_->running);
    EXPECT_EQ(gDesktop->GetTopTCLWindow(), nullptr);
}

TEST_F(AppTest, NewReachesCreateDocumentAndOtherCommandsEndAtTheApplication) {
    app_->DoCommand(cmdNew);
    EXPECT_EQ(app_->created, 1);
    app_->DoCommand(7);   // Revert: nobody took it
    EXPECT_EQ(app_->created, 1);
    EXPECT_TRUE(app_->running);
}

TEST_F(AppTest, SuspendAndResumeFollowTheBackground) {
    WindowDirector* d = Open(Rect{80, 20, 200, 200});
    app_->Suspend();
    EXPECT_TRUE(gInBackground);
    EXPECT_FALSE(d->window->IsActive());
    EXPECT_EQ(gGopher, app_);
    app_->Resume();
    EXPECT_FALSE(gInBackground);
    EXPECT_TRUE(d->window->IsActive());
    EXPECT_EQ(gGopher, d);
}

TEST_F(AppTest, AResizedFrameGivesTheDesktopMoreRoom) {
    WindowDirector* d = Open(Rect{80, 20, 200, 200});
    host::HostEvent resize;
    resize.kind = host::HostEventKind::kResize;
    resize.h = 800;
    resize.v = 600;
    host::Headless().Post(resize);
    ServeEvents(3);
    EXPECT_EQ(ScreenWidth(), 800);
    EXPECT_EQ(ScreenHeight(), 600);
    Rect desk;
    gDesktop->GetBounds(&desk);
    EXPECT_EQ(desk.right, 800);
    EXPECT_EQ(desk.bottom, 600);

    // The window draws on the new screen, also where the old one ended.
    d->window->Move(700, 500);
    d->window->Prepare();
    const Rect box = {10, 10, 20, 20};
    PaintRect(&box);
    EXPECT_EQ(ScreenPixels()[(500 + 15) * 800 + 700 + 15] & 0xFFFFFF, 0u);
}

// A frame made smaller than a window brings the window in and shrinks it to the desktop,
// so its title bar, scroll bars and size box can still be reached; one that fits stays.
TEST_F(AppTest, AShrunkFrameKeepsEveryWindowInside) {
    WindowDirector* big = Open(Rect{80, 200, 560, 760});
    WindowDirector* small = Open(Rect{80, 20, 180, 120});
    auto outer = [](WindowDirector* d) { return (**reinterpret_cast<WindowPeek>(d->window->GetMacPort())->strucRgn).rgnBBox; };
    const Rect smallBefore = outer(small);
    host::HostEvent resize;
    resize.kind = host::HostEventKind::kResize;
    resize.h = 400;
    resize.v = 300;
    host::Headless().Post(resize);
    ServeEvents(3);
    Rect desk;
    gDesktop->GetBounds(&desk);
    ASSERT_EQ(desk.right, 400);
    ASSERT_EQ(desk.bottom, 300);
    const Rect r = outer(big);
    EXPECT_GE(r.left, desk.left);
    EXPECT_GE(r.top, desk.top);
    EXPECT_LE(r.right, desk.right);
    EXPECT_LE(r.bottom, desk.bottom);
    const Rect smallAfter = outer(small);
    EXPECT_TRUE(MacEqualRect(&smallBefore, &smallAfter) != 0) << "a window inside the frame keeps its place";
}
