/*
 * Runs a scrolling text pane on top of a TextEdit record, macTE, which set-up creates and Dispose
 * releases. Insertions first pass CheckInsertion, then change the record, and then AdjustBounds
 * brings the panorama's bounds and the scroll range into line with the new height. CalcTERects
 * ties the record's rectangles to the pane's frame after set-up, resizing and printing. Searching
 * works through the selection: FindString selects a match and ReplaceString replaces what is
 * selected, with strings and options shared by all panes. gEditText names the pane last activated,
 * which the click loop needs.
 */
#include "framework/text/CEditText.h"

#include <algorithm>
#include <cstring>

#include "framework/app/CApplication.h"
#include "framework/core/AppHooks.h"
#include "framework/core/CanFail.h"
#include "framework/core/Failure.h"
#include "framework/core/LongCoords.h"
#include "framework/menus/CBartender.h"
#include "framework/text/CClipboard.h"
#include "framework/text/CTextEditTask.h"
#include "framework/text/CTextStyleTask.h"
#include "framework/text/RightClickPopup.h"
#include "framework/text/ShellForText.h"
#include "framework/views/ShellForViews.h"
#include "toolbox/events/Events.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/scrap/Scrap.h"
#include "toolbox/sound/Sound.h"
#include "toolbox/utilities/IntlUtilities.h"

DEFINE_CLASS_INFO(CEditText, CAbstractText)

CEditText* gEditText = nullptr;
// Pascal strings: byte 0 holds the length. An empty find string makes FindString fail at once and
// keeps Find Again and Replace All from being enabled.
Str255 gFindString = {0};
Str255 gReplaceString = {0};
Boolean gWrapAround = true;
Boolean gMatchWords = false;
int16_t gFindWhich = 0;

namespace {

constexpr int16_t kControlKey = 0x1000;
constexpr int16_t kShiftKey = 0x0200;
constexpr int16_t kRightClickLists = 144;
constexpr int16_t kTooLongError = -50;

// Static texts and dialog fields are sized to their text, not to whole lines; the test
// goes by class name because the dialog field lives above the framework's text panes.
bool IsStaticOrDialogText(const CObject* pane) {
    // Walks from the object's own class up through its bases, so subclasses of the two classes
    // count as well.
    for (const __StatClassStruct* c = pane->KorvanGetClassInfo(); c != nullptr; c = c->base)
        if (std::strcmp(c->name, "CStaticText") == 0 || std::strcmp(c->name, "CDialogText") == 0) return true;
    return false;
}

// While TEClick tracks the mouse, the active pane scrolls towards it.
Boolean ClickLoop() {
    // TextEdit calls this without saying which pane is tracking, so the pane is taken from
    // gEditText, which is nullptr while no text is active.
    if (gEditText != nullptr) {
        Point mouse;
        GetMouse(&mouse);
        LongPt at;
        QDToLongPt(mouse, &at);
        gEditText->AutoScroll(at);
    }
    // A false result would make TEClick stop tracking the mouse.
    return true;
}

// Hides the pen around a selection change that must not draw.
class PenHidden {
public:
    // HidePen and ShowPen are counted by QuickDraw, so each hide needs exactly one show, which the
    // destructor supplies.
    explicit PenHidden(bool hide) : hide_(hide) {
        if (hide_) HidePen();
    }
    ~PenHidden() {
        if (hide_) ShowPen();
    }
    // A copy would call ShowPen a second time for a single HidePen.
    PenHidden(const PenHidden&) = delete;
    PenHidden& operator=(const PenHidden&) = delete;

private:
    bool hide_;
};

}  // namespace

// --- Set-up ----------------------------------------------------------------------------------------------------

void CEditText::IEditText(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                          int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing,
                          int16_t aLineWidth) {
    // Cleared before the inherited set-up, so that an override reached from there, such as Scroll,
    // finds nullptr and not a stray value.
    macTE = nullptr;
    IAbstractText(anEnclosure, aSupervisor, aWidth, aHeight, aHEncl, aVEncl, aHSizing, aVSizing, aLineWidth);
    // Static texts and dialog fields size themselves to their text, not to whole lines.
    wholeLines = !IsStaticOrDialogText(this);
    IEditTextX();
}

