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
    bool trapezoid = false;        // the drained volume's integration rule
};

// The static variables that hold the results: the tank's level and what spilled over,
// and the value a display keeps.
constexpr const char* kTankLevel = "contents";
constexpr const char* kTankSpilled = "spilled";
constexpr const char* kShownValue = "shown";

// Labels of the tank model's blocks (the tank, marked for the report too, writes "Tank
// level" and "Tank spilled").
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

// Newton's cooling of a cup: dT/dt = k (Tenv - T), T from an Euler Integrator whose input
// is k times (Tenv - T): Add subtracts T from Tenv, Multiply takes k from a Constant. Tenv
// is a Constant, or with `tenvSteps` a stepped Lookup on time, the time made by an Euler
// Integrator of the Constant 1 (from its initial value 0, the start time): Tenv is
// `tenv` before `tenvChangesAt` and `laterTenv` from then on. The loop's blocks lie left
// to right from the Integrator: Integrator, Add, Multiply. A Display titled "T" shows T
// and a Decision says 1 while T is below `alarmBelow`. T's Integrator uses Euler's rule,
// or the trapezoid rule with `trapezoid`.
struct Cooling {
    double initial = 90.0, tenv = 20.0, k = 0.1;
    bool tenvSteps = false;
    double tenvChangesAt = 15.0, laterTenv = 10.0;
    double alarmBelow = 60.0;
    bool trapezoid = false;   // T's rule: Euler's, or with this the trapezoid rule
};
constexpr const char* kCoolingT = "T";
constexpr const char* kCoolingAdd = "Tenv - T";
constexpr const char* kCoolingMultiply = "k (Tenv - T)";
constexpr const char* kCoolingTenv = "Tenv";
constexpr const char* kCoolingTime = "Time";
constexpr const char* kCoolingShown = "T shown";
constexpr const char* kCoolingAlarm = "Below 60";
CWorkSht* BuildCoolingModel(const Cooling& c);
// Its run setup: time 0 to 30 in steps of 1, in `order` (0 left to right, 2 flow).
RunSetupValues CoolingRunSetup(int16_t order);

}  // namespace sample
