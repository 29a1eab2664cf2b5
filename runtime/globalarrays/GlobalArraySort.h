// runtime/globalarrays/GlobalArraySort.h
#pragma once
// Sorting the rows of a global array in place by one key column, with the row comparison
// that block arrays sort by (missing reals and blank strings last in either direction,
// strings optionally compared as numbers).
#include <cstdint>

// Sorts the first n rows (n below 1: nothing, 0). Answers 0, or -2 after error 181 (bad
// index, slot not in use), -3 after 182 (n above the rows, key outside the columns),
// -12 after 195 (no storage).
int32_t GASort(int32_t index, int32_t n, int32_t key, int32_t ascending, int32_t stringsAsNumbers);   // 1284
