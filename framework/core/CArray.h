// framework/core/CArray.h
#pragma once
// Fixed-size elements packed in one relocatable handle, 1-based. The handle always
// holds one slot more than `slots`: the temporary slot right after the last item.
// Every change is broadcast to the dependents (codes below).
#include "framework/core/CCollection.h"

// Change codes of arrays; info points to the index (two 32-bit indexes for a move).
constexpr int32_t kArrayItemInserted = 1;
constexpr int32_t kArrayItemDeleted = 2;
constexpr int32_t kArrayItemMoved = 3;
constexpr int32_t kArrayItemReplaced = 4;

// Answers 0 when the element matches the key.
using CompareFunc = int32_t (*)(const void* key, const void* item);

class CArray : public CCollection {
    DECLARE_CLASS_INFO(CArray)
public:
    void IArray(int32_t anElementSize);

    virtual void SetBlockSize(int16_t aBlockSize);
    // Ignored while lockChanges is set; an index beyond the end appends.
    virtual void InsertAtIndex(const void* itemPtr, int32_t index);
    virtual void DeleteItem(int32_t index);
    virtual void MoveItemToIndex(int32_t fromIndex, int32_t toIndex);
    virtual void SetArrayItem(const void* itemPtr, int32_t index);
    virtual void GetArrayItem(void* itemPtr, int32_t index);
    virtual void Swap(int32_t index1, int32_t index2);
    // The index of the first element for which compare answers 0, else -1.
    virtual int32_t Search(const void* key, CompareFunc compare);
    virtual Boolean SetLockChanges(Boolean lock);   // answers the previous value
    virtual void Resize(int32_t numSlots);
    virtual void MoreSlots();
    virtual void Store(const void* itemPtr, int32_t index);
    virtual void Retrieve(void* itemPtr, int32_t index);
    virtual void CopyToTemporary(int32_t index);
    virtual void CopyFromTemporary(int32_t index);
    virtual int32_t ItemOffset(int32_t index);

    void Dispose() override;
    CObject* Copy() override;

    int16_t blockSize;
    int32_t slots;
    Handle items;
    int32_t elementSize;
    Boolean lockChanges;
    Boolean usingTemporary;
};
