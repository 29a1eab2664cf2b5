// model/blocks/RunStop.h
#pragma once
// Why the current simulation stopped before its end: the message the user was shown when
// a run-time error of block code ended a block's call during the run, or when the user
// stopped it, with the block, its message and the time. The run's report and the program
// without a screen say it; a run that went as planned has none.
#include <string>

// The first such message of the simulation; empty while it goes on as planned.
const std::string& RunStoppedBy();
// Keeps `text` (Mac Roman) when the simulation has no reason yet; later ones come from
// the unwinding of the first.
void NoteRunStopped(const std::string& text);
// A new simulation starts without a reason.
void ClearRunStopped();
// How many simulations have begun since the program started: a caller that started runs
// knows from it whether the reason is of one of its own.
int RunsBegun();
