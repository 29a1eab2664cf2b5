// model/blocktypes/CodeLoads.h
#pragma once
#include <cstdint>

#include "toolbox/memory/MasterPointers.h"

// The last `codeLoad` handed out (CVocab.h): it changes whenever the code of any block
// type is loaded or released.
extern uint32_t gCodeLoads;
inline uint32_t NextCodeLoad() {
    ++gAddressChanges;
    return ++gCodeLoads;
}
