// framework/printing/CPrinter.cpp
#include "framework/printing/CPrinter.h"

#include <utility>

#include "framework/core/CRunArray.h"
#include "framework/core/CanFail.h"
#include "framework/core/ErrorAlert.h"
#include "framework/core/Failure.h"
#include "framework/core/ToolboxUtils.h"
#include "framework/views/ShellForViews.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/events/Events.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/printing/PrintDialogs.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"

// Prepares and runs printing for a document: it keeps the print record, shows the page setup and
// job dialogs, and maps page numbers to areas of the document. Each use of the Printing Manager is
// bracketed by OpenPrintMgr and ClosePrintMgr, and GetPrintRecord does its own open and close, so
// callers fetch the record first and then open again for their dialog. Pages form a grid of column
// widths (hStrips) and row heights (vStrips). SetStrips fills it from the record's page size, page
// breaks adjust single strips, and a confirmed page setup empties it.
DEFINE_CLASS_INFO(CPrinter, CObject)

namespace {

// The Printing Manager's general call that switches its fast text-only mode off.
void DraftTextOff() {
    // The block is cleared so that the fields other than the opcode go in as zero. Without memory
    // for it the call is skipped and the mode stays as it was.
    Handle block = NewHandleClear(sizeof(TGnlData));
    if (block == nullptr) return;
    reinterpret_cast<TGnlData*>(*block)->iOpCode = noDraftBitsOp;
    PrGeneral(block);
    DisposeHandle(block);
}

// Replaces the whole array with count equal strips; a count of 0 or less leaves it empty, which
// HavePagination reports as no pagination.
void FillStrips(CRunArray* strips, int32_t count, int32_t size) {
    strips->DeleteAll();
    if (count > 0) strips->InsertValue(1, size, count);
}

// Strip numbers start at 1. An index past the end adds one strip, any other overwrites the strip
// in place.
void SetStrip(CRunArray* strips, int16_t index, int16_t size) {
    if (strips->GetNumItems() < index) strips->InsertValue(index, size, 1);
    else strips->SetValue(index, size);
}

// The watch, cursor 4 of the program's resource file, as the application loads it.
constexpr int16_t kWatchCursorID = 4;

void WatchCursor() {
    CursHandle watch = MacGetCursor(kWatchCursorID);
    if (watch != nullptr) TheShellForViews().SetCursor(*watch);
}

}  // namespace

// The flags must be cleared before the first OpenPrintMgr, since ClosePrintMgr decides from them
// what to close. The result tells whether PrValidate had to change the record; it is false when
// there is no record or the manager did not open.
Boolean CPrinter::IPrinter(CDocument* aDocument, THPrint aPrintRecord) {
    savedResFile = -1;
    pageOpen = false;
    docOpen = false;
    printMgrOpen = false;
    printPort = nullptr;
    Boolean changed = false;
    OpenPrintMgr(false);
    if (PrError() == noErr) {
        if (aPrintRecord != nullptr) changed = PrValidate(aPrintRecord);
        if (PrError() != noErr) ErrorAlert(PrError(), 0);
    }
    if (aPrintRecord != nullptr) ASI_ReleasePrinter();
    ClosePrintMgr();
    document = aDocument;
    printRecord = aPrintRecord;
    printDirection = kPrintDownFirst;
    hStrips = new CRunArray;
    hStrips->IRunArray();
    vStrips = new CRunArray;
    vStrips->IRunArray();
    return changed;
}

void CPrinter::Dispose() {
    ClosePrintMgr();
    __ForgetHandle(printRecord);
    __ForgetObject(hStrips);
    __ForgetObject(vStrips);
    CObject::Dispose();
}

// Marks the manager open even when PrOpen reports an error, so ClosePrintMgr is due after either
// result. With showAlert false the answer is always true, and the caller has to look at PrError
// itself.
Boolean CPrinter::OpenPrintMgr(Boolean showAlert) {
    // Opening the Printing Manager may change the current resource file.
    savedResFile = CurResFile();
    printMgrOpen = true;
    PrOpen();
    DraftTextOff();
    if (showAlert && PrError() != noErr) {
        PositionDialog('ALRT', kPrintMgrAlert);
        StopAlert(kPrintMgrAlert, nullptr);
        return false;
    }
    return true;
}

