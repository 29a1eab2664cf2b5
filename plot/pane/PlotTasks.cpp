// plot/pane/PlotTasks.cpp
#include "plot/pane/PlotTasks.h"

#include <algorithm>
#include <cstring>

#include "framework/views/CPane.h"
#include "model/blocks/ErrorReporter.h"
#include "model/blocktypes/RunFlags.h"
#include "model/blocks/BlockCallState.h"
#include "plot/model/CGrafData.h"
#include "plot/model/PlotViews.h"
#include "plot/pane/CPlotPane.h"
#include "plot/series/OGPData.h"
#include "plot/utilities/PlotDrawing.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Undoable tasks for a plot pane, together with the pane's zoom out and its hand drawing. Zooming
// and sliding save the axis limits at the start, turn the tracked pixels into axis values at the
// end and pass them to AdjustPlot; Undo swaps saved and current limits, so a second call brings
// the change back. Hand drawing instead saves the signal's values, since PointFreak writes into
// the model while the mouse still moves. NotifyPaneTask leaves a pointer to the task in its pane,
// and the Dispose methods clear it again.
DEFINE_CLASS_INFO(CMagnify, CMouseTask)
DEFINE_CLASS_INFO(CSlide, CMouseTask)
DEFINE_CLASS_INFO(CDrawPlot, CMouseTask)
DEFINE_CLASS_INFO(CRescaleTask, CTask)
DEFINE_CLASS_INFO(CChangeTask, CTask)

void NotifyPaneTask(CPane* pane, CTask* task) {
    // Without a supervisor nobody takes the task over, so it is disposed of here; the caller must
    // not use it after this call.
    if (pane->supervisor == nullptr) {
        task->Dispose();
        return;
    }
    // The pointer is set before Notify, so that a task disposed of during that call can still
    // clear it through ForgetPaneTask.
    pane->lastTask = task;
    pane->supervisor->Notify(task);
}

void ForgetPaneTask(CPane* pane, CTask* task) {
    // A newer task may have taken the place already, and its pointer must stay. A null pane is
    // accepted because a key change starts without one.
    if (pane != nullptr && pane->lastTask == task) pane->lastTask = nullptr;
}

PlotLimits PlotLimits::Of(const CGrafData& plot) {
    const OGPRecord& a = plot.axes;
    // The order matters: SwapLimits passes the six values to AdjustPlot by position.
    return PlotLimits{{a.xMin, a.xMax, a.yMin, a.yMax, a.y2Min, a.y2Max}};
}

namespace {

// Sets the model's limits to `limits` and keeps the ones that were current.
void SwapLimits(CGrafData* plot, PlotLimits& limits) {
    // The current limits are copied before AdjustPlot overwrites them. With 0 to 10 saved and 2 to
    // 4 shown, the plot goes back to 0 to 10 and 2 to 4 is what is saved now.
    const PlotLimits current = PlotLimits::Of(*plot);
    const double* v = limits.v;
    plot->AdjustPlot(v[0], v[1], v[2], v[3], v[4], v[5]);
    limits = current;
}

// A pane point to X, Y1 and (when the Y2 axis is in use) Y2.
struct Mapped { double x, y1, y2; };

Mapped Map(CPlotPane* pane, CGrafData* plot, int16_t h, int16_t v) {
    // y2 stays 0 when the Y2 axis is not in use.
    Mapped m{0, 0, 0};
    OGPRecord* rec = &plot->axes;
    pane->y1Series->ScreenToRealWorld(h, v, &m.x, &m.y1, rec);
    if (rec->y2InUse) {
        // The second conversion yields an X too, but the one from the Y1 series is kept.
        double ignored = 0;
        Y2Bounds bounds(rec, true);
        // Only a pane that separates Y2 and has a series for it uses that series; otherwise the Y1
        // series converts both axes.
        OGPData* series = pane->separateY2 && pane->y2Series != nullptr ? pane->y2Series : pane->y1Series;
        series->ScreenToRealWorld(h, v, &ignored, &m.y2, rec);
    }
    return m;
}

// In a pane 400 wide and 300 high, h is held to 65..335 and v to 40..250. The clamp needs its
// lower bound not above its upper one, so the pane must be at least 130 wide and 90 high.
void ClampToPlot(LongPt* p, int16_t W, int16_t H) {
    p->v = std::clamp<int32_t>(p->v, 40, H - 50);
    p->h = std::clamp<int32_t>(p->h, 65, W - 65);
}

// The corners are sorted, so the frame comes out right whichever way the mouse was dragged. The
// pen mode is the caller's to set; patXor is what makes a second drawing erase the first.
void XorRect(const LongPt& a, const LongPt& b) {
    Rect r{static_cast<int16_t>(std::min(a.v, b.v)), static_cast<int16_t>(std::min(a.h, b.h)),
           static_cast<int16_t>(std::max(a.v, b.v)), static_cast<int16_t>(std::max(a.h, b.h))};
    FrameRect(&r);
}

bool Same(const LongPt& a, const LongPt& b) { return a.h == b.h && a.v == b.v; }

// Adjusts the plot to the rectangle between two mapped points, keeping X on strip charts.
void AdjustTo(CGrafData* plot, const Mapped& a, const Mapped& b) {
    double x0 = a.x, x1 = b.x;
    if (plot->plotType == kStripChart) {
        x0 = plot->axes.xMin;
        x1 = plot->axes.xMax;
    }
    // The limits go over in the order of the two points and are not sorted here, so the first of a
    // pair can be the larger one.
    plot->AdjustPlot(x0, x1, a.y1, b.y1, a.y2, b.y2);
}

}  // namespace

