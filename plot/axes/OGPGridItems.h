// plot/axes/OGPGridItems.h
#pragma once
// The items the walker draws across and along the plot rectangle: grid lines in dotted
// or solid pen patterns, and tick marks pointing inward from its edges.
#include "plot/axes/OGPGrid.h"

// Joins the mapping along the horizontal axis with vertical lines: the walker supplies the x
// position, and this class supplies thickness and pattern.
class OGPXGridLine : public OGPXGrid {
public:
    void Init(OGPRecord* rec) override;
    void DrawMinorItem(double value, int16_t position, OGPRecord* rec) override;
    void DrawMajorItem(double value, int16_t position, OGPRecord* rec) override;
    // The major type has no setter; it is changed through the public field. Init resets both
    // types, so call this after Init.
    void SetMinorGridType(GridType type) { minorGridType = type; }

    // In pixels, used for both the width and the height of the pen.
    int16_t minorThickness, majorThickness;
    GridType minorGridType, majorGridType;
};

// The counterpart for horizontal lines, whose positions come from the vertical mapping.
class OGPYGridLine : public OGPYGrid {
public:
    void Init(OGPRecord* rec) override;
    void DrawMinorItem(double value, int16_t position, OGPRecord* rec) override;
    void DrawMajorItem(double value, int16_t position, OGPRecord* rec) override;
    void SetMinorGridType(GridType type) { minorGridType = type; }

    int16_t minorThickness, majorThickness;
    GridType minorGridType, majorGridType;
};

// Short vertical strokes at the top edge, the bottom edge or both, at the x positions the walker
// finds.
class OGPXTickMark : public OGPXGrid {
public:
    void Init(OGPRecord* rec) override;
    void AdjustPlotRectangles(OGPRecord* rec) override;
    void DrawMinorItem(double value, int16_t position, OGPRecord* rec) override;
    void DrawMajorItem(double value, int16_t position, OGPRecord* rec) override;
    virtual void SetMinorTickThickness(int16_t t) { minorThickness = t; }
    virtual void SetMajorTickThickness(int16_t t) { majorThickness = t; }
    virtual void SetMinorTickLength(int16_t len) { minorLength = len; }
    virtual void SetMajorTickLength(int16_t len) { majorLength = len; }
    // Takes an XPosition; a value outside that enum matches no edge, and no ticks are drawn.
    virtual void SetSide(uint8_t position) { side = position; }

    // In pixels. A bottom tick runs from its thickness to its length above the edge, so a length
    // smaller than the thickness would carry the pen past the edge.
    int16_t minorThickness, majorThickness, minorLength, majorLength;
    uint8_t side;   // XPosition
};

// Short horizontal strokes at the left edge, the right edge or both, at the y positions the walker
// finds.
class OGPYTickMark : public OGPYGrid {
public:
    void Init(OGPRecord* rec) override;
    void AdjustPlotRectangles(OGPRecord* rec) override;
    void DrawMinorItem(double value, int16_t position, OGPRecord* rec) override;
    void DrawMajorItem(double value, int16_t position, OGPRecord* rec) override;
    virtual void SetMinorTickThickness(int16_t t) { minorThickness = t; }
    virtual void SetMajorTickThickness(int16_t t) { majorThickness = t; }
    virtual void SetMinorTickLength(int16_t len) { minorLength = len; }
    virtual void SetMajorTickLength(int16_t len) { majorLength = len; }
    virtual void SetSide(uint8_t position) { side = position; }

    int16_t minorThickness, majorThickness, minorLength, majorLength;
    // Kept as a plain byte and compared with the YPosition values. XPosition uses the same numbers
    // for other edges, so the two are easily mixed up unnoticed.
    uint8_t side;   // YPosition
};
