// modelwindow/CWorksheetPrinter.cpp
#include "modelwindow/CWorksheetPrinter.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "framework/app/CApplication.h"
#include "framework/core/AppHooks.h"
#include "framework/core/CKorvanArray.h"
#include "framework/core/Failure.h"
#include "framework/core/ToolboxUtils.h"
#include "framework/docs/CDocument.h"
#include "framework/text/CAbstractText.h"
#include "framework/views/ShellForViews.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CWindow.h"
#include "model/blocks/ErrorReporter.h"
#include "model/hblocks/CHBlock.h"
#include "model/hblocks/HBlockPrinting.h"
#include "model/worksheet/CNotebook.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CHWorkShtDoc.h"
#include "modelwindow/CWorkShtDoc.h"
#include "modelwindow/CWorkShtPane.h"
#include "modelwindow/ModelPrintingSeam.h"
#include "shell/ErrorAlert.h"
#include "shell/printing/CDocHdFt.h"
#include "shell/printing/CPrintDLOG.h"
#include "shell/printing/PrintingSeam.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/events/Events.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/printing/PrintDialogs.h"
#include "toolbox/printing/Printing.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"

// Runs a print job for a model and sends its parts (the worksheet with its hierarchical blocks,
// the block dialogs, the notebook) into one print document. printEveryThing asks for the options
// and the page range, then DoPrintAll calls the part methods, which reach the pages through
// PrintDocumentPages. The options must be taken before DoPrintAll, which chooses the parts by
// them. While jobRunning_ is set, ClosePrintMgr leaves the print document open, so the next part
// adds to it; DoPrintAll closes it after the last part or on a failure.
DEFINE_CLASS_INFO(CWorksheetPrinter, CKorvanPrinter)

