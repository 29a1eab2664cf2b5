// shell/ResourceSwap.h
#pragma once
// The program's resource byte-swap callback: the Resource Manager converts the standard
// Toolbox types itself and hands every load and write of the program's own types (the
// table below) to myAppByteSwap, which reverses their multi-byte fields in place.
#include "toolbox/MacTypes.h"

// The program's resource types in table order, ending with 0: what the Resource Manager
// is given. A type's position in it (from 0) is the typeIndex passed to the callback.
const ResType* AppSwapTypes();
// The position of a type in that table, or -1.
int16_t AppSwapTypeIndex(ResType type);

// direction 0: memory order to file order (the resource is about to be written);
// non-zero: file order to memory order (it was just loaded). Converts `size` bytes at
// `data` in place, never past them, and answers 1, or 0 for a refused 'PARM' (a version
// outside 2050 to 2800, two alert sounds). Counts that reach past the data sound the
// alert once and the conversion stops at the end.
int32_t myAppByteSwap(int16_t direction, int16_t typeIndex, int32_t size, void* data);

// Gives the table and the callback to the Resource Manager; the program's start-up calls
// it before any of the program's resources is loaded.
void InstallResourceSwap();
