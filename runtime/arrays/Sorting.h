// runtime/arrays/Sorting.h
#pragma once
// Sorting rows of arrays by one key column, and moving runs of rows inside an array.
// The comparison reads the sort settings below, which every sort sets before it starts;
// so only one sort runs at a time.
#include <cstdint>

#include "blockcall/ArrayArgument.h"

namespace runtime {

extern int32_t sortKey;          // key column, from 0
extern int16_t sortMathType;     // element type code of the cells
extern int32_t sortIncreasing;   // 0: descending
extern int32_t sortStringAs;     // non-zero: string keys compare as numbers

// Bytes per element of an element type code; 0 for an unknown code.
int32_t ElementSize(int16_t type);

// Row comparisons for qsort: negative when a goes first. Missing real keys (NaN or
// infinite) and blank strings go after all others in either direction.
int sortCompare2(const void* a, const void* b);
int16_t myStrCompare(const unsigned char* x, const unsigned char* y);

// The clearing value of real arrays (a no-value NaN).
constexpr uint64_t kNan3Bits = 0xFFFF000000000067ull;

int32_t SortArray(KORVAN_ARRAY_PARAMS(a), int32_t rows, int32_t key, int32_t increasing,
                  int32_t stringsAsNumbers);                                              // 1243
int32_t ArrayDataMove(KORVAN_ARRAY_PARAMS(a), int32_t from, int32_t count, int32_t to,
                      int32_t clear);                                                     // 1512

}  // namespace runtime
