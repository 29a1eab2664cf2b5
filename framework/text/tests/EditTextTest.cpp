// The edit text pane over its TextEdit record: the 32,000-byte limit, line metrics with a
// final Return, find and replace, and the undo of edits and format commands.
#include <string>

#include "framework/app/CApplication.h"
#include "framework/core/CTask.h"
#include "framework/text/CClipboard.h"
#include "framework/text/CEditText.h"
#include "framework/text/CStaticText.h"
#include "framework/text/CTextEditTask.h"
#include "framework/text/CTextStyleTask.h"
#include "framework/views/tests/ViewTestSupport.h"
#include "testsupport/Failures.h"
#include "toolbox/scrap/Scrap.h"
#include "toolbox/sound/Sound.h"

namespace {

// Stands for the document: keeps the last task posted, disposing the one before.
class TaskKeeper : public CBureaucrat {
public:
    void Notify(CTask* task) override { Keep(task, false); }
    void NotifyClean(CTask* task) override { Keep(task, true); }
    // Clearing last makes a second call harmless, so a test may drop its task early and TearDown
    // can still call this.
    void Drop() {
        if (last != nullptr) last->Dispose();
        last = nullptr;
    }
    CTask* last = nullptr;
    int notices = 0;
    bool lastClean = false;

private:
    // The keeper owns the task it holds. Posting the same task again keeps it, posting another
    // disposes the old one, and posting null disposes the old one and leaves nothing to undo,
    // which is how Replace All drops the undo.
    void Keep(CTask* task, bool clean) {
        ++notices;
        lastClean = clean;
        if (last != nullptr && last != task) last->Dispose();
        last = task;
    }
};

class EditText : public viewtest::HeadlessWindow {
protected:
    // The search and replacement strings and the wrap setting are globals that outlive a test, so
    // they are set afresh here. A length byte of 0 makes a string empty.
    void SetUp() override {
        HeadlessWindow::SetUp();
        keeper = new TaskKeeper;
        keeper->IBureaucrat(nullptr);
        clipboard = new CClipboard;
        clipboard->IClipboard(nullptr, false);
        gClipboard = clipboard;
        ZeroScrap();
        gFindString[0] = 0;
        gReplaceString[0] = 0;
        gWrapAround = true;
    }
    // The held task is dropped explicitly, because disposing the keeper has no code here that
    // would dispose it.
    void TearDown() override {
        keeper->Drop();
        keeper->Dispose();
        clipboard->Dispose();
        gClipboard = nullptr;
        gClipboardDirector = nullptr;
        HeadlessWindow::TearDown();
    }
    CEditText* NewText(const std::string& t) {
        auto* p = new CEditText;
        p->IEditText(root, keeper, 300, 200, 10, 10, sizFIXEDLEFT, sizFIXEDTOP, 0);
        p->SetTextPtr(t.data(), static_cast<int32_t>(t.size()));
        return p;
    }
    static std::string Text(CEditText* p) { return std::string(*p->GetTextHandle(), static_cast<size_t>(p->GetLength())); }
    static std::pair<int32_t, int32_t> Sel(CEditText* p) {
        int32_t s, e;
        p->GetSelection(&s, &e);
        return {s, e};
    }
    // Goes through DoKeyDown, the path of a real key press, with no modifiers in the event. The
    // key code matters for forward delete, which the tests pass as kFwdDeleteKey.
    static void Type(CEditText* p, unsigned char c, Byte keyCode = 0) {
        EventRecord ev{};
        ev.what = keyDown;
        p->DoKeyDown(c, keyCode, &ev);
    }
    // Writes a length byte followed by the characters. The caller must keep s to 255 bytes, the
    // most that a Str255 can hold, since nothing here checks it.
    static void SetFind(Str255 target, const std::string& s) {
        target[0] = static_cast<unsigned char>(s.size());
        std::memcpy(target + 1, s.data(), s.size());
    }
    static std::string ScrapText() {
        Handle h = NewHandle(0);
        int32_t offset;
        const int32_t n = GetScrap(h, 'TEXT', &offset);
        std::string s = n > 0 ? std::string(*h, static_cast<size_t>(n)) : std::string();
        DisposeHandle(h);
        return n < 0 ? "<none>" : s;
    }
    TaskKeeper* keeper = nullptr;
    CClipboard* clipboard = nullptr;
};

TEST_F(EditText, TheLimitIs32000BytesAndNothingChangesPastIt) {
    struct Case {
        const char* what;
        int32_t selStart, selEnd;   // selection in a text of exactly 32,000 bytes
        unsigned char key;
        bool fails;
    };
    // What counts is the length after the key. Return at offset 0 fails just as a character at the
    // end does, while replacing one selected byte gives 32000 - 1 + 1 = 32000 and passes.
    const Case cases[] = {
        {"a printable character", 32000, 32000, 'x', true},
        {"a character from 128 to 255", 32000, 32000, 200, true},
        {"a Return", 0, 0, 13, true},
        {"replacing a selected byte", 5, 6, 'y', false},
        {"a backspace", 32000, 32000, 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CEditText* p = NewText(std::string(32000, 'a'));
        p->SetSelection(c.selStart, c.selEnd, false);
        int32_t message = 0;
        // FailureOf runs the call and hands back the error it raised, or 0 if it ran through, so a
        // refused key can be examined without ending the test.
        const int16_t error = testsupport::FailureOf([&] { p->TypeChar(c.key, 0); }, &message);
        if (c.fails) {
            EXPECT_EQ(error, -50);
            EXPECT_EQ(message, kMsgTextTooLong);
            EXPECT_EQ(p->GetLength(), 32000);
            // A refused key must leave the selection as well as the text, so the check has to come
            // before anything is deleted or inserted.
            EXPECT_EQ(Sel(p), std::make_pair(c.selStart, c.selEnd));
        } else {
            EXPECT_EQ(error, 0);
        }
        p->Dispose();
    }
    // Deleting a byte first makes room for one insertion again.
    CEditText* p = NewText(std::string(32000, 'a'));
    p->SetSelection(0, 1, false);
    // Clearing one byte leaves 31,999. Two more would make 32,001 and are refused whole, not cut
    // to fit; one more makes exactly 32,000.
    p->PerformEditCommand(21);
    char two[] = "bc";
    EXPECT_EQ(testsupport::FailureOf([&] { p->InsertTextPtr(two, 2, false); }), -50);
    EXPECT_EQ(testsupport::FailureOf([&] { p->InsertTextPtr(two, 1, false); }), 0);
    EXPECT_EQ(p->GetLength(), 32000);
    const std::string tooLong(32001, 'z');
    // SetTextPtr replaces the entire text, so the new length alone decides: 32,001 is refused and
    // the old 32,000 bytes stay.
    EXPECT_EQ(testsupport::FailureOf([&] { p->SetTextPtr(tooLong.data(), 32001); }), -50);
    EXPECT_EQ(p->GetLength(), 32000);
    // A paste counts the selection it replaces.
    ZeroScrap();
    PutScrap(3, 'TEXT', "xyz");
    // Three bytes over two selected would give 32000 - 2 + 3 = 32001, one too many. Over three
    // selected the length stays at 32,000 and the paste goes through.
    p->SetSelection(0, 2, false);
    EXPECT_EQ(testsupport::FailureOf([&] { p->PerformEditCommand(20); }), -50);
    p->SetSelection(0, 3, false);
    EXPECT_EQ(testsupport::FailureOf([&] { p->PerformEditCommand(20); }), 0);
    EXPECT_EQ(Text(p).substr(0, 4), "xyza");
    p->Dispose();
}

TEST_F(EditText, LinesCountTheEmptyLineAfterAFinalReturn) {
    // The lines start at offsets 0, 3 and 6. The last one is empty and lies just after the final
    // Return, at the very end of the six bytes.
    CEditText* p = NewText("ab\rcd\r");
    EXPECT_EQ(p->GetNumLines(), 3);
    EXPECT_EQ(p->FindLine(6), 2);
    EXPECT_EQ(p->FindLine(4), 1);
    EXPECT_EQ(p->FindLine(1), 0);
    // FindCharOffset goes the other way from FindLine and gives the offset at which a line starts.
    EXPECT_EQ(p->FindCharOffset(2), 6);
    EXPECT_EQ(p->FindCharOffset(1), 3);
    const int32_t one = p->GetHeight(0, 0);
    ASSERT_GT(one, 0);
    // A last line far beyond the text is cut back to the real last line, so 32767 serves to ask
    // for the height of everything, the empty line included.
    EXPECT_EQ(p->GetHeight(0, 32767), 3 * one);
    p->SetTextPtr("ab\rcd", 5);
    EXPECT_EQ(p->GetNumLines(), 2);
    EXPECT_EQ(p->FindLine(5), 1);
    EXPECT_EQ(p->GetHeight(0, 32767), 2 * one);
    // The point of the end is after the last character.
    LongPt end, last;
    p->GetCharPoint(5, &end);
    p->GetCharPoint(4, &last);
    EXPECT_GT(end.h, last.h);
    p->Dispose();
}

TEST_F(EditText, FindAgainWrapsOnlyWhenAskedAndReplaceAllLeavesNoUndo) {
    CEditText* p = NewText("one two one two");
    SetFind(gFindString, "two");
    struct Step {
        bool wrap;
        std::pair<int32_t, int32_t> after;
        bool beeps;
    };
    // "two" stands at 4 to 7 and at 12 to 15. The steps share one pane and each search starts from
    // the selection the step before left, so their order matters.
    const Step steps[] = {
        {true, {4, 7}, false},
        {true, {12, 15}, false},
        {true, {4, 7}, false},     // wrapped to the top
        {false, {12, 15}, false},
        {false, {12, 15}, true},   // no wrap: the old selection stays
    };
    for (const Step& s : steps) {
        gWrapAround = s.wrap;
        // The beep count keeps growing, so it is read before each step and only its increase is
        // judged.
        const int beeps = SysBeepCount();
        p->DoCommand(cmdFindAgain);
        EXPECT_EQ(Sel(p), s.after);
        EXPECT_EQ(SysBeepCount() > beeps, s.beeps);
    }
    // Matching ignores case.
    SetFind(gFindString, "ONE");
    p->SetSelection(0, 0, false);
    p->DoCommand(cmdFindAgain);
    EXPECT_EQ(Sel(p), std::make_pair(0, 3));

    // Replace All starts at the top, does not wrap, and drops the undo task cleanly.
    p->SetSelection(0, 0, false);
    Type(p, 'Z');   // a typing task to be dropped
    ASSERT_NE(keeper->last, nullptr);
    gWrapAround = true;
    SetFind(gFindString, "o");
    SetFind(gReplaceString, "0");
    // The text is now "Zone two one two". Three of its four o's, at 1, 7 and 9, lie before the
    // caret, so all of them change only if the command starts from the top.
    p->SetSelection(10, 10, false);
    p->DoCommand(cmdReplaceAll);
    EXPECT_EQ(Text(p), "Z0ne tw0 0ne tw0");
    EXPECT_EQ(keeper->last, nullptr);
    EXPECT_TRUE(keeper->lastClean);
    // The user's wrap setting must still be on afterwards, although Replace All itself does not
    // wrap.
    EXPECT_TRUE(gWrapAround);

    // An empty search string beeps and keeps the selection.
    gFindString[0] = 0;
    p->SetSelection(2, 3, false);
    const int beeps = SysBeepCount();
    p->DoCommand(cmdFindAgain);
    EXPECT_EQ(Sel(p), std::make_pair(2, 3));
    EXPECT_GT(SysBeepCount(), beeps);

    // Replace takes the selection; Enter Selection makes it the search string.
    p->SetSelection(0, 4, false);
    // The search string was emptied just above, so "Z0ne" can only have come from the selection.
    p->DoCommand(cmdEnterSelection);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(gFindString + 1), gFindString[0]), "Z0ne");
    SetFind(gReplaceString, "One");
    p->DoCommand(cmdReplace);
    EXPECT_EQ(Text(p), "One tw0 0ne tw0");
    p->Dispose();
}

