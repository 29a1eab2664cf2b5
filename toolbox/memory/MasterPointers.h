// toolbox/memory/MasterPointers.h
#pragma once
#include <cstdint>

// Counts every change of a master pointer (a handle emptied, moved, reallocated, purged or
// disposed), so that a caller that keeps addresses out of handles knows when to look again.
extern uint64_t gMasterPointerChanges;
// Grows with every master pointer change and with the counts of changes that higher layers
// keep for the same end (they note theirs here as well), never 0: a caller whose addresses
// depend on all of them compares this one word.
extern uint64_t gAddressChanges;
