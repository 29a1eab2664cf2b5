// plot/axes/OGPXLabel.h
#pragma once
// A title centred over or under the plot rectangle (the X-axis name, the plot title), and
// the frame around the plot rectangle.
#include "plot/series/OGPData.h"

class OGPXLabel : public OGPColorInfo {
public:
    void Init(CGrafData* plot, CPlotPane* pane) override;
    virtual void SetText(ConstStr255Param text);
    virtual void SetFont(int16_t f) { font = f; }
    virtual void SetFace(uint8_t f) { face = f; }
    virtual void SetSide(uint8_t s) { side = s; }
    virtual void SetSize(int16_t s) { size = s; }
    virtual void SetSpacing(int16_t s) { spacing = s; }
    virtual int16_t LeftExtent() { return 0; }
    virtual int16_t RightExtent() { return 0; }
    virtual int16_t TopExtent();
    virtual int16_t BottomExtent();
    // Draws outside the outer rectangle and moves its edge outward by the room taken.
    virtual void Draw(OGPRecord* rec);

    Str255 text;
    int16_t font;
    uint8_t face;
    uint8_t side;   // XPosition
    int16_t size;
    int16_t spacing;

private:
    int16_t Ascent() const;
};

class OGPFrame : public OGPColorInfo {
public:
    void Init(CGrafData* plot, CPlotPane* pane) override;
    virtual void SetThickness(int16_t t) { thickness = t; }
    // With thickness 2 the frame covers the plot rectangle's edge pixels and one outside.
    virtual void Draw(OGPRecord* rec);

    int16_t thickness;
};
