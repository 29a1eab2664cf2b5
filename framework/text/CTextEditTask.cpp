/*
 * Carries out one edit in a text pane, takes it back and repeats it. ITextEditTask has to run
 * first: it records the selection and copies the selected text, which is what an undo puts back. A
 * command then goes through Do, while keystrokes go through DoTyping, which widens the ranges as
 * the run of typing goes on. Undo copies the new text just before deleting it, so that Redo has
 * something to insert.
 */
#include "framework/text/CTextEditTask.h"

#include <cstring>

#include "framework/core/CanFail.h"
#include "framework/core/Failure.h"
#include "framework/text/CAbstractText.h"
#include "framework/text/CClipboard.h"
#include "toolbox/memory/Memory.h"

DEFINE_CLASS_INFO(CTextEditTask, CTask)

namespace {

// Makes room for `n` bytes at the front or the back of a saved text.
void GrowText(Handle h, const unsigned char* bytes, int32_t n, bool atFront) {
    const Size old = GetHandleSize(h);
    // The block can move when it is resized, so *h is read again afterwards. The old size is also
    // the offset at which appended bytes go.
    ResizeHandleCanFail(h, old + n);
    FailMemError();
    if (atFront) {
        // The two areas overlap when n is smaller than the old size, hence memmove, and the old
        // bytes must move before the new ones land on them.
        std::memmove(*h + n, *h, static_cast<size_t>(old));
        std::memcpy(*h, bytes, static_cast<size_t>(n));
    } else {
        std::memcpy(*h + old, bytes, static_cast<size_t>(n));
    }
}

}  // namespace

void CTextEditTask::ITextEditTask(CAbstractText* aPane, int32_t anEditCmd, int16_t firstTaskIndex) {
    textPane = aPane;
    editCmd = anEditCmd;
    // SaveRange disposes of any handle it finds in oldText, so the handles must be null before it
    // is called below.
    newText = oldText = savedClip = nullptr;
    int16_t index = 0;
    // With a first index of 5, typing gets 5 and command 18 gets 5 + 18 - 17 = 6. A first index
    // below 1 leaves the index 0.
    if (firstTaskIndex >= 1)
        index = anEditCmd == 0 ? firstTaskIndex : static_cast<int16_t>(firstTaskIndex + anEditCmd - 17);
    typing = anEditCmd == 0;
    ITask(index);
    // Commands 18 and 19 replace the clipboard's text, so its former text is kept for them.
    // Command 19 leaves the pane's text alone, and Undo and Redo then skip the text steps.
    usesClipboard = anEditCmd == 18 || anEditCmd == 19;
    changesText = anEditCmd != 19;
    int32_t s, e;
    textPane->GetSelection(&s, &e);
    newStart = oldStart = newSelStart = oldSelStart = s;
    newEnd = oldEnd = newSelEnd = oldSelEnd = e;
    std::memset(&lastKey, 0, sizeof lastKey);
    SaveRange(kOldRange);
    if (usesClipboard && gClipboard != nullptr) gClipboard->GetData('TEXT', &savedClip);
}

void CTextEditTask::Dispose() {
    if (savedClip != nullptr) DisposeHandle(savedClip);
    if (newText != nullptr) DisposeHandle(newText);
    if (oldText != nullptr) DisposeHandle(oldText);
    savedClip = newText = oldText = nullptr;
    if (textPane != nullptr) {
        // A newer task may have taken either place in the pane, so a pointer is cleared only while
        // it still names this task.
        if (textPane->typingTask == this) textPane->typingTask = nullptr;
        if (textPane->lastTask == this) textPane->lastTask = nullptr;
    }
    CObject::Dispose();
}

Boolean CTextEditTask::CanStillType() { return typing && !undone; }

void CTextEditTask::CancelTyping() {
    typing = false;
    // The selection at the end of the run is the one Redo will bring back.
    textPane->GetSelection(&newSelStart, &newSelEnd);
}

void CTextEditTask::SelectionChanged() {
    // After an undo the recorded new selection must stay as it is for Redo.
    if (!undone) CancelTyping();
}

void CTextEditTask::Do() {
    textPane->PerformEditCommand(editCmd);
    int32_t s, e;
    textPane->GetSelection(&s, &e);
    newSelStart = s;
    newSelEnd = e;
    // The new text runs from the old selection start to the selection end after the command. If 10
    // to 13 was selected and the caret ends at 14, the new range is 10 to 14 and the old one stays
    // 10 to 13.
    newEnd = e;
    ReportChange(true);
}

void CTextEditTask::DoTyping(unsigned char theChar, Byte keyCode, EventRecord* macEvent) {
    const int32_t before = textPane->GetLength();
    if (macEvent != nullptr) lastKey = *macEvent;
    const bool fwdDelete = keyCode == kFwdDeleteKey;
    if (theChar == 8)
        DoBackspace();
    else if (fwdDelete)
        DoFwdDelete();
    else
        DoNormalChar(theChar);
    // A forward delete removes text after the new range, which keeps its end.
    if (typing && !fwdDelete) {
        // The change in length moves the end: one character typed over 10 to 13 changes the length
        // by -2, so newEnd goes from 13 to 11.
        newEnd += textPane->GetLength() - before;
        if (newEnd < 0) newEnd = 0;
    }
    ReportChange(true);
}

