// model/blocks/BlockCallState.h
#pragma once
// The program state that a block call reads and changes: the run's display, pause and
// report switches, the result of the last call, profiling, and what a block call asks of
// the application (its event loop, memory reserve, abort dialog and debugger) and of the
// run-time library's dynamic arrays, each through an interface with a headless default.
#include <cstdint>

#include "toolbox/MacTypes.h"

class CBlock;
class CWorkSht;

// The active model's worksheet: its debugger call stack and its connector-message flag.
extern CWorkSht* gActiveModelWorkSht;

// Display of block messages during a run.
extern Boolean gShowBlockMessages;
extern Boolean gAutoScrollToBlock;
extern Boolean gMovieOn;
extern Boolean gAnimationOn;

// Pausing.
extern Boolean gSimPauseAtMCOD;       // pause at the next block call
extern Boolean gSimPauseBeginning;    // pause at the first SIMULATE of a run
extern Boolean gAlreadyPaused;
extern Boolean gSimPause;
extern Boolean gSimStepMode;
extern Boolean gInAbort;

// Phases and switches of connector messages.
extern Boolean gSimulateMsgsPhase;    // the run is sending SIMULATE
extern Boolean gEmulationOptimize;    // set by block code, cleared at the start of a run

// The run's report and trace files; their file numbers are handed to block code as reals.
extern Boolean gReportOn;
extern Boolean gTraceOn;
extern double gReportRefNum;
extern double gTraceRefNum;

// The block whose code runs, as the block-call path entered it; outside that path (or when
// it entered none) the block the block context names; null outside block code. Damaged
// code may have changed its context register, so what an error says of the block comes
// from here.
CBlock* BlockAtFault();

// Result of the last block call (its low byte is the call's answer), and the polls made
// during the current call outside a run.
extern int16_t globalError;
extern int32_t messageCount;
// The poll period that the countdown restarts from.
constexpr int16_t gResetCmdAbort = 127;

// The debugger's state that a block call cuts back.
extern int32_t gDebugState;   // the debugger's stepping request (DebuggerEntry.h)
extern int32_t gDebuggerLastStackNumItems;
// How many words the debugger's call stack of `model` holds now; 0 without one.
int32_t DebuggerStackDepth(CWorkSht* model);
// After a failure unwound the block calls made since the debugger's call stack of `model`
// held `depth` words: cuts it back as the end of those calls would have. Back to 0, the
// stepping request is cleared and the model's debugger window closed, as at the end of an
// outermost call.
void CutDebuggerStackAfterFailure(CWorkSht* model, int32_t depth);
// The error alert's Stop: the active model's debugger call stack emptied, no stepping
// request and its debugger window closed.
void StopDebuggingAtError();

// Profiling: one time per block (block number - 1) and the total at `totalIndex`; the
// nesting depth and, per depth, the time spent in nested calls.
constexpr int16_t kProfileDepth = 2000;
extern Boolean gUseProfile;
extern double* profile;
extern int32_t totalIndex;
extern int16_t deep;
extern int64_t inside[kProfileDepth + 1];

// What a block call and the abort poll ask of the application and of its debugger. The
// default is the program without an event loop, a memory reserve or a debugger window:
// a poll serves no events and a pause ends at once; profiling reads the monotonic clock.
// The application installs its own when it exists.
class BlockCallApplication {
public:
    virtual ~BlockCallApplication() = default;
    // There is an event loop to serve events from.
    virtual Boolean HasEventLoop() { return false; }
    // Processes one event of the application's event loop.
    virtual void ProcessOneEvent() {}
    // The application's memory reserve has been drawn on.
    virtual Boolean ReserveUsed() { return false; }
    // The abort dialog that the poll left open; disposed when the outermost call ends.
    virtual Boolean AbortDialogOpen() { return false; }
    // Block code has run long outside a simulation: the dialog that can stop it.
    virtual void OpenAbortDialog() {}
    virtual void DisposeAbortDialog() {}
    // Closes the debugger window of a worksheet's model and empties its call stack. The
    // default is the program's: the worksheet does both itself (CWorkSht::HideDebugger).
    virtual void HideDebugger(CWorkSht* worksheet);
    // The application is quitting: block code no longer stops in the debugger.
    virtual Boolean Quitting() { return false; }
    // A time for profiling, in nanoseconds. The default is the program's: the host's
    // monotonic clock.
    virtual int64_t ProfileGetTime();
};

BlockCallApplication& TheBlockCallApplication();
void SetBlockCallApplication(BlockCallApplication& application);
void ResetBlockCallApplication();

// What disposing a block asks of the run-time library's dynamic arrays: arrays that other
// blocks took over from it go with it. The default keeps no such arrays.
class BlockArrays {
public:
    virtual ~BlockArrays() = default;
    virtual void BlockDisposed(CBlock* block) { (void)block; }
};

BlockArrays& TheBlockArrays();
void SetBlockArrays(BlockArrays& arrays);
void ResetBlockArrays();

// The poll and the user stop of the run-time library (AbortPoll.h).
void myAbort();
void userAbort();
