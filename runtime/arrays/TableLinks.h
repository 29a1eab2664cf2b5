// runtime/arrays/TableLinks.h
#pragma once
// A block's list of table links: which dynamic array or global array each data or text
// table of its dialog shows. The list is kept with the block's records as they are saved:
// a '*DTL' chunk (28-byte header, the entry count first) and one 64-byte '*DTI' chunk per
// entry.
#include <cstdint>
#include <vector>

#include "toolbox/MacTypes.h"

class CBlock;

namespace runtime {

struct TableLink {
    unsigned char name[32] = {};   // the table item's name, up to 31 characters
    int32_t array = 0;             // dynamic array number or global array index
    int32_t elementSize = 0;
    int32_t rows = 0;              // the title row included
    int32_t columns = 0;           // the row-number column included
    int32_t linked = 0;
    uint8_t global = 0;            // 1 a global array, 0 a dynamic array
};

std::vector<TableLink> ReadTableLinks(CBlock* block);
void WriteTableLinks(CBlock* block, const std::vector<TableLink>& links);
// The last entry named `name` (up to 31 characters, without regard to case); -1 when none.
int32_t FindTableLink(const std::vector<TableLink>& links, ConstStr255Param name);
// Dynamic array `arrayNumber` of the block is going (disposeArray): every entry of a
// dynamic array (kind 0) that shows it is unlinked; the entries stay, so that binding the
// table again finds its entry.
void DisposeDynamicDataTables(CBlock* block, int32_t arrayNumber);

}  // namespace runtime