void CEditText::IViewTemp(CView* anEnclosure, CBureaucrat* aSupervisor, Ptr viewData) {
    macTE = nullptr;
    CAbstractText::IViewTemp(anEnclosure, aSupervisor, viewData);
    // Unlike IEditText, this path leaves wholeLines as the inherited set-up has it and does not go
    // by the class.
    IEditTextX();
}

void CEditText::IEditTextX() {
    ForceNextPrepare();
    // TENew takes the port and its text settings from the current port, so the pane's port must be
    // set before MakeMacTE. The calls after MakeMacTE in turn rely on the record being there.
    MacSetPort(macPort);
    MakeMacTE();
    SetWholeLines(wholeLines);
    AdjustBounds();
    // Without a fixed line width the text wraps at the pane's edge, so a resize can break all
    // lines anew.
    redrawAllOnResize = lineWidth < 1;
    // These two describe the record as TENew leaves it: 50 adds no extra space and 41 is the
    // default alignment.
    spacingCmd = 50;
    alignCmd = 41;
    // Size 0 asks QuickDraw for its default size. A real size lets GetHeight measure the font of
    // an empty text instead of falling back to 16.
    if ((*macTE)->txSize == 0) (*macTE)->txSize = 12;
    TESetClickLoop(ClickLoop, macTE);
    CalcTERects();
}

void CEditText::MakeMacTE() {
    LongRect interior;
    GetInterior(&interior);
    Rect r;
    LongToQDRect(&interior, &r);
    const Boolean was = SetAllocation(true);
    macTE = TENew(&r, &r);
    // The former allocation mode is put back before FailNIL can leave the method.
    SetAllocation(was);
    FailNIL(macTE);
}

void CEditText::Dispose() {
    // Keeps the click loop from reaching a pane that is gone.
    if (gEditText == this) gEditText = nullptr;
    if (macTE != nullptr) TEDispose(macTE);
    macTE = nullptr;
    CAbstractText::Dispose();
}

// --- The limit -------------------------------------------------------------------------------------------------

void CEditText::CheckInsertion(int32_t count, Boolean replacesSelection) {
    // Works out the length after the edit and fails if it is over the limit or memory is short.
    // With 100 characters, 20 of them selected, a paste of 50 gives 100 + 50 - 20 = 130, so room
    // for 30 is tried. Callers must ask before they change the record.
    const TEPtr te = *macTE;
    int32_t newLength = te->teLength + count;
    if (replacesSelection) newLength -= te->selEnd - te->selStart;
    if (newLength > kMaxEditTextLength) Failure(kTooLongError, kMsgTextTooLong);
    if (newLength > te->teLength) {
        // Claim the growth once, so that the edit fails before the record is touched.
        Handle room = NewHandleCanFail(newLength - te->teLength);
        FailNIL(room);
        // The block was only a test and is given back at once for the real edit to use. te is not
        // used after the allocation, which may have moved the record.
        DisposeHandle(room);
    }
}

// --- Text and selection ----------------------------------------------------------------------------------------

OSErr CEditText::SetTextPtr(const void* text, int32_t length) {
    // The whole text is replaced, so the count is the difference in length: going from 100 to 40
    // passes -60 and comes out as 40.
    CheckInsertion(length - (*macTE)->teLength, false);
    TESetText(text, length, macTE);
    AdjustBounds();
    Refresh();
    return noErr;
}

Handle CEditText::GetTextHandle() { return TEGetText(macTE); }
// Points into a relocatable block, so the pointer holds only until something moves memory.
Ptr CEditText::GetTextPtr(int32_t offset) { return *TEGetText(macTE) + offset; }
int32_t CEditText::GetLength() { return (*macTE)->teLength; }

void CEditText::GetSelection(int32_t* selStart, int32_t* selEnd) {
    *selStart = (*macTE)->selStart;
    *selEnd = (*macTE)->selEnd;
}

// Returns a new handle that belongs to the caller. The end is cut to the text's length and a
// negative length becomes 0: with 120 characters, the range 100 to 500 copies 20, and a range past
// the end gives an empty handle.
Handle CEditText::CopyTextRange(int32_t start, int32_t end) {
    const int32_t length = std::max<int32_t>(0, std::min<int32_t>(end, (*macTE)->teLength) - start);
    Handle h = NewHandleCanFail(length);
    FailNIL(h);
    if (length >= 1) BlockMove(*TEGetText(macTE) + start, *h, length);
    return h;
}

