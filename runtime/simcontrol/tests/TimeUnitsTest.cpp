// runtime/simcontrol/tests/TimeUnitsTest.cpp
// Conversions between time units with the model's calendar, and the run parameters.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "blockcall/GlobalsRecord.h"
#include "runtime/simcontrol/RunParameters.h"
#include "runtime/simcontrol/TimeUnits.h"
#include "runtime/simcontrol/tests/SimControlFixture.h"

namespace {

using simtest::FakeDocument;

// Checks unit conversion and the setting of run parameters against the record of a fake model
// document, with no worksheet or blocks. Conversions use the calendar in that record, or the
// defaults when no document is active; SetRunParameters writes to both the record and the globals.
// SetUp therefore starts both afresh, and TearDown removes the document again.
class TimeUnitsTest : public testing::Test {
protected:
    void SetUp() override {
        InitGlobals();
        FakeDocument::Install();
    }
    void TearDown() override { FakeDocument::Remove(); }
};

TEST_F(TimeUnitsTest, ConvertsWithTheDefaultCalendar) {
    struct Case {
        double v;
        int32_t from, to;
        double want;
    };
    // The default calendar has 24 hours a day, 7 days a week, 30 days a month and 360 days a year.
    // So 3 weeks are 21 / 30 = 0.7 months, and a month is 30 * 24 * 3600 = 2592000 seconds.
    const Case cases[] = {
        {90, kTimeMinutes, kTimeHours, 1.5},
        {2, kTimeDays, kTimeHours, 48},
        {1, kTimeYears, kTimeMonths, 12},
        {1500, kTimeMilliseconds, kTimeSeconds, 1.5},
        {2, kTimeHours, kTimeMilliseconds, 7200000},
        {3, kTimeSeconds, kTimeMinutes, 0.05},
        {36, kTimeHours, kTimeDays, 1.5},
        {84, kTimeHours, kTimeWeeks, 0.5},
        {1, kTimeWeeks, kTimeMinutes, 10080},
        {1, kTimeMonths, kTimeSeconds, 2592000},
        {14, kTimeDays, kTimeWeeks, 2},
        {2, kTimeWeeks, kTimeDays, 14},
        {720, kTimeDays, kTimeYears, 2},
        {3, kTimeWeeks, kTimeMonths, 0.7},
        {2, kTimeMonths, kTimeWeeks, 60.0 / 7.0},
        {6, kTimeMonths, kTimeYears, 0.5},
        {1, kTimeYears, kTimeWeeks, 360.0 / 7.0},
        {5, kTimeNone, kTimeHours, 5},   // no unit on one side: unchanged
        {5, kTimeHours, 0, 5},
        {5, kTimeDays, kTimeDays, 5},
        {5, 10, kTimeHours, 0},          // codes above 9
        {5, kTimeHours, 10, 0},
    };
    for (bool model : {true, false}) {
        FakeDocument::active = model;   // the defaults serve without a model
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.v << " from " << c.from << " to " << c.to << (model ? "" : " without a model"));
            // The tolerance is relative, so where 0 is wanted the result must be exactly 0.
            EXPECT_NEAR(convertTimeUnits(c.v, c.from, c.to), c.want, 1e-12 * std::fabs(c.want));
        }
    }
}

TEST_F(TimeUnitsTest, TheModelKeepsItsUnitAndCalendar) {
    EXPECT_EQ(GetTimeUnits(), kTimeNone);   // a new model
    EXPECT_EQ(setTimeUnits(kTimeDays), 0);
    EXPECT_EQ(GetTimeUnits(), kTimeDays);
    EXPECT_EQ(FakeDocument::record.timeUnits, kTimeDays);
    // 8 hours a day, 5 days a week, 20 days a month and 250 days a year: 2 days give 16 hours, and
    // a year gives 250 / 20 = 12.5 months.
    setTimeConstants(8, 5, 20, 250);   // working days
    EXPECT_EQ(convertTimeUnits(2, kTimeDays, kTimeHours), 16);
    EXPECT_EQ(convertTimeUnits(1, kTimeYears, kTimeMonths), 12.5);
    EXPECT_EQ(convertTimeUnits(10, kTimeDays, kTimeWeeks), 2);

    // Deactivating only hides the record. Once it is active again, the old unit and hours show
    // that the refused calls wrote nothing.
    FakeDocument::active = false;
    EXPECT_EQ(GetTimeUnits(), 0);
    EXPECT_EQ(setTimeUnits(kTimeHours), -1);
    setTimeConstants(1, 1, 1, 1);
    FakeDocument::active = true;
    EXPECT_EQ(FakeDocument::record.timeUnits, kTimeDays);
    EXPECT_EQ(FakeDocument::record.hoursPerDay, 8);
}

