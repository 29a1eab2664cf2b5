// runtime/prompts/tests/UserPromptsTest.cpp
// Block code's prompts on the headless desktop with scripted answers: the alert or dialog
// shown, the answer returned, nothing while printing from block code, the text of a
// debugging message, and the poll period back at its start afterwards.
#include <gtest/gtest.h>

#include <string>

#include "host/display/HeadlessDisplay.h"
#include "blockcall/GlobalsRecord.h"
#include "model/blocks/AbortPoll.h"
#include "runtime/prompts/UserPrompts.h"
#include "shell/ErrorAlert.h"
#include "shell/ErrorState.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/ProgramResources.h"
#include "toolbox/dialogs/AlertLog.h"
#include "toolbox/dialogs/DialogManager.h"
#include "toolbox/text/PascalStrings.h"

namespace {

using testsupport::P;

std::string Text(const unsigned char* s) { return FromPascal(s); }

// The prompt flags are program-wide, so every test starts from the values SetUp gives them.
// TearDown puts back only gPrinting and gShowDebugMsg; a test that sets gInBlock must clear it
// itself.
class UserPrompts : public testsupport::ProgramResourcesTest {
protected:
    // The flags are assigned after InitGlobals, so the values here hold whatever it sets.
    void SetUp() override {
        ProgramResourcesTest::SetUp();
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::no);
        InitGlobals();
        gPrinting = false;
        gInBlock = false;
        gShowDebugMsg = true;
        // A poll period far from its start, so that the restart shows.
        gResetCmdAbortPeriod = 900;
        // ExpectPollRestarted wants period and countdown equal to one constant. Starting them at
        // 900 and 3 means the check cannot pass if neither was touched.
        globals.abortCountdown = 3;
    }
    void TearDown() override {
        gPrinting = false;
        gShowDebugMsg = true;
        testsupport::StopHeadlessDesktop();
        ProgramResourcesTest::TearDown();
    }
    void ExpectPollRestarted() {
        EXPECT_EQ(gResetCmdAbortPeriod, kInitialAbortPeriod);
        EXPECT_EQ(globals.abortCountdown, kInitialAbortPeriod);
    }
    // Types `text` into the dialog that runs next.
    static void Type(const std::string& text) {
        // The keys are posted before the dialog exists and wait in the host's queue. The cast
        // keeps characters above 127 from turning into negative codes.
        for (char c : text) host::Headless().PostKey(0, static_cast<uint8_t>(c));
    }
    // Clicks item `item` of dialog 140 when it runs: the dialog's place is fixed by its
    // resource, so a dialog made from the same resources shows where the item will be.
    static void ClickParameterItem(int16_t item) {
        // The probe must be disposed of before the real dialog runs, or FrontWindow would still
        // find a window afterwards. The assertion ends only this helper, not the calling test.
        DialogPtr probe = GetNewDialog(kUserParameterDialog, nullptr, reinterpret_cast<WindowPtr>(-1));
        ASSERT_NE(probe, nullptr);
        testsupport::ClickItem(probe, item);
        DisposeDialog(probe);
    }
};

