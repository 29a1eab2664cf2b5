// plot/series/OGPLogPlots.cpp
#include "plot/series/OGPLogPlots.h"

// Runs the linear plot's mapping and drawing on logarithmic axes by swapping the record's bounds
// for their logarithms and delegating to the base class. A drawing call holds a LogBounds on the
// stack, the base then calls back into MapFirstPoint and MapPoint, and these convert the point
// values. The bounds are thus converted once per call and the values at the moment of mapping. The
// shared state is the caller's OGPRecord, which is changed during a call and put back when the
// guard goes out of scope.
class OGPLogPlot::LogBounds {
public:
    // Keeps the real bounds first, then overwrites those of the logarithmic axes. Two guards on
    // one record must not overlap: a bound of 1000 would become 3 and then the logarithm of 3.
    LogBounds(const OGPLogPlot& plot, OGPRecord* rec)
        : rec_(rec), xMin_(rec->xMin), xMax_(rec->xMax), yMin_(rec->yMin), yMax_(rec->yMax) {
        if (plot.logX_) {
            rec->xMin = OGPLogE(xMin_);
            rec->xMax = OGPLogE(xMax_);
        }
        if (plot.logY_) {
            rec->yMin = OGPLogE(yMin_);
            rec->yMax = OGPLogE(yMax_);
        }
    }
    // Runs on every way out of the scope, so an early return cannot leave logarithms in the
    // record. All four bounds are written back, including those of a linear axis.
    ~LogBounds() {
        rec_->xMin = xMin_;
        rec_->xMax = xMax_;
        rec_->yMin = yMin_;
        rec_->yMax = yMax_;
    }

private:
    OGPRecord* rec_;
    double xMin_, xMax_, yMin_, yMax_;
};

void OGPLogPlot::RealWorldToScreen(double x1, double y1, double x2, double y2, double x3, double y3, int16_t* h,
                                   int16_t* v, OGPRecord* rec) {
    LogBounds bounds(*this, rec);
    // With both axes logarithmic and bounds of 1 to 1000, x = 10 becomes 1 on a scale of 0 to 3, a
    // third of the way across.
    OGPLinearPlot::RealWorldToScreen(X(x1), Y(y1), X(x2), Y(y2), X(x3), Y(y3), h, v, rec);
}

void OGPLogPlot::ScreenToRealWorld(int16_t h, int16_t v, double* x, double* y, OGPRecord* rec) {
    LogBounds bounds(*this, rec);
    OGPLinearPlot::ScreenToRealWorld(h, v, x, y, rec);
    // The base result is a position in logarithms, so the power of ten has to come after it; 2 on
    // a logarithmic axis gives back 100.
    if (logX_) *x = OGPTenToThe(*x);
    if (logY_) *y = OGPTenToThe(*y);
}

// The drawing operations call this with the bounds already in logarithms; the values are
// the caller's real ones.
void OGPLogPlot::MapFirstPoint(double x1, double y1, double x2, double y2, double x3, double y3, int16_t* h,
                               int16_t* v, uint8_t keepH, OGPRecord* rec) {
    // A first point at or left of 0 on a logarithmic X axis has no place: start at the next.
    if (logX_ && x2 <= 0.0 && x3 > 0.0) {
        // Shifts the triple by one: the unplaceable point serves as the previous one, and the next
        // point is both the point mapped and its own successor. If x3 is not positive either, the
        // ordinary mapping below is used.
        OGPLinearPlot::MapFirstPoint(X(x2), Y(y2), X(x3), Y(y3), X(x3), Y(y3), h, v, keepH, rec);
        return;
    }
    OGPLinearPlot::MapFirstPoint(X(x1), Y(y1), X(x2), Y(y2), X(x3), Y(y3), h, v, keepH, rec);
}

void OGPLogPlot::MapPoint(double x1, double y1, double x2, double y2, double x3, double y3, int16_t* h, int16_t* v,
                          uint8_t keepH, OGPRecord* rec) {
    // Takes no LogBounds here, because the drawing operation calling it already holds one.
    OGPLinearPlot::MapPoint(X(x1), Y(y1), X(x2), Y(y2), X(x3), Y(y3), h, v, keepH, rec);
}

void OGPLogPlot::DrawPlotLines(int32_t n, const double* xs, const double* ys, int32_t style, OGPRecord* rec) {
    LogBounds bounds(*this, rec);
    OGPLinearPlot::DrawPlotLines(n, xs, ys, style, rec);
}

void OGPLogPlot::DrawPlotTimeLines(int32_t n, const double* values, int32_t start, int32_t style, double dt,
                                   double t0, double tLeft, double tRight, OGPRecord* rec, uint8_t isFunction) {
    LogBounds bounds(*this, rec);
    // The limits are converted because the base class compares them with the logarithm of a
    // value's time when LogX() is true. The start time and step stay real, since times are
    // computed from them before the logarithm is taken.
    OGPLinearPlot::DrawPlotTimeLines(n, values, start, style, dt, t0, Limit(tLeft), Limit(tRight), rec, isFunction);
}

void OGPLogPlot::DrawPlotSymbols(int32_t n, const double* xs, const double* ys, OGPRecord* rec) {
    LogBounds bounds(*this, rec);
    OGPLinearPlot::DrawPlotSymbols(n, xs, ys, rec);
}

void OGPLogPlot::DrawPlotTimeSymbols(int32_t n, const double* values, int32_t start, double dt, double t0,
                                     double tLeft, double tRight, OGPRecord* rec, uint8_t isFunction) {
    LogBounds bounds(*this, rec);
    OGPLinearPlot::DrawPlotTimeSymbols(n, values, start, dt, t0, Limit(tLeft), Limit(tRight), rec, isFunction);
}

void OGPLogPlot::DrawPlotChars(int32_t signal, int32_t n, const double* xs, const double* ys, int16_t* lastH,
                               int16_t* lastV, OGPRecord* rec) {
    LogBounds bounds(*this, rec);
    OGPLinearPlot::DrawPlotChars(signal, n, xs, ys, lastH, lastV, rec);
}

void OGPLogPlot::DrawPlotTimeChars(int32_t signal, int32_t n, const double* values, int32_t start, double dt,
                                   double t0, double tLeft, double tRight, int16_t* lastH, int16_t* lastV,
                                   OGPRecord* rec, uint8_t isFunction) {
    LogBounds bounds(*this, rec);
    OGPLinearPlot::DrawPlotTimeChars(signal, n, values, start, dt, t0, Limit(tLeft), Limit(tRight), lastH, lastV,
                                     rec, isFunction);
}

void OGPLogPlot::DrawPlotErrorBars(int32_t n, const double* values, const double* halfHeights, int32_t start,
                                   double dt, double t0, double tLeft, double tRight, OGPRecord* rec) {
    LogBounds bounds(*this, rec);
    // The half heights are in pixels, so they pass through without a logarithm.
    OGPLinearPlot::DrawPlotErrorBars(n, values, halfHeights, start, dt, t0, Limit(tLeft), Limit(tRight), rec);
}
