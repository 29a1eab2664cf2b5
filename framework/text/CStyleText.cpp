/*
 * Keeps text with style runs in a TextEdit record and routes every change through a few steps:
 * check the length, prepare the port, call TextEdit, then refit the bounds. The font, size and
 * face setters fill one field of a style and end in SetStyle. Style runs that come from elsewhere
 * pass StyleScrapFits before TextEdit sees them. Cut, copy, paste and clear share
 * PerformEditCommand, and two factory methods make the undoable tasks.
 */
#include "framework/text/CStyleText.h"

#include <cstring>

#include "framework/controls/CScrollPane.h"
#include "framework/core/CanFail.h"
#include "framework/core/LongCoords.h"
#include "framework/core/Failure.h"
#include "framework/text/CClipboard.h"
#include "framework/text/StyleTextTasks.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/scrap/Scrap.h"

DEFINE_CLASS_INFO(CStyleText, CEditText)

bool StyleScrapFits(const void* scrap, int32_t size, int32_t textLength) {
    if (scrap == nullptr || size < 2) return false;
    const auto* bytes = static_cast<const unsigned char*>(scrap);
    int16_t count;
    std::memcpy(&count, bytes, 2);
    // The size must cover every run before the loop reads one: with 20-byte runs after the 2-byte
    // count, two runs need 42 bytes.
    if (count < 0 || StScrpSize(count) > size) return false;
    int32_t previous = -1;
    for (int16_t i = 0; i < count; ++i) {
        int32_t start;
        // Runs start at bytes 2, 22, 42 and so on, which need not be aligned for a long, so the
        // value is copied out.
        std::memcpy(&start, bytes + 2 + 20 * i, 4);
        // For 10 bytes of text, starts 0, 4, 9 pass; 0, 4, 4 fails for the repeat and 0, 10 for
        // lying past the text. An empty text may have just one run, at 0.
        if (start < 0 || start <= previous || (start >= textLength && !(start == 0 && textLength == 0))) return false;
        previous = start;
    }
    return true;
}

void CStyleText::IStyleText(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                            int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing,
                            int16_t aLineWidth) {
    IEditText(anEnclosure, aSupervisor, aWidth, aHeight, aHEncl, aVEncl, aHSizing, aVSizing, aLineWidth);
    IStyleTextX();
}

void CStyleText::IViewTemp(CView* anEnclosure, CBureaucrat* aSupervisor, Ptr viewData) {
    CEditText::IViewTemp(anEnclosure, aSupervisor, viewData);
    IStyleTextX();
}

// A styled pane never shows whole lines only: its lines are as high as their runs.
void CStyleText::IStyleTextX() {
    fixedLineHeights = false;
    // Lines of different heights give no common unit to scroll by, so the panorama counts in units
    // of 1.
    SetScales(1, 1);
    SetWholeLines(false);
    AdjustBounds();
}

void CStyleText::MakeMacTE() {
    LongRect interior;
    GetInterior(&interior);
    Rect r;
    LongToQDRect(&interior, &r);
    const Boolean was = SetAllocation(true);
    macTE = TEStyleNew(&r, &r);
    // The former allocation setting goes back before FailNIL, which may leave this method.
    SetAllocation(was);
    FailNIL(macTE);
}

void CStyleText::SetScrollPane(PanoramaScroller* aScrollPane) {
    CPanorama::SetScrollPane(aScrollPane);
    // The scroll pane is the only kind of scroller.
    if (aScrollPane != nullptr) static_cast<CScrollPane*>(aScrollPane)->SetSteps(10, GetDefFontSize());
}

// --- Styles ----------------------------------------------------------------------------------------------------

void CStyleText::InsertWithStyles(Ptr text, int32_t length, StScrpHandle styles) {
    // TEStyleInsert adds text without replacing the selection, so no selected bytes are deducted:
    // 31,990 held plus 20 inserted fails even with 15 selected.
    CheckInsertion(length, false);
    Prepare();
    if (styles != nullptr && !StyleScrapFits(*styles, GetHandleSize(reinterpret_cast<Handle>(styles)), length))
        styles = nullptr;   // runs that do not fit the text: the text goes in plain
    TEStyleInsert(text, length, styles, macTE);
    AdjustBounds();
}

StScrpHandle CStyleText::GetTheStyleScrap() {
    const TEPtr te = *macTE;
    // A trial block of the scrap's size, 62 bytes for three runs, makes a memory shortage fail
    // here, before TextEdit is asked to build the real one.
    Handle room = NewHandleCanFail(TENumStyles(te->selStart, te->selEnd, macTE) * 20 + 2);
    FailNIL(room);
    DisposeHandle(room);
    StScrpHandle scrap = TEGetStyleScrapHandle(macTE);
    FailNIL(scrap);
    return scrap;
}

