// framework/fastedit/BFastText.cpp: set-up, the text and line buffers, insertion and
// deletion, selection, fonts and scrolling. Drawing is in BFastTextDraw.cpp.
#include "framework/fastedit/BFastText.h"

#include <algorithm>
#include <cstring>

#include "framework/core/AppHooks.h"
#include "framework/core/CList.h"
#include "framework/core/Failure.h"
#include "framework/core/ToolboxUtils.h"
#include "framework/fastedit/BTextEnvirons.h"
#include "framework/fastedit/EditorUtilities.h"
#include "framework/menus/CBartender.h"
#include "framework/text/ShellForText.h"
#include "framework/views/ViewTemplate.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/utilities/NumberStrings.h"

// Keeps a text as one block of bytes in hText, with a table in hLines of the offset at which each
// line starts. Edits work at the selection: an insertion first makes sure of room in both buffers,
// then opens holes, fills them and updates the table, while a deletion closes holes; both then
// adjust the bounds and redraw only the lines touched where they can. Lines end only at carriage
// returns, and FindLine turns an offset into a line for editing and scrolling alike. Vertical
// positions are counted in lines, horizontal ones in columns of the widest character. A font
// change measures everything again.
DEFINE_CLASS_INFO(BFastText, CTextAncestor)

namespace {

constexpr Size kFirstTextSize = 1000;
constexpr int32_t kTextGrowth = 5000;
constexpr Size kFirstLinesSize = 400;
constexpr uint32_t kLinesGrowth = 2000;

// Goes through the handle anew at each call, because resizing can move the block; a pointer from
// here must not be kept across a resize.
int32_t* Lines(Handle h) { return reinterpret_cast<int32_t*>(*h); }

// Resizes a buffer between RequestMemory (true) and (false); false when it could not.
bool ResizeBuffer(Handle h, Size newSize) {
    TheAppHooks().RequestMemory(true);
    SetHandleSize(h, newSize);
    // Read at once, before RequestMemory(false) or another call can replace the error.
    const OSErr err = MemError();
    TheAppHooks().RequestMemory(false);
    return err == noErr && GetHandleSize(h) >= newSize;
}

// Locks a handle for the guard's life and gives back its former state.
class HandleLock {
public:
    explicit HandleLock(Handle h) : h_(h), state_(HGetState(h)) { HLock(h); }
    // Puts back the former state instead of simply unlocking, so a handle that was locked already
    // stays locked for its outer user.
    ~HandleLock() { HSetState(h_, state_); }
    HandleLock(const HandleLock&) = delete;
    HandleLock& operator=(const HandleLock&) = delete;

private:
    Handle h_;
    SignedByte state_;
};

}  // namespace

// The cast holds because IFastTextX puts a BTextEnvirons into environment.
BTextEnvirons* BFastText::Environs() const { return static_cast<BTextEnvirons*>(environment); }

// --- Set-up ----------------------------------------------------------------------------------------------------

void BFastText::IFastText(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                          int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing,
                          int16_t aLineWidth) {
    ITextAncestor(anEnclosure, aSupervisor, aWidth, aHeight, aHEncl, aVEncl, aHSizing, aVSizing, true, true);
    // The line width and whole-lines choice must be set before IFastTextX, whose font calls lead
    // to FontChanged and AdjustBounds, which read them.
    lineWidth = aLineWidth;
    wholeLines = true;
    showVorlCode = false;
    activeStart = false;
    IFastTextX();
}

void BFastText::IViewTemp(CView* anEnclosure, CBureaucrat* aSupervisor, Ptr viewData) {
    CTextAncestor::IViewTemp(anEnclosure, aSupervisor, viewData);
    const TemplateReader t(viewData);
    lineWidth = t.Word(kTemplFastLineWidth);
    wholeLines = t.Word(kTemplFastWholeLines) != 0;
    activeStart = false;
    IFastTextX();
}

void BFastText::WViewTemp(Ptr) {}

