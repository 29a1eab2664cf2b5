// framework/fastedit/CFastEditUndo.h
#pragma once
// The fast editor with undo: every edit (typing, backspace and forward delete, cut,
// paste, clear, shifting lines, font, size and style) is recorded in a CFastTask handed
// up the chain of command with Notify, so that the owning document keeps it as its last
// task and offers Undo and Redo. Every change marks the owner changed.
#include "framework/fastedit/BFastEdit.h"
#include "framework/fastedit/BFastEditChore.h"

class CFastTask;

// What the editor asks of the document whose text it edits: to be marked changed.
// The program's source documents implement it.
class FastEditOwner {
public:
    virtual ~FastEditOwner() = default;
    virtual void SetDirty() = 0;
};

// Commands of the editor.
constexpr int32_t cmdShiftLeft = 1518;
constexpr int32_t cmdShiftRight = 1519;
constexpr int32_t cmdOtherSize = 3000;
// The texts of the Cut, Copy, Paste and Clear items: strings 16 to 19.
constexpr int16_t kEditItemTexts = 700;

// The line last asked for by the go-to-line dialog.
extern int32_t gGotoLine;

// Scans `text` from `from` for `pattern` (upper case), without regard to case; with
// whole words, the characters around a match must not be letters or digits. -1 when none.
int32_t FindInText(const unsigned char* text, int32_t length, int32_t from, int32_t lastStart,
                   ConstStr255Param pattern, Boolean wholeWords);

class CFastEditUndo : public BFastEdit {
    DECLARE_CLASS_INFO(CFastEditUndo)
public:
    virtual void IFastEditUndo(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                               int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing,
                               int16_t aLineWidth, FastEditOwner* anOwner, int16_t unused);
    virtual int32_t GetTextLength();
    // Shifts the selected lines by one tab: 1518 left, 1519 right. False when there are no lines.
    virtual Boolean ShiftText(int32_t theCommand);

    void DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) override;
    void DoCommand(int32_t theCommand) override;
    void UpdateMenus() override;

    // Find, replace and go to line, with the search settings every text pane shares
    // (gFindString, gReplaceString, gMatchWords, gWrapAround) and the line of gGotoLine.
    virtual Boolean FindString();
    virtual Boolean ReplaceString();
    virtual Boolean GotoLine();
    // Brings what a search found, or the line gone to, into view.
    virtual void ShowFound();

    CFastTask* typingTask;   // not owned: the document owns it after Notify
    FastEditOwner* owner;    // not owned
    int16_t shiftFirstLine;
    int16_t shiftLastLine;

protected:
    // Find (with its dialog), Use Selection for Find, Find Again, Replace, Replace and Find
    // Again, Replace All and Go to Line (with its dialog); false for any other command.
    Boolean DoFindCommand(int32_t theCommand);
    // Enables the commands of DoFindCommand that apply.
    void EnableFindCommands();
    void MarkDirty();
    // A new task of this editor; a failure while it is made disposes of it and goes on.
    CFastTask* NewTask(int16_t nameIndex, int32_t theCommand);
};

// The typing chore of the undoable editor: each flush also moves the end of the typing task.
class BFastEditUndoChore : public BFastEditChore {
    DECLARE_CLASS_INFO(BFastEditUndoChore)
public:
    virtual void IFastEditUndoChore(CFastEditUndo* anEditor);
    void FlushBuffer() override;
};
