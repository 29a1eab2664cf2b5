// examples/SampleModels.cpp
#include "examples/SampleModels.h"

#include "model/blocks/CBlock.h"
#include "model/worksheet/CWorkSht.h"

namespace sample {

// Builds worksheets in code through the helpers of BlockValues and supplies the run settings that
// go with them. Each builder makes a worksheet, places its blocks, sets their dialog values and
// wires them by connector number. The block types must already be in an open library. A block that
// can't be placed or a wire that is refused makes the builder dispose the worksheet and return
// null, so a caller never gets a half-built model; otherwise the caller owns the worksheet.
CWorkSht* BuildTankModel(const TankParameters& p) {
    CWorkSht* ws = new CWorkSht;
    ws->IWorkSht(nullptr, nullptr, nullptr, nullptr, nullptr);
    // A Point holds the vertical coordinate first, while the calls below give the horizontal one
    // first: at(20, 80) is v 80, h 20. The columns run from h 20 to 520 in the direction of the
    // flow, so blocks that feed others lie further left.
    auto at = [](int h, int v) { return Point{static_cast<int16_t>(v), static_cast<int16_t>(h)}; };
    CBlock* base = PlaceBlock(ws, "Constant", at(20, 20), kInflowBase);
    CBlock* random = PlaceBlock(ws, "RandomInput", at(20, 80), kRandomInflow);
    CBlock* inflow = PlaceBlock(ws, "Add", at(120, 50), kInflow);
    CBlock* rate = PlaceBlock(ws, "Constant", at(20, 160), kDemandRate);
    CBlock* factor = PlaceBlock(ws, "Constant", at(20, 220), kDemandFactor);
    CBlock* demand = PlaceBlock(ws, "Multiply", at(120, 190), kDemand);
    CBlock* tank = PlaceBlock(ws, "Tank", at(220, 100), kTank);
    CBlock* drained = PlaceBlock(ws, "Integrator", at(320, 160), kDrained);
    CBlock* alarm = PlaceBlock(ws, "Decision", at(320, 40), kAlarm);
    CBlock* levelShown = PlaceBlock(ws, "Display", at(320, 100), kLevelDisplay);
    CBlock* drainedShown = PlaceBlock(ws, "Display", at(420, 160), kDrainedDisplay);
    CBlock* alarmShown = PlaceBlock(ws, "Display", at(420, 40), kAlarmDisplay);
    CBlock* plot = PlaceBlock(ws, "Plotter", at(520, 100), kLevelPlot);
    CBlock* all[] = {base,  random,       inflow,       rate,       factor, demand, tank,
                     drained, alarm, levelShown, drainedShown, alarmShown, plot};
    // Every block is tested before the first value or wire is set, since the code below uses the
    // pointers without further tests.
    for (CBlock* b : all)
        if (b == nullptr) {
            ws->Dispose();
            return nullptr;
        }
    SetNumber(base, "ConstantValue", p.inflowBase);
    SetChoice(random, "UniformDist", 1);
    SetNumber(random, "FirstArgument", p.randomMin);
    SetNumber(random, "SecondArgument", p.randomMax);
    // With the default settings, a rate of 0.4 and a factor of 3.0 ask for an outflow of 1.2.
    SetNumber(rate, "ConstantValue", p.demandRate);
    SetNumber(factor, "ConstantValue", p.demandFactor);
    SetNumber(demand, "Gain", 1.0);
    SetNumber(tank, "InitialLevel", p.initialLevel);
    SetNumber(tank, "Capacity", p.capacity);
    SetNumber(drained, "InitialValue", 0.0);
    // The integration rule is chosen by the name of its button, so the two names must match the
    // Integrator's dialog items.
    SetChoice(drained, p.trapezoid ? "Trapezoid" : "Euler", 1);
    SetNumber(alarm, "Threshold", p.alarmLevel);
    SetChoice(alarm, "Above", 1);
    SetText(levelShown, "Title", "Level");
    SetText(drainedShown, "Title", "Drained");
    SetText(alarmShown, "Title", "Alarm");

    // Connectors: Constant/RandomInput ValueOut 0; Add and Multiply FirstIn 0, SecondIn 1,
    // result 2; Tank InflowIn 0, OutflowIn 1, LevelOut 2, OutflowOut 3; Integrator and
    // Decision ValueIn 0, out 1; Display ValueIn 0; Plotter FirstIn to FourthIn 0 to 3.
    const bool wired = Connect(ws, base, 0, inflow, 0) && Connect(ws, random, 0, inflow, 1) &&
                       Connect(ws, rate, 0, demand, 0) && Connect(ws, factor, 0, demand, 1) &&
                       Connect(ws, inflow, 2, tank, 0) && Connect(ws, demand, 2, tank, 1) &&
                       Connect(ws, tank, 3, drained, 0) && Connect(ws, tank, 2, alarm, 0) &&
                       Connect(ws, tank, 2, levelShown, 0) && Connect(ws, drained, 1, drainedShown, 0) &&
                       Connect(ws, alarm, 1, alarmShown, 0) && Connect(ws, tank, 2, plot, 0) &&
                       Connect(ws, inflow, 2, plot, 1) && Connect(ws, tank, 3, plot, 2) &&
                       Connect(ws, drained, 1, plot, 3);
    // The chain of wires stops at the first one refused, which leaves the later ones unmade; the
    // partly wired worksheet is given up as a whole.
    if (!wired) {
        ws->Dispose();
        return nullptr;
    }
    for (CBlock* b : {levelShown, drainedShown, alarmShown, tank}) b->SetReportOn(true);
    return ws;
}

// The Demand factor block is found again by its label, because BuildTankModel returns just the
// worksheet. TankRunSetup asks for one run, so a caller that wants kTankRuns runs has to set
// numSims itself.
CWorkSht* BuildTankRunsModel(const TankParameters& p, double start, double step) {
    CWorkSht* ws = BuildTankModel(p);
    if (ws != nullptr && !AddSteppedSensitivity(FindBlock(ws, kDemandFactor), "ConstantValue", start, step)) {
        ws->Dispose();
        return nullptr;
    }
    return ws;
}

// Fields not set here keep the defaults of RunSetupValues.
RunSetupValues TankRunSetup() {
    RunSetupValues s;
    s.startTime = 0.0;
    s.endTime = 50.0;
    s.deltaTime = 0.5;
    // Both ends of the time span count: 50 / 0.5 gives 100 intervals and so 101 steps.
    s.numSteps = 101;
    s.numSims = 1;
    s.randomSeed = 1234;
    return s;
}

// The builder and its callers share this function, so a stage can be found with FindBlock by the
// same label it was given.
std::string StageLabel(int k) { return "Stage " + std::to_string(k); }

CWorkSht* BuildGainChain(const GainChain& c) {
    constexpr int kStageWidth = 130, kRowHeight = 90, kLeft = 120;
    // With no row length given, all stages go in one row. The value is also the divisor below;
    // with zero stages it may be 0, but then the loop doesn't run.
    const int perRow = c.perRow > 0 ? c.perRow : c.stages;
    CWorkSht* ws = new CWorkSht;
    ws->IWorkSht(nullptr, nullptr, nullptr, nullptr, nullptr);
    CBlock* source = PlaceBlock(ws, "Constant", Point{20, 20}, "Input");
    bool ok = source != nullptr && SetNumber(source, "ConstantValue", c.input);
    CBlock* before = source;
    // The output to wire from differs by block type: 0 on the Constant that feeds the first stage,
    // 1 on the Integrators that feed the later ones.
    int beforeCon = 0;
    for (int k = 1; ok && k <= c.stages; ++k) {
        // Stages count from 1, columns and rows from 0. With 4 to a row, stage 6 lies in column 1
        // of row 1, at h 250 and v 110; laid out from the right it takes the place of column 2, at
        // h 380.
        const int column = (k - 1) % perRow, row = (k - 1) / perRow;
        const int h = kLeft + kStageWidth * (c.rightToLeft ? perRow - 1 - column : column);
        const auto v = static_cast<int16_t>(20 + kRowHeight * row);
        CBlock* gain = PlaceBlock(ws, "Multiply", Point{v, static_cast<int16_t>(h)}, ("Gain " + std::to_string(k)).c_str());
        // The Integrator sits 60 to the right of its Multiply, inside the stage's width of 130, so
        // this order within a stage holds with rightToLeft too.
        CBlock* integ = PlaceBlock(ws, "Integrator", Point{v, static_cast<int16_t>(h + 60)}, StageLabel(k).c_str());
        // In the first stage `before` is the source itself, so the Constant feeds both inputs of
        // that Multiply. A failure here ends the loop through `ok`.
        ok = gain != nullptr && integ != nullptr && SetNumber(gain, "Gain", c.gain) &&
             SetNumber(integ, "InitialValue", c.initial) && SetChoice(integ, "Euler", 1) &&
             Connect(ws, before, beforeCon, gain, 0) && Connect(ws, source, 0, gain, 1) && Connect(ws, gain, 2, integ, 0);
        before = integ;
        beforeCon = 1;
    }
    if (!ok) {
        ws->Dispose();
        return nullptr;
    }
    return ws;
}

// Closes a feedback loop: T goes to Add, Add to Multiply, and Multiply back to T. With the
// defaults the first rate is 0.1 x (20 - 90) = -7, so one Euler step of 1 takes T from 90 to 83.
CWorkSht* BuildCoolingModel(const Cooling& c) {
    CWorkSht* ws = new CWorkSht;
    ws->IWorkSht(nullptr, nullptr, nullptr, nullptr, nullptr);
    auto at = [](int h, int v) { return Point{static_cast<int16_t>(v), static_cast<int16_t>(h)}; };
    CBlock* k = PlaceBlock(ws, "Constant", at(20, 200), "k");
    CBlock* t = PlaceBlock(ws, "Integrator", at(160, 100), kCoolingT);
    CBlock* add = PlaceBlock(ws, "Add", at(260, 100), kCoolingAdd);
    CBlock* multiply = PlaceBlock(ws, "Multiply", at(360, 100), kCoolingMultiply);
    CBlock* shown = PlaceBlock(ws, "Display", at(460, 40), kCoolingShown);
    CBlock* alarm = PlaceBlock(ws, "Decision", at(460, 160), kCoolingAlarm);
    CBlock* tenv = nullptr;
    CBlock* one = nullptr;
    CBlock* time = nullptr;
    // Blocks needed in both variants are tested first; `tenv`, `one` and `time` stay null until
    // the branch below places those it needs.
    bool ok = k && t && add && multiply && shown && alarm;
    if (ok && c.tenvSteps) {
        // These three lie at h 20, 60 and 100, left of T's Integrator at 160, so a left-to-right
        // run reaches the time and Tenv before T.
        one = PlaceBlock(ws, "Constant", at(20, 20), "One");
        time = PlaceBlock(ws, "Integrator", at(60, 20), kCoolingTime);
        tenv = PlaceBlock(ws, "Lookup", at(100, 20), kCoolingTenv);
        ok = one && time && tenv && SetNumber(one, "ConstantValue", 1.0) && SetNumber(time, "InitialValue", 0.0) &&
             SetChoice(time, "Euler", 1) && Connect(ws, one, 0, time, 0) && Connect(ws, time, 1, tenv, 0) &&
             SetLookupTable(tenv, {{0.0, c.tenv}, {c.tenvChangesAt, c.laterTenv}}, 1);
    } else if (ok) {
        // The Constant takes the Lookup's place and its label, so the rest of the model is built
        // alike. Its output is connector 0 where the Lookup's is 1, which is why the wire from
        // `tenv` below picks its number by `tenvSteps`.
        tenv = PlaceBlock(ws, "Constant", at(20, 20), kCoolingTenv);
        ok = tenv && SetNumber(tenv, "ConstantValue", c.tenv);
    }
    // Connectors: Integrator ValueIn 0, IntegralOut 1; Add and Multiply FirstIn 0, SecondIn
    // 1, result 2; Constant ValueOut 0; Lookup ValueIn 0, ValueOut 1; Display ValueIn 0;
    // Decision ValueIn 0, YesOut 1.
    ok = ok && SetNumber(k, "ConstantValue", c.k) && SetNumber(t, "InitialValue", c.initial) &&
         SetChoice(t, c.trapezoid ? "Trapezoid" : "Euler", 1) && SetChoice(add, "SubtractSecond", 1) && SetNumber(multiply, "Gain", 1.0) &&
         SetText(shown, "Title", "T") && SetNumber(alarm, "Threshold", c.alarmBelow) &&
         SetChoice(alarm, "Below", 1) && Connect(ws, tenv, c.tenvSteps ? 1 : 0, add, 0) &&
         Connect(ws, t, 1, add, 1) && Connect(ws, add, 2, multiply, 0) && Connect(ws, k, 0, multiply, 1) &&
         Connect(ws, multiply, 2, t, 0) && Connect(ws, t, 1, shown, 0) && Connect(ws, t, 1, alarm, 0);
    // One flag gathers placing, values and wires, and its && chains stop at the first failure, so
    // no later call is made with a null block.
    if (!ok) {
        ws->Dispose();
        return nullptr;
    }
    shown->SetReportOn(true);
    return ws;
}

RunSetupValues CoolingRunSetup(int16_t order) {
    RunSetupValues s;
    s.startTime = 0.0;
    s.endTime = 30.0;
    s.deltaTime = 1.0;
    // From 0 to 30 in steps of 1 there are 31 time points, both ends included.
    s.numSteps = 31;
    s.numSims = 1;
    s.simOrder = order;
    return s;
}

}  // namespace sample
