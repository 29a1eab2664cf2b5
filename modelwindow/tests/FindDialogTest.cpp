// The find dialog of the text panes: what is typed into it becomes the shared search
// settings when it is confirmed, and nothing changes when it is cancelled.
#include "modelwindow/CFindDialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "framework/dialogs/CDialogDirector.h"
#include "framework/dialogs/tests/DialogTestSupport.h"
#include "framework/text/CEditText.h"
#include "framework/text/ShellForText.h"

namespace {

using namespace dialogtest;

std::string FindDialogText(ConstStr255Param p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }
void P(Str255 out, const std::string& s) {
    out[0] = static_cast<unsigned char>(s.size());
    std::memcpy(out + 1, s.data(), s.size());
}

class FindDialog : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        InstallFindDialog();
        P(gFindString, "old");
        P(gReplaceString, "older");
        gMatchWords = false;
        gWrapAround = true;
    }
    void TearDown() override {
        RemoveFindDialog();
        DialogTest::TearDown();
    }
    // Runs the dialog as a text pane's Find command does, with the script's input.
    bool Run(std::deque<std::function<void()>> script) {
        // The first step finds the running dialog, so a stuck loop is ended, not hung.
        script.push_front([this] {
            CBureaucrat* b = gGopher;
            while (b != nullptr && !member(b, CDialogDirector)) b = b->GetSupervisor();
            app_->running = static_cast<CDialogDirector*>(b);
        });
        app_->script = std::move(script);
        app_->idleTurns = 0;
        const bool confirmed = TheShellForText().RunFindDialog();
        app_->running = nullptr;
        return confirmed;
    }
};

TEST_F(FindDialog, ConfirmingTakesTheTypedTextsAndBoxes) {
    // The find text starts selected, so typing replaces it; Tab moves to the replacement.
    const bool ok = Run({Type("needle"), Key(kTabKey, kTabChar), Type("pin"), Key(kReturnKey, kReturnChar)});
    EXPECT_TRUE(ok);
    EXPECT_EQ(FindDialogText(gFindString), "needle");
    EXPECT_EQ(FindDialogText(gReplaceString).substr(FindDialogText(gReplaceString).size() - 3), "pin");
    EXPECT_FALSE(gMatchWords);
    EXPECT_TRUE(gWrapAround);
}

TEST_F(FindDialog, CancellingLeavesTheSettingsAsTheyWere) {
    EXPECT_FALSE(Run({Type("needle"), Key(kEscapeKey, kEscapeChar)}));
    EXPECT_EQ(FindDialogText(gFindString), "old");
    EXPECT_EQ(FindDialogText(gReplaceString), "older");
}

}  // namespace
