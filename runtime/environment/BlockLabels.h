// runtime/environment/BlockLabels.h
#pragma once
// Block code asks for the type name of a block, reads, changes, shows and hides its
// label, and finds the library its type comes from. A number that names no block gives
// an empty result or does nothing.
#include <cstdint>

namespace runtime {

using PStr = unsigned char*;

PStr blockName(PStr result, int32_t block);                                     // 123
PStr GetBlockLabel(PStr result, int32_t block);                                 // 1187
void SetBlockLabel(int32_t block, const unsigned char* label);                  // 1188
void ShowBlockLabel(int32_t block, int32_t show);                               // 1189
// which 2: the library's file name; anything else: the folder that holds it.
PStr GetLibraryPathName(PStr result, int32_t block, int32_t which);             // 1454

}  // namespace runtime
