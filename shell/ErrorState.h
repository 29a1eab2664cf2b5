// shell/ErrorState.h
#pragma once
// The program-wide state that the error alerts read and write, and what the error alert
// asks of the layers above it: the running block and its block type's debugging flag
// (the blocks), and the debugger. The default is the alert when no block is known and no
// debugger exists; the program's start-up installs the blocks' side.
#include "toolbox/MacTypes.h"

class CBlock;

extern Boolean gErrorDebugMsg;       // set by the run-time debug message before it reports
extern int16_t gErrorOpenDebugger;   // the item that closed the last error alert
extern CBlock* gAbortedBlock;        // the block whose call was abandoned from an error
extern Boolean gInBlock;             // block code is running
extern Boolean gPrinting;            // printing is in progress
extern Boolean useSpeech;            // the Edit menu's speech option
extern Boolean gSpeechAvailable;     // whether speech output exists: never on this system

class ErrorAlertContext {
public:
    virtual ~ErrorAlertContext() = default;
    // The block whose code runs, or null.
    virtual CBlock* RunningBlock() { return nullptr; }
    // The block's type was compiled for debugging.
    virtual Boolean CompiledForDebugging(CBlock* block) { (void)block; return false; }
    // Shows the debugger at the last stop.
    virtual void OpenLastDebuggerPoint() {}
    // Clears the debugger's stepping state and the global debug state and hides the
    // debugger, when the active model's worksheet shows it.
    virtual void StopDebugging() {}
};

ErrorAlertContext& TheErrorAlertContext();
void SetErrorAlertContext(ErrorAlertContext& context);
void ResetErrorAlertContext();
