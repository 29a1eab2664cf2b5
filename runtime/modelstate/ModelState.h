// runtime/modelstate/ModelState.h
#pragma once
// Block code reads and sets state of the active model outside the run itself: the last key
// pressed, the model's changed flag, whether a block is selected, and the simulation order
// (its kind, and each block's place in a custom order).
#include <cstdint>

constexpr int16_t kMsgNotCustomOrder = 233;

enum : int32_t {
    kOrderSet = 0,
    kOrderDuringRun = -1,
    kOrderBadKind = -2,       // SetModelSimulationOrder
    kOrderBadPosition = -2,   // SetBlockSimulationOrder
    kOrderNoModel = -3,
    kOrderNotCustom = -4,
    kOrderNoBlock = -5,
};

// Slot 1473: the key code of the last key event, reported once (then 0).
int32_t lastKeyPressed();
// Slot 1466: 0 marks the active model as saved, anything else as changed.
void SetDirty(int32_t flag);
// Slots 1472 and 1474: the active model's timer sends TIMERTICK every `ticks` to block
// `target` (0: to every block), or stops.
void startTimer(int32_t target, int32_t ticks);
void stopTimer();
// Slot 1470: 1 selected, 0 not, -1 no such block or no model.
int32_t isBlockSelected(int32_t n);
// Slot 1497: the model's order kind, 0 left to right, 2 flow or 3 custom; the order is
// recomputed. -1 during a run, -2 for another kind, -3 without a model.
int32_t SetModelSimulationOrder(int32_t order);
// Slot 1496: block n takes `position` in the custom order; the others move to make room
// (positions are sort keys and are not compacted). -1 during a run, -2 for a negative
// position, -3 without a model, -4 (with alert 233) when the order is not custom, -5
// without the block.
int32_t SetBlockSimulationOrder(int32_t n, int32_t position);
