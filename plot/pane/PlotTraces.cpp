// plot/pane/PlotTraces.cpp
// The traces of the six plot types: the whole trace when the plot is recorded, and the
// newest piece while a simulation runs.
#include <algorithm>
#include <cmath>
#include <vector>

#include "blockcall/GlobalsRecord.h"
#include "framework/core/AppHooks.h"
#include "model/blocks/ErrorReporter.h"
#include "model/blocktypes/RunFlags.h"
#include "plot/axes/OGPTickLabels.h"
#include "plot/model/CGrafData.h"
#include "plot/pane/CPlotPane.h"
#include "plot/series/OGPColumnPlot.h"
#include "plot/series/OGPLinearPlot.h"
#include "plot/utilities/PlotDrawing.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace {

// Colour tables need both Color QuickDraw and a depth above 2. On other screens the traces fall
// back to the classic colour constants, so code here that sets a colour has two branches.
bool TracesColorScreen() { return gColorQuickdraw && depth() > 2; }

// Keeps the signal table in place while series objects write the last drawn character
// position into it.
class LockedSignals {
public:
    // The handle's state is saved before locking and put back by the destructor, rather than
    // simply unlocked, so a table that was already locked by a caller stays locked afterwards. A
    // null handle is skipped at both ends.
    explicit LockedSignals(Handle h) : h_(h), state_(h != nullptr ? HGetState(h) : 0) {
        if (h_ != nullptr) HLock(h_);
    }
    ~LockedSignals() {
        if (h_ != nullptr) HSetState(h_, state_);
    }

private:
    Handle h_;
    SignedByte state_;
};

// A run of points from GetPtr, freed when GetPtr says it must be.
class PointRun {
public:
    // GetPtr reports through its last argument whether the caller must free the block. The pointer
    // can be null, so callers test get() before drawing.
    PointRun(CGrafData* plot, int32_t signal, int32_t first, int32_t count) {
        Boolean dispose = false;
        p_ = plot->GetPtr(signal, first, count, &dispose);
        dispose_ = dispose;
    }
    ~PointRun() {
        if (dispose_ && p_ != nullptr) DisposePtr(reinterpret_cast<Ptr>(const_cast<double*>(p_)));
    }
    // A copy would free the same block twice.
    PointRun(const PointRun&) = delete;
    PointRun& operator=(const PointRun&) = delete;
    const double* get() const { return p_; }

private:
    const double* p_;
    bool dispose_;
};

// This style leaves out the connecting line and draws the points even when the signal's symbol
// number is 0.
constexpr int16_t kStylePointsOnly = 2;
constexpr uint8_t kErrorBarSymbol = 10;

// Truncates towards zero, so 9.99 steps count as 9 and -0.5 as 0. A zero step gives an infinite or
// NaN quotient, which fails the comparison and yields 0, as does a count too large for 32 bits.
// The result may be negative, so callers clamp it.
int32_t WholeSteps(double span, double step) {
    const double n = std::trunc(span / step);
    return std::fabs(n) < 2e9 ? static_cast<int32_t>(n) : 0;
}

// ScrollRect needs a region to hold the uncovered area. The shared utility region is used when it
// exists; otherwise one is made on first need and kept for later calls, so nobody should dispose
// the result.
RgnHandle ScrollUpdateRegion() {
    static RgnHandle own = nullptr;
    if (gUtilRgn != nullptr) return gUtilRgn;
    if (own == nullptr) own = NewRgn();
    return own;
}

}  // namespace

// The classic constant is used only on screens without enough colours. Elsewhere the table index
// is set first and the signal's own RGB value after it.
void CPlotPane::setUpColor(int32_t signal, int16_t classic, int16_t index) {
    OGPData* series = SeriesFor(signal);
    const PlotSignalRec* s = plotModel->Signal(signal);
    if (series == nullptr || s == nullptr) return;
    if (TracesColorScreen()) {
        series->SetColorIndex(index);
        const RGBColor rgb{s->rgb[0], s->rgb[1], s->rgb[2]};
        series->SetColorDirect(&rgb);
    } else {
        series->SetColor(classic);
    }
}

