// model/blocks/ResolvedBlockCall.h
#pragma once
#include <cstdint>

#include "toolbox/MacTypes.h"

class BlockCallApplication;
class CAbortDialog;
class CBlock;
namespace machine {
class EntryStretch;
}

// A plain library block's SIMULATE call with what CallMod would work out for it each time
// worked out beforehand (model/run/ResolvedCalls.h).
struct ResolvedBlockCall {
    CBlock* block;
    uint32_t code;      // the code's address; 0 when its handler table does not reach SIMULATE
    uint32_t context;   // the block context's address
};

// What the installed BlockCallApplication answers to ReserveUsed (a byte, nonzero) and
// AbortDialogOpen (a pointer, non-null), read where it stands for a stretch of calls (one
// step of a run) instead of asked at each call.
struct BlockCallWords {
    const Boolean* reserveUsed;          // null: ask ReserveUsed
    CAbortDialog* const* abortDialog;    // null: ask AbortDialogOpen
    static BlockCallWords Now();
};
// An application that keeps those answers in memory says once where they stand at a given
// moment; while it is the installed one, each stretch of calls asks `source` instead.
struct BlockCallWordsSource {
    const Boolean* (*reserveUsed)();
    CAbortDialog* const* (*abortDialog)();
};
void KeepBlockCallWords(const BlockCallApplication& application, BlockCallWordsSource source);

// block->CallMod(SIMULATE, in run, limit checked) for a call with no report, trace,
// profile, shown messages or debugger stack, as one of a stretch of such calls with nothing
// else of the machine's between them (a step's): `entries` makes what they share ready once.
Boolean CallSimulateResolved(const ResolvedBlockCall& call, const BlockCallWords& words,
                             machine::EntryStretch& entries);
