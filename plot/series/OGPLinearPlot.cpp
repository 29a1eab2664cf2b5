// plot/series/OGPLinearPlot.cpp
#include "plot/series/OGPLinearPlot.h"

#include <cmath>
#include <cstdlib>

#include "framework/core/CSpinner.h"
#include "plot/model/CGrafData.h"
#include "plot/utilities/PlotDrawing.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace {

// Brackets a trace with the picture comments and spins the busy cursor on long series;
// every return after the opening comment closes the group.
class TraceGroup {
public:
    // Draws a series as lines, symbols, letters or error bars, from X and Y arrays or from values
    // at even time steps. In outline the drawing methods take the same path: return on an empty
    // series, open a TraceGroup, call SetUp, map the first point with MapFirstPoint, and map later
    // points with the factors it left. Neighbouring points are passed along for clipping. Time
    // series skip later points before tLeft and stop after tRight, and time lines with several
    // points a pixel are thinned to vertical strokes by TimeDecimation.
    explicit TraceGroup(int32_t n) : spin_(n > 100) {
        PicComment(kPicGroupBegin, 0, nullptr);
        if (gSpinCursor != nullptr) gSpinCursor->Reset();
    }
    ~TraceGroup() { PicComment(kPicGroupEnd, 0, nullptr); }
    void Step() {
        if (spin_ && gSpinCursor != nullptr) gSpinCursor->Spin();
    }

private:
    bool spin_;
};

// The last point has no successor, so its predecessor stands in: with n = 3, point 2 gets 1. A
// single point would get -1, which is why callers that can have n = 1 test for it.
int32_t Next(int32_t i, int32_t n) { return i + 1 > n - 1 ? i - 1 : i + 1; }

int16_t S16(int v) { return static_cast<int16_t>(v); }

}  // namespace

// Gives the number of time steps that share one pixel column, at least 1. A span of 1000 with dt =
// 1 over 500 pixels gives 2; a span of 300 gives 0, which becomes 1. On a logarithmic axis nothing
// is thinned.
int32_t TimeDecimation(const OGPRecord* rec, double dt) {
    const double span = rec->xMax - rec->xMin;
    const int32_t width = rec->plotRect.right - rec->plotRect.left;
    if (width == 0 || rec->xLog || rec->yLog || rec->y2Log) return 1;
    const double steps = std::trunc(span / dt);
    // Written as a negated test so that a NaN, as well as an infinite count from dt = 0, also
    // returns here before the cast.
    if (!(std::fabs(steps) < 2e9)) return 1;
    const int32_t per = static_cast<int32_t>(steps) / width;
    return per <= 0 ? 1 : per;
}

void OGPLinearPlot::Init(CGrafData* plot, CPlotPane* aPane) {
    symbolSize = 3;
    symbol = 0;
    opaqueSymbol = 0;
    charSize = 12;
    charFont = applFont;
    plotChar = 'q';
    plotPattern = kPlotBlack;
    OGPData::Init(plot, aPane);
    plotModelForTimes = plot;
}

void OGPLinearPlot::SetSymbol(uint8_t shape) { symbol = shape; }
void OGPLinearPlot::SetSymbolSize(int16_t size) { symbolSize = size; }
void OGPLinearPlot::SetOpaqueSymbol() { opaqueSymbol = 1; }
void OGPLinearPlot::SetTransparentSymbol() { opaqueSymbol = 0; }
void OGPLinearPlot::SetCharFont(int16_t font) { charFont = font; }
void OGPLinearPlot::SetCharSize(int16_t size) { charSize = size; }
void OGPLinearPlot::SetChar(char ch) { plotChar = ch; }
void OGPLinearPlot::SetPlotPattern(Pattern pattern) { plotPattern = pattern; }

// Moves a pen position that lies on an edge or just beside it to the inside; positions further out
// stay as they are. With r.right = 335, columns 334, 335 and 336 all become 333, and with r.left =
// 65, columns 64 and 65 become 66.
void OGPLinearPlot::AwayFrom(int16_t* h, int16_t* v, Rect r) {
    if (*v == r.top) *v = S16(*v + 1);
    if (*v == r.bottom) *v = S16(*v - 2);
    if (*h == r.left) *h = S16(*h + 1);
    if (*h == r.right) *h = S16(*h - 2);
    if (*v == r.top - 1) *v = S16(r.top + 1);
    if (*v == r.bottom + 1) *v = S16(r.bottom - 2);
    if (*h == r.right - 1) *h = S16(r.right - 2);
    if (*h == r.left - 1) *h = S16(r.left + 1);
    if (*h == r.right + 1) *h = S16(r.right - 2);
}

