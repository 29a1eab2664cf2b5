// runtime/arrays/DynamicTables.cpp
#include "runtime/arrays/DynamicTables.h"

namespace {
DynamicTables sNoTables;
DynamicTables* sTables = &sNoTables;
}  // namespace

DynamicTables& TheDynamicTables() { return *sTables; }
// Only the address is kept, so `tables` must stay alive until ResetDynamicTables or another set
// replaces it.
void SetDynamicTables(DynamicTables& tables) { sTables = &tables; }
void ResetDynamicTables() { sTables = &sNoTables; }
