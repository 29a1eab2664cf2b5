// shell/host/HostServices.cpp
#include "shell/host/HostServices.h"

#include <time.h>

#include <cstdio>
#include <cstring>
#include <limits>

namespace {

// Answers timing, memory and resource questions from the kernel's clock and /proc/meminfo.
// memCheck takes its figure from myPurgeSpace, which turns an unreadable or zero reading into
// kPlenty, so a missing meminfo reads as ample memory rather than none.
constexpr int32_t kPlenty = 2000000000;
constexpr int16_t kLowResourcesPercent = 15;
constexpr int64_t kMemoryMargin = 40000;

// MemAvailable plus SwapFree of /proc/meminfo, in bytes; 0 when unreadable.
int64_t AvailableBytes() {
    FILE* f = std::fopen("/proc/meminfo", "r");
    if (f == nullptr) return 0;
    int64_t total = 0;
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
        long long kb = 0;
        // The literal text has to match from the line's start, so other lines convert nothing.
        if (std::sscanf(line, "MemAvailable: %lld kB", &kb) == 1 || std::sscanf(line, "SwapFree: %lld kB", &kb) == 1)
            total += static_cast<int64_t>(kb) * 1024;
    }
    std::fclose(f);
    return total;
}

}  // namespace

int64_t ProfileGetTime() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    // Seconds become nanoseconds, matching the frequency below.
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

int64_t ProfileGetFreq() { return 1000000000; }

int16_t myWinResources() { return 100; }

void myPurgeSpace(int32_t* resources, int32_t* freeBytes) {
    const int32_t r = myWinResources();
    const int64_t bytes = AvailableBytes();
    *resources = r > 0 ? r : kPlenty;
    *freeBytes = bytes <= 0 ? kPlenty
                            : static_cast<int32_t>(bytes > std::numeric_limits<int32_t>::max()
                                                       ? std::numeric_limits<int32_t>::max()
                                                       : bytes);
}

Boolean ResourceCheck() {
    // The user would be asked below kLowResourcesPercent; the resources never fall
    // there on this host.
    static_assert(kLowResourcesPercent > 0);
    return false;
}

Boolean memCheck(int32_t bytes) {
    if (bytes < 0) return true;
    int32_t resources = 0, available = 0;
    myPurgeSpace(&resources, &available);
    // The sum is made in 64 bits, as a count near the int32_t limit would overflow. 1,000,000
    // bytes need 1,040,000 available; exactly that much is enough.
    return static_cast<int64_t>(bytes) + kMemoryMargin > available;
}
