// runtime/simcontrol/SimControl.h
#pragma once
// Block code steers the run it is part of and the model that holds it: stops one run or
// all, resumes a paused run, starts a run or shows the run setup (a run asked for while
// the model opens waits until it is open), asks the phase and report state, marks itself
// as a feedback block, saves the model and opens its notebook.
#include <cstdint>

#include "toolbox/MacTypes.h"

// A run that block code asked for while handling OPENMODEL: the application's
// document-opening code starts it, with the run setup shown when gOpenModelDlg is set,
// once the model is open.
extern Boolean gOpenModelRun;
extern Boolean gOpenModelDlg;

constexpr int16_t kErrAlreadyRunning = 164;
constexpr int16_t kErrFeedbackOutsideEndSim = 174;
constexpr int32_t kCmdSave = 5;
constexpr int32_t kCmdResume = 30002;
// Results of the run setup dialog.
constexpr int16_t kRunSetupOK = 3;
constexpr int16_t kRunSetupRanNormally = 100;
constexpr int16_t kRunSetupRunFailed = 101;

// Slot 234: no further run follows, and the current one ends with the block's code.
void AbortAllSims();
// Slot 1246: inside block code ends the block's call and the run without a word (the
// silent failure 4321); outside block code nothing.
void AbortSilent();
// Slot 1242: a running simulation goes on after a pause.
void ResumeSimulation();
// Slot 1173: runs the simulation, after the run setup when `showSetup` is set. 0 without
// an active model or when the run ended by a failure, else 1 (also when the setup was
// cancelled). Error 164 when a simulation already runs.
int32_t vorlRunSimulation(int32_t showSetup);
// Slot 1306: 1 when the run setup was confirmed.
int32_t vorlRunSetup();
// Slot 1327, 1320, 1265.
int32_t GetSimulationPhase();
int32_t GetReportType();
int32_t isFirstReport();
// Slot 1281: the position of object n in the simulation order, -1 without one.
int32_t GetGlobalSimulationOrder(int32_t n);
// Slot 1238: the block's feedback flag; during a run only from ENDSIM (error 174).
void makeFeedbackBlock(int32_t flag);
// Slot 1159.
void SaveModel();
// Slot 1388: saves the active model under the full host path: 0 when saved, -1 for an
// empty path, the File Manager's error when the folder cannot be reached, -2 when the
// model was not saved.
constexpr int32_t kSaveAsNoPath = -1;
constexpr int32_t kSaveAsNotSaved = -2;
int32_t SaveModelAs(unsigned char* path);
// Slot 1180.
void vorlOpenNotebook();
