// framework/text/CAbstractText.cpp
#include "framework/text/CAbstractText.h"

#include <algorithm>

#include "framework/app/CApplication.h"
#include "framework/core/CTask.h"
#include "framework/core/Failure.h"
#include "framework/text/CClipboard.h"
#include "framework/text/CTextEditTask.h"
#include "framework/text/CTextStyleTask.h"
#include "framework/core/ToolboxUtils.h"
#include "framework/menus/CBartender.h"
#include "framework/views/ShellForViews.h"
#include "framework/views/ViewTemplate.h"
#include "toolbox/events/Events.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/scrap/Scrap.h"
#include "toolbox/sound/Sound.h"
#include "toolbox/textedit/TextEdit.h"
#include "toolbox/utilities/IntlUtilities.h"
#include "toolbox/utilities/NumberStrings.h"

// Provides the editing behaviour of a text view over storage that a subclass supplies: keys, edit
// and style commands, menu state, scrolling to the selection and page breaks. DoKeyDown sends a
// key to a caret move or to the current typing task, and DoCommand wraps an edit or style change
// in a task, falling back to the direct call when no task could be made. Consecutive keystrokes
// share typingTask until a selection change or another edit command ends the run. The caret moves
// share startMoves, which names the moving edge of the selection, and upDownColumn, the column
// that vertical moves aim for, with 0 for none.
DEFINE_CLASS_INFO(CAbstractText, CTextAncestor)

int16_t CAbstractText::cFirstTaskIndex = 0;

namespace {

// Bits of the event's modifiers field, as the Event Manager defines them.
constexpr int16_t kShift = 0x0200;
constexpr int16_t kCommand = 0x0100;
// A command from the font or size menu arrives as a negative number with the menu ID in its high
// word; DoCommand takes it apart.
constexpr int16_t kFontMenuID = 10;
constexpr int16_t kSizeMenuID = 11;
constexpr int16_t kStyleMenuID = 12;
// These are key codes, compared with keyCode and not with the typed character.
constexpr Byte kLeftArrow = 0x7B, kRightArrow = 0x7C, kDownArrow = 0x7D, kUpArrow = 0x7E;

bool Shifted(const EventRecord* e) { return e != nullptr && (e->modifiers & kShift) != 0; }

}  // namespace

// --- Set-up ----------------------------------------------------------------------------------------------------

void CAbstractText::IAbstractText(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                                  int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing,
                                  int16_t aLineWidth) {
    typingTask = nullptr;
    lastTask = nullptr;
    lineWidth = aLineWidth;
    wholeLines = false;
    editable = true;
    // The lowest 16-bit value differs from an ordinary font number, so the first UpdateMenus sees
    // a changed font and looks up its menu command.
    menuFont = -32768;
    menuFontCmd = 0;
    fixedLineHeights = true;
    stylable = true;
    startMoves = false;
    upDownColumn = 0;
    ITextAncestor(anEnclosure, aSupervisor, aWidth, aHeight, aHEncl, aVEncl, aHSizing, aVSizing, true, true);
    SetWantsClicks(true);
    SetCanBeGopher(true);
}

void CAbstractText::IViewTemp(CView* anEnclosure, CBureaucrat* aSupervisor, Ptr viewData) {
    // The ancestor reads its part first, because the Specify call below passes on the wantsClicks
    // value it finds.
    CTextAncestor::IViewTemp(anEnclosure, aSupervisor, viewData);
    const TemplateReader t(viewData);
    lineWidth = t.Word(kTemplTextLineWidth);
    const uint16_t options = static_cast<uint16_t>(t.Word(kTemplTextOptions));
    wholeLines = (options & 0x0100) != 0;
    horizScrollToSel = (options & 0x0200) != 0;
    // Specify applies the selectable rule here too, so a template that asks for editable text
    // without clicks gets neither.
    Specify(t.Word(kTemplTextEditable) != 0, wantsClicks, t.Word(kTemplTextStylable) != 0);
    typingTask = nullptr;
    menuFont = -32768;
    menuFontCmd = 0;
    fixedLineHeights = true;
    startMoves = false;
    upDownColumn = 0;
}

// --- Storage: the subclass's ------------------------------------------------------------------------------------

