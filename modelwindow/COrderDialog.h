// modelwindow/COrderDialog.h
#pragma once
// The dialog that sets a block's place in its model's custom simulation order. The model
// renumbers the other blocks; it refuses during a run and when the order is not custom.
//
//     (new COrderDialog)->IOrderDialog(block);   // runs modally, disposes of itself
#include "framework/dialogs/CDLOGDirector.h"

class CWorkShtObj;

constexpr int16_t kOrderDLOG = 650;
constexpr int16_t kOrderPlaceItem = 3;

class COrderDialog : public CDLOGDirector {
    DECLARE_CLASS_INFO(COrderDialog)
public:
    virtual void IOrderDialog(CWorkShtObj* block);
    void UpdateMenus() override;
    void Dispose() override;
};