Size BFastText::GetTempSize() { return kFastTextTemplateSize; }

// A view whose buffers cannot be had disposes of itself and raises -108, so that its
// creator never goes on with a view that is gone.
void BFastText::IFastTextX() {
    MacSetPort(GetMacPort());
    ForceNextPrepare();
    BTextEnvirons* env = new BTextEnvirons;
    env->ITextEnvirons();
    environment = env;

    TheAppHooks().RequestMemory(true);
    hText = NewHandleClear(kFirstTextSize);
    hLines = NewHandleClear(kFirstLinesSize);
    TheAppHooks().RequestMemory(false);
    textBufSize = kFirstTextSize;
    textGrowth = kTextGrowth;
    linesBufSize = kFirstLinesSize;
    linesGrowth = kLinesGrowth;
    if (hText == nullptr || hLines == nullptr) {
        Dispose();
        Failure(memFullErr, 0);
    }
    textLength = 0;
    numLines = 0;
    selStart = selEnd = 0;
    SetFontName(reinterpret_cast<const unsigned char*>("\x07" "Courier"));
    SetFontSize(10);
    SetFontStyle(0);
    // With no line width of its own the view takes its bounds from its current width, so a resize
    // affects all of it.
    redrawAllOnResize = lineWidth < 1;
    lineSpacing = 50;
    SetTabChars(4);
    SetBSChars(1);
    SetDrawStyle(eraseTabs | drawBackspace);
    SetShowCtrlStyle(0);
    // Measures once more, now that tabs, backspaces and drawing styles have their values.
    FontChanged();
}

void BFastText::Dispose() {
    // Either buffer may be missing, since set-up disposes of the view when it could get only one
    // of them.
    if (hText != nullptr) DisposeHandle(hText);
    if (hLines != nullptr) DisposeHandle(hLines);
    hText = hLines = nullptr;
    CTextAncestor::Dispose();
}

// --- Text ------------------------------------------------------------------------------------------------------

OSErr BFastText::SetTextPtr(const void* text, int32_t length) {
    // The old text is removed first, so the new text must not lie in this view's own buffer. When
    // the insertion fails, the view is left empty and the error is returned.
    SelectAllSilent();
    FastTextDelete(true);
    const int16_t err = InsertTextPtr(static_cast<Ptr>(const_cast<void*>(text)), length, false);
    SetSelect(0, 0);
    ScrollToSelection();
    return err;
}

OSErr BFastText::SetTextString(ConstStr255Param text) { return SetTextPtr(text + 1, text[0]); }

OSErr BFastText::SetTextHandle(Handle text) {
    // Inserting allocates memory, which could move the block; the lock keeps the pointer good
    // until the text is copied.
    HandleLock lock(text);
    return SetTextPtr(*text, GetHandleSize(text));
}

Handle BFastText::GetTextHandle() {
    // Cuts the block to exactly the text's length, so its handle size tells the caller how long
    // the text is. The next insertion finds no spare room and grows the buffer again. The handle
    // remains the view's own; the caller must not dispose of it.
    SetHandleSize(hText, textLength);
    textBufSize = static_cast<int32_t>(GetHandleSize(hText));
    return hText;
}

void BFastText::GetTextString(Str255 text) {
    Handle h = GetTextHandle();
    // A Pascal string holds at most 255 characters; longer text is cut off there.
    const int32_t n = std::min<int32_t>(textLength, 255);
    text[0] = static_cast<unsigned char>(n);
    std::memcpy(text + 1, *h, static_cast<size_t>(n));
}

int32_t BFastText::GetLength() { return textLength; }

int16_t BFastText::InsertTextString(ConstStr255Param text) {
    return InsertTextPtr(reinterpret_cast<Ptr>(const_cast<unsigned char*>(text + 1)), text[0], true);
}

int16_t BFastText::InsertTextHandle(Handle text) {
    HandleLock lock(text);
    return InsertTextPtr(*text, GetHandleSize(text), true);
}

