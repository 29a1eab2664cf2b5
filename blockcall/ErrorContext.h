// blockcall/ErrorContext.h
#pragma once
// The block whose code runs, as the block context names it. What a run-time error
// message says about that block (its description, its message, the names of its arrays
// and include files) is the model's: model/blocks/ErrorReporter.h.
#include <cstdint>

class CBlock;

// Where the block context keeps the 32-bit address of its block object.
constexpr uint32_t kContextBlockAt = 8;

// The block object named by bytes 8-11 of the block context (myEveryRa4); null when there
// is no context or it lies outside the arena.
CBlock* CurrentBlock();
