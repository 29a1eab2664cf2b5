// blockcall/GlobalDefs.h
#pragma once
// The predefined global variables of the block language: their names, types and places
// in the globals record.
#include <cstdint>

// Type codes of predefined globals.
constexpr int16_t kGlobalInteger = 3;   // 32-bit integer
constexpr int16_t kGlobalReal = 6;      // 64-bit double
constexpr int16_t kGlobalString = 7;    // Str255

struct PredefinedGlobal {
    const char* name;
    int16_t type;
    uint32_t offset;   // in the globals record
};
constexpr int kPredefinedGlobalCount = 147;
const PredefinedGlobal* PredefinedGlobals();

// `globalDefs`: one record per predefined global, then one whose name is null.
struct globalStruct {
    const char* name;     // upper case
    int16_t type;
    void* field;          // inside `globals`
};
extern globalStruct globalDefs[kPredefinedGlobalCount + 1];
// Points the records at the fields of `globals` (done by InitGlobals).
void FillGlobalDefs();
