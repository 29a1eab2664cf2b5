// The styled text pane: cut and paste keep the runs, plain and damaged clipboard runs
// insert plain text, format commands reach the selection only, and undo brings back each
// run's own style.
#include <string>

#include "framework/text/CClipboard.h"
#include "framework/text/CStyleText.h"
#include "framework/text/StyleTextTasks.h"
#include "framework/views/tests/ViewTestSupport.h"
#include "toolbox/scrap/Scrap.h"

namespace {

// Stands in as the supervisor of the panes and owns one task at a time: each newly notified task
// replaces the one held, which is disposed. A test must therefore undo a command before it gives
// the next one that notifies.
class StyleTextKeeper : public CBureaucrat {
public:
    void Notify(CTask* task) override {
        // The same task may be notified again; without the comparison it would be disposed and
        // then kept as a dangling pointer.
        if (last != nullptr && last != task) last->Dispose();
        last = task;
    }
    void NotifyClean(CTask* task) override { Notify(task); }
    CTask* last = nullptr;
};

class StyleText : public viewtest::HeadlessWindow {
protected:
    void SetUp() override {
        HeadlessWindow::SetUp();
        keeper = new StyleTextKeeper;
        keeper->IBureaucrat(nullptr);
        ZeroScrap();
    }
    void TearDown() override {
        // The held task goes first, while the keeper that points to it still exists.
        if (keeper->last != nullptr) keeper->last->Dispose();
        keeper->Dispose();
        HeadlessWindow::TearDown();
    }
    CStyleText* NewText(const std::string& t) {
        auto* p = new CStyleText;
        p->IStyleText(root, keeper, 300, 200, 10, 10, sizFIXEDLEFT, sizFIXEDTOP, 0);
        p->SetTextPtr(t.data(), static_cast<int32_t>(t.size()));
        return p;
    }
    static std::string Text(CStyleText* p) { return std::string(*p->GetTextHandle(), static_cast<size_t>(p->GetLength())); }
    // The face of every character, as digits.
    static std::string Faces(CStyleText* p) {
        std::string faces;
        for (int32_t i = 0; i < p->GetLength(); ++i) {
            TextStyle s;
            p->GetCharStyle(i, &s);
            // One character per face, so positions match the text: plain is '0', bold '1', italic
            // '2'. Sums above 9 would no longer be digits.
            faces += static_cast<char>('0' + s.tsFace);
        }
        return faces;
    }
    StyleTextKeeper* keeper = nullptr;
};

TEST_F(StyleText, CutAndPasteKeepTheRuns) {
    CStyleText* p = NewText("abcdef");
    p->SetSelection(2, 4, false);
    p->DoCommand(31);   // bold
    EXPECT_EQ(Faces(p), "001100");
    // The cut takes "bcde", whose bold part starts one character in, so the runs on the clipboard
    // have to count from the cut text and not from the pane.
    p->SetSelection(1, 5, false);
    p->DoCommand(18);
    EXPECT_EQ(Text(p), "af");
    int32_t offset;
    EXPECT_EQ(GetScrap(nullptr, 'TEXT', &offset), 4);
    // The run count alone takes two bytes, so a larger size means that run data follows it.
    EXPECT_GT(GetScrap(nullptr, 'styl', &offset), 2);
    // The cut undone brings the text back with its runs; redone, it goes again.
    keeper->last->Undo();
    EXPECT_EQ(Text(p), "abcdef");
    EXPECT_EQ(Faces(p), "001100");
    keeper->last->Redo();
    EXPECT_EQ(Text(p), "af");

    CStyleText* q = NewText("XY");
    q->SetSelection(1, 1, false);
    q->DoCommand(20);
    EXPECT_EQ(Text(q), "XbcdeY");
    // The paste starts at offset 1, which puts the bold "cd" at 2 and 3 again.
    EXPECT_EQ(Faces(q), "001100");
    keeper->last->Undo();
    EXPECT_EQ(Text(q), "XY");
    p->Dispose();
    q->Dispose();
}

TEST_F(StyleText, TextWithoutUsableRunsIsPastedPlain) {
    struct Case {
        const char* what;
        bool withRuns;
        int16_t count;
        int32_t secondStart;
    };
    // The text pasted is four characters and the data holds two runs. A count of 9 overruns the
    // data, a second start of 0 does not come after the first, and 30 lies beyond the text.
    const Case cases[] = {
        {"no runs", false, 0, 0},
        {"run count past the data", true, 9, 2},
        {"runs out of order", true, 2, 0},
        {"a run past the text", true, 2, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZeroScrap();
        PutScrap(4, 'TEXT', "wxyz");
        if (c.withRuns) {
            StScrpRec runs{};
            runs.scrpNStyles = c.count;
            runs.scrpStyleTab[0] = {0, 12, 9, 0, bold, 0, 12, {0, 0, 0}};
            runs.scrpStyleTab[1] = {c.secondStart, 12, 9, 0, italic, 0, 12, {0, 0, 0}};
            // The size is that of two runs whatever the count claims. The record is converted in
            // place, so this has to come before PutScrap.
            StyleScrapByteOrder(true, &runs, StScrpSize(2));
            PutScrap(StScrpSize(2), 'styl', &runs);
        }
        CStyleText* p = NewText("ab");
        p->SetSelection(1, 1, false);
        p->PerformEditCommand(20);
        EXPECT_EQ(Text(p), "awxyzb");
        // The runs offered are bold and italic, so a digit other than 0 would show that a damaged
        // run had been applied.
        EXPECT_EQ(Faces(p), "000000");
        p->Dispose();
    }
}

TEST_F(StyleText, FormatCommandsApplyToTheSelectionAndUndoPerRun) {
    CStyleText* p = NewText("abcdef");
    p->SetSelection(0, 2, false);
    p->DoCommand(32);   // italic on "ab"
    p->SetSelection(4, 6, false);
    p->DoCommand(31);   // bold on "ef"
    EXPECT_EQ(Faces(p), "220011");
    p->SetSelection(0, 6, false);
    p->DoCommand(30);   // plain over all
    EXPECT_EQ(Faces(p), "000000");
    // One command flattened italic, plain and bold stretches, so a single saved style could not
    // bring back "220011". The second undo below checks that redo leaves the saved runs usable.
    keeper->last->Undo();
    EXPECT_EQ(Faces(p), "220011");
    keeper->last->Redo();
    EXPECT_EQ(Faces(p), "000000");
    keeper->last->Undo();
    EXPECT_EQ(Faces(p), "220011");

    // Bold toggles: on a bold run it goes off, and undo puts it back.
    p->SetSelection(4, 6, false);
    p->DoCommand(31);
    EXPECT_EQ(Faces(p), "220000");
    keeper->last->Undo();
    EXPECT_EQ(Faces(p), "220011");

    // Line spacing stays single in a styled pane.
    p->DoCommand(52);
    EXPECT_EQ(p->GetSpacingCmd(), 50);
    p->Dispose();
}

TEST_F(StyleText, BackspacingIntoStyledTextUndoesWithItsStyle) {
    CStyleText* p = NewText("abcd");
    p->SetSelection(0, 2, false);
    p->DoCommand(31);   // "ab" bold
    p->SetSelection(3, 3, false);
    EventRecord ev{};
    // The caret starts between c and d, so the deletions run backwards from plain c into bold b
    // and a. The single undo below restores all three, which needs the keystrokes gathered in one
    // task with the style of each character kept.
    for (int i = 0; i < 3; ++i) p->DoKeyDown(8, 0, &ev);   // removes c, b, a
    EXPECT_EQ(Text(p), "d");
    keeper->last->Undo();
    EXPECT_EQ(Text(p), "abcd");
    EXPECT_EQ(Faces(p), "1100");
    p->Dispose();
}

}  // namespace
