// framework/fastedit/BFastEdit.cpp: set-up, selection, caret, highlight, positions,
// clipboard, commands and the mouse. Keys are in BFastEditKeys.cpp, dragging text in
// BFastEditDragDrop.cpp.
#include "framework/fastedit/BFastEdit.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/app/CApplication.h"
#include "framework/core/CError.h"
#include "framework/core/CanFail.h"
#include "framework/core/Failure.h"
#include "framework/fastedit/BFastEditChore.h"
#include "framework/fastedit/BFastEditDrag.h"
#include "framework/fastedit/BTextEnvirons.h"
#include "framework/text/CClipboard.h"
#include "framework/text/RightClickPopup.h"
#include "framework/menus/CBartender.h"
#include "framework/views/ShellForViews.h"
#include "toolbox/events/Events.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/menus/Menus.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/scrap/Scrap.h"
#include "toolbox/sound/Sound.h"
#include "toolbox/utilities/NumberStrings.h"

// Adds editing to the text view. One selection, held as the offsets selStart and selEnd, shows as
// a blinking caret when empty and as inverted lines otherwise. Both are drawn by inversion and
// erased by inverting the same pixels again, so SetSelect, InsertTextPtr, Draw and Scroll hide the
// caret before anything moves, and the hilite fields remember where the inverted stretch lies.
// DoClick passes the mouse to the drag task, which sets the selection, while menu and right-click
// choices meet in DoCommand. IFastEdit or IViewTemp must run first, since both make the chore and
// the drag task through IFastEditX.
DEFINE_CLASS_INFO(BFastEdit, BFastText)

Boolean PageUpDown = false;

namespace {

constexpr int16_t kDragTaskIndex = 1;

// Saturates instead of wrapping: 40000 becomes 32767, where a plain cast would give -25536 and
// turn a far right edge into a left one.
int16_t Clamp16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }

}  // namespace

// --- Set-up ----------------------------------------------------------------------------------------------------

void BFastEdit::IFastEdit(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                          int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing,
                          int16_t aLineWidth, int16_t) {
    IFastText(anEnclosure, aSupervisor, aWidth, aHeight, aHEncl, aVEncl, aHSizing, aVSizing, aLineWidth);
    IFastEditX();
}

void BFastEdit::IViewTemp(CView* anEnclosure, CBureaucrat* aSupervisor, Ptr viewData) {
    BFastText::IViewTemp(anEnclosure, aSupervisor, viewData);
    IFastEditX();
}

// The second half of both ways of setting up. It runs after the base class has set up the view,
// because the menu look-up and ScrollToSelection read the state made there.
void BFastEdit::IFastEditX() {
    wantsClicks = true;
    chore = new BFastEditChore;
    chore->IFastEditChore(this);
    if (gApplication != nullptr) gApplication->AssignIdleChore(chore);
    editable = true;
    LookUpFontAndSizeItems();
    caretStyle = caretBar;
    goalColumn = 0;
    dragTask = new BFastEditDrag;
    dragTask->IFastEditDrag(kDragTaskIndex, this);
    ScrollToSelection();
}

void BFastEdit::LookUpFontAndSizeItems() {
    if (gBartender == nullptr) return;
    Str255 name;
    GetFontName(Environs()->textFont, name);
    fontItem = gBartender->FindItemText(kFontMenu, name);
    Str255 size;
    // A text size of 0 means the default size, so it is looked up as "12".
    NumToString(Environs()->textSize == 0 ? 12 : Environs()->textSize, size);
    sizeItem = gBartender->FindItemText(kSizeMenu, size);
}

// The chore and the drag task both point back to the editor, so they go before it does. The chore
// leaves the idle list first, or the application could still call Perform on a disposed object.
void BFastEdit::Dispose() {
    if (chore != nullptr) {
        if (gApplication != nullptr) gApplication->CancelIdleChore(chore);
        __ForgetObject(chore);
    }
    __ForgetObject(dragTask);
    BFastText::Dispose();
}

// --- Selection and text ----------------------------------------------------------------------------------------

void BFastEdit::SetSelect(int32_t start, int32_t end) {
    Prepare();
    goalColumn = 0;
    // Must come before the offsets change: HideCaret finds the caret through selStart and does
    // nothing once a range is selected, which would leave the old caret on the screen.
    HideCaret();
    BFastText::SetSelect(start, end);
    // SetSelRoot repaints the highlight and makes the new selection the anchor that a later
    // Shift-click extends.
    if (dragTask != nullptr) dragTask->SetSelRoot();
}