int16_t BFastText::AppendTextString(ConstStr255Param text) {
    // The former selection is given up, and after the insertion the caret stands behind the added
    // text.
    SelectEnd();
    return InsertTextString(text);
}

int16_t BFastText::AppendTextHandle(Handle text) {
    SelectEnd();
    return InsertTextHandle(text);
}

int16_t BFastText::AppendTextPtr(Ptr text, int32_t length) {
    SelectEnd();
    return InsertTextPtr(text, length, true);
}

// --- Buffers ---------------------------------------------------------------------------------------------------

Boolean BFastText::CheckInsert(int32_t count) {
    if (count < 0) return false;
    // Added up in 64 bits, so a huge count cannot wrap round and look small.
    const int64_t needed = int64_t{textLength} + count;
    if (needed < textBufSize) return true;
    // Rounds up to the next growth step: 990 bytes plus 20 more need 1010, which no longer fits in
    // 1000 and gives a buffer of 5000. A failed resize leaves the text as it was.
    const int64_t newSize = (needed / textGrowth + 1) * textGrowth;
    if (newSize > INT32_MAX) return false;
    if (!ResizeBuffer(hText, static_cast<Size>(newSize))) return false;
    textBufSize = static_cast<int32_t>(GetHandleSize(hText));
    return true;
}

Boolean BFastText::CheckInsertLines(int32_t count) {
    const int32_t lines = numLines + count;
    if (lines >= kMaxFastTextLines + 1) return false;
    const uint32_t needed = 4u * static_cast<uint32_t>(lines);
    // The strict test keeps one spare entry, which an empty text needs: numLines is still 0 here,
    // but the insertion makes it 1 plus the new lines. With 99 returns, 396 bytes pass the test
    // and the 100 entries fill 400 exactly.
    if (needed < linesBufSize) return true;
    const uint32_t newSize = (needed / linesGrowth + 1) * linesGrowth;
    if (!ResizeBuffer(hLines, static_cast<Size>(newSize))) return false;
    linesBufSize = static_cast<uint32_t>(GetHandleSize(hLines));
    return true;
}

// Expects CheckInsert to have made room, and leaves textLength for the caller to raise.
void BFastText::OpenTextHole(int32_t count) {
    unsigned char* t = Text();
    std::memmove(t + selStart + count, t + selStart, static_cast<size_t>(textLength - selStart));
    // A line starting right at selStart keeps its start, since the new text becomes part of that
    // line. With starts 0, 3 and 8, two characters put in at 3 give 0, 3 and 10.
    int32_t* lines = Lines(hLines);
    for (int32_t i = 0; i < numLines; ++i)
        if (lines[i] > selStart) lines[i] += count;
}

// The line starts inside the removed range must already be gone, by CloseLineHole; the later ones
// are only moved back by the length removed.
void BFastText::CloseTextHole(int32_t from, int32_t to) {
    unsigned char* t = Text();
    const int32_t n = to - from;
    std::memmove(t + from, t + to, static_cast<size_t>(textLength - to));
    int32_t* lines = Lines(hLines);
    for (int32_t i = 0; i < numLines; ++i)
        if (lines[i] > from) lines[i] -= n;
    textLength -= n;
}

// The count entries from line onward hold stale values afterwards; InsertTextPtr fills them with
// the new starts.
void BFastText::OpenLineHole(int16_t line, int16_t count) {
    int32_t* lines = Lines(hLines);
    if (line < numLines)
        std::memmove(lines + line + count, lines + line, sizeof(int32_t) * static_cast<size_t>(numLines - line));
    numLines = static_cast<int16_t>(numLines + count);
}

