// shell/printing/CTextPrinter.h
#pragma once
// The printer every text window owns: page setup and printing of the base printer, and
// the document it prints can be changed as the program printers' can.
#include "shell/printing/CNoWarningPrinter.h"

class CTextPrinter : public CNoWarningPrinter {
    DECLARE_CLASS_INFO(CTextPrinter)
public:
    Boolean ITextPrinter(CDocument* aDocument, THPrint aPrintRecord);
    virtual void changeDoc(CDocument* aDocument);
};
