// devtools/structure/CStructurePrinter.cpp
#include "devtools/structure/CStructurePrinter.h"

#include "devtools/structure/CStructureDoc.h"
#include "framework/app/CApplication.h"
#include "framework/controls/CControl.h"
#include "framework/core/Failure.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CWindow.h"
#include "model/blocktypes/CVocab.h"
#include "toolbox/events/Events.h"
#include "toolbox/printing/Printing.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Runs the print commands of a structure window, from the choice of sections to the finished job.
// DoPrint and DoPrintH go through AskForJob, which runs a choice dialog and then the job dialog,
// leaving the choices in the want flags and the page range in firstPage and lastPage.
// PrintSections then lends the printer the document to print and pages through it. A hierarchical
// job may add a submodel through PrintPartOfJob; jobRunning_ makes ClosePrintMgr keep the print
// document open between these parts until EndJob closes it.
DEFINE_CLASS_INFO(CStructureDLOG, CDLOGParserDir)
DEFINE_CLASS_INFO(CHStructureDLOG, CStructureDLOG)
DEFINE_CLASS_INFO(CStructurePrinter, CKorvanPrinter)

// --- The choice dialogs ------------------------------------------------------------------------------------------

void CStructureDLOG::StartChosen(CDirectorOwner* aSupervisor, int16_t dialogID, std::initializer_list<int16_t> chosen) {
    // The dialog is set up first because SetItemOn looks its items up in the window. Boxes not
    // listed in chosen are not touched here.
    IDLOGParserDir(dialogID, aSupervisor);
    for (int16_t item : chosen) SetItemOn(item, true);
}

void CStructureDLOG::IStructureDLOG(CDirectorOwner* aSupervisor) {
    StartChosen(aSupervisor, kStructurePrintDialog, {kWantIconItem, kWantConnectorsItem, kWantDialogItem, kWantCodeItem, kWantHelpItem});
}

void CHStructureDLOG::IHStructureDLOG(CDirectorOwner* aSupervisor) {
    StartChosen(aSupervisor, kHStructurePrintDialog, {kWantIconItem, kWantConnectorsItem, kHWantSubmodelItem, kHWantHelpItem});
}

// Answers false when there is no window, no view with that number, or a view that is not a
// control, so an absent check box counts as off.
Boolean CStructureDLOG::ItemOn(int16_t item) {
    CView* view = window != nullptr ? window->FindViewByID(item) : nullptr;
    return view != nullptr && member(view, CControl) && static_cast<CControl*>(view)->GetValue() != 0;
}

void CStructureDLOG::SetItemOn(int16_t item, Boolean on) {
    CView* view = window != nullptr ? window->FindViewByID(item) : nullptr;
    if (view != nullptr && member(view, CControl)) static_cast<CControl*>(view)->SetValue(on ? 1 : 0);
}

// --- The printer -------------------------------------------------------------------------------------------------

Boolean CStructurePrinter::IStructurePrinter(CDocument* aDocument, THPrint aPrintRecord) {
    const Boolean answer = IKorvanPrinter(aDocument, aPrintRecord);
    // These defaults hold until a choice dialog is confirmed: every section, but not the dialog's
    // other tabs.
    wantIcon = wantConnectors = wantDialog = wantSubmodel = wantCode = wantHelp = true;
    wantAllTabs = false;
    return answer;
}

// The boxes are read only after OK, so a cancelled dialog leaves the earlier choices as they were.
// They must be read before Dispose, since ItemOn needs the dialog's window.
int16_t CStructurePrinter::structureDLOG() {
    auto* dlog = new CStructureDLOG;
    dlog->IStructureDLOG(gApplication);
    const auto item = static_cast<int16_t>(dlog->DoModalDialog(kStructurePrintOK));
    if (item == kStructurePrintOK) {
        wantIcon = dlog->ItemOn(kWantIconItem);
        wantConnectors = dlog->ItemOn(kWantConnectorsItem);
        wantDialog = dlog->ItemOn(kWantDialogItem);
        wantCode = dlog->ItemOn(kWantCodeItem);
        wantHelp = dlog->ItemOn(kWantHelpItem);
        wantAllTabs = dlog->ItemOn(kWantAllTabsItem);
        // Both dialogs share one set of flags, so the choice this dialog does not offer is
        // cleared; it could still be on from the defaults.
        wantSubmodel = false;
    }
    dlog->Dispose();
    return item;
}