// Removes the entries after firstLine up to and including lastLine; firstLine remains as the line
// the rest is joined to. With 2 and 5, entries 3 to 5 go and the old entry 6 becomes 3.
void BFastText::CloseLineHole(int16_t firstLine, int16_t lastLine) {
    int32_t* lines = Lines(hLines);
    const int16_t removed = static_cast<int16_t>(lastLine - firstLine);
    if (lastLine + 1 < numLines)
        std::memmove(lines + firstLine + 1, lines + lastLine + 1,
                     sizeof(int32_t) * static_cast<size_t>(numLines - lastLine - 1));
    numLines = static_cast<int16_t>(numLines - removed);
    // Gives memory back only in whole growth steps, so small deletions seldom resize the table.
    const uint32_t shrunk = (4u * static_cast<uint32_t>(numLines) / linesGrowth + 1) * linesGrowth;
    if (shrunk < linesBufSize) {
        SetHandleSize(hLines, static_cast<Size>(shrunk));
        linesBufSize = static_cast<uint32_t>(GetHandleSize(hLines));
    }
}

void BFastText::SizeTextBuffer() {
    // An empty text asks for one step of 5000 bytes, so the first buffer of 1000 is left alone and
    // a larger one is cut down.
    const int32_t shrunk = (textLength / textGrowth + 1) * textGrowth;
    if (shrunk < textBufSize) {
        SetHandleSize(hText, shrunk);
        textBufSize = static_cast<int32_t>(GetHandleSize(hText));
    }
}

// --- Insertion and deletion ------------------------------------------------------------------------------------

int16_t BFastText::InsertTextPtr(Ptr text, int32_t length, Boolean) {
    // Selected text is not replaced here: the new text goes in at selStart, and the selection ends
    // as a caret behind it. Callers that want a replacement delete first.
    if (length < 0) return paramErr;
    if (!CheckInsert(length)) return memFullErr;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    const int32_t count = static_cast<int32_t>(std::count(bytes, bytes + length, '\r'));
    // Both buffers are checked before any text moves, so a refusal leaves text, lines and
    // selection untouched.
    if (!CheckInsertLines(count)) return memFullErr;

    // Must run while textLength is still the old length, which tells it how much to move. At the
    // end of the text there is nothing to move.
    if (selStart != textLength) OpenTextHole(length);
    {
        HandleLock lock(hText);
        if (length > 0) std::memmove(Text() + selStart, bytes, static_cast<size_t>(length));
    }
    // An empty text has no lines at all. The first insertion gives it one, whose start of 0 comes
    // from the cleared table.
    if (numLines == 0) numLines = 1;
    textLength += length;
    const int16_t line = FindLine(selStart);
    if (count > 0) OpenLineHole(static_cast<int16_t>(line + 1), static_cast<int16_t>(count));
    int32_t* lines = Lines(hLines);
    int32_t next = line + 1;
    for (int32_t i = 0; i < length; ++i) {
        ++selStart;
        // A new line starts just after each return: "a\rb" put in at 10 records a start at 12 and
        // leaves the caret at 13.
        if (bytes[i] == '\r') lines[next++] = selStart;
    }
    selEnd = selStart;

    // The bounds must include the new lines before ScrollToSelection moves the view to them.
    AdjustBounds();
    Prepare();
    int16_t hSpan, vSpan;
    GetFrameSpan(&hSpan, &vSpan);
    if (count <= vSpan) {
        // Existing lines below are moved down by copying pixels, then the line typed into and the
        // count lines after it are drawn. With no lines below, there is nothing to move.
        if (count > 0 && line + count + 1 < numLines) ScrollLines(static_cast<int16_t>(line + 1), static_cast<int16_t>(count));
        DrawLineBand(line, count + 1);
    } else {
        // More new lines than the view shows: everything visible may have changed.
        Refresh();
    }
    ScrollToSelection();
    return noErr;
}

