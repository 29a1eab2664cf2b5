// Dragging selected text with the mouse, within a pane and between edit and styled panes,
// through the drag desktop: a drop in the same pane moves the text (Option copies), a drop
// into another pane copies it, styled text keeps its runs, and each drop undoes and redoes.
#include "TextDragSupport.h"

namespace {

using namespace texttest;

TEST_F(TextDragDrop, AMoveWithinAPaneLandsWhereTheMouseWasAndUndoesBackAndForth) {
    CEditText* a = NewPane<CEditText>("abc def ghi", 10);
    a->SetSelection(4, 7, false);
    Drag(a, a, 11);
    // The drop point is counted in the text as it was before the move.
    EXPECT_EQ(Text(a), "abc  ghidef");
    CDragDropTask* task = Task();
    task->Undo();
    EXPECT_EQ(Text(a), "abc def ghi");
    task->Undo();
    EXPECT_EQ(Text(a), "abc  ghidef");
    task->Undo();
    EXPECT_EQ(Text(a), "abc def ghi");
}

TEST_F(TextDragDrop, AMoveToTheFrontAndAnOptionDropThatCopies) {
    CEditText* a = NewPane<CEditText>("abc def ghi", 10);
    a->SetSelection(8, 11, false);
    Drag(a, a, 0);
    EXPECT_EQ(Text(a), "ghiabc def ");
    Task()->Undo();
    EXPECT_EQ(Text(a), "abc def ghi");

    a->SetSelection(0, 3, false);
    Drag(a, a, 7, optionKey);
    EXPECT_EQ(Text(a), "abc defabc ghi");
    CDragDropTask* task = Task();
    task->Undo();
    EXPECT_EQ(Text(a), "abc def ghi");
    task->Redo();
    EXPECT_EQ(Text(a), "abc defabc ghi");
}

TEST_F(TextDragDrop, BetweenEditAndStyledPanesTheTextIsCopiedAndStylesTravelWithStyledText) {
    CEditText* plain = NewPane<CEditText>("plain words", 10);
    CStyleText* styled = NewPane<CStyleText>("bold here", 130);
    CStyleText* other = NewPane<CStyleText>("XY", 250);
    styled->SetSelection(0, 4, false);
    styled->DoCommand(31);   // bold
    ASSERT_EQ(Faces(styled), "111100000");
    if (keeper->last != nullptr) keeper->last->Dispose();
    keeper->last = nullptr;

    // Plain into styled: inserted in the style at the drop, the source untouched.
    plain->SetSelection(0, 5, false);
    Drag(plain, styled, 9);
    EXPECT_EQ(Text(plain), "plain words");
    EXPECT_EQ(Text(styled), "bold hereplain");
    CDragDropTask* task = Task();
    task->Undo();
    EXPECT_EQ(Text(styled), "bold here");
    task->Redo();
    EXPECT_EQ(Text(styled), "bold hereplain");
    task->Undo();

    // Styled into styled: the runs come along, and come back with a redo.
    styled->SetSelection(2, 7, false);
    Drag(styled, other, 1);
    EXPECT_EQ(Text(other), "Xld heY");
    EXPECT_EQ(Faces(other), "0110000");
    EXPECT_EQ(Text(styled), "bold here");
    task = Task();
    task->Undo();
    EXPECT_EQ(Text(other), "XY");
    task->Redo();
    EXPECT_EQ(Text(other), "Xld heY");
    EXPECT_EQ(Faces(other), "0110000");

    // Styled into plain: the text only.
    styled->SetSelection(0, 4, false);
    Drag(styled, plain, 0);
    EXPECT_EQ(Text(plain), "boldplain words");
}

TEST_F(TextDragDrop, AStyledMoveKeepsItsRunsThroughUndoAndRedo) {
    CStyleText* s = NewPane<CStyleText>("abcdef", 10);
    s->SetSelection(0, 2, false);
    s->DoCommand(31);
    s->SetSelection(0, 2, false);
    Drag(s, s, 6);
    EXPECT_EQ(Text(s), "cdefab");
    EXPECT_EQ(Faces(s), "000011");
    CDragDropTask* task = Task();
    task->Undo();
    EXPECT_EQ(Text(s), "abcdef");
    EXPECT_EQ(Faces(s), "110000");
    task->Undo();
    EXPECT_EQ(Faces(s), "000011");
}

TEST_F(TextDragDrop, NoDragStartsOutsideTheSelectionAndADisposedPaneLeavesUndoInert) {
    CEditText* a = NewPane<CEditText>("abc def ghi", 10);
    CEditText* b = NewPane<CEditText>("", 130);
    a->SetSelection(4, 7, false);
    const Point outside = At(a, 9);
    LongPt fp;
    a->GetCharPoint(9, &fp);
    fp.v -= 4;
    Point wp;
    a->FrameToWind(&fp, &wp);
    EXPECT_FALSE(a->ReadyToDrag(wp));
    a->GetCharPoint(5, &fp);
    fp.v -= 4;
    a->FrameToWind(&fp, &wp);
    EXPECT_TRUE(a->ReadyToDrag(wp));
    (void)outside;

    Drag(a, b, 0);
    EXPECT_EQ(Text(b), "def");
    CDragDropTask* task = Task();
    b->Dispose();
    task->Undo();   // the pane it went into is gone: nothing happens
    EXPECT_EQ(Text(a), "abc def ghi");
    EXPECT_EQ(task->destination, nullptr);
}

TEST_F(TextDragDrop, ADropPastTheLimitFailsAndLeavesTheTextAsItWas) {
    CEditText* a = NewPane<CEditText>("abcd", 10);
    CEditText* b = NewPane<CEditText>(std::string(kMaxEditTextLength - 2, 'x'), 130);
    b->SetSelection(0, 0, false);
    a->SetSelection(0, 4, false);
    bool failed = false;
    TRY {
        Drag(a, b, 0);
    } CATCH {
        failed = gLastError == -50;
        NO_PROPAGATE;
    } ENDTRY
    EXPECT_TRUE(failed);
    EXPECT_EQ(b->GetLength(), kMaxEditTextLength - 2);
    EXPECT_EQ(Text(a), "abcd");
}

}  // namespace