void CTextEditTask::DoNormalChar(unsigned char theChar) { textPane->TypeChar(theChar, KeyModifiers()); }

void CTextEditTask::DoBackspace() {
    int32_t s, e;
    textPane->GetSelection(&s, &e);
    if (s == e && s <= newStart) {
        // The character to go was there before typing began: keep it for undo.
        int32_t offset = s;
        Str255 ch;
        textPane->GetCharBefore(&offset, ch);
        if (ch[0] == 0) return;
        // The character stood before the text already saved, so it goes in front and both starts
        // move back by its byte count, which can exceed one.
        GrowText(oldText, ch + 1, ch[0], true);
        newStart -= ch[0];
        oldStart -= ch[0];
    }
    textPane->TypeChar(8, KeyModifiers());
}

void CTextEditTask::DoFwdDelete() {
    int32_t s, e;
    textPane->GetSelection(&s, &e);
    if (s != e) {
        textPane->TypeChar(8, KeyModifiers());   // the selection is already in oldText
        return;
    }
    int32_t offset = s;
    Str255 ch;
    textPane->GetCharAfter(&offset, ch);
    if (ch[0] == 0) return;
    // Here the character followed the saved text, so it is appended and the old range grows at its
    // end.
    GrowText(oldText, ch + 1, ch[0], false);
    oldEnd += ch[0];
    // Character 29 is the right arrow: the caret steps over the character, and the backspace then
    // removes it.
    textPane->TypeChar(29, KeyModifiers());
    textPane->TypeChar(8, KeyModifiers());
}

void CTextEditTask::SaveRange(tRangeSelector which) {
    if (which == kNewRange) {
        if (newText != nullptr) DisposeHandle(newText);
        // The field is null while the copy is made, so a failure in CopyTextRange cannot leave a
        // disposed handle for Dispose to free again.
        newText = nullptr;
        newText = textPane->CopyTextRange(newStart, newEnd);
    } else {
        if (oldText != nullptr) DisposeHandle(oldText);
        oldText = nullptr;
        oldText = textPane->CopyTextRange(oldStart, oldEnd);
    }
}

void CTextEditTask::DeleteRange(tRangeSelector which) {
    if (which == kNewRange)
        textPane->SetSelection(newStart, newEnd, true);
    else
        textPane->SetSelection(oldStart, oldEnd, true);
    textPane->PerformEditCommand(21);
}

void CTextEditTask::RestoreRange(tRangeSelector which, Boolean dispose) {
    // A reference, so that disposing of the text below also clears the field itself.
    Handle& text = which == kNewRange ? newText : oldText;
    const int32_t start = which == kNewRange ? newStart : oldStart;
    textPane->SetSelection(start, start, true);
    if (text != nullptr) textPane->InsertTextHandle(text, false);
    if (which == kNewRange)
        textPane->SetSelection(newSelStart, newSelEnd, true);
    else
        textPane->SetSelection(oldSelStart, oldSelEnd, true);
    if (dispose && text != nullptr) {
        DisposeHandle(text);
        text = nullptr;
    }
}

void CTextEditTask::StoreToClip(tClipSelector which) {
    if (gClipboard == nullptr) return;
    gClipboard->EmptyScrap();
    gClipboard->PutData('TEXT', which == kSavedClip ? savedClip : oldText);
}

void CTextEditTask::ReportChange(Boolean done) {
    // The handles are lent and stay the task's own. After Do or Redo newText is null, because only
    // Undo fills it and Redo disposes of it.
    TextChangeInfo info{newText, newStart, newEnd, newSelStart, newSelEnd,
                        oldText, oldStart, oldEnd, oldSelStart, oldSelEnd, done};
    textPane->BroadcastChange(kTextChanged, &info);
}

void CTextEditTask::Undo() {
    CTask::Undo();
    if (changesText) {
        // This must come before the ranges are touched, because it records the current selection.
        if (typing) CancelTyping();
        textPane->Prepare();
        SaveRange(kNewRange);
        DeleteRange(kNewRange);
        RestoreRange(kOldRange, false);
    }
    if (usesClipboard) StoreToClip(kSavedClip);
    ReportChange(false);
}

void CTextEditTask::Redo() {
    undone = false;
    // A repeated run of typing is open again, so CanStillType lets further keys join it.
    if (editCmd == 0) typing = true;
    if (changesText) {
        textPane->Prepare();
        DeleteRange(kOldRange);
        RestoreRange(kNewRange, true);
    }
    if (usesClipboard) StoreToClip(kOldText);
    ReportChange(true);
}
