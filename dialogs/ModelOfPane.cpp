// dialogs/ModelOfPane.cpp
#include "dialogs/ModelOfPane.h"

#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CWorkShtDoc.h"

CDocument* ModelDocumentOf(CWorkSht* worksheet) {
    return worksheet != nullptr ? worksheet->modelDoc : nullptr;
}
