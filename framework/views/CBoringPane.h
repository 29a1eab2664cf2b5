// framework/views/CBoringPane.h
#pragma once
// A large pane filled with one colour: a plain background behind other panes.
#include "framework/views/CPane.h"

class CBoringPane : public CPane {
    DECLARE_CLASS_INFO(CBoringPane)
public:
    // 2000 by 2000 at the enclosure's top-left, takes clicks.
    void IBoringPane(CView* anEnclosure, CBureaucrat* aSupervisor, RGBColor aColor);
    void Draw(Rect* area) override;

    RGBColor color;
};
