// dialogs/items/CSwitchKorvan.h
#pragma once
// The switch item of a block: the switch control bound to the item's 16-bit value (0 off,
// 1 on). Every accepted click is written there and sent to the block as the item's
// message, also a click on the side the switch is already on. Serves block dialogs,
// clones and the switch control block of the worksheet (printed 3 right, 5 down of the
// block's frame).
#include "dialogs/items/BlockItemPane.h"
#include "dialogs/items/CSwitchPane.h"

class CSwitchKorvan : public CBlockItemPane<CSwitchPane, 3, 5> {
    DECLARE_CLASS_INFO(CSwitchKorvan)
public:
    virtual void ISwitchKorvan(int16_t h, int16_t v, CView* anEnclosure, CBureaucrat* aSupervisor);
    virtual void DoThumbDragged(int16_t position, Boolean fromMouse);   // a switch has no thumb

    void DoGoodClick(int16_t part) override;
};
