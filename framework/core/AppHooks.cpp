// framework/core/AppHooks.cpp
#include "framework/core/AppHooks.h"

#include <cstdlib>

#include "framework/core/Failure.h"

// Forwards the core's requests to whichever AppHooks object is installed, with a built-in default
// so the pointer is not null before installation or after a reset.
CApplication* gApplication = nullptr;
int32_t gSleepTime = 0;
Boolean gInBackground = false;
int32_t gKeyCode = 0;
RgnHandle gUtilRgn = nullptr;

void AppHooks::JumpToEventLoop() {
    Failure(kSilentCancel, 0);
}

namespace {

AppHooks sNoApplication;
AppHooks* sHooks = &sNoApplication;

}  // namespace

AppHooks& TheAppHooks() { return *sHooks; }
void SetAppHooks(AppHooks& hooks) { sHooks = &hooks; }
void ResetAppHooks() { sHooks = &sNoApplication; }

int16_t AppGetPhase() { return TheAppHooks().GetPhase(); }

void AppExit() { TheAppHooks().Exit(); }

// Declared noreturn, so returning to the caller would be undefined behaviour; an override may
// return, hence the second raise.
void AppJumpToEventLoop() {
    TheAppHooks().JumpToEventLoop();
    Failure(kSilentCancel, 0);   // an application whose override came back
}

// Does not call AppExit; std::exit runs static destructors but leaves the callers' locals
// undestroyed.
void EndProgram() {
    std::exit(EXIT_FAILURE);
}