// --- Zoom in ------------------------------------------------------------------------------------------

void CMagnify::IMagnify(int16_t nameIndex, CPlotPane* aPane, CGrafData* aPlot) {
    IMouseTask(nameIndex);
    pane = aPane;
    plot = aPlot;
    paneWidth = pane->width;
    paneHeight = pane->height;
    // These are the limits Undo returns to, so they must be read before EndTracking changes the
    // plot.
    limits = PlotLimits::Of(*plot);
    pane->pictureStale = true;
}

void CMagnify::Dispose() {
    // The pane's pointer is cleared first, while this task still exists.
    ForgetPaneTask(pane, this);
    CMouseTask::Dispose();
}

void CMagnify::KeepTracking(LongPt* currPt, LongPt* prevPt, LongPt* startPt) {
    if (Same(*currPt, *prevPt)) return;
    // The clamp works in place, so the caller's point changes as well.
    ClampToPlot(currPt, paneWidth, paneHeight);
    PenSize(1, 1);
    PenPat(&gCarbonGray);
    PenMode(patXor);
    // Drawing the old frame a second time in patXor restores the pixels beneath it, and then the
    // new frame is drawn. While prevPt is still the start point there is no old frame to remove.
    if (!Same(*prevPt, *startPt)) XorRect(*startPt, *prevPt);
    if (!Same(*currPt, *startPt)) XorRect(*startPt, *currPt);
    PenNormal();
}

void CMagnify::EndTracking(LongPt* currPt, LongPt* prevPt, LongPt* startPt) {
    // The last frame is still on the screen; it has to be drawn with the same pen size, pattern
    // and mode to vanish.
    if (!Same(*prevPt, *startPt)) {
        PenSize(1, 1);
        PenPat(&gCarbonGray);
        PenMode(patXor);
        XorRect(*startPt, *prevPt);
        PenNormal();
    }
    const Mapped a = Map(pane, plot, static_cast<int16_t>(startPt->h), static_cast<int16_t>(startPt->v));
    const Mapped b = Map(pane, plot, static_cast<int16_t>(currPt->h), static_cast<int16_t>(currPt->v));
    AdjustTo(plot, a, b);
    pane->zoomMode = false;
}

void CMagnify::Undo() {
    SwapLimits(plot, limits);
    pane->pictureStale = true;
    CMouseTask::Undo();
}

// --- Slide --------------------------------------------------------------------------------------------

void CSlide::ISlide(int16_t nameIndex, CPlotPane* aPane, CGrafData* aPlot) {
    IMouseTask(nameIndex);
    pane = aPane;
    plot = aPlot;
    scrollRect = plot->axes.plotRect;
    // The scrolled area lies 2 pixels inside the plot rectangle, so the pixels along its edge stay
    // in place while the contents move.
    InsetRect(&scrollRect, 2, 2);
    paneWidth = pane->width;
    paneHeight = pane->height;
    limits = PlotLimits::Of(*plot);
    pane->pictureStale = true;
}

