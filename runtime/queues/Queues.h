// runtime/queues/Queues.h
#pragma once
// Double-ended queues of reals kept inside a block's dynamic array, header included:
//   bytes 0-7 the marker 1234567898.0, 8-15 first (position of the rear element),
//   16-23 count, then element p at 24 + 8p.
// The elements are those at positions first .. first + count - 1; the front is the last of
// them. Element n of the functions counts from the front.
#include <cstdint>

#include "blockcall/ArrayArgument.h"

namespace runtime {

void queInit(KORVAN_ARRAY_PARAMS(q));                           // 71
int32_t queLength(KORVAN_ARRAY_PARAMS(q));                      // 69
void PutRear(KORVAN_ARRAY_PARAMS(q), double value);             // 75
double GetRear(KORVAN_ARRAY_PARAMS(q));                         // 74
void PutFront(KORVAN_ARRAY_PARAMS(q), double value);            // 73
double GetFront(KORVAN_ARRAY_PARAMS(q));                        // 72
double QueLookN(KORVAN_ARRAY_PARAMS(q), int32_t n);             // 166
double QueGetN(KORVAN_ARRAY_PARAMS(q), int32_t n);              // 167
void QueSetN(KORVAN_ARRAY_PARAMS(q), int32_t n, double value);  // 165
void queSetAlloc(int32_t initial, int32_t growth);              // 1507

// The program-wide sizes, in elements: first allocation and growth step.
int32_t QueueAllocation();
int32_t QueueGrowth();

}  // namespace runtime
