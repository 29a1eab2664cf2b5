// framework/core/CCollection.h
#pragma once
// A counted collection: the root of the framework's containers.
#include "framework/core/CCollaborator.h"

class CCollection : public CCollaborator {
    DECLARE_CLASS_INFO(CCollection)
public:
    void ICollection();

    virtual int32_t GetNumItems();
    virtual Boolean IsEmpty();

    int32_t numItems;
};
