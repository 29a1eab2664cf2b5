// model/hblocks/HBlockPrinting.cpp
#include "model/hblocks/HBlockPrinting.h"

#include "framework/core/CKorvanArray.h"
#include "framework/docs/CDocument.h"
#include "framework/printing/CPrinter.h"
#include "model/hblocks/CHBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/WorksheetView.h"

namespace {

// The printer lends itself to the block's window for its pages (a window without a
// printer of its own borrows it) and goes back to the document it printed before, also
// when printing fails: the window may be closed right after.
class LentPrinter {
public:
    LentPrinter(CPrinter* printer, CDocument* doc)
        : printer_(printer), doc_(doc), saved_(printer->document), lent_(doc->printer == nullptr) {
        printer_->document = doc;
        if (lent_) doc_->printer = printer;
    }
    ~LentPrinter() {
        if (lent_) doc_->printer = nullptr;
        printer_->document = saved_;
    }
    LentPrinter(const LentPrinter&) = delete;
    LentPrinter& operator=(const LentPrinter&) = delete;

private:
    CPrinter* printer_;
    CDocument* doc_;
    CDocument* saved_;
    bool lent_;
};

// Closes the window opened for printing when the pages are done or printing failed.
class OpenedForPrinting {
public:
    explicit OpenedForPrinting(CHBlock* block) : block_(block) {}
    ~OpenedForPrinting() {
        if (block_ != nullptr) block_->CloseDialogBox();
    }
    OpenedForPrinting(const OpenedForPrinting&) = delete;
    OpenedForPrinting& operator=(const OpenedForPrinting&) = delete;

private:
    CHBlock* block_;
};

void PrintWindowOf(CWorkSht* worksheet) {
    CHBlock* block = worksheet->parentBlock;
    CHBlock* opened = nullptr;
    if (worksheet->windowDoc == nullptr) {
        block->DoubleClick(Point{0, 0}, 0, 0, false);
        if (block->itsWindow != nullptr) opened = block;
    }
    OpenedForPrinting closing(opened);
    CDocument* doc = worksheet->OwnerDocument();
    CDocument* model = TheWorksheetView().WindowDocument(worksheet->modelDoc);
    CPrinter* printer = model != nullptr ? model->printer : nullptr;
    if (doc == nullptr || printer == nullptr || printer->printRecord == nullptr) return;
    printer->ResetPagination();
    LentPrinter lent(printer, doc);
    const TPrint& job = **printer->printRecord;
    printer->PrintPageRange(job.prJob.iFstPage, job.prJob.iLstPage);
}

}  // namespace

void printDeeper(CWorkSht* worksheet, int32_t depth) {
    if (worksheet == nullptr || worksheet->IsTopLevel()) return;
    PrintWindowOf(worksheet);
    if (depth <= 0 || worksheet->objects == nullptr) return;
    for (int32_t i = 1; i <= worksheet->objects->GetNumItems(); ++i)
        if (CObject* item = worksheet->objects->NthItem(i); item != nullptr && member(item, CHBlock))
            printDeeper(static_cast<CHBlock*>(item)->Inner(), depth - 1);
}