int16_t CEditText::InsertTextPtr(Ptr text, int32_t length, Boolean redraw) {
    // TEInsert puts the text before the selection and does not replace it, hence false. The check
    // allocates memory, so text must not point into an unlocked handle.
    CheckInsertion(length, false);
    Prepare();
    TEInsert(text, length, macTE);
    AdjustBounds();
    if (redraw) Refresh();
    return 0;
}

void CEditText::SetSelection(int32_t selStart, int32_t selEnd, Boolean redraw) {
    Prepare();
    {
        // The inner block ends the hiding right after TESetSelect, so the pen is back before the
        // input window is placed.
        PenHidden pen(!redraw);
        TESetSelect(selStart, selEnd, macTE);
    }
    // The input window goes to the frame's top left corner, converted to the enclosure's
    // coordinates. LongPt takes the vertical value first.
    LongPt corner{frame.top, frame.left};
    FrameToEncl(&corner);
    Point at{static_cast<int16_t>(corner.v), static_cast<int16_t>(corner.h)};
    TheShellForText().PlaceInputWindow(GetTCLWindow(), at);
}

void CEditText::HideSelection(Boolean hide, Boolean redraw) {
    Prepare();
    PenHidden pen(!redraw);
    if (hide) {
        TEDeactivate(macTE);
    } else if (ShowsSelection()) {
        TEActivate(macTE);
        if (redraw) gSleepTime = 0;   // the caret shows at once
    }
}

// One caret in a window, where typing goes: a text shows its caret or selection only while
// it is active and takes the keys, and a text that cannot be selected never does.
Boolean CEditText::ShowsSelection() const { return active && wantsClicks && gGopher == this; }

void CEditText::TypeChar(unsigned char theChar, int16_t modifiers) {
    (void)modifiers;
    constexpr unsigned char kEscape = 27;
    if (theChar == kEscape) return;   // types nothing into a text
    // Tab and Return count as text. Other control characters, such as Backspace and the arrow
    // keys, skip the limit check, so a full text can still be shortened and moved through.
    const bool inserts = theChar >= 32 || theChar == 9 || theChar == 13;
    if (inserts) CheckInsertion(1, true);
    Prepare();
    TEKey(theChar, macTE);
    AdjustBounds();
    ScrollToSelection();
}

// Finds the edge of the word around offset. In "one two", offset 5 gives 4 for the start and 7 for
// the end. An offset that touches no word is returned as it is, clamped to the text.
int32_t CEditText::FindWordBreak(int32_t offset, HiliteExt direction) {
    const int32_t length = GetLength();
    const unsigned char* text = reinterpret_cast<const unsigned char*>(*TEGetText(macTE));
    auto isWord = [&](int32_t at) { return at >= 0 && at < length && IsWordByte(text[at]); };
    if (direction == hiliteStart) {
        if (!isWord(offset)) return std::clamp<int32_t>(offset, 0, length);
        for (int32_t at = offset; at >= 0; --at)
            if (!isWord(at)) return at + 1;
        return 0;
    }
    // The end is judged by the byte before offset, so an offset just behind a word, 3 in "one
    // two", still belongs to that word and stays 3.
    if (offset > 0 && !isWord(offset - 1)) return std::clamp<int32_t>(offset, 0, length);
    for (int32_t at = offset; at < length; ++at)
        if (!isWord(at)) return at;
    return std::clamp<int32_t>(offset, 0, length);
}

// --- Line metrics ----------------------------------------------------------------------------------------------

bool CEditText::EndsInReturn() {
    // TextEdit leaves the empty line after a final Return out of nLines. The line methods below
    // ask here and account for that line themselves.
    const TEPtr te = *macTE;
    return te->hText != nullptr && te->teLength > 0 && (*te->hText)[te->teLength - 1] == 13;
}

int32_t CEditText::FindLine(int32_t offset) {
    const TEPtr te = *macTE;
    if (te->nLines == 0 || te->hText == nullptr || offset < te->lineStarts[1]) return 0;
    if (offset == te->teLength && offset >= te->lineStarts[te->nLines - 1])
        return EndsInReturn() ? te->nLines : te->nLines - 1;
    int32_t k = 1;
    while (k < te->nLines && te->lineStarts[k + 1] <= offset) ++k;
    return k;
}

