// shell/printing/CTextPrinter.cpp
#include "shell/printing/CTextPrinter.h"

// Passes its setup straight to the base printer and adds a way to change the document it prints.
DEFINE_CLASS_INFO(CTextPrinter, CNoWarningPrinter)

Boolean CTextPrinter::ITextPrinter(CDocument* aDocument, THPrint aPrintRecord) {
    return INoWarningPrinter(aDocument, aPrintRecord);
}

void CTextPrinter::changeDoc(CDocument* aDocument) { document = aDocument; }
