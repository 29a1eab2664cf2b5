// plot/model/PlotAxes.cpp
// The three axes (X, Y1, Y2): installed by block code, adjusted and retimed, made
// logarithmic, scaled to the data by plot type; and the changes of plot type.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "blockcall/GlobalsRecord.h"
#include "blockcall/RuntimeErrorHook.h"
#include "model/blocktypes/RunFlags.h"
#include "plot/model/CGrafData.h"
#include "plot/model/PlotViews.h"
#include "shell/ErrorAlert.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/sound/Sound.h"

namespace {

// The most letters kept of a title or axis name; with its length byte such a name takes 33 bytes,
// and the record stores 40 for each field.
constexpr int32_t kAxisNameLength = 32;
constexpr int16_t kMsgLogNeedsPositive = 139;
// Searches for the lowest and highest value start at +1e308 and -1e308, so the first real value
// replaces both. A start value still in place afterwards means that no data was found.
constexpr double kSearchStart = 1e308;

// Null text gives an empty name. Longer text is shortened in the caller's own string before the
// copy, so that string must be writable: one of 50 letters comes back with length 32. Bytes of the
// field past the new name keep what they held.
void CutAndCopy(unsigned char* field, StringPtr text) {
    if (text == nullptr) {
        field[0] = 0;
        return;
    }
    if (text[0] > kAxisNameLength) text[0] = kAxisNameLength;
    std::memcpy(field, text, size_t{text[0]} + 1);
}

void Order(double& a, double& b) {
    if (a > b) std::swap(a, b);
}

// A width that the axis can show.
bool WidthOK(double lo, double hi) {
    // The order of the bounds does not matter here. Equal bounds give width 0 and are refused.
    const double w = std::fabs(hi - lo);
    return !(w < 1e-300 || w > 1e300);
}

}  // namespace

// Bad bounds are repaired here, not refused as in AdjustPlot. The unnamed integer argument is
// ignored, and the pattern and color that follow it are kept as those of Y2.
void CGrafData::InstallAxis(StringPtr newTitle, StringPtr x, Boolean xLog, double xMin, double xMax, StringPtr y1,
                            Boolean y1Log, double y1Min, double y1Max, StringPtr y2, Boolean y2Log, double y2Min,
                            double y2Max, int32_t, int32_t pattern, int32_t color) {
    CutAndCopy(title, newTitle);
    CutAndCopy(xName, x);
    CutAndCopy(y1Name, y1);
    CutAndCopy(y2Name, y2);
    // NaN is replaced first, because the result may make the two bounds equal: for X, NaN and 0
    // become 0 and 0, then 0 and 10. Any equal pair loses its value, so 5 and 5 on X also give 0
    // to 10, and on Y1 or Y2 they give 0 to 1.
    auto fix = [](double& lo, double& hi, double equalHi) {
        if (std::isnan(lo)) lo = 0.0;
        if (std::isnan(hi)) hi = 1.0;
        if (lo == hi) {
            lo = 0.0;
            hi = equalHi;
        }
    };
    fix(xMin, xMax, 10.0);
    fix(y1Min, y1Max, 1.0);
    fix(y2Min, y2Max, 1.0);
    OGPSetXRealWorldBounds(xMin, xMax, &axes);
    axes.xLog = xLog ? 1 : 0;
    OGPSetYRealWorldBounds(y1Min, y1Max, &axes);
    axes.yLog = y1Log ? 1 : 0;
    // The Y2 bounds and their set flag are written directly, where X and Y1 go through the OGP
    // calls.
    axes.y2Min = y2Min;
    axes.y2Max = y2Max;
    axes.y2Set = 1;
    axes.y2Log = y2Log ? 1 : 0;
    axesInstalled = 1;
    // The time range takes the X bounds as repaired above, so it has neither NaN nor equal ends
    // where the caller passed them.
    startTime = xMin;
    endTime = xMax;
    y2Pattern = static_cast<int16_t>(pattern);
    y2Color = static_cast<int16_t>(color);
    if (graphPane != nullptr) ThePlotViews().BuildAxes(graphPane, true);
}

