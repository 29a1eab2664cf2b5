// plot/axes/OGPGrid.h
#pragma once
// The walker under grid lines, tick marks and tick labels: it steps along an axis from a
// start value to an end value, maps each value to a pixel position and draws a minor or
// a major item there. OGPXGrid and OGPYGrid map along the horizontal and vertical axis.
#include <cstdint>

#include "plot/utilities/PlotUtilities.h"
#include "toolbox/quickdraw/QDTypes.h"

enum XPosition : uint8_t { kXTop = 0, kXBottom = 1, kXBoth = 2 };
enum YPosition : uint8_t { kYLeft = 0, kYRight = 1, kYBoth = 2 };
using GridType = uint8_t;   // 0 to 6: pen patterns of grid lines; 5 none, 6 the pen's own
using PNotate = uint8_t;    // tick label notation, recorded only

// The walk stops after this many items, so that no step can hang the drawing.
constexpr int16_t kMostGridItems = 200;

class OGPGrid {
public:
    virtual ~OGPGrid() = default;
    virtual void Init(OGPRecord* rec);
    virtual void SetMinorColor(int32_t color);
    virtual void SetMinorColorIndex(int16_t index);
    virtual void SetMajorColor(int32_t color);
    virtual void SetMajorColorIndex(int16_t index);
    virtual void SetMinors(double from, double step, double to);
    virtual void SetMajors(double from, double step, double to);
    virtual void SetLastTickRegardless();
    virtual void SetLastTickLegit();
    virtual void AdjustPlotRectangles(OGPRecord* rec);
    virtual void InitMapPoint(OGPRecord* rec);
    virtual double MapPoint(double value, OGPRecord* rec);
    virtual bool IsAMajorGridLine(double value, double from, double step, double to);
    virtual void DrawMinorItem(double value, int16_t position, OGPRecord* rec);
    virtual void DrawMajorItem(double value, int16_t position, OGPRecord* rec);
    virtual void SetUp(OGPRecord* rec);
    virtual void CleanUp(OGPRecord* rec);
    virtual bool GotNewGridPt(int16_t count, double* value, int16_t* position, OGPRecord* rec);
    virtual void Draw(OGPRecord* rec);
    virtual double CalcFirstPoint();

    int16_t minorColorIndex, majorColorIndex;
    int32_t minorColor, majorColor;
    double minorFrom, minorStep, minorTo;
    double majorFrom, majorStep, majorTo;
    uint8_t lastTickRegardless;
    uint8_t minorByIndex, majorByIndex;
    double walkStart, walkStep, walkEnd;
    PenState savedPen;
    uint8_t endPending;
    uint8_t firstPending;
    double xOffset, yOffset, xScale, yScale;

protected:
    void UseMinorColor() const;
    void UseMajorColor() const;
};

class OGPXGrid : public OGPGrid {
public:
    void InitMapPoint(OGPRecord* rec) override;
    double MapPoint(double value, OGPRecord* rec) override;
};

class OGPYGrid : public OGPGrid {
public:
    void InitMapPoint(OGPRecord* rec) override;
    double MapPoint(double value, OGPRecord* rec) override;
};
