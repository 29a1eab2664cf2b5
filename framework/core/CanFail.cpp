// framework/core/CanFail.cpp
#include "framework/core/CanFail.h"

#include "framework/core/AppHooks.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"

// Without an application there is no reserve to hold back; the flag is kept here so
// that nested settings still restore correctly.
static Boolean sAllocationMayFail = false;

Boolean SetAllocation(Boolean canFail) {
    const AppHooks& app = GetAppHooks();
    if (gApplication != nullptr && app.RequestMemory != nullptr && app.AllocationMayFail != nullptr) {
        Boolean previous = app.AllocationMayFail();
        app.RequestMemory(canFail);
        return previous;
    }
    Boolean previous = sAllocationMayFail;
    sAllocationMayFail = canFail;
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
    const AppHooks& app = GetAppHooks();
    if (gApplication != nullptr && app.SetCriticalOperation != nullptr) app.SetCriticalOperation(critical);
}