// Every check comes before the first assignment, so a refused range leaves all axes as they were
// and answers false. Each pair may arrive reversed. Y2 is checked and stored only while it is in
// use; otherwise its arguments have no effect.
Boolean CGrafData::AdjustPlot(double x0, double x1, double a0, double a1, double b0, double b1) {
    Order(x0, x1);
    Order(a0, a1);
    Order(b0, b1);
    if (!WidthOK(x0, x1) || !WidthOK(a0, a1) || (axes.y2InUse && !WidthOK(b0, b1))) {
        SysBeep(1);
        return false;
    }
    // A logarithmic axis has no place for zero or below: with Y1 logarithmic, 0 to 10 is refused
    // and 0.1 to 10 is accepted.
    const bool badLog = (axes.xLog && (x0 <= 0 || x1 <= 0)) || (axes.yLog && (a0 <= 0 || a1 <= 0)) ||
                        (axes.y2InUse && axes.y2Log && (b0 <= 0 || b1 <= 0));
    if (badLog) {
        SysBeep(1);
        error(kMsgLogNeedsPositive, nullptr, false);
        // The axes still hold their old bounds at this point, so the redraw uses those.
        if (graphPane != nullptr) ThePlotViews().RefreshJustPlot(graphPane, false);
        return false;
    }
    OGPSetXRealWorldBounds(x0, x1, &axes);
    OGPSetYRealWorldBounds(a0, a1, &axes);
    if (axes.y2InUse) {
        axes.y2Min = b0;
        axes.y2Max = b1;
        axes.y2Set = 1;
    }
    if (plotWindow != nullptr && graphPane != nullptr) {
        ThePlotViews().MarkPictureStale(graphPane);
        ThePlotViews().RefreshJustPlot(graphPane, false);
    }
    // Only the graph pane is passed on; the retime methods make a second call that includes the
    // data table.
    changePlots(graphPane, nullptr, false);
    return true;
}

// Fits the plot to a new time range. With gSimulation set the sample times are taken over too;
// otherwise only the axis moves and the plot keeps its own start, end and step.
void CGrafData::retimeAxis() {
    if (gSimulation) {
        // NUMSTEPS counts points, so there is one interval fewer: 0 to 10 with 101 points gives 10
        // / 100 = 0.1.
        timeStep = (globals.ENDTIME - globals.STARTTIME) / (globals.NUMSTEPS - 1);
        startTime = globals.STARTTIME;
        endTime = globals.ENDTIME;
    }
    // The X axis of a bar plot counts bars, not time, and leaves one unit free on each side: bars
    // 1 to 5 give 0 to 6. The Y bounds are passed back unchanged in both cases.
    if (plotType == kBarPlot)
        AdjustPlot(firstBar - 1.0, lastBar + 1.0, axes.yMin, axes.yMax, axes.y2Min, axes.y2Max);
    else
        AdjustPlot(globals.STARTTIME, globals.ENDTIME, axes.yMin, axes.yMax, axes.y2Min, axes.y2Max);
    // The answer of AdjustPlot is not looked at, so the pane returns to page 1 and is redrawn even
    // when the range was refused.
    if (plotWindow != nullptr && graphPane != nullptr) {
        PlotViews& views = ThePlotViews();
        if (views.Page(graphPane) != 1) views.ChangePage(graphPane, 1);
        views.MarkPictureStale(graphPane);
        views.RefreshJustPlot(graphPane, false);
    }
    // The tallest bar starts over. Until it is raised, doAutoscaleY gives a bar plot 0 to 1 + 1.0
    // = 2.
    if (plotType == kBarPlot) largestBar = 1.0;
    changePlots(graphPane, dataTable, false);
}

// Like retimeAxis, but a point is taken every n steps, so the spacing is a multiple of DELTATIME:
// n = 5 with 0.01 gives 0.05. Bar plots get no range of their own here.
void CGrafData::retimeAxisNStep(int32_t n) {
    if (gSimulation) {
        timeStep = n * globals.DELTATIME;
        startTime = globals.STARTTIME;
        endTime = globals.ENDTIME;
    }
    AdjustPlot(globals.STARTTIME, globals.ENDTIME, axes.yMin, axes.yMax, axes.y2Min, axes.y2Max);
    if (plotWindow != nullptr && graphPane != nullptr) {
        PlotViews& views = ThePlotViews();
        if (views.Page(graphPane) != 1) views.ChangePage(graphPane, 1);
        views.MarkPictureStale(graphPane);
        views.RefreshJustPlot(graphPane, false);
    }
    changePlots(graphPane, dataTable, false);
}

