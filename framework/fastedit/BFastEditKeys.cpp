// framework/fastedit/BFastEditKeys.cpp: the editor's keys: typing, deletion, caret moves,
// Home, End and the paging keys.
#include <algorithm>

#include "framework/controls/CScrollPane.h"
#include "framework/fastedit/BFastEdit.h"
#include "framework/fastedit/BFastEditChore.h"
#include "toolbox/events/Events.h"
#include "toolbox/sound/Sound.h"

namespace {

// A key that comes without an event counts as unshifted.
bool Shifted(const EventRecord* e) { return e != nullptr && (e->modifiers & kShiftKey) != 0; }

}  // namespace

// Option with an arrow scrolls a page and leaves the selection alone. The range test relies on the
// four arrow codes lying together from kCharLeft to kCharDown.
void BFastEdit::DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) {
    if (macEvent != nullptr && (macEvent->modifiers & kOptionKey) && theChar >= kCharLeft && theChar <= kCharDown) {
        auto* pane = dynamic_cast<CScrollPane*>(scrollPane);
        if (pane != nullptr) {
            switch (theChar) {
            case kCharLeft: pane->DoHorizScroll(kPartPageUp); break;
            case kCharRight: pane->DoHorizScroll(kPartPageDown); break;
            case kCharUp: pane->DoVertScroll(kPartPageUp); break;
            default: pane->DoVertScroll(kPartPageDown); break;
            }
        }
        // The key is used up even when there is no scroll pane of the right class, so an
        // Option-arrow never reaches the caret moves.
        return;
    }
    DispatchKey(theChar, keyCode, macEvent);
}

void BFastEdit::DoAutoKey(unsigned char theChar, Byte keyCode, EventRecord* macEvent) {
    // Holding down a Command key combination does not repeat it.
    if (macEvent != nullptr && (macEvent->modifiers & kCmdKey)) return;
    DoKeyDown(theChar, keyCode, macEvent);
}

// Shift with Home or End moves the selection's moving end to its line's start or end (just
// before the carriage return); the other end stays, as Shift with an arrow leaves it.
static void ExtendToLineEdge(BFastEdit* e, bool toEnd) {
    // Typed characters wait in the chore's buffer, so they must go into the text before any offset
    // or line is read. The other caret moves and the deletions flush first for the same reason.
    e->chore->FlushBuffer();
    if (e->numLines == 0) return;
    // A bare caret has no moving end yet, so the key picks one: the start for Home, the end for
    // End.
    if (e->selStart == e->selEnd) e->activeStart = !toEnd;
    const int32_t moving = e->activeStart ? e->selStart : e->selEnd;
    const int32_t anchor = e->activeStart ? e->selEnd : e->selStart;
    const int16_t line = e->FindLine(moving);
    // In "ab\rcd" the second line starts at 3, so End on the first line goes to 2, before the
    // return. The last line has no following start and uses the text's length.
    const int32_t to = !toEnd ? e->LineStart(line) : line + 1 < e->numLines ? e->LineStart(line + 1) - 1 : e->textLength;
    // The moving end may cross the anchor, so its side is worked out again. With 5..20 selected,
    // the end moving and its line starting at 0, Home gives 0..5 and the start becomes the moving
    // end.
    e->activeStart = to < anchor;
    e->SetSelect(std::min(to, anchor), std::max(to, anchor));
    e->ScrollToSelection();
}

void BFastEdit::DispatchKey(unsigned char theChar, Byte keyCode, EventRecord* macEvent) {
    Prepare();
    // Must come before DoFunctionKey, which handles Home and End by collapsing the selection to a
    // caret.
    if ((keyCode == kKeyHome || keyCode == kKeyEnd) && Shifted(macEvent)) {
        ExtendToLineEdge(this, keyCode == kKeyEnd);
        return;
    }
    if (DoFunctionKey(theChar, keyCode)) return;
    switch (theChar) {
    case kCharBackspace:
        if (!editable) {
            SysBeep(2);
            return;
        }
        activeStart = false;
        chore->FlushBuffer();
        // A caret becomes a selection of the character before it, so one deletion path serves both
        // cases. At offset 0 nothing gets selected and FastTextDelete returns at once.
        if (selStart == selEnd && selStart > 0) {
            HideCaret();
            SelectSilent(selStart - 1, selEnd);
        }
        FastTextDelete(false);
        ScrollToSelection();
        return;
    case kCharLeft: DoCursorLeft(theChar, keyCode, macEvent); return;
    case kCharRight: DoCursorRight(theChar, keyCode, macEvent); return;
    case kCharUp: DoCursorUp(theChar, keyCode, macEvent); return;
    case kCharDown: DoCursorDown(theChar, keyCode, macEvent); return;
    case kCharEscape: return;
    default:
        if (TypesNoText(theChar)) return;   // Num Lock, a function key: nothing to type
        activeStart = false;
        if (editable)
            chore->AddChar(theChar);
        else
            SysBeep(2);
    }
}

