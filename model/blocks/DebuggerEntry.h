// model/blocks/DebuggerEntry.h
#pragma once
// Block code compiled with debugging enters the debugger through `DebuggerCall` (slot
// 1406), which it calls before every statement, at every function entry and around every
// call of a compiled function: it keeps the debugger's call stack of the active model,
// records the last point the code reached, and stops there at a breakpoint or a stepping
// request. `DebuggerBreakpoint` (slot 1494) stops at the last point on request, and
// `OpenLastDebuggerPoint` shows that point when an error or abort alert asks for it.
#include <cstdint>

#include "framework/core/CChore.h"
#include "toolbox/MacTypes.h"

class CBlock;

// The first argument of DebuggerCall: the line in bits 0-27, the kind in bits 28-30.
constexpr int32_t kDebugLineMask = 0x0FFFFFFF;
constexpr int32_t kDebugKindShift = 28;
constexpr int32_t kDebugKindMask = 0x70000000;
enum DebugCallKind : int32_t {
    kDebugStatement = 0,     // a point where the code may stop
    kDebugBeforeCall = 1,    // pushes a call record
    kDebugAfterCall = 2,     // pops the call's records and restores the request
    kDebugFunctionEntry = 3, // pushes a frame record
    kDebugFrameRecord = 5,   // the kind bits of a frame record on the stack
};
// Stepping requests (gDebugState): the request number in bits 28-30.
enum DebugRequest : int32_t {
    kDebugRunToBreakpoint = 0,
    kDebugRunToReturn = 1 << kDebugKindShift,   // stepping over or out of a call
    kDebugStep = 2 << kDebugKindShift,
    kDebugStepInto = 3 << kDebugKindShift,
    kDebugStepOut = 4 << kDebugKindShift,
    kDebugContinue = 6 << kDebugKindShift,
};
// The words of one record of the debugger's call stack, in the order they are pushed.
constexpr int32_t kDebugRecordWords = 4;

// The last point a statement call recorded (gDebuggerLastStackNumItems is with the block
// call's state).
extern CBlock* gDebuggerLastBlock;
extern int32_t gDebuggerLastLineNum;
extern int32_t gDebuggerLastIncludeIndex;
extern int32_t gDebuggerLastFramePointer;
// While not 0 the debugger entries do nothing: set when every debugger window was closed,
// counted down by the debugger chore at each idle pass.
extern int16_t gStopDebugging;
constexpr int16_t kStopDebuggingPasses = 10;

// Slot 1406: (line and kind, include number, frame pointer).
void DebuggerCall(int32_t lineAndKind, int32_t includeNumber, int32_t framePointer);
// DebuggerCall as translated block code makes it (the machine's short way): the same
// effects and answers true, except where the code may stop here (stepping, an enabled
// breakpoint on the line, whatever its condition) or a record would make the call stack
// grow; there it changes nothing and answers false, and DebuggerCall runs. Where it
// answered true and nothing may stop, it lets the next calls of the same code, up to the
// next host function but a direct form, record the last point and push and pop their
// records in place.
bool DebuggerCallWithoutStop(int32_t lineAndKind, int32_t includeNumber, int32_t framePointer) noexcept;
// A breakpoint list changed (a breakpoint set or cleared, perhaps while block code waits
// in a host function it called): statements recorded in place, which look only at the
// lines their block had breakpoints on as the record was armed, take the short way again.
void BreakpointListsChanged() noexcept;
// Slot 1494: stops at the last point when `condition` is not 0; in code not compiled with
// debugging it reports run-time error 233 and the code goes on.
void DebuggerBreakpoint(int32_t condition);
// Shows the last point in the active model's debugger window and waits there, serving
// the program's events, until the user resumes, closes the window, shuts the debugger or
// stops the run. Without a debugger window (a run without a display) the point is
// counted as where the code would have stopped, and the code goes on.
void OpenLastDebuggerPoint();
// Without a debugger window: one line on stderr for each point where code would have
// stopped since the last report, with how often it was passed and when first; then the
// counts start afresh. The run's end says it, so that a breakpoint in a loop of a long
// run writes one line, not one per pass.
void ReportUnshownStops();

// The commands of a waiting stop, for the debugger window. ResumeDebugger leaves a
// stepping request (kDebugStep, kDebugStepInto, kDebugStepOut or kDebugContinue) and the
// wait ends; the code goes on under it. StopDebuggedRun ends the wait and then the run,
// silently, as the abort alert's stop does: the block's call ends, the model stays as it
// is. Closing the model's debugger window resumes with kDebugRunToReturn.
void ResumeDebugger(int32_t request);
void StopDebuggedRun();
// The number of stops waiting now (they nest when block code run by an event served
// during a stop stops again); 0 when no block code waits in the debugger.
int32_t DebuggerWaitDepth();
// A run starts with the debugger as it is between runs: not quiet (a quiet period belongs
// to the code that ran when the debugger windows closed, such as a compile's), with no
// stepping request, no stop asked and no last point of earlier code, whose block may be
// gone. While a stop waits (a run started by an event it serves) all stays as it is.
void ResetDebuggerForRun();

// The idle chore that ends the quiet period after the debugger windows were closed.
class CDebuggerChore : public CChore {
    DECLARE_CLASS_INFO(CDebuggerChore)
public:
    virtual void IDebuggerChore() {}
    void Perform(int32_t* maxSleep) override;
};
extern CDebuggerChore* gDebuggerChore;