void BFastText::FastTextDelete(Boolean shrink) {
    // An empty, reversed or out-of-range selection deletes nothing, so callers need not test for
    // one.
    if (selStart < 0 || selEnd < 1 || selStart >= selEnd || selEnd > textLength) return;
    const int16_t first = FindLine(selStart);
    const int16_t last = FindLine(selEnd);
    const int16_t lines = static_cast<int16_t>(last - first);
    // The table entries go before the text closes up. For "ab\rcd\ref" with starts 0, 3, 6,
    // deleting 1..4 drops the 3; CloseTextHole then turns the 6 into 3, the start of "ef" in
    // "ad\ref".
    if (lines != 0) CloseLineHole(first, last);
    CloseTextHole(selStart, selEnd);
    if (shrink) SizeTextBuffer();
    Prepare();
    SetSelect(selStart, selStart);
    DrawLineBand(first, 1);
    if (lines != 0) {
        Prepare();
        // The lines below the joined one move up, and ScrollLines draws what comes into view at
        // the bottom.
        ScrollLines(static_cast<int16_t>(first + 1), static_cast<int16_t>(-lines));
        ScrollToSelection();
    }
    AdjustBounds();
}

// --- Lines -----------------------------------------------------------------------------------------------------

// A binary search of the line table: the table is strictly increasing, and typing in a
// long text asks for the line of the caret at every keystroke.
int16_t BFastText::FindLine(int32_t offset) {
    if (numLines < 2) return 0;
    const int32_t* lines = Lines(hLines);
    if (offset < lines[1]) return 0;
    if (offset >= lines[numLines - 1]) return static_cast<int16_t>(numLines - 1);
    const int32_t* hit = std::upper_bound(lines + 1, lines + numLines, offset);
    return static_cast<int16_t>(hit - lines - 1);
}

void BFastText::GetLinesFromArea(const Rect* area, int32_t* firstLine, int32_t* lastLine) {
    // The last line given is one past the line at the area's bottom. With 12-pixel lines,
    // position.v at 40 and an area from 24 to 50, the result is 42 and 45.
    const int16_t lh = LineHeight();
    *firstLine = area->top / lh + position.v;
    *lastLine = area->bottom / lh + position.v + 1;
}

// --- Selection -------------------------------------------------------------------------------------------------

void BFastText::SetSelect(int32_t start, int32_t end) {
    // The offsets are stored as given, neither ordered nor limited, so the caller must pass start
    // <= end within the text.
    selStart = start;
    selEnd = end;
    PlaceInputWindow();
}

// The input method's window goes to the pane's top-left corner, where typing happens.
void BFastText::PlaceInputWindow() {
    LongPt corner{frame.top, frame.left};
    FrameToEncl(&corner);
    TheShellForText().PlaceInputWindow(GetTCLWindow(), Point{static_cast<int16_t>(corner.v), static_cast<int16_t>(corner.h)});
}

void BFastText::GetSelection(int32_t* start, int32_t* end) {
    *start = selStart;
    *end = selEnd;
}

void BFastText::GetSelect(int32_t* start, int32_t* end) { GetSelection(start, end); }

void BFastText::SaveSelect() {
    savedSelStart = selStart;
    savedSelEnd = selEnd;
}

// The saved offsets are not checked against the text, so it must not have become shorter since
// SaveSelect. There is one saved pair, and a second save replaces the first.
void BFastText::RestoreSelect() { SetSelect(savedSelStart, savedSelEnd); }
void BFastText::SelectAll() { SetSelect(0, textLength); }
void BFastText::SelectStart() { SetSelect(0, 0); }
void BFastText::SelectEnd() { SetSelect(textLength, textLength); }

void BFastText::SelectNone() {
    // A selection collapses to the end of the text, not to its own edge; a caret stays where it
    // is.
    if (selStart != selEnd) SelectEnd();
}

// Changes the offsets and nothing else, for steps inside an edit where SetSelect's further work is
// not wanted yet.
void BFastText::SelectSilent(int32_t start, int32_t end) {
    selStart = start;
    selEnd = end;
}

void BFastText::SelectAllSilent() { SelectSilent(0, textLength); }
void BFastText::RestoreSelectSilent() { SelectSilent(savedSelStart, savedSelEnd); }

// --- Fonts -----------------------------------------------------------------------------------------------------

