// dialogs/items/CGaugePane.h
#pragma once
// The meter control: a number between a minimum and a maximum shown by a needle over a
// dial and a digital readout below it. It only displays; its owner sets the numbers.
#include "framework/views/CPane.h"

constexpr int16_t kMeterWidth = 86;
constexpr int16_t kMeterHeight = 38;
constexpr int16_t kMeterPict = 10003;

extern PicHandle gMeter;

// The needle of a meter whose rectangle is `gauge` at needle position `p`: from the pivot
// below the meter to the tip, at the zoom percentage gCurrentScale (0: none).
void NeedleEnds(const Rect& gauge, int16_t p, Point* pivot, Point* tip);

class CGaugePane : public CPane {
    DECLARE_CLASS_INFO(CGaugePane)
public:
    virtual void IGaugePane(CView* anEnclosure, CBureaucrat* aSupervisor, double value, double minimum,
                            double maximum, Point position);
    virtual void SetDValue(double value, Boolean redraw);
    virtual double GetDValue();
    virtual void SetDMaxValue(double value);
    virtual double GetDMaxValue();
    virtual void SetDMinValue(double value);
    virtual double GetDMinValue();
    virtual void DrawWin();                  // the readout
    virtual void SetPos();                   // the needle position of the value
    virtual void updateRects();
    virtual void DrawThumb(Boolean erase);   // the needle, in XOR

    void DoClick(Point hitPt, int16_t modifierKeys, int32_t when) override;
    void AdjustCursor(Point where, RgnHandle mouseRgn) override;
    void Draw(Rect* area) override;

    // The needle's travel: the dial window's width + 46.
    int16_t NeedleRange() const;

    double dMin;
    double dMax;
    double dValue;
    double dOldValue;
    Rect needleRect;
    Rect gaugeRect;
    Rect readoutRect;
    int16_t needlePos;
    int16_t drawnNeedlePos;    // -1: no needle drawn
};