TEST_F(EditText, TypingOverAWordUndoesAndRedoes) {
    CEditText* p = NewText("say word now");
    p->SetSelection(4, 8, false);
    for (unsigned char c : std::string("abc")) Type(p, c);
    EXPECT_EQ(Text(p), "say abc now");
    // The pointer is kept to show later that another key after Redo joins this same task and does
    // not post a new one.
    CTask* task = keeper->last;
    ASSERT_TRUE(member(task, CTextEditTask));
    task->Undo();
    EXPECT_EQ(Text(p), "say word now");
    // Undo brings back the selection as well as the word: 4 to 8, as it was before the first key.
    // Redo leaves a caret after the three typed characters, at 4 + 3 = 7.
    EXPECT_EQ(Sel(p), std::make_pair(4, 8));
    task->Redo();
    EXPECT_EQ(Text(p), "say abc now");
    EXPECT_EQ(Sel(p), std::make_pair(7, 7));
    // Redo makes the task typable again: more keys join it.
    Type(p, 'd');
    EXPECT_EQ(keeper->last, task);
    // One Undo removes all of "abcd", both the keys typed before the Redo and the one after it.
    task->Undo();
    EXPECT_EQ(Text(p), "say word now");
    p->Dispose();
}

TEST_F(EditText, BackspaceAndForwardDeleteBeyondTheTypedTextUndoInOrder) {
    CEditText* p = NewText("abcdef");
    p->SetSelection(3, 3, false);
    Type(p, 'X');
    Type(p, 8);
    Type(p, 8);
    Type(p, 8);   // removes 'c' and 'b', which were there before
    EXPECT_EQ(Text(p), "adef");
    CTask* task = keeper->last;
    // The text went from "abcXdef" to "abcdef" with the first backspace, then to "adef". Undo must
    // put back 'b' and 'c', which the user never typed, and must not bring back the 'X'.
    task->Undo();
    EXPECT_EQ(Text(p), "abcdef");
    task->Redo();
    EXPECT_EQ(Text(p), "adef");
    keeper->Drop();

    CEditText* q = NewText("abcdef");
    q->SetSelection(2, 2, false);
    Type(q, 'Y');
    Type(q, 0x7F, kFwdDeleteKey);   // deletes 'c' after the caret
    Type(q, 0x7F, kFwdDeleteKey);   // and 'd'
    EXPECT_EQ(Text(q), "abYef");
    // The text was "abYcdef" before the two forward deletes. Undo has to take out the 'Y' and put
    // "cd" back in its place.
    keeper->last->Undo();
    EXPECT_EQ(Text(q), "abcdef");
    keeper->Drop();

    // Backspace at offset 0 as the first key does nothing at all.
    CEditText* r = NewText("abc");
    r->SetSelection(0, 0, false);
    Type(r, 8);
    EXPECT_EQ(Text(r), "abc");
    // The keeper was emptied above, so this line also needs the backspace to have posted a task
    // even though it removed nothing.
    keeper->last->Undo();
    EXPECT_EQ(Text(r), "abc");
    p->Dispose();
    q->Dispose();
    r->Dispose();
}

