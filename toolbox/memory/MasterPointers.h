// toolbox/memory/MasterPointers.h
#pragma once
#include <cstdint>

// Counts every change of a master pointer (a handle emptied, moved, reallocated, purged or
// disposed), so that a caller that keeps addresses out of handles knows when to look again.
extern uint64_t gMasterPointerChanges;
