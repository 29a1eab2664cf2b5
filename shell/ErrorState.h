// shell/ErrorState.h
#pragma once
// The program-wide state that the error alerts read and write, and the entry points of
// later layers that the error alert needs (the running block, its block type's debugging
// flag, the debugger). Those layers fill the hooks in when they are made; until then the
// alert behaves as when no block is known and no debugger exists.
#include "toolbox/MacTypes.h"

class CBlock;

extern Boolean gErrorDebugMsg;       // set by the run-time debug message before it reports
extern int16_t gErrorOpenDebugger;   // the item that closed the last error alert
extern CBlock* gAbortedBlock;        // the block whose call was abandoned from an error
extern Boolean gInBlock;             // block code is running
extern Boolean gPrinting;            // printing is in progress
extern Boolean useSpeech;            // the Edit menu's speech option
extern Boolean gSpeechAvailable;     // whether speech output exists: never on this system

struct ErrorAlertHooks {
    CBlock* (*RunningBlock)() = nullptr;                  // the block whose code runs, or null
    Boolean (*CompiledForDebugging)(CBlock* block) = nullptr;   // its block type was
    void (*OpenLastDebuggerPoint)() = nullptr;            // the debugger at the last stop
    // Clears the debugger's stepping state and the global debug state and hides the
    // debugger, when the active model's worksheet shows it.
    void (*StopDebugging)() = nullptr;
};

void SetErrorAlertHooks(const ErrorAlertHooks& hooks);
const ErrorAlertHooks& GetErrorAlertHooks();
