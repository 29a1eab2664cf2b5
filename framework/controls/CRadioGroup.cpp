// framework/controls/CRadioGroup.cpp
#include "framework/controls/CRadioGroup.h"

#include "framework/controls/CRadioButton.h"
#include "framework/core/CCluster.h"

// Remembers which button of a set is on. Clicks arrive through ChangeStation and numbers through
// SetStationID; both switch the old and new buttons by SetValue. IRadioGroup must come first, as
// it makes the list the others use.
DEFINE_CLASS_INFO(CRadioGroup, CBureaucrat)

namespace {

Boolean HasIdNumber(CObject* button, void* id) {
    // The list must hold radio buttons only, and id must point to a 16-bit number, since neither
    // cast is checked.
    return static_cast<CRadioButton*>(button)->GetIdNumber() == *static_cast<int16_t*>(id);
}

}  // namespace

void CRadioGroup::IRadioGroup(CBureaucrat* aSupervisor) {
    IBureaucrat(aSupervisor);
    buttons = new CCluster;
    buttons->ICluster();
    station = nullptr;
}

void CRadioGroup::AddButton(CRadioButton* aButton) { buttons->Add(aButton); }

void CRadioGroup::RemoveButton(CRadioButton* aButton) {
    buttons->Remove(aButton);
    // A button that left the group is no longer its station.
    if (aButton == station) station = nullptr;
}

void CRadioGroup::AddButtonID(int16_t CNTLid, CView* anEnclosure) {
    CRadioButton* button = new CRadioButton;
    // The group becomes the button's supervisor, which the button's click handling relies on.
    button->IRadioButton(CNTLid, anEnclosure, this);
    AddButton(button);
}

// Null turns the current button off and leaves none; passing the current station switches it off
// and on again.
void CRadioGroup::ChangeStation(CRadioButton* aButton) {
    if (station != nullptr) station->SetValue(0);
    station = aButton;
    if (station != nullptr) station->SetValue(1);
}

CRadioButton* CRadioGroup::GetStation() { return station; }

void CRadioGroup::SetStationID(int16_t id) {
    if (station != nullptr && station->GetIdNumber() != id) station->SetValue(0);
    CObject* found = buttons->FindItem1(HasIdNumber, &id);
    if (found != nullptr) {
        station = static_cast<CRadioButton*>(found);
        station->SetValue(1);
    }
}

int16_t CRadioGroup::GetStationID() { return station != nullptr ? station->GetIdNumber() : 0; }

void CRadioGroup::Dispose() {
    __ForgetObject(buttons);
    CBureaucrat::Dispose();
}