namespace {

int16_t ItemOf(int16_t menuID, ConstStr255Param text) {
    // Without a bartender there are no menus to search, and item 0 stands for none.
    return gBartender != nullptr ? gBartender->FindItemText(menuID, text) : 0;
}

}  // namespace

void BFastText::SetFontNumber(int16_t font) {
    Prepare();
    Environs()->SetFontNumber(font);
    FontChanged();
    Str255 name;
    GetFontName(font, name);
    fontItem = ItemOf(kFontMenu, name);
}

void BFastText::SetFontName(ConstStr255Param name) {
    // Starts negative, so a lookup that gives no number leaves the current font in place.
    int16_t number = -1;
    GetFontNumber(name, &number);
    if (number >= 0) SetFontNumber(number);
}

void BFastText::SetFontStyle(int16_t style) {
    Prepare();
    const int16_t current = Environs()->textFace;
    // Style 0 clears every style; any other value toggles its bits. A face of 3 given style 1
    // becomes 2, and given 1 again returns to 3.
    Environs()->SetFontStyle(style == 0 ? 0 : static_cast<int16_t>((current ^ style) & 0xFF));
    FontChanged();
}

void BFastText::SetFontSize(int16_t size) {
    if (size == 0) size = 12;
    Prepare();
    Environs()->SetFontSize(size);
    FontChanged();
    Str255 text;
    NumToString(size, text);
    sizeItem = ItemOf(kSizeMenu, text);
}

void BFastText::SetTextMode(int16_t mode) {
    Prepare();
    Environs()->SetTextMode(mode);
    // The mode changes how text is drawn but not its size, so a redraw is enough and FontChanged
    // is not needed.
    Refresh();
}

void BFastText::SetAlignment(int16_t) {}

void BFastText::SetLineSpacing(int32_t spacingCmd) {
    lineSpacing = spacingCmd;
    FontChanged();
}

void BFastText::GetTEFontInfo(FontInfo* info) { GetFontInfo(info); }

void BFastText::SetFontRes(int16_t) {}

void BFastText::FontChanged() {
    // Set-up runs this before the buffers exist; it measures again at its end.
    if (hLines == nullptr) return;
    Prepare();
    // Goes back to column 0 while the old scale still holds: Scroll turns columns into pixels with
    // horizScale, and a shift made with one scale could not be undone with another. The top line
    // is kept.
    const LongPt home{position.v, 0};
    ScrollTo(&home, false);
    FontInfo info;
    GetFontInfo(&info);
    // A column is as wide as the widest character, and at least 1 because AdjustBounds divides by
    // it.
    SetScales(std::max<int16_t>(info.widMax, 1), static_cast<int16_t>(info.ascent + info.descent + info.leading));
    AdjustBounds();
    // The counts stay the same, but their pixel widths belong to the font and are measured again.
    SetTabChars(tabChars);
    SetBSChars(bsChars);
    SetWholeLines(wholeLines);
    CalcAperture();
    ScrollToSelection();
    Refresh();
}

// --- Geometry --------------------------------------------------------------------------------------------------

void BFastText::SetWholeLines(Boolean whole) {
    wholeLines = whole;
    if (whole) {
        const int16_t lh = LineHeight();
        // Rounds the frame down to whole lines: a height of 100 with 12-pixel lines gives 96. It
        // starts from height, not from the present bottom, so repeated calls do not shrink the
        // frame further.
        frame.bottom = frame.top + (height / lh) * lh;
    }
}

void BFastText::AdjustBounds() {
    const int32_t w = lineWidth > 0 ? lineWidth : width;
    // Bounds are in lines and columns, not pixels. A width of 500 with 7-pixel columns gives 71 +
    // 1 = 72, the extra column covering the remainder.
    bounds = LongRect{0, 0, numLines, w / horizScale + 1};
    if (scrollPane != nullptr) scrollPane->AdjustScrollMax();
}

