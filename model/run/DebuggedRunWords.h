// model/run/DebuggedRunWords.h
#pragma once
// The words of a run's calls (machine::EntryRun) in a step whose stretch has code compiled
// with debugging: what QuietSimulateCalls::Simulate does around such an entry
// (DebuggerRecordForEntry before it, DebuggerCutEntryRecord after it) made in the run
// where the stretch's facts stand, the call handed back to the loop's whole way where they
// do not.
#include <cstdint>
#include <vector>

#include "machine/EntryRun.h"

class CFastStack;

// A list of a run's words and, by word, why it hands a call back (a SimulateRun::HandBack).
struct RunWordList {
    std::vector<machine::RunWord> words;
    std::vector<uint8_t> reasons;
};

// `plain` (a plain call's words) for a call of code compiled with debugging, whose
// debugger call stack is `stack`: the stretch's facts checked with the other checks, the
// record made ready just before the entry, and the call's own record taken off after it;
// a call whose code left any other records is handed back made through its entry.
// `stopLines`: the lines the breakpoint lists mark for the call's block
// (BreakpointLinesFor), as of the lists' change count the words are made at; a call after
// any change of a list is handed back. `factsWhy`, `recordsWhy`: the reasons of the words
// those hand back with.
RunWordList DebuggedCallWords(const RunWordList& plain, CFastStack* stack, uint64_t stopLines, uint8_t factsWhy,
                              uint8_t recordsWhy);
// Whether the facts DebuggedCallWords' calls stand on may hold in the stretch now: the
// debugger is neither quiet nor asked to step, and the active model, whose debugger call
// stack is `stack`, shows no debugger window. Where they cannot, every debugged call would
// be handed back, and the stretch keeps to its loop.
bool DebuggedRunMayGo(const CFastStack* stack);
// `plain` for a plain call in such a stretch: a call after which the debugger's stack is
// not empty (debugged code it called left records) is handed back made through its entry.
RunWordList PlainCallWordsBesideDebugged(const RunWordList& plain, CFastStack* stack, uint8_t recordsWhy);
