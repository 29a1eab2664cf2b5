// model/blocks/BlockCallState.cpp
#include "model/blocks/BlockCallState.h"

#include "model/blocks/AbortPoll.h"
#include "model/worksheet/CWorkSht.h"
#include "shell/host/HostServices.h"

// Holds the switches, counters and profiling storage that block calls share, as plain globals that
// start off, zero or null. It also keeps two pointers, to the application interface and to the
// dynamic-array interface, each aimed at a static default object, so the getters can return a
// reference before anything is installed. The setters store the address and take no ownership: an
// installed object must outlive its use or be replaced through the matching reset.
CWorkSht* gActiveModelWorkSht = nullptr;
Boolean gShowBlockMessages = false;
Boolean gAutoScrollToBlock = false;
Boolean gMovieOn = false;
Boolean gAnimationOn = false;
Boolean gSimPauseAtMCOD = false;
Boolean gSimPauseBeginning = false;
Boolean gAlreadyPaused = false;
Boolean gSimPause = false;
Boolean gSimStepMode = false;
Boolean gInAbort = false;
Boolean gSimulateMsgsPhase = false;
Boolean gEmulationOptimize = false;
Boolean gReportOn = false;
Boolean gTraceOn = false;
double gReportRefNum = 0;
double gTraceRefNum = 0;
int16_t globalError = 0;
int32_t messageCount = 0;
int32_t gDebugState = 0;
int32_t gDebuggerLastStackNumItems = 0;
Boolean gUseProfile = false;
double* profile = nullptr;
int32_t totalIndex = 0;
int16_t deep = 0;
// One slot beyond kProfileDepth, so that depths 0 through 2000 are all valid indices.
int64_t inside[kProfileDepth + 1] = {};

// The leading :: picks the free function; without it the method would call itself.
int64_t BlockCallApplication::ProfileGetTime() { return ::ProfileGetTime(); }

void BlockCallApplication::HideDebugger(CWorkSht* worksheet) {
    if (worksheet != nullptr) worksheet->HideDebugger();
}

namespace {

BlockCallApplication sNoApplication;
BlockCallApplication* sApplication = &sNoApplication;
BlockArrays sNoArrays;
BlockArrays* sArrays = &sNoArrays;

}  // namespace

BlockCallApplication& TheBlockCallApplication() { return *sApplication; }
void SetBlockCallApplication(BlockCallApplication& application) { sApplication = &application; }
void ResetBlockCallApplication() { sApplication = &sNoApplication; }

BlockArrays& TheBlockArrays() { return *sArrays; }
void SetBlockArrays(BlockArrays& arrays) { sArrays = &arrays; }
void ResetBlockArrays() { sArrays = &sNoArrays; }

void myAbort() { myAbortPoll(); }
void userAbort() { userAbortCode(); }