void CSlide::Dispose() {
    ForgetPaneTask(pane, this);
    CMouseTask::Dispose();
}

void CSlide::KeepTracking(LongPt* currPt, LongPt* prevPt, LongPt*) {
    if (Same(*currPt, *prevPt)) return;
    // ScrollRect works on the current port, so the pane must be prepared first.
    pane->Prepare();
    // ScrollRect needs a region to report the uncovered area in; it is not used further. Only
    // pixels move here, and the limits stay as they are until EndTracking.
    RgnHandle uncovered = NewRgn();
    ScrollRect(&scrollRect, static_cast<int16_t>(currPt->h - prevPt->h), static_cast<int16_t>(currPt->v - prevPt->v),
               uncovered);
    DisposeRgn(uncovered);
}

void CSlide::EndTracking(LongPt* currPt, LongPt*, LongPt* startPt) {
    // A click without movement leaves the limits alone.
    if (!Same(*currPt, *startPt)) {
        const Rect p = plot->axes.plotRect;
        // The offset runs against the drag. Moving from 100 to 130 gives dh = -30, so a left edge
        // at 65 is converted at pixel 35, the spot whose value the drag brought to that edge.
        const int16_t dh = static_cast<int16_t>(startPt->h - currPt->h), dv = static_cast<int16_t>(startPt->v - currPt->v);
        const Mapped topLeft = Map(pane, plot, static_cast<int16_t>(p.left + dh), static_cast<int16_t>(p.top + dv));
        const Mapped bottomRight =
            Map(pane, plot, static_cast<int16_t>(p.right + dh), static_cast<int16_t>(p.bottom + dv));
        AdjustTo(plot, topLeft, bottomRight);
    }
    pane->zoomMode = false;
}

void CSlide::Undo() {
    SwapLimits(plot, limits);
    pane->pictureStale = true;
    CMouseTask::Undo();
}

// --- Hand drawing -------------------------------------------------------------------------------------

void CDrawPlot::IDrawPlot(int16_t nameIndex, CPlotPane* aPane, CGrafData* aPlot, int32_t aSignal) {
    IMouseTask(nameIndex);
    pane = aPane;
    plot = aPlot;
    signal = aSignal;
    const PlotSignalRec* s = plot->Signal(signal);
    pointCount = static_cast<int16_t>(s != nullptr ? s->pointCount : 0);
    // Each value is a double of 8 bytes, so 100 points need 800 bytes.
    snapshot = NewHandle(std::max<int32_t>(pointCount, 0) * 8);
    if (pointCount > 0 && snapshot != nullptr) {
        Boolean dispose = false;
        // GetPtr may hand out a temporary copy; dispose then comes back true and the block has to
        // be released here, after the values are copied.
        const double* values = plot->GetPtr(signal, 0, pointCount, &dispose);
        if (values != nullptr) {
            std::memcpy(*snapshot, values, static_cast<size_t>(pointCount) * 8);
            if (dispose) DisposePtr(reinterpret_cast<Ptr>(const_cast<double*>(values)));
        }
    }
    pane->pictureStale = true;
}

void CDrawPlot::Dispose() {
    if (snapshot != nullptr) DisposeHandle(snapshot);
    // With the field cleared, the handle cannot be released a second time.
    snapshot = nullptr;
    ForgetPaneTask(pane, this);
    CMouseTask::Dispose();
}

void CDrawPlot::KeepTracking(LongPt* currPt, LongPt* prevPt, LongPt*) {
    if (Same(*currPt, *prevPt)) return;
    ClampToPlot(currPt, pane->width, pane->height);
    // This both draws the piece from the last point to the new one and stores it in the model,
    // which is why the snapshot is taken before tracking starts.
    pane->PointFreak(*prevPt, *currPt, signal);
}

void CDrawPlot::EndTracking(LongPt*, LongPt*, LongPt*) {
    pane->drawingSignal = 0;
    pane->Refresh();
}

void CDrawPlot::Undo() {
    double* saved = reinterpret_cast<double*>(*snapshot);
    for (int32_t i = 0; i < pointCount; ++i) {
        // Each pair is exchanged: with 1.0 saved and 2.5 in the plot, the plot gets 1.0 and the
        // snapshot 2.5, ready for the next call to put the drawing back.
        const double live = plot->GetPt(signal, i);
        plot->SetPt(signal, i, saved[i]);
        saved[i] = live;
    }
    pane->pictureStale = true;
    pane->Refresh();
    // The table is refreshed once after all points are set, not cell by cell as during drawing.
    if (pane->dataTable != nullptr) ThePlotViews().RefreshTable(pane->dataTable);
    CMouseTask::Undo();
}

