// shell/Sorting.h
#pragma once
// The program's quicksort over an array of fixed-size elements with the caller's
// comparison. It is not stable: elements that compare equal may change their order.
#include <cstddef>
#include <cstdint>

// Negative, 0 or positive when the first element is less than, equal to or greater
// than the second.
using SortCompare = int (*)(const void* first, const void* second);

// Ranges of at most this many elements are sorted by insertion.
constexpr int32_t _maxspan = 7;

void qsort2(void* base, uint32_t count, uint32_t size, SortCompare compare);
// Exchange `count` 32-bit words, or `count` bytes, between two places.
void iswap(uint32_t count, void* a, void* b);
void cswap(uint32_t count, void* a, void* b);
