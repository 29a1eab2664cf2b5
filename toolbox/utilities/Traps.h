// toolbox/utilities/Traps.h
#pragma once
// The trap dispatch table as callers see it: each trap this toolbox implements has an
// address of its own; every other trap shares the address of the unimplemented trap
// (0xA89F). Programs ask it only to learn which managers are there.
#include "toolbox/MacTypes.h"

using TrapType = int8_t;
enum : TrapType {
    OSTrap = 0,
    ToolTrap = 1,
};

using UniversalProcPtr = const void*;

constexpr uint16_t kUnimplementedTrap = 0xA89F;
// Entries of the Toolbox table (trap numbers 0..0x3FF) and of the operating-system table.
constexpr uint16_t kToolboxTrapCount = 0x400;
constexpr uint16_t kOSTrapCount = 0x100;

// trapNum is a whole trap word (0xA1AD) or a trap number; the type says which table.
UniversalProcPtr NGetTrapAddress(uint16_t trapNum, TrapType tType);
UniversalProcPtr GetToolboxTrapAddress(uint16_t trapNum);
UniversalProcPtr GetOSTrapAddress(uint16_t trapNum);
// The classic call: a trap word with bit 0x0800 set names a Toolbox trap.
UniversalProcPtr GetTrapAddress(uint16_t trapNum);
