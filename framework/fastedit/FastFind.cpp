// framework/fastedit/FastFind.cpp
// Find, replace and go to line of the fast editor, with the search settings every text
// pane shares.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "framework/core/CBureaucrat.h"
#include "framework/fastedit/CFastEditUndo.h"
#include "framework/fastedit/CFastTask.h"
#include "framework/fastedit/CScrptScrollP.h"
#include "framework/menus/CBartender.h"
#include "framework/text/CEditText.h"
#include "framework/text/ShellForText.h"
#include "framework/windows/CDesktop.h"
#include "toolbox/sound/Sound.h"

// Turns a command into a search, an edit or a move of the selection. After a confirmed dialog,
// FindString or GotoLine reads the shared globals and sets the selection, and ShowFound scrolls to
// it. The selection links the steps: a search starts at its end, and ReplaceString replaces
// whatever is selected, so a match has to be selected before it can be replaced. A single
// replacement is handed on as a CFastTask, while Replace All gives up the undo that was held.
int32_t gGotoLine = 0;

namespace {
bool LetterOrDigit(unsigned char c) { return std::isalnum(c) != 0; }
}  // namespace

int32_t FindInText(const unsigned char* text, int32_t length, int32_t from, int32_t lastStart,
                   ConstStr255Param pattern, Boolean wholeWords) {
    const int32_t n = pattern[0];
    // An empty pattern finds nothing. Replace All depends on this too, as an empty match would
    // keep its loop running.
    if (n == 0) return -1;
    // The last place where the pattern still fits: 7 for 3 characters in a text of 10. A pattern
    // longer than the text gives a negative value, and the loop does not run.
    const int32_t last = std::min(lastStart, length - n);
    for (int32_t at = std::max<int32_t>(from, 0); at <= last; ++at) {
        int32_t i = 0;
        while (i < n && std::toupper(text[at + i]) == pattern[i + 1]) ++i;
        if (i < n) continue;
        if (wholeWords) {
            // The start and end of the text count as word boundaries. "cat" is accepted in "cat."
            // but not in "cats", and the scan then goes on from the next character.
            if (at > 0 && LetterOrDigit(text[at - 1])) continue;
            if (at + n < length && LetterOrDigit(text[at + n])) continue;
        }
        return at;
    }
    return -1;
}

Boolean CFastEditUndo::FindString() {
    Str255 pattern;
    // A copy is made upper case for FindInText, so the shared string keeps the case it was entered
    // in. The extra byte is the length.
    std::memcpy(pattern, gFindString, static_cast<size_t>(gFindString[0]) + 1);
    for (int i = 1; i <= pattern[0]; ++i) pattern[i] = static_cast<unsigned char>(std::toupper(pattern[i]));
    const int32_t oldEnd = selEnd;
    int32_t at = FindInText(Text(), textLength, selEnd, textLength, pattern, gMatchWords);
    // The second pass accepts starts up to the old selection end, so a match that is already
    // selected and is the only one is found again.
    if (at < 0 && gWrapAround) at = FindInText(Text(), textLength, 0, oldEnd, pattern, gMatchWords);
    if (at < 0) return false;
    SetSelect(at, at + pattern[0]);
    return true;
}

Boolean CFastEditUndo::ReplaceString() {
    Prepare();
    // With an empty replacement the insertion adds nothing, and the selection is simply deleted.
    FastTextDelete(false);
    InsertTextPtr(reinterpret_cast<Ptr>(gReplaceString + 1), gReplaceString[0], true);
    return true;
}

Boolean CFastEditUndo::GotoLine() {
    if (gGotoLine < 1 || gGotoLine > numLines) return false;
    const int32_t start = LineStart(gGotoLine - 1);
    SetSelect(start, start);
    return true;
}

void CFastEditUndo::ShowFound() { ScrollToSelection(); }

