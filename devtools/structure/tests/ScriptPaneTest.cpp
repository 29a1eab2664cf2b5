// The block source pane: find and replace with their shared settings, go to line, the
// keys it adds to the editor, automatic indentation, the line box, the include file it can
// show, and a compile error put before the author.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "devtools/driver/Compile.h"
#include "devtools/driver/IncludeFiles.h"
#include "devtools/structure/CBreakPointMargin.h"
#include "devtools/structure/CScriptPane.h"
#include "devtools/structure/tests/StructurePaneTestSupport.h"
#include "framework/controls/CScrollBar.h"
#include "framework/fastedit/CFastTask.h"
#include "framework/fastedit/CScrptScrollP.h"
#include "framework/text/CEditText.h"
#include "framework/text/ShellForText.h"
#include "toolbox/sound/Sound.h"

namespace {

using panetest::HandleOf;

// The find and go-to dialogs, confirmed with what the test set.
class ScriptedDialogs : public ShellForText {
public:
    // The strings are not asked for here. A test puts them in place with SetFind, as if they had
    // been typed into the dialog.
    bool RunFindDialog() override { return findConfirmed; }
    bool RunGotoDialog(int32_t* line) override {
        *line = gotoLine;
        // The go-to dialog is always confirmed, so a bad line number has to be turned down by the
        // pane.
        return true;
    }
    bool findConfirmed = true;
    int32_t gotoLine = 0;
};

// Writes both strings with their length in front, as the search reads them. Leaving out `replace`
// sets its length to 0, which drops the text of an earlier call.
void SetFind(const char* find, const char* replace = "") {
    gFindString[0] = static_cast<unsigned char>(std::strlen(find));
    std::memcpy(gFindString + 1, find, gFindString[0]);
    gReplaceString[0] = static_cast<unsigned char>(std::strlen(replace));
    std::memcpy(gReplaceString + 1, replace, gReplaceString[0]);
}

class ScriptPane : public panetest::PaneFixture {
protected:
    void SetUp() override {
        PaneFixture::SetUp();
        SetShellForText(dialogs);
        // Wrap-around and whole words are settings of the whole program, not of a pane, so they
        // are saved here and restored in TearDown.
        savedWrap = gWrapAround;
        savedWords = gMatchWords;
    }
    void TearDown() override {
        // `dialogs` is a member of the fixture and dies with it, so the program must stop using it
        // before then.
        ResetShellForText();
        gWrapAround = savedWrap;
        gMatchWords = savedWords;
        PaneFixture::TearDown();
    }
    CScriptPane* NewPane(const std::string& text) {
        // Frees the source of the previous pane, since a test may make several. The change counter
        // is cleared after the pane is set up, so that loading the text does not count as an edit.
        if (host.source != nullptr) DisposeHandle(host.source);
        host.source = HandleOf(text);
        auto* pane = new CScriptPane;
        pane->IScriptPane(0, 0, 380, 280, &host, nullptr, nullptr);
        host.sourceChanged = 0;
        return pane;
    }
    static std::string Text(CScriptPane* pane) {
        return std::string(reinterpret_cast<const char*>(pane->Text()), pane->textLength);
    }
    static std::string Selected(CScriptPane* pane) {
        // The selection runs up to but not including selEnd, so an empty one gives an empty
        // string.
        return std::string(reinterpret_cast<const char*>(pane->Text()) + pane->selStart,
                           pane->selEnd - pane->selStart);
    }
    static void Key(CScriptPane* pane, unsigned char c, Byte keyCode = 0, int16_t modifiers = 0) {
        EventRecord e{};
        e.what = keyDown;
        e.modifiers = modifiers;
        pane->DoKeyDown(c, keyCode, &e);
        // Typed characters are gathered in the chore's buffer first. Flushing it puts them into
        // the text, so a test can check the result straight after the key.
        pane->chore->FlushBuffer();
    }

