// The in-place text box of a worksheet: a new box placed by the current justification,
// committing the text into the block, an empty text deleting it, connector names that
// take only symbol characters, border and transparency as undoable commands, and blocks
// on the clipboard pasted by the worksheet.
#include <string>
#include <vector>

#include "framework/core/CTask.h"
#include "framework/app/CApplication.h"
#include "framework/text/CClipboard.h"
#include "framework/text/CTextEdBox.h"
#include "framework/text/ShellForStyledText.h"
#include "framework/views/CTextBorder.h"
#include "framework/views/tests/ViewTestSupport.h"
#include "testsupport/ProgramResources.h"
#include "toolbox/dialogs/AlertLog.h"
#include "toolbox/scrap/Scrap.h"

namespace {

class FakeBlock : public TextBoxBlock {
public:
    explicit FakeBlock(Rect r, bool connector = false) : rect(r), connector(connector) {}
    void GetBlockRect(Rect* r) override { *r = rect; }
    Boolean HasBorder() override { return border; }
    Boolean IsTransparent() override { return transparentLook; }
    int16_t Justification() override { return just; }
    int16_t Inset() override { return 2; }
    // No text and no styles: a box opened on this block starts empty, which the test of an empty
    // text relies on.
    Handle TextHandle() override { return nullptr; }
    Handle StyleHandle() override { return nullptr; }
    Boolean IsConnectorText() override { return connector; }
    void Disconnect(Boolean withNetList) override { disconnects.push_back(withNetList); }
    void TakeLook(Boolean t, int16_t b, int16_t j) override {
        transparentLook = t;
        border = b != 0;
        just = j;
        ++looks;
    }
    // Reads the text by length, since the handle is not taken to end in a NUL. The answer is false
    // for an empty text, and the box then disposes of the block.
    Boolean CheckText(CTextEdBox* box) override {
        taken = std::string(*box->GetTextHandle(), static_cast<size_t>(box->GetLength()));
        return !taken.empty();
    }
    // Sets a flag and frees nothing, because the block belongs to the test's stack or to the
    // worksheet's vector.
    void DisposeBlock() override { disposed = true; }

    Rect rect;
    bool connector;
    bool border = false;
    bool transparentLook = false;
    int16_t just = 0;
    int looks = 0;
    // The order of calls matters to the tests: false when a box opens on the block, then true when
    // an empty text deletes it.
    std::vector<bool> disconnects;
    std::string taken;
    bool disposed = false;
};

class Pane : public CBureaucrat {
public:
    Boolean BecomeGopher(Boolean becoming) override {
        // Counts just the calls that make the pane the gopher, not those that take the role away.
        if (becoming) ++becameGopher;
        return true;
    }
    void DoCommand(int32_t c) override { commands.push_back(c); }
    void Notify(CTask* task) override {
        // The pane owns the latest task. Being told of the same task again must not dispose it,
        // while a null task disposes the held one and leaves none.
        if (last != nullptr && last != task) last->Dispose();
        last = task;
    }
    // As a document does: the task before goes, also when none comes after it.
    void NotifyClean(CTask* task) override {
        ++cleans;
        Notify(task);
    }
    int becameGopher = 0;
    int cleans = 0;
    std::vector<int32_t> commands;
    CTask* last = nullptr;
};

class FakeWorksheet : public TextBoxWorksheet {
public:
    TextBoxBlock* NewTextBlock(const Rect* bounds) override {
        made = *bounds;
        // Held by pointer, so the address returned here stays valid when the vector grows.
        blocks.push_back(std::make_unique<FakeBlock>(*bounds));
        return blocks.back().get();
    }
    void GetTextSettings(TextBoxSettings* s) override { *s = settings; }
    CDocument* OwnerDocument() override { return nullptr; }
    CBureaucrat* WorksheetPane() override { return pane; }
    void UnselectAll() override { ++unselects; }
    void GiveSettingsDocument(CTask*) override { ++settingsGiven; }
    void RememberTextFormat(const TextBoxSettings& s) override { remembered.push_back(s.size); }
    // The argument is unsigned, so bytes above 127 do not reach isalnum as negative values, which
    // would be undefined.
    Boolean SymbolChar(unsigned char c) override { return std::isalnum(c) || c == '_'; }

