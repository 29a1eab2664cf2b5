// framework/fastedit/CFastEditUndo.cpp
#include "framework/text/ShellForText.h"
#include "framework/fastedit/CFastEditUndo.h"

#include "framework/app/CApplication.h"
#include "framework/core/CError.h"
#include "framework/core/Failure.h"
#include "framework/core/ToolboxUtils.h"
#include "framework/fastedit/BTextEnvirons.h"
#include "framework/fastedit/CFastTask.h"
#include "framework/fastedit/EditorUtilities.h"
#include "framework/menus/CBartender.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"
#include "framework/text/CClipboard.h"
#include "toolbox/scrap/Scrap.h"
#include "toolbox/utilities/NumberStrings.h"
#include "toolbox/events/Events.h"

// Turns the editor's keys and commands into undo tasks. An editing key extends the current typing
// task or starts a new one, while cut, paste, clear, line shifts and font changes make a task of
// their own. For text changes the task is made before the text is touched and told SetUndo
// afterwards; font tasks are given the old settings instead. The latest task stays in typingTask,
// which key handling and the idle chore both consult.
DEFINE_CLASS_INFO(CFastEditUndo, BFastEdit)
DEFINE_CLASS_INFO(BFastEditUndoChore, BFastEditChore)

namespace {

constexpr unsigned char kCharEnter = 3;
constexpr unsigned char kCharTab = 9;

// Keys that only move the caret or scroll, Escape, and keys without text: they change
// nothing to undo.
bool MovesOnly(unsigned char theChar, Byte keyCode) {
    if ((theChar >= kCharLeft && theChar <= kCharDown) || theChar == kCharEscape) return true;
    // Forward delete is excepted because it changes the text even if it types none.
    if (TypesNoText(theChar) && keyCode != kKeyForwardDelete) return true;   // Num Lock, a function key
    return keyCode == kKeyHome || keyCode == kKeyEnd || keyCode == kKeyPageUp || keyCode == kKeyPageDown ||
           keyCode == kKeyHelp;
}

}  // namespace

void BFastEditUndoChore::IFastEditUndoChore(CFastEditUndo* anEditor) { IFastEditChore(anEditor); }

// The waiting characters go into the text first, so that SetUndo runs with them in place. There is
// no typing task before the first edit, hence the null check.
void BFastEditUndoChore::FlushBuffer() {
    BFastEditChore::FlushBuffer();
    auto* e = static_cast<CFastEditUndo*>(editor);
    if (e->typingTask != nullptr) e->typingTask->SetUndo();
}

void CFastEditUndo::IFastEditUndo(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                                  int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing,
                                  int16_t aLineWidth, FastEditOwner* anOwner, int16_t unused) {
    IFastEdit(anEnclosure, aSupervisor, aWidth, aHeight, aHEncl, aVEncl, aHSizing, aVSizing, aLineWidth, unused);
    SetShowCtrlStyle(showOtherCtrl);
    typingTask = nullptr;
    owner = anOwner;
    // The chore set up by IFastEdit is taken off the idle list before it is released, so that the
    // application does not go on calling a dead object. Its replacement is assigned only once it
    // knows this editor.
    if (gApplication != nullptr) gApplication->CancelIdleChore(chore);
    __ForgetObject(chore);
    auto* undoChore = new BFastEditUndoChore;
    undoChore->IFastEditUndoChore(this);
    chore = undoChore;
    if (gApplication != nullptr) gApplication->AssignIdleChore(chore);
}

int32_t CFastEditUndo::GetTextLength() { return textLength; }

void CFastEditUndo::MarkDirty() {
    if (owner != nullptr) owner->SetDirty();
}

// Only makes the task and releases it if its set-up fails. The caller decides when it becomes
// typingTask and when Notify announces it, normally after the change is done.
CFastTask* CFastEditUndo::NewTask(int16_t nameIndex, int32_t theCommand) {
    CFastTask* task = new CFastTask;
    TRY {
        task->IFastTask(nameIndex, this, theCommand);
    }
    CATCH {
        __ForgetObject(task);
    }
    ENDTRY
    return task;
}

