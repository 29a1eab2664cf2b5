// runtime/messages/BlockKinds.h
#pragma once
// What kind of object a block number names, where it lies, and its block type.
#include <cstdint>

#include "blockcall/ArrayArgument.h"

constexpr int16_t kErrFrameArray = 154;

// Frame codes of GetBlockTypePosition.
enum : int32_t { kFrameOther = 1, kFrameText = 2, kFrameBlock = 3, kFrameHBlock = 4 };

// The block type string of library block n into `dest` (empty otherwise); answers dest.
unsigned char* GetBlockType(unsigned char* dest, int32_t n);
// R[0..3] = object n's frame (top, left, bottom, right); answers its kind code, 0 for no
// object or model.
int32_t GetBlockTypePosition(int32_t n, KORVAN_ARRAY_PARAMS(r));
// Sets the current block's optimizer flag.
void MakeOptimizerBlock(int32_t flag);
