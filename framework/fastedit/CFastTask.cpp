// framework/fastedit/CFastTask.cpp
#include "framework/fastedit/CFastTask.h"

#include <cstring>
#include <utility>

#include "framework/core/CBureaucrat.h"
#include "framework/core/CanFail.h"
#include "framework/core/Failure.h"
#include "framework/fastedit/BTextEnvirons.h"
#include "framework/fastedit/CFastEditUndo.h"
#include "framework/fastedit/EditorUtilities.h"
#include "toolbox/memory/Memory.h"

// Carries one edit from the moment before it happens to its undo and redo. IFastTask must run
// while the text to be replaced is still selected, because it copies those bytes; SetUndo must run
// after the edit, so that the range ends where the edit ended. Undo then chooses by name index:
// text edits go through ExchangeText, font settings are swapped with the globals below, and a
// shift runs the opposite command. Each branch leaves the task ready to be undone again, which is
// how redo works.
DEFINE_CLASS_INFO(CFastTask, CTask)

uint8_t gFontChanged = 0;
// These globals hold the setting in force, shared by the editors; Undo trades them with the task's
// own fields.
int16_t bFontNum = 0;
int16_t bFontItem = 0;
int16_t bFontSize = 0;
int16_t bSizeItem = 0;
uint8_t bFontStyle = 0;

namespace {

// A handle holding a copy of the editor's bytes from start to end; -108 when memory is short.
Handle CopyRange(CFastEditUndo* e, int32_t start, int32_t end) {
    // An empty range still gets a handle of size 0, so ExchangeText can lock and measure the saved
    // text without a special case.
    Handle h = NewHandleCanFail(end > start ? end - start : 0);
    FailNIL(h);
    if (end > start) std::memcpy(*h, e->Text() + start, static_cast<size_t>(end - start));
    return h;
}

}  // namespace

void CFastTask::IFastTask(int16_t aNameIndex, CFastEditUndo* anEditor, int32_t aCommand) {
    ITask(aNameIndex);
    // Cleared before the copy, which may raise, so that Dispose then finds nothing to release.
    savedText = nullptr;
    editor = anEditor;
    command = aCommand;
    if (editor == nullptr) return;
    savedSelStart = rangeStart = editor->selStart;
    savedSelEnd = rangeEnd = editor->selEnd;
    savedText = CopyRange(editor, rangeStart, rangeEnd);
}

void CFastTask::Dispose() {
    // The document disposes of tasks; an editor must not go on adding to one that is gone.
    if (editor != nullptr && editor->typingTask == this) editor->typingTask = nullptr;
    if (savedText != nullptr) DisposeHandle(savedText);
    savedText = nullptr;
    CTask::Dispose();
}

// Replacing the selection 3 to 6 with two characters leaves the selection end at 5, so the range
// becomes 3 to 5.
void CFastTask::SetUndo() {
    if (editor != nullptr) rangeEnd = editor->selEnd;
}

// The range the edit produced and the bytes it replaced change places.
void CFastTask::ExchangeText() {
    CFastEditUndo* e = editor;
    // The old selection is taken out first, since the fields now receive the present one for the
    // next exchange.
    const int32_t keepStart = savedSelStart, keepEnd = savedSelEnd;
    savedSelStart = e->selStart;
    savedSelEnd = e->selEnd;
    e->SetSelect(rangeStart, rangeEnd);
    // Copied before anything is deleted: if memory is short, this raises while the text is still
    // whole.
    Handle replaced = CopyRange(e, rangeStart, rangeEnd);
    Handle old = savedText;
    savedText = replaced;
    MoveHHi(old);
    // The insertion reads through a bare pointer into this block, so the block must not move while
    // the text grows.
    HLock(old);
    e->FastTextDelete(true);
    const int16_t err = e->InsertTextPtr(*old, static_cast<int32_t>(GetHandleSize(old)), true);
    DisposeHandle(old);
    // With "abcd" typed over "xy" at 10, the range 10 to 14 becomes 10 to 12 and the saved bytes
    // become "abcd".
    rangeEnd = e->selEnd;
    e->SetSelect(keepStart, keepEnd);
    // Raised last, when the old handle is gone and the range and selection are already set.
    if (err != 0) Failure(err, 0);
}

void CFastTask::Undo() {
    CTask::Undo();
    switch (nameIndex) {
    case kTaskFont:
        std::swap(fontNumber, bFontNum);
        std::swap(fontItem, bFontItem);
        RealSizeMenuStyles(kSizeMenu, bFontNum);
        if (editor != nullptr) editor->SetFontNumber(bFontNum);
        break;
    case kTaskSize:
        std::swap(fontSize, bFontSize);
        std::swap(sizeItem, bSizeItem);
        if (editor != nullptr) editor->SetFontSize(bFontSize);
        break;
    case kTaskStyle:
        std::swap(style, bFontStyle);
        if (editor != nullptr) {
            editor->Prepare();
            editor->Environs()->SetFontStyle(bFontStyle);
            editor->FontChanged();
        }
        break;
    case kTaskTyping:
    case kTaskClear:
    case kTaskCut:
    case kTaskPaste:
    case kTaskReplace:
        if (editor != nullptr) ExchangeText();
        break;
    case kTaskShift:
        if (editor != nullptr) {
            editor->SelectSilent(editor->FindLineBreak(editor->shiftFirstLine, hiliteStart),
                                 editor->FindLineBreak(editor->shiftLastLine, hiliteEnd));
            editor->visible = false;   // nothing is drawn while the lines shift back
            // Flipped before the shift, so successive undos alternate: 1519, then 1518, then 1519
            // again.
            command = command == cmdShiftLeft ? cmdShiftRight : cmdShiftLeft;
            editor->ShiftText(command);
            editor->visible = true;
            editor->Refresh();
        }
        break;
    default:
        break;
    }
    gFontChanged = 0;
    // Undoing a paste, name index 17, sends 20017.
    if (gGopher != nullptr) gGopher->DoCommand(cmdTaskUndoneBase + nameIndex);
}