    TextBoxSettings settings;
    Rect made{};
    std::vector<std::unique_ptr<FakeBlock>> blocks;
    CBureaucrat* pane = nullptr;
    int unselects = 0;
    int settingsGiven = 0;
    std::vector<int16_t> remembered;
};

class TextEdBox : public viewtest::HeadlessWindow {
protected:
    void SetUp() override {
        // Opened first and closed last, so the program's resources are there for the whole life of
        // the window, the pane and the clipboard.
        program = OpenResFileAtPath(testsupport::ProgramResourcePath(), 1);
        ASSERT_GT(program, 0);
        HeadlessWindow::SetUp();
        pane = new Pane;
        pane->IBureaucrat(nullptr);
        sheet.pane = pane;
        clipboard = new CClipboard;
        clipboard->IClipboard(nullptr, false);
        gClipboard = clipboard;
        // The scrap and the alert log outlive a single test; emptying them keeps leftovers of an
        // earlier test out of the checks.
        ZeroScrap();
        dialogs::ClearAlertLog();
    }
    void TearDown() override {
        // The pane's Notify disposes a task when the next one comes, so the last one is still held
        // and has to go here.
        if (pane->last != nullptr) pane->last->Dispose();
        pane->Dispose();
        clipboard->Dispose();
        // These globals would otherwise point at the disposed clipboard when the next test starts.
        gClipboard = nullptr;
        gClipboardDirector = nullptr;
        ResetShellForStyledText();
        CAbstractText::cFirstTaskIndex = 0;
        HeadlessWindow::TearDown();
        CloseResFile(program);
    }
    // With a null block the box asks the worksheet for a new one; otherwise it edits the block
    // given.
    CTextEdBox* NewBox(TextBoxBlock* block, Rect bounds = {100, 100, 110, 110}) {
        auto* box = new CTextEdBox;
        box->ITextEdBox(root, pane, &sheet, block, bounds, true);
        return box;
    }
    static void Key(CTextEdBox* b, unsigned char c, Byte keyCode = 0) {
        // Goes straight to the box without the event queue. The character is passed as an argument
        // and not set in the record.
        EventRecord ev{};
        ev.what = keyDown;
        b->DoKeyDown(c, keyCode, &ev);
    }
    static std::string Text(CTextEdBox* b) {
        return std::string(*b->GetTextHandle(), static_cast<size_t>(b->GetLength()));
    }
    static void Close(CTextEdBox* box) {
        // The border is fetched from the box beforehand, as disposing it takes the box along.
        CTextBorder* border = box->textBorder;
        border->Dispose();   // the box goes with its border
    }

