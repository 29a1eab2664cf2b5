// framework/docs/CDocument.cpp
#include "framework/docs/CDocument.h"

#include <cstring>

#include "framework/core/CTask.h"
#include "framework/core/Failure.h"
#include "framework/core/PStrings.h"
#include "framework/core/ToolboxUtils.h"
#include "framework/docs/CFile.h"
#include "framework/menus/CBartender.h"
#include "framework/printing/CPrinter.h"
#include "framework/views/CPane.h"
#include "framework/windows/CWindow.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"

// Carries a document from unsaved changes to a closed file: asks before closing, keeps the last
// task for undo, answers menu commands and prints its main pane page by page. Reading and writing
// are left to a subclass, since the storage methods here do nothing or answer false. Notify raises
// the dirty flag, which decides whether closing asks and whether Save and Revert are enabled;
// nothing here lowers it. For printing, AboutToPrint settles the page size and range before
// PrintPageOfDoc uses them, and DonePrinting ends the run.
DEFINE_CLASS_INFO(CDocument, CDirector)

void CDocument::Dispose() {
    __ForgetObject(file);
    __ForgetObject(lastTask);
    __ForgetObject(printer);
    CDirector::Dispose();
}

// --- Closing ------------------------------------------------------------------------------------------

Boolean CDocument::ConfirmClose(Boolean quitting) {
    // True lets the close go on. Save passes on the answer of DoSave, so a save that answers false
    // keeps the document open; a document without changes closes unasked.
    if (!dirty) return true;
    // The alert is drawn over a picture that is up to date.
    if (window != nullptr) window->Update();
    Str255 name;
    GetName(name);
    Str255 reason;
    GetIndString(reason, kDocumentStrings, quitting ? kQuittingReason : kClosingReason);
    ParamText(name, reason, nullptr, nullptr);
    PositionDialog('ALRT', kSaveChangesAlert);
    // The alert needs the arrow, whatever cursor was showing before.
    InitCursor();
    switch (Alert(kSaveChangesAlert, nullptr)) {
    case kSaveChangesSave: return DoSave();
    case kSaveChangesCancel: return false;
    default: return true;       // Don't Save
    }
}

Boolean CDocument::Close(Boolean quitting) {
    // A close asked for while this one's question is up (another program's request, served
    // by the alert's loop) is refused: the document must outlive the question.
    if (closeAsked) return false;
    // The flag is lowered when the lambda ends, before anything is closed, so no member is written
    // after CDirector::Close.
    const Boolean confirmed = [&] {
        closeAsked = true;
        struct Asked {
            Boolean& flag;
            ~Asked() { flag = false; }   // also when the save the answer asked for fails
        } asked{closeAsked};
        return ConfirmClose(quitting);
    }();
    if (!confirmed) return false;
    // Closed only once the answer is known, because a save may still need the file. A failure
    // raised here leaves the director unclosed.
    if (file != nullptr) file->Close();
    return CDirector::Close(quitting);
}

void CDocument::CloseWind(CWindow* theWindow) { CDirector::CloseWind(theWindow); }

// --- Storage: the subclass's ---------------------------------------------------------------------------

void CDocument::NewFile() {}
void CDocument::OpenFile(SFReply*) {}
void CDocument::DoRevert() {}
// False means not saved, so with this default the Save button of the closing alert leaves the
// document open.
Boolean CDocument::DoSave() { return false; }
Boolean CDocument::DoSaveAs(SFReply*) { return false; }

Boolean CDocument::DoSaveFileAs() {
    SFReply reply;
    // Zeroed first, so that reply.good reads false unless the dialog sets it.
    std::memset(&reply, 0, sizeof reply);
    PickFileName(&reply);
    return reply.good ? DoSaveAs(&reply) : false;
}

void CDocument::PickFileName(SFReply* macSFReply) {
    Point where{};
    FindDlogPosition('DLOG', sfPutDialogID, &where);
    Str255 suggested;
    GetName(suggested);
    StringHandle prompt = GetString(kSavePromptString);
    FailNILRes(prompt);
    // The dialog gets a bare pointer into the handle, so the block must not move while it runs.
    // Moving it high before locking keeps it from splitting the heap.
    MoveHHi(reinterpret_cast<Handle>(prompt));
    HLock(reinterpret_cast<Handle>(prompt));
    // The dialog starts in the folder of the document's file, else where the last one
    // ended.
    int32_t folder = 0;
    if (GetFileFolder(&folder) && folder != 0) LMSetCurDirStore(folder);
    SFPPutFile(where, *prompt, suggested, nullptr, macSFReply, sfPutDialogID, nullptr);
    HUnlock(reinterpret_cast<Handle>(prompt));
}

// The folder is stored even when the file has no name yet and the answer is false, so test the
// result before using it.
Boolean CDocument::GetFileFolder(int32_t* dirID) {
    if (file == nullptr) return false;
    FSSpec spec{};
    file->GetFSSpec(&spec);
    *dirID = spec.parID;
    return spec.name[0] != 0;
}

void CDocument::GetName(Str255 theName) {
    // The file's name wins over the window's title; with neither, the result is an empty string.
    if (file != nullptr) file->GetName(theName);
    else if (window != nullptr) window->GetTitle(theName);
    else theName[0] = 0;
}

// --- Undo ----------------------------------------------------------------------------------------------

void CDocument::Notify(CTask* theTask) {
    NotifyClean(theTask);
    dirty = true;
}

// The document takes the task over and drops the one before, so one step can be undone. Never pass
// the task already held: it would be dropped, then kept. Null leaves nothing to undo.
void CDocument::NotifyClean(CTask* theTask) {
    __ForgetObject(lastTask);
    lastTask = theTask;
    undone = false;
}