int16_t BFastEdit::InsertTextPtr(Ptr text, int32_t length, Boolean redraw) {
    goalColumn = 0;
    HideCaret();
    // Deleting the selected range first makes the new text replace it; InitHilite then takes its
    // inversion off the screen.
    if (selStart != selEnd) FastTextDelete(true);
    InitHilite();
    return BFastText::InsertTextPtr(text, length, redraw);
}

void BFastEdit::FastTextDelete(Boolean shrink) {
    goalColumn = 0;
    BFastText::FastTextDelete(shrink);
}

// Points into the live text, not a copy, so the pointer must not be kept across an edit.
Ptr BFastEdit::GetTextPtr(int32_t offset) { return reinterpret_cast<Ptr>(Text() + offset); }

Boolean BFastEdit::NextCharEmpty(int32_t offset) {
    // Offsets outside the text, its end included, count as empty. An opening parenthesis counts as
    // occupied, just as a word byte does.
    if (offset >= textLength || offset < 0) return true;
    const unsigned char c = Text()[offset];
    return !(c == '(' || IsWordByte(c));
}

void BFastEdit::FontChanged() {
    BFastText::FontChanged();
    // The remembered highlight ends are in pixels, which go stale when character widths change.
    if (hLines != nullptr && numLines > 0) CalcHilite();
}

// --- Positions -------------------------------------------------------------------------------------------------

int16_t BFastEdit::FindCharPos(int16_t line, int32_t h) {
    if (line < 0 || line >= numLines) return 0;
    const int32_t start = LineStart(line);
    int32_t n = LineEnd(line) - start;
    if (line + 1 < numLines) --n;   // not the carriage return
    const unsigned char* p = Text() + start;
    // Picks the character boundary nearest to h. With four characters of 6 pixels, h = 8 stops at
    // i = 2 (w = 12); 8 - 6 = 2 is less than 12 - 8 = 4, so the answer is 1. At h = 9 the
    // distances tie and the answer is 2. A point beyond the tested boundaries gives n.
    for (int32_t i = 0; i < n; ++i) {
        const int32_t w = MeasureTextPtr(p, i);
        if (h <= w) {
            if (i > 0 && h - MeasureTextPtr(p, i - 1) < w - h) return Clamp16(i - 1);
            return Clamp16(i);
        }
    }
    return Clamp16(std::max<int32_t>(n, 0));
}

int32_t BFastEdit::LocCharInLine(int16_t line, int16_t character) {
    if (line < 0 || line >= numLines) return 0;
    return MeasureTextPtr(Text() + LineStart(line), character);
}

// Takes a pixel in h and snaps it: on return h is the exact pixel of the boundary found, and
// offset is its place in the text. A text without lines gives textLength.
void BFastEdit::GetCharPosOffset(int16_t line, int16_t* character, int32_t* h, int32_t* offset) {
    *character = FindCharPos(line, *h);
    *h = LocCharInLine(line, *character);
    *offset = line >= numLines ? textLength : LineStart(line) + *character;
}

void BFastEdit::GetLineCharLoc(int32_t offset, int16_t* line, int16_t* character, int32_t* h) {
    *line = FindLine(offset);
    // A text without lines has no line start to ask for, so the column is then counted from 0 and
    // the pixel is 0.
    const int32_t start = numLines > 0 ? LineStart(*line) : 0;
    *character = Clamp16(offset - start);
    *h = numLines > 0 ? MeasureTextPtr(Text() + start, offset - start) : 0;
}

// Widens an offset to the word around it: in "foo bar", offset 5 gives 4 for hiliteStart and 7 for
// hiliteEnd. Any other direction returns the offset, limited to the text.
int32_t BFastEdit::FindWordBreak(int32_t offset, HiliteExt direction) {
    const unsigned char* t = Text();
    offset = std::clamp<int32_t>(offset, 0, textLength);
    if (direction == hiliteStart) {
        if (offset >= textLength || !IsWordByte(t[offset])) return offset;
        while (offset > 0 && IsWordByte(t[offset - 1])) --offset;
        return offset;
    }
    if (direction == hiliteEnd) {
        if (offset > 0 && !IsWordByte(t[offset - 1])) return offset;
        while (offset < textLength && IsWordByte(t[offset])) ++offset;
        return offset;
    }
    return offset;
}

