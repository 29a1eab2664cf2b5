// toolbox/sound/Sound.cpp
#include "toolbox/sound/Sound.h"

#include <atomic>

#include "host/display/DisplayBackend.h"

namespace {
std::atomic<int32_t> beepCount{0};
}

// The display sounds it (a short tone where it has audio); the count is kept either way.
void SysBeep(int16_t) {
    ++beepCount;
    host::Display().Beep();
}

int32_t SysBeepCount() {
    return beepCount;
}
