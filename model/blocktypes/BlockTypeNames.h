// model/blocktypes/BlockTypeNames.h
#pragma once
// The program-wide table of block-type names: every type string of the block types read
// from libraries or saved, sorted, for as long as the program runs (it is not saved).
// Library menus group their blocks by it and a run sends its block reports type by type
// in its order.
#include "toolbox/MacTypes.h"

constexpr int16_t kBlockTypeSlots = 175;
constexpr int16_t kBlockTypeNameSize = 32;   // a length byte and at most 31 characters

// The used slots first, in ascending order; the first empty slot (length 0) ends them.
extern unsigned char BlockTypeNames[kBlockTypeSlots][kBlockTypeNameSize];

// Enters a type name (cut to 31 characters) in its sorted place unless it is there
// already (names compare ignoring case); an empty name changes nothing, and a name that
// comes when every slot is used is dropped.
void AddBlockTypeString(ConstStr255Param name);
// The name's slot (0 to 174), or -1 for an empty name or one not in the table.
int16_t GetBlockTypeIndex(ConstStr255Param name);
// Empties the table (the program starts with it empty).
void ClearBlockTypeNames();
