// model/blocktypes/DebugInfo.h
#pragma once
// Finding one's way into a block type's 'DBUG' resource: the 'LINE' chunk, the 'STAT'
// chunk of statics, the function chunks and the 'INCL' chunk of include-file names. The
// resource keeps the byte order of the machine that wrote it; both lookups detect that
// from the first tag and swap what they read. A damaged resource reads as one without
// debug information (or without include files), never beyond its end.
#include <cstdint>

#include "toolbox/MacTypes.h"

constexpr uint32_t kTagLINE = 'LINE';
constexpr uint32_t kTagINCL = 'INCL';
constexpr int32_t kDbugMinimumSize = 32;
constexpr int32_t kIncludeNameSize = 64;

// Byte offsets from the resource's start: the data of the 'STAT' chunk, the first function
// chunk and the 'INCL' chunk (the resource's size when it has none). All three are 0 when
// the resource holds no debug information. Answers 1 when the resource was written in the
// other byte order.
uint8_t CalcDBUGOffsets(Handle dbug, int32_t* statics, int32_t* firstFunction, int32_t* include);

// The number of include files (0 without debug information); `destination` (64 bytes at
// least) gets the name of include file n, counted from 1, or is left empty.
int32_t GetIncludeFileName(Handle dbug, int32_t n, StringPtr destination);
