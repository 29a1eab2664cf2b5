// framework/core/CList.cpp
#include "framework/core/CList.h"

#include "framework/core/Failure.h"

// Adds ordering to the cluster: insertion at chosen places, moves relative to the current
// position, and searches from either end. The moves look the object up with FindIndex, where 0
// means absent, and then let MoveItemToIndex shift the elements and broadcast.
DEFINE_CLASS_INFO(CList, CCluster)

void CList::IList() {
    ICluster();
}

void CList::Append(CObject* theObject) {
    Add(theObject);
}

void CList::Prepend(CObject* theObject) {
    InsertAtIndex(&theObject, 1);
}

void CList::InsertAfter(CObject* theObject, CObject* reference) {
    int32_t position = Offset(reference);
    if (position == -1) position = 0;
    // Offset counts from 0 and insertion from 1, so the place after a reference at offset 1 is
    // index 3.
    InsertAtIndex(&theObject, position + 2);
}

void CList::InsertAt(CObject* theObject, int32_t index) {
    InsertAtIndex(&theObject, index);
}

void CList::BringFront(CObject* theObject) {
    int32_t index = FindIndex(theObject);
    if (index > 1) MoveItemToIndex(index, 1);
}

void CList::SendBack(CObject* theObject) {
    int32_t index = FindIndex(theObject);
    // An absent object (index 0) and one already last are both left alone, without a broadcast.
    if (index > 0 && index < numItems) MoveItemToIndex(index, numItems);
}

void CList::MoveUp(CObject* theObject) {
    int32_t index = FindIndex(theObject);
    if (index > 1) MoveItemToIndex(index, index - 1);
}

void CList::MoveDown(CObject* theObject) {
    int32_t index = FindIndex(theObject);
    if (index > 0 && index < numItems) MoveItemToIndex(index, index + 1);
}

void CList::MoveToIndex(CObject* theObject, int32_t index) {
    int32_t from = FindIndex(theObject);
    // The target index is not checked, so it must lie between 1 and numItems.
    if (from > 0) MoveItemToIndex(from, index);
}

CObject* CList::FirstItem() {
    return NthItem(1);
}

CObject* CList::LastItem() {
    // On an empty list this asks for item 0, which NthItem answers with null.
    return NthItem(numItems);
}

CObject* CList::NthItem(int32_t n) {
    return n >= 1 && n <= numItems ? Slot(n - 1) : nullptr;
}

int32_t CList::FindIndex(CObject* theObject) {
    return Offset(theObject) + 1;
}

CObject* CList::FirstSuccess(TestFunc test) {
    return FindItem(test);
}

CObject* CList::FirstSuccess1(TestFunc1 test, void* param1) {
    return FindItem1(test, param1);
}

CObject* CList::LastSuccess(TestFunc test) {
    // Walks backwards: with 4 items, offsets 3, 2, 1 and 0 are tested until one is accepted.
    return FindLocked(true, [&](CObject* item) { return test(item); });
}

CObject* CList::LastSuccess1(TestFunc1 test, void* param1) {
    return FindLocked(true, [&](CObject* item) { return test(item, param1); });
}
