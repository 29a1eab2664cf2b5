// flonet/solver/SpecialNodes.h
#pragma once
// The small models a node block can switch on: separator, heat transfer, exchanger and
// tank, with QS, the mean node flows and the tank history lines.
#include <cstdio>

#include "flonet/state/EngineState.h"

namespace flonet {

// Before the solve.
void SetSourceHeat(EngineState& engine);          // QS = Q
void SeparatorModels(EngineState& engine);
void HeatTransferModels(EngineState& engine);
void ExchangerFractions(EngineState& engine);
// After the scalar transport.
void MeanNodeFlows(EngineState& engine);
void TankLevels(EngineState& engine);
void WriteTankHistory(const EngineState& engine, std::FILE* data);

}  // namespace flonet
