// framework/controls/CRadioGroupPane.cpp
#include "framework/controls/CRadioGroupPane.h"

#include "framework/controls/CRadioControl.h"

// Follows the radio control that is on, whether chosen by view id or reported by the control
// itself. A report of value 0 leaves the station as it is, so switching the old control off does
// not disturb the new choice.
DEFINE_CLASS_INFO(CRadioGroupPane, CPane)

void CRadioGroupPane::IRadioGroupPane(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth,
                                      int16_t aHeight, int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing,
                                      SizingOption aVSizing) {
    IPane(anEnclosure, aSupervisor, aWidth, aHeight, aHEncl, aVEncl, aHSizing, aVSizing);
    station = nullptr;
}

void CRadioGroupPane::IViewTemp(CView* anEnclosure, CBureaucrat* aSupervisor, Ptr viewData) {
    CPane::IViewTemp(anEnclosure, aSupervisor, viewData);
    station = nullptr;
}

void CRadioGroupPane::SetStationID(int32_t id) {
    if (station != nullptr) {
        if (station->GetID() == id) return;
        station->SetValue(0);
    }
    CView* found = FindViewByID(id);
    // A view of another kind leaves the pane with no station, the old one being already off.
    if (member(found, CRadioControl)) {
        // Stored before SetValue, so a report of the change finds the control to be the station
        // and turns nothing off.
        station = static_cast<CRadioControl*>(found);
        station->SetValue(1);
    } else {
        station = nullptr;
    }
}

// Zero stands for no station, so a control with id 0 could not be told from none.
int32_t CRadioGroupPane::GetStationID() { return station != nullptr ? station->GetID() : 0; }

void CRadioGroupPane::ProviderChanged(CCollaborator* aProvider, int32_t reason, void* info) {
    if (member(aProvider, CRadioControl)) {
        CRadioControl* control = static_cast<CRadioControl*>(aProvider);
        if (reason == kControlValueChanged && info != nullptr && *static_cast<int16_t*>(info) == 1) {
            // The control that turned on may be the station already; it stays on.
            if (station != nullptr && station != control) station->SetValue(0);
            station = control;
        } else if (reason == kRadioGoingAway && control == station) {
            // Forgotten here so that no later SetValue or GetID reaches a disposed control.
            station = nullptr;
        }
    }
    CPane::ProviderChanged(aProvider, reason, info);
}
