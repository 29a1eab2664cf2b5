// Styled text with style undo: plain, bold and alignment changes undone and redone with
// their undo names, the colour kept visible and shared with the Tools window, the
// alignment commands and justifications, and the commands of a pane that takes no styles.
#include <string>
#include <vector>

#include "framework/core/CTask.h"
#include "framework/text/CEditStyleUndo.h"
#include "framework/text/ShellForStyledText.h"
#include "framework/views/tests/ViewTestSupport.h"
#include "toolbox/scrap/Scrap.h"

namespace {

// Takes the place of the document and owns the last task posted. Tests undo and redo through last,
// which stays valid only until another task is posted or ForgetLastTask runs.
class StyleUndoKeeper : public CBureaucrat {
public:
    void Notify(CTask* task) override {
        // The same task may be posted again; without the pointer comparison it would be disposed
        // while last still refers to it.
        if (last != nullptr && last != task) last->Dispose();
        last = task;
        ++notices;
    }
    void NotifyClean(CTask* task) override { Notify(task); }
    void DoCommand(int32_t c) override { commands.push_back(c); }
    CTask* last = nullptr;
    int notices = 0;
    std::vector<int32_t> commands;
};

// A Tools window that records the colours it is shown.
class ToolsShell : public ShellForStyledText {
public:
    void SelectToolsColor(const RGBColor& c) override { shown.push_back(c); }
    // Each command gives pure red, so a colour command has a known result whatever item it names.
    RGBColor CommandColor(int32_t) override { return RGBColor{0xFFFF, 0, 0}; }
    std::vector<RGBColor> shown;
};

bool Same(const RGBColor& a, const RGBColor& b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

class EditStyleUndo : public viewtest::HeadlessWindow {
protected:
    // The tools shell is installed before a pane exists, so every colour a pane reports is
    // recorded. The keeper has no supervisor, so commands passed up stop with it.
    void SetUp() override {
        HeadlessWindow::SetUp();
        SetShellForStyledText(tools);
        keeper = new StyleUndoKeeper;
        keeper->IBureaucrat(nullptr);
        ZeroScrap();
    }
    // The task goes before the keeper that holds it. The shell is reset because tools is a member
    // of this fixture and dies with it, and the static cFirstTaskIndex is zeroed because it would
    // otherwise carry over into later tests.
    void TearDown() override {
        ForgetLastTask();
        keeper->Dispose();
        ResetShellForStyledText();
        CAbstractText::cFirstTaskIndex = 0;
        HeadlessWindow::TearDown();
    }
    // The keeper is handed over as the pane's supervisor, so style tasks land in keeper->last.
    // Finish with Close, not with a bare Dispose, to let the task go first.
    CEditStyleUndo* NewText(const std::string& t) {
        auto* p = new CEditStyleUndo;
        p->IEditStyleUndo(root, keeper, 300, 200, 10, 10, sizFIXEDLEFT, sizFIXEDTOP, 0, nullptr);
        p->SetTextPtr(t.data(), static_cast<int32_t>(t.size()));
        return p;
    }
    // A closing document lets its last task go before its panes: the task still points at
    // its pane.
    void ForgetLastTask() {
        if (keeper->last != nullptr) keeper->last->Dispose();
        // Clearing the pointer lets TearDown call this again after Close without disposing the
        // task twice.
        keeper->last = nullptr;
    }
    void Close(CEditStyleUndo* p) {
        ForgetLastTask();
        p->Dispose();
    }
    // Gives one digit for each character, so a whole pattern of runs compares as one string: bold
    // on the first three of six reads "111000". Only face values up to 9 give a digit.
    static std::string Faces(CEditStyleUndo* p) {
        std::string faces;
        for (int32_t i = 0; i < p->GetLength(); ++i) {
            TextStyle s;
            p->GetCharStyle(i, &s);
            faces += static_cast<char>('0' + s.tsFace);
        }
        return faces;
    }
    ToolsShell tools;
    StyleUndoKeeper* keeper = nullptr;
};

TEST_F(EditStyleUndo, PlainBoldAndAlignmentChangesAreUndone) {
    CEditStyleUndo* p = NewText("abcdef");
    EXPECT_EQ(CAbstractText::cFirstTaskIndex, 1);
    p->SetSelection(0, 3, false);
    p->DoCommand(31);
    EXPECT_EQ(Faces(p), "111000");
    EXPECT_EQ(keeper->last->GetNameIndex(), 9);
    keeper->last->Undo();
    EXPECT_EQ(Faces(p), "000000");
    keeper->last->Redo();
    EXPECT_EQ(Faces(p), "111000");

    p->SetSelection(0, 6, false);
    p->DoCommand(30);
    EXPECT_EQ(Faces(p), "000000");
    // The selection covered both bold and plain characters, so undo has to restore each run's own
    // face; one face for the whole range would give "111111" or "000000".
    keeper->last->Undo();
    EXPECT_EQ(Faces(p), "111000");

    p->DoCommand(42);
    EXPECT_EQ(p->GetAlignCmd(), 42);
    EXPECT_EQ(keeper->last->GetNameIndex(), 10);
    keeper->last->Undo();
    EXPECT_EQ(p->GetAlignCmd(), 41);
    Close(p);
}

TEST_F(EditStyleUndo, EachStyleCommandHasItsUndoName) {
    // A negative command packs a menu number into the high 16 bits and an item into the low 16:
    // menu 3100, item 4 is -(203161600 + 4). Menus 10, 11 and 3100 have names of their own, while
    // menu 12 and command 50 both get name 5.
    const std::pair<int32_t, int16_t> cases[] = {
        {30, 9}, {37, 9}, {40, 10}, {42, 10}, {3000, 8}, {5000, 11}, {5100, 45},
        {-(10 * 65536 + 3), 7}, {-(11 * 65536 + 2), 8}, {-(3100 * 65536 + 4), 12}, {50, 5}, {-(12 * 65536 + 1), 5},
    };
    for (const auto& [command, name] : cases) EXPECT_EQ(CEditStyleUndo::StyleTaskName(command), name) << command;
}

TEST_F(EditStyleUndo, NearWhiteTextTurnsLightGrey) {
    CEditStyleUndo* p = NewText("abc");
    p->SetSelection(0, 3, false);
    struct Case {
        RGBColor given, kept;
    };
    // A colour turns grey only when all its components are high: 59999 in blue alone is enough to
    // keep the third colour as given.
    const Case cases[] = {
        {{65535, 65535, 65535}, {60000, 60000, 60000}},
        {{60000, 60000, 60000}, {60000, 60000, 60000}},
        {{65535, 65535, 59999}, {65535, 65535, 59999}},
        {{0, 0x8000, 0}, {0, 0x8000, 0}},
    };
    for (const Case& c : cases) {
        p->SetFontColor(c.given);
        // Four places must agree after the change: the pane's current colour, the style of the
        // characters, the last colour shown in the Tools window and the shell's drawing colour.
        EXPECT_TRUE(Same(p->currentColor, c.kept));
        TextStyle s;
        p->GetCharStyle(1, &s);
        EXPECT_TRUE(Same(s.tsColor, c.kept));
        EXPECT_TRUE(Same(tools.shown.back(), c.kept));
        EXPECT_TRUE(Same(tools.DrawColor(), c.kept));
    }
    Close(p);
}

TEST_F(EditStyleUndo, ASelectionOfOneColourShowsItInTheToolsWindow) {
    CEditStyleUndo* p = NewText("abcd");
    p->SetSelection(0, 2, false);
    p->SetFontColor(RGBColor{0xFFFF, 0, 0});
    // SetFontColor shows its colour too, so the list is emptied to count only what
    // SelectionChanged sends.
    tools.shown.clear();
    p->SetSelection(0, 2, true);
    p->SelectionChanged();
    ASSERT_EQ(tools.shown.size(), 1u);
    EXPECT_TRUE(Same(tools.shown[0], RGBColor{0xFFFF, 0, 0}));
    // Two colours: the Tools window keeps its colour.
    p->SetSelection(1, 4, true);
    p->SelectionChanged();
    EXPECT_EQ(tools.shown.size(), 1u);
    Close(p);
}

TEST_F(EditStyleUndo, TheColourMenuIsAnUndoableStyleCommand) {
    CEditStyleUndo* p = NewText("abcd");
    p->SetSelection(0, 4, false);
    // Menu 3100, item 2; the colour itself comes from the shell's CommandColor, which gives red
    // here.
    p->DoCommand(-(3100 * 65536 + 2));
    TextStyle s;
    p->GetCharStyle(2, &s);
    EXPECT_TRUE(Same(s.tsColor, RGBColor{0xFFFF, 0, 0}));
    EXPECT_EQ(keeper->last->GetNameIndex(), 12);
    keeper->last->Undo();
    p->GetCharStyle(2, &s);
    EXPECT_TRUE(Same(s.tsColor, RGBColor{0, 0, 0}));
    Close(p);
}

TEST_F(EditStyleUndo, APaneWithoutStylesConsumesAnotherSize) {
    CEditStyleUndo* p = NewText("abc");
    // The third flag is the one for styles, so the text stays editable and selectable.
    p->Specify(true, true, false);
    const int before = keeper->notices;
    p->DoCommand(3000);
    // Neither a task nor a passed-on command may reach the keeper: the pane swallows the size
    // command.
    EXPECT_EQ(keeper->notices, before);
    EXPECT_TRUE(keeper->commands.empty());
    Close(p);
}

TEST_F(EditStyleUndo, AlignmentCommandsAndJustificationsConvert) {
    CEditStyleUndo* p = NewText("");
    EXPECT_EQ(p->GetAlignCmdFromTE(-1), 40);
    EXPECT_EQ(p->GetAlignCmdFromTE(0), 41);
    EXPECT_EQ(p->GetAlignCmdFromTE(1), 42);
    // The conversion is not one to one: -2 and 0 both become 41, and 41 goes back to 0. A command
    // that is no alignment, such as 31, also gives 0.
    EXPECT_EQ(p->GetAlignCmdFromTE(-2), 41);
    EXPECT_EQ(p->GetTEFromAlignCmd(40), -1);
    EXPECT_EQ(p->GetTEFromAlignCmd(42), 1);
    EXPECT_EQ(p->GetTEFromAlignCmd(41), 0);
    EXPECT_EQ(p->GetTEFromAlignCmd(31), 0);
    Close(p);
}

}  // namespace
