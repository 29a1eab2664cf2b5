// framework/core/CFastStack.cpp
#include "framework/core/CFastStack.h"

#include "framework/core/CanFail.h"
#include "framework/core/Failure.h"

// Uses the cluster's storage as a stack whose top is the last item. Push appends through Add,
// while Pop lowers the count directly and so keeps the storage for later pushes.
DEFINE_CLASS_INFO(CFastStack, CCluster)

void CFastStack::IFastStack(int32_t capacity) {
    ICollection();
    // The capacity is also the growth step, so it must lie between 1 and 32767.
    blockSize = static_cast<int16_t>(capacity);
    elementSize = sizeof(void*);
    slots = capacity;
    lockChanges = false;
    usingTemporary = false;
    items = NewHandleCanFail((capacity + 1) * elementSize);
    FailNIL(items);
    objects = reinterpret_cast<CObject***>(items);
}

void CFastStack::Dispose() {
    CCluster::Dispose();
}

void CFastStack::Push(void* value) {
    Add(static_cast<CObject*>(value));
}

void* CFastStack::Pop() {
    // A null answer can also be a pushed null; check the count where that matters.
    if (numItems <= 0) return nullptr;
    --numItems;
    void* top = Slot(numItems);
    Slot(numItems) = nullptr;
    return top;
}

void* CFastStack::TopOfStack(int32_t depth) {
    // The value at numItems - depth + 1; with one value, depth 1 is that value.
    if (depth < 1 || numItems - depth < 0) return nullptr;
    // With 3 values, depth 1 reads offset 2 and depth 3 reads offset 0.
    return Slot(numItems - depth);
}
