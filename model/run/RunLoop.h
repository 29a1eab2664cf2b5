// model/run/RunLoop.h
#pragma once
// The run loop: copies the run setup into the globals record, loads every block's code,
// orders the blocks and sends the message phases of each run of a simulation.
#include "toolbox/MacTypes.h"

class CWorkSht;
class CWorkShtObj;

// The model's run setup as the run loop reads it.
struct RunSetupValues {
    double startTime = 0.0;
    double endTime = 1000.0;
    double deltaTime = 1.0;
    int32_t numSteps = 1000;
    int32_t numSims = 1;
    int16_t stepMode = 0;      // 20 or 100 let blocks change the step
    int32_t randomSeed = 0;    // 0: a new seed from the tick count for every run
    int16_t simOrder = 0;
    int32_t modernRandom = 0;
    int32_t antithetic = 0;
    int32_t lastSeed = 0;      // written: the seed of the last run
    Boolean animationOn = false;
    Boolean movieOn = false;
    int16_t animationStep = 1;        // pixels an animated object moves per drawing, 1 to 16
    Boolean sensitivityOff = false;   // the model's switch that suspends sensitivity settings
};

// Alert numbers of the run.
enum : int16_t {
    kRunErrNoMemory = 13,
    kRunErrCheckData = 12,
    kRunErrNoCode = 39,
    kRunErrStepSize = 62,
    kRunErrInitSim = 63,
    kRunErrStructWindows = 81,
    kRunErrFinalCalc = 133,
    kRunErrBlockReport = 183,
};

// The simulation phase being sent, as block calls and the order see it.
enum : int16_t {
    kPhaseNone = 0, kPhaseCheckData = 1, kPhaseStepSize = 2, kPhaseInitSim = 3, kPhaseSteps = 4,
    kPhaseFinalCalc = 5, kPhaseBlockReport = 6, kPhaseEndSim = 7, kPhaseEnd = 8,
};

extern Boolean gStructWindows;     // a block structure window is open: runs are refused
extern Boolean gShowSimulateMsgs;  // block messages are shown only during the steps
extern Boolean gForceUnload;
// Adds an alert to the list of the last run.
void RunAlert(int16_t error);
// The alerts of the last run, in order (0 terminated; the last slot stays 0).
extern int16_t gRunAlerts[16];

// Runs the simulation of the top-level worksheet `ws`. True when a failure ended the run
// through its outer handler; false otherwise, also when there is nothing to run or the
// run was refused.
Boolean RunSimulation(CWorkSht* ws, RunSetupValues& setup);

// The seed the run in progress started with, from its CHECKDATA on, and that of the last
// run once it is over; 0 before the first run.
int32_t RunSeedUsed();

// Messages to every object of a worksheet, in objects-array order.
int16_t LoadMods(CWorkSht* ws, int16_t value);
void UnloadMods(CWorkSht* ws, Boolean force);
void CleanMods(CWorkSht* ws);
// Fills the connector value store with `value`; with `setConnected`, nets joining an
// output to an input, or two inputs, of library blocks get `connectedValue`.
void SetNodeValues(CWorkSht* ws, Boolean setAll, double value, Boolean setConnected, double connectedValue);
