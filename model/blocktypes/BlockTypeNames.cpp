// model/blocktypes/BlockTypeNames.cpp
#include "model/blocktypes/BlockTypeNames.h"

#include <cstring>

#include "toolbox/text/TextUtils.h"
#include "toolbox/utilities/IntlUtilities.h"

unsigned char BlockTypeNames[kBlockTypeSlots][kBlockTypeNameSize] = {};

namespace {

// The name added last: the libraries' blocks come type after type, so most names repeat
// the one before and need no scan of the table.
unsigned char sLastAdded[kBlockTypeNameSize] = {};

// At most 31 characters of `name`, as a slot holds it.
void ToSlot(ConstStr255Param name, unsigned char* slot) {
    const unsigned char length = name[0] < kBlockTypeNameSize - 1 ? name[0] : kBlockTypeNameSize - 1;
    slot[0] = length;
    std::memcpy(slot + 1, name + 1, length);
}

// Type names are the same when they have the same length and differ at most in case.
bool SameName(const unsigned char* a, const unsigned char* b) { return EqualString(a, b, false, true); }

}  // namespace

void AddBlockTypeString(ConstStr255Param given) {
    unsigned char name[kBlockTypeNameSize];
    ToSlot(given, name);
    if (name[0] == 0 || SameName(name, sLastAdded)) return;
    std::memcpy(sLastAdded, name, name[0] + 1u);

    int16_t used = 0;
    for (; used < kBlockTypeSlots && BlockTypeNames[used][0] != 0; ++used)
        if (SameName(BlockTypeNames[used], name)) return;
    if (used == kBlockTypeSlots) return;   // full: the name is dropped

    int16_t at = 0;
    while (at < used && IUCompPString(BlockTypeNames[at], name, nullptr) <= 0) ++at;
    std::memmove(BlockTypeNames[at + 1], BlockTypeNames[at], static_cast<size_t>(used - at) * kBlockTypeNameSize);
    std::memset(BlockTypeNames[at], 0, kBlockTypeNameSize);
    std::memcpy(BlockTypeNames[at], name, name[0] + 1u);
}

int16_t GetBlockTypeIndex(ConstStr255Param given) {
    unsigned char name[kBlockTypeNameSize];
    ToSlot(given, name);
    if (name[0] == 0) return -1;
    for (int16_t i = 0; i < kBlockTypeSlots && BlockTypeNames[i][0] != 0; ++i)
        if (SameName(BlockTypeNames[i], name)) return i;
    return -1;
}

void ClearBlockTypeNames() {
    std::memset(BlockTypeNames, 0, sizeof BlockTypeNames);
    std::memset(sLastAdded, 0, sizeof sLastAdded);
}
