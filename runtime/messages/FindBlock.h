// runtime/messages/FindBlock.h
#pragma once
// Finding blocks by label, name, block type or text from block code; FindNext goes on
// from the last match with the same search.
#include <cstdint>

// What a search compares.
enum : int32_t { kFindLabel = 1, kFindName = 2, kFindType = 3, kFindText = 4 };

// Starts a search: the global number of the first match, or -1. A match is selected
// and scrolled into view unless `just` is set, and its dialog opens when `open` is 0.
int32_t FindBlock(unsigned char* text, int32_t which, int32_t open, int32_t whole, int32_t just);
// The next match of the last search, or -1.
int32_t FindNext();