void CStyleText::SetTheStyleScrap(int32_t start, int32_t end, StScrpHandle styles, Boolean redraw) {
    Prepare();
    TEUseStyleScrap(start, end, styles, redraw, macTE);
    // New runs can change widths and heights, so the line breaks are recalculated before the
    // bounds are measured.
    TECalText(macTE);
    AdjustBounds();
}

void CStyleText::SetStyle(int16_t mode, TextStyle* style, Boolean redraw) {
    Prepare();
    TESetStyle(mode, style, redraw, macTE);
    TECalText(macTE);
    // The override ignores this argument and sets 50 again; it is called for the aperture and
    // bounds it recalculates.
    SetSpacingCmd(spacingCmd);
    SetWholeLines(wholeLines);
    AdjustBounds();
}

void CStyleText::SetFontNumber(int16_t font) {
    TextStyle style{};
    style.tsFont = font;
    SetStyle(doFont, &style, true);
}

void CStyleText::SetFontSize(int16_t size) {
    TextStyle style{};
    style.tsSize = size;
    SetStyle(doSize, &style, true);
}

void CStyleText::SetFontStyle(int16_t face) {
    TextStyle style{};
    style.tsFace = static_cast<Style>(face);
    // Toggling with an empty face would change nothing, so 0 sets plain text outright. Any other
    // face is toggled: bold applied to a selection that is all bold removes it.
    SetStyle(face == 0 ? int16_t{doFace} : static_cast<int16_t>(doFace | doToggle), &style, true);
}

// Styled text takes its line heights from its runs: single spacing always.
void CStyleText::SetSpacingCmd(int32_t) {
    spacingCmd = 50;
    SetWholeLines(wholeLines);
    CalcAperture();
    AdjustBounds();
}

// --- Edit commands ---------------------------------------------------------------------------------------------

void CStyleText::PerformEditCommand(int32_t theCommand) {
    Prepare();
    switch (theCommand) {
    case 18:
    case 19:
        // A styled record puts both its text and its runs ('styl') on the scrap.
        if (gClipboard != nullptr) gClipboard->EmptyGlobalScrap();
        if (theCommand == 18)
            TECut(macTE);
        else
            TECopy(macTE);
        if (gClipboard != nullptr) gClipboard->UpdateDisplay();
        break;
    case 20: {
        // Paste replaces the selection, so its bytes are deducted. A failure here comes before
        // anything is deleted.
        CheckInsertion(ClipboardTextSize(), true);
        Handle text = NewHandle(0);
        FailNIL(text);
        int32_t offset = 0;
        // A negative length is an error, such as no text on the scrap; the selection then stays as
        // it was.
        const int32_t length = GetScrap(text, 'TEXT', &offset);
        if (length < 0) {
            DisposeHandle(text);
            break;
        }
        // Runs from the scrap are in its byte order and are used only when they fit.
        Handle runs = NewHandle(0);
        StScrpHandle styles = nullptr;
        if (runs != nullptr) {
            const int32_t size = GetScrap(runs, 'styl', &offset);
            // The byte order is settled first, because StyleScrapFits reads the count and starts
            // as native numbers. If either step fails, or there was no memory for the runs, the
            // text is pasted plain.
            if (size > 0 && StyleScrapByteOrder(false, *runs, size) && StyleScrapFits(*runs, size, length))
                styles = reinterpret_cast<StScrpHandle>(runs);
        }
        // The selection goes only once the text is in hand, and it must go explicitly because
        // TEStyleInsert does not replace it.
        TEDelete(macTE);
        HLock(text);
        TEStyleInsert(*text, length, styles, macTE);
        DisposeHandle(text);
        if (runs != nullptr) DisposeHandle(runs);
        break;
    }
    case 21:
        TEDelete(macTE);
        break;
    default:
        break;
    }
    AdjustBounds();
    ScrollToSelection();
}

CTask* CStyleText::MakeEditTask(int32_t theCommand) {
    CStyleTEEditTask* task = nullptr;
    TRY {
        task = new CStyleTEEditTask;
        task->IStyleTEEditTask(this, theCommand, cFirstTaskIndex);
    } CATCH {
        __ForgetObject(task);
    } ENDTRY
    return task;
}

// Style task names start five after the edit task names: a first index of 10 gives 15 here, while
// an index below 1 stays 0.
CTask* CStyleText::MakeStyleTask(int32_t theCommand) {
    CStyleTEStyleTask* task = nullptr;
    TRY {
        task = new CStyleTEStyleTask;
        task->IStyleTEStyleTask(this, theCommand, cFirstTaskIndex < 1 ? 0 : static_cast<int16_t>(cFirstTaskIndex + 5));
    } CATCH {
        __ForgetObject(task);
    } ENDTRY
    return task;
}