int32_t CEditText::FindCharOffset(int32_t line) {
    if (macTE == nullptr || line < 0) return 0;
    const TEPtr te = *macTE;
    if (te->teLength == 0) return 0;
    if (line < te->nLines) return te->lineStarts[line];
    // A line past the end gives the start of the last line. After a final Return that is the
    // text's length; otherwise it is the last entry that nLines covers.
    const int32_t last = GetNumLines() - 1;
    return last < te->nLines ? te->lineStarts[std::max<int32_t>(last, 0)] : te->teLength;
}

int32_t CEditText::GetNumLines() {
    const TEPtr te = *macTE;
    if (te->hText == nullptr) return 0;
    if (te->teLength == 0) return te->nLines;
    return EndsInReturn() ? te->nLines + 1 : te->nLines;
}

int32_t CEditText::GetHeight(int32_t startLine, int32_t endLine) {
    const TEPtr te = *macTE;
    // An empty text still gets the height of one line, measured from the record's font.
    if (te->teLength < 1) {
        if (te->txSize <= 0) return 16;
        FontInfo info;
        GetTEFontInfo(&info);
        return info.ascent + info.descent + info.leading;
    }
    int32_t height = TEGetHeight(std::min<int32_t>(endLine, te->nLines), startLine, macTE);
    // The line after a final Return is not in nLines, so its height is added separately, borrowed
    // from an existing line.
    if (endLine > te->nLines && EndsInReturn()) {
        const int32_t last = te->nLines > 0 ? te->nLines - 1 : 0;
        height += TEGetHeight(last, last, macTE);
    }
    return height;
}

int32_t CEditText::GetCharOffset(LongPt* pt) {
    Prepare();
    Point qd;
    FrameToQD(pt, &qd);
    return TEGetOffset(qd, macTE);
}

void CEditText::GetCharPoint(int32_t offset, LongPt* pt) {
    Prepare();
    const Point qd = TEGetPoint(static_cast<int16_t>(offset), macTE);
    QDToFrame(qd, pt);
}

void CEditText::GetTextStyle(int16_t* mode, TextStyle* style) { TEContinuousStyle(mode, style, macTE); }

void CEditText::GetCharStyle(int32_t offset, TextStyle* style) {
    int16_t lineHeight, ascent;
    TEGetStyle(static_cast<int16_t>(offset), style, &lineHeight, &ascent, macTE);
}

// QuickDraw measures the font of the current port, so the record's font, face and size are set in
// the pane's port first. They stay set there; only the choice of current port is restored.
void CEditText::GetTEFontInfo(FontInfo* info) {
    GrafPtr saved;
    GetPort(&saved);
    MacSetPort(macPort);
    const TEPtr te = *macTE;
    TextFont(te->txFont);
    TextFace(te->txFace);
    TextSize(te->txSize);
    GetFontInfo(info);
    MacSetPort(saved);
}

void CEditText::GetSteps(int16_t* hStep, int16_t* vStep) {
    CPanorama::GetSteps(hStep, vStep);
    // Only when steps and scales are all 1 does the text choose its own steps: twice the widest
    // character across and one line down. Any other setting is kept.
    if (*hStep == 1 && *vStep == 1 && horizScale == 1 && vertScale == 1) {
        FontInfo info;
        GetTEFontInfo(&info);
        *hStep = static_cast<int16_t>(2 * info.widMax);
        *vStep = (*macTE)->lineHeight;
    }
}

// --- Appearance ------------------------------------------------------------------------------------------------

void CEditText::SetFontNumber(int16_t font) {
    (*macTE)->txFont = font;
    // New character widths move the line breaks, so these are worked out again before the height
    // is taken.
    TECalText(macTE);
    // lineHeight and fontAscent are derived from the font, so the spacing has to be applied again
    // after every change of font or size.
    SetSpacingCmd(spacingCmd);
    AdjustBounds();
    Refresh();
    RefreshBorder();
    SetWholeLines(wholeLines);
    Refresh();
    RefreshBorder();
}

void CEditText::SetFontStyle(int16_t style) {
    // 0 means plain and clears the face. Any other value toggles its bits: bold and italic (3)
    // with style 1 leaves italic (2).
    if (style == 0)
        (*macTE)->txFace = 0;
    else
        (*macTE)->txFace = static_cast<Style>((*macTE)->txFace ^ style);
    Refresh();
    RefreshBorder();
    SetWholeLines(wholeLines);
    Refresh();
    RefreshBorder();
}

