// examples/SampleModels.h
#pragma once
// The sample models built from the block types of the sample library "Sample.lik": the
// tank model and its run setup, for the test, the model writer and the tank benchmark.
#include <string>

#include "examples/BlockValues.h"
#include "examples/SampleProgram.h"
#include "model/run/RunLoop.h"

class CWorkSht;

namespace sample {

// The tank model's settings.
struct TankParameters {
    double inflowBase = 1.0;       // the constant part of the inflow
    double randomMin = 0.0;        // the uniform random part of the inflow
    double randomMax = 1.0;
    double demandRate = 0.4;       // the outflow asked for is rate x factor
    double demandFactor = 3.0;
    double initialLevel = 10.0;
    double capacity = 0.0;         // 0: no limit
    double alarmLevel = 12.0;      // the decision's threshold on the level
    bool trapezoid = true;         // the drained volume's integration rule
};

// The static variables that hold the results: the tank's level and what spilled over,
// and the value a display keeps.
constexpr const char* kTankLevel = "contents";
constexpr const char* kTankSpilled = "spilled";
constexpr const char* kShownValue = "shown";

// Labels of the tank model's blocks.
constexpr const char* kInflowBase = "Inflow base";
constexpr const char* kRandomInflow = "Random inflow";
constexpr const char* kInflow = "Inflow";
constexpr const char* kDemandRate = "Demand rate";
constexpr const char* kDemandFactor = "Demand factor";
constexpr const char* kDemand = "Demand";
constexpr const char* kTank = "Tank";
constexpr const char* kDrained = "Drained";
constexpr const char* kAlarm = "Alarm";
constexpr const char* kLevelDisplay = "Level shown";
constexpr const char* kDrainedDisplay = "Drained shown";
constexpr const char* kAlarmDisplay = "Alarm shown";
constexpr const char* kLevelPlot = "Level plot";

// The tank model on a new top-level worksheet (the caller disposes it), from the block
// types of the open libraries: inflow = constant + uniform random, outflow asked for =
// rate x factor, the tank's level, the drained volume integrated, an alarm when the level
// passes a threshold, three value displays marked for the report, and a plotter of the
// level, the inflow, the outflow and the drained volume. Null when a block type is missing.
CWorkSht* BuildTankModel(const TankParameters& p);
// Its run setup: time 0 to 50 in steps of 0.5 (101 steps), seed 1234.
RunSetupValues TankRunSetup();
// The tank model of several runs: the demand factor is stepped from `start` by `step`
// before each of `runs` runs.
CWorkSht* BuildTankRunsModel(const TankParameters& p, double start, double step);
constexpr int32_t kTankRuns = 3;

// A chain of gain-integrator stages: a constant (its value `input`) feeds the first stage
// and, as the gain block's second factor, every stage's Multiply (gain `gain`), whose
// product an Euler Integrator (initial value `initial`) integrates; each integral feeds the
// next stage. The stages lie left to right in rows of `perRow` (0: one row), each row
// starting again at the left; `rightToLeft` lays each row out from the right instead.
struct GainChain {
    int stages = 10;
    int perRow = 0;
    bool rightToLeft = false;
    double input = 1.0, gain = 0.5, initial = 0.0;
};
// Labels "Stage k" of the k-th stage's Integrator, k from 1.
CWorkSht* BuildGainChain(const GainChain& c);
std::string StageLabel(int k);

}  // namespace sample
