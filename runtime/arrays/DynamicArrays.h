// runtime/arrays/DynamicArrays.h
#pragma once
// Dynamic arrays of the current block: storage in the block's handle table, the
// {address, size} pair of each array in the block context, and the delay line kept in a
// dynamic array. Every function here works on the block whose code runs (myEveryRa4).
#include <cstdint>

#include "blockcall/ArrayArgument.h"
#include "toolbox/MacTypes.h"

class CBlock;

namespace runtime {

// Marker in the first word of a delay line's header element.
constexpr int32_t kDelayMarker = 0x7FFFFFFF;
// Top 16 bits of a passed-array value (a quiet not-a-number).
constexpr uint64_t kPassedArrayTag = 0x7FF9;

// Sizes array `number` of `block` to `bytes`, keeping the contents and zero-filling growth;
// a failure is reported with item `messageIndex` of the run-time messages and leaves the
// block's call. Answers the array's handle (null after a reported failure).
Handle ResizeDynArray(CBlock* block, int16_t number, int64_t bytes, int16_t messageIndex);
Handle ResizeDynArray(int16_t number, int32_t bytes, int16_t messageIndex);

// Whether `number` names a dynamic array of `block` (1 up to its handle count).
bool IsDynArray(CBlock* block, int16_t number);
// Makes `h` (null: none) the storage of array `number` of `block` in place of the storage
// it had, which is freed: `h` is moved high and locked, and the array's pair in the block
// context becomes h's address and size ({0, 0} for none).
void ReplaceDynArrayStorage(CBlock* block, int16_t number, Handle h);
// The storage of a dynamic array of the current block as the queue functions use it.
struct DynArrayStorage {
    unsigned char* data;   // null: no storage
    uint32_t size;         // bytes
};
// The storage of array `number` of the current block; number 0 has none.
DynArrayStorage FindDynArrayStorage(int16_t number);
// Sizes array `number` to `bytes` as ResizeDynArray does; {null, 0} after a reported
// failure.
DynArrayStorage ResizeDynArrayStorage(int16_t number, uint32_t bytes, int32_t messageIndex);
// The storage array `number` of the current block uses: its own, or, when the block has
// none and took the array over from another block, the source's storage as long as it
// holds `data`, the address the block's pair gives.
DynArrayStorage FindDynArrayStorage(int16_t number, const void* data);
// Sizes the storage FindDynArrayStorage finds to `bytes`, keeping the contents: the
// source's handle for an array taken over, which stays shared, the pairs of the source and
// of every block that took it over following it. An array with no such storage is sized
// as ResizeDynArrayStorage does. {null, 0} after a reported failure.
DynArrayStorage ResizeSharedDynArrayStorage(int16_t number, uint32_t bytes, int32_t messageIndex);

// Slot functions.
int32_t makeArray(KORVAN_ARRAY_PARAMS(a), int32_t rows);          // 35
int32_t getDimension(KORVAN_ARRAY_PARAMS(a));                     // 36
void disposeArray(KORVAN_ARRAY_PARAMS(a));                        // 37
double passArray(KORVAN_ARRAY_PARAMS(a));                         // 88
int32_t getPassedArray(double passed, KORVAN_ARRAY_PARAMS(a));    // 89
void delayInit(KORVAN_ARRAY_PARAMS(a), double delayTime);         // 76
double delay(KORVAN_ARRAY_PARAMS(a), double value);               // 77

// Clears every array taken over from `block` and forgets those it took over; called when
// the block is disposed.
void ForgetBlockArrays(CBlock* block);

// Has a disposed block take its arrays' aliases along.
void InstallBlockArrays();

}  // namespace runtime
