// flonet/links/DonorProperties.h
#pragma once
// What each link carries: density, quality, gas fraction, void fraction, phase enthalpies
// and phase flows, taken from its upwind (donor) end node. Separator links (ISEP not 0)
// draw from their separator node instead, and may draw a chosen phase out of it.
#include "flonet/state/EngineState.h"

namespace flonet {

// Every link in order. The direction factors come from W, WLQ, WG and WL as they stand on
// entry; WG, WL and WGT of this call are the next call's inputs.
void LinkDonorProperties(EngineState& engine);
void LinkDonorProperties(EngineState& engine, int link);

// HJTOT of every link, once per step: the gas and water enthalpies of the upwind end
// weighted by the gas fraction carried.
void LinkMixtureEnthalpy(EngineState& engine);

}  // namespace flonet
