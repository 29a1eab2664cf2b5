// flonet/setup/NetworkSetup.h
#pragma once
// Turns the registered nodes and links into a network the solver can advance: counts,
// link geometry, equation numbering and band width, node link lists, checks, and the
// initial fluid state of every node. Problems are reported as text; the set-up goes on.
#include <cstdio>

#include "flonet/state/EngineState.h"

namespace flonet {

// Copies the step settings and runs SetupNetwork on the process's network, with the
// output files opened afresh.
void ReadyNetwork(EngineState& engine);
// `fem` and `data` are the open output streams (either may be null).
void SetupNetwork(EngineState& engine, std::FILE* fem);

// The parts of the set-up the solver relies on, also used on their own.
void NumberEquations(EngineState& engine);       // NEQNODES, equation numbers, band width
void BuildNodeLinkLists(EngineState& engine);    // link lists, NELEM, LASTOUT, LASTIN

}  // namespace flonet
