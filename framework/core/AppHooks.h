// framework/core/AppHooks.h
#pragma once
// What the core asks of the application object. CApplication (framework/app) derives
// from the director layer, above this library, so it hands the core these entry points
// when it is made (SetAppHooks) and sets gApplication; until then the core behaves as
// when no application exists.
#include "toolbox/MacTypes.h"
#include "toolbox/quickdraw/QDTypes.h"

class CApplication;
extern CApplication* gApplication;

// Ticks that the next event wait may last; set to 0 whenever something must happen at once.
extern int32_t gSleepTime;
// True while the application is suspended (another program is in front).
extern Boolean gInBackground;
// The last key-down or auto-key: its character when between 1 and 127, else its virtual
// key code; the switchboard sets it at every key event, block code reads and clears it.
extern int32_t gKeyCode;
// A scratch region of the framework, made at start-up (or when first needed).
extern RgnHandle gUtilRgn;

struct AppHooks {
    int16_t (*GetPhase)() = nullptr;              // 0 initialising, 1 in the event loop, 2 after
    void (*Exit)() = nullptr;                      // the application's Exit
    void (*JumpToEventLoop)() = nullptr;           // raises the silent failure 1
    void (*RequestMemory)(Boolean mayFail) = nullptr;   // sets the allocation-may-fail flag
    Boolean (*AllocationMayFail)() = nullptr;      // reads it
    void (*SetCriticalOperation)(Boolean critical) = nullptr;
};

void SetAppHooks(const AppHooks& hooks);
const AppHooks& GetAppHooks();

// The application's phase, 0 when there is no application.
int16_t AppGetPhase();
// The application's Exit, when there is an application.
void AppExit();
// Abandons the current work silently: the application's JumpToEventLoop, or failure 1.
[[noreturn]] void AppJumpToEventLoop();

// Ends the program (ExitToShell): an unhandled failure or missing resources.
[[noreturn]] void EndProgram();