Boolean CFastEditUndo::DoFindCommand(int32_t theCommand) {
    // A read-only text (the debugger's) is searched but never replaced in.
    if (!editable && (theCommand == cmdReplace || theCommand == cmdReplaceAndFind || theCommand == cmdReplaceAll)) {
        SysBeep(1);
        return true;
    }
    switch (theCommand) {
    case cmdFind: {
        const bool confirmed = TheShellForText().RunFindDialog();
        if (gDesktop != nullptr) gDesktop->UpdateWindows();
        // A cancelled dialog still counts as the command being handled.
        if (!confirmed) return true;
        Prepare();
        if (FindString()) ShowFound();
        else SysBeep(1);
        return true;
    }
    case cmdEnterSelection: {
        // A Pascal string holds at most 255 characters, so a longer selection is cut to its first
        // 255. An empty selection leaves an empty search string.
        const int32_t n = std::min<int32_t>(selEnd - selStart, 255);
        gFindString[0] = static_cast<unsigned char>(n);
        std::memcpy(gFindString + 1, Text() + selStart, static_cast<size_t>(n));
        return true;
    }
    case cmdFindAgain:
    case cmdReplace:
    case cmdReplaceAndFind: {
        Prepare();
        if (theCommand != cmdFindAgain) {
            MarkDirty();
            // Typing still in the buffer must reach the text before the task copies the selected
            // bytes from it.
            chore->FlushBuffer();
            CFastTask* task = NewTask(kTaskReplace, theCommand);
            ReplaceString();
            SizeTextBuffer();
            // When no task could be made, the replacement stands but is not handed on for undo.
            if (task != nullptr) {
                task->SetUndo();
                Notify(task);
            }
            // Later typing must not extend a task that began before the replacement.
            typingTask = nullptr;
            ShowFound();
            if (theCommand == cmdReplace) return true;
        }
        // Kept so that a failed search can put the selection back.
        const int32_t oldStart = selStart, oldEnd = selEnd;
        SetSelect(selEnd, selEnd);
        if (FindString()) {
            ShowFound();
        } else {
            SetSelect(oldStart, oldEnd);
            SysBeep(1);
        }
        return true;
    }
    case cmdReplaceAll: {
        MarkDirty();
        Prepare();
        chore->FlushBuffer();
        const Boolean wrap = gWrapAround;
        // With wrapping on, replacing "a" by "aa" would never end, since each pass would find its
        // own output. With it off, the search only moves on from the end of each replacement.
        gWrapAround = false;
        SetSelect(0, 0);
        bool any = false;
        while (FindString()) {
            ReplaceString();
            any = true;
        }
        gWrapAround = wrap;
        SizeTextBuffer();
        // Not undoable: what undo held no longer matches the text.
        if (supervisor != nullptr) supervisor->NotifyClean(nullptr);
        typingTask = nullptr;
        if (any) ShowFound();
        Refresh();
        return true;
    }
    case cmdGoToLine: {
        const bool confirmed = TheShellForText().RunGotoDialog(&gGotoLine);
        if (gDesktop != nullptr) gDesktop->UpdateWindows();
        if (!confirmed) return true;
        Prepare();
        if (GotoLine()) ShowFound();
        else SysBeep(1);
        return true;
    }
    default: return false;
    }
}

void CFastEditUndo::EnableFindCommands() {
    if (gBartender == nullptr) return;
    // Find, Find Again, Replace All and Go to Line are the pane's own, whatever is selected;
    // the replacing ones only where the text may be edited.
    for (int32_t command : {int32_t{cmdFind}, int32_t{cmdFindAgain}, int32_t{cmdGoToLine}})
        gBartender->EnableCmd(command);
    if (editable) gBartender->EnableCmd(cmdReplaceAll);
    // The commands below work on selected text, so an insertion point alone does not enable them.
    if (selStart == selEnd) return;
    gBartender->EnableCmd(cmdEnterSelection);
    if (!editable) return;
    gBartender->EnableCmd(cmdReplace);
    gBartender->EnableCmd(cmdReplaceAndFind);
}
