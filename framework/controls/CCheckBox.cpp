// framework/controls/CCheckBox.cpp
#include "framework/controls/CCheckBox.h"

// Makes a button that holds a value of 0 or 1; creation is left to CButton, and a completed click
// flips the value before sending the command, so the supervisor already finds the new state.
DEFINE_CLASS_INFO(CCheckBox, CButton)

namespace {
constexpr int16_t kCheckBoxProc = 1;
}

void CCheckBox::ICheckBox(int16_t CNTLid, CView* anEnclosure, CBureaucrat* aSupervisor) {
    IButton(CNTLid, anEnclosure, aSupervisor);
}

void CCheckBox::INewCheckBox(int16_t aWidth, int16_t aHeight, int16_t aHEncl, int16_t aVEncl,
                             ConstStr255Param title, Boolean fVisible, CView* anEnclosure,
                             CBureaucrat* aSupervisor) {
    INewButton(aWidth, aHeight, aHEncl, aVEncl, title, fVisible, kCheckBoxProc, anEnclosure, aSupervisor);
}

Boolean CCheckBox::IsChecked() { return GetControlValue(controlHandle) == 1; }

void CCheckBox::DoGoodClick(int16_t) {
    // Subtracting from 1 swaps the two states: 0 becomes 1 and 1 becomes 0.
    SetValue(static_cast<int16_t>(1 - GetValue()));   // dependents hear the new value
    if (clickCommand != 0) supervisor->DoCommand(clickCommand);
}
