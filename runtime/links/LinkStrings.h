// runtime/links/LinkStrings.h
#pragma once
// The link string that names a linked dialog item or table range in the items of link
// transactions: "Item:#block:row:col:lastrow:lastcol:" with the block counted from 0
// after "#", or from 1 without it; the short form "Item:block:row:col" is read too.
#include <cstdint>

#include "toolbox/MacTypes.h"

namespace runtime {

// Builds the full-form link string; `block` is counted from 0.
void growAdviseItem(Str255 result, ConstStr255Param itemName, int32_t block, int32_t firstRow, int32_t lastRow,
                    int32_t firstColumn, int32_t lastColumn, Boolean oneBased);
// Parses a link string. Without a ":" the block is -1 and nothing else is set. False when
// the block, a row or a column is not a number (an empty one is 0); the first such field
// goes to `notANumber` when it is given.
bool dissectAdviseItem(ConstStr255Param linkString, Str255 itemName, int32_t* block, int32_t* firstRow,
                       int32_t* lastRow, int32_t* firstColumn, int32_t* lastColumn, Boolean* oneBased,
                       Str255 notANumber = nullptr);

}  // namespace runtime
