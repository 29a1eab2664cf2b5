// framework/printing/CPrinter.h
#pragma once
// The printer of one document: its print record, the Printing Manager opened and closed
// around every use, the page setup and job dialogs, and the document's pagination as
// column widths and row heights. The print job itself is a subclass's PrintPageRange.
#include "framework/core/CObject.h"
#include "framework/core/LongCoords.h"
#include "framework/views/CPane.h"
#include "toolbox/printing/Printing.h"

class CDocument;
class CRunArray;

// Page order: 0 across the rows first, any other value down the columns first.
using tPrintDirection = uint8_t;
constexpr tPrintDirection kPrintAcrossFirst = 0;
constexpr tPrintDirection kPrintDownFirst = 1;

// The stop alert shown when the Printing Manager cannot be opened.
constexpr int16_t kPrintMgrAlert = 250;

class CPrinter : public CObject, public PrinterPages {
    DECLARE_CLASS_INFO(CPrinter)
public:
    // True when PrValidate had to change the given record; false without a record.
    Boolean IPrinter(CDocument* aDocument, THPrint aPrintRecord);
    void Dispose() override;

    // True when the Printing Manager is open (also on an error when no alert is asked:
    // the caller then reads PrError itself).
    virtual Boolean OpenPrintMgr(Boolean showAlert);
    // Closes an open page, document and the Printing Manager; winds up a failed job.
    virtual void ClosePrintMgr();
    // The record, made with the defaults when there is none; none when the Printing
    // Manager could not be opened.
    virtual THPrint GetPrintRecord();
    // Never raises: the places stay as they were when something fails.
    virtual void GetPageInfo(Rect* paperRect, Rect* pageRect, int16_t* hRes, int16_t* vRes);
    virtual Boolean DoPageSetup();
    virtual void SetPrintDir(tPrintDirection aDirection);
    virtual Boolean HavePagination();
    virtual void ResetPagination();
    void SetStrips(int16_t hCount, int16_t vCount) override;
    virtual void SetHorizPageBreak(int16_t column, int32_t hPos);
    virtual void SetVertPageBreak(int16_t row, int32_t vPos);
    void SetAllStripWidths(int16_t stripWidth) override;
    virtual void SetStripWidth(int16_t column, int16_t stripWidth);
    void SetAllStripHeights(int16_t stripHeight) override;
    virtual void SetStripHeight(int16_t row, int16_t stripHeight);
    virtual void GetStripCount(int16_t* hCount, int16_t* vCount);
    virtual void PageNumToStrips(int16_t pageNum, int16_t* row, int16_t* column);
    virtual void GetPageStart(int16_t pageNum, LongPt* start);
    void GetPageArea(int16_t pageNum, LongRect* area) override;
    virtual void DoPrint();
    // The job over pages first to last; nothing here, the program's printers run it.
    virtual void PrintPageRange(int16_t firstPage, int16_t lastPage);

    CDocument* document;
    THPrint printRecord;        // owned
    TPPrPort printPort;         // the port of the open print document
    tPrintDirection printDirection;
    Boolean printMgrOpen;
    Boolean docOpen;
    Boolean pageOpen;
    int16_t savedResFile;       // the current resource file before PrOpen; -1: none saved
    CRunArray* hStrips;         // column widths, column 1 first
    CRunArray* vStrips;         // row heights
};
