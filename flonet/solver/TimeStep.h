// flonet/solver/TimeStep.h
#pragma once
// One time step of the network: a single linearised pass that solves the banded system
// for P and H of every node with an equation row, then updates the flows, the carried
// scalars and the fluid properties. LAG relaxes every new value toward its start of step.
#include "flonet/state/EngineState.h"

namespace flonet {

// Advances the network by DT. Returns false, with the reason reported in words, when the
// step's linear system could not be solved or a coefficient, pressure, enthalpy, density or
// flow of the step is not a finite number; the step is then not taken: every node and link
// row is as it was before it.
bool AdvanceTimeStep(EngineState& engine);

// The opening of check valve j: the flap share adds to the block's opening once the
// pressure difference from-node minus to-node reaches CVDP.
double CheckValveOpening(const EngineState& engine, int j);
// 0 for a gas-mixture node (whose mass is not tracked), else 1.
double MassErrorWeight(const EngineState& engine, int n);
struct PressureHoldInfo { bool held; double pressure; };
PressureHoldInfo PressureHold(const EngineState& engine, int n);
void ClampNodeState(EngineState& engine);
void ClampOneNode(EngineState& engine, int n);
void SetDefaultConstants(EngineState& engine);

// 1 when |BFLAG| is 1 (a node whose P and H are given), else 0.
inline double BoundaryWeight(const NodeRow& n) { return (n.BFLAG == 1 || n.BFLAG == -1) ? 1.0 : 0.0; }

// Momentum coefficients ADMIT, BCONST, DPOLD and WPRED of link j.
void MomentumCoefficients(EngineState& engine, int j);
// The link's 4 x 4 element and right-hand side, added to the rows of its ends that have
// equations. Returns false when a coefficient would fall outside the band.
bool AssembleLinkElement(EngineState& engine, int j);

}  // namespace flonet