OSErr CAbstractText::SetTextPtr(const void*, int32_t) {
    SubclassResponsibility();
    return noErr;
}
Handle CAbstractText::GetTextHandle() {
    SubclassResponsibility();
    return nullptr;
}
Handle CAbstractText::CopyTextRange(int32_t, int32_t) {
    SubclassResponsibility();
    return nullptr;
}
void CAbstractText::SetFontNumber(int16_t) { SubclassResponsibility(); }
void CAbstractText::SetFontStyle(int16_t) { SubclassResponsibility(); }
void CAbstractText::SetFontSize(int16_t) { SubclassResponsibility(); }
void CAbstractText::SetTextMode(int16_t) { SubclassResponsibility(); }
void CAbstractText::SetAlignCmd(int32_t) { SubclassResponsibility(); }
int32_t CAbstractText::GetAlignCmd() {
    SubclassResponsibility();
    return 0;
}
void CAbstractText::SetSpacingCmd(int32_t) { SubclassResponsibility(); }
int32_t CAbstractText::GetSpacingCmd() {
    SubclassResponsibility();
    return 0;
}
// As the callers here use it, lines count from 1, while FindLine and FindCharOffset count from 0.
// That is why ScrollToSelection passes first + 1 to take in the line numbered first.
int32_t CAbstractText::GetHeight(int32_t, int32_t) {
    SubclassResponsibility();
    return 0;
}
int32_t CAbstractText::GetCharOffset(LongPt*) {
    SubclassResponsibility();
    return 0;
}
void CAbstractText::GetCharPoint(int32_t, LongPt*) { SubclassResponsibility(); }
// The mode goes both ways: the caller sets the bits it asks about and afterwards reads the bits
// that are left. UpdateMenus uses 1 for the font, 2 for the face and 4 for the size.
void CAbstractText::GetTextStyle(int16_t*, TextStyle*) { SubclassResponsibility(); }
void CAbstractText::GetCharStyle(int32_t, TextStyle*) { SubclassResponsibility(); }
int32_t CAbstractText::FindLine(int32_t) {
    SubclassResponsibility();
    return 0;
}
int32_t CAbstractText::FindCharOffset(int32_t) {
    SubclassResponsibility();
    return 0;
}
int32_t CAbstractText::GetNumLines() {
    SubclassResponsibility();
    return 0;
}
// Carries out an edit command directly, without a task; DoCommand comes here when MakeEditTask
// returned null.
void CAbstractText::PerformEditCommand(int32_t) { SubclassResponsibility(); }
void CAbstractText::TypeChar(unsigned char, int16_t) { SubclassResponsibility(); }

// A failure while a task is set up disposes the half-made task and goes on.
CTask* CAbstractText::MakeEditTask(int32_t theCommand) {
    // Callers accept a null result: DoCommand then uses PerformEditCommand and DoKeyDown uses
    // TypeChar, so the edit still happens, but without a task.
    CTextEditTask* task = nullptr;
    TRY {
        task = new CTextEditTask;
        task->ITextEditTask(this, theCommand, cFirstTaskIndex);
    } CATCH {
        __ForgetObject(task);
    } ENDTRY
    return task;
}

CTask* CAbstractText::MakeStyleTask(int32_t theCommand) {
    // The index handed on is 0 while cFirstTaskIndex is below 1, otherwise five higher: 10 becomes
    // 15. As with edit tasks, null tells DoCommand to apply the style directly.
    CTextStyleTask* task = nullptr;
    TRY {
        task = new CTextStyleTask;
        task->ITextStyleTask(this, theCommand, cFirstTaskIndex < 1 ? 0 : static_cast<int16_t>(cFirstTaskIndex + 5));
    } CATCH {
        __ForgetObject(task);
    } ENDTRY
    return task;
}

// --- Text, flags and characters --------------------------------------------------------------------------------

void CAbstractText::SetTextString(ConstStr255Param text) { SetTextPtr(text + 1, text[0]); }

void CAbstractText::SetTextHandle(Handle text) {
    // The state is read before locking and put back afterwards, so a handle the caller had locked
    // stays locked and an unlocked one is released. The lock is needed because SetTextPtr works
    // from a raw pointer, which would dangle if the block moved.
    const SignedByte state = HGetState(text);
    HLock(text);
    SetTextPtr(*text, GetHandleSize(text));
    HSetState(text, state);
}

