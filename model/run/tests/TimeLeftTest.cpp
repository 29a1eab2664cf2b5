// model/run/tests/TimeLeftTest.cpp
#include <gtest/gtest.h>

#include "model/run/TimeLeft.h"

namespace {

// Checks that the time left is worked out from the ticks spent and the share of the span done, and
// that the caller's waiting text stands in where no estimate is possible.
TEST(TimeLeft, EstimatesFromTheTimeSpentSoFar) {
    struct Case {
        const char* what;
        double start, end, current;
        uint32_t ticks;
        const char* expected;
    };
    // A tick is a sixtieth of a second: 3930 ticks are 65.5 s for half the span, so as much again
    // is left, shown as 1:05.
    const Case cases[] = {
        {"half done after a minute", 0, 10, 5, 3600, "1:00"},
        {"seconds get a leading zero", 0, 10, 5, 3600 + 330, "1:05"},
        {"past the end is no time", 0, 10, 12, 3600, "0:00"},
        {"no simulated time yet", 0, 10, 0, 60, "Wait"},
        {"nothing spent at the start", 0, 10, 0, 0, "Wait"},
        {"more minutes than a count holds", 0, 1e300, 1e-300, 60, "Wait"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TimeLeftText(c.start, c.end, c.current, c.ticks, "Wait"), c.expected);
    }
}

}  // namespace
