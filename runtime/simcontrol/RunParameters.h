// runtime/simcontrol/RunParameters.h
#pragma once
// Block code changes the run setup of the model: end and start time, runs and steps.
#include <cstdint>

enum : int32_t {
    kRunParamsSet = 0,
    kRunParamsStartNotBeforeEnd = -1,
    kRunParamsTooFewSteps = -2,
    kRunParamsTooManySteps = -3,
    kRunParamsBadRuns = -4,
};
constexpr double kMaxRunSteps = 2000000000.0;
constexpr double kMaxRuns = 32767.0;

// Slot 1390. A value that is no number keeps the current setting. Runs are rounded to the
// nearest whole number (ties to even), steps likewise. Checked in the order start before
// end, at least 1 step, at most 2,000,000,000 steps, 1 to 32767 runs; on a failed check
// nothing changes. The setting goes to the model and the globals record, with the time
// step (end - start) / (steps - 1), or end - start for fewer than 2 steps. Without a model
// the globals record holds the current setting and takes the new one.
int32_t SetRunParameters(double endTime, double startTime, double runs, double steps);