// --- Keys ------------------------------------------------------------------------------------------------------

void CFastEditUndo::DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) {
    // Command keys go up the chain before anything here is touched, so they neither mark the text
    // dirty nor end a typing run.
    if (macEvent != nullptr && (macEvent->modifiers & kCmdKey)) {
        if (supervisor != nullptr) supervisor->DoKeyDown(theChar, keyCode, macEvent);
        return;
    }
    Prepare();
    PageUpDown = false;
    CFastTask* made = nullptr;
    // Enter edits nothing and makes no task, but the selection is still scrolled into view below.
    if (theChar != kCharEnter) {
        const bool deletes = editable && (theChar == kCharBackspace || keyCode == kKeyForwardDelete);
        const bool edits = editable && !MovesOnly(theChar, keyCode);
        // Typed characters that still wait are inserted first, so that what a deletion
        // removes is read from the text as it stands.
        if (deletes) chore->FlushBuffer();
        if (edits) {
            MarkDirty();
            // A run goes on only while the caret sits at the end of its range. With rangeEnd 15, a
            // key at caret 15 extends the task; a caret at 12, a selection, or a latest task of
            // another kind starts a new one.
            const bool continues = typingTask != nullptr && typingTask->nameIndex == kTaskTyping &&
                                   selStart == selEnd && typingTask->rangeEnd == selEnd;
            if (!continues) {
                made = NewTask(kTaskTyping, 0);
                typingTask = made;
            }
        }
        CFastTask* task = edits ? typingTask : nullptr;
        if (task != nullptr && keyCode == kKeyForwardDelete) {
            // The byte must be saved before the inherited method deletes it. At the end of the
            // text there is none to save, and a selection has already forced a new task above.
            if (selStart == selEnd && selStart < textLength) {
                // The byte after the caret joins the end of what the run removed.
                const Size n = GetHandleSize(task->savedText);
                // Resizing can move the block, so savedText is dereferenced afresh afterwards.
                // FailMemError leaves before the new byte is written if there was no room.
                SetHandleSize(task->savedText, n + 1);
                FailMemError();
                (*task->savedText)[n] = static_cast<char>(Text()[selStart]);
            }
            BFastEdit::DoKeyDown(theChar, keyCode, macEvent);
            task->SetUndo();
        } else if (task != nullptr && theChar == kCharBackspace) {
            // Only a caret at the front of the range reaches text from before the run. With
            // rangeStart 10 and the caret at 12, two backspaces remove bytes inside the range and
            // save nothing; a third, at 10, saves the byte at 9 and moves rangeStart to 9.
            if (selStart == selEnd && selStart != 0 && selStart == task->rangeStart) {
                // The byte before the typed range joins the front of what the run removed.
                const Size n = GetHandleSize(task->savedText);
                SetHandleSize(task->savedText, n + 1);
                FailMemError();
                // The saved bytes move up by one before the front is overwritten: "cd" with a 'b'
                // removed before it becomes "bcd". BlockMove copes with the overlap.
                BlockMove(*task->savedText, *task->savedText + 1, n);
                --task->rangeStart;
                (*task->savedText)[0] = static_cast<char>(Text()[task->rangeStart]);
            }
            BFastEdit::DoKeyDown(theChar, keyCode, macEvent);
            task->SetUndo();
        } else {
            BFastEdit::DoKeyDown(theChar, keyCode, macEvent);
        }
        AdjustBounds();
    }
    // If handling the key left PageUpDown set, the view stays where it is, since scrolling to the
    // selection could take the paging back.
    if (!PageUpDown) ScrollToSelection();
    PageUpDown = false;
    // Announced once, after the first key of a run has taken effect; later keys extend the same
    // task without another Notify.
    if (made != nullptr) Notify(made);
}

// --- Commands --------------------------------------------------------------------------------------------------