// Returns true when the key has been dealt with, which stops DispatchKey from treating it as a
// character.
Boolean BFastEdit::DoFunctionKey(unsigned char, Byte keyCode) {
    switch (keyCode) {
    case kKeyPageUp:
    case kKeyPageDown:
        // Paging moves the view only; the selection stays where it is, perhaps out of sight.
        if (scrollPane != nullptr) scrollPane->DoVertScroll(keyCode == kKeyPageUp ? kPartPageUp : kPartPageDown);
        PageUpDown = true;
        return true;
    case kKeyHelp:
        return true;
    case kKeyHome: {
        chore->FlushBuffer();
        // An empty text has no entry in the line table, so its start is taken as 0 without a
        // lookup.
        const int32_t start = numLines > 0 ? LineStart(FindLine(selStart)) : 0;
        SetSelect(start, start);
        ScrollToSelection();
        return true;
    }
    case kKeyEnd: {
        chore->FlushBuffer();
        const int16_t line = FindLine(selEnd);
        if (line + 1 < numLines)
            SetSelect(LineStart(line + 1) - 1, LineStart(line + 1) - 1);
        else
            SelectEnd();
        ScrollToSelection();
        return true;
    }
    case kKeyForwardDelete:
        if (!editable) {
            SysBeep(2);
            return true;
        }
        chore->FlushBuffer();
        // The mirror of Backspace: a caret selects the character after it, and at the end of the
        // text nothing is deleted.
        if (selStart == selEnd && selStart < textLength) {
            HideCaret();
            SelectSilent(selStart, selEnd + 1);
        }
        FastTextDelete(false);
        ScrollToSelection();
        return true;
    default:
        return false;
    }
}

void BFastEdit::DoCursorLeft(unsigned char, Byte, EventRecord* macEvent) {
    chore->FlushBuffer();
    const bool shift = Shifted(macEvent);
    // Nothing lies to the left of a caret at 0, nor can a moving start at 0 go further. Without
    // Shift, a selection such as 0..4 still passes and collapses to 0.
    if (selEnd == 0 || (shift && activeStart && selStart == 0)) return;
    if (!shift) {
        // From a selection the caret goes to its left edge without a further step: 5..9 gives 5,
        // while a caret at 5 goes to 4.
        const int32_t to = selStart == selEnd ? selStart - 1 : selStart;
        SetSelect(to, to);
    } else {
        // The first shifted step decides which end moves, and later ones keep to it. Shift-Left
        // after Shift-Right therefore shrinks the selection until it is a caret again.
        if (selStart == selEnd) activeStart = true;
        if (activeStart)
            SetSelect(selStart - 1, selEnd);
        else
            SetSelect(selStart, selEnd - 1);
    }
    ScrollToSelection();
    DoCaret();
}

void BFastEdit::DoCursorRight(unsigned char, Byte, EventRecord* macEvent) {
    chore->FlushBuffer();
    const bool shift = Shifted(macEvent);
    if (!((activeStart && selStart < textLength) || selEnd < textLength)) return;
    if (!shift) {
        if (selStart == selEnd && selEnd >= textLength) return;
        const int32_t to = selStart == selEnd ? selEnd + 1 : selEnd;
        SetSelect(to, to);
    } else {
        if (selStart == selEnd) activeStart = false;
        if (activeStart)
            SetSelect(selStart + 1, selEnd);
        else if (selEnd < textLength)
            SetSelect(selStart, selEnd + 1);
        else
            return;
    }
    ScrollToSelection();
    DoCaret();
}

// A vertical move: the moving end (the start when activeStart, else the end) goes to the
// same column of the line `direction` away, stopping before a shorter line's carriage
// return. The column is kept for a run of vertical moves. When the moving end passes the
// other one, the ends are exchanged so the selection stays ordered and the same edge
// keeps moving.
static void VerticalMove(BFastEdit* e, int direction, bool shift) {
    e->chore->FlushBuffer();
    if (e->numLines == 0) return;
    // While the selection lies within one line, the direction chooses the moving end: up moves the
    // start, down the end.
    if (e->FindLine(e->selStart) == e->FindLine(e->selEnd)) e->activeStart = direction < 0;
    const int32_t moving = e->activeStart ? e->selStart : e->selEnd;
    const int16_t line = e->FindLine(moving);
    if (direction < 0 ? line <= 0 : line >= e->numLines - 1) return;
    // A goalColumn of 0 means that none is kept, and the column is then measured from the moving
    // end's line start.
    const int16_t col = e->goalColumn != 0 ? e->goalColumn
                                           : static_cast<int16_t>(std::min<int32_t>(moving - e->LineStart(line), INT16_MAX));
    const int16_t target = static_cast<int16_t>(line + direction);
    const int32_t len = e->LineEnd(target) - e->LineStart(target);
    int32_t column = col;
    // On a line of two letters and a return, len is 3, so column 7 becomes 2, just before the
    // return. An empty line gives column 0.
    if (column >= len) column = len < 1 ? 0 : len - 1;
    const int32_t to = e->LineStart(target) + column;
    int32_t start = e->selStart, end = e->selEnd;
    if (!shift) {
        start = end = to;
    } else if (e->activeStart) {
        start = to;
    } else {
        end = to;
    }
    // With 5..20 selected and the start moving down to 25, the ends become 20..25 and the end is
    // now the moving one.
    if (start > end) {
        std::swap(start, end);
        e->activeStart = !e->activeStart;
    }
    e->SetSelect(start, end);
    // Keeps the column wanted, not the one cut down to a short line, so the next longer line gets
    // the caret back to its old column.
    e->goalColumn = col;
    e->ScrollToSelection();
    e->DoCaret();
}

void BFastEdit::DoCursorUp(unsigned char, Byte, EventRecord* macEvent) { VerticalMove(this, -1, Shifted(macEvent)); }

void BFastEdit::DoCursorDown(unsigned char, Byte, EventRecord* macEvent) { VerticalMove(this, 1, Shifted(macEvent)); }
