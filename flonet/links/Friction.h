// flonet/links/Friction.h
#pragma once
// The Darcy friction factor FRIC of every link from its Reynolds number Re, with the
// two-phase viscosity of the nodes. IFRIC 1 blends laminar and rough-pipe turbulent
// friction linearly in Re between 2000 and 4000; IFRIC -1 is the smooth-pipe pair
// 64/Re and 0.046 Re^-0.2. Other IFRIC values leave FRIC and Re as they are.
#include "flonet/state/EngineState.h"

namespace flonet {

// Viscosity in lbm/(ft s) of water of quality X at TF degF.
double TwoPhaseViscosity(double TF, double X);
// FRIC for one Reynolds number, roughness and hydraulic diameter under option IFRIC (+-1).
double FrictionFactor(int IFRIC, double Re, double roughness, double Dh);

// At the start of a step, when |IFRIC| = 1: MU of every node, then Re and FRIC of every link.
void ComputeFrictionFactors(EngineState& engine);

}  // namespace flonet
