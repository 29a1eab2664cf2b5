// plot/window/CPlotPrinter.cpp
#include "plot/window/CPlotPrinter.h"

#include "plot/window/CPlotBox.h"
#include "toolbox/printing/PrintDialogs.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Prints the pages of a plot window through its box, between AboutToPrint and DonePrinting.
// PrintAll answers the job dialog in advance, runs DoPrint and reads the result from failed, which
// PrintPageRange sets.
DEFINE_CLASS_INFO(CPlotPrinter, CPrinter)

void CPlotPrinter::IPlotPrinter(CPlotBox* aBox) {
    IPrinter(aBox, nullptr);
    box = aBox;
    failed = false;
}

void CPlotPrinter::PrintPageRange(int16_t firstPage, int16_t lastPage) {
    // Counts as failed until the document is closed without an error, so the early return and a
    // port that did not open both report failure.
    failed = true;
    THPrint record = GetPrintRecord();
    if (record == nullptr) return;
    GrafPtr savedPort;
    GetPort(&savedPort);
    box->Paginate();
    int16_t hCount = 1, vCount = 1;
    GetStripCount(&hCount, &vCount);
    // The range may ask for far more pages than exist, as the 9999 of PrintAll does; 2 by 3 strips
    // cut it to 6.
    const int16_t last = std::min<int16_t>(lastPage, static_cast<int16_t>(hCount * vCount));
    int16_t first = firstPage, lastToPrint = last;
    box->AboutToPrint(&first, &lastToPrint);
    TPPrPort port = PrOpenDoc(record, nullptr, nullptr);
    if (port != nullptr) {
        for (int16_t page = firstPage; page <= last; ++page) {
            PrOpenPage(port, nullptr);
            box->PrintPageOfDoc(page);
            PrClosePage(port);
        }
        PrCloseDoc(port);
        failed = PrError() != noErr;
    }
    box->DonePrinting();
    MacSetPort(savedPort);
}

Boolean CPlotPrinter::PrintAll(const char* path) {
    PrScriptJobAnswer(PrJobAnswer{true, path, 1, 9999, 1});
    DoPrint();
    return !failed;
}