void CFastEditUndo::DoCommand(int32_t theCommand) {
    // The font, size and style branches only note the choice in the bFont fields and gFontChanged;
    // the shared block near the end applies it. The other branches act at once, and any task still
    // held at the end is installed and announced there.
    CFastTask* task = nullptr;
    // A failed operation drops its task, and the null pointer then keeps it from being installed
    // at the end.
    auto keepIf = [&task](bool ok) {
        if (ok) {
            task->SetUndo();
        } else {
            __ForgetObject(task);
        }
    };
    auto check = [](OSErr err) { return gError != nullptr ? gError->CheckOSError(err) : err == noErr; };
    if (theCommand < 0) {
        // A negative command packs menu and item: item 3 of menu 10 is -655363, and 655363 gives
        // 10 in the high word and 3 in the low.
        const int16_t menu = static_cast<int16_t>((-theCommand) >> 16);
        const int16_t item = static_cast<int16_t>((-theCommand) & 0xFFFF);
        Str255 text{};
        if (gBartender != nullptr) gBartender->GetCmdText(theCommand, text);
        if (menu == kFontMenu) {
            MarkDirty();
            bFontItem = item;
            GetFontNumber(text, &bFontNum);
            RealSizeMenuStyles(kSizeMenu, bFontNum);
            gFontChanged = kTaskFont;
        } else if (menu == kSizeMenu) {
            MarkDirty();
            bSizeItem = item;
            int32_t size = 6;
            // Item 1 means size 6 without its text being read; other items are converted from
            // their text.
            if (item != 1) StringToNum(text, &size);
            bFontSize = static_cast<int16_t>(size);
            gFontChanged = kTaskSize;
        } else {
            BFastEdit::DoCommand(theCommand);
        }
    } else if (theCommand == 18 || theCommand == 20 || theCommand == 21) {
        // With no text to paste, the command is passed on before the document is marked dirty or a
        // task is made.
        if (theCommand == 20 && ClipboardTextSize() <= 0) {
            CBureaucrat::DoCommand(theCommand);
            return;
        }
        if (!editable) {
            BFastEdit::DoCommand(theCommand);   // which beeps
            return;
        }
        MarkDirty();
        Prepare();
        const int16_t index = theCommand == 18 ? kTaskCut : theCommand == 20 ? kTaskPaste : kTaskClear;
        task = NewTask(index, theCommand);
        if (theCommand == 18) {
            keepIf(check(FastEditCut()));
        } else if (theCommand == 20) {
            keepIf(check(FastEditPaste()));
        } else {
            FastTextDelete(true);
            task->SetUndo();
        }
    } else if (theCommand == 19) {
        check(FastEditCopy());
    } else if (theCommand == 23) {
        BFastEdit::DoCommand(theCommand);
    } else if (theCommand >= 30 && theCommand <= 37) {
        MarkDirty();
        // Command 30 clears the style, and each later one picks a single bit: 31 gives 1, 32 gives
        // 2, 37 gives 64.
        bFontStyle = theCommand == 30 ? 0 : static_cast<uint8_t>(1 << (theCommand - 31));
        gFontChanged = kTaskStyle;
    } else if (theCommand >= 50 && theCommand <= 52) {
        MarkDirty();
        SetLineSpacing(theCommand);
    } else if (theCommand == cmdShiftLeft || theCommand == cmdShiftRight) {
        task = NewTask(kTaskShift, theCommand);
        keepIf(ShiftText(theCommand));
    } else if (theCommand == cmdOtherSize) {
        int16_t size = 0, item = 0;
        if (TheShellForText().AskOtherSize(&size, &item)) {
            // The size the user gave is the one this editor takes.
            MarkDirty();
            bFontSize = size;
            bSizeItem = item;
            gFontChanged = kTaskSize;
        }
        SetWholeLines(wholeLines);
        AdjustBounds();
    } else if (theCommand >= 20001 && theCommand <= 20003) {
    } else if (theCommand >= 20007 && theCommand <= 20010) {
        AdjustBounds();
    } else {
        CBureaucrat::DoCommand(theCommand);
    }

    // gFontChanged doubles as the task's name index. The old menu items and port settings are
    // copied into the task before the setters replace them.
    if (gFontChanged != 0) {
        Prepare();
        task = NewTask(gFontChanged, theCommand);
        GrafPtr port = nullptr;
        GetPort(&port);
        task->fontItem = fontItem;
        task->sizeItem = sizeItem;
        task->fontNumber = port->txFont;
        task->fontSize = port->txSize;
        task->style = static_cast<uint8_t>(port->txFace);
        switch (gFontChanged) {
        case kTaskFont:
            SetFontNumber(bFontNum);
            fontItem = bFontItem;
            break;
        case kTaskSize:
            SetFontSize(bFontSize);
            sizeItem = bSizeItem;
            break;
        default: {
            const uint8_t bits = bFontStyle;
            // Worked out from the face as it stood before SetFontStyle: textFace 3 with bits 1
            // gives 2. SetFontStyle itself is passed the chosen bit.
            bFontStyle = bits == 0 ? 0 : static_cast<uint8_t>(Environs()->textFace ^ bits);
            SetFontStyle(bits);
            break;
        }
        }
        AdjustBounds();
        Refresh();
        // Left set, it would make the next command apply the font change again.
        gFontChanged = 0;
    }
    if (task != nullptr) {
        // Replacing typingTask also ends a typing run, as the next editing key finds a task that
        // is not kTaskTyping.
        typingTask = task;
        Notify(task);
    }
}

