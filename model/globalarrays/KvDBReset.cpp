// model/globalarrays/KvDBReset.cpp
#include "model/globalarrays/KvDBReset.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "model/globalarrays/KvDB.h"
#include "toolbox/memory/Memory.h"

namespace {

// Resets the cells of a model's global arrays: InitKvDBs walks the table, picks the arrays due for
// a reset and hands the bytes of real and long arrays to Fill, which repeats one value over whole
// cells and leaves a trailing partial cell untouched.
template <typename T>
void Fill(unsigned char* p, int64_t bytes, T value) {
    for (int64_t i = 0; i + static_cast<int64_t>(sizeof value) <= bytes; i += sizeof value)
        std::memcpy(p + i, &value, sizeof value);
}

}  // namespace

void InitKvDBs(KvDB* database, int32_t run) {
    if (database == nullptr || database->table == nullptr) return;
    for (int32_t i = 0; i < database->count; ++i) {
        KvDBArray& a = database->table[i];
        if (!a.inUse || a.storage == nullptr || a.initMode == 0) continue;
        if (a.keepAcrossRuns != 0 && run != 0) continue;
        unsigned char* p = reinterpret_cast<unsigned char*>(*a.storage);
        // The cells the handle really holds, never more.
        const int64_t bytes = std::min<int64_t>(KvDBArrayBytes(a), GetHandleSize(a.storage));
        switch (a.type) {
        case kGAReal:
            // Mode 1 writes 0.0, mode 2 the kNan3Bits pattern and mode 3 the array's own initValue
            // bit for bit; a real array in another mode keeps its cells.
            if (a.initMode == 1) Fill(p, bytes, 0.0);
            else if (a.initMode == 2) Fill(p, bytes, kNan3Bits);
            else if (a.initMode == 3) Fill(p, bytes, std::bit_cast<uint64_t>(a.initValue));
            break;
        case kGALong: Fill(p, bytes, a.initMode == 3 ? TruncateToLong(a.initValue) : int32_t{0}); break;
        default: std::memset(p, 0, static_cast<size_t>(bytes > 0 ? bytes : 0)); break;
        }
    }
}
