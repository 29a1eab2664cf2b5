// toolbox/events/Ticks.cpp
// The tick clock: sixtieths of a second since the system started, or a fake clock that
// only tests move.
#include <time.h>

#include <chrono>
#include <thread>

#include "toolbox/events/Events.h"

namespace {

struct Clock {
    bool fake = false;
    uint32_t fakeTicks = 0;
    uint32_t offset = 0;   // added to the system's ticks once a test went back to real time
};

// Sixtieths of a second since the system started, suspended time included: every start
// of the program reads on from where the last one was, as clock seeds need.
uint32_t SystemTicks() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const uint64_t sixtieths = static_cast<uint64_t>(now.tv_sec) * 60 + static_cast<uint64_t>(now.tv_nsec) * 60 / 1000000000;
    return static_cast<uint32_t>(sixtieths);
}

Clock& C() {
    static Clock c;
    return c;
}

// The double-click and caret times of the host's defaults (500 and 530 ms).
constexpr uint32_t kDoubleClickTicks = 30;
constexpr uint32_t kCaretTicks = 32;

}  // namespace

uint32_t TickCount() {
    Clock& c = C();
    if (c.fake) return c.fakeTicks;
    return SystemTicks() + c.offset;
}

void Delay(uint32_t numTicks, uint32_t* finalTicks) {
    Clock& c = C();
    if (c.fake) {
        c.fakeTicks += numTicks;
    } else {
        const uint32_t until = TickCount() + numTicks;
        while (TickCount() < until) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (finalTicks) *finalTicks = TickCount();
}

uint32_t GetDblTime() { return kDoubleClickTicks; }
uint32_t GetCaretTime() { return kCaretTicks; }

namespace events {

void UseFakeClock(uint32_t ticks) {
    C().fake = true;
    C().fakeTicks = ticks;
}

void AdvanceFakeClock(uint32_t ticks) { C().fakeTicks += ticks; }

void UseRealClock() {
    C().fake = false;
    C().offset = 0;
}

// Declared where tests use it: they let timed waits pass at once and then go on in real
// time from there.
void ResumeRealClock() {
    Clock& c = C();
    if (!c.fake) return;
    c.offset = c.fakeTicks - SystemTicks();
    c.fake = false;
}

bool FakeClock() { return C().fake; }

}  // namespace events
