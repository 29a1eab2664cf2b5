// shell/printing/PrintingSeam.cpp
#include "shell/printing/PrintingSeam.h"

namespace {
// Answers until SetDocumentsForPrinting puts in another object, which must outlive its use because
// only its address is kept.
DocumentsForPrinting sHeadless;
DocumentsForPrinting* sDocuments = &sHeadless;
}  // namespace

DocumentsForPrinting& TheDocumentsForPrinting() { return *sDocuments; }
void SetDocumentsForPrinting(DocumentsForPrinting& documents) { sDocuments = &documents; }
void ResetDocumentsForPrinting() { sDocuments = &sHeadless; }