TEST_F(EditText, CutCopyAndPasteUndoTheTextAndTheClipboard) {
    CEditText* p = NewText("hello world");
    struct Case {
        int32_t command;
        const char* clipBefore;   // null: no text on the clipboard
        const char* textAfter;
        const char* clipAfter;
    };
    // Copy leaves the text and changes the clipboard, clear does the opposite, and cut changes
    // both. The case with null checks that undo takes the clipboard back to having no text at all.
    const Case cases[] = {
        {19, "old", "hello world", "hello"},
        {19, nullptr, "hello world", "hello"},
        {18, "old", " world", "hello"},
        {21, "old", " world", "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // One pane serves all the cases, so text, clipboard and selection are set afresh before
        // each command.
        p->SetTextPtr("hello world", 11);
        ZeroScrap();
        if (c.clipBefore != nullptr) PutScrap(static_cast<int32_t>(std::strlen(c.clipBefore)), 'TEXT', c.clipBefore);
        p->SetSelection(0, 5, false);
        p->DoCommand(c.command);
        EXPECT_EQ(Text(p), c.textAfter);
        EXPECT_EQ(ScrapText(), c.clipAfter);
        CTask* task = keeper->last;
        ASSERT_NE(task, nullptr);
        // Only copy leaves the text as it was, so only its task is posted as clean; cut and clear
        // are posted as changes.
        EXPECT_EQ(keeper->lastClean, c.command == 19);
        task->Undo();
        EXPECT_EQ(Text(p), "hello world");
        EXPECT_EQ(ScrapText(), c.clipBefore != nullptr ? c.clipBefore : "<none>");
        task->Redo();
        EXPECT_EQ(Text(p), c.textAfter);
        EXPECT_EQ(ScrapText(), c.clipAfter);
    }
    p->Dispose();
}

TEST_F(EditText, FormatCommandsUndoAndRedo) {
    CEditText* p = NewText("text");
    struct Case {
        int32_t command;
        int16_t faceAfter;
        int32_t alignAfter;
    };
    // The face is a sum of bits, 1 for bold and 2 for italic. The alignment commands leave it at
    // 0, and the style commands leave the alignment at 41.
    const Case cases[] = {
        {31, 1, 41},   // bold
        {32, 2, 41},   // italic
        {42, 0, 42},   // centred
        {40, 0, 40},   // flush right
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        (*p->macTE)->txFace = 0;
        // The face and alignment are set directly, without posting a task, so each case starts
        // from plain text aligned by 41, and undo has known values to return to.
        p->SetAlignCmd(41);
        p->DoCommand(c.command);
        EXPECT_EQ((*p->macTE)->txFace, c.faceAfter);
        EXPECT_EQ(p->GetAlignCmd(), c.alignAfter);
        keeper->last->Undo();
        EXPECT_EQ((*p->macTE)->txFace, 0);
        EXPECT_EQ(p->GetAlignCmd(), 41);
        keeper->last->Redo();
        EXPECT_EQ((*p->macTE)->txFace, c.faceAfter);
        EXPECT_EQ(p->GetAlignCmd(), c.alignAfter);
    }
    // Plain on a bold italic pane comes back with its face.
    (*p->macTE)->txFace = 3;
    p->DoCommand(30);
    EXPECT_EQ((*p->macTE)->txFace, 0);
    // The face was 1 + 2 = 3, so undo must restore the whole former value; switching a single bit
    // back would not be enough.
    keeper->last->Undo();
    EXPECT_EQ((*p->macTE)->txFace, 3);
    // A command outside the table makes a task that changes nothing.
    auto* task = static_cast<CTextStyleTask*>(p->MakeStyleTask(38));
    // The task is run directly and not posted, so the keeper does not own it and the test disposes
    // it below.
    task->Do();
    EXPECT_EQ(task->changeKind, kChangedNothing);
    EXPECT_EQ((*p->macTE)->txFace, 3);
    task->Dispose();
    p->Dispose();
}

// A static text takes no keys, clicks or formats and is not cut to whole lines; a
// disabled edit pane ignores clicks.
TEST_F(EditText, StaticTextAndDisabledPanesIgnoreTheUser) {
    auto* label = new CStaticText;
    label->IStaticText(root, keeper, 200, 25, 10, 10, sizFIXEDLEFT, sizFIXEDTOP, 0);
    label->SetTextPtr("Label", 5);
    EXPECT_FALSE(label->wholeLines);
    Boolean editable, selectable, stylable;
    label->GetSpecification(&editable, &selectable, &stylable);
    EXPECT_FALSE(editable || selectable || stylable);
    Type(label, 'x');
    // The command for bold would set the face to 1 in an edit pane; here the face must stay 0.
    label->DoCommand(31);
    EXPECT_EQ(Text(label), "Label");
    EXPECT_EQ((*label->macTE)->txFace, 0);
    label->Dispose();

    CEditText* p = NewText("abcdef");
    EXPECT_TRUE(p->wholeLines);
    p->SetSelection(0, 0, false);
    p->enabled = false;
    LongPt at;
    p->GetCharPoint(3, &at);
    Point hit;
    // GetCharPoint answers in the pane's frame coordinates, while DoClick takes a QuickDraw point,
    // so the position before the fourth character is converted first.
    p->FrameToQD(&at, &hit);
    p->DoClick(hit, 0, 0);
    EXPECT_EQ(Sel(p), std::make_pair(0, 0));
    p->enabled = true;
    // The same point now sets the caret at 3, which proves that the first click was ignored
    // because the pane was disabled and not because it missed the text.
    p->DoClick(hit, 0, 0);
    EXPECT_EQ(Sel(p), std::make_pair(3, 3));
    p->Dispose();
}

}  // namespace
