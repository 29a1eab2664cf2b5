// testsupport/PrintToPdf.h
#pragma once
// A model printed into a PDF file as the Print command prints it once its dialogs are
// answered: the job dialog takes the file and the page range, and the printer prints the
// parts its options name (the caller sets them).
#include <gtest/gtest.h>

#include <string>

#include "modelwindow/CWorksheetPrinter.h"
#include "toolbox/printing/PrintDialogs.h"
#include "toolbox/printing/Printing.h"

namespace testsupport {

inline void PrintModelToPdf(CWorksheetPrinter* printer, const std::string& pdf, int16_t first = 1,
                            int16_t last = 9999) {
    ASSERT_NE(printer, nullptr);
    PrScriptJobAnswer(PrJobAnswer{true, pdf, first, last, 1});
    THPrint record = printer->GetPrintRecord();
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(PrJobDialog(record));
    printer->firstPage = first;
    printer->lastPage = last;
    printer->printKind = printer->who();
    printer->DoPrintAll();
}

}  // namespace testsupport
