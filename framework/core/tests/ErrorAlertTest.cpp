// framework/core/tests/ErrorAlertTest.cpp
#include <gtest/gtest.h>

#include <string>

#include "framework/core/AppHooks.h"
#include "framework/core/CError.h"
#include "framework/core/CanFail.h"
#include "framework/core/ErrorAlert.h"
#include "framework/core/Failure.h"
#include "framework/core/tests/TestSupport.h"
#include "toolbox/dialogs/AlertLog.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "testsupport/Failures.h"

namespace {

// Tests how failures become alerts: which text is chosen, which alert appears in which phase,
// where it stands on the screen, and when the program ends instead. The fixtures write alerts and
// strings into a scratch resource file and read the outcome from the alert log. FakeApplication
// installs itself as the application hooks while it is in scope and reports through these
// variables, which its constructor resets. Cases that end the program run in a child process, so
// what they change never reaches the test itself.
int16_t sPhase = 0;
int sExits = 0;
int sJumps = 0;
Boolean sMayFail = false;
int sRequests = 0;
int sHolder = 0;   // what gApplication points at; the core never looks inside

// Stands in for the application object while a test runs.
class FakeApplication : public AppHooks {
public:
    explicit FakeApplication(int16_t phase) {
        sPhase = phase;
        sExits = sJumps = sRequests = 0;
        sMayFail = false;
        // The hooks and gApplication are global, so the destructor undoes both. Code that needs an
        // application must run while this object is in scope.
        SetAppHooks(*this);
        gApplication = reinterpret_cast<CApplication*>(&sHolder);
    }
    ~FakeApplication() override {
        gApplication = nullptr;
        ResetAppHooks();
    }
    int16_t GetPhase() override { return sPhase; }
    void Exit() override {
        ++sExits;
        // Runs inside the exit path, which lets a test look at the alert log just before the
        // process ends.
        if (onExit) onExit();
    }
    void JumpToEventLoop() override { ++sJumps; }
    void RequestMemory(Boolean f) override {
        sMayFail = f;
        ++sRequests;
    }
    Boolean AllocationMayFail() override { return sMayFail; }
    // A plain function pointer, so a lambda assigned to it cannot capture anything.
    void (*onExit)() = nullptr;
};

class ErrorAlerts : public coretest::ArenaLeakCheck {
protected:
    void SetUp() override {
        ArenaLeakCheck::SetUp();
        file_ = new coretest::ScratchResources;
        file_->AddSimpleAlert(251, "in loop: ^0 (^1)");
        file_->AddSimpleAlert(252, "outside: ^0 (^1)");
        // The third string is empty on purpose, for the case where an empty text has to count as
        // none.
        file_->AddStrings(131, {"general one", "general two", "", "general four", "general five"});
        file_->AddStrings(1026, {"a", "b", "c", "d", "list two item five"});
        file_->AddPString('Estr', -43, "The file was not found.");
        file_->AddPString('STR ', 301, "An error occurred.");
        file_->Reopen();
    }
    void TearDown() override {
        delete file_;
        ArenaLeakCheck::TearDown();
    }
    // The static text of the one alert shown.
    std::string Shown(int16_t* alertID = nullptr) {
        const auto& log = dialogs::AlertLog();
        // Exactly one alert is expected, so a test that loops over cases must clear the log before
        // each.
        EXPECT_EQ(log.size(), 1u);
        // The expectation above does not stop the test, so this return keeps log[0] from being
        // read on an empty log.
        if (log.empty()) return "";
        if (alertID) *alertID = log[0].alert.alertID;
        EXPECT_EQ(log[0].alert.kind, dialogs::AlertKind::kStop);
        return log[0].alert.items.at(1).text;
    }
    coretest::ScratchResources* file_ = nullptr;
};

TEST_F(ErrorAlerts, TextComesFromTheMessageThenEstrThenStr301) {
    struct Case {
        int16_t error;
        int32_t message;
        const char* text;
    };
    // The high word of a message picks the list and the low word the string in it, counted from 1:
    // 2 * 65536 + 5 is string 5 of list 2.
    const Case cases[] = {
        {-43, 5, "general five"},                     // list 0: 'STR#' 131
        {-43, 2 * 65536 + 5, "list two item five"},   // list 2: 'STR#' 1026
        {-43, 0, "The file was not found."},          // no index: 'Estr' -43
        {-43, 3, "The file was not found."},          // an empty string counts as none
        {-43, 9, "The file was not found."},          // beyond the list
        {-43, 7 * 65536 + 1, "The file was not found."},   // no such list
        {-43, 0xFFFF, "The file was not found."},     // index -1: no message
        {-99, 0, "An error occurred."},               // no 'Estr': 'STR ' 301
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "error " << c.error << " message " << c.message);
        dialogs::ClearAlertLog();
        ErrorAlert(c.error, c.message);
        // No application is installed here, so alert 252 with its "outside: " text is used for all
        // the cases.
        EXPECT_EQ(Shown(), std::string("outside: ") + c.text + " (" + std::to_string(c.error) + ")");
    }
}

