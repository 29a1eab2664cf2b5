// dialogs/ModelOfPane.cpp
#include "dialogs/ModelOfPane.h"

#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/WorksheetView.h"

CDocument* ModelDocumentOf(CWorkSht* worksheet) {
    // The null test must come first, because modelDoc is read from the worksheet.
    return worksheet != nullptr ? TheWorksheetView().WindowDocument(worksheet->modelDoc) : nullptr;
}
