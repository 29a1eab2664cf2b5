// model/run/StepSizeRule.h
#pragma once
// How a run turns the blocks' step proposals into its step size and step count.
#include <cstdint>

// The largest step count a run takes.
constexpr int32_t kMaxSteps = 2000000000;

// A double as a step count: its integer part toward zero, with NaN, negative values and
// anything past kMaxSteps (infinities included) taken as kMaxSteps.
int32_t StepCountOf(double steps);

struct StepSize {
    double deltaTime;
    int32_t numSteps;
};

// The step size and count of a run. `simMode` is 0 (steps as set), 1 or 2 (2 divides the
// proposal by 5); `proposal` is the smallest positive step the blocks asked for (the set
// step when none asked). The count is never lowered below `numSteps`.
StepSize ApplyStepSizeRule(int32_t simMode, double deltaTime, double proposal, double startTime,
                           double endTime, int32_t numSteps);