void CAbstractText::InsertTextHandle(Handle text, Boolean redraw) {
    const SignedByte state = HGetState(text);
    // Moving the block to the top of the heap first keeps it from splitting the free space while
    // it is locked. The move must come before the lock, since a locked block cannot move.
    MoveHHi(text);
    HLock(text);
    InsertTextPtr(*text, GetHandleSize(text), redraw);
    HSetState(text, state);
}

void CAbstractText::Specify(Boolean isEditable, Boolean isSelectable, Boolean isStylable) {
    // Text that cannot be selected can be neither edited nor styled: Specify(true, false, true)
    // leaves all three flags false. It also cannot become the gopher.
    if (!isSelectable) isEditable = isStylable = false;
    editable = isEditable;
    SetWantsClicks(isSelectable);
    stylable = isStylable;
    SetCanBeGopher(isSelectable);
}

// Reports the flags as Specify left them, which may be less than was asked for; selectable is held
// in wantsClicks.
void CAbstractText::GetSpecification(Boolean* isEditable, Boolean* isSelectable, Boolean* isStylable) {
    *isEditable = editable;
    *isSelectable = wantsClicks;
    *isStylable = stylable;
}

void CAbstractText::SetFontName(ConstStr255Param name) {
    // Starting at -1 means that a lookup which finds no number leaves the font as it is. Zero is a
    // valid font number and is accepted.
    int16_t number = -1;
    GetFontNumber(name, &number);
    if (number >= 0) SetFontNumber(number);
}

void CAbstractText::SetHorizontalScroll(Boolean horizScroll) { horizScrollToSel = horizScroll; }
Boolean CAbstractText::GetWholeLines() { return wholeLines; }
int16_t CAbstractText::Get1Height(int32_t line) { return static_cast<int16_t>(GetHeight(line, line)); }

// Neither redraws nor calls SelectionChanged, unlike the caret moves below.
void CAbstractText::SetSelect(int32_t start, int32_t end) {
    upDownColumn = 0;   // a new selection aims vertical moves afresh
    SetSelection(start, end, false);
}

// Announces nothing itself; the callers in this class follow it with SelectionChanged.
void CAbstractText::SelectAll(Boolean redraw) { SetSelection(0, GetLength(), redraw); }
// Does nothing here. ScrollToSelection calls it with true before scrolling and false after, for a
// subclass that must take its highlight off the screen meanwhile.
void CAbstractText::HideSelection(Boolean, Boolean) {}
void CAbstractText::FastTextDelete(Boolean) { PerformEditCommand(21); }

// A changed selection also ends the run of typing that keystrokes added to.
void CAbstractText::SelectionChanged() {
    BroadcastChange(kSelectionChanged, nullptr);
    // typingTask is null when no run of typing is under way, so the task is told only after the
    // member test has passed.
    if (auto* typing = static_cast<CTextEditTask*>(typingTask); member(typing, CTextEditTask))
        typing->SelectionChanged();
}

void CAbstractText::AdjustCursor(Point, RgnHandle) {
    // Panning takes precedence over the I-beam. With no I-beam loaded the cursor is left as it is.
    if (gPanning != 0)
        TheShellForViews().ShowPanCursor(gPanning);
    else if (gIBeamCursor != nullptr)
        TheShellForViews().SetCursor(*gIBeamCursor);
}

// Returns the character before the offset as a Pascal string and moves the offset to its first
// byte. With nothing before it, the string is empty and the offset stays.
void CAbstractText::GetCharBefore(int32_t* offset, Str255 character) {
    character[0] = 0;
    Handle h = GetTextHandle();
    if (*offset < 1 || h == nullptr || GetHandleSize(h) == 0) return;
    const auto* t = reinterpret_cast<const unsigned char*>(*h);
    // An offset past the end is treated as the end of the text.
    const int32_t old = std::min<int32_t>(*offset, GetLength());
    int32_t at = old - 1;
    // With a second script installed a character may take two bytes, and CharByte is positive on
    // its trailing byte. For a two-byte character at 4 and 5 and an offset of 6, the scan goes
    // from 5 back to 4, and both bytes are returned.
    if (gSystem.scriptsInstalled >= 2)
        while (at > 0 && CharByte(t, static_cast<int16_t>(at)) > 0) --at;
    for (int32_t i = at; i < old && character[0] < 255; ++i) character[++character[0]] = t[i];
    *offset = at;
}

