// framework/controls/COutlineButton.h
#pragma once
// A button that resets the pen after drawing.
#include "framework/controls/CButton.h"

class COutlineButton : public CButton {
    DECLARE_CLASS_INFO(COutlineButton)
public:
    virtual void IOutlineButton(int16_t CNTLid, CView* anEnclosure, CBureaucrat* aSupervisor);
    void Draw(Rect* area) override;
};
