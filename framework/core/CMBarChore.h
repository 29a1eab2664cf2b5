// framework/core/CMBarChore.h
#pragma once
// Redraws the menu bar once after an event in which menus changed: the bartender
// assigns one as an urgent chore, so several changes cost one redraw.
#include "framework/core/CChore.h"

class CMBarChore : public CChore {
    DECLARE_CLASS_INFO(CMBarChore)
public:
    void Perform(int32_t* maxSleep) override;
};
