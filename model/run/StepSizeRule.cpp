// model/run/StepSizeRule.cpp
#include "model/run/StepSizeRule.h"

#include <cmath>

int32_t StepCountOf(double steps) {
    // Written so that NaN also fails the test and takes the largest count.
    double whole = std::trunc(steps);
    if (!(whole >= 0.0 && whole <= static_cast<double>(kMaxSteps))) return kMaxSteps;
    return static_cast<int32_t>(whole);
}

StepSize ApplyStepSizeRule(int32_t simMode, double deltaTime, double proposal, double startTime,
                           double endTime, int32_t numSteps) {
    if (simMode == 0 || proposal == deltaTime) return {deltaTime, numSteps};
    if (simMode == 2) proposal /= 5.0;
    int32_t steps = StepCountOf((endTime - startTime) / proposal + 1.5);
    if (steps > numSteps) numSteps = steps;
    return {proposal, numSteps};
}