double OGPLinearPlot::TimeOf(int32_t k, int32_t start, double dt, double t0, uint8_t isFunction) const {
    // Point 0 keeps the linear formula even for a function on a logarithmic X axis; later points
    // ask the model for their time.
    if (FunctionOnLogX(isFunction) && k >= 1 && plotModelForTimes != nullptr)
        return plotModelForTimes->GetFunctionTimeValue(0, k, true);
    return (start + k) * dt + t0;
}

void OGPLinearPlot::DrawPlotLines(int32_t n, const double* xs, const double* ys, int32_t style, OGPRecord* rec) {
    if (n < 1) return;
    TraceGroup group(n);
    SetUp(rec);
    const Rect& r = rec->plotRect;
    // Shifting by half the pen width centres the line on the point, since the pen hangs down and
    // right of its position.
    const int16_t penHalf = S16(penWidth / 2);
    int16_t h, v;
    const int32_t second = n > 1 ? 1 : 0;
    MapFirstPoint(0, 0, xs[0], ys[0], xs[second], ys[second], &h, &v, false, rec);
    h = S16(h - penHalf);
    v = S16(v - penHalf);
    AwayFrom(&h, &v, r);
    MoveTo(h, v);
    // A single point has no segment, so a short stroke makes it visible.
    if (n == 1) MacLineTo(S16(h + 1), S16(v - 1));
    for (int32_t i = 1; i < n; ++i) {
        group.Step();
        const int16_t ph = h, pv = v;
        const int32_t next = Next(i, n);
        MapPoint(xs[i - 1], ys[i - 1], xs[i], ys[i], xs[next], ys[next], &h, &v, false, rec);
        h = S16(h - penHalf);
        v = S16(v - penHalf);
        AwayFrom(&h, &v, r);
        // A missing value breaks the line on both sides: the segment into it is skipped here, and
        // the one out of it on the next pass through the [i - 1] tests.
        if (isItNan(xs[i]) || isItNan(xs[i - 1]) || isItNan(ys[i]) || isItNan(ys[i - 1])) continue;
        // Segments with both ends beyond the same edge cannot cross the plot, and those of zero
        // length would add nothing.
        if ((h > r.right && ph > r.right) || (h < r.left && ph < r.left) || (v < r.top && pv < r.top) ||
            (v > r.bottom && pv > r.bottom) || (h == ph && v == pv))
            continue;
        // Skipped segments leave the pen behind, so the start is set anew before a segment is
        // drawn.
        MoveTo(ph, pv);
        if (style != 0) MacLineTo(h, pv);
        MacLineTo(h, v);
    }
}

