// framework/core/CMBarChore.cpp
#include "framework/core/CMBarChore.h"

#include "framework/core/MenuBarAccess.h"

DEFINE_CLASS_INFO(CMBarChore, CChore)

void CMBarChore::Perform(int32_t*) {
    TheMenuBar().HiliteMenuOff();
    TheMenuBar().DeferredBarUpdate();   // the bartender redraws and clears its pending flag
}
