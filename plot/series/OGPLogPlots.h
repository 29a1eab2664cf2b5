// plot/series/OGPLogPlots.h
#pragma once
// Traces on logarithmic axes: the linear operations over base-10 logarithms of the values
// on the logarithmic axes, with the record's bounds on those axes replaced by their
// logarithms for the duration of each call.
#include "plot/series/OGPLinearPlot.h"

// Adapts the linear plot through two flags, one per axis, that the derived classes fix at
// construction. The drawing overrides convert the record's bounds and any time limits, then hand
// the caller's real values to the base class. The mapping overrides convert those values when the
// base calls back, so the two groups depend on each other and must be changed together. An axis
// whose flag is false keeps its real values and bounds throughout.
class OGPLogPlot : public OGPLinearPlot {
public:
    void RealWorldToScreen(double x1, double y1, double x2, double y2, double x3, double y3, int16_t* h, int16_t* v,
                           OGPRecord* rec) override;
    void ScreenToRealWorld(int16_t h, int16_t v, double* x, double* y, OGPRecord* rec) override;
    void MapFirstPoint(double x1, double y1, double x2, double y2, double x3, double y3, int16_t* h, int16_t* v,
                       uint8_t keepH, OGPRecord* rec) override;
    void MapPoint(double x1, double y1, double x2, double y2, double x3, double y3, int16_t* h, int16_t* v,
                  uint8_t keepH, OGPRecord* rec) override;

    void DrawPlotLines(int32_t n, const double* xs, const double* ys, int32_t style, OGPRecord* rec) override;
    void DrawPlotTimeLines(int32_t n, const double* values, int32_t start, int32_t style, double dt, double t0,
                           double tLeft, double tRight, OGPRecord* rec, uint8_t isFunction) override;
    void DrawPlotSymbols(int32_t n, const double* xs, const double* ys, OGPRecord* rec) override;
    void DrawPlotTimeSymbols(int32_t n, const double* values, int32_t start, double dt, double t0, double tLeft,
                             double tRight, OGPRecord* rec, uint8_t isFunction) override;
    void DrawPlotChars(int32_t signal, int32_t n, const double* xs, const double* ys, int16_t* lastH, int16_t* lastV,
                       OGPRecord* rec) override;
    void DrawPlotTimeChars(int32_t signal, int32_t n, const double* values, int32_t start, double dt, double t0,
                           double tLeft, double tRight, int16_t* lastH, int16_t* lastV, OGPRecord* rec,
                           uint8_t isFunction) override;
    void DrawPlotErrorBars(int32_t n, const double* values, const double* halfHeights, int32_t start, double dt,
                           double t0, double tLeft, double tRight, OGPRecord* rec) override;

protected:
    // Protected, so a plot is made through a derived class that names its logarithmic axes.
    OGPLogPlot(bool logX, bool logY) : logX_(logX), logY_(logY) {}
    // Must agree with Limit: the base class uses this answer to decide whether times are compared
    // as logarithms, and the limits it receives have to be on the same scale.
    bool LogX() const override { return logX_; }
    // Takes a real value; passing one that is already a logarithm would convert it twice.
    double X(double x) const { return logX_ ? OGPLog(x) : x; }
    double Y(double y) const { return logY_ ? OGPLog(y) : y; }
    // Converts a time limit by the X axis flag, as time runs along X. A right limit of 1000
    // becomes 3 on a logarithmic axis and stays 1000 on a linear one.
    double Limit(double t) const { return logX_ ? OGPLog(t) : t; }

private:
    // Replaces the bounds of the logarithmic axes by their logarithms until destroyed.
    class LogBounds;
    // Set in the constructor and not changed afterwards; LogBounds reads them too.
    bool logX_, logY_;
};

class OGPLogLogPlot : public OGPLogPlot {
public:
    OGPLogLogPlot() : OGPLogPlot(true, true) {}
};

// Time limits are converted here, while Y values and Y bounds stay linear.
class OGPSemiLogXPlot : public OGPLogPlot {
public:
    OGPSemiLogXPlot() : OGPLogPlot(true, false) {}
};

// Time limits pass unchanged here, since LogX() is false.
class OGPSemiLogYPlot : public OGPLogPlot {
public:
    OGPSemiLogYPlot() : OGPLogPlot(false, true) {}
};
