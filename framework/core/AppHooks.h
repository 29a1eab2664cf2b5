// framework/core/AppHooks.h
#pragma once
// What the core asks of the application object. CApplication (framework/app) derives
// from the director layer, above this library, so it installs itself as the core's
// AppHooks when it is made and sets gApplication; until then the defaults behave as a
// program without an application: phase 0, no Exit of its own, failure 1 to abandon
// work, and an allocation flag kept here.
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

class AppHooks {
public:
    virtual ~AppHooks() = default;
    // 0 initialising, 1 in the event loop, 2 after it ended.
    virtual int16_t GetPhase() { return 0; }
    // The application's Exit: releases what the program holds before it ends.
    virtual void Exit() {}
    // Abandons the current work: raises the silent failure 1.
    virtual void JumpToEventLoop();
    // While set, allocations never draw on the memory reserve (the can-fail functions).
    virtual void RequestMemory(Boolean mayFail) { allocationMayFail_ = mayFail; }
    virtual Boolean AllocationMayFail() { return allocationMayFail_; }
    // While set, the reserve keeps its critical floor instead of its ordinary one.
    virtual void SetCriticalOperation(Boolean critical) { (void)critical; }

private:
    Boolean allocationMayFail_ = false;
};

AppHooks& TheAppHooks();
// Installs the application; the object must outlive its use (the application is never
// freed). ResetAppHooks goes back to the default.
void SetAppHooks(AppHooks& hooks);
void ResetAppHooks();

// The application's phase.
int16_t AppGetPhase();
// The application's Exit.
void AppExit();
// Abandons the current work silently: the application's JumpToEventLoop, or failure 1.
[[noreturn]] void AppJumpToEventLoop();

// Ends the program (ExitToShell): an unhandled failure or missing resources.
[[noreturn]] void EndProgram();
