// framework/text/CStaticText.h
#pragma once
// A text pane that can be neither edited, selected nor styled: labels and messages.
#include "framework/text/CEditText.h"

class CStaticText : public CEditText {
    DECLARE_CLASS_INFO(CStaticText)
public:
    virtual void IStaticText(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                             int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing,
                             int16_t aLineWidth);
};