int16_t CStructurePrinter::HstructureDLOG() {
    auto* dlog = new CHStructureDLOG;
    dlog->IHStructureDLOG(gApplication);
    const auto item = static_cast<int16_t>(dlog->DoModalDialog(kStructurePrintOK));
    if (item == kStructurePrintOK) {
        wantIcon = dlog->ItemOn(kWantIconItem);
        wantConnectors = dlog->ItemOn(kWantConnectorsItem);
        // Items 6 and 7 are the submodel and the help in this dialog, but the dialog section and
        // the source in the other, so the kHWant numbers are needed here.
        wantSubmodel = dlog->ItemOn(kHWantSubmodelItem);
        wantHelp = dlog->ItemOn(kHWantHelpItem);
        wantDialog = wantCode = wantAllTabs = false;
    }
    dlog->Dispose();
    return item;
}

// Answers true only when both dialogs were confirmed. A missing print record, a Printing Manager
// that does not open, or a cancel in either dialog answers false.
Boolean CStructurePrinter::AskForJob(Boolean hierarchical) {
    InitCursor();
    printKind = who();
    THPrint record = GetPrintRecord();
    if (record == nullptr) return false;
    Boolean confirmed = false;
    TRY {
        if (OpenPrintMgr(true)) {
            const int16_t item = hierarchical ? HstructureDLOG() : structureDLOG();
            if (item == kStructurePrintOK) {
                confirmed = PrJobDialog(record);
                // A cancel shows in the answer of PrJobDialog, whereas an error is found only by
                // asking PrError.
                FailOSErr(PrError());
            }
        }
    } CATCH {
        ClosePrintMgr();
        (**record).prJob.iFstPage = kJobFirstPage;
        (**record).prJob.iLstPage = kJobLastPage;
    } ENDTRY
    firstPage = (**record).prJob.iFstPage;
    // The range is kept in the printer's own fields because the record's range is put back to the
    // full job after printing, while later parts of the job still need the chosen one.
    lastPage = (**record).prJob.iLstPage;
    ClosePrintMgr();
    return confirmed;
}

void CStructurePrinter::DoPrint() {
    if (AskForJob(false)) DoPrintStructure(printKind);
}

void CStructurePrinter::DoPrintH() {
    if (AskForJob(true)) DoPrintHStructure(printKind);
}

CStructureDoc* CStructurePrinter::DocumentToPrint() {
    // The front structure window; behind a dialog editor, the window that opened it.
    CWindow* front = gDesktop != nullptr ? gDesktop->GetTopTCLWindow() : nullptr;
    // With a dialog editor in front, the front window's supervisor is not a structure document,
    // and the printer's own document is used if it is one. Otherwise the answer is null, which the
    // callers take as nothing to print.
    CBureaucrat* director = front != nullptr ? front->GetSupervisor() : nullptr;
    if (director != nullptr && member(director, CStructureDoc)) return static_cast<CStructureDoc*>(director);
    return member(document, CStructureDoc) ? static_cast<CStructureDoc*>(document) : nullptr;
}

void CStructurePrinter::PrintSections(CStructureDoc* doc) {
    THPrint record = GetPrintRecord();
    if (record == nullptr || doc == nullptr) return;
    UpdateWidthAndHeight();
    if (gWatchCursor != nullptr) SetCursor(*gWatchCursor);
    pageCounter = 1;
    doc->GetName(printName);
    ResetPagination();
    CDocument* previous = document;
    // The printer may belong to another document than the one printed, so the swap is undone on
    // both the normal and the failing path.
    changeDoc(doc);
    TRY {
        PrintPageRange(static_cast<int16_t>(firstPage), static_cast<int16_t>(lastPage));
    } CATCH {
        changeDoc(previous);
        (**record).prJob.iFstPage = kJobFirstPage;
        (**record).prJob.iLstPage = kJobLastPage;
    } ENDTRY
    (**record).prJob.iFstPage = kJobFirstPage;
    (**record).prJob.iLstPage = kJobLastPage;
    changeDoc(previous);
}

