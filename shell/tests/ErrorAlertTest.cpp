// The error alert and the file-error alert, shown from the built resource file through
// the headless alert presenter.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "framework/core/Failure.h"
#include "shell/ErrorAlert.h"
#include "shell/ErrorState.h"
#include "shell/UserMessages.h"
#include "testsupport/ProgramResources.h"
#include "toolbox/dialogs/AlertLog.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/resources/Resources.h"
#include "testsupport/Failures.h"

namespace {

using P = testsupport::PName;

// A made-up address that stands for a block. ScriptedContext only hands it back and never looks
// behind it.
CBlock* const kBlock = reinterpret_cast<CBlock*>(0x1000);
CBlock* gRunning = nullptr;
bool gDebugCompiled = false;
int gOpened = 0, gStopped = 0;

// The blocks and the debugger as the alert sees them.
class ScriptedContext : public ErrorAlertContext {
public:
    // The answers come from globals, so a test sets the scene before calling error and reads the
    // counters afterwards.
    CBlock* RunningBlock() override { return gRunning; }
    // Ignores which block is asked about, so the same answer holds for a running and an aborted
    // block.
    Boolean CompiledForDebugging(CBlock*) override { return gDebugCompiled; }
    void OpenLastDebuggerPoint() override { ++gOpened; }
    void StopDebugging() override { ++gStopped; }
};

class ErrorAlerts : public testsupport::ProgramResourcesTest {
protected:
    void SetUp() override {
        ProgramResourcesTest::SetUp();
        SetErrorAlertContext(context_);
    }
    void TearDown() override {
        ProgramResourcesTest::TearDown();
        ResetErrorAlertContext();
        gRunning = nullptr;
        gDebugCompiled = false;
        gOpened = gStopped = 0;
        // These flags belong to the program and not to the fixture. One left set would silence the
        // alerts of later tests or change which alert they get.
        gInBlock = gPrinting = gErrorDebugMsg = useSpeech = false;
        gAbortedBlock = nullptr;
    }
    // Valid only once an alert has been shown, since the last element of an empty log does not
    // exist.
    static const dialogs::AlertShown& Last() { return dialogs::AlertLog().back(); }
    ScriptedContext context_;
};

TEST_F(ErrorAlerts, MessageTextAndNothing) {
    // Number 0 means that there is no numbered message; with null or empty text as well, nothing
    // is left to show.
    error(0, nullptr, false);
    error(0, P("").s, false);
    EXPECT_TRUE(dialogs::AlertLog().empty());
    // The three calls cover the ways the text is made up: the numbered message followed by the
    // given text, the text alone for number 0, and the internal-problem wording for a number
    // without a message.
    error(50, P("[2]Gain").s, false);
    error(0, P("just this").s, false);
    error(3000, nullptr, false);
    const auto& log = dialogs::AlertLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].alert.alertID, kProgramErrorAlert);
    EXPECT_EQ(log[0].alert.kind, dialogs::AlertKind::kNote);
    EXPECT_EQ(log[0].alert.items[1].text, "The connector does not exist in the block [2]Gain");
    EXPECT_EQ(log[1].alert.items[1].text, "just this");
    EXPECT_EQ(log[2].alert.items[1].text, "Error failed.  Internal Problem.");
    // None of these alerts led into the debugger. Choosing the debugger item leaves 0 here
    // instead, as DebuggerItemOpensTheDebugger checks.
    EXPECT_EQ(gErrorOpenDebugger, 1);
}

// The numbers the program's commands report (placing, editing, the clipboard, plots, data
// tables, printing, files) each have their words; none falls back to the internal problem.
TEST_F(ErrorAlerts, EveryReportedNumberHasItsWords) {
    const int16_t numbers[] = {6,  16,  18,  39,  41,  73,  89,  91,  96,  103, 106, 116,
                               120, 137, 138, 159, 161, 173, 184, 197, 205, 206, 210, 211, 218};
    for (int16_t n : numbers) {
        // Emptied on each pass, so the single alert expected below belongs to this number.
        dialogs::ClearAlertLog();
        error(n, nullptr, false);
        ASSERT_EQ(dialogs::AlertLog().size(), 1u) << n;
        const std::string text = Last().alert.items[1].text;
        EXPECT_NE(text, "Error failed.  Internal Problem.") << "message " << n;
        EXPECT_GT(text.size(), 10u) << "message " << n;
    }
}

TEST_F(ErrorAlerts, SilentWhilePrintingInBlockOrSpeaking) {
    // Both flags are needed for silence. The last call below still has gPrinting set, but with
    // gInBlock off the alert appears.
    gPrinting = gInBlock = true;
    error(50, nullptr, false);
    gInBlock = false;
    useSpeech = true;
    error(50, nullptr, true);    // handed to the speech hook instead
    EXPECT_TRUE(dialogs::AlertLog().empty());
    error(50, nullptr, false);   // printing outside block code, not spoken: shown
    EXPECT_EQ(dialogs::AlertLog().size(), 1u);
}

