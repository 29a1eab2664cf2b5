// model/globalarrays/GAError.h
#pragma once
// The error report shared by the global-array functions: item `number` of the run-time
// error list followed by the function, the array's name and its index.
#include <cstdint>

#include "toolbox/MacTypes.h"

struct KvDB;
struct KvDBArray;

// Errors of the global-array functions (items of string list 310).
constexpr int32_t kErrGABadIndex = 181;       // index outside the table, or slot not in use
constexpr int32_t kErrGABadCell = 182;        // row or column outside the array
constexpr int32_t kErrGAWrongType = 183;      // cell function of another element type
constexpr int32_t kErrGABadName = 188;        // name of length 0 or above 15
constexpr int32_t kErrGAArrayType = 190;      // block array of another element type
constexpr int32_t kErrGAArraySize = 191;      // block array not one row long
constexpr int32_t kErrGACompareLength = 193;  // characters to compare past the cell
constexpr int32_t kErrGANoStorage = 195;      // array without storage
constexpr int32_t kErrGAMemory = 199;         // storage could not be allocated or resized
constexpr int32_t kErrGABadType = 212;        // creation with a type outside 1-5

// Appends "  Function: " and `function` (when not empty), "  GAName: " and `name` (when
// not null or empty) and "  GAIndex: " and `index` (when 0 or more) to the message, and
// reports it: inside block code the block's call ends.
void GAError(int32_t number, const char* function, ConstStr255Param name, int32_t index);

// The descriptor of slot `index` when the slot holds an array. Otherwise reports 181 and
// answers null: for an index outside the table with the index (when `indexInMessage`)
// or with neither name nor index, for an empty slot with its name.
KvDBArray* GAArrayInUse(KvDB* database, int32_t index, const char* function, bool indexInMessage);