void CPlotPane::setUpPattern(int32_t signal) {
    OGPData* series = SeriesFor(signal);
    const PlotSignalRec* s = plotModel->Signal(signal);
    if (series == nullptr || s == nullptr) return;
    // A pattern number outside 0 to 3 leaves the series with the pattern it already had, which
    // keeps PlotPattern to its four entries here.
    if (s->pattern >= 0 && s->pattern <= 3) series->SetLinePattern(PlotPattern(s->pattern));
}

// Prepares the pen and the series before a trace is drawn. The draw methods below take style and
// symbol as arguments but rely on the colour, pattern, character and line size set here.
void CPlotPane::setupLine(int32_t signal) {
    PenNormal();
    const PlotSignalRec* s = plotModel->Signal(signal);
    if (s == nullptr) return;
    setUpColor(signal, s->color, CTab(s->color));
    setUpPattern(signal);
    if (OGPLinearPlot* series = LineSeriesFor(signal)) {
        series->SetChar(static_cast<char>(s->plotChar));
        series->SetSymbol(s->symbol);
        series->SetLineSize(s->width, s->width);
    }
}

void CPlotPane::setupBar(int32_t signal) {
    const PlotSignalRec* s = plotModel->Signal(signal);
    if (s == nullptr) return;
    setUpColor(signal, s->color, CTab(s->color));
    // The fill pattern belongs to the signal's own series, whereas the column width is set on the
    // Y1 series, the one drawBar and drawOneBar draw with.
    if (auto* columns = dynamic_cast<OGPColumnPlot*>(SeriesFor(signal)))
        if (s->pattern >= 0 && s->pattern <= 3) columns->SetColumnFillPattern(PlotPattern(s->pattern));
    if (auto* columns = dynamic_cast<OGPColumnPlot*>(y1Series))
        columns->SetColumnWidth(static_cast<int16_t>(2 * s->width + 2));
}

// Draws points that are evenly spaced in time. Values holds count points, the first of which has
// index first in the whole trace, so the series can work out its time from t0 and dt. TimeLine,
// NextPoint and both strip methods end here.
void CPlotPane::drawTime(int32_t signal, int32_t first, int16_t style, int16_t symbol, int32_t count,
                         const double* values, const Rect*, int32_t) {
    OGPLinearPlot* series = LineSeriesFor(signal);
    if (series == nullptr || values == nullptr || count < 1) return;
    // The character calls get the addresses of lastDrawn inside the signal record, so the table
    // must not move until they return.
    LockedSignals locked(plotModel->signals);
    PlotSignalRec* s = plotModel->Signal(signal);
    OGPRecord* rec = &plotModel->axes;
    double dt = plotModel->timeStep, t0 = plotModel->startTime;
    // A function is spread over the visible X range instead of simulated time. With limits 0 and
    // 50 the step is 0.5, which puts point 100 on the right edge.
    if (s->function) {
        dt = (rec->xMax - rec->xMin) * 0.01;
        t0 = rec->xMin;
    }
    if (style != kStylePointsOnly)
        series->DrawPlotTimeLines(count, values, first, style, dt, t0, rec->xMin, rec->xMax, rec, s->function);
    if (symbol != 0 || style == kStylePointsOnly) {
        if (symbol == kSymbolCharacter)
            series->DrawPlotTimeChars(signal, count, values, first, dt, t0, rec->xMin, rec->xMax, &s->lastDrawn[0],
                                      &s->lastDrawn[1], rec, s->function);
        else
            series->DrawPlotTimeSymbols(count, values, first, dt, t0, rec->xMin, rec->xMax, rec, s->function);
    }
    plotterCleanHouse();
}

