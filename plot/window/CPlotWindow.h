// plot/window/CPlotWindow.h
#pragma once
// The window of a plot document: its size stays within its limits, nested resizes draw
// once at the end, and it repaints on white.
#include "framework/windows/CWindow.h"

class CPlotWindow : public CWindow {
    DECLARE_CLASS_INFO(CPlotWindow)
public:
    void IPlotWindow(int16_t windowID, Boolean aFloating, CDesktop* anEnclosure, CDirector* aSupervisor);
    void ChangeSize(int16_t width, int16_t height) override;
    void Update() override;
    void SetBackGroundColor() override;
    // A window outline off the screen's coordinates comes back at 40, 80.
    virtual void checkLocation();

    int16_t resizeNesting;
};
