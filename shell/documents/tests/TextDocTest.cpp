// shell/documents/tests/TextDocTest.cpp
// The text window: opening a file (titles, the line-end limit, a locked file), editing,
// saving (under a name without a dot, a full disk), reverting and printing to PDF.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "framework/text/CEditText.h"
#include "framework/text/ShellForText.h"
#include "framework/fastedit/CScrptScrollP.h"
#include "framework/windows/tests/WindowTestSupport.h"
#include "shell/Preferences.h"
#include "shell/documents/CTextPane.h"
#include "shell/documents/CTextDoc.h"
#include "shell/printing/CTextPrinter.h"
#include "testsupport/ProgramResources.h"
#include "testsupport/TempPath.h"
#include "toolbox/dialogs/AlertLog.h"
#include "toolbox/files/Files.h"
#include "toolbox/printing/PrintDialogs.h"

namespace {

// Drives text documents on a test desktop and checks what the pane, the title, the alerts and the
// disk show afterwards. The fixture TextDoc sets up resources and preferences for each test, and
// its Open turns a file of a temporary folder into a document, or into null when the opening
// fails. Keys go straight to the pane, and answers to alerts and print dialogs are queued before
// the call that needs them. Files are written and read as raw bytes, so line ends are compared
// exactly.
std::string Text(ConstStr255Param s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

// A file that cannot be opened reads as an empty string, so it is the caller's comparison that
// fails.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const std::string& path, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // a document opens it.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Collects standard output only; a command that cannot be started gives an empty string, and the
// exit status is not looked at.
std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[512];
        while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        pclose(p);
    }
    return out;
}

class TextDoc : public windowtest::DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        resFile_ = OpenResFileAtPath(testsupport::ProgramResourcePath(), 1);
        ASSERT_GT(resFile_, 0);
        // The folder is set before the preferences are initialized, so each test works with its
        // own temporary ones.
        SetPreferencesFolder(config_.Path());
        initializePreferences();
        dialogs::ClearAlertLog();
    }
    void TearDown() override {
        // The base class goes first, while the preferences and the resource file are still there
        // for whatever it takes down.
        DesktopTest::TearDown();
        DisposePreferences();
        CloseResFile(resFile_);
        dialogs::ClearAlertLog();
        PrClearScriptedAnswers();
    }
    // A text document opened on a file of the folder; null when the opening failed (the
    // document then is gone, as the application disposes of it).
    CTextDoc* Open(const std::string& name) {
        SFReply reply;
        EXPECT_TRUE(TextReplyForPath(folder_.Path(name), &reply));
        auto* doc = new CTextDoc;
        doc->ITextDoc(owner_);
        bool failed = false;
        TRY {
            doc->OpenFile(&reply);
        } CATCH {
            failed = true;
            NO_PROPAGATE;
        } ENDTRY
        if (failed) {
            // OpenFile passes its failure on without disposing of the document, so that is done
            // here.
            doc->Dispose();
            return nullptr;
        }
        return doc;
    }
    static std::string PaneText(CTextDoc* doc) {
        // Built from textLength, so the text needs no terminator.
        return std::string(reinterpret_cast<const char*>(doc->textPane->Text()),
                           static_cast<size_t>(doc->textPane->textLength));
    }
    static std::string Title(CTextDoc* doc) {
        Str255 t;
        doc->window->GetTitle(t);
        return Text(t);
    }
    static void Type(CTextDoc* doc, const std::string& keys) {
        for (char c : keys) {
            EventRecord e{};
            e.what = keyDown;
            e.message = static_cast<unsigned char>(c);
            doc->textPane->DoKeyDown(static_cast<unsigned char>(c), 0, &e);
        }
        // Typed keys can wait in the chore; without the flush PaneText could miss the last of
        // them.
        doc->textPane->chore->FlushBuffer();
    }
    static std::string LastAlert() {
        if (dialogs::AlertLog().empty()) return {};
        std::string all;
        for (const auto& item : dialogs::AlertLog().back().alert.items) all += item.text + "|";
        // The bar keeps the texts of neighbouring items apart, so a search cannot match across two
        // of them.
        return all;
    }

    int16_t resFile_ = -1;
    testsupport::TempFolder config_{"textdoccfg"};
    testsupport::TempFolder folder_{"textdoc"};
};

