// app/ModelBuildingSeam.cpp
#include "app/ModelBuildingSeam.h"

#include <algorithm>
#include <vector>

#include "app/IdleChores.h"
#include "framework/app/CApplication.h"
#include "host/display/DisplayBackend.h"
#include "framework/core/AppHooks.h"
#include "framework/core/CKorvanArray.h"
#include "framework/core/CList.h"
#include "framework/core/UrgentChores.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CWorkShtObj.h"
#include "model/worksheet/ModelDocuments.h"
#include "modelwindow/CWorkShtDoc.h"
#include "modelwindow/CWorkShtPane.h"
#include "runtime/modelbuilding/ModelBuildingWindows.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/stdfile/StandardFile.h"

namespace {

// Answers the model-building calls of block code with the program's real windows: requests about a
// worksheet go to its pane or its document, others to the display, a file dialog or an urgent
// chore. A worksheet may be null or have no pane, and the methods check for that before they act.
// One static object serves the whole program and takes effect once InstallModelBuildingWindows has
// handed it over.
constexpr int32_t kCmdDuplicate = 2013;
// The open dialog that asks where a model is that a link partner named.
constexpr int16_t kLocateModelDialog = 171;

class ModelWindowBuilding : public ModelBuildingWindows {
public:
    // CReadviseChore asks this before it restores a link and queues itself again while the answer
    // is true.
    Boolean ReadingModel() override { return gDuringOpenModel; }
    void CalculateBounds(CWorkSht* ws) override {
        if (ws != nullptr && ws->pane != nullptr) ws->pane->CalculateWorksheetBounds();
    }
    void Duplicate(CWorkSht* ws) override {
        if (ws != nullptr && ws->pane != nullptr) ws->pane->DoCommand(kCmdDuplicate);
    }
    Boolean ClearSelectionUndoably(CWorkSht* ws) override {
        // The pane's Clear sends DELETEBLOCK and keeps what it clears in a delete task,
        // which Undo brings back.
        if (ws == nullptr || ws->pane == nullptr || ws->objects == nullptr) return ModelBuildingWindows::ClearSelectionUndoably(ws);
        // Noted before the command, since afterwards the selection no longer tells what was to be
        // cleared. The pointers are only compared later, never followed, so it does not matter
        // what became of the objects.
        std::vector<CObject*> selected;
        for (int32_t i = 1; i <= ws->objects->GetNumItems(); ++i)
            if (auto* o = static_cast<CWorkShtObj*>(ws->objects->NthItem(i)); o != nullptr && o->selected) selected.push_back(o);
        ws->pane->DoCommand(cmdClear);
        // A refused DELETEBLOCK or a failed Clear leaves the blocks on the worksheet.
        for (int32_t i = 1; i <= ws->objects->GetNumItems(); ++i)
            if (std::find(selected.begin(), selected.end(), ws->objects->NthItem(i)) != selected.end()) return false;
        // True means that none of the noted objects is left: if one of three stays, the answer is
        // false although two are gone. An empty selection also gives true.
        return true;
    }
    // Null when there is no worksheet or pane to do it in; otherwise the result is whatever the
    // pane returns.
    CWorkShtObj* MakeIntoHBlock(CWorkSht* ws, const unsigned char* name) override {
        if (ws == nullptr || ws->pane == nullptr) return nullptr;
        return reinterpret_cast<CWorkShtObj*>(ws->pane->MakeIntoHBlock(name));
    }
    // Gives a copy of the list, so a caller can walk it while models open or close, though the
    // worksheets themselves are not kept alive by it. No list gives an empty vector.
    std::vector<CWorkSht*> OpenWorksheets() override {
        std::vector<CWorkSht*> sheets;
        CList* list = TheModelDocuments().OpenWorksheets();
        for (int32_t i = 1; list != nullptr && i <= list->GetNumItems(); ++i)
            sheets.push_back(static_cast<CWorkSht*>(list->NthItem(i)));
        return sheets;
    }
    // WinSetFocus: the frame window takes the keyboard.
    void FocusFrame() override { host::Display().FocusFrame(); }
    void ActivateModel(CWorkSht* ws) override {
        CWorkShtDoc* doc = ws != nullptr ? ws->modelDoc : nullptr;
        if (doc == nullptr) return;
        doc->Activate();
        doc->Select();
    }
    // Acts on the active model only and just stores the family; without an active model the call
    // has no effect.
    void SetModelFont(int16_t family) override {
        if (gActiveModelDoc != nullptr) gActiveModelDoc->document.doc.textFont = family;
    }
    // The calling block code is still running, so the quit is left to a CQuitChore on the next
    // pass.
    void QuitAfterBlockCode() override {
        auto* chore = new CQuitChore;
        AssignUrgentChore(chore);
    }
    Boolean LocateModel(const unsigned char* name, SFReply* reply) override {
        // A run without the program's windows has no one to ask.
        if (gApplication == nullptr) return false;
        // The name replaces ^0 in the dialog's text, so it has to be set before the dialog is
        // opened.
        ParamText(name, nullptr, nullptr, nullptr);
        static const OSType kModelFiles[1] = {'KV2S'};
        static const unsigned char kNoPrompt[1] = {0};
        SFPGetFile(Point{-1, -1}, kNoPrompt, nullptr, 1, kModelFiles, nullptr, reply, kLocateModelDialog, nullptr);
        // False when the user cancels; the other fields of the reply count only when this is true.
        return reply->good;
    }
};

ModelWindowBuilding sBuilding;

}  // namespace

void InstallModelBuildingWindows() { SetModelBuildingWindows(sBuilding); }
void RemoveModelBuildingWindows() { ResetModelBuildingWindows(); }
// Returns the program's own object whether or not it is installed at the moment.
ModelBuildingWindows& ProgramModelBuildingWindows() { return sBuilding; }
