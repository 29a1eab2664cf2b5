// toolbox/events/Ticks.cpp
// The tick clock: sixtieths of a second from a monotonic clock, or a fake clock that only
// tests move.
#include <chrono>
#include <thread>

#include "toolbox/events/Events.h"

namespace {

struct Clock {
    bool fake = false;
    uint32_t fakeTicks = 0;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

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
    const auto elapsed = std::chrono::steady_clock::now() - c.start;
    // Counting from 1 keeps 0 free as "never" for callers that store tick counts.
    return 1 + static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() * 60 / 1000000);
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

void UseRealClock() { C().fake = false; }

// Declared where tests use it: they let timed waits pass at once and then go on in real
// time from there.
void ResumeRealClock() {
    Clock& c = C();
    if (!c.fake) return;
    // Ticks count from 1 at the clock's start (see TickCount).
    const auto ticks = std::chrono::microseconds(((static_cast<int64_t>(c.fakeTicks) - 1) * 1000000 + 59) / 60);
    c.start = std::chrono::steady_clock::now() - std::chrono::duration_cast<std::chrono::steady_clock::duration>(ticks);
    c.fake = false;
}

bool FakeClock() { return C().fake; }

}  // namespace events
