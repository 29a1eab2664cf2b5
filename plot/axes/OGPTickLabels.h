// plot/axes/OGPTickLabels.h
#pragma once
// The numbers beside the axes: every walked value is drawn as a major item, in the major
// colour, outside the plot rectangle, and the outer rectangle grows by their room.
#include "plot/axes/OGPGrid.h"

class OGPXTickLabel : public OGPXGrid {
public:
    void Init(OGPRecord* rec) override;
    void AdjustPlotRectangles(OGPRecord* rec) override;
    void DrawMinorItem(double value, int16_t position, OGPRecord* rec) override;
    void DrawMajorItem(double value, int16_t position, OGPRecord* rec) override;
    void Draw(OGPRecord* rec) override;
    virtual void SetFont(int16_t f) { font = f; }
    virtual void SetFace(uint8_t f) { face = f; }
    virtual void SetSize(int16_t s) { size = s; }
    virtual void SetSpacing(int16_t s) { spacing = s; }
    virtual void SetSide(uint8_t s) { side = s; }
    virtual void SetPlaces(int16_t p) { places = p; }
    virtual void SetNotation(PNotate n) { notation = n; }
    virtual void SetColor(int32_t color) { SetMajorColor(color); }
    virtual void SetColorIndex(int16_t index) { SetMajorColorIndex(index); }
    virtual int16_t LeftExtent(OGPRecord* rec);
    virtual int16_t RightExtent(OGPRecord* rec);
    virtual int16_t TopExtent(OGPRecord* rec);
    virtual int16_t BottomExtent(OGPRecord* rec);
    virtual void SetLabels(double from, double step, double to);

    int16_t font;
    uint8_t face;
    int16_t size, spacing;
    uint8_t side;   // XPosition
    int16_t places;
    PNotate notation;
    int16_t labelAscent, labelDescent;
};

class OGPYTickLabel : public OGPYGrid {
public:
    void Init(OGPRecord* rec) override;
    void AdjustPlotRectangles(OGPRecord* rec) override;
    void DrawMinorItem(double value, int16_t position, OGPRecord* rec) override;
    void DrawMajorItem(double value, int16_t position, OGPRecord* rec) override;
    void Draw(OGPRecord* rec) override;
    virtual void SetFont(int16_t f) { font = f; }
    virtual void SetFace(uint8_t f) { face = f; }
    virtual void SetSize(int16_t s) { size = s; }
    virtual void SetSpacing(int16_t s) { spacing = s; }
    virtual void SetSide(uint8_t s) { side = s; }
    virtual void SetPlaces(int16_t p) { places = p; }
    virtual void SetNotation(PNotate n) { notation = n; }
    virtual void SetColor(int32_t color) { SetMajorColor(color); }
    virtual void SetColorIndex(int16_t index) { SetMajorColorIndex(index); }
    virtual int16_t LeftExtent(OGPRecord* rec);
    virtual int16_t RightExtent(OGPRecord* rec);
    virtual int16_t TopExtent(OGPRecord* rec);
    virtual int16_t BottomExtent(OGPRecord* rec);
    virtual void SetLabels(double from, double step, double to);

    int16_t font;
    uint8_t face;
    int16_t size, spacing;
    uint8_t side;   // YPosition
    int16_t places;
    PNotate notation;
    int16_t labelAscent, labelDescent;
};

// The text of a tick label: general format, at most 7 decimals, fitted to a field of
// `fieldRight` pixels in the current font.
void TickLabelText(double value, int16_t fieldRight, unsigned char* text);