    int16_t program = -1;
    Pane* pane = nullptr;
    FakeWorksheet sheet;
    CClipboard* clipboard = nullptr;
};

TEST_F(TextEdBox, ANewBoxEndsAtTheClickPointAsTheTextIsJustified) {
    struct Case {
        const char* what;
        int16_t just;
        int shift;   // of the 10-pixel-wide click rectangle
    };
    const Case cases[] = {{"left", 0, 0}, {"centred", 1, -4}, {"right", -1, -9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sheet.settings.justification = c.just;
        sheet.settings.size = 12;
        CTextEdBox* box = NewBox(nullptr, Rect{100, 100, 110, 140});
        // The box is 40 wide and the click is at 100. Left-justified it starts at 100; centred it
        // starts at 81, with its middle at 101; right-justified it starts at 61 and ends at 101.
        EXPECT_EQ(sheet.made.left, 100 + (c.just == 0 ? 0 : c.just == 1 ? -19 : -39));
        EXPECT_EQ(sheet.made.right - sheet.made.left, 40);
        // The click rectangle is only 10 high, too little for a line at size 12, so the box must
        // have grown.
        EXPECT_GT(sheet.made.bottom - sheet.made.top, 10);   // a line of the font
        EXPECT_EQ(box->GetAlignCmd(), box->GetAlignCmdFromTE(c.just));
        EXPECT_EQ(gGopher, box);
        Close(box);
    }
}

TEST_F(TextEdBox, EndingCommitsTheTextAndTheLookIntoTheBlock) {
    sheet.settings.size = 14;
    CTextEdBox* box = NewBox(nullptr);
    FakeBlock* block = sheet.blocks.back().get();
    for (char c : std::string("Hi\rthere")) Key(box, static_cast<unsigned char>(c));
    EXPECT_EQ(Text(box), "Hi\rthere");   // Return starts a new line in a text block
    // Command 42 centres the text, which the block receives as justification 1 when editing ends.
    box->DoCommand(42);
    EXPECT_EQ(box->EndEditing(), block);
    EXPECT_EQ(block->taken, "Hi\rthere");
    EXPECT_EQ(block->just, 1);
    EXPECT_FALSE(block->disposed);
    // The size came from the worksheet's settings and goes back to it as the format to remember.
    EXPECT_EQ(sheet.remembered, std::vector<int16_t>{14});
    Close(box);
}

TEST_F(TextEdBox, AnEmptyTextDeletesItsBlock) {
    FakeBlock existing(Rect{50, 50, 70, 120});
    CTextEdBox* box = NewBox(&existing);
    EXPECT_EQ(existing.disconnects, std::vector<bool>{false});   // opened
    // A null answer tells the caller that no block is left to select or draw.
    EXPECT_EQ(box->EndEditing(), nullptr);
    EXPECT_TRUE(existing.disposed);
    EXPECT_EQ(existing.disconnects, (std::vector<bool>{false, true}));
    EXPECT_EQ(box->textBlock, nullptr);
    Close(box);
}

TEST_F(TextEdBox, EnterEndsTheEditingThroughTheWorksheet) {
    CTextEdBox* box = NewBox(nullptr);
    Key(box, 'a');
    // Character 3 is the Enter key, as opposed to Return, which is 13.
    Key(box, 3);
    EXPECT_EQ(pane->becameGopher, 1);
    EXPECT_EQ(sheet.unselects, 1);
    Close(box);
}

TEST_F(TextEdBox, AConnectorNameTakesOnlySymbolCharacters) {
    FakeBlock connector(Rect{50, 50, 70, 120}, true);
    CTextEdBox* box = NewBox(&connector);
    EXPECT_TRUE(box->isConnectorText);
    for (char c : std::string("in_1")) Key(box, static_cast<unsigned char>(c));
    for (unsigned char bad : {' ', '-', '\t'}) {
        SCOPED_TRACE(static_cast<int>(bad));
        // Cleared for each character, so a log of one entry means one alert for this key alone.
        dialogs::ClearAlertLog();
        Key(box, bad);
        ASSERT_EQ(dialogs::AlertLog().size(), 1u);
        EXPECT_EQ(dialogs::AlertLog()[0].alert.alertID, kBadConnectorCharAlert);
        EXPECT_EQ(Text(box), "in_1");
    }
    // Editing keys are not measured against SymbolChar. Backspace turns "in_1" into "in_", the
    // arrow moves before the underscore, and the x goes in there: "inx_".
    Key(box, 8);                 // backspace
    Key(box, 0x1C, 0x7B);        // left arrow
    Key(box, 'x');
    EXPECT_EQ(Text(box), "inx_");
    Key(box, 13);                // Return ends a name
    EXPECT_EQ(pane->becameGopher, 1);
    Close(box);
}

TEST_F(TextEdBox, BorderAndTransparencyAreUndoableCommands) {
    CTextEdBox* box = NewBox(nullptr);
    EXPECT_FALSE(box->hasBorder);
    box->DoCommand(kCmdTextBorder);
    EXPECT_TRUE(box->hasBorder);
    EXPECT_EQ(sheet.settingsGiven, 1);
    ASSERT_NE(pane->last, nullptr);
    // The name index tells the tasks apart: 11 for the border, 45 for the transparency.
    EXPECT_EQ(pane->last->GetNameIndex(), 11);
    pane->last->Undo();
    EXPECT_FALSE(box->hasBorder);
    // The border task is disposed when this command's task reaches the pane, so pane->last has to
    // be read anew.
    box->DoCommand(kCmdTextTransparent);
    EXPECT_TRUE(box->transparent);
    EXPECT_EQ(pane->last->GetNameIndex(), 45);
    box->EndEditing();
    EXPECT_TRUE(sheet.blocks.back()->transparentLook);
    Close(box);
}

TEST_F(TextEdBox, BlocksOnTheClipboardArePastedByTheWorksheet) {
    CTextEdBox* box = NewBox(nullptr);
    ZeroScrap();
    // Both kinds are on the scrap, and the blocks win: the paste command goes on to the
    // worksheet's pane and the box stays empty.
    PutScrap(4, 'KV3B', "blks");
    PutScrap(4, 'TEXT', "text");
    box->DoCommand(20);
    EXPECT_EQ(pane->commands, std::vector<int32_t>{20});
    EXPECT_EQ(Text(box), "");
    ZeroScrap();
    PutScrap(4, 'TEXT', "text");
    box->DoCommand(20);
    EXPECT_EQ(Text(box), "text");
    Close(box);
}

TEST_F(TextEdBox, TheBorderFitsTheWidestLine) {
    // Typed into a wide box, the text keeps its lines; fitted, the box narrows to them.
    CTextEdBox* box = NewBox(nullptr, Rect{100, 100, 110, 400});
    for (char c : std::string("short\ra much longer line")) Key(box, static_cast<unsigned char>(c));
    LongRect interior;
    box->textBorder->GetInterior(&interior);
    // The box began 300 wide, so it is still far wider than its text before the fitting.
    EXPECT_GT(interior.right - interior.left, 250);
    box->FitToText();
    box->textBorder->GetInterior(&interior);
    // TextWidth measures in the font of the current port, so the box has to be made current first.
    // The 18 is the number of characters in the longer line.
    box->Prepare();
    const int16_t widest = TextWidth("a much longer line", 0, 18);
    EXPECT_GE(interior.right - interior.left, widest);
    // Up to 8 pixels of slack are allowed; more would mean that the box kept some of its old
    // width.
    EXPECT_LE(interior.right - interior.left, widest + 8);
    Close(box);
}

}  // namespace
