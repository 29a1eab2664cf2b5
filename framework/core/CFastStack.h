// framework/core/CFastStack.h
#pragma once
// A stack of object references or other word values in one handle (pointer-sized
// slots). Its owner may read and cut back numItems; values above it stay in storage.
#include "framework/core/CCluster.h"

class CFastStack : public CCluster {
    DECLARE_CLASS_INFO(CFastStack)
public:
    void IFastStack(int32_t capacity);

    void Dispose() override;

    virtual void Push(void* value);   // grows by blockSize slots when full
    virtual void* Pop();              // null when empty
    virtual void* TopOfStack(int32_t depth);   // depth 1 is the top; null beyond the bottom
};
