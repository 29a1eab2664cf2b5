// runtime/queues/DynArrayAccess.h
#pragma once
// How the queue functions reach the current block's dynamic arrays: the storage behind an
// array argument, and resizing it (keeping the contents, zero-filling growth, updating the
// block's {address, size} pair of the array). The dynamic-array layer installs both.
#include <cstdint>

namespace runtime {

struct DynArrayStorage {
    unsigned char* data;   // null: no storage
    uint32_t size;         // bytes
};

struct DynArrayAccess {
    // The storage of array `number` of the current block; when that entry is empty and
    // `data` is not null, the storage that holds `data`. Number 0 has none.
    DynArrayStorage (*find)(int16_t number, void* data);
    // Sizes array `number` to `bytes`. A failure is reported with item `messageIndex` of the
    // run-time messages and the array's name, and answers {null, 0}.
    DynArrayStorage (*resize)(int16_t number, uint32_t bytes, int32_t messageIndex);
};

void SetDynArrayAccess(const DynArrayAccess& access);
DynArrayStorage FindDynArray(int16_t number, void* data);
DynArrayStorage ResizeDynArray(int16_t number, uint32_t bytes, int32_t messageIndex);

}  // namespace runtime