void CStructurePrinter::DoPrintStructure(int16_t kind) {
    (void)kind;
    // The library dialog clears this too, but a caller can come here without the dialog, when the
    // default would still be on.
    wantSubmodel = false;
    PrintSections(DocumentToPrint());
}

void CStructurePrinter::DoPrintHStructure(int16_t kind) {
    (void)kind;
    CStructureDoc* doc = DocumentToPrint();
    if (doc == nullptr || !doc->IsHierarchical()) return;
    // A hierarchical block's window has no dialog or source of its own.
    wantDialog = wantCode = wantAllTabs = false;
    THPrint record = GetPrintRecord();
    if (record == nullptr) return;
    // The sections and the submodel are one job: their pages go into one print document,
    // numbered on from 1, with the block's name in the footers.
    pageCounter = 1;
    // PrintSections sets the counter and name as well, but it is skipped when only the submodel
    // was chosen.
    doc->GetName(printName);
    jobRunning_ = true;
    TRY {
        if (wantIcon || wantConnectors || wantHelp) PrintSections(doc);
        if (wantSubmodel) doc->PrintSubmodel(this);
        EndJob();
    } CATCH {
        // A job that failed part way leaves no file behind.
        if (docOpen && PrError() == noErr) PrSetError(iPrAbort);
        EndJob();
        (**record).prJob.iFstPage = kJobFirstPage;
        (**record).prJob.iLstPage = kJobLastPage;
    } ENDTRY
    (**record).prJob.iFstPage = kJobFirstPage;
    (**record).prJob.iLstPage = kJobLastPage;
}

void CStructurePrinter::PrintPartOfJob(CDocument* doc) {
    if (doc == nullptr) return;
    // Unlike PrintSections, this leaves pageCounter alone, so that a submodel's pages number on
    // from the sections before it.
    CDocument* previous = document;
    changeDoc(doc);
    TRY {
        ResetPagination();
        PrintPageRange(static_cast<int16_t>(firstPage), static_cast<int16_t>(lastPage));
    } CATCH {
        changeDoc(previous);
    } ENDTRY
    changeDoc(previous);
}

Boolean CStructurePrinter::KeepsPrintDocument() { return jobRunning_; }

void CStructurePrinter::ClosePrintMgr() {
    // Until a part has opened the print document, or once EndJob has cleared jobRunning_, the
    // inherited close does the work.
    if (jobRunning_ && docOpen) {
        // Between the parts of a job only the Printing Manager closes; the print
        // document collects the pages of every part.
        if (!printMgrOpen) return;
        // An open page has to be closed before the Printing Manager, and its flag is cleared first
        // so that it is not closed twice.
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

// The job's print document, kept open over its parts, becomes the file or the spooled job.
void CStructurePrinter::EndJob() {
    THPrint record = GetPrintRecord();   // taken while the job still keeps its document
    jobRunning_ = false;
    // When nothing was printed there is no document to close. A second call from the failure
    // handler also ends here, because the first call had already cleared docOpen.
    if (!docOpen || printPort == nullptr) return;
    docOpen = false;
    PrCloseDoc(printPort);
    printPort = nullptr;
    // A spooled job is sent on only without an error; the abort error set by DoPrintHStructure's
    // handler therefore keeps a half-printed job from going out.
    if (record != nullptr && (**record).prJob.bJDocLoop == bSpoolLoop && PrError() == noErr)
        PrPicFile(record, nullptr, nullptr, nullptr, nullptr);
    // The error is read before the Printing Manager closes and raised after it, so a failure does
    // not leave the manager open. A cancelled job ends quietly.
    const OSErr jobError = PrError();
    ClosePrintMgr();
    if (jobError != noErr && jobError != kPrintCancelled) FailOSErr(jobError);
}
