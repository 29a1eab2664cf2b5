// shell/printing/CKorvanPrinter.cpp
#include "shell/printing/CKorvanPrinter.h"

#include "shell/printing/PrintingSeam.h"
#include "toolbox/resources/Resources.h"

// Gives a printer a job name and a page counter that starts at 1 and runs on when changeDoc puts
// in another document.
DEFINE_CLASS_INFO(CKorvanPrinter, CNoWarningPrinter)

Boolean CKorvanPrinter::IKorvanPrinter(CDocument* aDocument, THPrint aPrintRecord) {
    const Boolean answer = INoWarningPrinter(aDocument, aPrintRecord);
    warnedOnce = false;
    pageCounter = 1;
    GetIndString(printName, kPrintNameList, kPrintNameItem);
    return answer;
}

// Does nothing, so the standard dialog and loop are reached by calling CNoWarningPrinter::DoPrint
// by its qualified name.
void CKorvanPrinter::DoPrint() {}

void CKorvanPrinter::changeDoc(CDocument* aDocument) { document = aDocument; }

int16_t CKorvanPrinter::who() { return TheDocumentsForPrinting().FrontWindowKind(); }