// The counterpart of GetCharBefore, except that the offset is not moved. At the end of the text,
// or for a negative offset, the string comes back empty.
void CAbstractText::GetCharAfter(int32_t* offset, Str255 character) {
    character[0] = 0;
    Handle h = GetTextHandle();
    const int32_t length = GetLength();
    if (h == nullptr || length == 0 || *offset >= length || *offset < 0) return;
    const auto* t = reinterpret_cast<const unsigned char*>(*h);
    // The first byte is taken unconditionally; trailing bytes are added while CharByte stays
    // positive, so the offset must be at the start of a character.
    character[++character[0]] = t[*offset];
    if (gSystem.scriptsInstalled >= 2)
        for (int32_t i = *offset + 1; i < length && CharByte(t, static_cast<int16_t>(i)) > 0 && character[0] < 255; ++i)
            character[++character[0]] = t[i];
}

// Home and End in editable text: the caret goes to the start or the end of its line, as
// in the host's text fields; with Shift the selection stretches there from its other end.
void CAbstractText::MoveToLineEdge(Boolean toEnd, Boolean extend) {
    int32_t start = 0, end = 0;
    GetSelection(&start, &end);
    const int32_t length = GetLength();
    // The line is that of the edge being moved: the selection's end for End, its start for Home.
    const int32_t line = FindLine(toEnd ? end : start);
    int32_t to = FindCharOffset(line);
    if (toEnd) {
        // A line ends where the next one starts; the last line has no next one and ends with the
        // text.
        const int32_t next = line + 1 < GetNumLines() ? FindCharOffset(line + 1) : length;
        to = next;
        if (to > FindCharOffset(line) && to <= length) {
            Handle last = CopyTextRange(to - 1, to);
            if (last != nullptr && GetHandleSize(last) == 1 && (*last)[0] == '\r') --to;
            if (last != nullptr) DisposeHandle(last);
        }
    }
    to = std::clamp<int32_t>(to, 0, length);
    Prepare();
    if (extend)
        SetSelection(toEnd ? start : to, toEnd ? to : end, true);
    else
        SetSelection(to, to, true);
    SelectionChanged();
}

// True at the end of the text, or when the next character is neither an opening parenthesis nor
// part of a word. The offset is a local copy, so the caller's value is untouched.
Boolean CAbstractText::NextCharEmpty(int32_t offset) {
    Str255 c;
    GetCharAfter(&offset, c);
    return c[0] == 0 || !(c[1] == '(' || IsWordByte(c[1]));
}

// --- Keys ------------------------------------------------------------------------------------------------------