    ScriptedDialogs dialogs;
    Boolean savedWrap = true;
    Boolean savedWords = false;
};

TEST_F(ScriptPane, SitsInItsScrollPaneRightOfTheMarginWithRoomForTheLineBox) {
    CScriptPane* pane = NewPane("on simulate\r{\r}\r");
    ASSERT_TRUE(member(pane->itsScroll, CScrptScrollP));
    EXPECT_EQ(pane->itsScroll->panorama, pane);
    // The code pane lies inside the margin pane, shifted right by the margin's width and narrower
    // by the same amount.
    EXPECT_EQ(pane->enclosure, pane->itsMargin);
    EXPECT_EQ(pane->horizEncl, kSourceMarginWidth) << "the code starts after the margin's gap";
    EXPECT_EQ(pane->width, pane->itsMargin->width - kSourceMarginWidth);
    // The bar is used on the next line, so the test stops here if there is none.
    ASSERT_NE(pane->itsScroll->horizBar, nullptr);
    EXPECT_EQ(pane->itsScroll->horizBar->horizEncl, kLineIndicatorWidth) << "the bar starts right of the line box";
    EXPECT_NE(pane->itsScroll->vertBar, nullptr);
    EXPECT_NE(pane->itsScroll->sizeBox, nullptr);
    EXPECT_EQ(Text(pane), "on simulate\r{\r}\r") << "the block's source is shown";
}

TEST_F(ScriptPane, FindsWithAndWithoutWholeWordsAndWrapsAround) {
    struct Case { const char* text; const char* find; bool words; bool wrap; int32_t from; int32_t found; };
    // In the first case "sum" also begins "summary", but a letter follows it there, so whole words
    // skips to 13. In the fourth the search starts at 1, past the start of "SUM", and finds "Sum"
    // at 6. A `found` of -1 means no match.
    const Case cases[] = {
        {"summary = 1; sum = 2;", "sum", true, false, 0, 13},
        {"summary = 1; sum = 2;", "sum", false, false, 0, 0},
        {"x = sum_total;", "sum", true, false, 0, 4},   // "_" is neither letter nor digit
        {"SUM = Sum;", "sum", false, false, 1, 6},       // case does not matter
        {"sum = 1; x = 2;", "sum", false, true, 5, 0},   // wraps to the top
        {"sum = 1; x = 2;", "sum", false, false, 5, -1},
        {"sum", "sum", true, false, 0, 0},               // start and end of text are boundaries
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " / " << c.find << " words " << c.words);
        CScriptPane* pane = NewPane(c.text);
        SetFind(c.find);
        gMatchWords = c.words;
        gWrapAround = c.wrap;
        pane->SetSelect(c.from, c.from);
        EXPECT_EQ(pane->FindString(), c.found >= 0);
        if (c.found >= 0) {
            EXPECT_EQ(pane->selStart, c.found);
            // Each text searched for is three characters long, and the match ends up selected.
            EXPECT_EQ(pane->selEnd, c.found + 3);
        }
        // Disposing of the scroll pane takes the whole source pane out of the window before the
        // next case makes its own.
        pane->itsScroll->Dispose();
    }
}

TEST_F(ScriptPane, FindAgainWithoutAnotherMatchBeepsAndKeepsTheSelection) {
    CScriptPane* pane = NewPane("a sum b\rc sum d\r");
    // The first line takes 8 characters with its return, so the two matches lie at 2 and at 8 + 2
    // = 10.
    SetFind("sum");
    gWrapAround = false;
    gMatchWords = false;
    pane->SetSelect(0, 0);
    pane->DoCommand(cmdFindAgain);
    EXPECT_EQ(pane->selStart, 2);
    pane->DoCommand(cmdFindAgain);
    EXPECT_EQ(pane->selStart, 10);
    // The beep counter runs on through the program, so differences are compared and not totals.
    const int32_t beeps = SysBeepCount();
    pane->DoCommand(cmdFindAgain);
    EXPECT_EQ(SysBeepCount(), beeps + 1);
    EXPECT_EQ(pane->selStart, 10);
    EXPECT_EQ(pane->selEnd, 13);
    // The key works without an event record, and with no further match it beeps like the command.
    pane->DoKeyDown(0, 0x63, nullptr);   // F3 is find again
    EXPECT_EQ(SysBeepCount(), beeps + 2);

    // The selection is still the "sum" at 10, because the failed searches left it alone.
    pane->DoCommand(cmdEnterSelection);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(gFindString + 1), gFindString[0]), "sum");
    dialogs.findConfirmed = true;
    // Replaces the string just entered, so the confirmed dialog looks for something new. The first
    // "c" opens the second line, at 8.
    SetFind("c");
    pane->SetSelect(0, 0);
    pane->DoCommand(cmdFind);
    EXPECT_EQ(pane->selStart, 8) << "a confirmed find dialog searches";
}

