// runtime/dialogs/DynamicDTCells.h
#pragma once
// The cells of a block's data or text table while it is linked to one of the block's
// arrays (its table links, runtime/arrays/TableLinks.h): block code that reads or writes
// a table cell by item name reaches the array through these. Entry indexes, rows and
// columns count from 0.
#include <cstdint>

#include "toolbox/MacTypes.h"

class CBlock;

namespace runtime {

// The index of the first linked entry whose table is called `name` (without regard to
// case, equal lengths only); -1 when the table is not linked.
int32_t FindDynamicDT(CBlock* block, ConstStr255Param name);
// Stores `text` into the cell (cut to what a cell of the array holds); 1 when stored, 0
// when the entry, row or column lies outside the table (nothing changes then).
int32_t SetDynamicDT(CBlock* block, int32_t entry, ConstStr255Param text, int32_t row, int32_t column,
                     Boolean textTable);
// The cell as text into `result` (256 bytes, empty when the cell holds nothing); 1 or 0
// as for SetDynamicDT. `kind` is 1 for a numeric table, 3 for a text table.
int32_t GetDynamicDT(CBlock* block, int32_t entry, unsigned char* result, int32_t row, int32_t column,
                     int32_t unused, int16_t kind);

}  // namespace runtime
