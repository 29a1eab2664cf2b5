// framework/controls/CRadioButton.h
#pragma once
// A radio button of a CRadioGroup, which supervises it and holds the one that is on.
#include "framework/controls/CButton.h"

class CRadioGroup;

class CRadioButton : public CButton {
    DECLARE_CLASS_INFO(CRadioButton)
public:
    void IRadioButton(int16_t CNTLid, CView* anEnclosure, CRadioGroup* aGroup);
    virtual int16_t GetIdNumber();
    void DoGoodClick(int16_t whichPart) override;

    int16_t idNumber;   // the 'CNTL' it was made from: its number within its group
};