int32_t BFastEdit::FindLineBreak(int16_t line, HiliteExt direction) {
    if (numLines == 0) return 0;
    // The line is limited to the existing ones, so a point below the text picks the last line.
    line = std::clamp<int16_t>(line, 0, static_cast<int16_t>(numLines - 1));
    if (direction == hiliteStart) return LineStart(line);
    if (direction == hiliteEnd) return LineEnd(line);
    return 0;
}

int16_t BFastEdit::LineAtV(int32_t v) const {
    const int32_t line = v / LineHeight() + position.v;
    return static_cast<int16_t>(std::clamp<int32_t>(line, 0, std::max<int32_t>(numLines - 1, 0)));
}

// --- Caret -----------------------------------------------------------------------------------------------------

void BFastEdit::Dawdle(int32_t* maxSleep) {
    // Toggles the caret once per caret time. With a range selected DoCaret returns at once, so
    // only the timer moves on.
    if (TickCount() > lastBlink + GetCaretTime()) {
        DoCaret();
        lastBlink = TickCount();
    }
    *maxSleep = 20;
}

// Toggles the caret: each shape is inverted, so a second call with the same selection, scroll
// position and style removes it. caretVisible keeps track of which state the screen is in, so
// drawing must not bypass this method.
void BFastEdit::DoCaret() {
    if (selStart != selEnd) return;
    Prepare();
    int16_t line, character;
    int32_t h;
    GetLineCharLoc(selStart, &line, &character, &h);
    const int16_t lh = LineHeight();
    const int16_t top = Clamp16((line - position.v) * lh);
    const int16_t x = Clamp16(h);
    switch (caretStyle) {
    case caretBlock: {
        const Rect r{top, x, static_cast<int16_t>(top + lh), static_cast<int16_t>(x + CharWidth(' '))};
        MacInvertRect(&r);
        break;
    }
    case caretUnderline: {
        PenState saved;
        GetPenState(&saved);
        PenMode(patXor);
        PenPat(&qd.black);
        MoveTo(x, static_cast<int16_t>(top + lh - 1));
        Line(CharWidth(' '), 0);
        SetPenState(&saved);
        break;
    }
    default: {
        PenState saved;
        GetPenState(&saved);
        PenMode(patXor);
        PenPat(&qd.black);
        MoveTo(x, top);
        // A pen line covers both of its end points, so lh - 1 makes a bar lh pixels high.
        Line(0, static_cast<int16_t>(lh - 1));
        SetPenState(&saved);
        break;
    }
    }
    caretVisible = !caretVisible;
}

void BFastEdit::HideCaret() {
    if (selStart == selEnd && caretVisible) DoCaret();
}

void BFastEdit::SetCursorStyle(CursorType style) {
    // The old caret must be erased in its old shape; inverting the new shape over it would leave
    // remnants of both.
    HideCaret();
    caretStyle = style;
}

CursorType BFastEdit::GetCursorStyle() { return caretStyle; }

// --- Highlight -------------------------------------------------------------------------------------------------

void BFastEdit::InvertFrameRect(int32_t top, int32_t left, int32_t bottom, int32_t right) {
    const Rect r{Clamp16(top), Clamp16(left), Clamp16(bottom), Clamp16(right)};
    if (r.top < r.bottom && r.left < r.right) MacInvertRect(&r);
}

// Inverts the text between two places, limited to the lines that area touches. The start must not
// come after the end. The work splits into the first line from sH to the right edge, a full-width
// band for the lines between, and the last line up to eH. Where both places are the same, the
// rectangle is empty and nothing is drawn.
void BFastEdit::DoHilite(const Rect* area, int16_t sLine, int32_t sH, int16_t eLine, int32_t eH) {
    const int16_t lh = LineHeight();
    const int32_t first = area->top / lh + position.v;
    const int32_t last = std::min<int32_t>((area->bottom - 1) / lh + position.v, numLines - 1);
    if (sLine > last || eLine < first) return;
    if (eLine > last) {
        eLine = static_cast<int16_t>(last);
        eH = area->right;
    }
    if (sLine < first) {
        sLine = static_cast<int16_t>(first);
        sH = 0;
    }
    auto top = [&](int32_t line) { return (line - position.v) * lh; };
    if (sLine == eLine) {
        InvertFrameRect(top(sLine), sH, top(sLine) + lh, eH);
        return;
    }
    InvertFrameRect(top(sLine), sH, top(sLine) + lh, area->right);
    if (eLine - sLine > 1) InvertFrameRect(top(sLine + 1), 0, top(eLine), area->right);
    InvertFrameRect(top(eLine), 0, top(eLine) + lh, eH);
}