TEST_F(ErrorAlerts, AlertByPhase) {
    struct Case {
        bool application;
        int16_t phase;
        int16_t alert;
    };
    // Only phase 1 of an existing application gets alert 251; without an application the result is
    // the same as outside the loop.
    const Case cases[] = {{false, 0, 252}, {true, 0, 252}, {true, 1, 251}, {true, 2, 252}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "application " << c.application << " phase " << c.phase);
        dialogs::ClearAlertLog();
        if (c.application) {
            // The braces end the fake application's life before the next case begins.
            FakeApplication app(c.phase);
            ErrorAlert(-43, 0);
        } else {
            ErrorAlert(-43, 0);
        }
        int16_t shown = 0;
        Shown(&shown);
        EXPECT_EQ(shown, c.alert);
    }
}

TEST_F(ErrorAlerts, AlertIsPlacedOnTheScreen) {
    ErrorAlert(-43, 0);
    ASSERT_EQ(dialogs::AlertLog().size(), 1u);
    const Rect& r = dialogs::AlertLog()[0].alert.bounds;   // 360 by 120
    // Centred across a screen of 1024 by 768, which gives 332, with a third of the free height
    // above it, 648 / 3 = 216.
    EXPECT_EQ(r.left, (1024 - 360) / 2);
    EXPECT_EQ(r.top, (768 - 120) / 3);
    EXPECT_EQ(r.right - r.left, 360);
    EXPECT_EQ(r.bottom - r.top, 120);
}

TEST_F(ErrorAlerts, CancelAndSilentAbortAreNeverShown) {
    ReportFailure(kSilentCancel, 1);
    ReportFailure(kSilentAbort, 0);
    EXPECT_TRUE(dialogs::AlertLog().empty());
    // An ordinary error is shown through the same call, so the empty log above is due to the two
    // codes.
    ReportFailure(-43, 0);
    EXPECT_EQ(dialogs::AlertLog().size(), 1u);
}

TEST_F(ErrorAlerts, UnhandledFailureAfterTheLoopRunsExitAndEnds) {
    // No handler is set, so the failure ends the child process with code 1. The text on stderr
    // proves that the application's Exit ran before that.
    EXPECT_EXIT(
        {
            FakeApplication app(2);
            app.onExit = [] { std::fputs("exit ran\n", stderr); };
            Failure(-43, 0);
        },
        testing::ExitedWithCode(1), "exit ran");
}

// Adds the alerts that CError uses and creates gError for each test. Its fallback text is 'STR '
// 300, where ErrorAlert takes 301.
class CErrorReports : public ErrorAlerts {
protected:
    void SetUp() override {
        // Comes first because it creates file_, which the lines below add to.
        ErrorAlerts::SetUp();
        file_->AddSimpleAlert(300, "os: ^0 (^1)");
        file_->AddSimpleAlert(128, "note: ^0");
        file_->AddAlert(200, 200, 0x5555);
        // Continue is item 1 and Quit item 2. The text is third, so the tests read it from
        // items[2], not items[1] as in the simple alerts.
        file_->AddItems(200, {{4, {88, 278, 108, 348}, "Continue"}, {4, {88, 196, 108, 266}, "Quit"},
                              {8 | 128, {10, 60, 78, 350}, "severe: ^0 (^1)"}});
        file_->AddPString('STR ', 300, "A system error occurred.");
        file_->Reopen();
        gError = new CError;
    }
    void TearDown() override {
        // gError has to go before the base class runs the leak check.
        __ForgetObject(gError);
        ErrorAlerts::TearDown();
    }
};

TEST_F(CErrorReports, CheckOSErrorReportsInAlert300) {
    // True means there was no error, and nothing is shown; a real error gives false and one alert.
    EXPECT_TRUE(gError->CheckOSError(noErr));
    EXPECT_TRUE(dialogs::AlertLog().empty());
    EXPECT_FALSE(gError->CheckOSError(-43));
    EXPECT_FALSE(gError->CheckOSError(-36));   // no 'Estr': 'STR ' 300
    const auto& log = dialogs::AlertLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].alert.alertID, 300);
    EXPECT_EQ(log[0].alert.items[1].text, "os: The file was not found. (-43)");
    EXPECT_EQ(log[1].alert.items[1].text, "os: A system error occurred. (-36)");
}

