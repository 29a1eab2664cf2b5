// framework/controls/CRadioControl.h
#pragma once
// A radio button that turns itself on when clicked; the CRadioGroupPane that hears it
// turns the previous one off.
#include "framework/controls/CButton.h"

class CRadioControl : public CButton {
    DECLARE_CLASS_INFO(CRadioControl)
public:
    void INewRadioControl(int16_t aWidth, int16_t aHeight, int16_t aHEncl, int16_t aVEncl, ConstStr255Param title,
                          Boolean fVisible, CView* anEnclosure, CBureaucrat* aSupervisor);
    void DoGoodClick(int16_t whichPart) override;
    void Dispose() override;
};