TEST_F(ErrorAlerts, AlertByBlockState) {
    struct Case { const char* what; bool inBlock; CBlock* running; bool debug; bool debugMsg; CBlock* aborted; int16_t alert; };
    // Block alerts need gInBlock and a known running block; otherwise 134 is used. Debug
    // compilation then selects 157, a debug message 146, and both together 159. A block already in
    // gAbortedBlock counts even outside block code, and for it the debug message no longer
    // matters: 157 instead of 159, and 134 instead of 146.
    const Case cases[] = {
        {"outside block code", false, kBlock, true, true, nullptr, 134},
        {"block unknown", true, nullptr, true, true, nullptr, 134},
        {"plain block", true, kBlock, false, false, nullptr, 134},
        {"plain block, debug message", true, kBlock, false, true, nullptr, 146},
        {"debugging block", true, kBlock, true, false, nullptr, 157},
        {"debugging block, debug message", true, kBlock, true, true, nullptr, 159},
        {"aborted debugging block", false, nullptr, true, true, kBlock, 157},
        {"aborted plain block", true, kBlock, false, true, kBlock, 134},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All five inputs are set on each pass, so no case depends on what the one before it left
        // behind.
        gInBlock = c.inBlock;
        gRunning = c.running;
        gDebugCompiled = c.debug;
        gErrorDebugMsg = c.debugMsg;
        gAbortedBlock = c.aborted;
        error(50, nullptr, false);
        EXPECT_EQ(Last().alert.alertID, c.alert);
        // No text was passed, so the message ends with the blank after which a block's name would
        // follow.
        EXPECT_EQ(Last().alert.items[1].text, "The connector does not exist in the block ");
        // The flag applies to one error only; error clears it whichever alert was chosen.
        EXPECT_FALSE(gErrorDebugMsg);
    }
}

TEST_F(ErrorAlerts, DebuggerItemOpensTheDebugger) {
    gInBlock = true;
    gRunning = kBlock;
    gDebugCompiled = true;
    // The answer has to be queued before the call, because the headless alert takes it at the
    // moment it is shown.
    dialogs::QueueAlertAnswer(kErrorItemOpenDebugger);
    error(0, P("index out of range").s, false);
    EXPECT_EQ(Last().alert.alertID, kDebugBlockErrorAlert);
    EXPECT_EQ(gOpened, 1);
    EXPECT_EQ(gErrorOpenDebugger, 0);
    // Opening the debugger does not abandon the block, so error returns normally and no block is
    // marked as aborted.
    EXPECT_EQ(gAbortedBlock, nullptr);
}

TEST_F(ErrorAlerts, StopItemAbandonsTheBlockCall) {
    gInBlock = true;
    gRunning = kBlock;
    gErrorDebugMsg = true;
    dialogs::QueueAlertAnswer(kErrorItemAbandon);
    // Abandoning does not return to the caller: error leaves by a failure with kSilentCancel. On
    // the way it records the block in gAbortedBlock and stops debugging once.
    EXPECT_EQ(testsupport::FailureOf([&] { error(0, P("stop here").s, false); }), kSilentCancel);
    EXPECT_EQ(gLastMessage, 1);
    EXPECT_EQ(Last().alert.alertID, kBlockDebugMsgAlert);
    EXPECT_EQ(gAbortedBlock, kBlock);
    EXPECT_EQ(gStopped, 1);
}

TEST_F(ErrorAlerts, FileErrors) {
    struct Case { OSErr code; const char* description; };
    // Codes -36 and -53 share one description. Code -108 has none, so that item is empty and only
    // the line with the number tells what happened.
    const Case cases[] = {
        {-43, "The file was not found."}, {-36, "The disk could not be read or written."},
        {-53, "The disk could not be read or written."}, {-34, "The disk is full."},
        {-61, "The file or disk is locked."}, {-108, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // IOError hands back the code it was given, so a caller can report and pass on an error in
        // one expression.
        EXPECT_EQ(IOError(c.code), c.code);
        EXPECT_EQ(Last().alert.alertID, kProgramErrorAlert);
        EXPECT_EQ(Last().alert.items[1].text, c.description);
        EXPECT_EQ(Last().alert.items[2].text, "I/O Error " + std::to_string(c.code));
    }
    // The count is taken first, because the log already holds the alerts of the loop and 0 must
    // add none.
    const size_t shown = dialogs::AlertLog().size();
    EXPECT_EQ(IOError(0), 0);
    EXPECT_EQ(dialogs::AlertLog().size(), shown);
}

TEST_F(ErrorAlerts, SpeakShowsTheTextWithoutSpeech) {
    // useSpeech is off here, so the text is shown in an alert instead of being spoken.
    speak(P("hello").s);
    ASSERT_EQ(dialogs::AlertLog().size(), 1u);
    EXPECT_EQ(Last().alert.items[1].text, "hello");
}

}  // namespace