// Slides the X bounds without redrawing; the caller has to refresh the plot. The window is
// stripLength steps wide, for example 100 steps of 0.1 make 10 units of time.
void CGrafData::stripMove() {
    const double dt = globals.DELTATIME;
    // The time is cut down to a whole number of steps. The small addition keeps a quotient just
    // under a whole number from losing a step: 0.3 / 0.1 comes out slightly below 3, becomes about
    // 3.025 and is cut to 3, not 2.
    const double t = std::trunc(globals.CURRENTTIME / dt + dt * 0.25) * dt;
    if (gSimulation)
        OGPSetXRealWorldBounds(t - stripLength * timeStep, t, &axes);
    else
        OGPSetXRealWorldBounds(globals.ENDTIME - stripLength * dt, globals.ENDTIME, &axes);
}

// Finds a low and high X by plot type, then stores them only if they differ from the present
// bounds; the answer tells whether they were stored. A plot with only function signals is left
// alone, since those have no points of their own to fit.
Boolean CGrafData::doAutoscaleX() {
    bool anyData = false;
    for (int32_t n = 0; n < signalCount; ++n)
        if (!Signal(n)->function) anyData = true;
    if (!anyData) return false;
    // The scan of X signals below leaves its results in axes.xMin and axes.xMax, so the present
    // bounds must be kept aside for the comparison and for putting back.
    const double savedMin = axes.xMin, savedMax = axes.xMax;
    double lo = kSearchStart, hi = -kSearchStart;
    switch (plotType) {
    case kTimeLine:
        if (startTime == endTime || timeStep == 0.0 || std::isnan(timeStep)) return false;
        lo = startTime;
        // At least one step is shown even if no signal has points yet. The longest visible signal
        // then sets the end: from 0 with step 0.1, 101 points reach 100 * 0.1 = 10.
        hi = startTime + timeStep;
        for (int32_t n = 0; n < signalCount; ++n) {
            const PlotSignalRec* s = Signal(n);
            if (!s->function && s->state != kSignalHidden)
                hi = std::max(hi, startTime + (s->pointCount - 1) * timeStep);
        }
        break;
    case kXYLine:
    case kWorm:
        // Signals come in pairs with X at the even index, so only 0, 2, 4 and so on are scanned
        // here; doAutoscaleY takes the odd ones.
        for (int32_t n = 0; n < signalCount; n += 2) {
            const PlotSignalRec* s = Signal(n);
            if (s->state == kSignalHidden || s->pointCount < 1 || s->function) continue;
            // The count is held to the room of the signal, so that no more points are asked for
            // than its array holds.
            const int32_t count = std::min(s->pointCount, Room(n));
            Boolean dispose;
            const double* p = GetPtr(n, 0, count, &dispose);
            if (p == nullptr || count < 1) continue;
            HLock(signals);
            OGPComputeXRealWorldBounds(count, p, &axes);
            HUnlock(signals);
            // A NaN bound is left out, as it would tell nothing about the range.
            if (!std::isnan(axes.xMin)) lo = std::min(lo, axes.xMin);
            if (!std::isnan(axes.xMax)) hi = std::max(hi, axes.xMax);
        }
        break;
    case kErrorBars:
        if (startTime == endTime || timeStep == 0.0 || std::isnan(timeStep)) return false;
        lo = startTime;
        hi = endTime;
        break;
    case kStripChart: {
        // The same rounding as in stripMove, but in units of timeStep, not DELTATIME.
        const double t = std::trunc(globals.CURRENTTIME / timeStep + timeStep * 0.25) * timeStep;
        if (gSimulation) {
            hi = t;
            lo = t - stripLength * timeStep;
        } else {
            hi = endTime;
            lo = endTime - stripLength * timeStep;
        }
        break;
    }
    case kBarPlot:
        // One unit of margin is added on each side only if the bars span more than 1. Bars 1 to 5
        // give 0 to 6, while bars 1 to 2 stay 1 to 2.
        lo = firstBar >= 1.0 && lastBar - firstBar > 1.0 ? firstBar - 1.0 : firstBar;
        hi = lastBar >= 2.0 && lastBar - firstBar > 1.0 ? lastBar + 1.0 : lastBar;
        break;
    default:
        break;
    }
    // A range with equal ends is never taken, and one equal to the present bounds needs no redraw.
    bool changed = (lo != savedMin || hi != savedMax) && lo != hi;
    // A start value left in place means that no visible signal gave a bound.
    if (lo == kSearchStart || hi == -kSearchStart) changed = false;
    // A logarithmic axis cannot reach zero, so data from 0 to 10 is shown from 1e-5 to 10.
    if (axes.xLog) {
        if (hi <= 0) hi = 1e-4;
        if (lo <= 0) lo = 1e-5;
    }
    if (changed) {
        OGPSetXRealWorldBounds(lo, hi, &axes);
        if (plotWindow != nullptr && graphPane != nullptr) ThePlotViews().RefreshJustPlot(graphPane, false);
        changePlots(graphPane, dataTable, false);
    } else {
        // The scan may have overwritten the bounds with those of its last signal, so the old ones
        // go back.
        axes.xMin = savedMin;
        axes.xMax = savedMax;
    }
    return changed;
}