namespace {

constexpr int16_t kWatchCursorID = 4;
constexpr int16_t kPrintedToFileMessage = 222;
// Items of the print options dialog read after it ends with kPrintOptionsOK.
enum : int16_t {
    kOption5Item = 5,
    kHierarchyItem = 6,
    kAllBlocksItem = 9,
    kOption10Item = 10,
    kTablesItem = 12,
    kOption14Item = 14,
    kPlotPagesItem = 15,
    kPlotTablesItem = 16,
    kAllTabsItem = 20,
};

// Both the handle and what it points to are tested, because a resource handle can be empty;
// without a cursor the present one stays.
void ShowWatch() {
    if (CursHandle watch = MacGetCursor(kWatchCursorID); watch != nullptr && *watch != nullptr)
        TheShellForViews().SetCursor(*watch);
}

// The printer's document for the life of the guard, and the one before it after.
class PrintingDocument {
public:
    // saved_ is read from the printer before changeDoc replaces its document, so the destructor
    // has the earlier one to put back, also when a failure unwinds by exception.
    PrintingDocument(CKorvanPrinter* printer, CDocument* doc) : printer_(printer), saved_(printer->document) {
        printer_->changeDoc(doc);
    }
    ~PrintingDocument() { printer_->changeDoc(saved_); }
    PrintingDocument(const PrintingDocument&) = delete;
    PrintingDocument& operator=(const PrintingDocument&) = delete;

private:
    CKorvanPrinter* printer_;
    CDocument* saved_;
};

// A document without a printer of its own (a hierarchical block's window) borrows this
// one while it prints.
class LentPrinter {
public:
    // Whether to lend is settled before the body sets doc_->printer. The destructor relies on
    // that: it clears only a pointer this guard put there, and a document with its own printer
    // keeps it.
    LentPrinter(CDocument* doc, CPrinter* printer) : doc_(doc), lent_(doc->printer == nullptr) {
        if (lent_) doc_->printer = printer;
    }
    ~LentPrinter() {
        if (lent_) doc_->printer = nullptr;
    }
    LentPrinter(const LentPrinter&) = delete;
    LentPrinter& operator=(const LentPrinter&) = delete;

private:
    CDocument* doc_;
    Boolean lent_;
};

// The document of the desktop's front window.
CDocument* FrontDocument() {
    CWindow* top = gDesktop != nullptr ? gDesktop->GetTopTCLWindow() : nullptr;
    CBureaucrat* director = top != nullptr ? top->GetSupervisor() : nullptr;
    // A front window may be supervised by something other than a document, so the class is tested
    // before the cast; callers must expect null.
    return member(director, CDocument) ? static_cast<CDocument*>(director) : nullptr;
}

int32_t NumberIn(CAbstractText* text) {
    Handle h = text->GetTextHandle();
    if (h == nullptr || *h == nullptr) return 0;
    const std::string digits(*h, *h + GetHandleSize(h));
    // At most six digits are accepted, so stoi cannot overflow or throw. "12" gives 12, while
    // "-3", "2 " with its space, an empty field and "1234567" all give 0, which SetLevels then
    // turns into 1.
    if (digits.empty() || digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
    return std::stoi(digits);
}

}  // namespace

Boolean CWorksheetPrinter::IWorksheetPrinter(CDocument* modelDoc, THPrint aPrintRecord) {
    modelDocument = modelDoc;
    jobRunning_ = false;
    return IKorvanPrinter(modelDoc, aPrintRecord);
}

Boolean CWorksheetPrinter::OpenPrintMgr(Boolean warn) {
    // The inherited open is always told not to warn; the error is read back with PrError and
    // reported below, and only if the caller asked for it.
    CNoWarningPrinter::OpenPrintMgr(false);
    const OSErr err = PrError();
    if (err == noErr) return true;
    if (warn) {
        // The missing printer is reported at each warned attempt, the general alert only while
        // warnedOnce is clear. Either message sets the flag, so the general alert also stays away
        // after a missing printer was reported.
        if (err == kNoPrinterError) {
            Str255 text;
            GetIndString(text, kPrintErrorList, kNoPrinterString);
            postError(0, text);
            warnedOnce = true;
        } else if (!warnedOnce) {
            PositionDialog('ALRT', kPrintMgrAlert);
            StopAlert(kPrintMgrAlert, nullptr);
            warnedOnce = true;
        }
    }
    return false;
}

// True only while DoPrintAll is printing the parts; it clears jobRunning_ before it closes the
// print document itself.
Boolean CWorksheetPrinter::KeepsPrintDocument() { return jobRunning_; }

void CWorksheetPrinter::ClosePrintMgr() {
    // docOpen and printPort are left as they are on this path: DoPrintAll needs both to close the
    // document at the end of the job. An open page is closed before PrClose, and the resource file
    // is put back only when one was saved, -1 meaning none.
    if (jobRunning_ && docOpen) {
        // Between the parts of a job only the Printing Manager closes; the print
        // document collects the pages of every part.
        if (!printMgrOpen) return;
        if (pageOpen) {
            pageOpen = false;
            PrClosePage(printPort);
        }
        printMgrOpen = false;
        PrClose();
        if (savedResFile != -1) {
            UseResFile(savedResFile);
            savedResFile = -1;
        }
        return;
    }
    CKorvanPrinter::ClosePrintMgr();
}

Boolean CWorksheetPrinter::DoPageSetup() {
    const Boolean changed = CNoWarningPrinter::DoPageSetup();
    if (!changed) return changed;
    // The page breaks the windows show follow the new page.
    if (CDocument* front = FrontDocument(); front != nullptr && front->mainPane != nullptr) front->mainPane->Refresh();
    // The model's window can lie behind the front one, for example behind a block's window, so its
    // pane is refreshed separately.
    if (auto* model = dynamic_cast<CWorkShtDoc*>(modelDocument); model != nullptr && model->pane != nullptr)
        model->pane->Refresh();
    return changed;
}

void CWorksheetPrinter::SetLevels(int32_t count) {
    // A count out of range becomes 1 rather than the nearest limit: 0 gives 1, and so does
    // kMaxHierarchyLevels + 1.
    levels = static_cast<int16_t>(count >= 1 && count <= kMaxHierarchyLevels ? count : 1);
}

int16_t CWorksheetPrinter::korvanDLOG(int16_t kind) {
    auto* dlog = new CPrintDLOG;
    dlog->IPrintDLOG(gApplication, kind);
    // Clicks and keys still waiting in the queue are thrown away, so that they do not answer the
    // dialog before the user has seen it.
    FlushEvents(everyEvent, 0);
    const auto item = static_cast<int16_t>(dlog->DoModalDialog(kPrintOptionsOK));
    // The options are read from the dialog's items, so this must come before Dispose. Any other
    // ending leaves the options of the previous time in force.
    if (item == kPrintOptionsOK) TakeOptions(dlog);
    dlog->Dispose();
    return item;
}

void CWorksheetPrinter::TakeOptions(CPrintDLOG* dlog) {
    printWorksheetOption = dlog->ItemOn(kPrintWorksheetItem);
    option5 = dlog->ItemOn(kOption5Item);
    printHierarchyOption = dlog->ItemOn(kHierarchyItem);
    // With the hierarchy item off, levels keeps its old value; printWorksheet tests
    // printHierarchyOption first, so that value has no effect there.
    if (printHierarchyOption) {
        CView* field = dlog->window->FindViewByID(kPrintLevelsItem);
        SetLevels(field != nullptr && member(field, CAbstractText) ? NumberIn(static_cast<CAbstractText*>(field)) : 1);
    }
    printAllBlocks = dlog->ItemOn(kAllBlocksItem);
    option10 = dlog->ItemOn(kOption10Item);
    printDialogsOption = dlog->ItemOn(kPrintDialogsItem);
    printDialogTables = dlog->ItemOn(kTablesItem);
    option14 = dlog->ItemOn(kOption14Item);
    printPlotPages = dlog->ItemOn(kPlotPagesItem);
    printPlotTables = dlog->ItemOn(kPlotTablesItem);
    printNotebookOption = dlog->ItemOn(kPrintNotebookItem);
    printAllTabs = dlog->ItemOn(kAllTabsItem);
    printFrame = dlog->ItemOn(kPrintRememberedItem);
    // The model keeps the frame choice in its options block.
    if (auto* model = dynamic_cast<CWorkShtDoc*>(modelDocument)) {
        // The choice fills two bytes, the high one first: 0, 1 with the frame and 0, 0 without,
        // which read as a big-endian 16-bit number are 1 and 0.
        model->document.doc.options[kPrintFrameOption] = 0;
        model->document.doc.options[kPrintFrameOption + 1] = printFrame ? 1 : 0;
    }
}

void CWorksheetPrinter::printEveryThing() {
    printKind = who();
    Boolean confirmed = false;
    if (OpenPrintMgr(true)) {
        TRY {
            // A notebook or an include file has no options: the job dialog comes at once.
            const Boolean ask = printKind == kWhoNotebook || printKind == kWhoInclude ||
                                korvanDLOG(printKind) == kPrintOptionsOK;
            THPrint record = GetPrintRecord();
            if (ask && record != nullptr) {
                // A false answer alone means the user declined. PrError is asked as well, so that
                // a dialog that could not run is handled as a failure.
                confirmed = PrJobDialog(record);
                FailOSErr(PrError());
            }
        } CATCH {
            ClosePrintMgr();
        } ENDTRY
    }
    THPrint record = GetPrintRecord();
    if (record == nullptr) {
        ClosePrintMgr();
        return;
    }
    // The range is copied out because DoPrintAll ends by writing kJobFirstPage and kJobLastPage
    // back into the record: a range the user types holds for one job.
    firstPage = (**record).prJob.iFstPage;
    lastPage = (**record).prJob.iLstPage;
    if (confirmed) DoPrintAll();
    ClosePrintMgr();
}

// The printed pages are a PDF file: the user is told where it was written.
void CWorksheetPrinter::SayWherePagesWent() {
    const std::string path = PrOutputPath();
    std::error_code ec;
    // Without a path or a file on disk nothing is said.
    if (path.empty() || !std::filesystem::exists(path, ec)) return;
    Str255 text;
    // A Str255 has a single length byte, so a path of 300 bytes is shown by its first 255.
    text[0] = static_cast<unsigned char>(std::min<size_t>(path.size(), 255));
    std::memcpy(text + 1, path.data(), text[0]);
    error(kPrintedToFileMessage, text, false);
}

void CWorksheetPrinter::DoPrintAll() {
    ShowWatch();
    THPrint record = GetPrintRecord();
    // The printing port is current while the job runs and is gone after it: the port the
    // job began in is current again, however the job ends.
    GrafPtr startPort = nullptr;
    GetPort(&startPort);
    TRY {
        pageCounter = 1;
        topDocOnly = false;
        jobRunning_ = true;
        if (modelDocument != nullptr && modelDocument->window != nullptr) modelDocument->window->GetTitle(printName);
        if (printKind == kWhoPlotter || printKind == kWhoBlockDialog || printKind == kWhoNotebook ||
            printKind == kWhoInclude) {
            printTopDoc();
        } else {
            if (gActiveModelDoc != nullptr && gActiveModelDoc->pane != nullptr) gActiveModelDoc->pane->Refresh();
            // The active model comes before the document this printer was made for. For a job from
            // a hierarchical block's window, the front document replaces both if it is such a
            // window's document.
            CDocument* doc = gActiveModelDoc != nullptr ? static_cast<CDocument*>(gActiveModelDoc) : modelDocument;
            if (printKind == kWhoHBlockWindow)
                if (CDocument* front = FrontDocument(); member(front, CHWorkShtDoc)) doc = front;
            if (printWorksheetOption) printWorksheet(doc);
            if (printDialogsOption) printDialogs(doc);
            if (printNotebookOption) printNoteBook();
        }
        // The parts' pages become one file.
        jobRunning_ = false;
        if (docOpen && printPort != nullptr) {
            // docOpen is cleared before the calls that can fail, so the CATCH below does not try
            // to abort or reopen a document that is already being closed.
            docOpen = false;
            PrCloseDoc(printPort);
            printPort = nullptr;
            // Only a spooled job still has its pages to write out at this point. PrError is
            // checked again afterwards, so the user is told of a file only when writing it gave no
            // error.
            if (record != nullptr && (**record).prJob.bJDocLoop == bSpoolLoop && PrError() == noErr)
                PrPicFile(record, nullptr, nullptr, nullptr, nullptr);
            FailOSErr(PrError());
            SayWherePagesWent();
        }
    } CATCH {
        // A job that failed part way leaves no file behind.
        jobRunning_ = false;
        if (docOpen && PrError() == noErr) PrSetError(iPrAbort);
        if (!printMgrOpen && docOpen) OpenPrintMgr(false);
        ClosePrintMgr();
        if (document != nullptr) document->DonePrinting();
        if (record != nullptr) {
            (**record).prJob.iFstPage = kJobFirstPage;
            (**record).prJob.iLstPage = kJobLastPage;
        }
        TheShellForViews().SetCursor(&qd.arrow);
        MacSetPort(startPort);
    } ENDTRY
    if (record != nullptr) {
        (**record).prJob.iFstPage = kJobFirstPage;
        (**record).prJob.iLstPage = kJobLastPage;
    }
    TheShellForViews().SetCursor(&qd.arrow);
    MacSetPort(startPort);
}

void CWorksheetPrinter::PrintDocumentPages(CDocument* doc, int16_t first, int16_t last) {
    // The guards end in reverse order: the printer gets its former document back first, and only
    // then does this one lose a borrowed printer. Pagination is reset after the change of
    // document, since each part has its own pages.
    LentPrinter lent(doc, this);
    PrintingDocument printing(this, doc);
    ResetPagination();
    PrintPageRange(first, last);
}

// If a part fails while the print document is open, ClosePrintMgr closes just the Printing
// Manager, as jobRunning_ is still set. The document is left to DoPrintAll's CATCH, which reopens
// the manager to end it. DonePrinting is called on both paths.
void CWorksheetPrinter::printWorksheet(CDocument* doc) {
    if (doc == nullptr) return;
    TRY {
        PrintDocumentPages(doc, static_cast<int16_t>(firstPage), static_cast<int16_t>(lastPage));
        auto* model = dynamic_cast<CWorkShtDoc*>(doc);
        // Each hierarchical block's contents print in its window, opened for the print
        // when closed, and so on down to the levels asked for.
        if (printHierarchyOption && levels > 0 && model != nullptr && model->worksheet != nullptr) {
            CKorvanArray* objects = model->worksheet->objects;
            // List positions start at 1. A block found here uses up one level itself, so with 3
            // levels asked for printDeeper gets 2, and with 1 it gets 0.
            for (int32_t i = 1; objects != nullptr && i <= objects->GetNumItems(); ++i)
                if (CObject* item = objects->NthItem(i); member(item, CHBlock))
                    printDeeper(static_cast<CHBlock*>(item)->Inner(), levels - 1);
        }
        doc->DonePrinting();
    } CATCH {
        ClosePrintMgr();
        doc->DonePrinting();
    } ENDTRY
}

void CWorksheetPrinter::printDialogs(CDocument* doc) {
    auto* model = dynamic_cast<CWorkShtDoc*>(doc);
    if (model == nullptr || model->worksheet == nullptr) return;
    // No front dialog is given here, and printAllBlocks decides which blocks take part. The pages
    // then run from 1 to kLastDialogsPage, so the range from the job dialog does not apply, unlike
    // in printTopDoc.
    CDocument* dialogs = TheModelPrintParts().MakeDialogsDocument(model->worksheet, nullptr, printAllBlocks);
    if (dialogs == nullptr) return;
    TRY {
        PrintDocumentPages(dialogs, 1, kLastDialogsPage);
    } CATCH {
        dialogs->Dispose();
    } ENDTRY
    dialogs->Dispose();
}

void CWorksheetPrinter::printTopDoc() {
    CDocument* front = FrontDocument();
    if (front == nullptr) return;
    topDocOnly = true;
    // For these two kinds the title replaces the model window's, which DoPrintAll has already put
    // into printName.
    if (printKind == kWhoInclude || printKind == kWhoPlotter) TheModelPrintParts().FrontTitle(front, printName);
    CDocument* dialogs = nullptr;
    if (printKind == kWhoBlockDialog) {
        // A block's dialog is not printed from its own window: a dialogs document is made for the
        // front one and printed in its place, then disposed of here. The other kinds print the
        // front document itself.
        CWorkSht* worksheet = gActiveModelDoc != nullptr ? gActiveModelDoc->worksheet : nullptr;
        dialogs = TheModelPrintParts().MakeDialogsDocument(worksheet, front, true);
        if (dialogs == nullptr) return;
    }
    TRY {
        PrintDocumentPages(dialogs != nullptr ? dialogs : front, static_cast<int16_t>(firstPage),
                           static_cast<int16_t>(lastPage));
    } CATCH {
        if (dialogs != nullptr) dialogs->Dispose();
    } ENDTRY
    if (dialogs != nullptr) dialogs->Dispose();
}

// The notebook prints through its window, opened hidden for the print when it is closed
// and closed again after; a model without a notebook has none to print.
void CWorksheetPrinter::printNoteBook() {
    CWorkSht* worksheet = gActiveModelDoc != nullptr ? gActiveModelDoc->worksheet : nullptr;
    auto* book = worksheet != nullptr ? static_cast<CNotebook*>(worksheet->notebook) : nullptr;
    if (book == nullptr) return;
    // This has to be read before OpenNotebook, which can give the notebook its document;
    // afterwards a notebook opened for the print would look like one the user had open.
    const Boolean opened = book->itsDoc == nullptr;
    // Kept so that opening and closing the window for the print does not change the open state the
    // model records.
    const uint8_t openByte = gActiveModelDoc->document.doc.openNotebook;
    if (!topDocOnly) worksheet->OpenNotebook(0, true);
    CDocument* doc = book->itsDoc;
    if (doc == nullptr) return;
    // Printed after the model's other parts, its pages go on with their numbers; printed
    // alone it numbers its own pages, so that the page range picks among them.
    auto* pages = dynamic_cast<CDocHdFt*>(doc);
    const Boolean ownNumbers = pages != nullptr && pages->useOwnPageNumbers;
    if (pages != nullptr && !topDocOnly) pages->useOwnPageNumbers = false;
    // Runs after success and after failure. The numbering flag is put back before Close, while the
    // document still exists, and only if the notebook still has that same document. A notebook the
    // user had open stays open.
    auto closeAgain = [&] {
        if (pages != nullptr && book->itsDoc == doc) pages->useOwnPageNumbers = ownNumbers;
        if (!opened || book->itsDoc == nullptr) return;
        book->itsDoc->Close(false);
        gActiveModelDoc->document.doc.openNotebook = openByte;
    };
    TRY {
        PrintDocumentPages(doc, static_cast<int16_t>(firstPage), static_cast<int16_t>(lastPage));
        doc->DonePrinting();
    } CATCH {
        doc->DonePrinting();
        closeAgain();
    } ENDTRY
    closeAgain();
}

void CWorksheetPrinter::printPlotter() {}
