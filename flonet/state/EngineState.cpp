// flonet/state/EngineState.cpp
#include "flonet/state/EngineState.h"

#include <memory>

#include "flonet/state/ArrayIndexes.h"

namespace flonet {

EngineState& TheEngine() {
    // A few megabytes of tables: on the heap, made at the first export call.
    static const std::unique_ptr<EngineState> engine = std::make_unique<EngineState>();
    return *engine;
}

void ClearEngineState(EngineState& engine) {
    engine.status = kStatusOk;
    engine.counters = Counters{};
    engine.links.fill(LinkRow{});
    engine.nodes.fill(NodeRow{});
    engine.pumpCurves.fill(PumpCurveRow{});
    engine.shafts.fill(ShaftRow{});
    engine.reactions = ReactionTable{};
    engine.network = NetworkSettings{};
}

void ReportProblem(EngineState& engine, const std::string& message) {
    ++engine.messages.count;
    engine.messages.last = message;
    std::fprintf(stderr, "flonet50: %s\n", message.c_str());
}

namespace {
// Which pump-curve slot each element of the link array's curve block fills.
struct CurveSlot { int slot, element; };
constexpr CurveSlot kCurveSlots[] = {
    {0, 39}, {1, 40}, {2, 41}, {3, 42}, {4, 43}, {5, 44}, {6, 45},           // c0..c6
    {7, 46}, {8, 47}, {9, 48}, {10, 49}, {11, 50}, {12, 51}, {13, 52},      // kept
    {15, 57}, {16, 53}, {17, 54}, {18, 55}, {19, 56},                       // solver constants
};
static_assert(linkarray::kPCURVE == 39 && linkarray::kPCURVELast == 57);
}  // namespace

void FillPumpCurveRow(PumpCurveRow& row, const ArrayReal* linkArray) {
    for (const CurveSlot& c : kCurveSlots) row.slot[c.slot] = linkArray[c.element];
}

}  // namespace flonet