// The counterpart of drawTime for points with their own X values. Both arrays must hold count
// points in drawing order, so callers that read from a ring unroll it first.
void CPlotPane::drawLine(int32_t signal, int16_t style, int16_t symbol, int32_t count, const double* xs,
                         const double* ys, int32_t) {
    OGPLinearPlot* series = LineSeriesFor(signal);
    if (series == nullptr || xs == nullptr || ys == nullptr || count < 1) return;
    LockedSignals locked(plotModel->signals);
    PlotSignalRec* s = plotModel->Signal(signal);
    OGPRecord* rec = &plotModel->axes;
    if (style != kStylePointsOnly) series->DrawPlotLines(count, xs, ys, style, rec);
    if (symbol != 0 || style == kStylePointsOnly) {
        // A worm never draws characters: its characters would never be erased.
        if (symbol == kSymbolCharacter && plotModel->plotType != kWorm)
            series->DrawPlotChars(signal, count, xs, ys, &s->lastDrawn[0], &s->lastDrawn[1], rec);
        else
            series->DrawPlotSymbols(count, xs, ys, rec);
    }
    plotterCleanHouse();
}

// Redraws a whole time trace, leaving out the points left of the X axis minimum. With start time
// 0, step 0.5 and xMin 10, drawing begins at point 20. A minimum before the start time gives a
// negative index, which becomes 0.
void CPlotPane::TimeLine(int32_t signal, const Rect* clip) {
    PlotSignalRec* s = plotModel->Signal(signal);
    const int32_t n = s->pointCount;
    if (n < 2) return;
    // A full redraw starts with no character drawn yet, so the remembered position of the last one
    // is cleared.
    s->lastDrawn[0] = s->lastDrawn[1] = -1;
    int32_t first = 0;
    if (!s->function) first = WholeSteps(plotModel->axes.xMin - plotModel->startTime, plotModel->timeStep);
    if (first < 0 || first > n) first = 0;
    PointRun run(plotModel, signal, first, n - first);
    if (run.get() == nullptr) {
        postError(0, reinterpret_cast<ConstStr255Param>("\x19Internal error in TimeLine"));
        return;
    }
    // The record is looked up again because the signal table lives in a handle, and fetching the
    // points may have allocated memory and moved it.
    s = plotModel->Signal(signal);
    drawTime(signal, first, s->style, s->symbol, n - first, run.get(), clip, n);
}

// Draws only the points not yet on screen, as counted by HeldBack. With 10 points and 3 held back
// it starts at index 7, then steps back to 6 and draws 4 points, so the new piece connects to the
// old trace.
void CPlotPane::NextPoint(int32_t signal, const Rect* update) {
    const PlotSignalRec* s = plotModel->Signal(signal);
    int32_t k = HeldBack(signal);
    if (k == 1) k = 2;   // at least one segment
    int32_t first = s->pointCount - k;
    // Fewer points exist than the piece needs, so nothing is drawn yet.
    if (first < 0) return;
    if (first > 0) {     // join the trace already drawn
        --first;
        ++k;
    }
    PointRun run(plotModel, signal, first, k);
    if (run.get() == nullptr) return;
    drawTime(signal, first, s->style, s->symbol, k, run.get(), update, first);
}

// X comes from this signal and Y from the one after it, so the two must sit next to each other in
// the table and the Y signal needs at least as many points.
void CPlotPane::XYLine(int32_t signal) {
    PlotSignalRec* s = plotModel->Signal(signal);
    const int32_t n = s->pointCount;
    if (n <= 1) return;
    s->lastDrawn[0] = s->lastDrawn[1] = -1;
    PointRun xs(plotModel, signal, 0, n), ys(plotModel, signal + 1, 0, n);
    if (xs.get() == nullptr || ys.get() == nullptr) return;
    s = plotModel->Signal(signal);
    drawLine(signal, s->style, s->symbol, n, xs.get(), ys.get(), 0);
}

// Draws just the last segment, from the last point but one to the newest; the earlier part of the
// trace is expected to be on screen.
void CPlotPane::XYPoint(int32_t signal, const Rect*) {
    const PlotSignalRec* s = plotModel->Signal(signal);
    const int32_t first = s->pointCount - 2;
    if (first < 0) return;
    PointRun xs(plotModel, signal, first, 2), ys(plotModel, signal + 1, first, 2);
    if (xs.get() == nullptr || ys.get() == nullptr) return;
    drawLine(signal, s->style, s->symbol, 2, xs.get(), ys.get(), first);
}

