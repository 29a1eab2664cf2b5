// framework/fastedit/CFastTask.h
#pragma once
// An undoable edit of the fast editor. A text task keeps the range its edit produced and
// the bytes that range replaced; undoing exchanges the two, so the same operation undoes
// and redoes. Font, size and style tasks keep the setting before the change; a shift
// task flips its direction.
#include "framework/core/CTask.h"

class CFastEditUndo;

// Task name indices.
constexpr int16_t kTaskFont = 7;
constexpr int16_t kTaskSize = 8;
constexpr int16_t kTaskStyle = 9;
constexpr int16_t kTaskTyping = 14;
constexpr int16_t kTaskClear = 15;
constexpr int16_t kTaskCut = 16;
constexpr int16_t kTaskPaste = 17;
constexpr int16_t kTaskShift = 21;
constexpr int16_t kTaskReplace = 37;
// Sent to the gopher after a task of name index n was undone or redone: 20000 + n.
constexpr int32_t cmdTaskUndoneBase = 20000;

// The pending font change of the fast editors: 0 none, else the name index of the change.
extern uint8_t gFontChanged;
extern int16_t bFontNum;
extern int16_t bFontItem;
extern int16_t bFontSize;
extern int16_t bSizeItem;
extern uint8_t bFontStyle;

class CFastTask : public CTask {
    DECLARE_CLASS_INFO(CFastTask)
public:
    // Raises -108 when the replaced bytes cannot be kept.
    virtual void IFastTask(int16_t aNameIndex, CFastEditUndo* anEditor, int32_t aCommand);
    void Dispose() override;
    void Undo() override;
    // The range produced so far ends at the editor's selection end.
    virtual void SetUndo();

    int16_t fontNumber;
    int16_t fontItem;
    int16_t fontSize;
    int16_t sizeItem;
    uint8_t style;
    int32_t rangeStart;
    int32_t rangeEnd;
    Handle savedText;
    int32_t savedSelStart;
    int32_t savedSelEnd;
    int32_t command;
    CFastEditUndo* editor;   // not owned

private:
    void ExchangeText();
};
