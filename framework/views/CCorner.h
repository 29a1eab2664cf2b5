// framework/views/CCorner.h
#pragma once
// The page corner of a plot window: it shows the plot's page number (1 to 4) and a click
// turns to the next page, or the previous one when the click lies below the corner's
// diagonal, with an outline zooming between the corner and the plot.
#include "framework/views/CPane.h"

// What the corner asks of the plot pane whose pages it turns; the plot pane provides it.
class CornerPages {
public:
    virtual ~CornerPages() = default;
    virtual CPane* PagePane() = 0;
    virtual int16_t Page() = 0;               // 1 to 4
    virtual void SetPage(int16_t page) = 0;
    virtual void AcceptEdit() = 0;            // accepts an open in-place edit box first
    virtual void ChangePage() = 0;            // the plot shows the page now set
    virtual void SetPageFont() = 0;           // the plot's font for the page number
};

constexpr int16_t kCornerPages = 4;

class CCorner : public CPane {
    DECLARE_CLASS_INFO(CCorner)
public:
    virtual void ICorner(CView* anEnclosure, CBureaucrat* aSupervisor, CornerPages* aPlotPane, CPane* aDataSelector,
                         int16_t aWidth, int16_t aHeight, int16_t aHEncl, int16_t aVEncl);

    Boolean ReallyVisible() override;
    void DoClick(Point hitPt, int16_t modifierKeys, int32_t when) override;
    void Draw(Rect* area) override;

    LongRect cornerRect;         // frame coordinates: 1, 0, height - 1, width - 2
    CornerPages* plotPane;       // not owned
    CPane* dataSelector;         // or none; not owned
};

// The upper-right triangle of r: its diagonal, top and right edges.
void drawCorner(const LongRect* r);
// Outlines moving from one rectangle towards the other (direction 0) or from the other
// back (direction 1), drawn in XOR so that the screen is left as it was.
void ZoomCorner(const LongRect* from, const LongRect* to, int16_t direction);
// (1 - t) * a + t * b, rounded; t is 16.16 fixed point.
int16_t Blend(int16_t a, int16_t b, Fixed t);
