// framework/views/CBorder.h
#pragma once
// A pane that draws a frame of a given thickness and an optional drop shadow inside its
// own frame, and offers the area within as its interior.
#include "framework/views/CPane.h"

class CBorder : public CPane {
    DECLARE_CLASS_INFO(CBorder)
public:
    void IBorder(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight, int16_t aHEncl,
                 int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing);
    void IViewTemp(CView* anEnclosure, CBureaucrat* aSupervisor, Ptr viewData) override;
    Size TemplateSize() override;

    virtual void SetThickness(int16_t aThickness);
    virtual void SetDropShadow(int16_t aDropShadow);
    // Resizes the border so that its interior gets this size.
    virtual void SetInteriorSize(int16_t aWidth, int16_t aHeight);
    void GetInterior(LongRect* theInterior) override;
    void Draw(Rect* area) override;

    int16_t thickness;
    int16_t dropShadow;
};
