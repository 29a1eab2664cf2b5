// Undo of the fast editor: typing runs with backspaces and forward deletes, cut, paste
// and clear, shifting lines, and style changes, each undone and redone exactly.
#include "FastEditTestSupport.h"

namespace {

using namespace fastedittest;

// Drives an editor with key events and command numbers, then checks its text and selection and
// what reached the TaskKeeper. The keeper holds just the latest task and disposes of the one
// before, so a test can undo only its newest edit, and the count in notified tells whether edits
// joined one task. Keys sent without idling may wait in the editor until Idle performs its chore,
// so text is compared only after that.
class FastEditUndo : public UndoEditorWindow {};

TEST_F(FastEditUndo, TypingRunsUndoAndRedoExactly) {
    // The caret serves twice: as the insertion point before the keys and as the selection expected
    // after the undo.
    struct Case {
        const char* name;
        std::string text;
        int32_t caret;
        std::string keys;            // '<' backspace, '>' forward delete, others typed
        std::string edited;
    };
    // In "XY<<<<Z" on "abcdef" at 3, four backspaces take Y, X and then c and b of the old text,
    // leaving "a|def" before the Z. Undo must drop the Z and also bring back "bc".
    const Case cases[] = {
        {"three bytes typed", "hello world", 5, "abc", "helloabc world"},
        {"two typed, three backspaces", "hello world", 5, "xy<<<", "hell world"},
        {"three forward deletes", "hello world", 5, ">>>", "hellorld"},
        {"backspaces at once", "hello world", 5, "<<", "hel world"},
        {"typed, backspaced into, typed", "abcdef", 3, "XY<<<<Z", "aZdef"},
        {"forward deletes after typing", "abcdef", 2, "Q>>", "abQef"},
        {"a backspace at the start removes nothing", "abc", 0, "<", "abc"},
        {"a forward delete at the end removes nothing", "abc", 3, ">", "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFastEditUndo* e = NewEditor(c.text);
        e->SetSelect(c.caret, c.caret);
        // No idling between keys, so a case runs as one uninterrupted burst, with the order of
        // typed and deleting keys preserved.
        for (char k : c.keys) {
            if (k == '<')
                Key(e, kCharBackspace, 0x33, 0, false);
            else if (k == '>')
                Key(e, 127, kKeyForwardDelete, 0, false);
            else
                Key(e, static_cast<unsigned char>(k), 0, 0, false);
        }
        Idle(e);
        EXPECT_EQ(TextOf(e), c.edited);
        const auto after = Sel(e);
        // An assertion that stops the test, since the lines below call through the pointer. The
        // two cases that remove nothing must report a task as well.
        ASSERT_NE(keeper->last, nullptr);
        EXPECT_EQ(keeper->notified, 1);   // one run, one task
        EXPECT_EQ(keeper->last->GetNameIndex(), kTaskTyping);
        keeper->UndoLast();
        EXPECT_EQ(TextOf(e), c.text);
        EXPECT_EQ(Sel(e), (std::pair{c.caret, c.caret}));
        keeper->last->Redo();
        EXPECT_EQ(TextOf(e), c.edited);
        EXPECT_EQ(Sel(e), after);
        // The keeper is shared by the cases, so the task goes before its editor does and the count
        // starts again from zero.
        keeper->Forget();
        keeper->notified = 0;
        e->Dispose();
    }
}

// Each step idles before the next, yet one undo returns to "two" selected: the replaced word, the
// backspace and the retyping belong to a single task.
TEST_F(FastEditUndo, TypingOverASelectionUndoesToTheSelection) {
    CFastEditUndo* e = NewEditor("one two three");
    e->SetSelect(4, 7);
    Type(e, "2");
    Key(e, kCharBackspace, 0x33);
    Type(e, "TWO");
    EXPECT_EQ(TextOf(e), "one TWO three");
    keeper->UndoLast();
    EXPECT_EQ(TextOf(e), "one two three");
    EXPECT_EQ(Sel(e), (std::pair{4, 7}));
}

TEST_F(FastEditUndo, ACaretMoveEndsTheRunAndEnterIsNeitherTypedNorRecorded) {
    CFastEditUndo* e = NewEditor("abcdef");
    e->SetSelect(1, 1);
    Type(e, "X");
    Key(e, 3);   // Enter
    EXPECT_EQ(TextOf(e), "aXbcdef");
    EXPECT_EQ(keeper->notified, 1);
    Key(e, kCharRight, 0x7C);   // a caret move records nothing
    EXPECT_EQ(keeper->notified, 1);
    Type(e, "Y");
    EXPECT_EQ(keeper->notified, 2);
    // Takes back only the Y. The X survives because the caret move closed its run and the Y began
    // a second task.
    keeper->UndoLast();
    EXPECT_EQ(TextOf(e), "aXbcdef");
    EXPECT_TRUE(keeper->dirty);
}

TEST_F(FastEditUndo, EscapeTypesNothingAndChangesNothing) {
    CFastEditUndo* e = NewEditor("abc");
    e->SetSelect(1, 1);
    Key(e, 27, 0x35);   // Escape
    EXPECT_EQ(TextOf(e), "abc");
    EXPECT_EQ(keeper->notified, 0) << "nothing to undo";
    EXPECT_FALSE(keeper->dirty);
    Type(e, "X");
    Key(e, 27, 0x35);
    Type(e, "Y");
    EXPECT_EQ(TextOf(e), "aXYbc");
}

TEST_F(FastEditUndo, ATaskTheDocumentDisposedIsNotContinued) {
    CFastEditUndo* e = NewEditor("abc");
    e->SetSelect(3, 3);
    Type(e, "d");
    // Disposing of the task must also clear the editor's typingTask; otherwise the next key would
    // be added to an object that is gone. The "e" therefore starts a task of its own, and undoing
    // it leaves "abcd".
    keeper->Forget();   // the document let go of it
    EXPECT_EQ(e->typingTask, nullptr);
    Type(e, "e");
    ASSERT_NE(keeper->last, nullptr);
    keeper->UndoLast();
    EXPECT_EQ(TextOf(e), "abcd");
}

TEST_F(FastEditUndo, ClearCutAndPasteUndo) {
    CFastEditUndo* e = NewEditor("alpha beta gamma");
    e->SetSelect(6, 11);
    e->DoCommand(18);   // cut "beta "
    EXPECT_EQ(TextOf(e), "alpha gamma");
    EXPECT_EQ(keeper->last->GetNameIndex(), kTaskCut);
    e->SetSelect(0, 0);
    // Inserts the "beta " that the cut left on the scrap, so this step depends on the one before.
    e->DoCommand(20);   // paste at the start
    EXPECT_EQ(TextOf(e), "beta alpha gamma");
    keeper->UndoLast();
    EXPECT_EQ(TextOf(e), "alpha gamma");
    keeper->last->Redo();
    EXPECT_EQ(TextOf(e), "beta alpha gamma");
    e->SetSelect(0, 5);
    e->DoCommand(21);
    EXPECT_EQ(TextOf(e), "alpha gamma");
    keeper->UndoLast();
    EXPECT_EQ(TextOf(e), "beta alpha gamma");
    EXPECT_EQ(Sel(e), (std::pair{0, 5}));
}

TEST_F(FastEditUndo, ShiftingLinesRightAndLeftUndoes) {
    const std::string text = "one\r\ntwo\r\tthree\rfour";
    CFastEditUndo* e = NewEditor(text);
    e->SetSelect(1, 10);   // lines 0 to 2
    e->DoCommand(cmdShiftRight);
    EXPECT_EQ(TextOf(e), "\tone\r\n\ttwo\r\t\tthree\rfour");   // after a leading line feed
    EXPECT_EQ(Sel(e), (std::pair{0, 19}));
    keeper->UndoLast();
    EXPECT_EQ(TextOf(e), text);
    keeper->last->Redo();
    EXPECT_EQ(TextOf(e), "\tone\r\n\ttwo\r\t\tthree\rfour");
    keeper->Forget();

    e->SetTextPtr(text.data(), static_cast<int32_t>(text.size()));
    e->SetSelect(0, static_cast<int32_t>(text.size()));
    e->DoCommand(cmdShiftLeft);   // only the line with a tab changes
    EXPECT_EQ(TextOf(e), "one\r\ntwo\rthree\rfour");
    keeper->UndoLast();           // and its undo puts a tab before every line
    EXPECT_EQ(TextOf(e), "\tone\r\n\ttwo\r\tthree\r\tfour");
}

TEST_F(FastEditUndo, StyleChangesUndoToTheFormerStyle) {
    CFastEditUndo* e = NewEditor("text");
    e->DoCommand(32);   // italic
    EXPECT_EQ(e->Environs()->textFace, italic);
    e->DoCommand(31);   // bold
    EXPECT_EQ(e->Environs()->textFace, italic | bold);
    // Each style command made its own task, so undo takes off the bold and leaves the italic.
    keeper->UndoLast();
    EXPECT_EQ(e->Environs()->textFace, italic);
    keeper->last->Redo();
    EXPECT_EQ(e->Environs()->textFace, italic | bold);
    // The keeper is sent a command number made of a base plus the kind of task. It is read after
    // the redo, so nothing different may have followed it.
    EXPECT_EQ(keeper->commands.back(), cmdTaskUndoneBase + kTaskStyle);
}

}  // namespace