void BFastEdit::UndoHilite(const Rect* area, int16_t sLine, int32_t sH, int16_t eLine, int32_t eH) {
    DoHilite(area, sLine, sH, eLine, eH);
}

// Overwrites the record of what is inverted on the screen, so the old stretch has to be undone
// before this is called.
void BFastEdit::CalcHilite() {
    int16_t character;
    GetLineCharLoc(selStart, &hiliteStartLine, &character, &hiliteStartH);
    GetLineCharLoc(selEnd, &hiliteEndLine, &character, &hiliteEndH);
}

void BFastEdit::InitHilite() {
    // An inactive editor shows no highlight, so there is nothing to undo; ShowHilite works out the
    // places afresh on activation.
    if (!IsActive()) return;
    Prepare();
    Rect ap{};
    FrameToQDR(&aperture, &ap);
    // Uses the remembered places, not the selection, which may already have changed.
    UndoHilite(&ap, hiliteStartLine, hiliteStartH, hiliteEndLine, hiliteEndH);
    CalcHilite();
    DoHilite(&ap, hiliteStartLine, hiliteStartH, hiliteEndLine, hiliteEndH);
}

void BFastEdit::HideHilite() {
    Prepare();
    Rect ap{};
    FrameToQDR(&aperture, &ap);
    UndoHilite(&ap, hiliteStartLine, hiliteStartH, hiliteEndLine, hiliteEndH);
}

void BFastEdit::ShowHilite() {
    Prepare();
    CalcHilite();
    Rect ap{};
    FrameToQDR(&aperture, &ap);
    DoHilite(&ap, hiliteStartLine, hiliteStartH, hiliteEndLine, hiliteEndH);
}

void BFastEdit::DrawHilite(const Rect* area) {
    if (selStart == selEnd || printing || !IsActive()) return;
    int16_t sLine, eLine, character;
    int32_t sH, eH;
    GetLineCharLoc(selStart, &sLine, &character, &sH);
    GetLineCharLoc(selEnd, &eLine, &character, &eH);
    RgnHandle saved = NewRgn();
    GetClip(saved);
    Rect ap{}, clip{};
    FrameToQDR(&aperture, &ap);
    // Only pixels just redrawn may be inverted. DoHilite works in whole lines, so without the
    // narrower clip it would flip highlighted pixels beside the area back to plain.
    SectRect(&ap, area, &clip);
    ClipRect(&clip);
    DoHilite(area, sLine, sH, eLine, eH);
    SetClip(saved);
    DisposeRgn(saved);
}

// Inversion is its own undo, so moving one end inverts just the stretch between its old
// and new places, whichever way it moved.
void BFastEdit::StretchHilite(int16_t line, int32_t h, HiliteExt which) {
    // References, so the lines at the end update the record of the chosen end. Moving the end on
    // one line from pixel 40 to 64 inverts 40 to 64; moving it on to 50 inverts 50 to 64 back to
    // plain.
    int16_t& oldLine = which == hiliteStart ? hiliteStartLine : hiliteEndLine;
    int32_t& oldH = which == hiliteStart ? hiliteStartH : hiliteEndH;
    const bool later = line > oldLine || (line == oldLine && h > oldH);
    const bool earlier = line < oldLine || (line == oldLine && h < oldH);
    if (IsActive() && (later || earlier)) {
        Prepare();
        Rect ap{};
        FrameToQDR(&aperture, &ap);
        if (later)
            DoHilite(&ap, oldLine, oldH, line, h);
        else
            DoHilite(&ap, line, h, oldLine, oldH);
    }
    oldLine = line;
    oldH = h;
}

// --- Drawing and activation ------------------------------------------------------------------------------------

void BFastEdit::Draw(Rect* area) {
    // The caret goes before the text is redrawn and the highlight comes after it, since inversion
    // works on the pixels already there.
    HideCaret();
    BFastText::Draw(area);
    DrawHilite(area);
}

void BFastEdit::Scroll(int32_t hDelta, int32_t vDelta, Boolean redraw) {
    // The caret's row depends on position.v, so after scrolling the erasing inversion would land
    // on another line.
    HideCaret();
    BFastText::Scroll(hDelta, vDelta, redraw);
}

void BFastEdit::Activate() {
    Prepare();
    // Only on a real change of state: a second inversion would remove the highlight instead of
    // showing it. Deactivate tests active for the same reason.
    if (!active) ShowHilite();
    BFastText::Activate();
}

void BFastEdit::Deactivate() {
    Prepare();
    if (active) {
        HideCaret();
        HideHilite();
    }
    BFastText::Deactivate();
}