void CAbstractText::DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) {
    // Tested before anything else, so that Shift+Tab is not typed as a tab.
    if (keyCode == kKeyF8 || (theChar == 9 && Shifted(macEvent))) {
        CompleteCode();
        return;
    }
    if (macEvent != nullptr && (macEvent->modifiers & kCommand)) {
        // Ctrl+A selects the whole text even where no menu offers Select All (a modal dialog).
        if ((theChar | 0x20) == 'a' && wantsClicks) {
            Prepare();
            SelectAll(true);
            SelectionChanged();
            return;
        }
        // Other command keys go up to the ancestor and never reach the typing code below.
        CTextAncestor::DoKeyDown(theChar, keyCode, macEvent);
        return;
    }
    // Editable text moves its caret. Read-only text falls through to the switch, where the same
    // keys scroll.
    if ((keyCode == kKeyHome || keyCode == kKeyEnd) && editable) {
        MoveToLineEdge(keyCode == kKeyEnd, Shifted(macEvent));
        return;
    }
    switch (keyCode) {
    case kKeyHome:
    case kKeyPageUp:
    case kKeyPageDown:
        CTextAncestor::DoKeyDown(theChar, keyCode, macEvent);
        return;
    case kKeyEnd:
        if (scrollPane != nullptr) {
            int32_t hSize, vSize;
            GetExtent(&hSize, &vSize);
            int16_t hSpan, vSpan;
            scrollPane->GetSpans(&hSpan, &vSpan);
            // LongPt takes the vertical value first. An extent of 40 with a span of 10 scrolls to
            // 30; text shorter than the pane stays at 0.
            const LongPt to{std::max<int32_t>(vSize - vSpan, 0), 0};
            ScrollTo(&to, true);
            scrollPane->Calibrate();
        }
        return;
    case kLeftArrow:
        if (editable) DoCursorLeft(theChar, keyCode, macEvent);
        return;
    case kRightArrow:
        if (editable) DoCursorRight(theChar, keyCode, macEvent);
        return;
    case kUpArrow:
        if (editable) DoCursorUp(theChar, keyCode, macEvent);
        return;
    case kDownArrow:
        if (editable) DoCursorDown(theChar, keyCode, macEvent);
        return;
    default:
        break;
    }
    constexpr unsigned char kEscape = 27;
    // Escape, and a key with no text of its own (Num Lock, a function key), type nothing.
    if (!editable || theChar == kEscape || TypesNoText(theChar)) return;
    // From here on the key is typed, so the remembered edge and column of earlier caret moves no
    // longer apply.
    startMoves = false;
    upDownColumn = 0;
    auto* typing = static_cast<CTextEditTask*>(typingTask);
    if (typing != nullptr && !typing->CanStillType()) {
        Notify(nullptr);   // the document lets the old task go and becomes dirty
        typingTask = lastTask = nullptr;
        typing = nullptr;
    }
    // The first key of a run makes the task, with command 0; later keys find it in typingTask and
    // add to it.
    if (typing == nullptr) {
        CTask* task = MakeEditTask(0);
        lastTask = task;
        Notify(task);
        typingTask = task;
        typing = static_cast<CTextEditTask*>(task);
    }
    if (member(typing, CTextEditTask))
        typing->DoTyping(theChar, keyCode, macEvent);
    else
        TypeChar(theChar, macEvent != nullptr ? static_cast<int16_t>(macEvent->modifiers) : 0);
}

void CAbstractText::DoAutoKey(unsigned char theChar, Byte keyCode, EventRecord* macEvent) {
    // A held command key must not repeat its command; other keys repeat as if pressed again.
    if (macEvent != nullptr && (macEvent->modifiers & kCommand)) return;
    DoKeyDown(theChar, keyCode, macEvent);
}

void CAbstractText::DoCursorLeft(unsigned char, Byte, EventRecord* macEvent) {
    int32_t start, end;
    GetSelection(&start, &end);
    if (start == 0) return;
    // Without Shift a selection collapses to its start, and only a bare caret steps: 3 to 7
    // becomes 3, while a caret at 3 goes to 2.
    if (!Shifted(macEvent)) {
        if (start == end) --start;
        end = start;
    } else {
        // A caret has no moving edge yet, so the first shifted step picks one: the start here, the
        // end in DoCursorRight. Later steps keep it, so from 5, Shift+Left gives 4 to 5 and
        // Shift+Right then returns to 5.
        if (start == end) startMoves = true;
        if (startMoves)
            --start;
        else
            --end;
    }
    upDownColumn = 0;
    SetSelection(start, end, true);
    SelectionChanged();
}

void CAbstractText::DoCursorRight(unsigned char, Byte, EventRecord* macEvent) {
    int32_t start, end;
    GetSelection(&start, &end);
    if (end >= GetLength()) return;
    // Mirrors DoCursorLeft: 3 to 7 collapses to 7, and a caret at 3 goes to 4.
    if (!Shifted(macEvent)) {
        if (start == end) ++end;
        start = end;
    } else {
        if (start == end) startMoves = false;
        if (startMoves)
            ++start;
        else
            ++end;
    }
    upDownColumn = 0;
    SetSelection(start, end, true);
    SelectionChanged();
}

