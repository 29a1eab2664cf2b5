// framework/core/CChore.h
#pragma once
// A unit of work that the application performs at idle time, or once after the next
// event (an urgent chore).
#include "framework/core/CObject.h"

class CChore : public CObject {
    DECLARE_CLASS_INFO(CChore)
public:
    // *maxSleep may be lowered to ask to be performed again within that many ticks.
    virtual void Perform(int32_t* maxSleep);
    // Does at once what the chore keeps for the next idle moment and a command would act
    // on (typed keys still waiting): a command must see what was typed before it.
    virtual void CatchUp();
};
