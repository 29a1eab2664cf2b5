// framework/core/AppHooks.cpp
#include "framework/core/AppHooks.h"

#include <cstdlib>

#include "framework/core/Failure.h"

CApplication* gApplication = nullptr;
int32_t gSleepTime = 0;
Boolean gInBackground = false;
int32_t gKeyCode = 0;
RgnHandle gUtilRgn = nullptr;

static AppHooks sHooks;

void SetAppHooks(const AppHooks& hooks) {
    sHooks = hooks;
}

const AppHooks& GetAppHooks() {
    return sHooks;
}

int16_t AppGetPhase() {
    return gApplication != nullptr && sHooks.GetPhase != nullptr ? sHooks.GetPhase() : 0;
}

void AppExit() {
    if (gApplication != nullptr && sHooks.Exit != nullptr) sHooks.Exit();
}

void AppJumpToEventLoop() {
    if (gApplication != nullptr && sHooks.JumpToEventLoop != nullptr) sHooks.JumpToEventLoop();
    Failure(kSilentCancel, 0);
}

void EndProgram() {
    std::exit(EXIT_FAILURE);
}
