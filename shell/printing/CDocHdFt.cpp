// shell/printing/CDocHdFt.cpp
#include "shell/printing/CDocHdFt.h"

#include <algorithm>
#include <cstring>

#include "framework/core/Failure.h"
#include "framework/core/StandardCommands.h"
#include "framework/menus/CBartender.h"
#include "framework/text/CEditText.h"
#include "shell/ErrorState.h"
#include "shell/Preferences.h"
#include "shell/host/SystemColors.h"
#include "shell/printing/CKorvanPrinter.h"
#include "shell/printing/PrintingSeam.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/textedit/TextEdit.h"
#include "toolbox/utilities/NumberStrings.h"

// Prints a document page by page between a header and a footer that ends in a page label. Around a
// job the printer calls AboutToPrint and DonePrinting, and in between Paginate, if there is no
// pagination yet, and PrintPageOfDoc for the pages. updateFooter completes footerText before the
// first page, and each page adds its label to a copy of it. The printer may be borrowed or the
// document's own, and ownsPrinter tells Dispose which.
DEFINE_CLASS_INFO(CDocHdFt, CDocument)

namespace {

// Appends to a Pascal string and cuts what does not fit, so the length byte cannot wrap. With 250
// bytes in place and 10 to add, room is 5 and five bytes are copied.
void AppendPString(Str255 to, const unsigned char* text, size_t length) {
    const size_t room = 255 - to[0];
    const size_t n = std::min(room, length);
    std::memcpy(to + 1 + to[0], text, n);
    to[0] = static_cast<unsigned char>(to[0] + n);
}

// Answers null for a printer of another class, such as CTextPrinter, so callers test the result
// before they use the job name or the page counter.
CKorvanPrinter* ProgramPrinter(CPrinter* printer) {
    return member(printer, CKorvanPrinter) ? static_cast<CKorvanPrinter*>(printer) : nullptr;
}

// The page size of a document is 16-bit; the printer keeps it in 32 bits.
void TakePrinterPageSize(CPrinter* printer, int16_t* width, int16_t* height) {
    // Other printers keep no page size of their own, so it is worked out from the print record.
    // Without a record, width and height stay as they were.
    if (!member(printer, CNoWarningPrinter)) {
        THPrint record = printer->GetPrintRecord();
        if (record == nullptr) return;
        *width = static_cast<int16_t>((**record).prInfo.rPage.right - (**record).prInfo.rPage.left);
        *height = static_cast<int16_t>((**record).prInfo.rPage.bottom - (**record).prInfo.rPage.top);
        return;
    }
    auto* p = static_cast<CNoWarningPrinter*>(printer);
    *width = static_cast<int16_t>(p->pageWidth);
    *height = static_cast<int16_t>(p->pageHeight);
}

}  // namespace

Boolean PrintHeaders() {
    if (prefs == nullptr) return true;
    return (PrefsByte(prefsfield::kFlags6) & kNoPrintHeaderBit) == 0;
}

void CDocHdFt::IDocHdFt(CDirectorOwner* aSupervisor, Boolean printable) {
    IDirector(aSupervisor);
    itsHeader = nullptr;
    itsFooter = nullptr;
    footerText[0] = 0;
    mainPane = nullptr;
    file = nullptr;
    lastTask = nullptr;
    undone = false;
    dirty = false;
    useOwnPageNumbers = false;
    TRY {
        if (printable) {
            // Virtual, so a subclass can make a printer of its own at this point. A borrowed one
            // is null when no model document is active.
            MakePrinter();
            if (printer != nullptr) TakePrinterPageSize(printer, &pageWidth, &pageHeight);
        } else {
            printer = nullptr;
        }
    } CATCH {
        // A document is made without a printer rather than not at all.
        printer = nullptr;
        ownsPrinter = false;
        NO_PROPAGATE;
    } ENDTRY
}

void CDocHdFt::MakePrinter() {
    printer = TheDocumentsForPrinting().ActiveModelPrinter();
    ownsPrinter = false;
}

void CDocHdFt::Dispose() {
    // Must come before CDocument::Dispose, which would otherwise free the active model's printer
    // along with this document.
    if (!ownsPrinter) printer = nullptr;
    __ForgetObject(itsHeader);
    __ForgetObject(itsFooter);
    CDocument::Dispose();
}

void CDocHdFt::DoCommand(int32_t theCommand) {
    if ((theCommand == cmdPageSetup || theCommand == cmdPrint) && supervisor != nullptr) {
        supervisor->DoCommand(theCommand);
        return;
    }
    CDocument::DoCommand(theCommand);
}

void CDocHdFt::UpdateMenus() {
    CDocument::UpdateMenus();
    Str255 text;
    CKorvanPrinter* programPrinter = ProgramPrinter(printer);
    // The front window's kind is used directly as the item number in the string list.
    GetIndString(text, kPrintItemList, programPrinter != nullptr ? programPrinter->who() : kPlainPrintItem);
    // GetIndString gives an empty string for an item the list lacks, and the command then keeps
    // the text it has.
    if (text[0] > 0) gBartender->SetCmdText(cmdPrint, text);
    gBartender->EnableCmd(cmdPrint);
    gBartender->EnableCmd(cmdPageSetup);
}

int16_t CDocHdFt::PageCount() { return CDocument::PageCount(); }

