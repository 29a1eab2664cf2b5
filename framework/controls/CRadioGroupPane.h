// framework/controls/CRadioGroupPane.h
#pragma once
// The pane that keeps one of the radio controls it hears on: when one is turned on, the
// previous one is turned off.
#include "framework/views/CPane.h"

class CRadioControl;

class CRadioGroupPane : public CPane {
    DECLARE_CLASS_INFO(CRadioGroupPane)
public:
    void IRadioGroupPane(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                         int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing);
    void IViewTemp(CView* anEnclosure, CBureaucrat* aSupervisor, Ptr viewData) override;
    // A view id among the pane's subviews.
    virtual void SetStationID(int32_t id);
    virtual int32_t GetStationID();
    void ProviderChanged(CCollaborator* aProvider, int32_t reason, void* info) override;

    CRadioControl* station;   // the control that is on, or none
};