// --- Shifting lines --------------------------------------------------------------------------------------------

Boolean CFastEditUndo::ShiftText(int32_t theCommand) {
    if (numLines <= 0) return false;
    MarkDirty();
    const int32_t s = selStart, e = selEnd;
    shiftFirstLine = FindLine(s);
    // A selection ending just at a line's start does not take in that line. With lines starting at
    // 0, 10 and 20, selecting 0 to 20 looks up offset 19 and shifts only the first two.
    shiftLastLine = FindLine(e > s ? e - 1 : e);
    for (int16_t line = shiftFirstLine; line <= shiftLastLine; ++line) {
        // Looked up anew on each pass, because a tab added or removed above moves the starts of
        // the lines below.
        int32_t p = FindLineBreak(line, hiliteStart);
        // In text with CR LF endings the line feed is the first byte of the next line, so the tab
        // belongs after it.
        if (p < textLength && Text()[p] == '\n') ++p;
        if (theCommand == cmdShiftLeft) {
            // A line without a leading tab is left as it is.
            if (p < textLength && Text()[p] == kCharTab) CloseTextHole(p, p + 1);
        } else {
            SelectSilent(p, p);
            const unsigned char tab[2] = {1, kCharTab};
            const int16_t err = InsertTextString(tab);
            if (err != 0) Failure(err, 0);
        }
    }
    // The selection grows to cover the shifted lines in full, so that a repeated shift acts on the
    // same lines.
    SetSelect(FindLineBreak(shiftFirstLine, hiliteStart), FindLineBreak(shiftLastLine, hiliteEnd));
    Refresh();
    return true;
}

// --- Menus -----------------------------------------------------------------------------------------------------

void CFastEditUndo::UpdateMenus() {
    Prepare();
    BFastEdit::UpdateMenus();
    if (gBartender == nullptr) return;
    // The items say what they act on in a text, enabled or not: another window may have
    // named them after its drawing or its blocks.
    for (int32_t command = 18; command <= 21; ++command) {
        Str255 text;
        // Commands 18 to 21 read strings 16 to 19; an empty string leaves the item's name alone.
        GetIndString(text, kEditItemTexts, static_cast<int16_t>(command - 2));
        if (text[0] != 0) gBartender->SetCmdText(command, text);
    }
    if (selStart != selEnd) {
        // Copying needs only a selection, whereas cut and clear also need editable text.
        gBartender->EnableCmd(19);
        if (editable) {
            gBartender->EnableCmd(18);
            gBartender->EnableCmd(21);
        }
    }
    if (ClipboardTextSize() > 0 && editable) gBartender->EnableCmd(20);
    gBartender->EnableCmd(23);
    gBartender->EnableMenu(71);
    // Of the text menu the editor takes the styles and the line spacing; justification,
    // borders and transparency are the worksheet's text objects'.
    for (int32_t command : {40, 41, 42, 5000, 5100}) gBartender->DisableCmd(command);
    gBartender->EnableCmd(cmdShiftLeft);
    gBartender->EnableCmd(cmdShiftRight);
}
