// runtime/dialogs/DraggedClones.h
#pragma once
// What block code learns of the dialog items dropped on its block while it handles the
// drop: their blocks' numbers and their message names.
#include <cstdint>

#include "blockcall/ArrayArgument.h"

namespace runtime {

// Fills `blocks` (integers) with each dragged item's block number and `names` (strings)
// with its message name, sized to the count, and selects the arrow tool; answers the
// count. Outside a drop it answers 0 and leaves both arrays alone.
int32_t GetDraggedCloneList(KORVAN_ARRAY_PARAMS(blocks), KORVAN_ARRAY_PARAMS(names));   // 1445

}  // namespace runtime
