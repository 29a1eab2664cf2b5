// framework/core/CKorvanArray.h
#pragma once
// A list whose objects keep their index: removing one leaves an empty (null) slot that
// a later PutInArray reuses, so the indexes of the others stay stable.
#include "framework/core/CList.h"

class CKorvanArray : public CList {
    DECLARE_CLASS_INFO(CKorvanArray)
public:
    void IKorvanArray();

    void DisposeAll() override;
    void DisposeItems() override;
    void Remove(CObject* theObject) override;

    virtual int32_t FirstEmptySlot();   // 1-based, 0 when none
    virtual int32_t PutInArray(CObject* theObject);   // answers the slot's index
    virtual void PutInArrayIndex(CObject* theObject, int32_t index);
    virtual void RemoveAtIndex(int32_t index);

    int32_t emptyHint;   // 0-based position after which the search for an empty slot starts
};
