// flonet/tests/NetworkFixture.h
#pragma once
// A small network in an engine state of its own, and the four fluid slots loaded from the
// engine's data folder.
#include <gtest/gtest.h>

#include <memory>

#include "flonet/fluids/PropertyPackage.h"
#include "flonet/state/EngineState.h"

namespace flonet::fixture {

inline void LoadFluidSlots() {
    const char* files[] = {"WATER", "Co2", "Air", "Ammonia"};
    for (int slot = 1; slot <= fluids::kFluidSlots; ++slot)
        if (!fluids::FluidInSlot(slot)) fluids::READREF(fluids::ReferenceFilePath(files[slot - 1]), slot);
}

// `nodes` interior nodes and `links` links, all registered; the rows keep their defaults.
inline std::unique_ptr<EngineState> SmallNetwork(int nodes, int links) {
    auto engine = std::make_unique<EngineState>();
    ClearEngineState(*engine);
    engine->counters.MSYSODES = nodes;
    engine->counters.MSYSLNKS = links;
    for (int n = 1; n <= nodes; ++n) {
        engine->nodes[n].registered = true;
        engine->nodes[n].id = NodeIdOfIndex(n);
        engine->nodes[n].NFLUID = 1;
        engine->nodes[n].VOLUME = 10;
        engine->nodes[n].AV = 2;
        engine->nodes[n].HEIGHT = 5;
    }
    for (int l = 1; l <= links; ++l) {
        engine->links[l].registered = true;
        engine->links[l].id = LinkIdOfIndex(l);
    }
    return engine;
}

inline void Connect(EngineState& e, int link, int from, int to) {
    e.links[link].FR = from;
    e.links[link].TO = to;
    e.links[link].fromNodeId = NodeIdOfIndex(from);
    e.links[link].toNodeId = NodeIdOfIndex(to);
}

}  // namespace flonet::fixture
