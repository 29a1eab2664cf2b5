// toolbox/resources/ResourceByteSwap.h
#pragma once
// Converts resource data between the file's big-endian order and this machine's order:
// the standard Toolbox types from one table here, the application's types through its
// callback (SetAppByteSwap).
#include <cstdint>

#include "toolbox/MacTypes.h"

namespace resswap {

enum class Direction { kToFile, kToMemory };

// True when a load or write of this type is converted (a standard type, or one of the
// application's table).
bool IsConverted(ResType type);

// Converts size bytes at data in place. Answers false when nothing applies to the type.
bool Convert(ResType type, Direction direction, uint8_t* data, int32_t size);

// The standard Toolbox types alone (for tests of the table).
bool IsStandardType(ResType type);

}  // namespace resswap
