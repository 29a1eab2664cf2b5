// framework/core/CanFail.h
#pragma once
// Allocations that may fail harmlessly: they never draw on the application's memory
// reserve, so they answer null (or set MemError) instead of raising.
#include "toolbox/MacTypes.h"

// Sets the allocation-may-fail flag; answers its previous value.
Boolean SetAllocation(Boolean canFail);
Handle NewHandleCanFail(Size size);   // cleared; null when memory is short
void ResizeHandleCanFail(Handle h, Size size);   // the caller reads MemError
Handle GetResourceCanFail(ResType type, int16_t id);
void SetCriticalOperation(Boolean critical);
