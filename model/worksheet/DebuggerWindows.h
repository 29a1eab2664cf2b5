// model/worksheet/DebuggerWindows.h
#pragma once
// What the debugger entry asks of the debugger windows above it. A stop of block code
// hands the model's debugger window the stopped point; the entry then serves the
// program's events (through the abort poll) while the code stays suspended inside its
// call, until a resume command leaves a stepping request, the window is closed, the
// debugger is shut or the user stops the run. The default is the program without
// debugger windows: no window is made and a stop is reported on stderr as where the code
// would have stopped, and the run goes on. The start-up installs the windows' side.
#include <cstdint>

#include "toolbox/MacTypes.h"

class CBlock;
class CObject;
class CVocab;
class CWorkSht;

// A point where block code stopped: the block, the line and its text (0: the block
// type's own source, n: include file n of its debug information), and the frame base of
// the compiled function that stopped there.
struct DebugStop {
    CBlock* block = nullptr;
    int32_t line = 0;
    int32_t include = 0;
    int32_t frame = 0;
};

class DebuggerWindows {
public:
    virtual ~DebuggerWindows() = default;
    // A new debugger window for the model of `ws` (the worksheet keeps it in its top
    // worksheet's debuggerWindow); null when the program shows none.
    virtual CObject* NewDebuggerWindow(CWorkSht* ws) { (void)ws; return nullptr; }
    // The window shows the stop: the block's source at the line with the margin's step
    // mark, the stack crawl and the stopped frame's variables. It returns at once; the
    // entry then waits, and the window's commands answer through ResumeDebugger and
    // StopDebuggedRun (model/blocks/DebuggerEntry.h).
    virtual void ShowStep(CObject* debugger, const DebugStop& stop) { (void)debugger; (void)stop; }
    // The wait for a command ended (resumed, closed, shut or stopped): the window's
    // resume commands no longer apply. `debugger` may be null when the window was closed.
    virtual void StepLoopEnded(CObject* debugger) { (void)debugger; }
    // A block's own debugger window, where breakpoints are set before a run (its type
    // compiled with debugging first when it was not); null when none opened.
    virtual CObject* NewBlockDebuggerWindow(CBlock* block) { (void)block; return nullptr; }
};

DebuggerWindows& TheDebuggerWindows();
void SetDebuggerWindows(DebuggerWindows& windows);
void ResetDebuggerWindows();