void CEditText::SetFontSize(int16_t size) {
    (*macTE)->txSize = size;
    TECalText(macTE);
    SetSpacingCmd(spacingCmd);
}

void CEditText::SetTextMode(int16_t mode) {
    (*macTE)->txMode = mode;
    Refresh();
}

void CEditText::SetAlignment(int16_t justification) {
    TESetAlignment(justification, macTE);
    Refresh();
}

void CEditText::SetAlignCmd(int32_t cmd) {
    // Remembered because GetAlignCmd answers from this field and not from the record.
    alignCmd = cmd;
    SetAlignment(cmd == 40 ? teFlushRight : cmd == 42 ? teCenter : teFlushDefault);
}
int32_t CEditText::GetAlignCmd() { return alignCmd; }

void CEditText::SetSpacingCmd(int32_t cmd) {
    spacingCmd = cmd;
    FontInfo info;
    GetTEFontInfo(&info);
    const int16_t lineHeight = static_cast<int16_t>(info.ascent + info.descent + info.leading);
    // 51 adds half a line and 52 a whole one. With ascent 12, descent 3 and leading 1 the line is
    // 16 high: 51 makes it 24 with ascent 20, and 52 makes it 32 with ascent 28.
    const int16_t extra = cmd == 51 ? static_cast<int16_t>(lineHeight / 2) : cmd == 52 ? lineHeight : 0;
    // The extra space lies above the text of every line.
    (*macTE)->lineHeight = static_cast<int16_t>(lineHeight + extra);
    (*macTE)->fontAscent = static_cast<int16_t>(info.ascent + extra);
    // Refreshed before and after the geometry calls, so that both the area covered earlier and the
    // one covered afterwards are drawn again.
    Refresh();
    RefreshBorder();
    SetWholeLines(wholeLines);
    CalcAperture();
    AdjustBounds();
    Refresh();
    RefreshBorder();
}
int32_t CEditText::GetSpacingCmd() { return spacingCmd; }

// --- Geometry --------------------------------------------------------------------------------------------------

void CEditText::CalcTERects() {
    LongRect interior;
    GetInterior(&interior);
    TEPtr te = *macTE;
    // The offsets are 0 while the frame, the scroll position and the text's origin agree. With
    // scale 1, position 30, interior left 30 and destRect.left moved to 4, the result is 30 - 30 +
    // 4 = 4. Shifting the frame by 4 makes the interior start at 34, and the sum is 0 again.
    const int16_t hOffset =
        static_cast<int16_t>(position.h * horizScale - interior.left + te->destRect.left);
    const int16_t vOffset = static_cast<int16_t>(position.v * vertScale - interior.top + te->destRect.top);
    if (hOffset != 0 || vOffset != 0) {
        frame.left += hOffset;
        frame.right += hOffset;
        frame.top += vOffset;
        frame.bottom += vOffset;
        horizOrigin += hOffset;
        vertOrigin += vOffset;
        CalcAperture();
        // The frame has just moved, so the interior read above no longer holds.
        GetInterior(&interior);
    }
    // The calls above may have moved the record in memory, so the pointer is fetched again.
    te = *macTE;
    // A fixed line width sets the wrap edge by itself; otherwise lines wrap at the interior's
    // right edge.
    te->destRect.right = static_cast<int16_t>(lineWidth > 0 ? te->destRect.left + lineWidth : interior.right);
    LongToQDRect(&interior, &te->viewRect);
    TECalText(macTE);
}

void CEditText::AdjustBounds() {
    // 32767 stands for the last line, since GetHeight cuts it to nLines. The record is
    // dereferenced only afterwards, because measuring may move memory.
    const int32_t height = GetHeight(0, 32767);
    const TEPtr te = *macTE;
    const int32_t width = lineWidth > 0 ? lineWidth : te->viewRect.right - te->viewRect.left;
    // The width is rounded up to whole scale units: 101 pixels at scale 8 give 100 / 8 + 1 = 13.
    bounds = LongRect{0, 0, height, (width - 1) / horizScale + 1};
    if (scrollPane != nullptr) scrollPane->AdjustScrollMax();
}

void CEditText::ResizeFrame(const Rect* delta) {
    CAbstractText::ResizeFrame(delta);
    (*macTE)->destRect.left += delta->left;
    (*macTE)->destRect.top += delta->top;
    // The lines must be broken for the new width first, because AdjustBounds takes the height from
    // them.
    CalcTERects();
    AdjustBounds();
}

