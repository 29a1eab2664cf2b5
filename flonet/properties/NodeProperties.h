// flonet/properties/NodeProperties.h
#pragma once
// The thermodynamic state of every node from its pressure P, enthalpy H and gas fraction
// GFRAC: water quality, temperature, densities, void fraction, tank level, and the density
// derivatives that the next step's mass rows use. The water part comes from the
// fluid-property package (property method 0) or from the built-in correlations (above 0);
// the non-condensable gas is ideal air, and gas-mixture nodes follow their own model.
//
// A pressure that is not positive (which divides by zero in the gas volume and the vapour
// fits) is evaluated at kLowestNodePressure instead, so that every result stays defined.
#include "flonet/state/EngineState.h"

namespace flonet {

constexpr double kLowestNodePressure = 0.01;   // psia

// One package evaluation of node n at (PEVAL, HEVAL): selects the node's fluid slot when it
// differs from the last one selected, then SATP, H2PEQ (liquid, vapour) and DTOFHP.
void UpdateNodeProperties(EngineState& engine, int n);

// The package method for node n: evaluations at (P + dP, H), (P, H + dH) and (P, H), kept
// as the pressure and enthalpy sets, then the node's state.
void PackageNodeState(EngineState& engine, int n);
// The built-in method for node n (a two-phase node).
void BuiltInNodeState(EngineState& engine, int n);
// The ideal-gas mixture of a gas-mixture node, with its density derivatives.
void GasMixtureNodeState(EngineState& engine, int n);

// After a step: every node by the property method in force (a negative method evaluates
// nothing).
void UpdateNodeStates(EngineState& engine);
// Every gas-mixture node.
void UpdateGasMixtureNodes(EngineState& engine);

// Before the assembly: DRDP, DRDH and DRDG of every node, from the package's saved sets
// (method 0) or from the built-in correlations followed by the gas-mixture nodes.
void UpdateDensityDerivatives(EngineState& engine);
void PackageDensityDerivatives(EngineState& engine);
void BuiltInDensityDerivatives(EngineState& engine);

// X = (H - HF) / (HG - HF) held to [0, 1]. Where the line gives no two-phase region (at
// and above the critical pressure HF = HG) the state is liquid below HF and vapour above.
double NodeQuality(double H, double HF, double HG);
// The built-in derivatives' finite-difference step at pressure P.
double BuiltInPropertyStep(double P);

}  // namespace flonet