void OGPLinearPlot::DrawPlotTimeLines(int32_t n, const double* values, int32_t start, int32_t style, double dt,
                                      double t0, double tLeft, double tRight, OGPRecord* rec, uint8_t isFunction) {
    if (n < 1) return;
    TraceGroup group(n);
    SetUp(rec);
    const Rect& r = rec->plotRect;
    const int32_t per = TimeDecimation(rec, dt);
    const int16_t penHalf = S16(penWidth / 2);
    for (int32_t k = 0; k < n && k < 3; ++k)
        if (n < 4 && isItNanD(values[k])) return;
    const bool funcLog = FunctionOnLogX(isFunction);
    auto t = [&](int32_t k) { return TimeOf(k, start, dt, t0, isFunction); };
    int16_t h, v;
    bool pending = false;
    if (isItNanD(values[0])) {
        int32_t j = 1;
        while (j < n && isItNanD(values[j])) ++j;
        if (j < n && j + 1 < n) {
            MapFirstPoint(0, 0, t(j), values[j], t(j + 1), values[j + 1], &h, &v, true, rec);
            MoveTo(h, v);
        } else {
            MoveTo(2, S16((r.bottom - r.top) / 2));
        }
        // The pen is not yet at a real point, so the first value drawn below must move to its
        // place and not draw a line to it.
        pending = true;
    } else {
        const double nextT = funcLog ? 0.0 : (start + 1.0) * dt + t0;
        const double nextV = funcLog ? 0.0 : (n > 1 ? values[1] : values[0]);
        MapFirstPoint(0, 0, t(0), values[0], nextT, nextV, &h, &v, true, rec);
        h = S16(h - penHalf);
        v = S16(v - penHalf);
        AwayFrom(&h, &v, r);
        MoveTo(h, v);
    }
    double runMax = values[0], runMin = values[0];
    int16_t lastV = v;
    const double width = r.right - r.left;
    for (int32_t i = 1; i < n; ++i) {
        group.Step();
        if (isItNanD(values[i])) {
            // Carries the pen right by one time step at the same height, so the next real value is
            // joined from there. With 270 pixels for a range of 10 and dt = 1, that is 27 pixels.
            Move(S16(static_cast<int32_t>(width / (rec->xMax - rec->xMin) * dt)), 0);
            continue;
        }
        if (isItNanD(runMax) || values[i] > runMax) runMax = values[i];
        if (isItNanD(runMin) || values[i] < runMin) runMin = values[i];
        // Points between the drawn ones count through runMin and runMax alone. The last point is
        // drawn whatever its index, so the trace reaches the end of the data.
        if (per > 1 && i % per != 0 && i != n - 1) continue;
        const double ti = t(i);
        const double compared = Compared(ti);
        if (compared < tLeft) continue;
        if (per == 1) {
            const int32_t next = Next(i, n);
            if (funcLog)
                MapPoint(0, 0, ti, values[i], 0, 0, &h, &v, true, rec);
            else
                MapPoint(t(i - 1), values[i - 1], ti, values[i], t(next), values[next], &h, &v, true, rec);
            h = S16(h - penHalf);
            v = S16(v - penHalf);
            AwayFrom(&h, &v, r);
            if (pending) {
                MoveTo(h, v);
                pending = false;
            } else if (style == 0) {
                MacLineTo(h, v);
            } else {
                MacLineTo(h, lastV);
                MacLineTo(h, v);
            }
            lastV = v;
        } else {
            int16_t hMin, vMin, hMax, vMax;
            RealWorldToScreen(0, 0, ti, runMin, 0, 0, &hMin, &vMin, rec);
            RealWorldToScreen(0, 0, ti, runMax, 0, 0, &hMax, &vMax, rec);
            vMin = S16(vMin - penHalf);
            vMax = S16(vMax - penHalf);
            // Just the column is moved off the edges; the stroke keeps its true ends, so the
            // adjusted height is dropped.
            int16_t column = hMin, ignored = vMin;
            AwayFrom(&column, &ignored, r);
            MoveTo(column, vMin);
            MacLineTo(column, vMax);
            // The next run starts from this value, so neighbouring strokes overlap in height. If 4
            // was drawn last and 7 and 5 follow with per = 2, the next stroke spans 4 to 7.
            runMax = runMin = values[i];
        }
        // Tested after drawing, so the line runs on to the first point beyond tRight and does not
        // end short of the edge.
        if (compared > tRight) break;
    }
}

void OGPLinearPlot::DrawPlotSymbols(int32_t n, const double* xs, const double* ys, OGPRecord* rec) {
    if (n < 1) return;
    TraceGroup group(n);
    SetUp(rec);
    const Rect& r = rec->plotRect;
    for (int32_t i = 0; i < n; ++i) {
        group.Step();
        int16_t h, v;
        const int32_t next = n > 1 ? Next(i, n) : 0;
        if (i == 0)
            MapFirstPoint(0, 0, xs[0], ys[0], xs[next], ys[next], &h, &v, false, rec);
        else
            MapPoint(xs[i - 1], ys[i - 1], xs[i], ys[i], xs[next], ys[next], &h, &v, false, rec);
        // MacPtInRect leaves out the right and bottom edges; one pixel back, a point at the axis
        // maximum still gets its symbol.
        if (h == r.right) --h;
        if (v == r.bottom) --v;
        if (isItNan(xs[i]) || isItNan(ys[i])) continue;
        if (!MacPtInRect(Point{v, h}, &r)) continue;
        MoveTo(h, v);
        DrawSymbol(symbolSize, symbol, penHeight, penWidth, 'q');
    }
}

