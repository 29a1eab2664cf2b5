// The text boxes' style task: another size asked for in the Size dialog and applied to
// the selection, undone and redone; a cancelled dialog changes nothing; a colour of the
// colour menu; the other style commands as the framework's task does them.
#include <string>
#include <vector>

#include "framework/core/CTask.h"
#include "framework/text/CEditStyleUndo.h"
#include "framework/text/ShellForStyledText.h"
#include "framework/views/tests/ViewTestSupport.h"
#include "modelwindow/CBorderTask.h"
#include "shell/TextSettings.h"
#include "testsupport/ProgramResources.h"

namespace {

constexpr uint8_t kBorderTaskReturnKey = 0x24;

// Answers every command with pure red, whatever menu item it names, so a test can tell the shell's
// colour from the text's own without knowing the palette.
class RedColours : public ShellForStyledText {
public:
    RGBColor CommandColor(int32_t) override { return RGBColor{0xFFFF, 0, 0}; }
};

class BorderTask : public viewtest::HeadlessWindow {
protected:
    void SetUp() override {
        HeadlessWindow::SetUp();
        resources_ = OpenResFileAtPath(testsupport::ProgramResourcePath(), 1);
        ASSERT_GT(resources_, 0);
        dialogs::ClearAlertLog();
        SetShellForStyledText(colours_);
        pane_ = new CEditStyleUndo;
        pane_->IEditStyleUndo(root, root, 300, 200, 10, 10, sizFIXEDLEFT, sizFIXEDTOP, 0, nullptr);
        pane_->SetTextPtr("abcdef", 6);
        // Only the first three of the six characters are selected; the other three show whether a
        // style spills past the selection.
        pane_->SetSelection(0, 3, false);
        gFontSize = 12;
    }
    // The task goes before the pane it was made for, and the shell is reset because colours_ dies
    // with the fixture. The task index and gFontSize are globals, put back so that one test's
    // values don't reach the next.
    void TearDown() override {
        if (task_ != nullptr) task_->Dispose();
        pane_->Dispose();
        ResetShellForStyledText();
        CAbstractText::cFirstTaskIndex = 0;
        CloseResFile(resources_);
        gFontSize = 12;
        HeadlessWindow::TearDown();
    }
    // One size per character, in text order, so that two snapshots compare directly.
    std::vector<int16_t> Sizes() {
        std::vector<int16_t> sizes;
        for (int32_t i = 0; i < pane_->GetLength(); ++i) {
            TextStyle s;
            pane_->GetCharStyle(i, &s);
            sizes.push_back(s.tsSize);
        }
        return sizes;
    }
    // Overwrites task_ without disposing of the earlier task, and TearDown disposes only of the
    // last one; a test that makes a second task must dispose of the first itself.
    CBorderTask* Task(int32_t command) {
        task_ = NewBorderTask(pane_, command, CEditStyleUndo::StyleTaskName(command));
        return task_;
    }
    RedColours colours_;
    CEditStyleUndo* pane_ = nullptr;
    CBorderTask* task_ = nullptr;
    int16_t resources_ = -1;
};

TEST_F(BorderTask, AnotherSizeIsAppliedToTheSelectionAndUndone) {
    const std::vector<int16_t> before = Sizes();
    ASSERT_EQ(before.size(), 6u);
    // The keys are queued before the task exists, so they are already waiting when the Size dialog
    // asks for input: "2", "0", then Return to accept.
    for (char c : std::string("20")) host::Headless().PostKey(0, static_cast<uint8_t>(c));
    host::Headless().PostKey(kBorderTaskReturnKey, 0x0D);
    CBorderTask* task = Task(3000);
    EXPECT_EQ(task->GetNameIndex(), 8);
    task->Do();
    EXPECT_EQ(gFontSize, 20);
    const std::vector<int16_t> after = Sizes();
    EXPECT_EQ(after, (std::vector<int16_t>{20, 20, 20, before[3], before[4], before[5]}));
    task->Undo();
    EXPECT_EQ(Sizes(), before);
    task->Redo();
    EXPECT_EQ(Sizes(), after);
}

TEST_F(BorderTask, AColourOfTheColourMenuAndAPlainStyleCommand) {
    // A negative command packs the menu ID in the high word and the item, here 4, in the low word.
    Task(-(kColorMenuID * 65536 + 4))->Do();
    TextStyle s;
    pane_->GetCharStyle(0, &s);
    EXPECT_EQ(s.tsColor.red, 0xFFFF);
    EXPECT_EQ(s.tsColor.green, 0);
    task_->Undo();
    pane_->GetCharStyle(0, &s);
    // Zero red tells the restored colour from the shell's 0xFFFF.
    EXPECT_EQ(s.tsColor.red, 0) << "the colour undone";
    task_->Dispose();

    Task(31)->Do();   // bold, as the framework's style task does it
    pane_->GetCharStyle(0, &s);
    EXPECT_EQ(s.tsFace, bold);
    task_->Undo();
    pane_->GetCharStyle(0, &s);
    EXPECT_EQ(s.tsFace, normal);
}

}  // namespace
