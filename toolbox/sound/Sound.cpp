// toolbox/sound/Sound.cpp
#include "toolbox/sound/Sound.h"

#include <atomic>

namespace {
std::atomic<int32_t> beepCount{0};
}

void SysBeep(int16_t) {
    // No audio device is opened for the alert sound; the count is what is observable.
    ++beepCount;
}

int32_t SysBeepCount() {
    return beepCount;
}
