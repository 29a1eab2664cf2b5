// plot/series/OGPLinearPlot.h
#pragma once
// The drawing operations of a trace on linear axes: lines and steps through points, time
// series with decimation, symbols, characters and error bars. The logarithmic classes
// reuse them by mapping logarithms.
#include "plot/series/OGPData.h"

class OGPLinearPlot : public OGPData {
public:
    void Init(CGrafData* plot, CPlotPane* pane) override;

    virtual void SetSymbol(uint8_t shape);
    virtual void SetSymbolSize(int16_t size);
    virtual void SetOpaqueSymbol();
    virtual void SetTransparentSymbol();
    virtual void SetCharFont(int16_t font);
    virtual void SetCharSize(int16_t size);
    virtual void SetChar(char ch);
    virtual void SetPlotPattern(Pattern pattern);
    // Moves a point on or just outside the frame lines of `rect` inside.
    virtual void AwayFrom(int16_t* h, int16_t* v, Rect rect);

    // Style 0 straight segments, any other value steps.
    virtual void DrawPlotLines(int32_t n, const double* xs, const double* ys, int32_t style, OGPRecord* rec);
    // Value k lies at time t0 + (start + k) * dt; tLeft and tRight bound the drawn part.
    virtual void DrawPlotTimeLines(int32_t n, const double* values, int32_t start, int32_t style, double dt, double t0,
                                   double tLeft, double tRight, OGPRecord* rec, uint8_t isFunction);
    virtual void DrawPlotSymbols(int32_t n, const double* xs, const double* ys, OGPRecord* rec);
    virtual void DrawPlotTimeSymbols(int32_t n, const double* values, int32_t start, double dt, double t0,
                                     double tLeft, double tRight, OGPRecord* rec, uint8_t isFunction);
    // lastH and lastV: the last drawn character of the signal, kept by the caller.
    virtual void DrawPlotChars(int32_t signal, int32_t n, const double* xs, const double* ys, int16_t* lastH,
                               int16_t* lastV, OGPRecord* rec);
    virtual void DrawPlotTimeChars(int32_t signal, int32_t n, const double* values, int32_t start, double dt,
                                   double t0, double tLeft, double tRight, int16_t* lastH, int16_t* lastV,
                                   OGPRecord* rec, uint8_t isFunction);
    // A bar of halfHeights[k] pixels above and below each point.
    virtual void DrawPlotErrorBars(int32_t n, const double* values, const double* halfHeights, int32_t start,
                                   double dt, double t0, double tLeft, double tRight, OGPRecord* rec);

    int16_t symbolSize;
    uint8_t symbol;
    uint8_t opaqueSymbol;
    int16_t charFont;
    int16_t charSize;
    char plotChar;
    CGrafData* plotModelForTimes;
    Pattern plotPattern;

protected:
    // Whether the X axis is mapped by logarithms (the time comparisons then take them too).
    virtual bool LogX() const { return false; }

private:
    // The time of value k and the time compared with the limits.
    double TimeOf(int32_t k, int32_t start, double dt, double t0, uint8_t isFunction) const;
    double Compared(double t) const { return LogX() ? OGPLog(t) : t; }
    bool FunctionOnLogX(uint8_t isFunction) const { return isFunction && LogX(); }
    void DrawCharsAt(int32_t signal, int16_t h, int16_t v, bool first, const Rect& area, int16_t* lastH,
                     int16_t* lastV, int16_t charWidth, int16_t ascent);
};

// Values per drawn column of a time series (1: every value).
int32_t TimeDecimation(const OGPRecord* rec, double dt);
