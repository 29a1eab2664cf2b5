// model/blocktypes/CodeLoads.h
#pragma once
#include <cstdint>

// The last `codeLoad` handed out (CVocab.h): it changes whenever the code of any block
// type is loaded or released.
extern uint32_t gCodeLoads;
