// runtime/messages/Selection.h
#pragma once
// Selecting blocks on the worksheet from block code.
#include <cstdint>

// flag 0 unselects the current block (or object n); otherwise it becomes the selection
// and is scrolled into view.
void SelectBlock(int32_t flag);
void SelectBlock2(int32_t n, int32_t flag);
// Adds object n to the selection; answers 0.
int32_t AddBlockToSelection(int32_t n);
