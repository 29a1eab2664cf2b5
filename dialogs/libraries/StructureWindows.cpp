// dialogs/libraries/StructureWindows.cpp
// What the block structure windows ask of the windows above them: the save-block dialog,
// the block type dialog, and the blocks of the open models.
#include "dialogs/libraries/StructureWindows.h"

#include "dialogs/libraries/CCompilerChore.h"
#include "dialogs/libraries/CSaveBlkDialog.h"
#include "dialogs/libraries/LibraryCompiles.h"
#include "devtools/structure/CStructureDoc.h"
#include "framework/core/CList.h"
#include "model/blocks/CBreakPointList.h"
#include "model/blocktypes/CVocab.h"
#include "model/libraries/CLibsHandler.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/ModelDocuments.h"
#include "modelwindow/CTypeDialog.h"

namespace {

class WindowsForStructures : public StructureServices {
public:
    Boolean PickLibrary(CObject* doc, CLibrary** library, Str255 name, Boolean renaming) override {
        CSaveBlkDialog* dialog = new CSaveBlkDialog;
        if (!dialog->ISaveBlkDialog(doc, library, name, renaming)) {
            *library = nullptr;
            return false;
        }
        return *library != nullptr;
    }
    void OpenTypeDialog(BlockTypeHost* doc) override { ::OpenTypeDialog(doc); }
    void UnloadMods() override { TheLibraryCompileApplication().UnloadMods(true); }
    void CheckChangedVocab(CVocab* vocab) override { TheLibraryCompileApplication().CheckChangedVocab(vocab); }
    Boolean ModelsUse(CVocab* vocab) override {
        if (gLibsHandler == nullptr) return false;
        gLibsHandler->GetUsedLibsList(nullptr, false, nullptr, false, false);
        return vocab->usedFlag != 0;
    }
    void ContinueLibraryCompile() override { ScheduleCompilerChore(); }
    // The breakpoint conditions' cached operand places belong to the code just replaced.
    void ResetAllBreakPoints() override {
        ModelDocuments& documents = TheModelDocuments();
        if (CBreakPointList* list = documents.BreakpointsOf(nullptr, false)) list->ResetAllBreakPoints();
        CList* sheets = documents.OpenWorksheets();
        for (int32_t i = 1; sheets != nullptr && i <= sheets->GetNumItems(); ++i) {
            auto* ws = static_cast<CWorkSht*>(sheets->NthItem(i));
            if (CBreakPointList* list = documents.BreakpointsOf(reinterpret_cast<CObject*>(ws->modelDoc), false))
                list->ResetAllBreakPoints();
        }
    }
};
WindowsForStructures sStructures;

}  // namespace

void InstallStructureWindows() { SetStructureServices(sStructures); }
void RemoveStructureWindows() { ResetStructureServices(); }