void OGPLinearPlot::DrawPlotTimeSymbols(int32_t n, const double* values, int32_t start, double dt, double t0,
                                        double tLeft, double tRight, OGPRecord* rec, uint8_t isFunction) {
    if (n < 1) return;
    TraceGroup group(n);
    SetUp(rec);
    const Rect& r = rec->plotRect;
    const int32_t per = TimeDecimation(rec, dt);
    const bool funcLog = FunctionOnLogX(isFunction);
    auto t = [&](int32_t k) { return TimeOf(k, start, dt, t0, isFunction); };
    if (Compared(t(0)) > tRight) return;
    auto mark = [&](int16_t h, int16_t v, double value) {
        if (isItNanD(value) || !MacPtInRect(Point{v, h}, &r)) return;
        MoveTo(h, v);
        DrawSymbol(symbolSize, symbol, penHeight, penWidth, 'q');
    };
    int16_t h, v;
    MapFirstPoint(0, 0, t(0), values[0], funcLog ? 0.0 : t(1), funcLog ? 0.0 : (n > 1 ? values[1] : values[0]), &h,
                  &v, true, rec);
    if (h == r.right) h = S16(h - 3);
    if (v == r.bottom) --v;
    mark(h, v, values[0]);
    for (int32_t i = 1; i < n; ++i) {
        group.Step();
        const double ti = t(i);
        const double compared = Compared(ti);
        if (compared < tLeft) continue;
        // Thinning changes the mapping here, not the number of symbols: with several points a
        // pixel, each point is still marked, but through RealWorldToScreen, without its
        // neighbours.
        if (per == 1) {
            const int32_t next = Next(i, n);
            if (funcLog)
                MapPoint(0, 0, ti, values[i], 0, 0, &h, &v, true, rec);
            else
                MapPoint(t(i - 1), values[i - 1], ti, values[i], t(next), values[next], &h, &v, true, rec);
            if (h == r.right) h = S16(h - 3);
        } else {
            RealWorldToScreen(0, 0, ti, values[i], 0, 0, &h, &v, rec);
            if (h == r.right) --h;
        }
        if (v == r.bottom) --v;
        mark(h, v, values[i]);
        if (compared >= tRight) break;
    }
}

// Draws the letter if it is at least 50 pixels, across plus down, from the last one drawn. After a
// letter at (100, 100), a point at (130, 115) is skipped with 45 and one at (130, 120) drawn with
// 50. The caller keeps lastH and lastV, so the spacing can go on over several calls; -1 means no
// letter yet and lets the first point through.
void OGPLinearPlot::DrawCharsAt(int32_t signal, int16_t h, int16_t v, bool first, const Rect& area, int16_t* lastH,
                                int16_t* lastV, int16_t charWidth, int16_t ascent) {
    if (signal >= 0 && signal <= 4) h = S16(h + 4 * signal);
    if (h == area.right) --h;
    if (v == area.bottom) --v;
    if (!MacPtInRect(Point{v, h}, &area)) return;
    const int distance = std::abs(h - *lastH) + std::abs(v - *lastV);
    const bool none = *lastH == -1 || *lastV == -1;
    if (!(first && none) && distance < 50) return;
    MoveTo(S16(h - charWidth / 2), S16(v + ascent / 2));
    DrawChar(static_cast<unsigned char>(plotChar));
    *lastH = h;
    *lastV = v;
}

void OGPLinearPlot::DrawPlotChars(int32_t signal, int32_t n, const double* xs, const double* ys, int16_t* lastH,
                                  int16_t* lastV, OGPRecord* rec) {
    if (n < 1) return;
    TraceGroup group(n);
    SetUp(rec);
    Rect area = rec->plotRect;
    // Letters are allowed up to ten pixels below the plot rectangle.
    area.bottom = S16(area.bottom + 10);
    fixFont(1);
    TextFont(charFont);
    TextSize(charSize);
    // CharWidth and GetFontInfo measure the port's current font, so font and size must be set
    // before.
    const int16_t width = CharWidth(static_cast<unsigned char>(plotChar));
    FontInfo info;
    GetFontInfo(&info);
    for (int32_t i = 0; i < n; ++i) {
        group.Step();
        int16_t h, v;
        const int32_t next = n > 1 ? Next(i, n) : 0;
        if (i == 0)
            MapFirstPoint(0, 0, xs[0], ys[0], xs[next], ys[next], &h, &v, false, rec);
        else
            MapPoint(xs[i - 1], ys[i - 1], xs[i], ys[i], xs[next], ys[next], &h, &v, false, rec);
        if (isItNan(xs[i]) || isItNan(ys[i])) continue;
        DrawCharsAt(signal, h, v, i == 0, area, lastH, lastV, width, info.ascent);
    }
}