// The moving end goes to the same column of the next line up or down, stopping before a
// shorter line's end. When it passes the other end, the ends change places so the
// selection stays ordered and the same edge keeps moving.
void CAbstractText::VerticalMove(int direction, bool shift) {
    int32_t start, end;
    GetSelection(&start, &end);
    // While both ends are on one line the direction chooses the edge: up moves the start, down the
    // end. Across several lines the earlier choice stands.
    if (FindLine(start) == FindLine(end)) startMoves = direction < 0;
    const int32_t moving = startMoves ? start : end;
    const int32_t line = FindLine(moving);
    const int32_t lines = GetNumLines();
    // On the first line going up, or the last going down, the selection stays as it is.
    if (direction < 0 ? line < 1 : line >= lines - 1) return;
    // A column kept from the previous vertical move wins over the present one, so passing through
    // a short line does not lose it. From column 10, a line of length 4 puts the caret at 3, and a
    // longer line after it puts it at 10 again.
    const int32_t column = upDownColumn != 0 ? upDownColumn : moving - FindCharOffset(line);
    const int32_t target = line + direction;
    const int32_t targetEnd = target + 1 < lines ? FindCharOffset(target + 1) : GetLength();
    const int32_t len = targetEnd - FindCharOffset(target);
    int32_t col = column;
    // The length includes the closing return, so len - 1 is the place just before it. An empty
    // last line gives 0.
    if (col >= len) col = len > 0 ? len - 1 : 0;
    const int32_t to = FindCharOffset(target) + col;
    if (!shift)
        start = end = to;
    else if (startMoves)
        start = to;
    else
        end = to;
    // With lines of 10 characters and a selection from 5 to 12 whose end moves up, the end lands
    // on 2. The swap makes that 2 to 5 with the start as the moving edge.
    if (start > end) {
        std::swap(start, end);
        startMoves = !startMoves;
    }
    SetSelection(start, end, true);
    // Stores the column aimed for, not the clipped col. Zero also stands for none, but a move to a
    // line's start works out column 0 again anyway.
    upDownColumn = column;
    SelectionChanged();
}

void CAbstractText::DoCursorUp(unsigned char, Byte, EventRecord* macEvent) { VerticalMove(-1, Shifted(macEvent)); }
void CAbstractText::DoCursorDown(unsigned char, Byte, EventRecord* macEvent) { VerticalMove(1, Shifted(macEvent)); }

// --- Commands and menus ----------------------------------------------------------------------------------------

void CAbstractText::PostTask(CTask* task) {
    // The task is handed on through Notify before it runs. It must not be null, so callers test
    // the result of the Make methods first.
    lastTask = task;
    Notify(task);
    task->Do();
}

void CAbstractText::DoCommand(int32_t theCommand) {
    // For -655363 the negated value is 10 * 65536 + 3, so the shift gives menu 10, the font menu.
    // Positive commands get menu 0.
    const int16_t menu = theCommand < 0 ? static_cast<int16_t>((-theCommand) >> 16) : 0;
    // Commands 30 to 37 are faces, 40 to 42 alignments and 50 to 52 line spacings; fonts and sizes
    // are known by their menu.
    const bool style = (theCommand >= 30 && theCommand <= 37) || (theCommand >= 40 && theCommand <= 42) ||
                       (theCommand >= 50 && theCommand <= 52) || menu == kFontMenuID || menu == kSizeMenuID;
    if (theCommand == 18 || theCommand == 20 || theCommand == 21) {
        startMoves = false;
        if (!editable) {
            SysBeep(2);
            return;
        }
        // Dropping the typing task first makes the next keystroke start a new one instead of
        // adding to typing done before this command.
        typingTask = nullptr;
        if (CTask* task = MakeEditTask(theCommand))
            PostTask(task);
        else
            PerformEditCommand(theCommand);
    } else if (theCommand == 19) {
        // Copying ends the run of typing too, although it is allowed in read-only text and does
        // not beep.
        typingTask = nullptr;
        if (CTask* task = MakeEditTask(theCommand)) {
            lastTask = task;
            NotifyClean(task);   // copying changes nothing in the document
            task->Do();
        } else {
            PerformEditCommand(theCommand);
        }
    } else if (theCommand == 23) {
        Prepare();
        SelectAll(true);
        SelectionChanged();
    } else if (style) {
        // A style command for text that cannot be styled ends here; it is not passed to the
        // ancestor.
        if (!stylable) return;
        typingTask = nullptr;
        if (CTask* task = MakeStyleTask(theCommand)) {
            PostTask(task);
            return;
        }
        // Without style undo the command applies at once.
        if (menu == kFontMenuID || menu == kSizeMenuID) {
            Str255 text{};
            // The font name or size is the text of the menu item itself, so the menu needs no
            // table of values beside it.
            if (gBartender != nullptr) gBartender->GetCmdText(theCommand, text);
            if (menu == kFontMenuID) {
                SetFontName(text);
            } else {
                int32_t size = 0;
                StringToNum(text, &size);
                // An item whose text gives no positive number leaves the size unchanged.
                if (size > 0) SetFontSize(static_cast<int16_t>(size));
            }
        } else if (theCommand >= 30 && theCommand <= 37) {
            // Command 30 clears the face; the others set one QuickDraw style bit: 31 gives 1
            // (bold), 32 gives 2 (italic), 37 gives 64.
            SetFontStyle(static_cast<int16_t>(theCommand == 30 ? 0 : 1 << (theCommand - 31)));
        } else if (theCommand >= 40 && theCommand <= 42) {
            SetAlignCmd(theCommand);
        } else {
            SetSpacingCmd(theCommand);
        }
    } else {
        CTextAncestor::DoCommand(theCommand);
    }
}

