// framework/controls/CRadioControl.cpp
#include "framework/controls/CRadioControl.h"

// Switches itself on at a click and sends its command, and announces its end to its listeners.
DEFINE_CLASS_INFO(CRadioControl, CButton)

namespace {
constexpr int16_t kRadioProc = 2;
}

void CRadioControl::INewRadioControl(int16_t aWidth, int16_t aHeight, int16_t aHEncl, int16_t aVEncl,
                                     ConstStr255Param title, Boolean fVisible, CView* anEnclosure,
                                     CBureaucrat* aSupervisor) {
    INewButton(aWidth, aHeight, aHEncl, aVEncl, title, fVisible, kRadioProc, anEnclosure, aSupervisor);
}

void CRadioControl::DoGoodClick(int16_t) {
    // A click on a radio control that is already on does nothing.
    if (GetValue() != 0) return;
    // Set before the command goes out, so the command's handler already reads this control as on.
    SetValue(1);
    if (clickCommand != 0) supervisor->DoCommand(clickCommand);
}

void CRadioControl::Dispose() {
    // Sent while the object is still whole, so a listener can compare the pointer and drop it.
    BroadcastChange(kRadioGoingAway, nullptr);
    CButton::Dispose();
}
