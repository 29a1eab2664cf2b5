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
#include "model/blocks/DebuggerEntry.h"
#include "model/blocktypes/CVocab.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/ModelDocuments.h"
#include "model/libraries/CLibsHandler.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/ModelDocuments.h"
#include "modelwindow/CTypeDialog.h"
#include "shell/help/CHelpBox.h"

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
    // The help window reads its topics again: a save replaced the block types' help texts
    // it held.
    void HelpTopicsChanged() override {
        if (theHelpBox != nullptr && theHelpBox->window != nullptr && theHelpBox->chooser != nullptr) theHelpBox->Redo();
    }
    // Every debugger window of the open models goes (the blocks' own ones of the block
    // type), and the debugger stays quiet for a few idle turns.
    void CloseDebuggerDocs(CVocab* vocab) override {
        gStopDebugging = kStopDebuggingPasses;
        ForEachOpenModel([&](CWorkSht* ws) { ws->CloseAllDebuggerDocs(vocab); });
    }
    // The breakpoints' cached variable locations belong to the code compiled before.
    void ResetAllBreakPoints() override {
        if (CBreakPointList* list = TheModelDocuments().BreakpointsOf(nullptr, false)) list->ResetAllBreakPoints();
        ForEachOpenModel([](CWorkSht* ws) {
            if (CBreakPointList* list = TheModelDocuments().BreakpointsOf(reinterpret_cast<CObject*>(ws->modelDoc), false))
                list->ResetAllBreakPoints();
        });
    }

private:
    template <typename F>
    static void ForEachOpenModel(F f) {
        CList* sheets = TheModelDocuments().OpenWorksheets();
        for (int32_t i = 1; sheets != nullptr && i <= sheets->GetNumItems(); ++i)
            f(static_cast<CWorkSht*>(sheets->NthItem(i)));
    }
};
WindowsForStructures sStructures;

}  // namespace

void InstallStructureWindows() { SetStructureServices(sStructures); }
void RemoveStructureWindows() { ResetStructureServices(); }
