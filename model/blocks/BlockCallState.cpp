// model/blocks/BlockCallState.cpp
#include "model/blocks/BlockCallState.h"

#include <chrono>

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
int16_t gDebugState = 0;
int32_t gDebuggerLastStackNumItems = 0;
Boolean gUseProfile = false;
double* profile = nullptr;
int32_t totalIndex = 0;
int16_t deep = 0;
int64_t inside[kProfileDepth + 1] = {};

namespace {
BlockCallHooks gHooks;
}

void SetBlockCallHooks(const BlockCallHooks& hooks) { gHooks = hooks; }
const BlockCallHooks& GetBlockCallHooks() { return gHooks; }

void myAbort() {
    if (gHooks.myAbort != nullptr)
        gHooks.myAbort();
}

void userAbort() {
    if (gHooks.userAbort != nullptr)
        gHooks.userAbort();
}

int64_t ProfileGetTime() {
    if (gHooks.ProfileGetTime != nullptr)
        return gHooks.ProfileGetTime();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
