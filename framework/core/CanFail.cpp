// framework/core/CanFail.cpp
#include "framework/core/CanFail.h"

#include "framework/core/AppHooks.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"

// Lets a single Toolbox allocation fail without raising, by switching the application's flag
// around the call. Each wrapper saves the previous setting, turns the flag on, makes its request
// and puts the saved setting back. Restoring instead of clearing lets a wrapper run inside a wider
// may-fail stretch without ending it.
Boolean SetAllocation(Boolean canFail) {
    AppHooks& app = TheAppHooks();
    const Boolean previous = app.AllocationMayFail();
    app.RequestMemory(canFail);
    return previous;
}

Handle NewHandleCanFail(Size size) {
    Boolean previous = SetAllocation(true);
    Handle h = NewHandleClear(size);
    SetAllocation(previous);
    return h;
}

void ResizeHandleCanFail(Handle h, Size size) {
    Boolean previous = SetAllocation(true);
    SetHandleSize(h, size);
    SetAllocation(previous);
}

Handle GetResourceCanFail(ResType type, int16_t id) {
    Boolean previous = SetAllocation(true);
    Handle h = GetResource(type, id);
    SetAllocation(previous);
    return h;
}

void SetCriticalOperation(Boolean critical) {
    TheAppHooks().SetCriticalOperation(critical);
}
