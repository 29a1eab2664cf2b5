// model/blocks/ResolvedBlockCall.h
#pragma once
#include <cstdint>

#include "toolbox/MacTypes.h"

class CBlock;

// block->CallMod(SIMULATE, in run, limit checked) with the code's entry, the context address
// and whether the handler table reaches SIMULATE worked out beforehand, for a call with no
// report, trace, profile, shown messages or debugger stack (model/run/ResolvedCalls.h).
Boolean CallSimulateResolved(CBlock* block, uint32_t code, uint32_t context, bool handles);