void CDocument::UpdateUndo() {
    Str255 text;
    // An active document names its task after the verb, which is the redo text once the task has
    // been undone; an inactive one shows the bare undo text.
    if (active) {
        GetIndString(text, kDocumentStrings, undone ? kRedoText : kUndoText);
        Str255 taskName;
        GetIndString(taskName, kUndoNamesList, lastTask != nullptr ? lastTask->GetNameIndex() : 0);
        ConcatPStrings(text, taskName);
    } else {
        GetIndString(text, kDocumentStrings, kUndoText);
    }
    gBartender->SetCmdText(cmdUndo, text);
}

// --- Commands ------------------------------------------------------------------------------------------

void CDocument::DoCommand(int32_t theCommand) {
    switch (theCommand) {
    case cmdClose: Close(false); break;
    case cmdSave: DoSave(); break;
    case cmdSaveAs: DoSaveFileAs(); break;
    case cmdRevert:
        PositionDialog('ALRT', kRevertAlert);
        // Item 1 confirms; any other answer keeps the changes.
        if (CautionAlert(kRevertAlert, nullptr) == 1) DoRevert();
        break;
    case cmdPageSetup:
        if (printer != nullptr) printer->DoPageSetup();
        break;
    case cmdPrint:
        if (printer != nullptr) printer->DoPrint();
        break;
    case cmdUndo:
        if (lastTask != nullptr) {
            // Repeated commands alternate: undo, redo, undo. The flag flips after the call, so a
            // task that raises a failure leaves it unchanged.
            if (!undone) lastTask->Undo();
            else lastTask->Redo();
            undone = !undone;
            UpdateUndo();
        }
        break;
    default: CDirector::DoCommand(theCommand); break;
    }
}

void CDocument::UpdateMenus() {
    CDirector::UpdateMenus();
    gBartender->EnableCmd(cmdSaveAs);
    if (dirty) gBartender->EnableCmd(cmdSave);
    // Reverting needs a file to go back to, so changes alone are not enough.
    if (dirty && file != nullptr) gBartender->EnableCmd(cmdRevert);
    if (printer != nullptr) {
        gBartender->EnableCmd(cmdPageSetup);
        gBartender->EnableCmd(cmdPrint);
    }
    if (lastTask != nullptr) {
        gBartender->EnableCmd(cmdUndo);
        UpdateUndo();
    }
}

// --- Printing ------------------------------------------------------------------------------------------

void CDocument::MakePrinter() {
    printer = new CPrinter;
    printer->IPrinter(this, nullptr);
}

// The right and bottom edges of the printable page of the printer's record.
static void TakePageSize(CPrinter* printer, int16_t* width, int16_t* height) {
    THPrint record = printer->GetPrintRecord();
    // Without a record the caller's width and height keep their values.
    if (record == nullptr) return;
    *width = (**record).prInfo.rPage.right;
    *height = (**record).prInfo.rPage.bottom;
}

void CDocument::Paginate() {
    if (printer == nullptr) return;
    TakePageSize(printer, &pageWidth, &pageHeight);
    if (mainPane != nullptr) mainPane->Paginate(printer, pageWidth, pageHeight);
    else printer->ResetPagination();
}

int16_t CDocument::PageCount() {
    if (printer == nullptr) return 0;
    if (!printer->HavePagination()) Paginate();
    int16_t columns = 0, rows = 0;
    printer->GetStripCount(&columns, &rows);
    // Multiplied and checked in 32 bits before narrowing: 200 columns by 200 rows is 40,000, more
    // than an int16_t holds.
    const int32_t pages = static_cast<int32_t>(columns) * rows;
    if (pages > kMaxPrintPages) Failure(kTooManyPagesError, kTooManyPagesMessage);
    return static_cast<int16_t>(pages);
}

void CDocument::AboutToPrint(int16_t* firstPage, int16_t* lastPage) {
    if (printer != nullptr) TakePageSize(printer, &pageWidth, &pageHeight);
    // A range given backwards is turned round: 5 to 2 becomes 2 to 5.
    if (*lastPage < *firstPage) {
        const int16_t first = *firstPage;
        *firstPage = *lastPage;
        *lastPage = first;
    }
    const int16_t count = PageCount();
    // Only the end is clipped: 1 to 999 in a document of 7 pages becomes 1 to 7. The pane then
    // gets both pointers and can change the range further.
    if (count < *lastPage) *lastPage = count;
    if (mainPane != nullptr) mainPane->AboutToPrint(firstPage, lastPage);
}

void CDocument::PrintPageOfDoc(int16_t pageNum) {
    if (mainPane != nullptr) mainPane->PrintPage(pageNum, pageWidth, pageHeight, printer);
}

void CDocument::DonePrinting() {
    if (mainPane != nullptr) mainPane->DonePrinting();
}

void CDocument::AboutToPrintSubDirector(CPane* aPane, CPrinter* aPrinter) {
    // There is room for one saved pair, so calls must not nest, and each needs its
    // DonePrintingSubDirector. A null argument keeps the document's own pane or printer.
    savedMainPane = mainPane;
    savedPrinter = printer;
    if (aPane != nullptr) mainPane = aPane;
    if (aPrinter != nullptr) printer = aPrinter;
}

void CDocument::DonePrintingSubDirector() {
    // Without a matching call before it, this would set the pane and the printer to null, as the
    // saved pair is emptied below.
    mainPane = savedMainPane;
    printer = savedPrinter;
    savedMainPane = nullptr;
    savedPrinter = nullptr;
}
