// model/blocks/SimulateFlag.h
#pragma once
#include <cstdint>

#include "model/blocks/CBlock.h"

// Counts the changes of blocks' simulate flags, so that a copy of them (a step's run of
// records keeps one by call) is read again where it may be out of date. A change that is
// put back before anything but the block's own call can look (a connector message's
// simulating once more) need not be counted.
extern uint64_t gSimulateFlagChanges;

inline void SetSimulateFlag(CBlock& block, uint8_t flag) {
    if (block.simulateFlag == flag) return;
    block.simulateFlag = flag;
    ++gSimulateFlagChanges;
}