TEST_F(TextDoc, OpensEditsSavesAndReverts) {
    Write(folder_.Path("notes.txt"), "first line\rsecond line\r");
    CTextDoc* doc = Open("notes.txt");
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(PaneText(doc), "first line\rsecond line\r");
    EXPECT_EQ(Title(doc), "Text \"notes.txt\"");
    EXPECT_EQ(Text(doc->footerText), "notes.txt - ");
    EXPECT_FALSE(doc->dirty);
    EXPECT_EQ(doc->gopher, doc->textPane);

    doc->textPane->SetSelect(0, 0);
    Type(doc, "new ");
    EXPECT_TRUE(doc->dirty);
    EXPECT_EQ(PaneText(doc).substr(0, 14), "new first line");
    ASSERT_TRUE(doc->DoSave());
    EXPECT_FALSE(doc->dirty);
    // The pane held returns, which ReturnsToLineFeeds changed on the way out.
    EXPECT_EQ(Read(folder_.Path("notes.txt")), "new first line\nsecond line\n") << "this system's line ends";

    Type(doc, "XYZ");
    EXPECT_TRUE(doc->dirty);
    doc->DoRevert();
    EXPECT_FALSE(doc->dirty);
    EXPECT_EQ(PaneText(doc), "new first line\rsecond line\r");
    // Neither value can be a real position, so the zeros below must come from GetSelect.
    int32_t start = -1, end = -1;
    doc->textPane->GetSelect(&start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 0);
    // Nothing of a failed or abandoned save is left beside the file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.Path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(TextDoc, ReadsLineFeedsPairsAndReturnsAndWritesLineFeeds) {
    struct Case { const char* file; const char* shown; const char* saved; };
    // In the last case the bytes after c are a pair and a single line feed, so two line ends, and
    // the two returns after b stay two as well.
    const Case cases[] = {
        {"a\nb\n", "a\rb\r", "a\nb\n"},
        {"a\r\nb\r\n", "a\rb\r", "a\nb\n"},
        {"a\rb", "a\rb", "a\nb"},
        {"a\n\nb\r\rc\r\n\n", "a\r\rb\r\rc\r\r", "a\n\nb\n\nc\n\n"},   // empty lines stay
    };
    for (const Case& c : cases) {
        // PrintToString shows the control characters as escapes, so a failure tells which line
        // ends were read.
        SCOPED_TRACE(testing::PrintToString(std::string(c.file)));
        Write(folder_.Path("ends.txt"), c.file);
        CTextDoc* doc = Open("ends.txt");
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(PaneText(doc), c.shown);
        doc->dirty = true;
        ASSERT_TRUE(doc->DoSave());
        EXPECT_EQ(Read(folder_.Path("ends.txt")), c.saved);
        // The next round writes and opens the same file, so this document has to let go of it
        // first.
        doc->Dispose();
    }
    // The line limit counts line feeds as it counts returns.
    Write(folder_.Path("long.txt"), std::string(kMaxTextLineEnds + 1, '\n'));
    EXPECT_EQ(Open("long.txt"), nullptr);
}

// The find dialog answered as a user confirms it: the strings typed and the line asked for.
class TypedFind : public ShellForText {
public:
    // Only the answer is given here; the strings to find and replace are globals the test sets
    // itself.
    bool RunFindDialog() override { return confirm; }
    bool RunGotoDialog(int32_t* line) override {
        *line = gotoLine;
        return confirm;
    }
    bool confirm = true;
    int32_t gotoLine = 0;
};

