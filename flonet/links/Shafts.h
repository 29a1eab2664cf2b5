// flonet/links/Shafts.h
#pragma once
// Pump shafts that couple a turbine link and a pump link: the shaft speed is integrated
// from the machines' powers, and the speed sets the links' efficiency factor PMPFAC.
#include "flonet/state/EngineState.h"

namespace flonet {

// Near the end of every step, for shafts 1..(shaft count). A shaft whose first machine is
// not a link of the table is left as it is.
void AdvanceShafts(EngineState& engine);

}  // namespace flonet
