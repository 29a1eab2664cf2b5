// plot/window/CPlotCorner.h
#pragma once
// The folded corner at the bottom left of a plot window's graph: it shows the page the
// graph shows (1 the live plot, 2 to 4 pushed pictures) and flips the pages when clicked.
#include "framework/views/CPane.h"

class CPlotPane;

constexpr int16_t kCornerSize = 20;

class CPlotCorner : public CPane {
    DECLARE_CLASS_INFO(CPlotCorner)
public:
    void IPlotCorner(CPlotPane* aPane);
    void Draw(Rect* area) override;
    void DoClick(Point hitPt, int16_t modifierKeys, int32_t when) override;

    CPlotPane* pane;
};
