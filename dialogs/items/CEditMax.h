// dialogs/items/CEditMax.h
#pragma once
// The small numeric edit box that opens over a slider's range labels. Accepting it
// (Return, Enter, Tab, leaving it, or a click elsewhere on the slider) hands the typed
// number, or the number it was given when nothing was typed, to the slider's Adapt.
#include "framework/text/CEditText.h"

class CEditMax : public CEditText {
    DECLARE_CLASS_INFO(CEditMax)
public:
    virtual void IEditMax(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                          int16_t aHEncl, int16_t aVEncl, int16_t flags);
    virtual void Resize(int16_t aWidth, int16_t aHeight);
    virtual void SetValue(double value, Boolean redraw);
    virtual void accept(int16_t how, int16_t key);

    void TypeChar(unsigned char theChar, int16_t modifiers) override;
    void DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) override;
    Boolean BecomeGopher(Boolean becoming) override;

    double givenValue;
    Boolean typed;          // the text was changed since SetValue
    Boolean accepted;       // accepted since SetValue
    Boolean accepting;
};