// Signals are read by offset from the first: the means at signal, the number of observations at
// signal + 1 and the half heights of the bars at signal + 3.
void CPlotPane::drawErrorBar(int32_t signal, const Rect* clip) {
    PlotSignalRec* s = plotModel->Signal(signal);
    const int32_t n = s->pointCount;
    if (n < 2) return;
    const OGPRecord& rec = plotModel->axes;
    const double h = rec.plotRect.bottom - rec.plotRect.top, span = rec.yMax - rec.yMin;
    // Points left of the axis minimum are skipped. Since first ends up below n, and n is at least
    // 2, at least one point remains even after the empty first one is dropped.
    int32_t first = WholeSteps(rec.xMin - plotModel->startTime, plotModel->timeStep);
    if (first < 0 || first >= n) first = 0;
    if (first == 0 && plotModel->GetPt(signal + 1, 0) == 0.0) first = 1;   // no observations yet
    const int32_t m = n - first;
    std::vector<double> means(static_cast<size_t>(m)), halves(static_cast<size_t>(m));
    for (int32_t k = 0; k < m; ++k) {
        means[k] = plotModel->GetPt(signal, first + k);
        // The half heights are handed on in pixels, not axis units. With a plot 200 pixels high
        // and a Y range of 50, a deviation of 5 becomes 20 pixels.
        halves[k] = plotModel->GetPt(signal + 3, first + k) * h / span;
    }
    s = plotModel->Signal(signal);
    s->symbol = kErrorBarSymbol;
    // The pen was set up before the symbol changed; the bars need it now.
    if (OGPLinearPlot* series = LineSeriesFor(signal)) series->SetSymbol(kErrorBarSymbol);
    drawError(signal, first, s->style, m, means.data(), halves.data(), clip, 0);
}

void CPlotPane::drawError(int32_t signal, int32_t first, int16_t style, int32_t count, const double* means,
                          const double* halfHeights, const Rect* clip, int32_t) {
    OGPLinearPlot* series = LineSeriesFor(signal);
    if (series == nullptr || count < 1) return;
    OGPRecord* rec = &plotModel->axes;
    const int32_t stripLength = plotModel->stripLength;
    // The time range is divided over the gaps between points, one fewer than the points. A strip
    // length of 101 over 0 to 50 gives a step of 0.5.
    const double dx = (plotModel->endTime - plotModel->startTime) / (stripLength - 1);
    // The edges of the area to redraw are turned from pixels into times and then held within the
    // axis limits, so an update rectangle wider than the plot doesn't draw beyond it.
    const Rect area = clip != nullptr ? *clip : rec->plotRect;
    double left, right, ignored;
    series->ScreenToRealWorld(area.left, 0, &left, &ignored, rec);
    series->ScreenToRealWorld(area.right, 0, &right, &ignored, rec);
    left = std::max(left, rec->xMin);
    right = std::min(right, rec->xMax);
    const PlotSignalRec* s = plotModel->Signal(signal);
    if (style != kStylePointsOnly)
        series->DrawPlotTimeLines(count, means, first, style, dx, plotModel->startTime, left, right, rec, s->function);
    series->DrawPlotErrorBars(count, means, halfHeights, first, dx, plotModel->startTime, left, right, rec);
    plotterCleanHouse();
}

