// framework/controls/CRadioGroup.h
#pragma once
// The supervisor of a set of radio buttons, holding the one that is on (the station).
// It owns its list of buttons, not the buttons: they belong to their enclosure.
#include "framework/core/CBureaucrat.h"

class CCluster;
class CRadioButton;
class CView;

class CRadioGroup : public CBureaucrat {
    DECLARE_CLASS_INFO(CRadioGroup)
public:
    void IRadioGroup(CBureaucrat* aSupervisor);
    virtual void AddButton(CRadioButton* aButton);
    virtual void RemoveButton(CRadioButton* aButton);
    virtual void AddButtonID(int16_t CNTLid, CView* anEnclosure);
    virtual void ChangeStation(CRadioButton* aButton);
    virtual CRadioButton* GetStation();
    virtual void SetStationID(int16_t id);
    virtual int16_t GetStationID();
    void Dispose() override;

    CCluster* buttons;      // owned; the buttons are not
    CRadioButton* station;  // or none
};