// Collects separate ranges for Y1 and Y2 in one pass, each signal going to the axis it is drawn
// on, then stores those that changed. True means that at least one axis changed.
Boolean CGrafData::doAutoscaleY() {
    if (signalCount == 0) return false;
    // Signals of both axes are measured through axes.yMin and axes.yMax, so the bounds of Y1 have
    // to be saved even if only Y2 signals are scanned.
    const double saved1Min = axes.yMin, saved1Max = axes.yMax;
    double lo1 = kSearchStart, hi1 = -kSearchStart, lo2 = kSearchStart, hi2 = -kSearchStart;
    // Merges one signal's range into that of its axis; a NaN end is ignored and the other end
    // still counts.
    auto take = [&](bool onY2, double lo, double hi) {
        double& l = onY2 ? lo2 : lo1;
        double& h = onY2 ? hi2 : hi1;
        if (!std::isnan(lo)) l = std::min(l, lo);
        if (!std::isnan(hi)) h = std::max(h, hi);
    };
    // Scans `count` points of signal n from `first` through the Y fields of the record.
    auto scan = [&](int32_t n, int32_t first, int32_t count, bool onY2) {
        if (count < 1) return;
        Boolean dispose;
        const double* p = GetPtr(n, first, count, &dispose);
        if (p == nullptr) return;
        HLock(signals);
        OGPComputeYRealWorldBounds(count, p, &axes);
        HUnlock(signals);
        take(onY2, axes.yMin, axes.yMax);
    };
    switch (plotType) {
    case kTimeLine:
    case kStripChart:
        for (int32_t n = 0; n < signalCount; ++n) {
            const PlotSignalRec* s = Signal(n);
            if (s->state == kSignalHidden || s->pointCount < 1) continue;
            // These limits stand for a function signal: samples 0 to 100, which is 101 points. A
            // data signal replaces both below.
            int32_t first = 0, last = 100;
            if (!s->function) {
                const int32_t count = std::min(s->pointCount, Room(n));
                if (count < 1) continue;
                auto index = [&](double x) -> int32_t {
                    if (x <= startTime) return 0;
                    if (x >= endTime) return count - 1;
                    return static_cast<int32_t>(std::trunc(x / timeStep + 0.5));
                };
                first = std::max(index(axes.xMin), 0);
                // A start past the stored points falls back to the last point on a time line. A
                // strip chart wraps it instead: with stripLength 100, index 150 becomes 50.
                if (first >= count) first = plotType == kTimeLine ? count - 1 : first % stripLength;
                last = std::clamp(index(axes.xMax), 0, count - 1);
                last = std::max(last, first);
                // This limit comes last, so the end cannot pass the stored points. If a wrapped
                // start of 50 meets only 30 points, the end is 29, the count is negative and the
                // scan returns at once.
                last = std::min(last, count - 1);
            }
            scan(n, first, last - first + 1, s->onY2 != 0);
        }
        break;
    case kXYLine:
    case kWorm:
        // Y sits at the odd index of each pair, but the choice of axis is read from its X partner.
        for (int32_t n = 1; n < signalCount; n += 2) {
            const PlotSignalRec* s = Signal(n);
            if (s->state == kSignalHidden || s->pointCount < 1) continue;
            scan(n, 0, s->function ? kFunctionSamples : std::min(s->pointCount, Room(n)), Signal(n - 1)->onY2 != 0);
        }
        break;
    case kErrorBars: {
        double lo = kSearchStart, hi = -kSearchStart;
        // Signals are taken in groups of four, with the centre value in the first and the
        // deviation in the fourth; an incomplete last group is passed over. A centre of 5 with
        // deviation 0.5 covers 4.5 to 5.5.
        for (int32_t g = 0; g + 3 < signalCount; g += 4) {
            const PlotSignalRec* s = Signal(g);
            if (s->state == kSignalHidden || s->pointCount < 1) continue;
            const int32_t count = std::min(s->pointCount, std::min(Room(g), Room(g + 3)));
            for (int32_t j = 0; j < count; ++j) {
                const double m = GetPt(g, j), d = GetPt(g + 3, j);
                // A point with no centre is skipped. A NaN deviation needs no test, because max
                // and min then keep their first argument.
                if (std::isnan(m)) continue;
                hi = std::max(hi, m + d);
                lo = std::min(lo, m - d);
            }
            take(Signal(g)->onY2 != 0, lo, hi);
        }
        break;
    }
    case kBarPlot:
        // Bars stand on zero and get one unit of headroom: a tallest bar of 7 gives 0 to 8. Y2,
        // when in use, gets the same range.
        lo1 = 0.0;
        hi1 = 1.0 + largestBar;
        if (axes.y2InUse) {
            lo2 = lo1;
            hi2 = hi1;
        }
        break;
    default:
        break;
    }
    auto found = [](double lo, double hi) { return lo != kSearchStart && hi != -kSearchStart; };
    bool y1Changed = found(lo1, hi1) && (lo1 != saved1Min || hi1 != saved1Max);
    bool y2Changed = axes.y2InUse && found(lo2, hi2) && (lo2 != axes.y2Min || hi2 != axes.y2Max);
    // Equal bounds are widened by 1 % of the value (0.01 about zero). A negative value
    // would come out reversed; the pair is put in order like every other axis range.
    auto widen = [](double& lo, double& hi, bool& changed) {
        if (lo != hi) return;
        const double v = lo;
        if (v == 0.0) {
            lo = -0.01;
            hi = 0.01;
        } else {
            lo = v - 0.01 * v;
            hi = v + 0.01 * v;
            Order(lo, hi);
        }
        changed = true;
    };
    // A search that found nothing still has 1e308 and -1e308, which differ, so it is not widened.
    // A constant signal of 5 becomes 4.95 to 5.05 and counts as a change each time.
    widen(lo1, hi1, y1Changed);
    if (axes.y2InUse) widen(lo2, hi2, y2Changed);
    if (y1Changed) {
        OGPSetYRealWorldBounds(lo1, hi1, &axes);
        if (plotWindow != nullptr && graphPane != nullptr) ThePlotViews().RefreshJustPlot(graphPane, false);
        changePlots(graphPane, dataTable, false);
    } else {
        // Y1 keeps its bounds, which the scan may have overwritten.
        axes.yMin = saved1Min;
        axes.yMax = saved1Max;
    }
    if (axes.y2InUse && y2Changed) {
        axes.y2Min = lo2;
        axes.y2Max = hi2;
    }
    return y1Changed || y2Changed;
}