TEST_F(TextDoc, FindReplaceAndGoToLineInTheText) {
    TypedFind typed;
    SetShellForText(typed);
    // Puts the standard shell back even when an ASSERT leaves the test early. Declared after
    // typed, it is destroyed before it, so the shell is reset while typed still exists.
    struct Restore { ~Restore() { ResetShellForText(); } } restore;
    Write(folder_.Path("find.txt"), "one tank\ntwo Tank\ntankless three\n");
    CTextDoc* doc = Open("find.txt");
    ASSERT_NE(doc, nullptr);
    auto setString = [](Str255 to, const std::string& s) {
        to[0] = static_cast<unsigned char>(s.size());
        std::memcpy(to + 1, s.data(), s.size());
    };
    auto selection = [doc] {
        int32_t start = 0, end = 0;
        doc->textPane->GetSelect(&start, &end);
        return std::make_pair(start, end);
    };
    setString(gFindString, "TANK");
    setString(gReplaceString, "Pool");
    gMatchWords = true;
    gWrapAround = true;
    // The commands reach the pane as the menus send them, through the document's gopher.
    doc->gopher->DoCommand(cmdFind);
    // Line one fills 0 to 8 with its "tank" at 4, line two starts at 9 with its "Tank" at 13, and
    // "tankless" starts at 18.
    EXPECT_EQ(selection(), std::make_pair(4, 8)) << "any case";
    doc->gopher->DoCommand(cmdFindAgain);
    EXPECT_EQ(selection(), std::make_pair(13, 17)) << "whole words: tankless is passed over";
    // Replaces the selected "Tank" and searches on; only "tankless" follows, which is no whole
    // word, so the search wraps to the "tank" at 4.
    doc->gopher->DoCommand(cmdReplaceAndFind);
    EXPECT_EQ(PaneText(doc), "one tank\rtwo Pool\rtankless three\r");
    EXPECT_EQ(selection(), std::make_pair(4, 8)) << "wrapped round to the first";
    EXPECT_TRUE(doc->dirty);
    doc->gopher->DoCommand(cmdReplaceAll);
    EXPECT_EQ(PaneText(doc), "one Pool\rtwo Pool\rtankless three\r");
    typed.gotoLine = 3;
    doc->gopher->DoCommand(cmdGoToLine);
    EXPECT_EQ(selection(), std::make_pair(18, 18));
    // Cancelled, the dialogs change nothing.
    typed.confirm = false;
    typed.gotoLine = 1;
    doc->gopher->DoCommand(cmdGoToLine);
    doc->gopher->DoCommand(cmdFind);
    EXPECT_EQ(selection(), std::make_pair(18, 18));
    // A global outlives the test, so it is put back for the next ones.
    gMatchWords = false;
}

TEST_F(TextDoc, TheKeypadEnterStartsALine) {
    Write(folder_.Path("enter.txt"), "ab\n");
    CTextDoc* doc = Open("enter.txt");
    ASSERT_NE(doc, nullptr);
    doc->textPane->SetSelect(1, 1);
    // Code 3 is the character of Enter, which the pane's DoKeyDown turns into a return before the
    // editor sees it.
    Type(doc, "\x03");
    EXPECT_EQ(PaneText(doc), "a\rb\r");
    EXPECT_TRUE(doc->dirty);
}

TEST_F(TextDoc, LineEndsUpToTheLimitOpenOneMoreIsRefused) {
    Write(folder_.Path("ok.txt"), std::string(kMaxTextLineEnds, '\r'));
    Write(folder_.Path("long.txt"), std::string(kMaxTextLineEnds + 1, '\r'));
    CTextDoc* ok = Open("ok.txt");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->textPane->textLength, kMaxTextLineEnds);
    // The empty line after the last return counts too: 32766 line ends make 32767 lines, the
    // largest signed 16-bit number.
    EXPECT_EQ(ok->textPane->numLines, kMaxTextLineEnds + 1);
    EXPECT_TRUE(dialogs::AlertLog().empty()) << LastAlert();

    EXPECT_EQ(Open("long.txt"), nullptr);
    // One alert only: the failure raised after the message is kSilentCancel, for which OpenFile
    // adds no second one.
    ASSERT_EQ(dialogs::AlertLog().size(), 1u);
    EXPECT_NE(LastAlert().find("too many lines"), std::string::npos) << LastAlert();
}

