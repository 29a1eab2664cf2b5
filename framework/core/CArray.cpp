// framework/core/CArray.cpp
#include "framework/core/CArray.h"

#include "framework/core/CanFail.h"
#include "framework/core/Failure.h"
#include "toolbox/memory/Memory.h"

// Keeps equal-sized elements back to back in a relocatable handle that grows and shrinks in steps
// of blockSize. Edits shift memory with BlockMove, write through Store or the temporary slot, and
// broadcast once the new contents are in place. Apart from an insertion past the end, indexes are
// not checked here, so callers must pass existing positions, starting at 1. IArray comes first,
// since it creates the handle and sets the element size.
DEFINE_CLASS_INFO(CArray, CCollection)

void CArray::IArray(int32_t anElementSize) {
    ICollection();
    blockSize = 3;
    elementSize = anElementSize;
    slots = 0;
    lockChanges = false;
    usingTemporary = false;
    items = NewHandleCanFail(elementSize);   // the temporary slot
    FailNIL(items);
}

void CArray::SetBlockSize(int16_t aBlockSize) {
    blockSize = aBlockSize;
}

void CArray::InsertAtIndex(const void* itemPtr, int32_t index) {
    if (lockChanges) return;
    // Growing before anything else means a failed allocation leaves elements and count as they
    // were. A new array has 0 slots, so its first insertion makes 3, which is 4 elements of
    // storage with the temporary one.
    if (slots <= numItems) MoreSlots();
    if (index > numItems) {
        // Clamped so that the broadcast carries the real position: with 5 items, index 99 becomes
        // 6.
        index = numItems + 1;
    } else {
        BlockMove(*items + ItemOffset(index), *items + ItemOffset(index + 1),
                  (numItems - index + 1) * elementSize);
    }
    ++numItems;
    Store(itemPtr, index);
    BroadcastChange(kArrayItemInserted, &index);
}

void CArray::DeleteItem(int32_t index) {
    if (lockChanges) return;
    --numItems;
    // The count is already lowered here: deleting item 2 of 5 leaves numItems at 4, so 4 - 2 + 1 =
    // 3 elements slide down.
    BlockMove(*items + ItemOffset(index + 1), *items + ItemOffset(index),
              (numItems - index + 1) * elementSize);
    // With blockSize 3 and 6 slots, going from 3 items to 2 gives 5 < 6 and cuts the storage to 3
    // slots.
    if (numItems + blockSize < slots) Resize(slots - blockSize);
    BroadcastChange(kArrayItemDeleted, &index);
}

void CArray::MoveItemToIndex(int32_t fromIndex, int32_t toIndex) {
    if (fromIndex == toIndex) return;
    // Parked first because the shift overwrites its place. From 2 to 4, elements 3 and 4 slide
    // down to 2 and 3, then the parked one lands in 4.
    CopyToTemporary(fromIndex);
    if (fromIndex < toIndex) {
        BlockMove(*items + ItemOffset(fromIndex + 1), *items + ItemOffset(fromIndex),
                  (toIndex - fromIndex) * elementSize);
    } else {
        BlockMove(*items + ItemOffset(toIndex), *items + ItemOffset(toIndex + 1),
                  (fromIndex - toIndex) * elementSize);
    }
    CopyFromTemporary(toIndex);
    int32_t fromTo[2] = {fromIndex, toIndex};
    BroadcastChange(kArrayItemMoved, fromTo);
}

void CArray::SetArrayItem(const void* itemPtr, int32_t index) {
    Store(itemPtr, index);
    BroadcastChange(kArrayItemReplaced, &index);
}

void CArray::GetArrayItem(void* itemPtr, int32_t index) {
    Retrieve(itemPtr, index);
}

void CArray::Swap(int32_t index1, int32_t index2) {
    CopyToTemporary(index1);
    BlockMove(*items + ItemOffset(index2), *items + ItemOffset(index1), elementSize);
    CopyFromTemporary(index2);
    BroadcastChange(kArrayItemReplaced, &index1);
    BroadcastChange(kArrayItemReplaced, &index2);
}

int32_t CArray::Search(const void* key, CompareFunc compare) {
    SignedByte state = HGetState(items);
    // compare receives a raw pointer into the handle, which must not move if the callback
    // allocates memory.
    HLock(items);
    int32_t found = -1;
    for (int32_t i = 1; i <= numItems; ++i) {
        if (compare(key, *items + ItemOffset(i)) == 0) {
            found = i;
            break;
        }
    }
    HSetState(items, state);
    return found;
}

Boolean CArray::SetLockChanges(Boolean lock) {
    Boolean previous = lockChanges;
    lockChanges = lock;
    return previous;
}

void CArray::Resize(int32_t numSlots) {
    ResizeHandleCanFail(items, (numSlots + 1) * elementSize);
    FailMemError();   // the array is unchanged by a failed growth
    slots = numSlots;
}

void CArray::MoreSlots() {
    Resize(slots + blockSize);
}

void CArray::Store(const void* itemPtr, int32_t index) {
    BlockMove(itemPtr, *items + ItemOffset(index), elementSize);
}

void CArray::Retrieve(void* itemPtr, int32_t index) {
    BlockMove(*items + ItemOffset(index), itemPtr, elementSize);
}

void CArray::CopyToTemporary(int32_t index) {
    BlockMove(*items + ItemOffset(index), *items + ItemOffset(numItems + 1), elementSize);
    usingTemporary = true;
}

void CArray::CopyFromTemporary(int32_t index) {
    BlockMove(*items + ItemOffset(numItems + 1), *items + ItemOffset(index), elementSize);
    usingTemporary = false;
}

int32_t CArray::ItemOffset(int32_t index) {
    return (index - 1) * elementSize;
}

void CArray::Dispose() {
    __ForgetHandle(items);
    CCollection::Dispose();
}

CObject* CArray::Copy() {
    CArray* copy = static_cast<CArray*>(CCollection::Copy());
    // The setting is changed only around HandToHand and put back on both paths, before any error
    // is raised.
    Boolean previous = SetAllocation(true);
    TRY {
        OSErr err = HandToHand(&copy->items);
        SetAllocation(previous);
        FailOSErr(err);
    } CATCH {
        SetAllocation(previous);
        copy->items = nullptr;   // still the source's handle
        copy->Dispose();
    } ENDTRY
    return copy;
}