TEST_F(TimeUnitsTest, RunParametersAreCheckedThenStored) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double end, start, runs, steps;
        // 0 when stored; -1 when the end is not after the start, -2 for too few steps, -3 for too
        // many and -4 for a run count out of range.
        int32_t result;
        double wantStart = 0, wantEnd = 0, wantStep = 0;   // when set
        int16_t wantRuns = 0;
        int32_t wantSteps = 0;
    };
    // The model starts at 0 to 10 with 11 steps of 1 and one run.
    const Case cases[] = {
        {10, 0, 1, 101, 0, 0, 10, 0.1, 1, 101},
        {5, 2, 1, 1, 0, 2, 5, 3, 1, 1},          // one step: the whole span
        {10, 0, 2.5, 11, 0, 0, 10, 1, 2, 11},    // runs: ties to even
        {10, 0, 3.5, 11, 0, 0, 10, 1, 4, 11},
        {10, 0, 1, 10.6, 0, 0, 10, 10.0 / 10.0, 1, 11},   // steps rounded after the checks
        {nan, nan, nan, nan, 0, 0, 10, 1, 1, 11},
        {20, nan, nan, nan, 0, 0, 20, 2, 1, 11},  // the model's start, checked against the new end
        {-5, nan, 1, 11, -1},                     // ... and failing against it
        {4, 4, 1, 11, -1},
        {10, 0, 1, 0.5, -2},
        {10, 0, 1, 2000000001, -3},
        {10, 0, 0.4, 11, -4},
        {10, 0, 32768, 11, -4},
        {10, 0, 1, nan, 0, 0, 10, 1, 1, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "end " << c.end << " start " << c.start << " runs " << c.runs << " steps " << c.steps);
        // Fresh for each case, since a NaN argument keeps what the model holds and a rejected call
        // must leave these starting values.
        FakeDocument::record = ModelDocRecord{};
        InitGlobals();
        EXPECT_EQ(SetRunParameters(c.end, c.start, c.runs, c.steps), c.result);
        const ModelDocRecord& r = FakeDocument::record;
        if (c.result != 0) {
            // A rejected call changes neither place: the record keeps its 10 and 11, and ENDTIME
            // stays at the 0 of InitGlobals.
            EXPECT_EQ(r.endTime, 10);
            EXPECT_EQ(r.numSteps, 11);
            EXPECT_EQ(globals.ENDTIME, 0);
            continue;
        }
        EXPECT_EQ(r.startTime, c.wantStart);
        EXPECT_EQ(r.endTime, c.wantEnd);
        // The step is the span divided by one less than the step count: 10 / 100 = 0.1 for 101
        // steps. A count of 1 takes the whole span instead of dividing by 0.
        EXPECT_DOUBLE_EQ(r.timeStep, c.wantStep);
        EXPECT_EQ(r.numRuns, c.wantRuns);
        EXPECT_EQ(r.numSteps, c.wantSteps);
        EXPECT_EQ(globals.STARTTIME, c.wantStart);
        EXPECT_EQ(globals.ENDTIME, c.wantEnd);
        EXPECT_EQ(globals.DELTATIME, r.timeStep);
        EXPECT_EQ(globals.NUMSIMS, c.wantRuns);
        EXPECT_EQ(globals.NUMSTEPS, c.wantSteps);
    }
}

}  // namespace