// Updates one point whose statistics have changed, together with its neighbours, because the line
// segments on both sides move with it. The old shape is rebuilt from the saved statistics and
// painted out, then the new shape is drawn.
void CPlotPane::drawOneError(int32_t signal, const Rect* update) {
    PlotSignalRec* s = plotModel->Signal(signal);
    const int32_t n = s->pointCount;
    if (n < 2) return;
    const int32_t p = s->lastIndex;
    // The window is the changed point and one on each side. With 10 points and p at 4 it covers 3
    // to 5; p at 0 gives 0 and 1, and p at 9 gives 8 and 9.
    int32_t first = p - 1, w = 3;
    if (p - 1 < 0) {
        first = 0;
        w = 2;
    }
    if (n <= first + 2) {
        first = n - 2;
        w = 2;
    }
    if (first == 0 && plotModel->GetPt(signal + 1, 0) == 0.0) {
        first = 1;
        w = 2;
    }
    const OGPRecord& rec = plotModel->axes;
    const double h = rec.plotRect.bottom - rec.plotRect.top, span = rec.yMax - rec.yMin;
    double means[3], halves[3], oldMeans[3], oldHalves[3];
    for (int32_t k = 0; k < w; ++k) {
        means[k] = oldMeans[k] = plotModel->GetPt(signal, first + k);
        halves[k] = oldHalves[k] = plotModel->GetPt(signal + 3, first + k) * h / span;
    }
    s = plotModel->Signal(signal);
    const bool inWindow = p >= first && p < first + w;
    if (inWindow) {
        // The saved values are the former mean, count and sum of squares, from which the sample
        // deviation is recomputed. Observations 2 and 4 give mean 3, count 2 and sum 20, so the
        // variance is (20 - 18) / 1 = 2. A count of 1 or less gives a bar of no height.
        const double mean = s->previousA, c = s->previousB, q = s->previousC;
        double deviation = 0.0;
        if (c > 1.0) {
            const double variance = (q - c * mean * mean) / (c - 1.0);
            // Rounding can push the variance slightly below zero; the result is then marked NaN
            // explicitly.
            deviation = variance < 0.0 ? std::nan("") : std::sqrt(variance);
        }
        // Only the changed point differs between the two sets, so the neighbours are painted out
        // and redrawn at the same place.
        oldMeans[p - first] = mean;
        oldHalves[p - first] = deviation * h / span;
    }
    s->symbol = kErrorBarSymbol;
    if (OGPLinearPlot* series = LineSeriesFor(signal)) series->SetSymbol(kErrorBarSymbol);
    const int16_t style = s->style;
    const int16_t color = s->color;
    if (inWindow) {
        // The old rendering of the point is overdrawn in white before the new one.
        if (OGPData* series = SeriesFor(signal)) {
            if (TracesColorScreen())
                series->SetColorIndex(8);
            else
                series->SetColor(whiteColor);
        }
        drawError(signal, first, style, w, oldMeans, oldHalves, update, 0);
    } else {
        w = 2;
    }
    // Painting out has left the series white, so the signal's own colour must be set before the
    // second drawing.
    setUpColor(signal, color, CTab(color));
    drawError(signal, first < 0 || first > n ? 0 : first, style, w, means, halves, update, 0);
}

// The strip's values lie in a ring, and the slot after ringPosition is the oldest. With 5 full
// slots and ringPosition 2 they are read in the order 3, 4, 0, 1, 2, which puts them in time order
// for drawTime. A ringPosition of -1 starts at slot 0.
void CPlotPane::drawStrip(int32_t signal, const Rect* clip) {
    const PlotSignalRec* s = plotModel->Signal(signal);
    const int32_t n = s->pointCount;
    if (n < 2) return;
    const int32_t ring = std::max<int32_t>(plotModel->stripLength, 1);
    std::vector<double> values(static_cast<size_t>(n));
    int32_t at = s->ringPosition + 1;
    for (int32_t k = 0; k < n; ++k, ++at) values[k] = plotModel->GetPt(signal, at % ring);
    int32_t steps;
    if (!gSimulation) {
        steps = WholeSteps(plotModel->endTime - plotModel->startTime, plotModel->timeStep);
    } else {
        const double dt = globals.DELTATIME;
        // The small addition keeps truncation from losing a step when the division falls just
        // short. At time 0.3 with a step of 0.1 and start 0 the sum is about 0.3025, which gives 3
        // steps and not 2.
        steps = WholeSteps((globals.CURRENTTIME / dt + 0.25 * dt) * dt - globals.STARTTIME, dt);
    }
    // Index of the oldest point still held. With 5 slots and 12 steps done it is 8, so the strip
    // shows points 8 to 12.
    const int32_t first = std::max(0, steps < ring ? 0 : steps - (ring - 1));
    drawTime(signal, first, s->style, s->symbol, n, values.data(), clip, n);
    plotterCleanHouse();
}

