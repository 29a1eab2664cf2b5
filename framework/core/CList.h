// framework/core/CList.h
#pragma once
// An ordered cluster: insertion at either end or after a reference, reordering, and
// lookups from either end.
#include "framework/core/CCluster.h"

class CList : public CCluster {
    DECLARE_CLASS_INFO(CList)
public:
    void IList();

    virtual void Append(CObject* theObject);
    virtual void Prepend(CObject* theObject);
    // After `reference`; when it is absent, at index 2 (or the end of a shorter list).
    virtual void InsertAfter(CObject* theObject, CObject* reference);
    virtual void InsertAt(CObject* theObject, int32_t index);
    virtual void BringFront(CObject* theObject);
    virtual void SendBack(CObject* theObject);
    virtual void MoveUp(CObject* theObject);     // one place towards the front
    virtual void MoveDown(CObject* theObject);   // one place towards the back
    virtual void MoveToIndex(CObject* theObject, int32_t index);
    virtual CObject* FirstItem();
    virtual CObject* LastItem();
    virtual CObject* NthItem(int32_t n);         // null outside 1..numItems
    virtual int32_t FindIndex(CObject* theObject);   // 1-based, 0 when absent
    virtual CObject* FirstSuccess(TestFunc test);
    virtual CObject* FirstSuccess1(TestFunc1 test, void* param1);
    virtual CObject* LastSuccess(TestFunc test);
    virtual CObject* LastSuccess1(TestFunc1 test, void* param1);
};
