// runtime/SlotBindings.h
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
};

std::span<const SlotBinding> SlotBindings();
// The host-call address of `undefined`, the target of every slot without a function.
uint32_t UndefinedAddress();
// Fills the five jump tables of `globals`.
void BindJumpTables();