void BFastText::ResizeFrame(const Rect* delta) {
    CTextAncestor::ResizeFrame(delta);
    // The frame has a new height, so it must be cut to whole lines again before the bounds and
    // scroll range are worked out.
    SetWholeLines(wholeLines);
    AdjustBounds();
}

// A positive count moves the lines from fromLine down, a negative one up.
void BFastText::ScrollLines(int16_t fromLine, int16_t count) {
    Rect r{};
    FrameToQDR(&aperture, &r);
    const int32_t top = (fromLine - position.v) * LineHeight();
    if (top > r.bottom) return;
    r.top = static_cast<int16_t>(std::max<int32_t>(r.top, top));
    if (r.top >= r.bottom) return;
    ScrollRect(&r, 0, static_cast<int16_t>(count * LineHeight()), ScrollRegion());
    // Moving up uncovers a strip that holds existing lines, so it is drawn here. Moving down
    // uncovers room for new lines, which is only erased because InsertTextPtr draws them next.
    if (count < 1) {
        Rect uncovered = (**ScrollRegion()).rgnBBox;
        Draw(&uncovered);
    } else {
        EraseRgn(ScrollRegion());
    }
}

namespace {

void EnclosureScrolledOf(CObject* pane, void* amounts) {
    const int32_t* a = static_cast<const int32_t*>(amounts);
    if (member(pane, CPane)) static_cast<CPane*>(pane)->EnclosureScrolled(a[0], a[1]);
}

void TellSubviewsScrolled(CList* subviews, int32_t h, int32_t v) {
    if (subviews == nullptr) return;
    // DoForEach1 passes along a single argument, so both distances travel in one array.
    int32_t amounts[2] = {h, v};
    subviews->DoForEach1(EnclosureScrolledOf, amounts);
}

}  // namespace

// Horizontal scrolling moves the frame as in any panorama; vertical scrolling only moves
// `position.v`, so that no coordinate grows with the text.
void BFastText::Scroll(int32_t hDelta, int32_t vDelta, Boolean redraw) {
    if (hDelta == 0 && vDelta == 0) return;
    ForceNextPrepare();
    const int32_t hp = hDelta * horizScale;
    const int32_t vp = vDelta * vertScale;
    Rect r{};
    if (redraw && hp != 0) {
        Prepare();
        Rect a{};
        FrameToQDR(&aperture, &a);
        ScrollRect(&a, static_cast<int16_t>(-hp), 0, ScrollRegion());
        // The pixels are moved before the frame is, while the aperture still matches the screen;
        // the box of the uncovered part is kept for drawing later.
        r = (**ScrollRegion()).rgnBBox;
    }
    OffsetLongRect(&frame, hp, 0);
    OffsetLongRect(&aperture, hp, 0);
    // The box was measured before the origin moved, so it is shifted by the same distance to mean
    // the same place on the screen.
    OffsetRect(&r, static_cast<int16_t>(hp), 0);
    ForceNextPrepare();
    position.h += hDelta;
    horizOrigin += hp;
    TellSubviewsScrolled(subviews, hp, 0);
    if (redraw) {
        Prepare();
        // Must be drawn before r is used again for the strip that vertical scrolling uncovers.
        if (hp != 0) Draw(&r);
        Prepare();
        Rect a{};
        FrameToQDR(&aperture, &a);
        ScrollRect(&a, 0, static_cast<int16_t>(-vp), ScrollRegion());
        r = (**ScrollRegion()).rgnBBox;
    }
    // Changed after the pixels move but before the strip is drawn, because the lines of an area
    // are found by adding position.v.
    position.v += vDelta;
    TellSubviewsScrolled(subviews, 0, vp);
    if (redraw && vp != 0) {
        Prepare();
        Draw(&r);
    }
}