void CEditText::Scroll(int32_t hDelta, int32_t vDelta, Boolean redraw) {
    // Only viewRect moves along with the frame; destRect stays, which is what scrolls the text.
    // Deltas are in scale units: 2 at vertScale 16 moves 32 pixels.
    if (macTE != nullptr) OffsetRect(&(*macTE)->viewRect, static_cast<int16_t>(hDelta * horizScale),
                                     static_cast<int16_t>(vDelta * vertScale));
    CPanorama::Scroll(hDelta, vDelta, redraw);
}

// --- Drawing and printing --------------------------------------------------------------------------------------

void CEditText::Draw(Rect* area) {
    const TEPtr te = *macTE;
    if (te->hText == nullptr || te->teLength <= 0) return;
    GrafPtr port;
    GetPort(&port);
    // TextEdit draws into the record's own port, so that is switched to the current one, which
    // need not be the pane's, and set back to macPort after the update.
    te->inPort = port;
    TEUpdate(area, macTE);
    (*macTE)->inPort = macPort;
}

void CEditText::AboutToPrint(int16_t* firstPage, int16_t* lastPage) {
    BackColor(whiteColor);
    // The selection must not appear on paper. DonePrinting shows it again under the same
    // condition.
    if (active) HideSelection(true, false);
    CPanorama::AboutToPrint(firstPage, lastPage);
}

void CEditText::PrintPage(int16_t pageNum, int16_t pageWidth, int16_t pageHeight, PrinterPages* printer) {
    GrafPtr port;
    GetPort(&port);
    TEPtr te = *macTE;
    te->inPort = port;
    if (printClip == clipPAGE) {
        te->viewRect.right = static_cast<int16_t>(te->viewRect.left + pageWidth);
        int16_t h = pageHeight;
        // Cuts the page to a multiple of vertScale: a height of 730 at scale 16 becomes 45 * 16 =
        // 720.
        if (wholeLines && vertScale > 0) h = static_cast<int16_t>(h / vertScale * vertScale);
        te->viewRect.bottom = static_cast<int16_t>(te->viewRect.top + h);
    }
    CPanorama::PrintPage(pageNum, pageWidth, pageHeight, printer);
    (*macTE)->inPort = macPort;
}

void CEditText::DonePrinting() {
    CPanorama::DonePrinting();
    // Puts back the view rectangle, which PrintPage may have stretched to the page.
    CalcTERects();
    if (active) HideSelection(false, false);
}

// --- Events ----------------------------------------------------------------------------------------------------

void CEditText::Activate() {
    CView::Activate();
    Prepare();
    if (ShowsSelection()) TEActivate(macTE);
    // Set even when no caret is shown, because a read-only text also scrolls while the mouse is
    // tracked.
    gEditText = this;
    LongPt corner{frame.top, frame.left};
    FrameToEncl(&corner);
    Point at{static_cast<int16_t>(corner.v), static_cast<int16_t>(corner.h)};
    TheShellForText().PlaceInputWindow(GetTCLWindow(), at);
}

void CEditText::Deactivate() {
    CView::Deactivate();
    Prepare();
    if (macTE != nullptr) TEDeactivate(macTE);
    // Another pane may have been activated already, and its entry must not be wiped out.
    if (gEditText == this) gEditText = nullptr;
}

void CEditText::Dawdle(int32_t* maxSleep) {
    if (editable && visible) {
        Prepare();
        // TEIdle blinks the caret. The sleep time is then set to the blink interval, so that the
        // next call comes in time for the next blink.
        TEIdle(macTE);
        *maxSleep = static_cast<int32_t>(GetCaretTime());
    }
}

void CEditText::DoClick(Point hitPt, int16_t modifierKeys, int32_t when) {
    (void)when;
    if (!enabled) return;
    // Only an editable pane opens the popup; in a read-only one a Control-click selects like a
    // plain click.
    if ((modifierKeys & kControlKey) && editable) {
        DoRightClick();
        return;
    }
    TEClick(hitPt, (modifierKeys & kShiftKey) != 0, macTE);
    // TEClick keeps control until the button is released, so the mouse-up is recorded here by
    // hand, with the place of the press as its position.
    gLastMouseUp.what = mouseUp;
    gLastMouseUp.when = TickCount();
    Point global = hitPt;
    LocalToGlobal(&global);
    gLastMouseUp.where = global;
    gLastMouseUp.modifiers = static_cast<uint16_t>(modifierKeys);
    SelectionChanged();
    // A read-only pane without a selection hands the keyboard back.
    if (!editable && gGopher == this && (*macTE)->selStart == (*macTE)->selEnd && supervisor != nullptr)
        supervisor->BecomeGopher(true);
}

