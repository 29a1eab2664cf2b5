// shell/printing/CNoWarningPrinter.h
#pragma once
// The program's base printer: it shows no alert when the Printing Manager cannot be
// opened, keeps the page geometry and the page range of the current job, and runs the
// print loop over a page range, asking the document for each page.
#include "framework/printing/CPrinter.h"

// The page range of a print record outside a job.
constexpr int16_t kJobFirstPage = 1;
constexpr int16_t kJobLastPage = 9999;
// The user's cancel, which is never reported.
constexpr OSErr kPrintCancelled = 128;
// The Printing Manager's general call that leaves the fast text-only mode.
constexpr int16_t kNoDraftBitsOp = 7;
// "The page has no room": page setup gave a page without width or height.
constexpr int16_t kEmptyPageMessage = 205;

class CNoWarningPrinter : public CPrinter {
    DECLARE_CLASS_INFO(CNoWarningPrinter)
public:
    Boolean INoWarningPrinter(CDocument* aDocument, THPrint aPrintRecord);

    Boolean OpenPrintMgr(Boolean checkError) override;
    void GetPageInfo(Rect* paperRect, Rect* pageRect, int16_t* hRes, int16_t* vRes) override;
    Boolean DoPageSetup() override;
    void DoPrint() override;
    void PrintPageRange(int16_t first, int16_t last) override;
    // Called at the start and at the end of every print loop.
    virtual void ghostWindow();
    virtual void killGhost();
    // The page geometry straight from the print record's page rectangle.
    virtual void UpdateWidthAndHeight();
    // True while a job that prints several documents keeps one print document open for
    // all of them: the loop then prints into the open one and leaves it open.
    virtual Boolean KeepsPrintDocument();

    int32_t pageTop;
    int32_t pageBottom;
    int32_t pageWidth;
    int32_t pageHeight;
    int32_t firstPage;
    int32_t lastPage;
    // Set by a document's pagination when the job has nothing to print; cleared at the
    // start of every job so that one empty job does not refuse all later ones.
    Boolean nothingToPrint;

private:
    void SetGeometry(const Rect& pageRect);
    void FinishJob();
};
