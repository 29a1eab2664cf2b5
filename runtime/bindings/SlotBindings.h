// runtime/bindings/SlotBindings.h
#pragma once
// The one table that binds the jump-table slots to the run-time library's functions.
#include <cstdint>
#include <span>

#include "machine/Machine.h"

struct SlotBinding {
    int16_t slot;
    const char* name;
    machine::HostFn fn;      // null: the function is not part of this system yet
    bool controlsFlow;       // the trampoline steers the machine itself
    int16_t argBytes = -1;   // bytes of arguments the function reads; -1 unknown
};

std::span<const SlotBinding> SlotBindings();
// Fills the five jump tables of `globals`: every slot leads to its function, or to
// `undefined` (UndefinedAddress) when it has none.
void BindJumpTables();
