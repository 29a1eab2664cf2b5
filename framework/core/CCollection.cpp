// framework/core/CCollection.cpp
#include "framework/core/CCollection.h"

// Holds the shared item count, which starts at zero; derived containers update numItems
// themselves.
DEFINE_CLASS_INFO(CCollection, CCollaborator)

void CCollection::ICollection() {
    ICollaborator();
    numItems = 0;
}

int32_t CCollection::GetNumItems() { return numItems; }
Boolean CCollection::IsEmpty() { return numItems == 0; }