void CDocHdFt::Paginate() {
    if (printer == nullptr) return;
    // Taken again here because page setup may have changed the size since the document was made.
    TakePrinterPageSize(printer, &pageWidth, &pageHeight);
    if (mainPane != nullptr) mainPane->Paginate(printer, pageWidth, pageHeight);
    else printer->ResetPagination();
}

void CDocHdFt::MakeHeaderAndFooter(CView* enclosure) {
    CEditText** panes[] = {&itsHeader, &itsFooter};
    for (CEditText** pane : panes) {
        // Frees the pane of an earlier call, so that calling this again replaces the panes instead
        // of adding to them.
        __ForgetObject(*pane);
        auto* text = new CEditText;
        text->IEditText(enclosure, this, kHeaderWidth, kHeaderHeight, 0, 0, sizFIXEDLEFT, sizFIXEDTOP, -1);
        text->SetFontNumber(0);
        text->SetFontSize(12);
        text->SetAlignment(teCenter);
        text->Hide();
        *pane = text;
    }
    itsHeader->SetFontStyle(bold | underline);
    itsFooter->SetFontStyle(bold);
}

void CDocHdFt::AboutToPrint(int16_t* firstPage, int16_t* lastPage) {
    BackColor(whiteColor);
    gPrinting = true;
    updateFooter();
    CDocument::AboutToPrint(firstPage, lastPage);
    if (itsHeader != nullptr) itsHeader->AboutToPrint(firstPage, lastPage);
    if (itsFooter != nullptr) itsFooter->AboutToPrint(firstPage, lastPage);
    // A print that spans pages must start from its beginning in every job, not where the last one
    // stopped.
    std::fill(std::begin(printState), std::end(printState), int16_t{0});
}

// Safe to repeat for each job: a program printer's job name replaces the whole text, and a text
// that already has its separator is left alone.
void CDocHdFt::updateFooter() {
    if (printer == nullptr) return;
    if (CKorvanPrinter* programPrinter = ProgramPrinter(printer))
        std::memcpy(footerText, programPrinter->printName, programPrinter->printName[0] + 1u);
    const size_t n = footerText[0];
    const size_t sepLength = kFooterSeparator[0];
    // Compares the last bytes of the text with the separator. For "Name - ", n is 7 and sepLength
    // 3, so bytes 5 to 7 are compared and match.
    const bool endsWithSeparator =
        n >= sepLength && std::memcmp(footerText + 1 + n - sepLength, kFooterSeparator + 1, sepLength) == 0;
    const bool endsWithDash = n > 0 && footerText[n] == '-';
    if (!endsWithSeparator && !endsWithDash) AppendPString(footerText, kFooterSeparator + 1, sepLength);
    if (itsFooter != nullptr) itsFooter->SetTextPtr(footerText + 1, footerText[0]);
}

// The band is a page of its own, so its page 1 is printed whatever page of the document is under
// way.
void CDocHdFt::PrintBand(CEditText* pane) {
    BackColor(whiteColor);
    ForeColor(blackColor);
    pane->SetFontNumber(0);
    pane->SetFontSize(12);
    pane->SetFontStyle(bold);
    pane->SetTextMode(srcCopy);
    pane->PrintPage(1, pageWidth, pageHeight, printer);
}

void CDocHdFt::PrintPageOfDoc(int16_t pageNum) {
    BackColor(whiteColor);
    int32_t shown = pageNum;
    if (CKorvanPrinter* programPrinter = ProgramPrinter(printer)) {
        if (!useOwnPageNumbers) shown = programPrinter->pageCounter;
        // Counts the page after its label is taken: a counter of 3 labels this page 3 and stands
        // at 4 for the next. It also moves on for a page left blank by the range test below, which
        // the print loop has already opened.
        ++programPrinter->pageCounter;
        // A document numbering its own pages prints only those of the chosen range.
        if (useOwnPageNumbers && (shown < programPrinter->firstPage || shown > programPrinter->lastPage)) return;
    }
    Str255 number;
    NumToString(shown, number);
    const Boolean headers = PrintHeaders();
    if (headers) {
        if (itsHeader != nullptr) itsHeader->Place(0, 0, false);
        if (itsFooter != nullptr) {
            // Puts the footer flush with the bottom edge: on a page 730 high its top is at 714.
            itsFooter->Place(0, pageHeight - kHeaderHeight, false);
            Str255 line;
            // The label goes on a copy, so footerText stays without a number and the next page
            // does not add to this one's label.
            std::memcpy(line, footerText, footerText[0] + 1u);
            AppendPString(line, number + 1, number[0]);
            itsFooter->SetTextPtr(line + 1, line[0]);
        }
        if (itsHeader != nullptr) PrintBand(itsHeader);
    }
    PrintRestOfPage(pageNum);
    if (headers && itsFooter != nullptr) PrintBand(itsFooter);
}

Boolean CDocHdFt::PageShowsNothing(int16_t) { return false; }

void CDocHdFt::PrintRestOfPage(int16_t pageNum) {
    BackColor(whiteColor);
    if (mainPane != nullptr) mainPane->PrintPage(pageNum, pageWidth, pageHeight, printer);
}

// Undoes the white background and the printing flag of AboutToPrint. The printer calls it after
// failed and empty jobs too, so neither outlasts a job.
void CDocHdFt::DonePrinting() {
    SetBackgroundToWindowsSystemColor(3);
    gPrinting = false;
    if (itsHeader != nullptr) itsHeader->DonePrinting();
    if (mainPane != nullptr) mainPane->DonePrinting();
    if (itsFooter != nullptr) itsFooter->DonePrinting();
}
