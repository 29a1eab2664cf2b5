// dialogs/items/CSwitchKorvan.h
#pragma once
// The switch item of a block: the switch control bound to the item's 16-bit value (0 off,
// 1 on). Every accepted click is written there and sent to the block as the item's
// message, also a click on the side the switch is already on. Serves block dialogs,
// clones and the switch control block of the worksheet.
#include "dialogs/items/CSwitchPane.h"

class CBlock;

class CSwitchKorvan : public CSwitchPane {
    DECLARE_CLASS_INFO(CSwitchKorvan)
public:
    virtual void ISwitchKorvan(int16_t h, int16_t v, CView* anEnclosure, CBureaucrat* aSupervisor);
    virtual void DoThumbDragged(int16_t position, Boolean fromMouse);   // a switch has no thumb
    virtual void DrawBlock(const Rect* r);

    void Dispose() override;
    void ChangeSize(const Rect* delta, Boolean redraw) override;   // the size is fixed
    void Draw(Rect* area) override;
    void Refresh() override;
    void AboutToPrint(int16_t* firstPage, int16_t* lastPage) override;
    void DonePrinting() override;
    void DoGoodClick(int16_t part) override;

    CBlock* itsBlock;
    int32_t dataOffset;
    int16_t itemMessage;
    int32_t savedHEncl;
    int32_t savedVEncl;
};
