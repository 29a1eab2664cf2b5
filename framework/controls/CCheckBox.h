// framework/controls/CCheckBox.h
#pragma once
// A button whose click toggles its value between 0 and 1.
#include "framework/controls/CButton.h"

// Adds a check state to the push button: creation passes through to CButton, and the overridden
// click hook flips the value before the inherited click command is sent.
class CCheckBox : public CButton {
    DECLARE_CLASS_INFO(CCheckBox)
public:
    void ICheckBox(int16_t CNTLid, CView* anEnclosure, CBureaucrat* aSupervisor);
    void INewCheckBox(int16_t aWidth, int16_t aHeight, int16_t aHEncl, int16_t aVEncl, ConstStr255Param title,
                      Boolean fVisible, CView* anEnclosure, CBureaucrat* aSupervisor);
    virtual Boolean IsChecked();
    void DoGoodClick(int16_t whichPart) override;
};
