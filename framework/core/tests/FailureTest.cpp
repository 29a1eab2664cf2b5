// framework/core/tests/FailureTest.cpp
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/AppHooks.h"
#include "framework/core/CObject.h"
#include "framework/core/ErrorAlert.h"
#include "framework/core/Failure.h"
#include "framework/core/tests/TestSupport.h"
#include "testsupport/Failures.h"
#include "toolbox/dialogs/AlertLog.h"

namespace {

// Both globals keep their value after a failure is handled, so they are zeroed here and each test
// reads only what its own failures left.
class Failures : public coretest::ArenaLeakCheck {
protected:
    void SetUp() override {
        ArenaLeakCheck::SetUp();
        gLastError = 0;
        gLastMessage = 0;
    }
    void TearDown() override {
        // An empty chain means that every guarded block took its record off again, however it was
        // left: by its end, by a failure or by a return.
        EXPECT_EQ(UException::sFirstHandler, nullptr) << "a handler record was left on the chain";
        ArenaLeakCheck::TearDown();
    }
};

// Raises `error` with `message` inside a guarded block whose clean-up notes `name`
// and attaches its own message with SetFailInfo.
void Inner(std::vector<std::string>& trail, int16_t error, int32_t message) {
    // The clean-up does not stop the failure, so ENDTRY raises it again and control leaves the
    // function there.
    TRY {
        trail.push_back("inner body");
        Failure(error, message);
    } CATCH {
        trail.push_back("inner cleanup");
    } ENDTRY
    trail.push_back("inner after");   // never reached
}

// Error -43 starts in Inner and passes three handlers. Only the outermost uses NO_PROPAGATE, so
// "middle after" is missing from the expected trail, just like "inner after".
TEST_F(Failures, NestedBlocksCleanUpInnermostFirst) {
    std::vector<std::string> trail;
    FailInfo* outerRecord = nullptr;
    TRY {
        TRY {
            Inner(trail, -43, 0);
        } CATCH {
            trail.push_back("middle cleanup");
            outerRecord = UException::sFirstHandler;
        } ENDTRY
        trail.push_back("middle after");
    } CATCH {
        trail.push_back("outer cleanup");
        NO_PROPAGATE;
    } ENDTRY
    const std::vector<std::string> expected = {"inner body", "inner cleanup", "middle cleanup", "outer cleanup"};
    EXPECT_EQ(trail, expected);
    EXPECT_EQ(gLastError, -43);
    EXPECT_NE(outerRecord, nullptr);   // the middle clean-up ran with the outer record on the chain
}

// NO_PROPAGATE lets control go on after the ENDTRY of its own block, so the outer block ends
// normally and its clean-up is skipped. The error and message stay readable in the globals.
TEST_F(Failures, StoppedFailureEndsAtItsHandlerAndKeepsTheError) {
    bool after = false;
    bool outerCleanup = false;
    TRY {
        TRY {
            Failure(-36, 3);
        } CATCH {
            NO_PROPAGATE;
        } ENDTRY
        after = true;
    } CATCH {
        outerCleanup = true;
        NO_PROPAGATE;
    } ENDTRY
    EXPECT_TRUE(after);
    EXPECT_FALSE(outerCleanup);
    EXPECT_EQ(gLastError, -36);   // until the event loop clears it
    EXPECT_EQ(gLastMessage, 3);
}

// With the flag off, an empty CATCH is enough to stop a failure, without NO_PROPAGATE.
TEST_F(Failures, DefaultPropagationOffStopsEveryNewBlock) {
    gDefaultPropagation = false;
    bool after = false;
    TRY {
        Failure(-50, 0);
    } CATCH {
    } ENDTRY
    after = true;
    // The flag is global and the fixture does not restore it; left off, it would change how the
    // blocks of later tests propagate.
    gDefaultPropagation = true;
    EXPECT_TRUE(after);
}

// Runs 1 and 2 fail and RETRY starts the body over; run 3 passes and leaves the block normally.
// Since `second` is overwritten on run 3, the comparison is between the records of the first and
// the last run.
TEST_F(Failures, RetryRunsTheBlockAgainWithTheSameRecord) {
    int runs = 0;
    FailInfo* first = nullptr;
    FailInfo* second = nullptr;
    TRY {
        ++runs;
        (runs == 1 ? first : second) = UException::sFirstHandler;
        if (runs < 3) Failure(-108, 0);
    } CATCH {
        RETRY;
    } ENDTRY
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(first, second);
}

// While a clean-up runs, its own block no longer catches. The new error -34 therefore goes to the
// outer block and replaces -43 in gLastError.
TEST_F(Failures, FailureInsideACleanUpGoesToTheNextHandlerOut) {
    std::vector<std::string> trail;
    TRY {
        TRY {
            Failure(-43, 0);
        } CATCH {
            trail.push_back("inner cleanup");
            Failure(-34, 0);
        } ENDTRY
    } CATCH {
        trail.push_back("outer cleanup");
        NO_PROPAGATE;
    } ENDTRY
    EXPECT_EQ(trail, (std::vector<std::string>{"inner cleanup", "outer cleanup"}));
    EXPECT_EQ(gLastError, -34);
}

// The error and the message follow different rules: a later SetFailInfo replaces the error, but a
// message that is already set stays. Here 128 takes the place of -39, while 131077 from the
// innermost block holds against the later 4.
TEST_F(Failures, SetFailInfoKeepsTheInnermostMessage) {
    TRY {
        TRY {
            TRY {
                Failure(-39, 0);
            } CATCH {
                SetFailInfo(-39, 2 * 65536 + 5);   // innermost message
            } ENDTRY
        } CATCH {
            SetFailInfo(128, 4);
        } ENDTRY
    } CATCH {
        NO_PROPAGATE;
    } ENDTRY
    EXPECT_EQ(gLastError, 128);
    EXPECT_EQ(gLastMessage, 2 * 65536 + 5);
}

// Leaves the guarded block by a plain return, without reaching ENDTRY.
int16_t ReturnFromBlock() {
    TRY {
        return 7;   // the record takes itself off the chain
    } CATCH {
    } ENDTRY
    return 0;
}

TEST_F(Failures, ReturnInsideABlockLeavesTheChainAsItWas) {
    EXPECT_EQ(ReturnFromBlock(), 7);
    EXPECT_EQ(UException::sFirstHandler, nullptr);
}

// A destructor in a frame between the raise and the handler runs: the carrier is a
// C++ exception.
TEST_F(Failures, DestructorsRunOnTheWayToTheHandler) {
    // Declared outside the guarded block so that it outlives the Guard and can still be read in
    // the clean-up.
    bool destroyed = false;
    struct Guard {
        bool* flag;
        ~Guard() { *flag = true; }
    };
    TRY {
        Guard g{&destroyed};
        FailNIL(nullptr);
    } CATCH {
        EXPECT_TRUE(destroyed);
        NO_PROPAGATE;
    } ENDTRY
    EXPECT_EQ(gLastError, memFullErr);
}

// FailureOf gives the error that the call raised, or 0 when it raised none. FailOSErr looks at the
// low 16 bits as a signed number: 65536 - 43 is 65493, which reads as -43.
TEST_F(Failures, RaisingHelpers) {
    EXPECT_EQ(testsupport::FailureOf([] { FailOSErr(65536); }), 0);   // low 16 bits are 0
    EXPECT_EQ(testsupport::FailureOf([] { FailOSErr(-43); }), -43);
    EXPECT_EQ(testsupport::FailureOf([] { FailOSErr(65536 - 43); }), -43);
    EXPECT_EQ(testsupport::FailureOf([] { FailNIL(reinterpret_cast<void*>(8)); }), 0);
    EXPECT_EQ(testsupport::FailureOf([] { FailNIL(nullptr); }), -108);

    coretest::ScratchResources file;
    file.AddPString('STR ', 700, "x");
    file.Reopen();
    EXPECT_NE(GetResource('STR ', 700), nullptr);
    // The last resource call succeeded, so ResError has nothing to report and FailNILRes falls
    // back to -192 for the null handle.
    EXPECT_EQ(testsupport::FailureOf([] { FailNILRes(nullptr); }), -192);   // after a successful call
    EXPECT_EQ(testsupport::FailureOf([] { FailResError(); }), 0);
    EXPECT_EQ(GetResource('STR ', 701), nullptr);
    int16_t resError = ResError();
    // A lookup that finds nothing may still leave ResError at noErr, so the helpers are held to
    // the reported code only when there is one.
    if (resError != noErr) {
        EXPECT_EQ(testsupport::FailureOf([] { FailNILRes(nullptr); }), resError);
        EXPECT_EQ(testsupport::FailureOf([] { FailResError(); }), resError);
    }

    // Leaves room for 64 more bytes, so the request for 1048576 bytes must fail and set the memory
    // error that FailMemError raises.
    SetHeapBudget(arena::BytesInUse() + 64);
    Handle big = NewHandle(1 << 20);
    EXPECT_EQ(big, nullptr);
    EXPECT_EQ(testsupport::FailureOf([] { FailMemError(); }), -108);
    // The largest size_t lifts the limit again; the budget is global and would otherwise hold for
    // later tests too.
    SetHeapBudget(static_cast<size_t>(-1));
    Handle small = NewHandle(4);
    EXPECT_EQ(testsupport::FailureOf([] { FailMemError(); }), 0);
    // The fixture compares arena bytes at the end, so even this small handle has to be given back.
    DisposeHandle(small);
}

// Writes every alert to stderr, where a death test can read it.
class PrintingPresenter : public dialogs::AlertPresenter {
public:
    // Answers with the default item at once, so no alert waits for a user. The bracketed item
    // texts are what the exit tests match.
    int16_t Present(const dialogs::AlertRequest& alert) override {
        std::fprintf(stderr, "alert %d:", alert.alertID);
        for (const dialogs::AlertItem& item : alert.items) std::fprintf(stderr, " [%s]", item.text.c_str());
        std::fputs("\n", stderr);
        return alert.defaultItem;
    }
};

// EXPECT_EXIT runs its block in a child process, so neither the exit nor the presenter set there
// touches the test run. No guarded block is open, so Failure shows alert 252 with ^0 replaced by
// the 'Estr' text for -43, then exits with code 1.
TEST(FailuresWithoutHandler, ShowTheAlertAndEndTheProgram) {
    EXPECT_EXIT(
        {
            PrintingPresenter printer;
            dialogs::SetAlertPresenter(&printer);
            coretest::ScratchResources file;
            file.AddSimpleAlert(252, "^0");
            file.AddPString('Estr', -43, "The file was not found.");
            file.Reopen();
            Failure(-43, 0);
        },
        testing::ExitedWithCode(1), "alert 252: \\[OK\\] \\[The file was not found.\\]");
    // The alert exists here too, so the empty output shows that it was held back and not that it
    // could not be loaded.
    EXPECT_EXIT(
        {
            PrintingPresenter printer;
            dialogs::SetAlertPresenter(&printer);
            coretest::ScratchResources file;
            file.AddSimpleAlert(252, "^0");
            file.Reopen();
            Failure(kSilentCancel, 0);   // a cancel with nobody to catch it: no alert
        },
        testing::ExitedWithCode(1), "^$");
}

// The empty pattern matches any output; only the exit code 1 is checked.
TEST(FailuresWithoutHandler, MissingAlertResourcesEndTheProgram) {
    EXPECT_EXIT(ErrorAlert(-43, 0), testing::ExitedWithCode(1), "");
}

}  // namespace
