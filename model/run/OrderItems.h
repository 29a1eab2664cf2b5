// model/run/OrderItems.h
#pragma once
// The blocks of a simulation order as a run's passes walk them: one each at every position,
// for every pass, of a large model's 100,000 blocks and more.
#include <cstdint>

#include "framework/core/CList.h"
#include "model/worksheet/CWorkShtObj.h"

// The order's entry at `position` (from 1), null outside 1..its count: what NthItem answers,
// read from the list's slots without a call through the class (no list class answers
// NthItem otherwise).
inline CWorkShtObj* OrderItem(CList* order, int32_t position) {
    return position >= 1 && position <= order->numItems
                   ? static_cast<CWorkShtObj*>(order->Slot(position - 1))
                   : nullptr;
}