// --- Clipboard -------------------------------------------------------------------------------------------------

OSErr BFastEdit::FastEditCopy() {
    // An empty selection leaves the clipboard's contents alone.
    if (selStart == selEnd) return noErr;
    if (gClipboard == nullptr) {
        // A program without a clipboard object writes the scrap itself.
        ZeroScrap();
        return PutScrap(selEnd - selStart, 'TEXT', Text() + selStart);
    }
    gClipboard->EmptyGlobalScrap();
    Handle copy = nullptr;
    OSErr err;
    {
        // Allocating the copy can move unlocked blocks, which would leave the source pointer
        // dangling. Restoring the saved state, not just unlocking, respects a lock the caller
        // already held.
        const SignedByte state = HGetState(hText);
        HLock(hText);
        err = PtrToHand(Text() + selStart, &copy, selEnd - selStart);
        HSetState(hText, state);
    }
    if (err != noErr) return err;
    // The copy is disposed of here either way: in the CATCH when PutData fails, and after it on
    // success.
    TRY {
        gClipboard->PutData('TEXT', copy);
    } CATCH {
        __ForgetHandle(copy);
    } ENDTRY
    DisposeHandle(copy);
    return noErr;
}

OSErr BFastEdit::FastEditCut() {
    const OSErr err = FastEditCopy();
    // Deletes only after a successful copy, so a failure loses no text.
    if (err == noErr) FastTextDelete(true);
    return err;
}

// Line feeds of the clipboard's text are dropped, or without carriage-return-line-feed
// mode, or added after every carriage return with it.
OSErr BFastEdit::FastEditPaste() {
    activeStart = false;
    Handle clip = nullptr;
    int32_t size;
    if (gClipboard != nullptr) {
        if (!gClipboard->GetData('TEXT', &clip)) return 1;
        size = GetHandleSize(clip);
    } else {
        clip = NewHandle(0);
        int32_t offset = 0;
        size = GetScrap(clip, 'TEXT', &offset);
        if (size < 0) {
            DisposeHandle(clip);
            return 1;
        }
    }
    std::vector<unsigned char> converted;
    const auto* p = reinterpret_cast<const unsigned char*>(*clip);
    for (int32_t i = 0; i < size; ++i) {
        // Without addCRLF, "a\r\nb" becomes "a\rb". With it, "a\rb" becomes "a\r\nb", while a
        // return already followed by a line feed gets no second one.
        if (p[i] == '\n' && !addCRLF) continue;
        converted.push_back(p[i]);
        if (addCRLF && p[i] == '\r' && !(i + 1 < size && p[i + 1] == '\n')) converted.push_back('\n');
    }
    DisposeHandle(clip);
    Handle h = NewHandleCanFail(static_cast<Size>(converted.size()));
    FailNIL(h);
    if (!converted.empty()) std::memcpy(*h, converted.data(), converted.size());
    const OSErr err = BFastText::InsertTextHandle(h);
    DisposeHandle(h);
    return err;
}

void BFastEdit::SetAddCRLF(Boolean add) { addCRLF = add; }

// --- Commands --------------------------------------------------------------------------------------------------

void BFastEdit::DoCommand(int32_t theCommand) {
    // A negative command carries a menu choice, with the menu number in the high 16 bits and the
    // item in the low 16: -786435 negates to 12 * 65536 + 3, which is menu 12, item 3.
    if (theCommand < 0) {
        const int16_t menu = static_cast<int16_t>((-theCommand) >> 16);
        const int16_t item = static_cast<int16_t>((-theCommand) & 0xFFFF);
        Str255 text{};
        if (gBartender != nullptr) gBartender->GetCmdText(theCommand, text);
        if (menu == kFontMenu) {
            fontItem = item;
            SetFontName(text);
            return;
        }
        if (menu == kSizeMenu) {
            int32_t size = 0;
            StringToNum(text, &size);
            sizeItem = item;
            SetFontSize(static_cast<int16_t>(size));
            return;
        }
        BFastText::DoCommand(theCommand);
        return;
    }
    auto check = [](OSErr err) {
        if (gError != nullptr) gError->CheckOSError(err);
    };
    switch (theCommand) {
    case 18:
    case 20:
    case 21:
        // Commands that change the text beep in a read-only editor; copying, below, still works.
        if (!editable) {
            SysBeep(2);
            return;
        }
        if (theCommand == 18) check(FastEditCut());
        if (theCommand == 20) check(FastEditPaste());
        if (theCommand == 21) FastTextDelete(true);
        return;
    case 19:
        check(FastEditCopy());
        return;
    case 30:
        SetFontStyle(0);
        return;
    case 40:
    case 41:
    case 42:
        // Maps 40, 41 and 42 to -1, 0 and 1.
        SetAlignment(static_cast<int16_t>(theCommand - 41));
        return;
    case 50:
    case 51:
    case 52:
        SetLineSpacing(theCommand);
        return;
    default:
        if (theCommand >= 31 && theCommand <= 37) {
            // Commands 31 to 37 stand for the seven QuickDraw style bits in order: 33 gives 1 << 2
            // = 4, underline.
            SetFontStyle(static_cast<int16_t>(1 << (theCommand - 31)));
            return;
        }
        BFastText::DoCommand(theCommand);
    }
}

