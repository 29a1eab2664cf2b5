// framework/core/CKorvanArray.cpp
#include "framework/core/CKorvanArray.h"

#include "framework/core/Failure.h"
#include "toolbox/memory/Memory.h"

// Gives objects stable indexes by emptying slots instead of closing gaps, so numItems counts empty
// slots too. PutInArray takes the first empty slot or appends. emptyHint shortens that search:
// positions up to it are taken to be filled, so freeing an earlier slot must move it back.
DEFINE_CLASS_INFO(CKorvanArray, CList)

void CKorvanArray::IKorvanArray() {
    IList();
    emptyHint = -1;
}

void CKorvanArray::DisposeAll() {
    DisposeItems();
    Dispose();
}

void CKorvanArray::DisposeItems() {
    for (int32_t i = 0; i < numItems; ++i) {
        CObject* item = Slot(i);
        if (item != nullptr) {
            // Emptied before Dispose, so an object that removes itself on the way out is no longer
            // found.
            Slot(i) = nullptr;
            item->Dispose();
        }
    }
    numItems = 0;
    emptyHint = -1;
    if (slots > blockSize) Resize(blockSize);
}

void CKorvanArray::Remove(CObject* theObject) {
    RemoveAtIndex(FindIndex(theObject));
}

int32_t CKorvanArray::FirstEmptySlot() {
    for (int32_t i = emptyHint + 1; i < numItems; ++i)
        if (i >= 0 && Slot(i) == nullptr) return i + 1;
    return 0;
}

int32_t CKorvanArray::PutInArray(CObject* theObject) {
    int32_t index = FirstEmptySlot();
    if (index != 0) {
        Slot(index - 1) = theObject;
    } else {
        Append(theObject);
        index = numItems;
    }
    emptyHint = index - 1;
    return index;
}

void CKorvanArray::PutInArrayIndex(CObject* theObject, int32_t index) {
    if (index > numItems) {
        // Room for blockSize more beyond `index`, and the temporary slot after them.
        int32_t newSlots = blockSize + index;
        SetHandleSize(items, (newSlots + 1) * elementSize);
        FailMemError();   // the array is unchanged when it cannot grow
        slots = newSlots;
        // With 3 items and blockSize 3, index 7 gives 10 slots; offsets 3 to 10 are cleared,
        // temporary slot included, so that skipped positions read as empty rather than as leftover
        // bytes.
        for (int32_t i = numItems; i <= slots; ++i) Slot(i) = nullptr;
        numItems = index;
    }
    Slot(index - 1) = theObject;
}

void CKorvanArray::RemoveAtIndex(int32_t index) {
    if (index < 1 || index > numItems) return;
    Slot(index - 1) = nullptr;
    // Freeing index 2 with the hint at 4 sets it to 0, and the next search starts at offset 1, the
    // freed slot.
    if (index - 1 <= emptyHint) emptyHint = index - 2;
}