TEST_F(CErrorReports, SevereErrorContinuesSilentlyOrEnds) {
    FakeApplication app(1);
    // With no answer queued the alert acts as if Continue was chosen. The jump to the event loop
    // is requested once, and the call is left with kSilentCancel, a code that is never shown, so
    // the user sees one alert only.
    EXPECT_EQ(testsupport::FailureOf([] { gError->SevereMacError(-43); }), kSilentCancel);
    EXPECT_EQ(sJumps, 1);
    ASSERT_EQ(dialogs::AlertLog().size(), 1u);
    EXPECT_EQ(dialogs::AlertLog()[0].alert.alertID, 200);
    EXPECT_EQ(dialogs::AlertLog()[0].alert.items[2].text, "severe: The file was not found. (-43)");

    // Answer 2 is the Quit button, which ends the process with code 1 instead of raising a
    // failure.
    dialogs::QueueAlertAnswer(2);
    EXPECT_EXIT(gError->SevereMacError(-36), testing::ExitedWithCode(1), "");
}

TEST_F(CErrorReports, PostAlertIsANoteFromAStringList) {
    // The arguments are the ID of the string list and the index in it, counted from 1.
    gError->PostAlert(131, 2);
    const auto& log = dialogs::AlertLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].alert.alertID, 128);
    EXPECT_EQ(log[0].alert.kind, dialogs::AlertKind::kPlain);
    EXPECT_EQ(log[0].alert.items[1].text, "note: general two");
}

TEST_F(CErrorReports, CheckResourceReportsAMissingResource) {
    Handle present = GetResource('STR ', 300);
    CheckResource(present);
    EXPECT_TRUE(dialogs::AlertLog().empty());
    // A null handle takes the severe path: alert 200, then kSilentCancel. There is no 'Estr' for
    // -192, so the text falls back to 'STR ' 300.
    EXPECT_EQ(testsupport::FailureOf([] { CheckResource(nullptr); }), kSilentCancel);
    ASSERT_EQ(dialogs::AlertLog().size(), 1u);
    EXPECT_EQ(dialogs::AlertLog()[0].alert.items[2].text, "severe: A system error occurred. (-192)");
}

TEST_F(CErrorReports, MissingResourcesShowsTheEmergencyBoxAndEnds) {
    // The child process deletes its own copy of the resource file, so file_ is still there for
    // TearDown in the test. stderr is the only way for the child to report what it saw.
    EXPECT_EXIT(
        {
            FakeApplication app(1);
            app.onExit = [] {
                const auto& log = dialogs::AlertLog();
                // Prints only if the last thing shown was a dialog that starts with this text, so
                // any other ending fails to match.
                if (!log.empty() && log.back().alert.kind == dialogs::AlertKind::kDialog &&
                    log.back().alert.items[0].text.find("Some resources were not found.") == 0) {
                    const Rect& r = log.back().alert.bounds;
                    std::fprintf(stderr, "emergency box shown at %d %d %d %d\n", r.top, r.left, r.bottom, r.right);
                }
            };
            delete file_;   // the program's alerts are gone
            file_ = nullptr;
            ErrorAlert(-43, 0);
        },
        testing::ExitedWithCode(1), "emergency box shown at 217 384 332 639");
}

TEST_F(ErrorAlerts, CanFailAllocationsGoThroughTheApplicationFlag) {
    FakeApplication app(1);
    Handle h = NewHandleCanFail(16);
    ASSERT_NE(h, nullptr);
    // The new block must come back filled with zeros.
    for (int i = 0; i < 16; ++i) EXPECT_EQ((*h)[i], 0);
    EXPECT_EQ(sRequests, 2);      // set, then restored
    EXPECT_FALSE(sMayFail);
    // SetAllocation returns the setting it replaces, so this false shows that the call above left
    // the flag cleared.
    EXPECT_FALSE(SetAllocation(true));
    Handle nested = NewHandleCanFail(4);
    EXPECT_TRUE(sMayFail);        // the outer setting is restored, not cleared
    EXPECT_TRUE(SetAllocation(false));
    ResizeHandleCanFail(h, 64);
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(GetHandleSize(h), 64);
    EXPECT_NE(GetResourceCanFail('Estr', -43), nullptr);
    // A missing resource gives plain null here, where CheckResource would raise an alert.
    EXPECT_EQ(GetResourceCanFail('Estr', -44), nullptr);
    DisposeHandle(nested);
    DisposeHandle(h);

    size_t budget = HeapBudget();
    // Leaves 32 bytes, far too few for the 65536 asked for. The call must answer with null and
    // raise no failure.
    SetHeapBudget(arena::BytesInUse() + 32);
    EXPECT_EQ(NewHandleCanFail(1 << 16), nullptr);
    SetHeapBudget(budget);
}

}  // namespace
