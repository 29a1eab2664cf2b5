// model/worksheet/DebuggerWindows.cpp
#include "model/worksheet/DebuggerWindows.h"

namespace {

DebuggerWindows sNoWindows;
DebuggerWindows* sWindows = &sNoWindows;

}  // namespace

DebuggerWindows& TheDebuggerWindows() { return *sWindows; }
void SetDebuggerWindows(DebuggerWindows& windows) { sWindows = &windows; }
void ResetDebuggerWindows() { sWindows = &sNoWindows; }