void BFastText::ScrollToSelection() {
    // A selection that shows even one line is left alone. The column is never changed here, only
    // the top line.
    const int16_t first = FindLine(selStart);
    const int16_t last = selStart == selEnd ? first : FindLine(selEnd);
    int16_t hSpan, vSpan;
    GetFrameSpan(&hSpan, &vSpan);
    if (first >= position.v + vSpan) {
        const LongPt to{first - vSpan + 1, position.h};
        ScrollTo(&to, true);
    } else if (last < position.v) {
        const LongPt to{last, position.h};
        ScrollTo(&to, true);
    }
}

// --- Tabs, backspaces, control characters ----------------------------------------------------------------------

namespace {

// The width of the first n characters of string `index` of the width strings; missing
// characters count as spaces.
int16_t WidthOfChars(int16_t index, int16_t n) {
    Str255 s;
    GetIndString(s, kTabWidthStrings, index);
    unsigned char buf[255];
    n = static_cast<int16_t>(std::clamp<int>(n, 0, 255));
    for (int i = 0; i < n; ++i) buf[i] = i < s[0] ? s[i + 1] : ' ';
    return TextWidth(buf, 0, n);
}

}  // namespace

void BFastText::SetTabChars(int16_t n) {
    // The width is measured in the font of the current port, so the view's own must be in force
    // first.
    Prepare();
    tabChars = n;
    tabPixels = std::max<int16_t>(WidthOfChars(1, n), 1);   // tab stops need a positive width
    Refresh();
}

int16_t BFastText::GetTabChars() { return tabChars; }
int16_t BFastText::GetTabPixels() { return tabPixels; }

void BFastText::SetBSChars(int16_t n) {
    Prepare();
    bsChars = n;
    // Unlike a tab, a backspace may have a width of 0.
    bsPixels = WidthOfChars(2, n);
    Refresh();
}

int16_t BFastText::GetBSChars() { return bsChars; }
int16_t BFastText::GetBSPixels() { return bsPixels; }
void BFastText::SetDrawStyle(DrawTextStyle style) { drawStyle = style; }
DrawTextStyle BFastText::GetDrawStyle() { return drawStyle; }
void BFastText::SetShowCtrlStyle(ShowCtrlStyle style) { showCtrlStyle = style; }
ShowCtrlStyle BFastText::GetShowCtrlStyle() { return showCtrlStyle; }
void BFastText::ShowVorlCode(Boolean show) { showVorlCode = show; }

// --- Commands --------------------------------------------------------------------------------------------------

void BFastText::DoCommand(int32_t theCommand) {
    if (theCommand == 23) {
        Prepare();
        SelectAll();
    } else if (theCommand >= cmdShowCR && theCommand < cmdShowNoCtrl) {
        Prepare();
        // Each command toggles the bit at its distance from cmdShowCR, so cmdShowCR + 2 flips the
        // value 4. The commands must stay in the order of the bits.
        showCtrlStyle ^= static_cast<ShowCtrlStyle>(1u << (theCommand - cmdShowCR));
        Refresh();
    } else if (theCommand == cmdShowNoCtrl || theCommand == cmdShowAllCtrl) {
        Prepare();
        showCtrlStyle = theCommand == cmdShowNoCtrl ? 0 : 0x7F;
        Refresh();
    } else {
        CTextAncestor::DoCommand(theCommand);
    }
}

void BFastText::UpdateMenus() {
    CTextAncestor::UpdateMenus();
    if (gBartender == nullptr) return;
    gBartender->EnableMenu(kFontMenu);
    gBartender->EnableMenu(kSizeMenu);
    gBartender->EnableMenu(kStyleMenu);
    RealSizeMenuStyles(kSizeMenu, Environs()->textFont);
    if (showCtrlStyle == 0) gBartender->CheckMarkCmd(cmdShowNoCtrl, true);
    for (int bit = 0; bit < 4; ++bit)
        if (showCtrlStyle & (1u << bit)) gBartender->CheckMarkCmd(cmdShowCR + bit, true);
}

void BFastText::Activate() {
    CTextAncestor::Activate();
    // Activation need not change the selection, so the input window would not otherwise be placed
    // for this view.
    PlaceInputWindow();
}
