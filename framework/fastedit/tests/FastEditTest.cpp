// The fast editor: the typing chore, caret moves with and without shift, Home and End,
// selecting with the mouse by characters, words and lines, and pasting line ends.
#include "FastEditTestSupport.h"
#include "toolbox/scrap/Scrap.h"

namespace {

using namespace fastedittest;

class FastEdit : public UndoEditorWindow {
protected:
    // A frame point inside character `col` of `line` (monospaced text).
    LongPt At(BFastEdit* e, int line, int col) {
        return LongPt{line * e->LineHeight() + 1, col * CharWidthOf(e, 'm') + 1};
    }
    void Click(BFastEdit* e, int clicks, int line, int col) {
        gClicks = static_cast<int16_t>(clicks);
        LongPt p = At(e, line, col);
        e->dragTask->InitTracking(&p);
        e->dragTask->BeginTracking(&p);
    }
    void DragTo(BFastEdit* e, int line, int col) {
        LongPt p = At(e, line, col);
        e->dragTask->KeepTracking(&p, &p, &p);
    }
};

TEST_F(FastEdit, TypedCharactersWaitForTheChoreOrForTen) {
    CFastEditUndo* e = NewEditor();
    for (char c : std::string("123456789")) Key(e, static_cast<unsigned char>(c), 0, 0, false);
    EXPECT_EQ(e->textLength, 0);   // nine wait
    Idle(e);
    EXPECT_EQ(TextOf(e), "123456789");
    for (char c : std::string("abcdefghij")) Key(e, static_cast<unsigned char>(c), 0, 0, false);
    EXPECT_EQ(TextOf(e), "123456789abcdefghij");   // the tenth inserts all ten
    e->SetAddCRLF(true);
    Type(e, "\r");
    EXPECT_EQ(TextOf(e).substr(19), "\r\n");
}

TEST_F(FastEdit, HorizontalMovesAndShift) {
    CFastEditUndo* e = NewEditor("abcdef");
    struct Step { unsigned char key; int16_t modifiers; int32_t start, end; };
    e->SetSelect(3, 3);
    const Step steps[] = {
        {kCharLeft, kShiftKey, 2, 3},    // from an insertion point the start moves
        {kCharRight, kShiftKey, 3, 3},   // and moves back
        {kCharRight, kShiftKey, 3, 4},   // now the end moves
        {kCharRight, kShiftKey, 3, 5},
        {kCharLeft, 0, 3, 3},            // collapses to the start
        {kCharRight, 0, 4, 4},
    };
    for (const Step& s : steps) {
        Key(e, s.key, 0, s.modifiers);
        EXPECT_EQ(Sel(e), (std::pair{s.start, s.end})) << int(s.key) << " " << s.modifiers;
    }
    e->SetSelect(0, 0);
    Key(e, kCharLeft);
    EXPECT_EQ(Sel(e), (std::pair{0, 0}));
    e->SetSelect(6, 6);
    Key(e, kCharRight);
    EXPECT_EQ(Sel(e), (std::pair{6, 6}));
}

TEST_F(FastEdit, VerticalMovesKeepTheirColumnAcrossShortLines) {
    //                       0         1          2
    CFastEditUndo* e = NewEditor("0123456789\rx\r0123456789\rabc");
    e->SetSelect(8, 8);
    Key(e, kCharDown);
    EXPECT_EQ(Sel(e), (std::pair{12, 12}));   // before the short line's carriage return
    Key(e, kCharDown);
    EXPECT_EQ(Sel(e), (std::pair{21, 21}));   // column 8 again
    Key(e, kCharDown);
    EXPECT_EQ(Sel(e), (std::pair{26, 26}));   // a last line of three bytes: before its last byte
    Key(e, kCharUp);
    EXPECT_EQ(Sel(e), (std::pair{21, 21}));
    e->SetSelect(2, 2);                       // a new selection forgets the column
    Key(e, kCharDown);
    EXPECT_EQ(Sel(e), (std::pair{12, 12}));
}

TEST_F(FastEdit, ShiftedVerticalMovesKeepTheSelectionOrdered) {
    CFastEditUndo* e = NewEditor("0123456789\r0123456789\r0123456789");
    e->SetSelect(14, 18);   // on line 1
    Key(e, kCharUp, 0, kShiftKey);   // one line: the start moves up
    EXPECT_EQ(Sel(e), (std::pair{3, 18}));
    Key(e, kCharDown, 0, kShiftKey);   // the start moves down again, past nothing
    EXPECT_EQ(Sel(e), (std::pair{14, 18}));
    e->SetSelect(16, 25);   // line 1 col 5 to line 2 col 3
    e->activeStart = true;
    Key(e, kCharDown, 0, kShiftKey);   // the start passes the end: the ends change places
    EXPECT_LE(e->selStart, e->selEnd);
    EXPECT_EQ(Sel(e), (std::pair{25, 27}));
    EXPECT_FALSE(e->activeStart);
}

TEST_F(FastEdit, HomeEndAndDeletionAtTheEdges) {
    CFastEditUndo* e = NewEditor("first\rsecond");
    e->SetSelect(8, 8);
    Key(e, 1, kKeyHome);
    EXPECT_EQ(Sel(e), (std::pair{6, 6}));
    Key(e, 4, kKeyEnd);
    EXPECT_EQ(Sel(e), (std::pair{12, 12}));   // the last line: the text's end
    e->SetSelect(2, 2);
    Key(e, 4, kKeyEnd);
    EXPECT_EQ(Sel(e), (std::pair{5, 5}));     // before the carriage return
    e->SetSelect(0, 0);
    Key(e, 127, kKeyForwardDelete);
    EXPECT_EQ(TextOf(e), "irst\rsecond");
}

// Shift with Home or End grows the selection to the line's edge from the end that moves;
// the other end stays where it was.
TEST_F(FastEdit, ShiftHomeAndShiftEndGrowTheSelection) {
    //                            0      6        14
    CFastEditUndo* e = NewEditor("first\rsecond\rthird");
    struct Step { unsigned char key; Byte keyCode; int16_t modifiers; int32_t start, end; };
    e->SetSelect(9, 9);   // "sec|ond"
    const Step steps[] = {
        {4, kKeyEnd, kShiftKey, 9, 12},            // to just before the carriage return
        {1, kKeyHome, kShiftKey, 6, 9},            // the moving end passes the anchor
        {kCharUp, 0, kShiftKey, 0, 9},             // and keeps moving as the start
        {4, kKeyEnd, kShiftKey, 5, 9},             // on the first line, before its return
        {kCharRight, 0, 0, 9, 9},
        {kCharDown, 0, kShiftKey, 9, 16},
        {4, kKeyEnd, kShiftKey, 9, 18},            // the last line: the text's end
        {1, kKeyHome, 0, 6, 6},                    // without Shift: a caret at the start of the first line selected
    };
    for (const Step& s : steps) {
        Key(e, s.key, s.keyCode, s.modifiers);
        EXPECT_EQ(Sel(e), (std::pair{s.start, s.end})) << int(s.key) << " " << int(s.keyCode);
    }
}

// Keys that bring no text of their own (Num Lock, a function key) type nothing.
TEST_F(FastEdit, KeysWithoutTextTypeNothing) {
    CFastEditUndo* e = NewEditor("12");
    e->SetSelect(1, 1);
    Key(e, 0x00, 0x47);   // Num Lock
    Key(e, 0x10, 0x6D);   // F10
    Type(e, "3");
    EXPECT_EQ(TextOf(e), "132");
}

TEST_F(FastEdit, ClicksSelectCharactersWordsAndLines) {
    CFastEditUndo* e = NewEditor("alpha beta_2 gamma\rsecond line\r");
    Click(e, 1, 0, 8);
    EXPECT_EQ(Sel(e), (std::pair{8, 8}));
    Click(e, 2, 0, 8);
    EXPECT_EQ(Sel(e), (std::pair{6, 12}));    // "beta_2"
    Click(e, 2, 0, 1);
    EXPECT_EQ(Sel(e), (std::pair{0, 5}));     // a word at the text's start
    Click(e, 3, 1, 2);
    EXPECT_EQ(Sel(e), (std::pair{19, 31}));   // the line with its carriage return
}

TEST_F(FastEdit, DraggingAfterADoubleClickGoesByWords) {
    CFastEditUndo* e = NewEditor("one two three four five");
    Click(e, 2, 0, 9);   // "three"
    EXPECT_EQ(Sel(e), (std::pair{8, 13}));
    DragTo(e, 0, 15);    // into "four": the end moves to its end
    EXPECT_EQ(Sel(e), (std::pair{8, 18}));
    DragTo(e, 0, 5);     // back past the start into "two": the start moves by words
    EXPECT_EQ(Sel(e), (std::pair{4, 13}));
    DragTo(e, 0, 1);
    EXPECT_EQ(Sel(e), (std::pair{0, 13}));
}

TEST_F(FastEdit, PastingAdaptsLineEnds) {
    struct Case { bool crlf; std::string clip, inserted; };
    const Case cases[] = {
        {false, "a\r\nb", "a\rb"},
        {true, "a\rb\r", "a\r\nb\r\n"},
        {true, "a\r\nb", "a\r\nb"},
    };
    for (const Case& c : cases) {
        CFastEditUndo* e = NewEditor();
        e->SetAddCRLF(c.crlf);
        ZeroScrap();
        PutScrap(static_cast<int32_t>(c.clip.size()), 'TEXT', c.clip.data());
        EXPECT_EQ(e->FastEditPaste(), noErr);
        EXPECT_EQ(TextOf(e), c.inserted) << c.crlf;
        e->Dispose();
    }
    ZeroScrap();
    CFastEditUndo* e = NewEditor();
    EXPECT_EQ(e->FastEditPaste(), 1);   // nothing to paste
}

}  // namespace