// Closes from the inside out: page, document, manager, then the resource file that was current
// before opening. Each flag drops before its closing call, and a second call returns at once, so
// error paths may call this freely.
void CPrinter::ClosePrintMgr() {
    if (!printMgrOpen) return;
    if (docOpen) {
        if (pageOpen) {
            pageOpen = false;
            PrClosePage(printPort);
        }
        docOpen = false;
        PrCloseDoc(printPort);
    }
    printMgrOpen = false;
    printPort = nullptr;
    PrClose();
    if (savedResFile != -1) {
        UseResFile(savedResFile);
        savedResFile = -1;
    }
}

// Makes a default record on first use and revalidates the existing one on later calls. The answer
// is null when there is no record yet and the manager could not be opened.
THPrint CPrinter::GetPrintRecord() {
    OpenPrintMgr(false);
    if (PrError() == noErr) {
        if (printRecord == nullptr) {
            THPrint made = reinterpret_cast<THPrint>(NewHandleCanFail(kPrintRecordSize));
            // FailNIL leaves the method, so the manager has to be closed before it; printRecord is
            // set only once the allocation is known to have worked.
            if (made == nullptr) ClosePrintMgr();
            FailNIL(made);
            printRecord = made;
            PrintDefault(printRecord);
        } else {
            PrValidate(printRecord);
        }
    }
    ClosePrintMgr();
    return printRecord;
}

// Without a record all four results are zero. A failure inside the TRY is swallowed here, and the
// results then keep whatever the caller had in them.
void CPrinter::GetPageInfo(Rect* paperRect, Rect* pageRect, int16_t* hRes, int16_t* vRes) {
    TRY {
        THPrint record = GetPrintRecord();
        OpenPrintMgr(false);
        if (PrError() == noErr && record != nullptr) {
            PrValidate(record);
            FailOSErr(PrError());
        }
        if (record != nullptr) ASI_ReleasePrinter();
        ClosePrintMgr();
        if (record == nullptr) {
            *paperRect = Rect{0, 0, 0, 0};
            *pageRect = Rect{0, 0, 0, 0};
            *hRes = 0;
            *vRes = 0;
        } else {
            *paperRect = (**record).rPaper;
            *pageRect = (**record).prInfo.rPage;
            *hRes = (**record).prInfo.iHRes;
            *vRes = (**record).prInfo.iVRes;
        }
    } CATCH {
        ClosePrintMgr();
        NO_PROPAGATE;
    } ENDTRY
}

// A failure in the dialog closes the manager and passes on to the caller, so the strips are reset
// only after a confirmed dialog without error.
Boolean CPrinter::DoPageSetup() {
    THPrint record = GetPrintRecord();
    Boolean confirmed = false;
    TRY {
        if (OpenPrintMgr(true) && record != nullptr) {
            confirmed = PrStlDialog(record);
            FailOSErr(PrError());
        }
    } CATCH {
        ClosePrintMgr();
    } ENDTRY
    if (record != nullptr) ASI_ReleasePrinter();
    ClosePrintMgr();
    // The page size may have changed.
    if (confirmed) ResetPagination();
    return confirmed;
}

void CPrinter::SetPrintDir(tPrintDirection aDirection) { printDirection = aDirection; }

Boolean CPrinter::HavePagination() {
    return hStrips != nullptr && vStrips != nullptr && hStrips->GetNumItems() > 0 && vStrips->GetNumItems() > 0;
}

void CPrinter::ResetPagination() {
    hStrips->DeleteAll();
    vStrips->DeleteAll();
}

// Every strip starts at the record's printable page size: with an rPage 552 wide and 730 high, 2
// by 3 strips become widths 552, 552 and heights 730, 730, 730. Without a record both arrays stay
// empty.
void CPrinter::SetStrips(int16_t hCount, int16_t vCount) {
    ResetPagination();
    if (printRecord == nullptr) return;
    const Rect& page = (**printRecord).prInfo.rPage;
    FillStrips(hStrips, hCount, page.right - page.left);
    FillStrips(vStrips, vCount, page.bottom - page.top);
}