// The power of ten at or below v: 250 gives 100, 0.03 gives 0.01 and 1 gives 1. Zero answers 1e-6.
// A negative value fits no power and ends at 1e-300; a value of 1e300 or more gives 1e300.
double CGrafData::OrderOfTenLo(double v) {
    if (v == 0.0) return 1e-6;
    const bool up = v > 1.0;
    for (int k = 0; k < 300; ++k) {
        const double p = std::pow(10.0, up ? k : -k);
        if (p <= v && v < 10.0 * p) return p;
    }
    return up ? 1e300 : 1e-300;
}

// The next power of ten above v: 250 gives 1000. An exact power also moves up, so 100 gives 1000.
double CGrafData::OrderOfTenHi(double v) {
    const double lo = OrderOfTenLo(v);
    // 1e-6 for zero, and the bounds when no power fitted, are the same for both.
    if (v == 0.0 || lo == 1e300 || lo == 1e-300) return lo;
    return 10.0 * lo;
}

// Only an end that is zero or below is replaced, with the high end settled first because the low
// end may be derived from it. The low end becomes the time of the second sample if that is
// positive, else a thousandth of the high end: 10 gives 0.01.
void CGrafData::LogX(double min, double max) {
    axes.xLog = 1;
    if (max <= 0) {
        max = 0.1;
        axes.xMax = max;
    }
    if (min <= 0) axes.xMin = startTime + timeStep > 0 ? startTime + timeStep : max * 0.001;
}