TEST_F(UserPrompts, PromptAnswersOneForOKOnly) {
    struct Case { const char* what; int16_t answer; int32_t result; };
    const Case cases[] = {{"OK", 1, 1}, {"Cancel", 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs::ClearAlertLog();
        // The answer has to be waiting before userPrompt runs its alert, and the log is emptied so
        // that each pass counts just its own alert.
        dialogs::QueueAlertAnswer(c.answer);
        EXPECT_EQ(userPrompt(const_cast<unsigned char*>(P("Go on?"))), c.result);
        ASSERT_EQ(dialogs::AlertLog().size(), 1u);
        EXPECT_EQ(dialogs::AlertLog()[0].alert.alertID, kUserPromptAlert);
        EXPECT_EQ(testsupport::LastAlertText(), "Go on?|");
        ExpectPollRestarted();
    }
}

TEST_F(UserPrompts, ErrorShowsTheMessageInTheErrorAlert) {
    userError(const_cast<unsigned char*>(P("Bad input")));
    ASSERT_EQ(dialogs::AlertLog().size(), 1u);
    EXPECT_EQ(dialogs::AlertLog()[0].alert.alertID, kProgramErrorAlert);
    EXPECT_NE(testsupport::LastAlertText().find("Bad input"), std::string::npos);
    ExpectPollRestarted();
}

TEST_F(UserPrompts, ParameterAnswersTheTextOrEmptyOnCancel) {
    // A click of 0 posts no click; those cases expect the text that stands in the field, either
    // the default or what was typed over it.
    struct Case { const char* what; std::string typed; int16_t click; std::string result; };
    const Case cases[] = {
        {"confirmed without editing", "", 0, "12.5"},
        {"typed over the selected default", "abc", 0, "abc"},
        {"cancelled", "abc", kUserParameterCancel, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops events left over from the previous case, which would otherwise reach this dialog.
        host::Headless().Clear();
        Type(c.typed);
        // The click is queued behind the keys, so the cancelled case has already typed "abc" and
        // must still answer an empty string.
        if (c.click != 0) ClickParameterItem(c.click);
        gResetCmdAbortPeriod = 900;
        Str255 result;
        // Four bytes are the length byte and three characters. The old text shows that the buffer
        // is overwritten even on Cancel.
        std::memcpy(result, P("old"), 4);
        EXPECT_EQ(userParameter(result, const_cast<unsigned char*>(P("How many?")),
                                const_cast<unsigned char*>(P("12.5"))),
                  result);
        EXPECT_EQ(Text(result), c.result);
        EXPECT_EQ(FrontWindow(), nullptr);   // the dialog is gone
        ExpectPollRestarted();
    }
}

TEST_F(UserPrompts, NothingIsShownWhilePrintingFromBlockCode) {
    gPrinting = true;
    gInBlock = true;
    // While printing, the prompt answers 1, the same as OK, without an alert. userParameter below
    // leaves the caller's buffer as it was.
    EXPECT_EQ(userPrompt(const_cast<unsigned char*>(P("Go on?"))), 1);
    Str255 result;
    std::memcpy(result, P("kept"), 5);
    userParameter(result, const_cast<unsigned char*>(P("How many?")), const_cast<unsigned char*>(P("1")));
    EXPECT_EQ(Text(result), "kept");
    DebugMsg(const_cast<unsigned char*>(P("here")));
    gInBlock = false;
    EXPECT_TRUE(dialogs::AlertLog().empty());
    EXPECT_EQ(FrontWindow(), nullptr);
}

TEST_F(UserPrompts, DebugMessageNamesTheBlockAndDuringARunTheTime) {
    // A run number of -1 leaves the time out, while 0 and above add it. One third shows how many
    // digits an endless fraction keeps.
    struct Case { const char* what; int32_t sim; double time; std::string text; };
    const Case cases[] = {
        {"outside a run", -1, 0.0, "here (block 3)"},
        {"first run", 0, 2.5, "here (block 3, time 2.5)"},
        {"later run", 4, 1.0 / 3, "here (block 3, time 0.333333333333333)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Str255 text;
        DebugMsgText(P("here"), 3, c.sim, c.time, text);
        EXPECT_EQ(Text(text), c.text);
    }
    // A Pascal string holds at most 255 characters. 250 of them are the message, so only the first
    // five of the suffix, " (blo", fit.
    Str255 text;
    DebugMsgText(P(std::string(250, 'x').c_str()), 12, 0, 100.0, text);
    EXPECT_EQ(text[0], 255);
    EXPECT_EQ(Text(text), std::string(250, 'x') + " (blo");
}

TEST_F(UserPrompts, DebugMessageIsShownOnlyWithThePreference) {
    // With -1 the text takes its form without a time, so the alert can be searched for the closing
    // bracket right after the block number.
    globals.CURRENTSIM = -1;
    // The same message is sent with the preference off and then on, so the single log entry must
    // come from the second call.
    gShowDebugMsg = false;
    DebugMsg(const_cast<unsigned char*>(P("here")));
    EXPECT_TRUE(dialogs::AlertLog().empty());
    gShowDebugMsg = true;
    DebugMsg(const_cast<unsigned char*>(P("here")));
    ASSERT_EQ(dialogs::AlertLog().size(), 1u);
    EXPECT_EQ(dialogs::AlertLog()[0].alert.alertID, kProgramErrorAlert);
    EXPECT_NE(testsupport::LastAlertText().find("here (block -1)"), std::string::npos);
    EXPECT_FALSE(gErrorDebugMsg);   // the alert has taken it
    ExpectPollRestarted();
}

}  // namespace
