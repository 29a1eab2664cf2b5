// framework/controls/CRadioButton.cpp
#include "framework/controls/CRadioButton.h"

#include "framework/controls/CRadioGroup.h"

// Leaves switching to the radio group that must be its supervisor, then sends its click command
// there.
DEFINE_CLASS_INFO(CRadioButton, CButton)

void CRadioButton::IRadioButton(int16_t CNTLid, CView* anEnclosure, CRadioGroup* aGroup) {
    IButton(CNTLid, anEnclosure, aGroup);
    idNumber = CNTLid;
}

int16_t CRadioButton::GetIdNumber() { return idNumber; }

void CRadioButton::DoGoodClick(int16_t) {
    // A button already on skips the change of station, but its command still goes out.
    if (GetControlValue(controlHandle) == 0) static_cast<CRadioGroup*>(supervisor)->ChangeStation(this);
    if (clickCommand != 0) supervisor->DoCommand(clickCommand);
}
