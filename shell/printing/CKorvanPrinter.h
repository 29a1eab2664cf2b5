// shell/printing/CKorvanPrinter.h
#pragma once
// The program printer: a running page counter and a job name for the page footers of
// the documents it prints in one job, and the kind of the front window. The model and
// structure printers derive from it and print through their own operations.
#include "shell/printing/CNoWarningPrinter.h"

// Item 5 of this list is the default job name.
constexpr int16_t kPrintNameList = 128;
constexpr int16_t kPrintNameItem = 5;

class CKorvanPrinter : public CNoWarningPrinter {
    DECLARE_CLASS_INFO(CKorvanPrinter)
public:
    Boolean IKorvanPrinter(CDocument* aDocument, THPrint aPrintRecord);
    // The derived printers print through their own operations.
    void DoPrint() override;
    // Lends the printer to another document for the next part of a job.
    virtual void changeDoc(CDocument* aDocument);
    // The kind of the front document window (PrintingSeam.h).
    int16_t who();

    Boolean warnedOnce;
    int16_t printKind;
    int32_t pageCounter;
    Str255 printName;
};
