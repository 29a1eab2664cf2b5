// framework/core/CCluster.cpp
#include "framework/core/CCluster.h"

#include "framework/core/Failure.h"

// Specialises the array for object pointers, which it reads and writes directly through objects, a
// typed alias of the items handle. Additions and removals go through the inherited insert and
// delete, so growth, locking and broadcasts apply to them too. Slot and Offset count from 0 while
// the array methods count from 1, hence the adjustments by one.
DEFINE_CLASS_INFO(CCluster, CArray)

void CCluster::ICluster() {
    IArray(sizeof(CObject*));
    objects = reinterpret_cast<CObject***>(items);
}

void CCluster::DisposeAll() {
    DisposeItems();
    Dispose();
}

void CCluster::DisposeItems() {
    for (int32_t i = 1; i <= numItems; ++i) {
        CObject* item = Slot(i - 1);
        Slot(i - 1) = nullptr;   // an object that removes itself while going finds nothing
        if (item != nullptr) item->Dispose();
        BroadcastChange(kArrayItemDeleted, &i);
    }
    // Reset only after the walk: until then the count still includes the emptied slots, so i stays
    // a valid position for dependents.
    numItems = 0;
    if (slots > blockSize) Resize(blockSize);
}

void CCluster::Add(CObject* theObject) {
    InsertAtIndex(&theObject, numItems + 1);
}

void CCluster::Remove(CObject* theObject) {
    int32_t offset = Offset(theObject);
    // Offset finds the first match, so an object added twice stays in the cluster once.
    if (offset != -1) DeleteItem(offset + 1);
}

Boolean CCluster::Includes(CObject* theObject) {
    return Offset(theObject) != -1;
}

// The walks re-read numItems and the slots at every step: the callback may allocate
// (moving the handle), and the count is what it is now.
void CCluster::DoForEach(DoFunc function) {
    Locked([&] {
        for (int32_t i = 0; i < numItems; ++i) function(Slot(i));
    });
}

void CCluster::DoForEach1(DoFunc1 function, void* param1) {
    Locked([&] {
        for (int32_t i = 0; i < numItems; ++i) function(Slot(i), param1);
    });
}

void CCluster::DoForEach2(DoFunc2 function, void* param1, void* param2) {
    Locked([&] {
        for (int32_t i = 0; i < numItems; ++i) function(Slot(i), param1, param2);
    });
}

CObject* CCluster::FindItem(TestFunc test) {
    return FindLocked(false, [&](CObject* item) { return test(item); });
}

CObject* CCluster::FindItem1(TestFunc1 test, void* param1) {
    return FindLocked(false, [&](CObject* item) { return test(item, param1); });
}

int32_t CCluster::Offset(CObject* theObject) {
    for (int32_t i = 0; i < numItems; ++i)
        if (Slot(i) == theObject) return i;
    return -1;
}

CObject* CCluster::Copy() {
    CCluster* copy = static_cast<CCluster*>(CArray::Copy());
    // The copied field still refers to the source's handle; without this, Slot on the copy would
    // read and write the source's storage.
    copy->objects = reinterpret_cast<CObject***>(copy->items);
    return copy;
}
