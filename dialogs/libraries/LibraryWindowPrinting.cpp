// dialogs/libraries/LibraryWindowPrinting.cpp
// Printing a library window on its own printer: under the page header, the status line
// and then the block types' rows, as many whole rows on a page as fit.
#include <algorithm>
#include <cstring>

#include "dialogs/libraries/CVocabListDoc.h"
#include "dialogs/libraries/CVocabSelector.h"
#include "framework/controls/CScrollPane.h"
#include "framework/core/PStrings.h"
#include "framework/core/StandardCommands.h"
#include "framework/menus/CBartender.h"
#include "framework/text/CEditText.h"
#include "framework/text/CStaticText.h"
#include "framework/windows/CWindow.h"
#include "model/libraries/CLibrary.h"
#include "shell/printing/CTextPrinter.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/text/TextUtils.h"

namespace {

// Room the page header takes above the status line and the list while printing.
constexpr int16_t kStatusDrop = 16;
constexpr int16_t kListDrop = 20;
// Of each page, what the header, the status line and the footer keep from the rows.
constexpr int16_t kPageReserve = 52;
// The header's label before the library's name.
constexpr int16_t kHeaderTexts = 500;
constexpr int16_t kHeaderLabel = 4;
constexpr int16_t kPrintLibraryItem = 11;

int16_t RowsPerPage(int16_t pageHeight) {
    return static_cast<int16_t>(std::max(1, (pageHeight - kPageReserve) / kVocabRowHeight));
}

}  // namespace

// --- The window ---------------------------------------------------------------------------

void CVocabListDoc::MakePrinter() {
    auto* p = new CTextPrinter;
    p->ITextPrinter(this, nullptr);
    printer = p;
    ownsPrinter = true;
}

void CVocabListDoc::SetPrintHeader() {
    MakeHeaderAndFooter(window);
    Str255 header;
    GetIndString(header, kHeaderTexts, kHeaderLabel);
    ConcatPStrings(header, itsLibrary->fileName);
    itsHeader->SetTextPtr(header + 1, header[0]);
    CopyPString(itsLibrary->fileName, footerText);
    ConcatPStrings(footerText, kFooterSeparator);
}

void CVocabListDoc::AboutToPrint(int16_t* firstPage, int16_t* lastPage) {
    // Below the page header: the status line 16 pixels down, the list 20.
    itsStatusText->printing = true;
    itsStatusText->Offset(0, kStatusDrop, false);
    itsScrollPane->Offset(0, kListDrop, false);
    CDocHdFt::AboutToPrint(firstPage, lastPage);
}

void CVocabListDoc::Paginate() {
    CDocHdFt::Paginate();
    if (itsSelector->numItems == 0)
        if (auto* p = dynamic_cast<CNoWarningPrinter*>(printer)) p->nothingToPrint = true;
}

void CVocabListDoc::PrintRestOfPage(int16_t pageNum) {
    BackColor(whiteColor);
    ForeColor(blackColor);
    itsStatusText->PrintPage(1, pageWidth, pageHeight, printer);
    itsSelector->PrintPage(pageNum, pageWidth, pageHeight, printer);
}

void CVocabListDoc::DonePrinting() {
    itsStatusText->Offset(0, -kStatusDrop, false);
    itsScrollPane->Offset(0, -kListDrop, false);
    itsStatusText->printing = false;
    CDocHdFt::DonePrinting();
}

void CVocabListDoc::UpdatePrintItem() {
    Str255 text;
    GetIndString(text, kPrintItemList, kPrintLibraryItem);
    if (text[0] > 0) gBartender->SetCmdText(cmdPrint, text);
}

// --- The list -----------------------------------------------------------------------------

void CVocabSelector::Paginate(PrinterPages* printer, int16_t, int16_t pageHeight) {
    const int32_t listHeight = static_cast<int32_t>(numItems) * kVocabRowHeight;
    const int32_t pages = (listHeight + kListDrop) / std::max(1, pageHeight - kPageReserve) + 1;
    printer->SetStrips(1, static_cast<int16_t>(std::min<int32_t>(pages, 9999)));
}

void CVocabSelector::PrintPage(int16_t pageNum, int16_t pageWidth, int16_t pageHeight, PrinterPages*) {
    // Whole rows only: what is left below the last row that fits starts the next page.
    const int16_t perPage = RowsPerPage(pageHeight);
    const int32_t first = static_cast<int32_t>(pageNum - 1) * perPage + 1;
    // The list's place on the page is its scroll pane's in the window.
    const int16_t top = enclosure != nullptr ? static_cast<int16_t>(static_cast<CPane*>(enclosure)->vertEncl) : 0;
    SetOrigin(0, 0);
    const Rect page{top, 0, static_cast<int16_t>(top + perPage * kVocabRowHeight), pageWidth};
    ClipRect(&page);
    BackColor(whiteColor);
    for (int32_t row = first; row < first + perPage && row <= numItems; ++row) {
        const int16_t rowTop = static_cast<int16_t>(top + (row - first) * kVocabRowHeight);
        Rect cell{rowTop, 0, static_cast<int16_t>(rowTop + kVocabRowHeight), pageWidth};
        DrawItem(static_cast<int16_t>(row), &cell);
    }
    // The next pane that draws sets its own origin and clip again.
    ForceNextPrepare();
}
