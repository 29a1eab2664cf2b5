// flonet/solver/Transport.h
#pragma once
// The scalars carried along the links after the pressure-enthalpy solve, each by the same
// lumped scheme (every link adds a diagonal weight and a right-hand side to its two ends,
// neighbours enter at their old value), the nodes' mass tracking in DREF, the links'
// species values, and the reactions before the solve.
#include "flonet/state/EngineState.h"

namespace flonet {

void TransportGasFraction(EngineState& engine);
void TransportSpecies(EngineState& engine);
void TransportKineticsSpecies(EngineState& engine);
void TransportLevelFraction(EngineState& engine);
void UpdateReferenceDensity(EngineState& engine);
void UpdateSpeciesLinkValues(EngineState& engine);
// Rates, sources and heat of reaction of nodes 1..NEQNODES, then the heat passed on to
// each node's HEATNODE.
void ReactionStep(EngineState& engine);
// The velocity that carries species k along link j (dispersion plus flow).
double TransportVelocity(const EngineState& engine, int j, int k);

}  // namespace flonet
