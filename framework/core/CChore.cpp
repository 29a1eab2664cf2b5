// framework/core/CChore.cpp
#include "framework/core/CChore.h"

// Supplies empty defaults, so a chore overrides just the hooks it needs.
DEFINE_CLASS_INFO(CChore, CObject)

void CChore::Perform(int32_t*) {}
void CChore::CatchUp() {}
