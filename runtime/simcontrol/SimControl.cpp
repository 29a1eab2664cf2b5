// runtime/simcontrol/SimControl.cpp
#include "runtime/simcontrol/SimControl.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "blockcall/Trampoline.h"
#include "framework/core/Failure.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "blockcall/BlockMessages.h"
#include "model/blocktypes/RunFlags.h"
#include "model/files/ModelFileRecords.h"
#include "model/run/ReportTrace.h"
#include "model/run/RunLoop.h"
#include "model/run/SimOrder.h"
#include "model/worksheet/CWorkShtObj.h"
#include "blockcall/ErrorContext.h"
#include "blockcall/GlobalsRecord.h"
#include "blockcall/RuntimeErrorHook.h"
#include "model/blocks/AbortPoll.h"
#include "runtime/messages/BlockNumbers.h"
#include "runtime/simcontrol/ModelDocument.h"
#include "shell/ErrorState.h"
#include "shell/host/HostPaths.h"
#include "toolbox/stdfile/StandardFile.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Lets block code stop, resume, start and save the model it belongs to, mostly by passing the
// request to the active model document. Starting a run needs the most care: it is refused while
// another is active, put off through these two flags while the model opens, and otherwise carried
// out inside the block's own call. gForceUnload is false while such a run is under way and true
// again afterwards.
Boolean gOpenModelRun = false;
Boolean gOpenModelDlg = false;

namespace {

// The block-code state of the system call in progress, put back when a run or dialog
// started from block code is over, also after a failure.
struct SavedCallState {
    SavedBlockCall calls;
    Boolean inBlock = gInBlock;
    // Restoring in the destructor covers early returns as well as the normal end.
    ~SavedCallState() { gInBlock = inBlock; }
};

}  // namespace

void AbortAllSims() {
    InitCursor();
    // Makes the current run count as the last: with 5 runs set, CURRENTSIM becomes 5 and none is
    // left to start.
    globals.CURRENTSIM = globals.NUMSIMS;
    userAbortCode();
}

void AbortSilent() {
    if (!gInBlock) return;
    // The first block to abort is kept; a later abort does not replace it.
    if (gAbortedBlock == nullptr) gAbortedBlock = CurrentBlock();
    Failure(kSilentAbort, 0);
}

void ResumeSimulation() {
    if (gSimulation) TheActiveModelDocument().AppCommand(kCmdResume);
}

int32_t vorlRunSimulation(int32_t showSetup) {
    ActiveModelDocument& document = TheActiveModelDocument();
    if (gActiveModelWorkSht == nullptr || !document.RunsSimulations()) return 0;
    if (gSimulation) {
        runtime::RaiseRuntimeError(kErrAlreadyRunning);
        return 0;
    }
    SavedCallState saved;
    CBlock* block = CurrentBlock();
    if (block != nullptr && block->currentMessage == OPENMODEL) {
        // The model is still being opened: its opening code runs it once it is open.
        gOpenModelRun = true;
        gOpenModelDlg = showSetup != 0;
        // The 1 says that the request was taken, not that a run has taken place.
        return 1;
    }
    if (!gForceUnload) {   // a run that block code asked for is already on its way
        runtime::RaiseRuntimeError(kErrAlreadyRunning);
        return 0;
    }
    Boolean failed = false;
    TRY {
        gForceUnload = false;
        int16_t setup = kRunSetupOK;
        if (showSetup != 0) setup = document.RunSetup(1);
        if (setup == kRunSetupOK) failed = document.RunSimulation();
        if (setup == kRunSetupRunFailed) failed = true;
    } CATCH {
        failed = true;
        NO_PROPAGATE;
    } ENDTRY
    gForceUnload = true;
    // Only a failure gives 0. A setup result of 100 means the dialog already ran the simulation,
    // so it is not run again and the result is 1, as for a cancelled setup; 101 gives 0.
    return failed ? 0 : 1;
}

int32_t vorlRunSetup() {
    if (ActiveModelRecord() == nullptr) return 0;
    SavedCallState saved;
    // Only result 3 counts as confirmed; 100 and 101 give 0 here.
    return TheActiveModelDocument().RunSetup(0) == kRunSetupOK ? 1 : 0;
}

int32_t GetSimulationPhase() { return gSimulationPhase; }

int32_t GetReportType() {
    const ModelDocRecord* r = ActiveModelRecord();
    return r != nullptr ? r->reportType : 0;
}

int32_t isFirstReport() { return gReportOrderFlag; }

int32_t GetGlobalSimulationOrder(int32_t n) {
    const CWorkShtObj* obj = runtime::BlockObject(n);
    return obj != nullptr ? obj->simIndex : -1;
}

void makeFeedbackBlock(int32_t flag) {
    CBlock* block = CurrentBlock();
    // During a run a call without a current block is refused as well; outside a run any message
    // may set the flag.
    if (gSimulation && (block == nullptr || block->currentMessage != ENDSIM)) {
        runtime::RaiseRuntimeError(kErrFeedbackOutsideEndSim);
        return;
    }
    // Only the low byte is stored, so 256 clears the flag just as 0 does.
    if (block != nullptr) block->feedback = static_cast<uint8_t>(flag & 0xFF);
}

void SaveModel() {
    if (ActiveModelRecord() != nullptr) TheActiveModelDocument().DoCommand(kCmdSave);
}

int32_t SaveModelAs(unsigned char* path) {
    if (path == nullptr || path[0] == 0) return kSaveAsNoPath;
    const std::string full(reinterpret_cast<const char*>(path + 1), path[0]);
    const size_t slash = full.rfind('/');
    const std::string name = slash == std::string::npos ? full : full.substr(slash + 1);
    // A path that ends in a slash names a folder but no file.
    if (name.empty()) return kSaveAsNotSaved;
    // "model" gives the folder ".", "/model" gives "/", and "/a/b/model" gives "/a/b".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : full.substr(0, slash);
    Str255 folderName;
    folderName[0] = static_cast<unsigned char>(std::min<size_t>(folder.size(), 255));
    std::memcpy(folderName + 1, folder.data(), folderName[0]);
    const int16_t wd = WdFromPathName(folderName);
    // A value below 1 is an error code instead of a folder reference and goes to the caller
    // unchanged.
    if (wd < 1) return wd;
    SFReply reply{};
    // The reply is filled in as if the user had confirmed a save dialog, so the document saves
    // without asking for a name.
    reply.good = true;
    reply.vRefNum = wd;
    reply.fName[0] = static_cast<unsigned char>(std::min<size_t>(name.size(), 255));
    std::memcpy(reply.fName + 1, name.data(), reply.fName[0]);
    SavedCallState saved;
    return TheActiveModelDocument().SaveAs(&reply) ? 0 : kSaveAsNotSaved;
}

void vorlOpenNotebook() {
    if (gActiveModelWorkSht != nullptr) TheActiveModelDocument().OpenNotebook();
}
