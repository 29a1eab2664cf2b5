// shell/documents/CTextPane.cpp
#include "shell/documents/CTextPane.h"

#include <algorithm>

#include "shell/Preferences.h"
#include "shell/printing/CDocHdFt.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Shows, edits and prints the text of a text window on top of CFastEditUndo. Paper and screen
// share Draw: PrintPage scrolls to the page's first line, moves the origin below the header and
// draws, while the printing flag keeps the white background to the screen. Pagination and
// PrintPage must both take their line count from LinesPerPage, or lines would be lost or repeated
// between pages.
DEFINE_CLASS_INFO(CTextPane, CFastEditUndo)

namespace {
constexpr unsigned char kCharEnter = 3, kCharReturn = 13;
constexpr Byte kKeyReturn = 0x24;
// Lines as long as this scroll sideways into view.
constexpr int16_t kTextLineWidth = 2000;
}  // namespace

void CTextPane::ITextPane(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t hPos, int16_t vPos,
                                int16_t aWidth, int16_t aHeight, FastEditOwner* anOwner) {
    IFastEditUndo(anEnclosure, aSupervisor, aWidth, aHeight, hPos, vPos, sizELASTIC, sizELASTIC, kTextLineWidth, anOwner, 0);
    if (prefs != nullptr) {
        const int16_t font = PrefsInt16(prefsfield::kTextFont);
        const int16_t size = PrefsInt16(prefsfield::kTextSize);
        // A preference of zero or less leaves the editor's own font or size.
        if (font > 0) SetFontNumber(font);
        if (size > 0) SetFontSize(size);
    }
}

void CTextPane::UpdateDisplay() {
    Prepare();
    SelectStart();
    ScrollToSelection();
}

int32_t CTextPane::LinesPerPage(int16_t pageHeight) {
    // With bands of 50 and lines of 12, a page of 700 holds (700 - 100) / 12 = 50 lines.
    return std::max<int32_t>(1, (pageHeight - 2 * kHeaderHeight) / std::max<int16_t>(LineHeight(), 1));
}

void CTextPane::PrintPage(int16_t pageNum, int16_t pageWidth, int16_t pageHeight, PrinterPages*) {
    const int32_t perPage = LinesPerPage(pageHeight);
    const int32_t first = (pageNum - 1) * perPage;
    if (first >= numLines) return;
    // Scrolling brings the scroll pane's bars up to date in the window: the page's port is
    // made current again after it.
    GrafPtr pagePort;
    GetPort(&pagePort);
    const LongPt top{first, 0};
    ScrollTo(&top, false);
    MacSetPort(pagePort);
    ForceNextPrepare();
    Prepare();
    // The pane's top goes just under the header band.
    GrafPtr port;
    GetPort(&port);
    SetOrigin(port->portRect.left, static_cast<int16_t>(port->portRect.top - kHeaderHeight));
    // Clipping to whole lines keeps the next page's first line from showing at the bottom.
    Rect page{0, 0, static_cast<int16_t>(perPage * LineHeight()), pageWidth};
    ClipRect(&page);
    Draw(&page);
    // Origin and clipping were changed for the page, so the next Prepare must not rely on the last
    // one.
    ForceNextPrepare();
}

void CTextPane::DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) {
    if (theChar == kCharEnter) {
        theChar = kCharReturn;
        keyCode = kKeyReturn;
    }
    CFastEditUndo::DoKeyDown(theChar, keyCode, macEvent);
}

void CTextPane::DoCommand(int32_t theCommand) {
    if (!DoFindCommand(theCommand)) CFastEditUndo::DoCommand(theCommand);
}

void CTextPane::UpdateMenus() {
    CFastEditUndo::UpdateMenus();
    EnableFindCommands();
}

void CTextPane::Prepare() {
    CFastEditUndo::Prepare();
    if (!printing) BackColor(whiteColor);
}

void CTextPane::Draw(Rect* area) {
    if (!printing) BackColor(whiteColor);
    CFastEditUndo::Draw(area);
}
