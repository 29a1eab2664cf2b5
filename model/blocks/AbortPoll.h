// model/blocks/AbortPoll.h
#pragma once
// Giving control back while block code runs: `myAbort` polls at an adaptive period (the
// countdown of the globals record), serves waiting events, holds the run while it is
// paused or stepped and shows the abort alert; `userAbort` ends the running code at the
// user's request.
#include <cstdint>

#include "toolbox/MacTypes.h"

// The poll period the countdown is loaded with after a poll.
extern int32_t gResetCmdAbortPeriod;

// Run control flags, set by the run's commands and read and cleared by the poll.
extern Boolean gCommandPeriod;     // the user asked to stop
extern Boolean gSimContinue;       // resume
extern Boolean gSimSlow;
extern Boolean gSimFast;
extern Boolean gRecentAnimation;   // an animation was drawn since the last stop
extern Boolean gDebugStepLoop;     // the debugger's wait loop is calling
extern int16_t gStepTypeMode;      // 0: same block again, 1: another block, 2: after an animation
extern uint32_t stepRa4;           // block context when the last pause ended by stepping; 0 otherwise
extern int32_t gLastPauseTime;     // date-time the pause began minus 1; -1 with no pause
extern uint32_t startTicks;        // tick count at the start of the run; moved on by pauses
extern uint32_t gAbortPolls;       // polls made so far: others read the clock when it moves on

constexpr int32_t kInitialAbortPeriod = 127;
constexpr int32_t kMaxAbortPeriod = 4095;
constexpr uint32_t kPollTicks = 15;
constexpr int16_t kAbortAlert = 139;
constexpr int16_t kAbortAlertDebug = 160;
constexpr int16_t kAbortAlertStop = 1;

// The run status window, which the poll tells of speed changes and pauses. The default is
// the run without its window; the run's status window installs its own.
class RunStatusView {
public:
    virtual ~RunStatusView() = default;
    virtual void SlowButtonClicked() {}
    virtual void FastButtonClicked() {}
    // A pause begins: the current time is shown and the resume button enabled.
    virtual void ShowPaused() {}
    // The status bar is brought up to date before block code stops in the debugger.
    virtual void UpdateStatusBar() {}
};

RunStatusView& TheRunStatusView();
void SetRunStatusView(RunStatusView& view);
void ResetRunStatusView();

// The poll (slot 64) and the user stop (slot 63).
void myAbortPoll();
void userAbortCode();
// Block code pauses the run (slot 193); the block is told when the pause ends.
void PauseSim();
// Waits `ticks` ticks while the program's events are served as the poll serves them; the
// user's stop (Command-period) ends the wait early and is left for the next poll.
void ServeEventsFor(uint32_t ticks);
// Ends the run and the running block code silently (failure 1, message 1), as the abort
// alert's stop does: the debugger's stack is emptied and its window closed.
[[noreturn]] void AbandonRunSilently();
// Sets the period back to its start and loads the countdown.
void ResetAbortPeriod();