void CEditText::AdjustCursor(Point where, RgnHandle mouseRgn) {
    (void)mouseRgn;
    if (gPanning != 0)
        TheShellForViews().ShowPanCursor(gPanning);
    else if (!enabled || ReadyToDrag(where) || gIBeamCursor == nullptr)
        TheShellForViews().SetCursor(&qd.arrow);
    else
        TheShellForViews().SetCursor(*gIBeamCursor);
}

void CEditText::DoRightClick() {
    int32_t start, end;
    GetSelection(&start, &end);
    const bool text = ClipboardTextSize() > 0;
    // Four item lists cover the cases: 1 has neither selection nor clipboard text, 2 only
    // clipboard text, 3 only a selection, and 4 both.
    const int16_t list = static_cast<int16_t>(start == end ? (text ? 2 : 1) : (text ? 4 : 3));
    Str255 items;
    GetIndString(items, kRightClickLists, list);
    static constexpr int32_t kCommands[] = {18, 19, 20, 21, 23};
    const int16_t chosen = RightClickPopup(items);
    // The popup's item number picks the command by position, item 1 giving 18 and item 5 giving
    // 23. Any other answer does nothing.
    if (chosen >= 1 && chosen <= 5) DoCommand(kCommands[chosen - 1]);
    FlushEvents(0xFF7F, 0);
}

// --- Edit commands ---------------------------------------------------------------------------------------------

void CEditText::PerformEditCommand(int32_t theCommand) {
    Prepare();
    switch (theCommand) {
    case 18:
    case 19:
        if (theCommand == 18)
            TECut(macTE);
        else
            TECopy(macTE);
        // TECut and TECopy fill only TextEdit's private scrap. The desk scrap is emptied first, so
        // that TEToScrap does not add to older contents.
        ZeroScrap();
        TEToScrap();
        if (gClipboard != nullptr) gClipboard->UpdateDisplay();
        break;
    case 20:
        // The size is checked before the scrap is fetched, so that a paste that is too long fails
        // with the text and selection unchanged.
        CheckInsertion(ClipboardTextSize(), true);
        // TEPaste reads TextEdit's private scrap, so the desk scrap has to be brought in first.
        TEFromScrap();
        TEPaste(macTE);
        break;
    case 21:
        TEDelete(macTE);
        break;
    default:
        break;
    }
    AdjustBounds();
    ScrollToSelection();
}

// --- Menus and find --------------------------------------------------------------------------------------------

void CEditText::UpdateMenus() {
    CAbstractText::UpdateMenus();
    if (gBartender == nullptr) return;
    gBartender->EnableCmd(cmdFind);
    if (gFindString[0] != 0) {
        gBartender->EnableCmd(cmdFindAgain);
        gBartender->EnableCmd(cmdReplaceAll);
    }
    int32_t start, end;
    GetSelection(&start, &end);
    // Replacing acts on the selection, so these commands need one, while Find Again and Replace
    // All need only a find string.
    if (start != end) {
        gBartender->EnableCmd(cmdEnterSelection);
        gBartender->EnableCmd(cmdReplace);
        gBartender->EnableCmd(cmdReplaceAndFind);
    }
}