// --- Limits, key changes and labels -------------------------------------------------------------------

void CRescaleTask::IRescaleTask(int16_t nameIndex, CPlotPane* aPane, CGrafData* aPlot, double xMin, double xMax,
                                double y1Min, double y1Max, double y2Min, double y2Max) {
    ITask(nameIndex);
    pane = aPane;
    plot = aPlot;
    // Unlike the mouse tasks, this one does not read the limits from the plot: the caller must
    // pass those that Undo is to bring back.
    limits = PlotLimits{{xMin, xMax, y1Min, y1Max, y2Min, y2Max}};
    pane->pictureStale = true;
    pane->Refresh();
}

void CRescaleTask::Dispose() {
    ForgetPaneTask(pane, this);
    CTask::Dispose();
}

void CRescaleTask::Undo() {
    SwapLimits(plot, limits);
    pane->pictureStale = true;
    pane->Refresh();
    CTask::Undo();
}

void CChangeTask::IChangeTask(int16_t nameIndex, SignalKeyFields* aKey, CPlotPane* aPane, int32_t aSignal,
                              int16_t aProperty, int16_t anOld, int16_t aNew) {
    ITask(nameIndex);
    key = aKey;
    // The pane that is told to forget this task is keyPane, not the plot pane; as long as it is
    // null, Dispose has nothing to clear.
    keyPane = nullptr;
    pane = aPane;
    plot = aPane->plotModel;
    signal = aSignal;
    property = aProperty;
    oldValue = anOld;
    newValue = aNew;
    // While the plot defers its updates, the picture is not marked stale here; Undo keeps to the
    // same rule.
    if (!plot->deferredUpdate) pane->pictureStale = true;
}

void CChangeTask::Dispose() {
    ForgetPaneTask(keyPane, this);
    CTask::Dispose();
}

void CChangeTask::Undo() {
    key->Modify(signal, property, oldValue);
    // After the swap the next call applies the other value: with old 1 and new 3, the first call
    // sets 1 and the second sets 3.
    std::swap(oldValue, newValue);
    if (!plot->deferredUpdate) pane->pictureStale = true;
    CTask::Undo();
}

// --- The pane's zoom out and hand drawing -------------------------------------------------------------

Boolean CPlotPane::backOff() {
    const OGPRecord& a = plotModel->axes;
    auto widen = [](double min, double max, bool logarithmic, double* newMin, double* newMax) {
        // The new range is four times as wide around the same centre: 0 to 10 has centre 5 and
        // half 20, and becomes -15 to 25.
        const double centre = (min + max) * 0.5, half = (max - min) * 2.0;
        *newMin = centre - half;
        *newMax = centre + half;
        // A logarithmic axis cannot start at or below zero. 1 to 100 would widen to -147.5 to
        // 248.5, so its lower limit becomes 0.0001.
        if (logarithmic && *newMin <= 0) *newMin = 0.0001;
    };
    // X starts out with its present limits, which a strip chart keeps; the Y2 pair stays 0 when
    // that axis is not in use.
    double x0 = a.xMin, x1 = a.xMax, y0 = 0, y1 = 0, z0 = 0, z1 = 0;
    if (plotModel->plotType != kStripChart) widen(a.xMin, a.xMax, a.xLog, &x0, &x1);
    widen(a.yMin, a.yMax, a.yLog, &y0, &y1);
    if (a.y2InUse) widen(a.y2Min, a.y2Max, a.y2Log, &z0, &z1);
    return plotModel->AdjustPlot(x0, x1, y0, y1, z0, z1);
}