void CAbstractText::UpdateMenus() {
    CTextAncestor::UpdateMenus();
    if (gBartender == nullptr) return;
    if (wantsClicks) gBartender->EnableCmd(23);
    int32_t start, end;
    GetSelection(&start, &end);
    // Copying needs just a selection; the commands that remove text also need it to be editable.
    if (start != end) {
        gBartender->EnableCmd(19);
        if (editable) {
            gBartender->EnableCmd(18);
            gBartender->EnableCmd(21);
        }
    }
    if (editable && ClipboardTextSize() > 0) gBartender->EnableCmd(20);
    if (!stylable) return;
    // The font, size and style menus serve an editable styled text in front.
    if (editable && gGopher == this)
        for (int16_t id : {kFontMenuID, kSizeMenuID, kStyleMenuID}) gBartender->EnableMenu(id);
    int16_t mode = 7;
    TextStyle st{};
    GetTextStyle(&mode, &st);
    // Gives 0 when the menu has no such item, and the code below then sets no check mark.
    auto lookUp = [](int16_t menuID, ConstStr255Param text) -> int32_t {
        const int16_t item = gBartender->FindItemText(menuID, text);
        return item > 0 ? gBartender->FindCmdNumber(menuID, item) : 0;
    };
    if (mode & 1) {
        // The search by name runs only when the font differs from the last one seen; otherwise the
        // remembered command is checked again. The size below works the same way.
        if (st.tsFont != menuFont) {
            menuFont = st.tsFont;
            Str255 name;
            GetFontName(st.tsFont, name);
            menuFontCmd = lookUp(kFontMenuID, name);
        }
        if (menuFontCmd != 0) gBartender->CheckMarkCmd(menuFontCmd, true);
    }
    if (mode & 4) {
        // A size of 0 stands for the default, so the real number is needed to match a menu item.
        const int16_t size = st.tsSize == 0 ? GetDefFontSize() : st.tsSize;
        if (size != menuSize) {
            menuSize = size;
            Str255 text;
            NumToString(size, text);
            menuSizeCmd = lookUp(kSizeMenuID, text);
        }
        if (menuSizeCmd != 0) gBartender->CheckMarkCmd(menuSizeCmd, true);
    }
    if (mode & 2) {
        // The reverse of the mapping in DoCommand: face 0 checks 30, and face 3, bold and italic,
        // checks both 31 and 32.
        if (st.tsFace == 0) gBartender->CheckMarkCmd(30, true);
        for (int bit = 0; bit < 7; ++bit)
            if (st.tsFace & (1 << bit)) gBartender->CheckMarkCmd(31 + bit, true);
    }
    if (const int32_t align = GetAlignCmd()) gBartender->CheckMarkCmd(align, true);
    if (const int32_t spacing = GetSpacingCmd()) gBartender->CheckMarkCmd(spacing, true);
}

Boolean CAbstractText::BecomeGopher(Boolean becoming) {
    // When the ancestor refuses the change, neither the activation nor the menus are touched.
    if (!CTextAncestor::BecomeGopher(becoming)) return false;
    if (becoming)
        Activate();
    else
        Deactivate();
    if (stylable && gBartender != nullptr) {
        for (int16_t id : {kFontMenuID, kSizeMenuID, kStyleMenuID}) {
            if (becoming)
                gBartender->EnableMenu(id);
            else
                gBartender->DisableMenu(id);
        }
    }
    return true;
}