TEST_F(ScriptPane, ASingleReplaceIsUndoableAndReplaceAllIsNot) {
    CScriptPane* pane = NewPane("x = old + old;\rold\r");
    SetFind("old", "new");
    gMatchWords = true;
    // The first "old" is selected by hand, as the replace command works on the selection.
    pane->SetSelect(4, 7);
    pane->DoCommand(cmdReplace);
    EXPECT_EQ(Text(pane), "x = new + old;\rold\r");
    EXPECT_GT(host.sourceChanged, 0);
    ASSERT_NE(doc->last, nullptr);
    ASSERT_TRUE(member(doc->last, CFastTask));
    EXPECT_EQ(static_cast<CFastTask*>(doc->last)->nameIndex, kTaskReplace);
    // One task does both directions: the first Undo brings the old text back, the next one puts
    // the replacement in again.
    doc->last->Undo();
    EXPECT_EQ(Text(pane), "x = old + old;\rold\r");
    doc->last->Undo();   // redo
    EXPECT_EQ(Text(pane), "x = new + old;\rold\r");

    pane->DoCommand(cmdFindAgain);
    EXPECT_EQ(pane->selStart, 10);
    pane->DoCommand(cmdReplaceAndFind);   // that one becomes "new", and the last is found
    EXPECT_EQ(Text(pane), "x = new + new;\rold\r");
    EXPECT_EQ(Selected(pane), "old");
    // The first line has 14 characters and a return, so the last "old" starts at 15.
    EXPECT_EQ(pane->selStart, 15);

    // Both matches lie before the selection at 15, so replace all has to cover the text ahead of
    // the caret too. Removing "new" twice leaves two spaces after the equals sign and one before
    // the semicolon.
    SetFind("new", "");
    gWrapAround = true;
    pane->DoCommand(cmdReplaceAll);
    EXPECT_EQ(Text(pane), "x =  + ;\rold\r");
    EXPECT_EQ(doc->last, nullptr) << "replace all cannot be undone";
    EXPECT_TRUE(gWrapAround) << "wrap-around comes back";
}

TEST_F(ScriptPane, AReadOnlyTextIsSearchedButNeverReplacedIn) {
    CScriptPane* pane = NewPane("x = old + old;\r");
    // Locked after the text is loaded. The finding commands must go on working, while the three
    // replacing ones must beep and change nothing.
    pane->editable = false;
    SetFind("old", "new");
    pane->SetSelect(0, 0);
    pane->DoCommand(cmdFindAgain);
    EXPECT_EQ(Selected(pane), "old");
    for (const int32_t command : {cmdReplace, cmdReplaceAndFind, cmdReplaceAll}) {
        SCOPED_TRACE(command);
        const int32_t beeps = SysBeepCount();
        pane->DoCommand(command);
        EXPECT_EQ(Text(pane), "x = old + old;\r");
        EXPECT_EQ(SysBeepCount(), beeps + 1);
    }
    // The set collects whatever was enabled earlier, so it is emptied to show this one update
    // alone.
    bar->enabled.clear();
    pane->UpdateMenus();
    for (const int32_t command : {cmdFind, cmdFindAgain, cmdEnterSelection}) EXPECT_TRUE(bar->enabled.count(command)) << command;
    for (const int32_t command : {cmdReplace, cmdReplaceAndFind, cmdReplaceAll}) EXPECT_FALSE(bar->enabled.count(command)) << command;
}