// A low end at or below zero becomes a tenth of the high end: -5 to 100 turns into 10 to 100.
// Equal positive ends are spread over one decade, so 7 and 7 become 7 to 70.
void CGrafData::LogY1(double min, double max) {
    axes.yLog = 1;
    if (max <= 0) {
        max = 0.001;
        axes.yMax = max;
    }
    if (min <= 0) axes.yMin = max * 0.1;
    if (min == max) axes.yMax = 10.0 * axes.yMin;
}

// The rules of LogY1, applied to the bounds of Y2.
void CGrafData::LogY2(double min, double max) {
    axes.y2Log = 1;
    if (max <= 0) {
        max = 0.001;
        axes.y2Max = max;
    }
    if (min <= 0) axes.y2Min = max * 0.1;
    if (min == max) axes.y2Max = 10.0 * axes.y2Min;
}

// Axis 0 X, 1 Y1, 2 Y2 to logarithmic or linear; answers whether it switched.
Boolean CGrafData::ChangeLogAxis(int which, Boolean toLog) {
    // The reference lets one test and one reset serve all three axes. Going back to linear keeps
    // the bounds; going logarithmic may have to replace those that are not positive.
    uint8_t& flag = which == 0 ? axes.xLog : which == 1 ? axes.yLog : axes.y2Log;
    if ((flag != 0) == (toLog != 0)) return false;
    if (!toLog) {
        flag = 0;
        return true;
    }
    switch (which) {
    case 0: LogX(axes.xMin, axes.xMax); break;
    case 1: LogY1(axes.yMin, axes.yMax); break;
    default: LogY2(axes.y2Min, axes.y2Max); break;
    }
    return true;
}

