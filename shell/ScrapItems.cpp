// shell/ScrapItems.cpp
#include "shell/ScrapItems.h"

#include <cstdint>
#include <cstring>

#include "framework/core/Failure.h"
#include "toolbox/memory/Memory.h"

// Writes and reads a run of items in one handle, with gScrapOffset as the shared position. Writes
// and successful reads move it forward, so a reader must ask for the same sizes in the same order
// as they were written, starting from an offset its caller has set.
Handle gScrapHandle = nullptr;
int32_t gScrapOffset = 0;

namespace {

bool ScrapFits(int32_t count) {
    if (gScrapHandle == nullptr || *gScrapHandle == nullptr || count < 0 || gScrapOffset < 0) return false;
    // Added in 64 bits so that a large count cannot overflow.
    return static_cast<int64_t>(gScrapOffset) + count <= GetHandleSize(gScrapHandle);
}

}  // namespace

void PutInScrap(int32_t type, int32_t size, const void* data, Boolean withSize) {
    if (gScrapHandle == nullptr || gScrapOffset < 0) return;
    if (data != nullptr && size < 0) return;
    int64_t need = gScrapOffset;
    if (type != 0) need += 4;
    if (data != nullptr) need += (withSize ? 4 : 0) + size;
    if (need > GetHandleSize(gScrapHandle)) {
        // A scrap that cannot take the whole item fails the copy: nothing of the item is
        // written, so no later item can follow a hole.
        const int64_t grown = need * 11 / 10;
        if (grown > INT32_MAX) Failure(memFullErr, 0);
        SetHandleSize(gScrapHandle, static_cast<Size>(grown));
        FailMemError();
    }
    // Fetched only now, because resizing can move the block.
    char* p = *gScrapHandle;
    if (type != 0) {
        std::memcpy(p + gScrapOffset, &type, 4);
        gScrapOffset += 4;
    }
    if (data == nullptr) return;
    if (withSize) {
        std::memcpy(p + gScrapOffset, &size, 4);
        gScrapOffset += 4;
    }
    std::memcpy(p + gScrapOffset, data, static_cast<size_t>(size));
    gScrapOffset += size;
}

void GetTypeOrSizeFromScrap(void* dest) { KorvanGetScrapData(dest, 4); }

void KorvanGetScrapData(void* dest, int32_t count) {
    if (count <= 0) return;
    if (!ScrapFits(count)) {
        // A read that does not fit yields zeros and leaves the offset where it was.
        std::memset(dest, 0, static_cast<size_t>(count));
        return;
    }
    std::memcpy(dest, *gScrapHandle + gScrapOffset, static_cast<size_t>(count));
    gScrapOffset += count;
}
