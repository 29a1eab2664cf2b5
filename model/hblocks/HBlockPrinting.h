// model/hblocks/HBlockPrinting.h
#pragma once
// Printing the windows of nested hierarchical blocks along with the model.
#include <cstdint>

class CWorkSht;

// Prints the window of the block that `worksheet` is the contents of (nothing for the
// top-level worksheet), with the model document's printer and the page range of its
// print job: a closed window is opened for it and closed again. Then, while `depth` is
// above 0, the same for every hierarchical block inside, one level less deep.
void printDeeper(CWorkSht* worksheet, int32_t depth);