TEST_F(ScriptPane, GoToLineMovesTheCaretOrBeeps) {
    CScriptPane* pane = NewPane("one\rtwo\rthree\r");
    struct Case { int32_t line; int32_t caret; };
    const Case cases[] = {{2, 4}, {3, 8}, {0, -1}, {5, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Position 1 is the start of no line, so a refused jump that moved the caret would be
        // noticed.
        pane->SetSelect(1, 1);
        dialogs.gotoLine = c.line;
        const int32_t beeps = SysBeepCount();
        pane->DoCommand(cmdGoToLine);
        EXPECT_EQ(pane->selStart, c.caret < 0 ? 1 : c.caret);
        EXPECT_EQ(SysBeepCount(), beeps + (c.caret < 0 ? 1 : 0));
    }
}

TEST_F(ScriptPane, KeysThatEditMarkTheSourceAndTheWindowsKeysCutCopyAndPaste) {
    CScriptPane* pane = NewPane("alpha beta\r");
    struct Case { unsigned char c; Byte keyCode; bool marks; };
    // Moving the caret and Enter leave the source unmarked. Only the last two keys edit the text.
    const Case keys[] = {
        {kCharLeft, 0, false}, {kCharDown, 0, false}, {0, kKeyHome, false}, {0, kKeyPageDown, false},
        {3, 0, false},   // Enter
        {'x', 0, true},  {kCharBackspace, 0, true},
    };
    for (const Case& k : keys) {
        SCOPED_TRACE(testing::Message() << "char " << int(k.c) << " key " << int(k.keyCode));
        host.sourceChanged = 0;
        Key(pane, k.c, k.keyCode);
        EXPECT_EQ(host.sourceChanged > 0, k.marks);
    }
    // The letter and Backspace have been at work, so the text is loaded afresh to make the
    // positions below hold.
    pane->SetTextHandle(host.source);
    const std::string before = Text(pane);
    Key(pane, 27, 0x35);   // Escape does nothing
    EXPECT_EQ(Text(pane), before);

    pane->SetSelect(0, 5);
    // This copies "alpha". The cut that follows must replace it, which the later paste shows by
    // bringing back "beta".
    Key(pane, 0, kKeyHelp, kControlKey);   // Control-Insert copies
    EXPECT_EQ(Text(pane), before);
    pane->SetSelect(6, 10);
    Key(pane, 0, kKeyForwardDelete, kShiftKey);   // Shift-Delete cuts
    EXPECT_EQ(Text(pane), "alpha \r");
    pane->SetSelect(6, 6);
    Key(pane, 0, kKeyHelp, kShiftKey);   // Shift-Insert pastes what was cut
    EXPECT_EQ(Text(pane), "alpha beta\r");

    Key(pane, 's', 0, kCmdKey);
    // The key must reach the document and must not be typed as well, which is why the text is
    // compared again.
    ASSERT_FALSE(doc->keys.empty()) << "command keys go to the document's menus";
    EXPECT_EQ(doc->keys.back(), 's');
    EXPECT_EQ(Text(pane), "alpha beta\r");
}

TEST_F(ScriptPane, ReturnRepeatsTheIndentationAndBackspaceTakesACrLfPairAsOne) {
    CScriptPane* pane = NewPane("{\r\t\tx = 1;\r}\r");
    // The brace, its return, two tabs and the six characters of the statement make 10. Return then
    // adds itself and two tabs, which puts the caret at 13.
    pane->SetSelect(10, 10);   // after "x = 1;"
    Key(pane, 13);
    EXPECT_EQ(Text(pane), "{\r\t\tx = 1;\r\t\t\r}\r");
    EXPECT_EQ(pane->selStart, 13);
    EXPECT_GT(host.sourceChanged, 0);

    CScriptPane* crlf = NewPane("a\r\nb");
    // The caret stands after the line feed. Removing one character would leave a lone return, but
    // the expected text has neither.
    crlf->SetSelect(3, 3);
    Key(crlf, kCharBackspace);
    EXPECT_EQ(Text(crlf), "ab");
}

// A window uncovered over the source (a dialog closed) is drawn pane by pane; a grey pane
// drawn before the source leaves the port's background grey.
TEST_F(ScriptPane, TheSourceIsDrawnOnWhiteWhateverBackgroundThePortWasLeftWith) {
    CScriptPane* pane = NewPane("one\rtwo\r");
    root->Prepare();
    Rect all = window->portRect;
    // A first full draw brings the window into its normal state. The grey is set only afterwards,
    // so it is what the single Draw below finds.
    pane->itsScroll->DrawAll(&all);
    // The port must be set to this pane before its background colour is changed and the pane is
    // drawn.
    pane->Prepare();
    const RGBColor grey{0xD4D4, 0xD0D0, 0xC8C8};
    RGBBackColor(&grey);
    LongRect f{};
    pane->GetFrame(&f);
    Rect area{static_cast<int16_t>(f.top), static_cast<int16_t>(f.left), static_cast<int16_t>(f.bottom),
              static_cast<int16_t>(f.right)};
    pane->Draw(&area);
    // The sample points are placed by the scroll pane's frame, the part that can be seen, and not
    // by the text's own frame. Both miss the letters, so they show the background alone.
    LongRect shown{};
    pane->itsScroll->GetFrame(&shown);
    // Right of the first line's text, and below the last line.
    for (const Point at : {Point{static_cast<int16_t>(shown.top + 6), static_cast<int16_t>(shown.right - 40)},
                           Point{static_cast<int16_t>(shown.top + 100), static_cast<int16_t>(shown.right - 40)}})
        EXPECT_EQ(Pixel(at.h, at.v), 0xFFFFFFu) << at.h << "," << at.v;
}

TEST_F(ScriptPane, TheLineBoxIsRedrawnOnlyWhenTheCaretChangesLine) {
    std::string text;
    for (int i = 1; i <= 12; ++i) text += "line " + std::to_string(i) + "\r";
    CScriptPane* pane = NewPane(text);
    root->Prepare();
    Rect all = window->portRect;
    pane->itsScroll->DrawAll(&all);
    LongRect f{};
    pane->itsScroll->GetFrame(&f);
    // The line box lies at the bottom left, in the strip of the horizontal bar, so the bar's
    // height gives its top.
    const int boxTop = f.bottom - pane->itsScroll->horizBar->height + 1;
    // Collects the pixels inside the box, leaving out its border, so that two states can be
    // compared without knowing the font.
    auto boxPixels = [&] {
        std::vector<uint32_t> p;
        for (int v = boxTop; v < f.bottom - 1; ++v)
            for (int h = f.left + 1; h < f.left + kLineIndicatorWidth; ++h) p.push_back(Pixel(h, v));
        return p;
    };
    pane->SetSelect(pane->LineStart(8), pane->LineStart(8));
    pane->DoCaret();
    EXPECT_EQ(pane->lineShown, 9);
    const auto nine = boxPixels();
    pane->SetSelect(pane->LineStart(9), pane->LineStart(9));
    pane->DoCaret();
    EXPECT_EQ(pane->lineShown, 10);
    const auto ten = boxPixels();
    EXPECT_NE(nine, ten) << "the box shows the new line";
    // Scribble over the box: moving within line 10 leaves it alone.
    pane->itsScroll->Prepare();
    const Rect box{static_cast<int16_t>(boxTop), static_cast<int16_t>(f.left + 1), static_cast<int16_t>(f.bottom - 1),
                   static_cast<int16_t>(f.left + kLineIndicatorWidth)};
    // The paint serves as a marker: any redraw of the box would wipe it out.
    PaintRect(&box);
    const auto painted = boxPixels();
    pane->SetSelect(pane->LineStart(9) + 3, pane->LineStart(9) + 3);
    pane->DoCaret();
    EXPECT_EQ(boxPixels(), painted);
    pane->SetSelect(pane->LineStart(10), pane->LineStart(10));
    pane->DoCaret();
    EXPECT_NE(boxPixels(), painted);
}

TEST_F(ScriptPane, ACompileErrorPutsTheCaretOnItsLineInTheMiddleOfTheView) {
    std::string text;
    for (int i = 0; i < 60; ++i) text += "INTEGER v" + std::to_string(i) + ";\r";
    text += "on simulate { v1 = ; }\r";
    CScriptPane* pane = NewPane(text);
    vorl::BlockSource src;
    // The source points into the pane's own text and copies nothing, so the text must not change
    // until the compile is over.
    src.text = pane->Text();
    src.size = pane->textLength;
    vorl::CompiledBlock block;
    vorl::CompileErrorReport report;
    // A result of 1 is the failure this test needs. Without it the report would hold no error to
    // show.
    ASSERT_EQ(vorl::Compile(src, block, &report), 1);
    EXPECT_FALSE(report.message.empty()) << "the error is said in words";
    pane->ShowCompileError(report);
    EXPECT_EQ(pane->FindLine(pane->selStart), 60) << "the caret is on the line of the error";
    int16_t hSpan, vSpan;
    pane->GetFrameSpan(&hSpan, &vSpan);
    // Half the visible lines stay above the error: with 20 in view the top line would be 60 - 10 =
    // 50.
    EXPECT_EQ(pane->position.v, 60 - vSpan / 2);
    // The block is disposed of even though its compile failed.
    block.Dispose();
}

TEST_F(ScriptPane, ShowsAnIncludeFileUnscrambledOrSaysItCannot) {
    testsupport::TempFolder folder("script-include");
    // The folder is a setting of the whole program, so it is kept and put back at the end.
    const std::string saved = vorl::gExtensionsFolder;
    vorl::gExtensionsFolder = folder.Path();
    const std::string shown = "REAL shared;";
    Handle scrambled = HandleOf(shown);
    // Scrambles the bytes in place, so the handle then holds what the file should contain.
    vorl::EncodeInclData(scrambled);
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the pane opens it.
    std::ofstream(folder.Path() + "/lib.hc", std::ios::binary).write(*scrambled, GetHandleSize(scrambled));
    DisposeHandle(scrambled);

    CScriptPane* pane = NewPane("");
    // The name starts with its length, 6. The literal is split after the escape because a
    // following letter from a to f, as in "absent.h", would be read as part of the number.
    pane->UpdateDisplay(reinterpret_cast<ConstStr255Param>("\x06" "lib.hc"));
    // The pane shows the plain text with two returns added at its end.
    EXPECT_EQ(Text(pane), shown + "\r\r");
    EXPECT_TRUE(dialogs::AlertLog().empty());
    pane->UpdateDisplay(reinterpret_cast<ConstStr255Param>("\x08" "absent.h"));
    // The missing file must cause exactly one alert, and the successful load before it none.
    ASSERT_EQ(dialogs::AlertLog().size(), 1u);
    EXPECT_EQ(dialogs::AlertLog().back().alert.alertID, kIncludeUnreadableAlert);
    EXPECT_EQ(Text(pane), shown + "\r\r") << "the shown text stays";
    vorl::gExtensionsFolder = saved;
}

TEST_F(ScriptPane, ReloadsTheBlockSourceOnlyWhenItChanged) {
    CScriptPane* pane = NewPane("old source");
    // A null name asks for the block's own source and not for an include file.
    pane->UpdateDisplay(nullptr);
    EXPECT_EQ(Text(pane), "old source");
    DisposeHandle(host.source);
    host.source = HandleOf("new source");
    pane->UpdateDisplay(nullptr);
    // The handle is another one with other text, yet the pane goes by the change count and keeps
    // what it has.
    EXPECT_EQ(Text(pane), "old source") << "same change count";
    // Raising the count is the signal that makes the next update read the host's source again.
    host.sourceCount = 2;
    pane->UpdateDisplay(nullptr);
    EXPECT_EQ(Text(pane), "new source");
}

}  // namespace
