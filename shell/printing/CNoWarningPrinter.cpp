// shell/printing/CNoWarningPrinter.cpp
#include "shell/printing/CNoWarningPrinter.h"

#include "framework/core/Failure.h"
#include "framework/docs/CDocument.h"
#include "framework/views/CPane.h"
#include "shell/ErrorAlert.h"
#include "shell/printing/CDocHdFt.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"

// Runs print jobs and keeps the page geometry in step with the print record. DoPrint gets a page
// range from the job dialog and hands it to PrintPageRange, which prepares the document, opens the
// print document, has the pages drawn and then tells the document that printing is done. A
// subclass whose KeepsPrintDocument answers true leaves docOpen and printPort set, and the next
// range continues in the same print document.
DEFINE_CLASS_INFO(CNoWarningPrinter, CPrinter)

Boolean CNoWarningPrinter::INoWarningPrinter(CDocument* aDocument, THPrint aPrintRecord) {
    const Boolean answer = IPrinter(aDocument, aPrintRecord);
    SetPrintDir(kPrintAcrossFirst);
    Rect paper, page;
    int16_t hRes = 0, vRes = 0;
    // Called for its side effect: the override below stores the page geometry, and the local
    // rectangles are dropped.
    GetPageInfo(&paper, &page, &hRes, &vRes);
    if (aPrintRecord != nullptr) ASI_ReleasePrinter();
    return answer;
}

Boolean CNoWarningPrinter::OpenPrintMgr(Boolean checkError) {
    // PrOpen can make the printer's resource file the current one, so the present one is noted
    // first.
    savedResFile = CurResFile();
    printMgrOpen = true;
    PrOpen();
    // Without memory for the block the general call is left out and the opening goes on.
    if (Handle block = NewHandleClear(sizeof(TGnlData))) {
        reinterpret_cast<TGnlData*>(*block)->iOpCode = kNoDraftBitsOp;
        PrGeneral(block);
        DisposeHandle(block);
    }
    // With checkError false the answer is true whatever PrOpen reported.
    return !(checkError && PrError() != noErr);
}

void CNoWarningPrinter::SetGeometry(const Rect& pageRect) {
    pageTop = pageRect.top;
    pageBottom = pageRect.bottom;
    pageWidth = pageRect.right - pageRect.left;
    pageHeight = pageRect.bottom - pageRect.top;
}

void CNoWarningPrinter::GetPageInfo(Rect* paperRect, Rect* pageRect, int16_t* hRes, int16_t* vRes) {
    CPrinter::GetPageInfo(paperRect, pageRect, hRes, vRes);
    SetGeometry(*pageRect);
}

void CNoWarningPrinter::UpdateWidthAndHeight() {
    if (printRecord != nullptr) SetGeometry((**printRecord).prInfo.rPage);
}

Boolean CNoWarningPrinter::DoPageSetup() {
    const Boolean confirmed = CPrinter::DoPageSetup();
    if (confirmed) {
        Rect paper, page;
        int16_t hRes = 0, vRes = 0;
        GetPageInfo(&paper, &page, &hRes, &vRes);
        // Only a message: the new setup stays in force and the answer is still true.
        if (pageWidth < 1 || pageHeight < 1) error(kEmptyPageMessage, nullptr, false);
        if (document != nullptr && document->mainPane != nullptr) document->mainPane->Refresh();
    }
    return confirmed;
}

void CNoWarningPrinter::DoPrint() {
    InitCursor();
    THPrint record = GetPrintRecord();
    if (record == nullptr) return;
    Boolean confirmed = false;
    TRY {
        if (OpenPrintMgr(true)) {
            confirmed = PrJobDialog(record);
            // Turns an error of the dialog into a failure, so that the CATCH closes the Printing
            // Manager and resets the range.
            FailOSErr(PrError());
        }
    } CATCH {
        ClosePrintMgr();
        (**record).prJob.iFstPage = kJobFirstPage;
        (**record).prJob.iLstPage = kJobLastPage;
    } ENDTRY
    firstPage = (**record).prJob.iFstPage;
    // Kept apart from the record, whose range is reset after the job. Documents with their own
    // page numbers compare them with these two fields.
    lastPage = (**record).prJob.iLstPage;
    // Closed before printing because PrintPageRange opens the Printing Manager itself.
    ClosePrintMgr();
    if (confirmed) {
        // A failure passes on from ENDTRY, as there is no NO_PROPAGATE, so the CATCH has to reset
        // the range itself. The same lines at the end serve the normal path.
        TRY {
            PrintPageRange((**record).prJob.iFstPage, (**record).prJob.iLstPage);
        } CATCH {
            (**record).prJob.iFstPage = kJobFirstPage;
            (**record).prJob.iLstPage = kJobLastPage;
        } ENDTRY
    }
    (**record).prJob.iFstPage = kJobFirstPage;
    (**record).prJob.iLstPage = kJobLastPage;
}

