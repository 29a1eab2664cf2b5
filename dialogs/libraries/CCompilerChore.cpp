// dialogs/libraries/CCompilerChore.cpp
#include "dialogs/libraries/CCompilerChore.h"

#include <algorithm>
#include <vector>

#include "dialogs/libraries/LibraryCompiles.h"
#include "framework/app/CApplication.h"
#include "framework/core/CList.h"
#include "framework/core/ToolboxUtils.h"
#include "model/libraries/LibraryBlockTypes.h"
#include "shell/WindowUpdates.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/quickdraw/QuickDraw.h"

DEFINE_CLASS_INFO(CCompilerChore, CChore)

namespace {

CCompilerChore* sPending = nullptr;
// Chores that have asked; each is disposed of once it is off the idle list and no
// longer inside its own turn (a resumed compile runs events, and so idle turns, inside it).
std::vector<CCompilerChore*> sDone;

bool OnIdleList(CChore* chore) {
    return gApplication != nullptr && gApplication->idleChores != nullptr &&
           gApplication->idleChores->FindIndex(chore) != 0;
}

void DisposeFinished() {
    auto finished = [](CCompilerChore* chore) {
        if (chore->performing || OnIdleList(chore)) return false;
        chore->Dispose();
        return true;
    };
    sDone.erase(std::remove_if(sDone.begin(), sDone.end(), finished), sDone.end());
}

}  // namespace

void CCompilerChore::ICompilerChore() {
    performed = false;
    performing = false;
}

void CCompilerChore::Perform(int32_t*) {
    if (performed) return;
    performed = true;
    performing = true;
    if (sPending == this) sPending = nullptr;
    sDone.push_back(this);
    DialogDeactivate();
    InitCursor();
    PositionDialog('ALRT', kContinueCompileAlert);
    if (NoteAlert(kContinueCompileAlert, nullptr) == 1 && gContinueCompile != nullptr) {
        TheLibraryCompileApplication().CompileLibraries(gDebugStatusCompile, false);
    } else {
        gContinueCompile = nullptr;
        gStopAllCompiles = true;
    }
    performing = false;
    // Off the idle list after this pass; set last, as the passes run inside the resumed
    // compile clear it.
    toBeCanceled = this;
}

void ScheduleCompilerChore() {
    DisposeFinished();
    if (sPending != nullptr || gContinueCompile == nullptr || gApplication == nullptr) return;
    sPending = new CCompilerChore;
    sPending->ICompilerChore();
    gApplication->AssignIdleChore(sPending);
}

CCompilerChore* PendingCompilerChore() { return sPending; }

void EndCompilerChores() {
    if (sPending != nullptr) sDone.push_back(sPending);
    sPending = nullptr;
    for (CCompilerChore* chore : sDone)
        if (gApplication != nullptr && gApplication->idleChores != nullptr) gApplication->CancelIdleChore(chore);
    DisposeFinished();
}
