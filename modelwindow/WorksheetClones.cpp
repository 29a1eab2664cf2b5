// modelwindow/WorksheetClones.cpp
#include "modelwindow/WorksheetClones.h"

#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CloneRecords.h"

namespace {
WorksheetClones sWorksheetClonesHeadless;
WorksheetClones* sClones = &sWorksheetClonesHeadless;
}  // namespace

WorksheetClones& TheWorksheetClones() { return *sClones; }
void SetWorksheetClones(WorksheetClones& clones) { sClones = &clones; }
void ResetWorksheetClones() { sClones = &sWorksheetClonesHeadless; }

void FinishAllClientsToV4() {
    for (const SavedClients& saved : TakeSavedClients()) {
        CWorkSht* ws = saved.worksheet;
        // A worksheet whose window is not open builds its panes when it opens.
        if (ws != nullptr && ws->cloneList != nullptr && ws->pane != nullptr)
            TheWorksheetClones().BuildPanes(ws->pane, ws, saved.select);
    }
}
