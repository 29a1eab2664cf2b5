// runtime/simcontrol/RunParameters.cpp
#include "runtime/simcontrol/RunParameters.h"

#include <cmath>

#include "model/files/ModelFileRecords.h"
#include "blockcall/GlobalsRecord.h"
#include "blockcall/NoValue.h"
#include "runtime/simcontrol/ModelDocument.h"

// Fills each missing argument from the active model or, without one, from the globals record,
// checks the result and writes it to both places. All checks come before the first write, so a
// refused call leaves both as they were.
int32_t SetRunParameters(double endTime, double startTime, double runs, double steps) {
    ModelDocRecord* model = ActiveModelRecord();
    if (isNan(endTime)) endTime = model ? model->endTime : globals.ENDTIME;
    if (isNan(startTime)) startTime = model ? model->startTime : globals.STARTTIME;
    if (isNan(runs)) runs = model ? model->numRuns : globals.NUMSIMS;
    if (isNan(steps)) steps = model ? model->numSteps : globals.NUMSTEPS;
    runs = std::nearbyint(runs);   // the default rounding: to nearest, ties to even

    // Negated comparisons also refuse a NaN that came from the stored setting.
    if (!(startTime < endTime)) return kRunParamsStartNotBeforeEnd;
    // Tested before rounding: 0.9 steps are refused although they would round to 1.
    if (!(steps >= 1.0)) return kRunParamsTooFewSteps;
    if (!(steps <= kMaxRunSteps)) return kRunParamsTooManySteps;
    if (!(runs >= 1.0 && runs <= kMaxRuns)) return kRunParamsBadRuns;

    const auto numSteps = static_cast<int32_t>(std::nearbyint(steps));
    // Steps count both end points: 0 to 10 in 101 steps gives 0.1. A single step would divide by
    // zero.
    const double deltaTime = numSteps < 2 ? endTime - startTime : (endTime - startTime) / (numSteps - 1);
    if (model != nullptr) {
        model->endTime = endTime;
        model->startTime = startTime;
        model->numRuns = static_cast<int16_t>(runs);
        model->numSteps = numSteps;
        model->timeStep = deltaTime;
    }
    globals.ENDTIME = endTime;
    globals.STARTTIME = startTime;
    globals.NUMSIMS = static_cast<int32_t>(runs);
    globals.NUMSTEPS = numSteps;
    globals.DELTATIME = deltaTime;
    return kRunParamsSet;
}
