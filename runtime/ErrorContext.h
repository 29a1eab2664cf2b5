// runtime/ErrorContext.h
#pragma once
// What a run-time error message says about where it happened: the block whose code runs
// (from the block context), its description and the message it handles, the run's phase,
// and the names of arrays and include files of its block type. The block and its type
// belong to the model; the model fills these hooks in, and until then a message names
// no block ("Unknown Block.") and no message.
#include <cstdint>

#include "toolbox/MacTypes.h"

class CBlock;

struct ErrorContextHooks {
    // "[global]" (and "[local]" for a block inside a hierarchical block), numbers from 0,
    // followed by the name of the block's type.
    void (*DescribeBlock)(CBlock* block, Str255 description) = nullptr;
    // The message the block is handling.
    int16_t (*HandlingMessage)(CBlock* block) = nullptr;
    // The block type's count of system messages, its first connector message (0: none),
    // and its dialog-item ('MSTA') and connector-name ('CLST') tables; false when unknown.
    Boolean (*MessageTables)(CBlock* block, int32_t* msgBase, int32_t* conMsgBase, Handle* msta,
                             Handle* clst) = nullptr;
    // The run is sending SIMULATE or FINALCALC (gSimulateMsgsPhase).
    Boolean (*SimulateMsgsPhase)() = nullptr;
    // The name of a dialog item (negative code) or variable (positive code below 0x8000)
    // of the block's type.
    void (*ArrayName)(CBlock* block, int32_t nameCode, Str255 name) = nullptr;
    // The name of include file `include` from the block type's debug information.
    void (*IncludeFileName)(CBlock* block, int32_t include, Str255 name) = nullptr;
};

void SetErrorContextHooks(const ErrorContextHooks& hooks);
const ErrorContextHooks& GetErrorContextHooks();

// The block whose code runs: the block object named by bytes 8-11 of the block context
// (myEveryRa4); null when there is no context or it lies outside the arena.
CBlock* CurrentBlock();