void BFastEdit::UpdateMenus() {
    BFastText::UpdateMenus();
    if (gBartender == nullptr) return;
    gBartender->EnableCmd(23);
    if (selStart != selEnd) {
        gBartender->EnableCmd(19);
        if (editable) {
            gBartender->EnableCmd(18);
            gBartender->EnableCmd(21);
        }
    }
    if (editable && ClipboardTextSize() > 0) gBartender->EnableCmd(20);
    if (fontItem > 0)
        if (MenuHandle m = GetMenuHandle(kFontMenu)) CheckItem(m, fontItem, true);
    if (sizeItem > 0)
        if (MenuHandle m = GetMenuHandle(kSizeMenu)) CheckItem(m, sizeItem, true);
    const int16_t face = Environs()->textFace;
    if (face == 0) gBartender->CheckMarkCmd(30, true);
    // The reverse of DoCommand's mapping: a face of 5 (bold and underline) checks commands 31 and
    // 33.
    for (int bit = 0; bit < 7; ++bit)
        if (face & (1 << bit)) gBartender->CheckMarkCmd(31 + bit, true);
    // lineSpacing serves directly as a command number, the form in which DoCommand passes 50 to 52
    // to SetLineSpacing.
    gBartender->CheckMarkCmd(lineSpacing, true);
}

// --- Mouse -----------------------------------------------------------------------------------------------------

void BFastEdit::DoClick(Point hitPt, int16_t modifierKeys, int32_t) {
    HideCaret();
    goalColumn = 0;
    activeStart = false;
    if ((modifierKeys & kControlKey) && editable) {
        DoRightClick();
        return;
    }
    LongPt pt;
    QDToFrame(hitPt, &pt);   // clicks arrive in the drawing port's coordinates
    // With Shift down the anchor stays as it was, so the drag extends the present selection.
    if (!(modifierKeys & kShiftKey)) dragTask->InitTracking(&pt);
    // The limits reach 20 pixels past the frame, so a point kept within them can still lie above
    // or below it, the cases in which KeepTracking moves it to the frame's edge.
    LongRect pin = frame;
    pin.left = horizScale * bounds.left - 20;
    pin.right = horizScale * bounds.right + 20;
    pin.top -= 20;
    pin.bottom += 20;
    TrackMouse(dragTask, &pt, &pin);
}

void BFastEdit::AdjustCursor(Point where, RgnHandle) {
    if (gPanning != 0) {
        TheShellForViews().ShowPanCursor(gPanning);
        return;
    }
    // The arrow shows that a press here would drag the selected text; it also stands in when the
    // I-beam is not loaded.
    if (ReadyToDrag(where) || gIBeamCursor == nullptr)
        TheShellForViews().SetCursor(&qd.arrow);
    else
        TheShellForViews().SetCursor(*gIBeamCursor);
}

void BFastEdit::DoRightClick() {
    const bool text = ClipboardTextSize() > 0;
    // Lists 1 and 2 serve an empty selection and 3 and 4 a range; the even ones apply when the
    // clipboard holds text. Item positions must match the order of kCommands.
    const int16_t list = static_cast<int16_t>(selStart == selEnd ? (text ? 2 : 1) : (text ? 4 : 3));
    Str255 items;
    GetIndString(items, kRightClickLists, list);
    static constexpr int32_t kCommands[] = {18, 19, 20, 21, 23};
    const int16_t chosen = RightClickPopup(items);
    if (chosen >= 1 && chosen <= 5) DoCommand(kCommands[chosen - 1]);
    // The mask leaves out only bit 7, so queued events are dropped except disk insertions.
    FlushEvents(0xFF7F, 0);
}
