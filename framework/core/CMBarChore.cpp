// framework/core/CMBarChore.cpp
#include "framework/core/CMBarChore.h"

#include "framework/core/MenuHooks.h"

DEFINE_CLASS_INFO(CMBarChore, CChore)

void CMBarChore::Perform(int32_t*) {
    MenuHiliteOff();
    MenuBarUpdate();   // the bartender redraws and clears its pending flag
}