// --- Scrolling, whole lines, printing --------------------------------------------------------------------------

void CAbstractText::ScrollToSelection() {
    int32_t start, end;
    GetSelection(&start, &end);
    const int32_t first = FindLine(start);
    const int32_t last = start == end ? first : FindLine(end);
    const int32_t frameHeight = static_cast<int16_t>(frame.bottom - frame.top);
    // The bottom of the first selected line, measured from the top of the text; above is the top
    // of the last selected line.
    const int32_t below = GetHeight(0, first + 1);
    const int32_t above = last > 0 ? GetHeight(0, last) : 0;
    int32_t v = position.v;
    if (below >= frameHeight + position.v)
        v = below - frameHeight;
    else if (above < position.v)
        v = above;
    int32_t h = position.h;
    if (horizScrollToSel) {
        LongPt pt{};
        // The point followed horizontally belongs to the edge being shown: the end when the view
        // goes to the last line, otherwise the start.
        GetCharPoint(v == above ? end : start, &pt);
        // Puts the point at the right edge, in units of horizScale: a point at 500 in a frame 300
        // wide with a scale of 8 gives 25. Points within the first frame width give 0.
        h = std::max<int32_t>((pt.h - frame.right + frame.left) / horizScale, 0);
    }
    // Skipping an unchanged position avoids hiding and showing the selection for nothing.
    if (v != position.v || h != position.h) {
        HideSelection(true, true);
        const LongPt to{v, h};
        ScrollTo(&to, true);
        HideSelection(false, true);
    }
}

void CAbstractText::SetWholeLines(Boolean whole) {
    wholeLines = whole;
    // Starts again from the full height, so that repeated calls do not trim an already trimmed
    // frame and turning the option off restores it.
    frame.bottom = frame.top + height;
    if (whole) {
        if (fixedLineHeights) {
            const int16_t h = Get1Height(1);
            // Integer division drops the partial line: a height of 100 with lines of 12 gives 8
            // lines and a frame of 96. The test on h also prevents a division by zero.
            if (h > 0) frame.bottom = frame.top + (height / h) * h;
        } else {
            // Lines of differing heights are found by probing one unit inside the top and bottom
            // corners.
            LongPt topLeft{frame.top + 1, frame.left + 1};
            const int32_t topLine = FindLine(GetCharOffset(&topLeft));
            LongPt bottomLeft{frame.top + height - 1, frame.left + 1};
            const int32_t bottomOffset = GetCharOffset(&bottomLeft);
            int32_t bottomLine = bottomOffset > 0 ? FindLine(bottomOffset) : GetNumLines();
            if (bottomLine > topLine) {
                int32_t h = GetHeight(topLine, bottomLine + 1);
                // Takes lines off the bottom until the rest fits, but stops at the top line even
                // when that alone is too tall.
                while (h > height && bottomLine > topLine) {
                    h = GetHeight(topLine, bottomLine);
                    --bottomLine;
                }
                if (h < height) frame.bottom = frame.top + h;
            }
        }
    }
    // The aperture depends on the frame, so it is worked out again whether or not anything was
    // trimmed.
    CalcAperture();
}

void CAbstractText::ResizeFrame(const Rect* delta) {
    // The ancestor applies the change first; the bottom is then fitted to the new size.
    CTextAncestor::ResizeFrame(delta);
    SetWholeLines(wholeLines);
}

// Pages end between lines: with lines of one height the page height is a whole number of
// them. (The printer's per-page breaks for lines of different heights are not offered by
// its interface here; such text pages at the full page height.)
void CAbstractText::Paginate(PrinterPages* printer, int16_t pageWidth, int16_t pageHeight) {
    if (fixedLineHeights) {
        const int16_t h = Get1Height(1);
        // A page of 700 with lines of 12 becomes 58 * 12 = 696. A page lower than one line keeps
        // its height, since rounding down would make it 0.
        if (h > 0 && pageHeight >= h) pageHeight = static_cast<int16_t>(pageHeight / h * h);
    }
    CTextAncestor::Paginate(printer, pageWidth, pageHeight);
}
