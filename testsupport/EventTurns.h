// testsupport/EventTurns.h
#pragma once
// On-screen tests push their input first and then turn the event loop a fixed number of
// times to let it be handled and drawn. Two waits of the program serve nothing there: the
// start-up picture's four seconds, and the idle sleep of up to a third of a second in each
// turn for input the test never sends.
#include "framework/app/CApplication.h"
#include "framework/core/CChore.h"
#include "toolbox/events/Events.h"

namespace events {
// The real clock again, going on from the fake clock's time, so that no tick count taken
// meanwhile lies in the future (toolbox/events/Ticks.cpp).
void ResumeRealClock();
}  // namespace events

namespace testsupport {

class AwakeChore : public CChore {
public:
    void Perform(int32_t* maxSleep) override { *maxSleep = 0; }
};

// Every later turn of the loop returns at once when nothing is waiting, as in a busy
// program. The chore stays with the application for the rest of the test.
inline void KeepTurnsAwake(CApplication* app) { app->AssignIdleChore(new AwakeChore); }

// Runs `start` (the application's initialiser) with its timed waits passing at once, then
// lets the real clock go on from there.
template <class Start>
void WithoutTimedWaits(Start start) {
    events::UseFakeClock(TickCount());
    start();
    events::ResumeRealClock();
}

// For a start through the program's windowed start-up, whose ready hook comes after the
// start-up picture: the clock stands still until the hook calls ResumeRealClock, or until
// this goes when the start fails before that.
class StoppedClock {
public:
    StoppedClock() { events::UseFakeClock(TickCount()); }
    ~StoppedClock() { events::ResumeRealClock(); }
    StoppedClock(const StoppedClock&) = delete;
    StoppedClock& operator=(const StoppedClock&) = delete;
};

}  // namespace testsupport