// Moves the picture left by one point and draws the newest segment in the space this opens at the
// right.
void CPlotPane::shuffleStrip(int32_t signal, const Rect* update) {
    const PlotSignalRec* s = plotModel->Signal(signal);
    const int32_t n = s->pointCount;
    if (n < 2) return;
    const int32_t ring = std::max<int32_t>(plotModel->stripLength, 1);
    const int32_t p = s->lastIndex;
    // Several signals may be drawn for the same step, but the picture must scroll only once. The
    // first call with a new index scrolls and stores it; later calls with that index just draw.
    if (p != drawingCache) {
        drawingCache = p;
        Rect r = plotModel->axes.plotRect;
        // One point's share of the plot width, rounded to whole pixels: 300 pixels and 100 slots
        // scroll by 3. The rectangle is then narrowed by a pixel on each side so the vertical
        // edges stay put.
        const int16_t shift = static_cast<int16_t>(PascRound(((r.right - 1) - (r.left + 1) + 2.0) / ring));
        r.left += 1;
        r.right -= 1;
        ScrollRect(&r, static_cast<int16_t>(-shift), 0, ScrollUpdateRegion());
    }
    // The slot before 0 is the last of the ring, so the segment also joins up when the newest
    // point has wrapped round.
    const double pair[2] = {plotModel->GetPt(signal, p == 0 ? ring - 1 : p - 1), plotModel->GetPt(signal, p)};
    const double end = gSimulation ? globals.CURRENTTIME : plotModel->endTime;
    const int32_t first = std::max(0, WholeSteps(end - plotModel->startTime, plotModel->timeStep) - 1);
    drawTime(signal, first, s->style, s->symbol, 2, pair, update, n);
}

// Moves the X axis labels on with the strip. The old labels have to be painted out before
// stripMove, while the axes still hold the limits they were drawn with; otherwise the white text
// would miss them.
void CPlotPane::shuffleTicks() {
    OGPRecord* rec = &plotModel->axes;
    const Rect plot = rec->plotRect;
    // The labels lie below the plot and may stick out at its sides, so clipping is set to this
    // band for them and returned to the plot rectangle at the end.
    const Rect band{plot.bottom, static_cast<int16_t>(plot.left - 10), static_cast<int16_t>(plot.bottom + 20),
                    static_cast<int16_t>(plot.right + 10)};
    PlotClip::NarrowSavedClip(band);
    auto* labels = dynamic_cast<OGPXTickLabel*>(xTickLabels);
    if (labels != nullptr) {
        if (TracesColorScreen())
            labels->SetColorIndex(8);
        else
            labels->SetColor(whiteColor);
        labels->Draw(rec);   // in white: erases the old labels
    }
    plotModel->stripMove();
    TickLabels();
    if (labels != nullptr) {
        if (TracesColorScreen())
            labels->SetColorIndex(2);
        else
            labels->SetColor(magentaColor);
        labels->Draw(rec);
    }
    PlotClip::NarrowSavedClip(plot);
}

// Draws the whole worm from its oldest point to its newest. Until the ring is full the points
// start at slot 0; after that the oldest is the one following ringPosition.
void CPlotPane::drawWorm(int32_t signal) {
    const PlotSignalRec* s = plotModel->Signal(signal);
    const int32_t n = s->pointCount;
    if (n < 2) return;
    const int32_t ring = std::max<int32_t>(plotModel->stripLength, 1);
    std::vector<double> xs(static_cast<size_t>(n)), ys(static_cast<size_t>(n));
    int32_t at = n < ring ? 0 : s->ringPosition + 1;
    for (int32_t k = 0; k < n; ++k, ++at) {
        xs[k] = plotModel->GetPt(signal, at % ring);
        ys[k] = plotModel->GetPt(signal + 1, at % ring);
    }
    drawLine(signal, s->style, s->symbol, n, xs.data(), ys.data(), n);
}

