// model/run/tests/StatusClockTest.cpp
// When the run's status is due: the clock is read after an abort poll or after a stretch
// of steps that follows the steps' speed, and a reading finds it due once a second.
#include <gtest/gtest.h>

#include "model/blocks/AbortPoll.h"
#include "model/run/RunStatus.h"
#include "toolbox/events/Events.h"

namespace {

using events::AdvanceFakeClock;
using events::UseFakeClock;
using events::UseRealClock;

class StatusClockTest : public testing::Test {
protected:
    void SetUp() override { UseFakeClock(1000); }
    void TearDown() override { UseRealClock(); }
};

// Steps of a second each: the clock is read every step and the status is due every step.
TEST_F(StatusClockTest, SlowStepsReadTheClockEveryStep) {
    StatusClock clock(TickCount());
    for (int step = 0; step < 10; ++step) {
        AdvanceFakeClock(60);
        EXPECT_TRUE(clock.Due()) << step;
    }
}

// Fast steps: the clock is looked at after ever longer stretches, but a poll makes it read
// at once; the status still comes once a second.
TEST_F(StatusClockTest, FastStepsReadTheClockSeldomOrAtAPoll) {
    StatusClock clock(TickCount());
    int due = 0;
    // 20,000 steps in 2 seconds, no poll: the clock stays still between the 1-tick moves.
    for (int step = 1; step <= 20000; ++step) {
        if (step % 167 == 0) AdvanceFakeClock(1);
        if (clock.Due()) ++due;
    }
    EXPECT_GE(due, 1);
    EXPECT_LE(due, 2);
    // The stretch is at its longest now: a second without a poll passes unseen for a while...
    AdvanceFakeClock(60);
    EXPECT_FALSE(clock.Due());
    // ...and is seen at the next poll.
    ++gAbortPolls;
    EXPECT_TRUE(clock.Due());
    ++gAbortPolls;
    EXPECT_FALSE(clock.Due());   // once a second at most
}

}  // namespace
