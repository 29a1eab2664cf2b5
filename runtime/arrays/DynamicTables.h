// runtime/arrays/DynamicTables.h
#pragma once
// What disposing a block's dynamic array asks of the data tables that show it: they let
// go of the array. The default is the program without table windows: nothing shows it.
#include <cstdint>

class CBlock;

class DynamicTables {
public:
    virtual ~DynamicTables() = default;
    virtual void DisposeDynamicDataTables(CBlock* block, int32_t arrayNumber) { (void)block; (void)arrayNumber; }
};

DynamicTables& TheDynamicTables();
void SetDynamicTables(DynamicTables& tables);
void ResetDynamicTables();
