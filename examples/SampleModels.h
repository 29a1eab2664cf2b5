// examples/SampleModels.h
#pragma once
// The sample models built from the block types of the sample library "Sample.lik": the
// library opened through the libraries handler, blocks placed and wired by name, their
// dialog values set by message name, and the tank model with its run setup. The test,
// the model writer, the program's start-up and the tank benchmark share these.
#include <string>
#include <vector>

#include "model/run/RunLoop.h"
#include "toolbox/MacTypes.h"

class CBlock;
class CLibrary;
class CWorkSht;
struct ModelDocRecord;
struct ReportTraceSettings;

namespace sample {

// What a program needs before it opens libraries and runs models without windows: the
// arena, the resource byte swapping, the program's resource file `resourcePath` (kept
// open), the globals record with its jump tables, run-time errors through the alert,
// and a headless screen for the run's status window. False when the resource file
// cannot be opened.
bool StartProgram(const std::string& resourcePath);

// Opens the library file at `path` (UTF-8) through the libraries handler, making the
// handler when there is none yet; null when it cannot be opened.
CLibrary* OpenSampleLibrary(const std::string& path);
// Closes every open library and the libraries handler.
void CloseLibraries();

// A block of the block type named `typeName`, found in the open libraries, placed on the
// top-level worksheet `ws` at `where` with `label`; null when no open library has it.
CBlock* PlaceBlock(CWorkSht* ws, const char* typeName, Point where, const char* label);
// Wires output connector `fromCon` of `from` to connector `toCon` of `to`; false when the
// worksheet refuses the wire.
bool Connect(CWorkSht* ws, CBlock* from, int fromCon, CBlock* to, int toCon);
// The first block of `ws` with the label `label`, or null.
CBlock* FindBlock(CWorkSht* ws, const char* label);

// Dialog values by the item's message name; false (or 0) when the block type has no such
// item or the item holds another kind of value.
bool SetNumber(CBlock* block, const char* item, double value);
double Number(CBlock* block, const char* item);
bool SetChoice(CBlock* block, const char* item, int16_t on);    // check boxes and radio buttons
bool SetText(CBlock* block, const char* item, const std::string& text);
// A real static variable of the block's code by name (its 'MSTT' record); 0 when absent.
double StaticReal(CBlock* block, const char* variable);

// A block's sensitivity setting for a number item: start + run number x step before each
// run. False when the block type has no such number item.
bool AddSteppedSensitivity(CBlock* block, const char* item, double start, double step);

// The blocks of `ws` that have no block type, as "label (block type)" in object order.
std::vector<std::string> UnboundBlocks(CWorkSht* ws);

// The run setup and the report and trace switches kept in a model document's record, and
// back.
RunSetupValues RunSetupOf(const ModelDocRecord& doc);
ReportTraceSettings ReportSettingsOf(const ModelDocRecord& doc);
void StoreRunSetup(const RunSetupValues& setup, bool report, ModelDocRecord* doc);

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

// The tank model on a new top-level worksheet (the caller disposes it), from the block
// types of the open libraries: inflow = constant + uniform random, outflow asked for =
// rate x factor, the tank's level, the drained volume integrated, an alarm when the level
// passes a threshold, and three value displays marked for the report. Null when a block
// type is missing.
CWorkSht* BuildTankModel(const TankParameters& p);
// Its run setup: time 0 to 50 in steps of 0.5 (101 steps), seed 1234.
RunSetupValues TankRunSetup();
// The tank model of several runs: the demand factor is stepped from `start` by `step`
// before each of `runs` runs.
CWorkSht* BuildTankRunsModel(const TankParameters& p, double start, double step);
constexpr int32_t kTankRuns = 3;

}  // namespace sample
