// framework/core/CCluster.h
#pragma once
// An array of object references (pointer-sized slots). A cluster does not own its
// objects unless its owner says so: DisposeItems and DisposeAll dispose them.
// The walks (DoForEach, FindItem) lock the cluster: an Add or Remove made by their
// callback on the same cluster is lost, not deferred.
#include "framework/core/CArray.h"
#include "framework/core/Failure.h"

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

protected:
    // Runs `walk` with the cluster locked against Add and Remove; the lock is put back
    // as it was also when a failure passes through.
    template <class Walk>
    void Locked(Walk walk) {
        const Boolean previous = lockChanges;
        TRY {
            lockChanges = true;
            walk();
            lockChanges = previous;
        } CATCH {
            lockChanges = previous;
        } ENDTRY
    }
    // The first object that `test` accepts, or the last when walking backwards. The walk
    // re-reads numItems at every step: the test may allocate, and the count is what it is now.
    template <class Test>
    CObject* FindLocked(bool backwards, Test test) {
        CObject* found = nullptr;
        Locked([&] {
            for (int32_t k = 0; k < numItems && found == nullptr; ++k) {
                const int32_t i = backwards ? numItems - 1 - k : k;
                if (test(Slot(i))) found = Slot(i);
            }
        });
        return found;
    }
};