void CEditText::DoCommand(int32_t theCommand) {
    switch (theCommand) {
    case cmdFind: {
        const bool ok = TheShellForText().RunFindDialog();
        Refresh();
        Prepare();
        if (ok) {
            if (FindString())
                ScrollToSelectionCenter();
            else
                SysBeep(1);
        }
        gFindWhich = 0;
        return;
    }
    case cmdEnterSelection: {
        int32_t start, end;
        GetSelection(&start, &end);
        // The length must fit the string's first byte: a selection of 300 characters keeps its
        // first 255.
        const int32_t n = std::min<int32_t>(end - start, 255);
        gFindString[0] = static_cast<unsigned char>(n);
        std::memcpy(gFindString + 1, GetTextPtr(start), static_cast<size_t>(n));
        return;
    }
    case cmdFindAgain: {
        int32_t start, end;
        GetSelection(&start, &end);
        // The selection shrinks to its end before the search and is put back if nothing is found.
        SetSelection(end, end, true);
        if (FindString()) {
            ScrollToSelectionCenter();
        } else {
            SetSelection(start, end, true);
            SysBeep(1);
        }
        return;
    }
    case cmdReplace:
        Prepare();
        ReplaceString();
        ScrollToSelectionCenter();
        return;
    case cmdReplaceAndFind:
        Prepare();
        ReplaceString();
        // TEInsert leaves the insertion point behind the new text, so the search goes on after the
        // replacement and does not start inside it.
        if (FindString())
            ScrollToSelectionCenter();
        else
            SysBeep(1);
        return;
    case cmdReplaceAll: {
        const Boolean wrap = gWrapAround;
        // With wrapping on, a replacement that contains the find string, such as "a" by "aa",
        // would be found again without end. The user's setting is put back after the loop.
        gWrapAround = false;
        SetSelection(0, 0, false);
        while (FindString()) ReplaceString();
        ScrollToSelectionCenter();
        gWrapAround = wrap;
        NotifyClean(nullptr);   // the document drops its undo task without becoming dirty
        return;
    }
    default:
        CAbstractText::DoCommand(theCommand);
    }
}

Boolean CEditText::FindString() {
    const int32_t n = gFindString[0];
    if (n == 0) return false;
    int32_t start, end;
    GetSelection(&start, &end);
    Handle text = GetTextHandle();
    const SignedByte state = HGetState(text);
    // The comparison works on raw pointers into the text, so the handle must not move. Its former
    // state is restored before SetSelection.
    HLock(text);
    // One past the last possible start: 10 characters and a find string of 3 give 8, so 7 is the
    // last place tried. A find string longer than the text gives 0 or less, and neither loop runs.
    const int32_t limit = GetLength() - n + 1;
    auto matchAt = [&](int32_t p) {
        // CharByte is above 0 on the second byte of a two-byte character, where no match may
        // begin. IUMagIDString gives 0 for equal strings and ignores case.
        return CharByte(*text, static_cast<int16_t>(p)) <= 0 &&
               IUMagIDString(gFindString + 1, *text + p, static_cast<int16_t>(n), static_cast<int16_t>(n)) == 0;
    };
    int32_t found = -1;
    for (int32_t p = end; p < limit && found < 0; ++p)
        if (matchAt(p)) found = p;
    // The second pass runs from the start up to the old selection end, so a match that is already
    // selected can be found again.
    if (found < 0 && gWrapAround)
        for (int32_t p = 0; p < end && p < limit && found < 0; ++p)
            if (matchAt(p)) found = p;
    HSetState(text, state);
    if (found < 0) return false;
    SetSelection(found, found + n, true);
    return true;
}

void CEditText::ReplaceString() {
    // Deletes first because TEInsert does not replace the selection. The pane must be prepared
    // already: DoCommand calls Prepare itself, or SetSelection does so within FindString.
    TEDelete(macTE);
    TEActivate(macTE);
    InsertTextPtr(reinterpret_cast<Ptr>(gReplaceString + 1), gReplaceString[0], true);
}

// The selection's middle one line below the top of the view.
void CEditText::ScrollToSelectionCenter() {
    int32_t start, end;
    GetSelection(&start, &end);
    LongPt ps, pe;
    GetCharPoint(start, &ps);
    GetCharPoint(end, &pe);
    const int32_t line = FindLine(start);
    const int32_t lineHeight = TEGetHeight(line, line, macTE);
    int32_t h = ps.h + (pe.h - ps.h) / 2;
    if (h < 1) h = 0;
    // One line is taken off so that the selection does not sit at the very top: ends at 200 and
    // 240 with a line height of 16 give 220 - 16 = 204. Near the start of the text the result is
    // held at 0.
    int32_t v = ps.v + (pe.v - ps.v) / 2 - lineHeight;
    if (v <= 0) v = 0;
    int16_t spanH, spanV;
    GetFrameSpan(&spanH, &spanV);
    // A selection near the left edge scrolls fully back to the left margin, so the beginnings of
    // the lines stay in view.
    if (h < spanH) h = 0;
    LongPt target{v / vertScale, h / horizScale};
    ScrollTo(&target, true);
}
