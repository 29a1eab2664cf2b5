// runtime/messages/FindBlock.h
#pragma once
// Finding blocks by label, name or block type, and text objects by their text: the
// search behind the find-block dialog, the worksheet's Find Again and block code's
// FindBlock and FindNext. Matches are counted in the order of the active model's global
// block list; each search shows the match whose position is the count of matches shown
// so far, so repeating it walks on through the matches.
#include <cstdint>

#include "toolbox/MacTypes.h"

// What a search compares.
enum : int32_t { kFindLabel = 1, kFindName = 2, kFindType = 3, kFindText = 4 };

// The find-block state the program keeps while it runs: the block number and text last
// asked for, and how many matches of the current search have been shown.
extern int32_t gFindBlockNumber;
extern Str255 gFindBlockName;
extern int32_t gFindCount;

// The match numbered gFindCount (the block number: global index - 1), or -1. An empty
// text answers -1 at once; no further match beeps unless `quiet`. With `select` the
// match is selected and scrolled to, and its dialog opens unless `leaveClosed` is set or
// text objects are searched. `whole` asks for the whole text, letter case included;
// otherwise the text may occur anywhere, case and diacritics ignored. A mode outside 1
// to 4 compares nothing and finds nothing.
int32_t OpenBlocksBy(ConstStr255Param text, int32_t mode, Boolean leaveClosed, Boolean whole, Boolean select,
                     Boolean quiet);

// Starts a search from block code: the global number of the first match, or -1. A match
// is selected and scrolled into view unless `just` is set, and its dialog opens when
// `open` is 0.
int32_t FindBlock(unsigned char* text, int32_t which, int32_t open, int32_t whole, int32_t just);
// The next match of block code's last search, or -1.
int32_t FindNext();