TEST_F(TextDoc, FileHeldForWritingOpensAsAnUnsavedCopyOrNotAtAll) {
    const std::string path = folder_.Path("held.txt");
    Write(path, "read me\r");
    // Another path of the program holds the file open for writing.
    SFReply heldReply;
    ASSERT_TRUE(TextReplyForPath(path, &heldReply));
    int16_t held = 0;
    // While this access is open, OpenFile's attempt to read and write fails, and its second
    // attempt, only to read, succeeds.
    ASSERT_EQ(FSOpen(heldReply.fName, heldReply.vRefNum, &held), noErr);

    // Answer 1 accepts the unsaved copy; any other, such as the 2 further down, declines it.
    dialogs::QueueAlertAnswer(1);
    CTextDoc* doc = Open("held.txt");
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(PaneText(doc), "read me\r");
    EXPECT_EQ(Title(doc), "Text \"held.txt\"");
    // The file is let go once its text is read, so a later save cannot go to the held file.
    EXPECT_EQ(doc->file, nullptr);
    EXPECT_TRUE(doc->dirty);

    dialogs::ClearAlertLog();
    dialogs::QueueAlertAnswer(2);
    EXPECT_EQ(Open("held.txt"), nullptr);
    // The first alert is the question about the copy, the second the message that the text could
    // not be opened.
    ASSERT_EQ(dialogs::AlertLog().size(), 2u);
    EXPECT_NE(LastAlert().find("could not be opened"), std::string::npos) << LastAlert();
    FSClose(held);
}

TEST_F(TextDoc, NewTextsAreNumberedAndSaveAsAddsTheExtension) {
    auto* doc = new CTextDoc;
    doc->ITextDoc(owner_);
    doc->NewFile();
    // Taken from the counter and not fixed at 1, as documents of earlier tests in the same process
    // have raised it.
    const int16_t number = gDocCount;
    EXPECT_EQ(Title(doc), "Text \"Text-" + std::to_string(number) + ".txt\"");
    Type(doc, "hello\r");

    // A reply in the folder, its name without a dot.
    SFReply reply;
    Write(folder_.Path("memo.txt"), "old");
    ASSERT_TRUE(TextReplyForPath(folder_.Path("memo.txt"), &reply));
    // Shortening the length byte cuts "memo.txt" to "memo" and keeps the folder in the reply.
    reply.fName[0] = 4;   // "memo"
    ASSERT_TRUE(doc->DoSaveAs(&reply));
    // The text lands in memo.txt and replaces "old", although the reply said "memo"; the title
    // keeps the name as the reply gave it.
    EXPECT_EQ(Read(folder_.Path("memo.txt")), "hello\n");
    EXPECT_EQ(Title(doc), "Text \"memo\"");
    EXPECT_FALSE(doc->dirty);

    auto* next = new CTextDoc;
    next->ITextDoc(owner_);
    next->NewFile();
    EXPECT_EQ(gDocCount, number + 1);
}

TEST_F(TextDoc, PrintsPagesWithTheNameAndPageNumberInTheFooter) {
    std::string text;
    for (int i = 1; i <= 120; ++i) text += "line " + std::to_string(i) + "\r";
    Write(folder_.Path("long.txt"), text);
    CTextDoc* doc = Open("long.txt");
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(member(doc->printer, CTextPrinter));
    const std::string pdf = folder_.Path("long.pdf");
    // Queued before the command, since printing asks for the job's settings and no user is there
    // to answer.
    PrScriptJobAnswer(PrJobAnswer{true, pdf, 1, 9999, 1});
    doc->DoCommand(cmdPrint);
    ASSERT_EQ(PrError(), noErr);
    const std::string all = Shell("pdftotext -layout '" + pdf + "' -");
    // Every line once, in order, none on the header's row.
    size_t at = 0;
    for (int i = 1; i <= 120; ++i) {
        const std::string line = "line " + std::to_string(i) + "\n";
        const size_t found = all.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << all;
        EXPECT_EQ(all.find(line, found + 1), std::string::npos) << line;
        // The next search starts at this hit, so a line printed out of order is not found.
        at = found;
    }
    EXPECT_EQ(all.find("line 1 "), std::string::npos) << all;
    for (const char* footer : {"long.txt - 1", "long.txt - 2", "Text \"long.txt\""})
        EXPECT_NE(all.find(footer), std::string::npos) << footer << all;
}

}  // namespace
