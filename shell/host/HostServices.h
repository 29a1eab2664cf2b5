// shell/host/HostServices.h
#pragma once
// Small answers of the host: the profiling clock, free memory and system resources.
#include <cstdint>

#include "toolbox/MacTypes.h"

// A monotonic count and its ticks per second: differences divided by the frequency
// are seconds.
int64_t ProfileGetTime();
int64_t ProfileGetFreq();

// Free system resources in percent: a Linux host has no such limit, so always 100.
int16_t myWinResources();
// The free resources in percent and the memory available in bytes (what the kernel
// says it can still give, swap included), each 2,000,000,000 when not above 0.
void myPurgeSpace(int32_t* resources, int32_t* freeBytes);
// True when an operation should not go on for lack of resources; never here, since the
// resources are always 100 percent.
Boolean ResourceCheck();

// True when memory is short for `bytes` more: a negative count, or the count and a margin
// of 40,000 bytes above the memory available.
Boolean memCheck(int32_t bytes);
