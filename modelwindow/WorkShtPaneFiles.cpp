// modelwindow/WorkShtPaneFiles.cpp
// The worksheet pane's model-file commands: inserting a chosen model file into the
// worksheet, and saving the selection as a model file of its own.
#include <string>

#include "framework/app/CApplication.h"
#include "framework/core/Failure.h"
#include "framework/core/ToolboxUtils.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CWkDelTask.h"
#include "modelwindow/CWorkShtDoc.h"
#include "modelwindow/CWorkShtPane.h"
#include "modelwindow/WorksheetClones.h"
#include "shell/CKorvanFile.h"
#include "shell/ErrorAlert.h"
#include "toolbox/files/Files.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/stdfile/StandardFile.h"
#include "toolbox/text/TextUtils.h"

namespace {
constexpr int16_t kDefaultNameList = 128;
constexpr int16_t kWorkShtPaneFilesDefaultNameIndex = 5;
}  // namespace

void CWorkShtPane::InsertModel() {
    auto* doc = dynamic_cast<CWorkShtDoc*>(GetSupervisor());
    if (worksheet == nullptr || doc == nullptr || gApplication == nullptr) return;
    SFReply reply{};
    gApplication->ChooseFile(&reply);
    if (!reply.good) return;
    CWorkSht* ws = worksheet;
    TRY {
        ws->SetDirty();
        Point place;
        ws->GetPlacePt(&place);
        ws->UnselectAll();
        FSSpec fileSpec;
        FailOSErr(FSMakeFSSpec(reply.vRefNum, 0, reply.fName, &fileSpec));
        auto* file = new CKorvanFile;
        file->IKorvanFile(kModelFile);
        // The undo task owns the file from here on.
        auto* task = new CWkDelTask;
        task->IWkDelTask(kUndoImport, ws, nullptr, &place, file);
        GetSupervisor()->Notify(task);
        file->SpecifyFSSpec(fileSpec);
        file->Open(fsRdPerm);
        Rect area{};
        doc->InsertModelFile(file, reply.fType, &place, &area);
        task->TakePastedObjects();
        RefreshRect(&area);
        file->Close();
    } CATCH {
        GetSupervisor()->NotifyClean(nullptr);
        NO_PROPAGATE;   // the reader has reported what went wrong
    } ENDTRY
    // The clones that came with the model's blocks show once all of it is in.
    FinishAllClientsToV4();
    ws->SetDirty();
    ChangedSimOrderOf(ws);
    CalculateWorksheetBounds();
}

void CWorkShtPane::SaveSelection() {
    auto* doc = dynamic_cast<CWorkShtDoc*>(GetSupervisor());
    if (worksheet == nullptr || doc == nullptr) return;
    Point where{};
    FindDlogPosition('DLOG', sfPutDialogID, &where);
    Str255 prompt, suggested;
    GetIndString(prompt, kModelStrings, kSaveSelectionPrompt);
    GetIndString(suggested, kDefaultNameList, kWorkShtPaneFilesDefaultNameIndex);
    SFReply reply{};
    SFPPutFile(where, prompt, suggested, nullptr, &reply, sfPutDialogID, nullptr);
    if (!reply.good) return;
    std::string hostPath;
    if (MacNameToPath(reply.vRefNum, 0, reply.fName, &hostPath) != noErr) {
        error(kCannotWriteError, nullptr, false);
        return;
    }
    GetSupervisor()->NotifyClean(nullptr);
    TRY {
        doc->WriteSelection(hostPath);
    } CATCH {
        error(kCannotWriteError, nullptr, false);
        NO_PROPAGATE;
    } ENDTRY
}