// Modes 1 to 3 toggle one axis, while 5 to 9 set all three and leave alone those already right.
// Other modes change no axis but still end in changePlots. A bar plot is left untouched.
void CGrafData::ChangeLog(int32_t mode) {
    if (plotType == kBarPlot) return;
    // Modes 5 to 9: the wanted state of X, Y1 and Y2 (1 logarithmic).
    static constexpr uint8_t kModes[5][3] = {{0, 0, 0}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    bool changed = false;
    if (mode >= 1 && mode <= 3) {
        const int which = mode - 1;
        const uint8_t now = which == 0 ? axes.xLog : which == 1 ? axes.yLog : axes.y2Log;
        ChangeLogAxis(which, now == 0);
        changed = true;
    } else if (mode >= 5 && mode <= 9) {
        // The row is mode - 5: mode 7 picks {1, 0, 1}, so X and Y2 become logarithmic and Y1
        // linear.
        for (int which = 0; which < 3; ++which)
            if (ChangeLogAxis(which, kModes[mode - 5][which])) changed = true;
    }
    if (changed) {
        BuildAxes(true);
        // Functions are filled again only after BuildAxes, with their sampled range cleared first;
        // the points of data signals stay as they are.
        for (int32_t n = 0; n < signalCount; ++n) {
            PlotSignalRec* s = Signal(n);
            if (!s->function) continue;
            s->sampledXMin = s->sampledXMax = 0.0;
            fillFunction(n);
        }
        if (plotWindow != nullptr && graphPane != nullptr) {
            ThePlotViews().MarkPictureStale(graphPane);
            ThePlotViews().RefreshJustPlot(graphPane, false);
            if (dataTable != nullptr) ThePlotViews().RefreshTable(dataTable);
        }
    }
    changePlots(graphPane, dataTable, false);
}

// The signals are checked before plotType is set, so a refused change raises a runtime error and
// leaves the plot as it was. The present type answers true at once, and a number outside the known
// types keeps the present one, also with true.
Boolean CGrafData::ChangePlotType(int32_t type) {
    if (type == plotType) return true;
    if (type < kTimeLine || type > kBarPlot) {
        changePlots(graphPane, dataTable, true);
        return true;
    }
    switch (type) {
    case kXYLine:
        if (signalCount % 2 != 0) {
            runtime::RaiseRuntimeError(kErrSignalsForType);
            return false;
        }
        // Each X needs exactly one Y, so the counts must agree within a pair but may differ
        // between pairs: 10, 10, 8, 8 passes.
        for (int32_t n = 0; n + 1 < signalCount; n += 2)
            if (Signal(n)->pointCount != Signal(n + 1)->pointCount) {
                runtime::RaiseRuntimeError(kErrPairCounts);
                return false;
            }
        break;
    case kErrorBars:
        if (signalCount % 4 != 0) {
            runtime::RaiseRuntimeError(kErrSignalsForType);
            return false;
        }
        break;
    case kWorm:
        if (signalCount % 2 != 0) {
            runtime::RaiseRuntimeError(kErrSignalsForType);
            return false;
        }
        // A worm shows at most stripLength points, so a longer signal refuses the type; a strip
        // chart shortens its signals below instead.
        for (int32_t n = 0; n < signalCount; ++n)
            if (Signal(n)->pointCount > stripLength) {
                runtime::RaiseRuntimeError(kErrPairCounts);
                return false;
            }
        break;
    default:
        break;
    }
    plotType = static_cast<int16_t>(type);
    BuildAxes(true);
    // Error bars use the full room of each signal, whatever its count was before.
    if (type == kErrorBars)
        for (int32_t n = 0; n < signalCount; ++n) Signal(n)->pointCount = Room(n);
    if (type == kStripChart) {
        for (int32_t n = 0; n < signalCount; ++n)
            Signal(n)->pointCount = std::min<int32_t>(Signal(n)->pointCount, stripLength);
        grid = 0;
    }
    if (plotWindow != nullptr && graphPane != nullptr) {
        ThePlotViews().MarkPictureStale(graphPane);
        ThePlotViews().RefreshJustPlot(graphPane, true);
        if (dataTable != nullptr) ThePlotViews().RefreshTable(dataTable);
    }
    changePlots(graphPane, dataTable, true);
    return true;
}

// The argument is ignored. If the change of type is refused, no signal is restyled.
void CGrafData::MakeScatter(int32_t) {
    if (!ChangePlotType(kXYLine)) return;
    for (int32_t u = 0; u < signalCount; ++u) {
        PlotSignalRec* s = Signal(u);
        // Both signals of a pair get the same character: 0 and 1 get '1', 2 and 3 get '2'. The
        // tenth pair runs past the digits to ':'.
        s->plotChar = static_cast<uint8_t>('1' + u / 2);
        if (u % 2 == 1) {
            const PlotSignalRec* x = Signal(u - 1);
            s->pattern = x->pattern;
            s->color = x->color;
            s->onY2 = x->onY2;
            s->width = x->width;
            s->symbol = x->symbol;
            s->state = x->state;
            s->style = x->style;
            std::memcpy(s->rgb, x->rgb, sizeof s->rgb);
        }
    }
}

// The old values are kept so that the axes are rescaled only when the count or an end of the bars
// has changed. Without a window the new values are just stored.
void CGrafData::barGraph(int32_t count, double first, double last) {
    const int16_t oldCount = barCount;
    const double oldFirst = firstBar, oldLast = lastBar;
    barCount = static_cast<int16_t>(count);
    firstBar = first;
    lastBar = last;
    if (plotWindow != nullptr) {
        if (plotType != kBarPlot && graphPane != nullptr) ThePlotViews().MakeBar(graphPane);
        if (barCount != oldCount || firstBar != oldFirst || lastBar != oldLast) {
            doAutoscaleX();
            doAutoscaleY();
        }
    }
    plotType = kBarPlot;
}

// A length outside 2 to 2001 is ignored without notice. A valid one empties the signals, except in
// an error-bar plot, whose counts are not reset here.
void CGrafData::numPoints(int32_t n) {
    if (n < 2 || n > 2001) return;
    stripLength = static_cast<int16_t>(n);
    if (plotType != kErrorBars)
        for (int32_t k = 0; k < signalCount; ++k) Signal(k)->pointCount = 0;
    if (plotWindow != nullptr) {
        if (graphPane != nullptr) ThePlotViews().RefreshJustPlot(graphPane, false);
        if (dataTable != nullptr) {
            ThePlotViews().RefreshBounds(dataTable);
            ThePlotViews().RefreshTable(dataTable);
        }
    }
    changePlots(graphPane, nullptr, false);
}
