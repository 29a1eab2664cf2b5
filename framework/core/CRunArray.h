// framework/core/CRunArray.h
#pragma once
// A sequence of 32-bit values stored as runs of equal values ({count, value}, 8 bytes
// each). numItems counts the runs; GetNumItems answers the number of values.
#include "framework/core/CArray.h"

constexpr int32_t kRunArrayCountChanged = 5;   // info: the new numValues
constexpr int32_t kRunArrayValueSet = 6;       // info: the index

struct RunArrayItem {
    int32_t count;
    int32_t value;
};

class CRunArray : public CArray {
    DECLARE_CLASS_INFO(CRunArray)
public:
    void IRunArray();

    int32_t GetNumItems() override;
    CObject* Copy() override;

    virtual void InsertValue(int32_t index, int32_t value, int32_t count);
    virtual void SetValue(int32_t index, int32_t value);
    virtual int32_t GetValue(int32_t index);
    virtual void DeleteValue(int32_t index);
    virtual void DeleteAll();
    virtual int32_t SumRange(int32_t first, int32_t last);
    // The index at which the running sum of the values reaches `sum`; -1 beyond the total.
    virtual int32_t FindSum(int32_t sum);
    // The 0-based run holding value `index` and that run's first index; -1, -1 outside.
    virtual void FindRun(int32_t index, int32_t* run, int32_t* start);
    virtual void InsertRun(int32_t at, int32_t count, int32_t value);
    virtual void DeleteRun(int32_t at);   // merges the neighbours that meet

    // Run `r` (0-based).
    RunArrayItem& Run(int32_t r) { return (*runs)[r]; }

    int32_t numValues;
    RunArrayItem** runs;   // the same handle as items
};
