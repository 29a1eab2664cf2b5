// framework/text/CEditMax.h
#pragma once
// The edit box with which the block dialogs' sliders take a typed limit: it always edits
// a number, draws over what lies beneath, and hands the number to its supervisor's Adapt.
#include "framework/text/CEditBox.h"

class CEditMax : public CEditBox {
    DECLARE_CLASS_INFO(CEditMax)
public:
    void IEditMax(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight, int16_t aHEncl,
                  int16_t aVEncl, Boolean isString);
    void Draw(Rect* area) override;
    void DoRightClick() override;
    // Once only: a second accept, also one made while the first is being handed on, does
    // nothing.
    void acceptValue(uint8_t mode, int16_t code) override;
};
