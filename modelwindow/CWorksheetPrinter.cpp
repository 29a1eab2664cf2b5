// modelwindow/CWorksheetPrinter.cpp
#include "modelwindow/CWorksheetPrinter.h"

#include "framework/core/Failure.h"
#include "framework/docs/CDocument.h"
#include "framework/core/ToolboxUtils.h"
#include "framework/views/ShellForViews.h"
#include "model/hblocks/CHBlock.h"
#include "model/hblocks/HBlockPrinting.h"
#include "framework/core/CKorvanArray.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CWorkShtDoc.h"
#include "toolbox/dialogs/Dialogs.h"
#include "framework/windows/CWindow.h"
#include "toolbox/events/Events.h"
#include "toolbox/printing/PrintDialogs.h"
#include "toolbox/printing/Printing.h"
#include "toolbox/quickdraw/QuickDraw.h"

DEFINE_CLASS_INFO(CWorksheetPrinter, CPrinter)

namespace {

constexpr int16_t kWatchCursorID = 4;

void ShowWatch() {
    if (CursHandle watch = MacGetCursor(kWatchCursorID); watch != nullptr && *watch != nullptr)
        TheShellForViews().SetCursor(*watch);
}

// The printer's document for the life of the guard, and the one before it after.
class PrintingDocument {
public:
    PrintingDocument(CPrinter* printer, CDocument* doc) : printer_(printer), saved_(printer->document) {
        printer_->document = doc;
    }
    ~PrintingDocument() { printer_->document = saved_; }
    PrintingDocument(const PrintingDocument&) = delete;
    PrintingDocument& operator=(const PrintingDocument&) = delete;

private:
    CPrinter* printer_;
    CDocument* saved_;
};

}  // namespace

Boolean CWorksheetPrinter::IWorksheetPrinter(CDocument* modelDoc, THPrint aPrintRecord) {
    modelDocument = modelDoc;
    return IPrinter(modelDoc, aPrintRecord);
}

Boolean CWorksheetPrinter::OpenPrintMgr(Boolean warn) {
    CPrinter::OpenPrintMgr(false);
    if (PrError() == noErr) return true;
    if (warn && !warned) {
        PositionDialog('ALRT', kPrintMgrAlert);
        StopAlert(kPrintMgrAlert, nullptr);
        warned = true;
    }
    return false;
}

Boolean CWorksheetPrinter::DoPageSetup() {
    const Boolean changed = CPrinter::DoPageSetup();
    if (changed && modelDocument != nullptr && modelDocument->mainPane != nullptr) modelDocument->mainPane->Refresh();
    return changed;
}

void CWorksheetPrinter::SetLevels(int32_t count) {
    levels = static_cast<int16_t>(count >= 1 && count <= kMaxHierarchyLevels ? count : 1);
}

void CWorksheetPrinter::printEveryThing() {
    THPrint record = GetPrintRecord();
    Boolean confirmed = false;
    if (!OpenPrintMgr(true)) return;
    TRY {
        if (record != nullptr) {
            confirmed = PrJobDialog(record);
            FailOSErr(PrError());
        }
    } CATCH {
        ClosePrintMgr();
    } ENDTRY
    if (record == nullptr) {
        ClosePrintMgr();
        return;
    }
    firstPage = (**record).prJob.iFstPage;
    lastPage = (**record).prJob.iLstPage;
    if (confirmed) DoPrintAll();
    ClosePrintMgr();
}

void CWorksheetPrinter::DoPrintAll() {
    ShowWatch();
    TRY {
        pageCounter = 1;
        topDocOnly = false;
        // The model keeps the frame-every-page choice in its options (bytes 14 and 15).
        if (auto* model = dynamic_cast<CWorkShtDoc*>(modelDocument))
            printFrame = (model->document.doc.options[kPrintFrameOption] | model->document.doc.options[kPrintFrameOption + 1]) != 0;
        if (modelDocument != nullptr && modelDocument->window != nullptr) modelDocument->window->GetTitle(title);
        if (modelDocument != nullptr && modelDocument->mainPane != nullptr) modelDocument->mainPane->Refresh();
        if (printWorksheetOption) printWorksheet(modelDocument);
    } CATCH {
        ClosePrintMgr();
        if (document != nullptr) document->DonePrinting();
    } ENDTRY
    if (THPrint record = GetPrintRecord()) {
        (**record).prJob.iFstPage = kFirstPrintPage;
        (**record).prJob.iLstPage = kLastPrintPage;
    }
    TheShellForViews().SetCursor(&qd.arrow);
}

void CWorksheetPrinter::printWorksheet(CDocument* doc) {
    if (doc == nullptr) return;
    PrintingDocument printing(this, doc);
    ResetPagination();
    PrintPageRange(firstPage, lastPage);
    // The windows of the hierarchical blocks, as many levels down as the job asks.
    auto* model = dynamic_cast<CWorkShtDoc*>(doc);
    if (!printHierarchyOption || levels <= 0 || model == nullptr || model->worksheet == nullptr) return;
    CKorvanArray* objects = model->worksheet->objects;
    for (int32_t i = 1; objects != nullptr && i <= objects->GetNumItems(); ++i)
        if (CObject* item = objects->NthItem(i); item != nullptr && member(item, CHBlock))
            printDeeper(static_cast<CHBlock*>(item)->Inner(), levels - 1);
}

void CWorksheetPrinter::PrintPageRange(int16_t first, int16_t last) {
    if (document == nullptr) return;
    nothingToPrint = false;
    document->AboutToPrint(&first, &last);
    TRY {
        if (!nothingToPrint) {
            if (!printMgrOpen) OpenPrintMgr(false);
            FailOSErr(PrError());
            printPort = PrOpenDoc(printRecord, nullptr, nullptr);
            FailOSErr(PrError());
            docOpen = printPort != nullptr;
            for (int16_t page = first; docOpen && page <= last; ++page, ++pageCounter) {
                PrOpenPage(printPort, nullptr);
                pageOpen = true;
                document->PrintPageOfDoc(page);
                pageOpen = false;
                PrClosePage(printPort);
                FailOSErr(PrError());
            }
            if (docOpen) PrCloseDoc(printPort);
            docOpen = false;
            printPort = nullptr;
        }
    } CATCH {
        document->DonePrinting();
    } ENDTRY
    document->DonePrinting();
}
