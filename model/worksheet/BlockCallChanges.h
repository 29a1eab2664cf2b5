// model/worksheet/BlockCallChanges.h
#pragma once
#include <cstdint>

#include "toolbox/memory/MasterPointers.h"

// Counts blocks placed, bound and disposed and changes of a simulation order, so that what
// a run worked out from them (its resolved block calls) is worked out again.
extern uint64_t gBlockCallChanges;
inline void BlockCallsChanged() {
    ++gBlockCallChanges;
    ++gAddressChanges;
}
