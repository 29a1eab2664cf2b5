// runtime/dialogs/ReadChanges.h
#pragma once
// Block code answering BLOCKREAD declares how its dialog changed since a model was saved,
// so that the block's stored data is converted as it is read: a table that had another
// number of cells, an item that held a text and is now a static text. Past the hundredth
// declaration of one read, declarations are ignored.
#include <cstdint>

// Slot 1329: the table `name` held oldRows x oldColumns cells; answers 0.
int32_t ResizeDTDuringRead(unsigned char* name, int32_t oldRows, int32_t oldColumns);
// Slot 1521: the item `name` held a text and is now a static text.
void StringToStaticDuringRead(unsigned char* name);
