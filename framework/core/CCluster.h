// framework/core/CCluster.h
#pragma once
// An array of object references (pointer-sized slots). A cluster does not own its
// objects unless its owner says so: DisposeItems and DisposeAll dispose them.
// The walks (DoForEach, FindItem) lock the cluster: an Add or Remove made by their
// callback on the same cluster is lost, not deferred.
#include "framework/core/CArray.h"

using DoFunc = void (*)(CObject* item);
using DoFunc1 = void (*)(CObject* item, void* param1);
using DoFunc2 = void (*)(CObject* item, void* param1, void* param2);
using TestFunc = Boolean (*)(CObject* item);
using TestFunc1 = Boolean (*)(CObject* item, void* param1);

class CCluster : public CArray {
    DECLARE_CLASS_INFO(CCluster)
public:
    void ICluster();

    virtual void DisposeAll();     // the objects, then the cluster itself
    virtual void DisposeItems();
    virtual void Add(CObject* theObject);
    virtual void Remove(CObject* theObject);
    virtual Boolean Includes(CObject* theObject);
    virtual void DoForEach(DoFunc function);
    virtual void DoForEach1(DoFunc1 function, void* param1);
    virtual void DoForEach2(DoFunc2 function, void* param1, void* param2);
    virtual CObject* FindItem(TestFunc test);
    virtual CObject* FindItem1(TestFunc1 test, void* param1);
    virtual int32_t Offset(CObject* theObject);   // 0-based, -1 when absent

    CObject* Copy() override;   // shares the objects

    // The slot at 0-based position `offset`.
    CObject*& Slot(int32_t offset) { return (*objects)[offset]; }

    CObject*** objects;   // the same handle as items
};
