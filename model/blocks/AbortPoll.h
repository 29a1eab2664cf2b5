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

// What the poll stands on in the application: its event loop and the run's windows.
// The application fills these in; without an event loop a poll serves no events and a
// pause ends at once.
struct AbortPollHooks {
    // Processes one event of the application's event loop.
    void (*ProcessOneEvent)() = nullptr;
    // The block type of `context`'s block was compiled with debugging (alert 160).
    Boolean (*CompiledWithDebugging)(uint32_t context) = nullptr;
    // Shows the last point reached in the debugger and waits (the alert's debug item).
    void (*OpenLastDebuggerPoint)() = nullptr;
};
void SetAbortPollHooks(const AbortPollHooks& hooks);

// The run status window, which the poll tells of speed changes and pauses; the run fills
// these in when it opens its window.
struct RunStatusHooks {
    void (*SlowButtonClicked)() = nullptr;
    void (*FastButtonClicked)() = nullptr;
    // A pause begins: the current time is shown and the resume button enabled.
    void (*ShowPaused)() = nullptr;
};
void SetRunStatusHooks(const RunStatusHooks& hooks);

// The poll (slot 64) and the user stop (slot 63).
void myAbortPoll();
void userAbortCode();
// Block code pauses the run (slot 193); the block is told when the pause ends.
void PauseSim();
// Sets the period back to its start and loads the countdown.
void ResetAbortPeriod();
// Installs both into the block-call hooks.
void InstallAbortPolling();
