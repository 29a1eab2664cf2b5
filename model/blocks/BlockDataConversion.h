// model/blocks/BlockDataConversion.h
#pragma once
// What the conversion of stored block data shares with the block code that answers
// BLOCKREAD: the data tables and text items the code registers as changed since the file
// was written (a table's name with its old element count; a former text item's name
// with count 0), and the radio groups that already have a value.
#include "toolbox/MacTypes.h"

constexpr int32_t kMaxDataTableChanges = 100;

extern int16_t gHowManyDataTables;
extern Str31 TableNames[kMaxDataTableChanges];
extern int32_t oldSizes[kMaxDataTableChanges];
extern Boolean gUsedGroup[256];

// Registers a change during BLOCKREAD; registrations past the hundredth are ignored.
void RegisterDataTableChange(ConstStr255Param name, int32_t oldCount);
