// model/worksheet/DebuggerWindows.cpp
#include "model/worksheet/DebuggerWindows.h"

namespace {

// Keeps a pointer to the current debugger windows object, at first a do-nothing default, so
// callers have an object to call before start-up installs one.
DebuggerWindows sNoWindows;
DebuggerWindows* sDebuggerWindowsWindows = &sNoWindows;

}  // namespace

DebuggerWindows& TheDebuggerWindows() { return *sDebuggerWindowsWindows; }
void SetDebuggerWindows(DebuggerWindows& windows) { sDebuggerWindowsWindows = &windows; }
void ResetDebuggerWindows() { sDebuggerWindowsWindows = &sNoWindows; }