void CNoWarningPrinter::ghostWindow() {}
Boolean CNoWarningPrinter::KeepsPrintDocument() { return false; }
void CNoWarningPrinter::killGhost() {}

void CNoWarningPrinter::FinishJob() {
    ClosePrintMgr();
    document->DonePrinting();
    killGhost();
}

// The document gets first and last by address in AboutToPrint, so it can change the range before
// the loop uses it.
void CNoWarningPrinter::PrintPageRange(int16_t first, int16_t last) {
    if (document == nullptr) Failure(kSilentCancel, 0);
    nothingToPrint = false;
    // A job begun and ended here leaves the port it began in current (the printing port
    // is gone); one kept open for more ranges is ended by its owner.
    GrafPtr startPort = nullptr;
    GetPort(&startPort);
    // Read before the loop, which changes both docOpen and printPort.
    const Boolean continuesAJob = docOpen && printPort != nullptr;
    TRY {
        document->AboutToPrint(&first, &last);
        ghostWindow();
        THPrint record = GetPrintRecord();
        FailNIL(record);
        if (OpenPrintMgr(true) && PrValidate(record)) ResetPagination();
        ClosePrintMgr();
        if (!HavePagination()) document->Paginate();
        if (!HavePagination() || nothingToPrint) {
            // Reached before PrOpenDoc, so a range with nothing to print starts no print document.
            FinishJob();
            if (!continuesAJob) MacSetPort(startPort);
            return;
        }
        OSErr jobError = noErr;
        if (OpenPrintMgr(true)) {
            // The platform numbers the pages the loop produces from 1.
            (**record).prJob.iFstPage = 1;
            (**record).prJob.iLstPage = static_cast<int16_t>(last - first + 1);
            // A print document left open by an earlier range is continued, since PrOpenDoc would
            // begin a new one.
            if (!docOpen || printPort == nullptr) {
                docOpen = true;
                printPort = PrOpenDoc(record, nullptr, nullptr);
            }
            auto* withBands = member(document, CDocHdFt) ? static_cast<CDocHdFt*>(document) : nullptr;
            auto printOne = [&](int16_t page) {
                pageOpen = true;
                PrOpenPage(printPort, nullptr);
                // Drawing is skipped when the page could not be opened, but PrClosePage still
                // follows to balance PrOpenPage.
                if (PrError() == noErr) document->PrintPageOfDoc(page);
                pageOpen = false;
                PrClosePage(printPort);
            };
            // A page that would show only its header and footer is left out, unless the
            // range has no other page to give.
            int16_t firstLeftOut = 0;
            bool printedOne = false;
            // The document is asked for its own numbers: a range of 3 to 5 asks for 3, 4 and 5,
            // while the record says 1 to 3. The second test ends the loop when last is 32767 and
            // page wraps round to a negative number.
            for (int16_t page = first; page <= last && page >= first; ++page) {
                // After an error the remaining pages are passed over without being opened.
                if (PrError() != noErr) continue;
                if (withBands != nullptr && withBands->PageShowsNothing(page)) {
                    if (firstLeftOut == 0) firstLeftOut = page;
                    continue;
                }
                printOne(page);
                printedOne = true;
            }
            // If pages 2 and 3 are the range and both show nothing, page 2 is printed with its
            // header and footer, so the job still has a page.
            if (!printedOne && firstLeftOut != 0 && PrError() == noErr) printOne(firstLeftOut);
            if (!KeepsPrintDocument()) {
                docOpen = false;
                PrCloseDoc(printPort);
                printPort = nullptr;
                // A spooled job is so far only in its spool file. PrPicFile prints that file, and
                // can do so only after PrCloseDoc.
                if ((**record).prJob.bJDocLoop == bSpoolLoop && PrError() == noErr)
                    PrPicFile(record, nullptr, nullptr, nullptr, nullptr);
                if (!continuesAJob) MacSetPort(startPort);
            }
            // Noted before the Printing Manager is closed and set again afterwards, so the caller
            // can still read the job's result from PrError.
            jobError = PrError();
            if (jobError != noErr && jobError != kPrintCancelled) FailOSErr(jobError);
        } else {
            jobError = PrError();
        }
        ClosePrintMgr();
        PrSetError(jobError);
        document->DonePrinting();
        killGhost();
    } CATCH {
        FinishJob();
        if (!continuesAJob) MacSetPort(startPort);
    } ENDTRY
}
