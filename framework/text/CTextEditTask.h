// framework/text/CTextEditTask.h
#pragma once
// The undo task of an edit in a text pane: cut, copy, paste, clear or a run of typing. It
// keeps the text the edit took away and the text it put in, with their ranges and the
// selections before and after, and the clipboard's text before a cut or copy.
#include "framework/core/CTask.h"
#include "toolbox/events/Events.h"

class CAbstractText;

// Which saved range: the text the edit put in, or the one it took away.
using tRangeSelector = uint8_t;
constexpr tRangeSelector kNewRange = 0;
constexpr tRangeSelector kOldRange = 1;
// Which text goes back on the clipboard: the clipboard's before, or the edited text.
using tClipSelector = uint8_t;
constexpr tClipSelector kSavedClip = 0;
constexpr tClipSelector kOldText = 1;

// The change a text pane broadcasts after an edit, an undo or a redo.
constexpr int32_t kTextChanged = 4;
struct TextChangeInfo {
    Handle newText;
    int32_t newStart, newEnd, newSelStart, newSelEnd;
    Handle oldText;
    int32_t oldStart, oldEnd, oldSelStart, oldSelEnd;
    Boolean done;   // false after an undo
};

class CTextEditTask : public CTask {
    DECLARE_CLASS_INFO(CTextEditTask)
public:
    void ITextEditTask(CAbstractText* aPane, int32_t anEditCmd, int16_t firstTaskIndex);
    void Dispose() override;
    void Do() override;
    void Undo() override;
    void Redo() override;

    virtual void DoTyping(unsigned char theChar, Byte keyCode, EventRecord* macEvent);
    virtual void CancelTyping();
    virtual void SelectionChanged();
    virtual Boolean CanStillType();
    virtual void DoNormalChar(unsigned char theChar);
    virtual void DoBackspace();
    virtual void DoFwdDelete();
    virtual void SaveRange(tRangeSelector which);
    virtual void DeleteRange(tRangeSelector which);
    virtual void RestoreRange(tRangeSelector which, Boolean dispose);
    virtual void StoreToClip(tClipSelector which);
    virtual void ReportChange(Boolean done);

    CAbstractText* textPane;
    int32_t editCmd;
    Handle newText;
    int32_t newStart, newEnd, newSelStart, newSelEnd;
    Handle oldText;
    int32_t oldStart, oldEnd, oldSelStart, oldSelEnd;
    Handle savedClip;
    Boolean typing;
    Boolean changesText;
    Boolean usesClipboard;
    EventRecord lastKey;

protected:
    int16_t KeyModifiers() const { return static_cast<int16_t>(lastKey.modifiers); }
};

// Key code of the forward-delete key.
constexpr Byte kFwdDeleteKey = 0x75;