void OGPLinearPlot::DrawPlotTimeChars(int32_t signal, int32_t n, const double* values, int32_t start, double dt,
                                      double t0, double tLeft, double tRight, int16_t* lastH, int16_t* lastV,
                                      OGPRecord* rec, uint8_t isFunction) {
    if (n < 1) return;
    TraceGroup group(n);
    SetUp(rec);
    Rect area = rec->plotRect;
    area.bottom = S16(area.bottom + 10);
    fixFont(1);
    TextFont(charFont);
    TextSize(charSize);
    const int16_t width = CharWidth(static_cast<unsigned char>(plotChar));
    FontInfo info;
    GetFontInfo(&info);
    const bool funcLog = FunctionOnLogX(isFunction);
    auto t = [&](int32_t k) { return TimeOf(k, start, dt, t0, isFunction); };
    if (Compared(t(0)) > tRight) return;
    for (int32_t i = 0; i < n; ++i) {
        group.Step();
        const double ti = t(i);
        const double compared = Compared(ti);
        // The first point is exempt because its MapFirstPoint call computes the factors that later
        // points need.
        if (i > 0 && compared < tLeft) continue;
        int16_t h, v;
        const int32_t next = n > 1 ? Next(i, n) : 0;
        if (i == 0)
            MapFirstPoint(0, 0, ti, values[0], funcLog ? 0.0 : t(next), funcLog ? 0.0 : values[next], &h, &v, true,
                          rec);
        else if (funcLog)
            MapPoint(0, 0, ti, values[i], 0, 0, &h, &v, true, rec);
        else
            MapPoint(t(i - 1), values[i - 1], ti, values[i], t(next), values[next], &h, &v, true, rec);
        if (!isItNanD(values[i])) DrawCharsAt(signal, h, v, i == 0, area, lastH, lastV, width, info.ascent);
        if (compared >= tRight) break;
    }
}

void OGPLinearPlot::DrawPlotErrorBars(int32_t n, const double* values, const double* halfHeights, int32_t start,
                                      double dt, double t0, double tLeft, double tRight, OGPRecord* rec) {
    if (n < 1) return;
    TraceGroup group(n);
    SetUp(rec);
    Rect area = rec->plotRect;
    // Lets a bar on the right edge, or just past it, still be drawn.
    area.right = S16(area.right + 2);
    auto t = [&](int32_t k) { return (start + k) * dt + t0; };
    for (int32_t i = 0; i < n; ++i) {
        group.Step();
        const double ti = t(i);
        const double compared = Compared(ti);
        int16_t h, v;
        const int32_t next = n > 1 ? Next(i, n) : 0;
        if (i == 0) {
            MapFirstPoint(0, 0, ti, values[0], t(next), values[next], &h, &v, false, rec);
        } else {
            if (compared < tLeft) continue;
            MapPoint(t(i - 1), values[i - 1], ti, values[i], t(next), values[next], &h, &v, false, rec);
        }
        if (h == area.right) --h;
        if (v == area.bottom) --v;
        if (!isItNanD(values[i]) && MacPtInRect(Point{v, h}, &area)) {
            MoveTo(h, v);
            const double half = halfHeights[i];
            // The half height goes to DrawSymbol as the symbol size, so it must already be in
            // pixels. It is limited to 16 bits before truncation, 12.9 becomes 12, and a missing
            // one gives 0. The object's symbolSize keeps the last bar's value afterwards.
            symbolSize = isItNanD(half) ? 0 : S16(PascTrunc(std::fmax(-32767.0, std::fmin(32767.0, half))));
            DrawSymbol(symbolSize, symbol, penHeight, penWidth, 'q');
        }
        if (compared > tRight) break;
    }
}