// Turns a break position into a width by taking off the columns before it: with column 1 at 500, a
// break for column 2 at 900 makes it 400 wide. Later columns keep their widths and so shift along.
void CPrinter::SetHorizPageBreak(int16_t column, int32_t hPos) {
    SetStripWidth(column, static_cast<int16_t>(hPos - hStrips->SumRange(1, column - 1)));
}

void CPrinter::SetVertPageBreak(int16_t row, int32_t vPos) {
    SetStripHeight(row, static_cast<int16_t>(vPos - vStrips->SumRange(1, row - 1)));
}

// The count is read as an argument, before FillStrips empties the array, so the number of strips
// survives.
void CPrinter::SetAllStripWidths(int16_t stripWidth) { FillStrips(hStrips, hStrips->GetNumItems(), stripWidth); }

void CPrinter::SetStripWidth(int16_t column, int16_t stripWidth) { SetStrip(hStrips, column, stripWidth); }

void CPrinter::SetAllStripHeights(int16_t stripHeight) { FillStrips(vStrips, vStrips->GetNumItems(), stripHeight); }

void CPrinter::SetStripHeight(int16_t row, int16_t stripHeight) { SetStrip(vStrips, row, stripHeight); }

void CPrinter::GetStripCount(int16_t* hCount, int16_t* vCount) {
    *hCount = hStrips != nullptr ? static_cast<int16_t>(hStrips->GetNumItems()) : 0;
    *vCount = vStrips != nullptr ? static_cast<int16_t>(vStrips->GetNumItems()) : 0;
}

// Pages count from 1. With 3 columns and 2 rows, page 4 gives p = 3: across first it is row 2,
// column 1; down first it is column 2, row 2.
void CPrinter::PageNumToStrips(int16_t pageNum, int16_t* row, int16_t* column) {
    int16_t columns = 0, rows = 0;
    GetStripCount(&columns, &rows);
    const int32_t p = pageNum - 1;
    // A direction's divisor of 0 (no pagination) answers strip 1 rather than trapping.
    if (printDirection == kPrintAcrossFirst) {
        *row = static_cast<int16_t>(columns != 0 ? p / columns + 1 : 1);
        *column = static_cast<int16_t>(columns != 0 ? p % columns + 1 : 1);
    } else {
        *column = static_cast<int16_t>(rows != 0 ? p / rows + 1 : 1);
        *row = static_cast<int16_t>(rows != 0 ? p % rows + 1 : 1);
    }
}

// Adds up the strips before the page's own, so with columns 500 wide, column 2 starts at h = 500.
void CPrinter::GetPageStart(int16_t pageNum, LongPt* start) {
    int16_t row = 0, column = 0;
    PageNumToStrips(pageNum, &row, &column);
    start->h = hStrips->SumRange(1, column - 1);
    start->v = vStrips->SumRange(1, row - 1);
}

void CPrinter::GetPageArea(int16_t pageNum, LongRect* area) {
    int16_t row = 0, column = 0;
    PageNumToStrips(pageNum, &row, &column);
    LongPt start{};
    GetPageStart(pageNum, &start);
    area->left = start.h;
    area->top = start.v;
    area->right = start.h + hStrips->GetValue(column);
    area->bottom = start.v + vStrips->GetValue(row);
}

// The manager is closed again before the page range is handed on. The range goes back to 1 to 9999
// in the CATCH as well, because a failure passes on from there and skips the lines at the end.
void CPrinter::DoPrint() {
    THPrint record = GetPrintRecord();
    TheShellForViews().SetCursor(&qd.arrow);
    Boolean confirmed = false;
    TRY {
        if (OpenPrintMgr(true) && record != nullptr) {
            confirmed = PrJobDialog(record);
            FailOSErr(PrError());
        }
    } CATCH {
        ClosePrintMgr();
    } ENDTRY
    ClosePrintMgr();
    if (record == nullptr) return;
    TRY {
        if (confirmed) {
            WatchCursor();
            PrintPageRange((**record).prJob.iFstPage, (**record).prJob.iLstPage);
        }
    } CATCH {
        (**record).prJob.iFstPage = 1;
        (**record).prJob.iLstPage = 9999;
    } ENDTRY
    // The next job dialog offers all pages again.
    (**record).prJob.iFstPage = 1;
    (**record).prJob.iLstPage = 9999;
}

void CPrinter::PrintPageRange(int16_t, int16_t) {}