void CPlotPane::PointFreak(const LongPt& from, const LongPt& to, int32_t signal) {
    Prepare();
    SetPlotBackground();
    const Rect clip{39, 64, static_cast<int16_t>(height - 51), static_cast<int16_t>(width - 64)};
    PlotClip clipGuard(clip);
    setupLine(signal);
    const PlotSignalRec* s = plotModel->Signal(signal);
    if (s == nullptr) return;
    const int32_t N = s->pointCount;
    const bool onY2 = s->onY2 != 0;
    OGPRecord* rec = &plotModel->axes;
    Y2Bounds bounds(rec, onY2);
    OGPData* series = separateY2 && onY2 && y2Series != nullptr ? y2Series : y1Series;
    double xa = 0, ya = 0, xb = 0, yb = 0;
    series->ScreenToRealWorld(static_cast<int16_t>(from.h), static_cast<int16_t>(from.v), &xa, &ya, rec);
    series->ScreenToRealWorld(static_cast<int16_t>(to.h), static_cast<int16_t>(to.v), &xb, &yb, rec);
    // The ends are put in order of X, so that i1 is never above i2 when the mouse moves left; each
    // Y goes with its X.
    if (xb < xa) {
        std::swap(xa, xb);
        std::swap(ya, yb);
    }
    if (N <= 0) return;
    // A time step of 0 counts as 1, since index divides by it.
    const double step = plotModel->timeStep != 0 ? plotModel->timeStep : 1.0;
    auto index = [&](double x) {
        // Adding half a step picks the nearest sample: with start 0 and step 0.5, x = 1.3 gives
        // 1.55 / 0.5 = 3.1, so sample 3. Points beyond the data fall on the first or last sample.
        return std::clamp<int32_t>(static_cast<int32_t>((x - plotModel->startTime + step / 2) / step), 0, N - 1);
    };
    const int32_t i1 = index(xa), i2 = index(xb);
    // The redrawn range takes in a neighbour on each side, because the lines to them move too.
    // Samples 5 to 7 give first 4 and length 5, which is 4 to 8; if the signal has only 8 points,
    // the length is cut to 4.
    const int32_t first = i1 < 1 ? 0 : i1 - 1;
    int32_t length = i2 - i1 + 3;
    while (length > 0 && first + length > N) --length;

    Boolean dispose = false;
    const double* values = plotModel->GetPtr(signal, first, length, &dispose);
    if (values == nullptr) {
        postError(0, reinterpret_cast<const unsigned char*>("\x19Internal error in MovePt"));
        return;
    }
    // The flag is raised only when neither one is set, and only then lowered again, so a phase
    // already under way is not ended here.
    const bool raise = !gSimulation && !gSimulateMsgsPhase;
    if (raise) gSimulateMsgsPhase = true;
    // The old curve is painted over in white while the model still holds the old values; once
    // store has run, its shape is lost.
    setUpColor(signal, whiteColor, 8);
    drawTime(signal, first, s->style, s->symbol, length, values, &clip, N);
    if (dispose) DisposePtr(reinterpret_cast<Ptr>(const_cast<double*>(values)));

    auto store = [&](int32_t i, double value) {
        plotModel->SetPt(signal, i, value);
        // Point 0 is in table row 3 and signal 0 in column 2.
        if (plotModel->hiddenPart != 2 && dataTable != nullptr) ThePlotViews().RefreshCell(dataTable, i + 3, signal + 2);
    };
    // When both ends fall on one sample there is nothing to interpolate, and i2 - i1 would be a
    // zero divisor.
    if (i1 == i2) {
        store(i2, yb);
    } else {
        // With i1 = 4, i2 = 8, ya = 10 and yb = 18, samples 5, 6 and 7 get 12, 14 and 16, and
        // sample 8 gets 18. Sample i1 itself is not written.
        for (int32_t i = i1 + 1; i < i2; ++i) store(i, ya + (yb - ya) * (i - i1) / (i2 - i1));
        store(i2, yb);
    }
    // The values are fetched again, since the first pointer may have been a copy that is now
    // released.
    values = plotModel->GetPtr(signal, first, length, &dispose);
    if (values == nullptr) {
        // This early return has to lower the flag as well, or it would stay raised after the call.
        if (raise) gSimulateMsgsPhase = false;
        postError(0, reinterpret_cast<const unsigned char*>("\x19Internal error in PtFreak"));
        return;
    }
    setUpColor(signal, s->color, CTab(s->color));
    drawTime(signal, first, s->style, s->symbol, length, values, &clip, N);
    if (dispose) DisposePtr(reinterpret_cast<Ptr>(const_cast<double*>(values)));
    if (raise) gSimulateMsgsPhase = false;
    if (dataTable != nullptr) ThePlotViews().ShowPoint(dataTable, xa, ya, yb);
}
