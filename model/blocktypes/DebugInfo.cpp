// model/blocktypes/DebugInfo.cpp
#include "model/blocktypes/DebugInfo.h"

#include <cstring>

#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"

namespace {

constexpr int32_t kChunkHead = 8;   // tag and size

// The resource's bytes, loaded when purged; null when there are none.
const unsigned char* Bytes(Handle h, int32_t* size) {
    *size = 0;
    if (h == nullptr) return nullptr;
    if (*h == nullptr) LoadResource(h);
    if (*h == nullptr) return nullptr;
    *size = GetHandleSize(h);
    return reinterpret_cast<const unsigned char*>(*h);
}

uint32_t Word(const unsigned char* p, int32_t at, bool swapped) {
    uint32_t v;
    std::memcpy(&v, p + at, 4);
    return swapped ? __builtin_bswap32(v) : v;
}

// A chunk's size read at `at`, when the chunk's head lies inside the resource and the
// chunk holds its head and ends inside it; -1 otherwise.
int32_t ChunkSize(const unsigned char* p, int32_t total, int32_t at, bool swapped) {
    if (at < 0 || at > total - kChunkHead) return -1;
    const auto size = static_cast<int32_t>(Word(p, at + 4, swapped));
    if (size < kChunkHead || size > total - at) return -1;
    return size;
}

}  // namespace

uint8_t CalcDBUGOffsets(Handle dbug, int32_t* statics, int32_t* firstFunction, int32_t* include) {
    *statics = *firstFunction = *include = 0;
    int32_t total;
    const unsigned char* p = Bytes(dbug, &total);
    if (p == nullptr || total < kDbugMinimumSize) return 0;
    const uint32_t tag = Word(p, 0, false);
    if (tag != kTagLINE && tag != __builtin_bswap32(kTagLINE)) return 0;
    const bool swapped = tag != kTagLINE;

    const int32_t lineSize = ChunkSize(p, total, 0, swapped);
    const int32_t statSize = lineSize < 0 ? -1 : ChunkSize(p, total, lineSize, swapped);
    if (statSize < 0) return 0;   // no usable 'LINE' and 'STAT': no debug information

    int32_t at = lineSize + statSize;
    *firstFunction = at;
    // Every step moves forward by at least a chunk head, and a chunk that does not fit
    // ends the walk as if there were no 'INCL' chunk.
    while (at < total) {
        if (at <= total - 4) {
            const uint32_t t = Word(p, at, false);
            if (t == kTagINCL || t == __builtin_bswap32(kTagINCL)) break;
        }
        const int32_t size = ChunkSize(p, total, at, swapped);
        if (size < 0) {
            at = total;
            break;
        }
        at += size;
    }
    *include = at;
    *statics = lineSize + kChunkHead;
    return swapped ? 1 : 0;
}

int32_t GetIncludeFileName(Handle dbug, int32_t n, StringPtr destination) {
    destination[0] = 0;
    if (dbug == nullptr) return 0;
    int32_t statics, firstFunction, include;
    const bool swapped = CalcDBUGOffsets(dbug, &statics, &firstFunction, &include) != 0;
    int32_t total;
    const unsigned char* p = Bytes(dbug, &total);
    if (p == nullptr || include == 0 || include >= total) return 0;
    const int32_t size = ChunkSize(p, total, include, swapped);
    if (size < kChunkHead + 4) return 0;
    int32_t count = static_cast<int32_t>(Word(p, include + kChunkHead, swapped));
    // A count beyond the names the chunk holds is cut to them.
    const int32_t room = (size - kChunkHead - 4) / kIncludeNameSize;
    if (count < 0) count = 0;
    if (count > room) count = room;
    if (n >= 1 && n <= count) {
        const unsigned char* name = p + include + kChunkHead + 4 + kIncludeNameSize * (n - 1);
        const int length = name[0] < kIncludeNameSize - 1 ? name[0] : kIncludeNameSize - 1;
        std::memcpy(destination + 1, name + 1, static_cast<size_t>(length));
        destination[0] = static_cast<unsigned char>(length);
    }
    return count;
}