// Advances the worm by one step: the newest segment is added at the head, and once the ring is
// full the oldest segment is painted out at the tail.
void CPlotPane::drawWormHead(int32_t signal, const Rect*) {
    const PlotSignalRec* s = plotModel->Signal(signal);
    const int32_t n = s->pointCount;
    if (n < 2) return;
    const int32_t ring = std::max<int32_t>(plotModel->stripLength, 1);
    // A negative ringPosition means the newest point is simply the last one stored. Its
    // predecessor wraps from slot 0 to the end of the ring.
    const int32_t p = s->ringPosition >= 0 ? s->ringPosition : n - 1;
    const int32_t q = p == 0 ? ring - 1 : p - 1;
    const double xs[2] = {plotModel->GetPt(signal, q), plotModel->GetPt(signal, p)};
    const double ys[2] = {plotModel->GetPt(signal + 1, q), plotModel->GetPt(signal + 1, p)};
    // The tail of the previous step may have left this series white, which would make the new head
    // invisible.
    if (!TracesColorScreen() && y1Series != nullptr) y1Series->SetColor(blackColor);
    PenMode(patCopy);
    drawLine(signal, s->style, s->symbol, 2, xs, ys, n);
    s = plotModel->Signal(signal);
    const PlotSignalRec* sy = plotModel->Signal(signal + 1);
    // The tail needs a full ring and an overwritten point in both signals; a stored -1 stands for
    // none.
    if (n < ring || s->previousA == -1.0 || sy == nullptr || sy->previousA == -1.0) return;
    // The tail: the segment from the point the ring has just overwritten to the oldest
    // point still held, in white.
    const int32_t oldest = (p + 1) % ring;
    const double tailX[2] = {s->previousA, plotModel->GetPt(signal, oldest)};
    const double tailY[2] = {sy->previousA, plotModel->GetPt(signal + 1, oldest)};
    PenMode(patCopy);
    if (TracesColorScreen()) {
        if (OGPData* series = SeriesFor(signal)) series->SetColorIndex(8);
    } else if (y1Series != nullptr) {
        y1Series->SetColor(whiteColor);
    }
    drawLine(signal, s->style, s->symbol, 2, tailX, tailY, n);
    plotterCleanHouse();
}

namespace {

// Distance between bar centres when the bars run evenly from firstBar to lastBar. Five bars from 1
// to 9 are 2 apart, at 1, 3, 5, 7 and 9. A single bar takes the whole span, which avoids dividing
// by zero.
double BarSpacing(const CGrafData& plot) {
    return plot.barCount < 2 ? plot.lastBar - plot.firstBar : (plot.lastBar - plot.firstBar) / (plot.barCount - 1.0);
}

}  // namespace

// Draws one column per bar, each rising from a base of 0 to the signal's value at that index. A
// signal with fewer points than there are bars is not drawn at all.
void CPlotPane::drawBar(int32_t signal) {
    const PlotSignalRec* s = plotModel->Signal(signal);
    const int32_t bars = plotModel->barCount;
    auto* columns = dynamic_cast<OGPColumnPlot*>(y1Series);
    if (columns == nullptr || s->pointCount < 1 || s->pointCount < bars || bars < 1) return;
    const double spacing = BarSpacing(*plotModel);
    std::vector<double> xs(static_cast<size_t>(bars)), bases(static_cast<size_t>(bars), 0.0);
    for (int32_t k = 0; k < bars; ++k) xs[k] = plotModel->firstBar + k * spacing;
    PointRun heights(plotModel, signal, 0, bars);
    if (heights.get() == nullptr) return;
    columns->Draw(bars, xs.data(), bases.data(), heights.get(), static_cast<int16_t>(signal), plotModel->signalCount,
                  &plotModel->axes);
}

// Redraws only the bar changed last. Its position must follow the same formula as in drawBar, or
// the new column would land beside the old one.
void CPlotPane::drawOneBar(int32_t signal, const Rect*) {
    const PlotSignalRec* s = plotModel->Signal(signal);
    auto* columns = dynamic_cast<OGPColumnPlot*>(y1Series);
    if (columns == nullptr || s->pointCount < 1 || s->pointCount < plotModel->barCount) return;
    const int32_t k = s->lastIndex;
    const double x = plotModel->firstBar + k * BarSpacing(*plotModel), base = 0.0, top = plotModel->GetPt(signal, k);
    columns->Draw(1, &x, &base, &top, static_cast<int16_t>(signal), plotModel->signalCount, &plotModel->axes);
}
