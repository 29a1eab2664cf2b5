// plot/functions/PlotterFunctions.cpp
#include "plot/functions/PlotterFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "blockcall/ErrorContext.h"
#include "blockcall/GlobalsRecord.h"
#include "blockcall/RuntimeErrorHook.h"
#include "blockcall/Trampoline.h"
#include "framework/core/AppHooks.h"
#include "framework/core/CKorvanArray.h"
#include "machine/HostCall.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/worksheet/BlockCallChanges.h"
#include "model/worksheet/CWorkSht.h"
#include "plot/model/CGrafData.h"
#include "plot/model/PlotViews.h"
#include "shell/WindowUpdates.h"
#include "toolbox/memory/MasterPointers.h"
#include "toolbox/memory/Memory.h"

namespace plot {

namespace {

// Run-time errors of the plotter functions.
constexpr int16_t kErrXBounds = 3, kErrY1Bounds = 4, kErrY2Bounds = 5;
constexpr int16_t kErrFunctionBeforeAxes = 6, kErrArrayBeforeAxes = 7, kErrArrayNotReal = 8, kErrArrayOutside = 9;
constexpr int16_t kErrScatterBeforeAxes = 11;
constexpr int16_t kErrScatterNoAxes = 13, kErrScatterOdd = 14, kErrScatterSignal = 15;
constexpr int16_t kErrNoAxes = 17, kErrSignalRange = 18;
constexpr int16_t kErrGetAxisNoAxes = 20, kErrGetAxisNotReal = 21, kErrGetAxisSmall = 22;
constexpr int16_t kErrPlotNumber = 25, kErrPointCount = 33;
constexpr int16_t kErrStyle = 72, kErrFormat = 73, kErrFunctionOnScatter = 74;
constexpr int16_t kErrPlotType = 91, kErrBars = 92, kErrNoPlotter = 125;
// Characters of a signal's name, not counting the length byte, so a full name takes 39 bytes.
constexpr int32_t kSignalNameLength = 38;

// The callers return straight after it, so that nothing more is done to the plotter when the call
// does come back. Number 0 goes with a text made by the caller.
void Raise(int16_t number, const char* name = nullptr) { runtime::RaiseRuntimeError(number, name); }

// A plotter that must exist (error 125 otherwise).
CGrafData* Existing(int32_t plot, const char* name) {
    // checkPlot has already reported a number outside 0 to 3, so 125 is raised only for a valid
    // number and one mistake gives one error. The casts read the low 16 bits just as checkPlot
    // does; otherwise the two could disagree about which numbers are valid.
    CGrafData* g = checkPlot(CurrentBlock(), plot, name, false);
    if (g == nullptr && static_cast<int16_t>(plot) >= 0 && static_cast<int16_t>(plot) <= 3) Raise(kErrNoPlotter);
    return g;
}

// A plotter whose axes are installed; error `number` otherwise.
CGrafData* WithAxes(int32_t plot, const char* name, int16_t number) {
    // A missing plotter and one without axes give the same error, `number`. Only a plot number out
    // of range is left to the report checkPlot has made.
    CGrafData* g = checkPlot(CurrentBlock(), plot, name, false);
    if (g == nullptr && !(static_cast<int16_t>(plot) >= 0 && static_cast<int16_t>(plot) <= 3)) return nullptr;
    if (g == nullptr || !g->axesInstalled) {
        Raise(number);
        return nullptr;
    }
    return g;
}

// A plotter that may be absent: those functions then do nothing.
CGrafData* IfAny(int32_t plot, const char* name) { return checkPlot(CurrentBlock(), plot, name, false); }

// Block code plots a point or two every step, so the plotter that a block's plot number
// names is looked up once and kept, by the block's context and plot number, until a
// plotter is made or disposed, a block placed or disposed, or a handle moved (a block's
// context among them). Only a plotter the slow path would find is kept; what may
// change within a run (the axes, the signals, the plot type) is still checked per point.
struct ResolvedPlotter {
    // The value of PlotterEpoch when the entry was filled; 0 marks an empty entry.
    uint64_t epoch;
    uint32_t context;
    int16_t plot;
    // Kept so that Resolved can look at the block's slot again without finding the block anew.
    CBlock* block;
    CGrafData* plotter;
};
constexpr uint32_t kResolvedPlotters = 64;
ResolvedPlotter sResolved[kResolvedPlotters];

uint64_t PlotterEpoch() {
    // Each counter only grows, so the sum changes whenever one does; 1 more so that it is
    // never the 0 of an entry not worked out.
    return gPlotterChanges + gMasterPointerChanges + gBlockCallChanges + 1;
}

// Looks the plotter up as the checking path does and keeps it in `r`.
[[gnu::noinline]] CGrafData* ResolveAnew(ResolvedPlotter& r, uint64_t epoch, uint32_t context, int16_t number) {
    // The entry is emptied before the lookup, so a failed one leaves the epoch at 0. That matches
    // no later call, and the next point looks again instead of trusting what was there before.
    r = ResolvedPlotter{};
    CBlock* block = CurrentBlock();
    if (block == nullptr) return nullptr;
    CObject* p = block->plotters[number];
    if (!member(p, CGrafData)) return nullptr;
    r = ResolvedPlotter{epoch, context, number, block, static_cast<CGrafData*>(p)};
    return r.plotter;
}

// The plotter `plot` of the block whose code runs, when there is one; null sends the
// caller down the path that checks and reports.
[[gnu::always_inline]] inline CGrafData* Resolved(int32_t plot) {
    // The low 16 bits decide, as in checkPlot, so both paths name the same plotter.
    const int16_t number = static_cast<int16_t>(plot);
    const uint32_t context = myEveryRa4;
    if (number < 0 || number > 3 || context == 0) return nullptr;
    // Each context and number has one entry it can use. The exclusive or puts the four plots of a
    // block in four different entries: context 0x1230 gives 0x123, which is 35 modulo 64, and
    // plots 0 to 3 use 35, 34, 33 and 32. Another block may land on the same entry; the comparison
    // below notices that and the entry is filled again.
    ResolvedPlotter& r = sResolved[((context >> 4) ^ static_cast<uint32_t>(number)) % kResolvedPlotters];
    const uint64_t epoch = PlotterEpoch();
    if (r.epoch != epoch || r.context != context || r.plot != number) return ResolveAnew(r, epoch, context, number);
    // The slot set anew without a plotter disposed (a block image read over it).
    if (r.block->plotters[number] != r.plotter) {
        // Only the pointers are compared, so the old plotter is not read through. With the epoch
        // cleared, the next call looks the slot up again, while this one takes the checking path.
        r.epoch = 0;
        return nullptr;
    }
    return r.plotter;
}

// Copies a string with a leading length byte, cut to fit: a text of 45 characters is stored as 39,
// with 39 in the first byte. The source is left as it was, and no terminator is written.
void CopyTitle(unsigned char* field, const unsigned char* text) {
    // The field holds 39 characters after its length byte.
    const uint8_t n = std::min<uint8_t>(text[0], 39);
    field[0] = n;
    std::memcpy(field + 1, text + 1, n);
}

// Axes count from 1 here, with X as 1, while GetTickCount takes 1 and 2 for the two Y axes. Null
// for another number lets the callers leave the name alone.
unsigned char* AxisName(CGrafData* g, int32_t axis) {
    switch (axis) {
    case 1: return g->xName;
    case 2: return g->y1Name;
    case 3: return g->y2Name;
    default: return nullptr;
    }
}

// The common body of both install functions. The scatter test comes before the axes test, so a
// scatter plotter without axes reports 74 and not 6.
void InstallFunctionAs(const char* name, int32_t plot, int32_t signal, PStr text, int32_t offset, int32_t kind,
                       int32_t onY2, int32_t pattern, int32_t color) {
    CGrafData* g = Existing(plot, name);
    if (g == nullptr || !checkSignal(signal, name)) return;
    if (g->isScatterPlot()) return Raise(kErrFunctionOnScatter);
    if (!g->axesInstalled) return Raise(kErrFunctionBeforeAxes);
    g->InstallFunction(signal, text, static_cast<int16_t>(kind), offset, onY2 != 0, pattern, color);
}

}  // namespace

// A null `name` makes a bad number fail silently. Only the low 16 bits of `plot` count, so 65537
// means plot 1.
CGrafData* checkPlot(CBlock* block, int32_t plot, const char* name, bool create) {
    const int16_t number = static_cast<int16_t>(plot);
    if (number < 0 || number > 3) {
        if (name != nullptr) {
            const std::string text = std::string("Invalid Plot Number at ") + name;
            Raise(0, text.c_str());
        }
        return nullptr;
    }
    if (block == nullptr) return nullptr;
    // A slot holding an object of another class gives null even when `create` is set, so that
    // object is not overwritten.
    if (CObject* p = block->plotters[number]) return member(p, CGrafData) ? static_cast<CGrafData*>(p) : nullptr;
    if (!create) return nullptr;
    CGrafData* g = new CGrafData;
    // The plotter is set up with its block and number before the slot points to it.
    g->IGrafData(gApplication, block, number);
    block->plotters[number] = g;
    return g;
}

bool checkSignal(int32_t signal, const char* name) {
    // Tests only the lower bound, on the low 16 bits: 65535 reads as -1 and is refused. The upper
    // bound depends on the plotter, so functions that need it compare with signalCount themselves.
    if (static_cast<int16_t>(signal) >= 0) return true;
    if (name != nullptr) {
        const std::string text = std::string("Invalid signal Number at ") + name;
        Raise(0, text.c_str());
    }
    return false;
}

void showPlot(int32_t plot, PStr title) {
    CGrafData* g = Existing(plot, "ShowPlot");
    if (g == nullptr) return;
    g->ShowPlot(title);
    // The new window draws itself now, so that the points plotted next land on its graph.
    DialogDeactivate();
}

void installAxis(int32_t plot, PStr title, PStr xName, int32_t xLog, double xMin, double xMax, PStr y1Name,
                 int32_t y1Log, double y1Min, double y1Max, PStr y2Name, int32_t y2Log, double y2Min, double y2Max,
                 int32_t y2Pattern, int32_t y2Color, int32_t unused) {
    // The one function here that asks for a missing plotter to be made. It is made before the
    // bounds are checked, so a call refused for its bounds can still leave a new plotter in the
    // slot.
    CGrafData* g = checkPlot(CurrentBlock(), plot, "InstallAxis", true);
    if (g == nullptr) return;
    // Bounds given backwards are accepted: 10 and 0 become 0 and 10. This has to come before the
    // checks and the call below, which take the lower bound first.
    auto order = [](double& lo, double& hi) {
        if (lo > hi) std::swap(lo, hi);   // a NaN compares false and stays
    };
    order(xMin, xMax);
    order(y1Min, y1Max);
    order(y2Min, y2Max);
    // Comparisons with a NaN are false: a NaN bound passes and InstallAxis replaces it.
    auto bad = [](int32_t log, double lo, double hi) {
        // An axis needs some length, and a logarithmic one needs both bounds above 0: 0 to 100 is
        // fine on a linear axis and refused on a logarithmic one. Only the low byte of the flag
        // counts, so 256 means linear.
        return lo == hi || ((log & 0xFF) != 0 && (lo <= 0 || hi <= 0));
    };
    if (bad(xLog, xMin, xMax)) return Raise(kErrXBounds);
    if (bad(y1Log, y1Min, y1Max)) return Raise(kErrY1Bounds);
    // A second Y axis given as 0 to 0 is let through, though equal bounds are refused on the other
    // axes and 0 is refused on a logarithmic one.
    if (!(y2Min == 0 && y2Max == 0) && bad(y2Log, y2Min, y2Max)) return Raise(kErrY2Bounds);
    // The last three arguments change order here: `unused` goes before the pattern and colour of
    // the second Y axis.
    g->InstallAxis(title, xName, (xLog & 0xFF) != 0, xMin, xMax, y1Name, (y1Log & 0xFF) != 0, y1Min, y1Max, y2Name,
                   (y2Log & 0xFF) != 0, y2Min, y2Max, unused, y2Pattern, y2Color);
}

void installFunction(int32_t plot, int32_t signal, PStr name, int32_t offset, int32_t kind, int32_t onY2,
                     int32_t pattern, int32_t color) {
    // Keeps the low 16 bits of the offset with their sign, so 40000 arrives as -25536. Offsets
    // that need more bits go through installV2Function.
    InstallFunctionAs("InstallFunction", plot, signal, name, static_cast<int16_t>(offset), kind, onY2, pattern, color);
}

void installV2Function(int32_t plot, int32_t signal, PStr name, int32_t offset, int32_t kind, int32_t onY2,
                       int32_t pattern, int32_t color) {
    // Passes the offset whole, which is its only difference from installFunction; errors carry the
    // same name.
    InstallFunctionAs("InstallFunction", plot, signal, name, offset, kind, onY2, pattern, color);
}

void installArray(int32_t plot, int32_t signal, PStr name, KORVAN_ARRAY_PARAMS(a), double start, double end,
                  int32_t count, int32_t onY2, int32_t pattern, int32_t color) {
    const runtime::ArrayArg array = KORVAN_ARRAY_ARG(a);
    CGrafData* g = Existing(plot, "InstallArray");
    if (g == nullptr || !checkSignal(signal, "InstallArray")) return;
    if (!g->axesInstalled) return Raise(kErrArrayBeforeAxes);
    if (!runtime::CheckArray(array, "InstallArray")) return;
    if (array.type != runtime::kTypeReal) return Raise(kErrArrayNotReal);
    // Where the data begin within the array's storage: a dynamic array's handle, or the
    // block's own data for an array among its static variables.
    CBlock* block = g->itsBlock;
    const uint8_t* storage = nullptr;
    int64_t storageSize = 0;
    // Number 0 stands for the block's static variables, which share one handle; another number has
    // a handle of its own.
    if (array.number != 0) {
        if (Handle h = block->DataHandle(array.number)) {
            storage = reinterpret_cast<const uint8_t*>(*h);
            storageSize = GetHandleSize(h);
        }
    } else if (Handle h = block->DataHandle(0)) {
        storage = reinterpret_cast<const uint8_t*>(*h);   // its end is the array's own
    }
    // The plotter is given offsets and not an address, because the memory behind a handle may
    // move. Data 16 bytes into the storage and 80 bytes long give 16 and 96. Without storage the
    // offset is -1 and the call ends with error 9.
    const int64_t offset = storage != nullptr ? static_cast<const uint8_t*>(array.data) - storage : -1;
    // The size is compared only for a dynamic array; for static variables storageSize is still 0
    // and would refuse nearly every array.
    if (offset < 0 || (array.number != 0 && offset > storageSize)) return Raise(kErrArrayOutside);
    g->InstallArray(signal, name, start, end, count, onY2 != 0, pattern, color, array.number,
                    static_cast<int32_t>(offset), static_cast<int32_t>(offset + array.byteSize));
}

namespace {

// plotNewPoint for a plotter not kept or a point it refuses: checked and reported. Out of
// line, so that the common call saves and restores nothing for it.
[[gnu::noinline, gnu::cold]] void PlotNewPointChecked(int32_t plot, int32_t signal, int32_t point, double value) {
    // Goes through the checks from the start, so the first one to fail decides the error: number,
    // plotter and axes, negative signal, then signal past the end. If they pass, the point is
    // plotted here, as happens when the kept entry had just been dropped.
    CGrafData* g = WithAxes(plot, "PlotNewPoint", kErrNoAxes);
    if (g == nullptr || !checkSignal(signal, "PlotNewPoint")) return;
    if (signal >= g->signalCount) return Raise(kErrSignalRange);
    g->PlotNewPoint(signal, point, value);
}

}  // namespace

void plotNewPoint(int32_t plot, int32_t signal, int32_t point, double value) {
    // The short path reports nothing. When a condition fails, the checked path repeats the work
    // and picks the error. The axes and the signal count are read for each point because they can
    // change while the plotter stays the same.
    if (CGrafData* g = Resolved(plot); g != nullptr && g->axesInstalled && signal >= 0 && signal < g->signalCount)
        [[likely]] return g->PlotNewPoint(signal, point, value);
    PlotNewPointChecked(plot, signal, point, value);
}

void plotNewBarPoint(int32_t plot, int32_t signal, int32_t point, double value) {
    // The same two paths as plotNewPoint, with the checked one written in place.
    if (CGrafData* g = Resolved(plot); g != nullptr && g->axesInstalled && signal >= 0 && signal < g->signalCount)
        return g->PlotNewBarPoint(signal, point, value);
    CGrafData* g = WithAxes(plot, "PlotNewBarPoint", kErrNoAxes);
    if (g == nullptr || !checkSignal(signal, "PlotNewBarPoint")) return;
    if (signal >= g->signalCount) return Raise(kErrSignalRange);
    g->PlotNewBarPoint(signal, point, value);
}

void pushPlotPic(int32_t plot) {
    CGrafData* g = IfAny(plot, "PushPlotPic");
    // Without an open window there is nothing to do, and that is no error.
    if (g != nullptr && g->plotWindow != nullptr) g->PushPlotPic();
}

void disposePlot(int32_t plot) {
    // Tests all 32 bits and has its own error, unlike the functions that go through checkPlot:
    // 65537 is refused here and not taken as plot 1.
    if (plot < 0 || plot > 3) return Raise(kErrPlotNumber);
    CBlock* block = CurrentBlock();
    if (block == nullptr) return;
    // A reference, so that the forgetting at the end works on the block's own slot and not on a
    // copy of the pointer.
    CObject*& slot = block->plotters[plot];
    if (!member(slot, CGrafData)) return;
    CGrafData* g = static_cast<CGrafData*>(slot);
    // Has to come before the plotter is forgotten, since it uses the plotter and its pane.
    g->disposePlots(g->graphPane);
    __ForgetObject(slot);
}

void removeSignal(int32_t plot, int32_t signal) {
    CGrafData* g = Existing(plot, "removeSignal");
    if (g == nullptr || !checkSignal(signal, "removeSignal")) return;
    g->removeSignal(signal);
}

void retimeAxis(int32_t plot) {
    if (CGrafData* g = Existing(plot, "retimeAxis")) g->retimeAxis();
}

void retimeAxisNStep(int32_t plot, int32_t steps) {
    if (CGrafData* g = Existing(plot, "retimeAxisNStep")) g->retimeAxisNStep(steps);
}

void getAxis(int32_t plot, KORVAN_ARRAY_PARAMS(a)) {
    const runtime::ArrayArg array = KORVAN_ARRAY_ARG(a);
    CGrafData* g = WithAxes(plot, "GetAxis", kErrGetAxisNoAxes);
    if (g == nullptr) return;
    if (!runtime::CheckArray(array, "GetAxis")) return;
    if (array.type != runtime::kTypeReal) return Raise(kErrGetAxisNotReal);
    // Nine values of 8 bytes need 72 bytes: 71 bytes divide to 8 and are refused, 72 to 79 give 9
    // and pass.
    if (array.Bytes() / 8 < 9) return Raise(kErrGetAxisSmall);
    double values[9];
    g->GetAxis(values);
    // Copied as bytes, so the array's data need not be aligned for doubles. Elements after the
    // ninth keep their values.
    std::memcpy(array.data, values, sizeof values);
}

double getSignalValue(int32_t plot, int32_t signal, double x) {
    CGrafData* g = Existing(plot, "getSignalValue");
    // A failed check gives 0.0, which a caller cannot tell from a signal that has the value 0.
    if (g == nullptr || !checkSignal(signal, "getSignalValue")) return 0.0;
    return g->GetSignalValue(signal, x);
}

void makeScatter(int32_t plot, int32_t unused) {
    CGrafData* g = Existing(plot, "MakeScatter");
    if (g == nullptr) return;
    if (!g->axesInstalled) return Raise(kErrScatterBeforeAxes);
    g->MakeScatter(unused);
}

void plotNewScatter(int32_t plot, int32_t signal, int32_t point, double x, double y) {
    // A scatter signal is named by an even number. An odd one fails this test and is reported by
    // the checked path below.
    if (CGrafData* g = Resolved(plot);
        g != nullptr && g->axesInstalled && signal % 2 == 0 && signal >= 0 && signal < g->signalCount)
        return g->PlotNewScatter(signal, point, x, y);
    CGrafData* g = WithAxes(plot, "PlotNewScatter", kErrScatterNoAxes);
    if (g == nullptr) return;
    // The remainder is tested before the range, and in C++ it keeps the sign: -1 leaves -1 and
    // reports 14 as odd, while -2 leaves 0 and reports 15 as out of range.
    if (signal % 2 != 0) return Raise(kErrScatterOdd);
    if (signal < 0 || signal >= g->signalCount) return Raise(kErrScatterSignal);
    g->PlotNewScatter(signal, point, x, y);
}

void plotSignalFormat(int32_t plot, int32_t signal, int32_t style, int32_t format) {
    CGrafData* g = Existing(plot, "PlotSignalFormat");
    if (g == nullptr || !checkSignal(signal, "PlotSignalFormat")) return;
    // The style is judged first, so a call with both values wrong reports 72.
    if (style < 0 || style > 2) return Raise(kErrStyle);
    if (format < 0 || format > 3) return Raise(kErrFormat);
    g->PlotSignalFormat(signal, style, format);
}

void mAutoScaleX(int32_t plot) {
    if (CGrafData* g = Existing(plot, "AutoScaleX")) g->AutoScaleX();
}

void mAutoScaleY(int32_t plot) {
    if (CGrafData* g = Existing(plot, "AutoScaleY")) g->AutoScaleY();
}

void ChangePlotType(int32_t plot, int32_t type) {
    CGrafData* g = Existing(plot, "changePlotType");
    if (g == nullptr) return;
    if (type < 0 || type > 6) return Raise(kErrPlotType);
    g->ChangePlotType(type);
}

void barGraph(int32_t plot, int32_t count, double low, double high) {
    CGrafData* g = Existing(plot, "barGraph");
    if (g == nullptr) return;
    // Two NaN-free bounds are compared; a NaN bound passes.
    const bool bothNumbers = !std::isnan(low) && !std::isnan(high);
    // Equal bounds are refused too, since the bars would have no width. The count must be at least
    // 1 even when a bound is a NaN.
    if (count < 1 || (bothNumbers && !(low < high))) return Raise(kErrBars);
    g->barGraph(count, low, high);
}

void numPlotPoints(int32_t plot, int32_t count) {
    CGrafData* g = Existing(plot, "numPlotPoints");
    if (g == nullptr) return;
    // Both limits are allowed: 2 and 2000 pass, 1 and 2001 raise error 33.
    if (count < 2 || count > 2000) return Raise(kErrPointCount);
    g->numPoints(count);
}

void changeSignalColor(int32_t plot, int32_t signal, int32_t color) {
    if (CGrafData* g = Existing(plot, "changePlotColor")) g->changeSignalColor(signal, color);
}

void changeSignalWidth(int32_t plot, int32_t signal, int32_t width) {
    if (CGrafData* g = Existing(plot, "changePlotWidth")) g->changeSignalWidth(signal, width);
}

void changeSignalSymbol(int32_t plot, int32_t signal, int32_t symbol) {
    if (CGrafData* g = Existing(plot, "changeSignalSymbol")) g->SetSymbol(signal, symbol);
}

void closePlotter(int32_t plot) {
    // A missing plotter is passed over in silence, but a plot number outside 0 to 3 is still
    // reported through the name. The block's slot is not touched, unlike in disposePlot.
    if (CGrafData* g = IfAny(plot, "ClosePlotter")) g->Close(false);
}

void PlotterSquare(int32_t plot, int32_t flag) {
    // Only the low byte is stored, so a flag of 256 becomes 0.
    if (CGrafData* g = IfAny(plot, "PlotterSquare")) g->squarePlot = static_cast<uint8_t>(flag);
}

void SwitchPlotterRedraw(int32_t plot, int32_t flag) {
    if (CGrafData* g = IfAny(plot, "SwitchPlotterRedraw")) g->reverseOrder = static_cast<uint8_t>(flag);
}

void RenamePlotter(int32_t plot, PStr title) {
    CGrafData* g = IfAny(plot, "RenamePlotter");
    if (g == nullptr || title == nullptr) return;
    // The title is stored even when no window is open. An open window is given the stored copy, so
    // it shows the same 39 characters at most.
    CopyTitle(g->title, title);
    if (g->plotWindow != nullptr) ThePlotViews().SetNewTitle(g->plotWindow, g->title);
}

int32_t ChangeAxisValues(int32_t plot, double x0, double x1, double y10, double y11, double y20, double y21) {
    CGrafData* g = IfAny(plot, "ChangeAxisValues");
    if (g == nullptr) return 0;
    // A NaN means that the bound stays as it is: with X from 0 to 10, passing a NaN and 20 asks
    // for 0 to 20.
    auto keep = [](double v, double present) { return std::isnan(v) ? present : v; };
    const OGPRecord& a = g->axes;
    // keep returns plain values, all worked out before AdjustPlot runs, so changing the axes there
    // cannot alter the bounds it was given.
    return g->AdjustPlot(keep(x0, a.xMin), keep(x1, a.xMax), keep(y10, a.yMin), keep(y11, a.yMax),
                         keep(y20, a.y2Min), keep(y21, a.y2Max))
               ? 1
               : 0;
}

int32_t SetTickCounts(int32_t plot, int32_t x, int32_t y1, int32_t y2) {
    CGrafData* g = IfAny(plot, "SetTickCounts");
    if (g == nullptr) return 0;
    // A count below 1 keeps the present one, so a call can change one axis and pass 0 for the
    // others.
    return g->SetTickCounts(x < 1 ? g->xTicks : x, y1 < 1 ? g->y1Ticks : y1, y2 < 1 ? g->y2Ticks : y2);
}

int32_t GetTickCount(int32_t plot, int32_t axis) {
    CGrafData* g = IfAny(plot, "GetTickCount");
    // -1 sets a missing plotter apart from a stored count of 0.
    if (g == nullptr) return -1;
    // Any other axis number reads as the X axis.
    const int16_t which = axis == 1 || axis == 2 ? static_cast<int16_t>(axis) : 0;
    const int32_t stored = which == 0 ? g->xTicks : which == 1 ? g->y1Ticks : g->y2Ticks;
    PlotViews& views = ThePlotViews();
    // The open window's pane is preferred; without a window the graph may still be shown in a
    // dialog.
    CObject* pane = g->plotWindow != nullptr ? g->graphPane : views.DialogGraphPane(g);
    double min = 0, max = 0, step = 0;
    // A stored 0 means that no count was fixed, so it is worked out from the scale as drawn: 0 to
    // 10 by 2 gives 5, and 0 to 1 by 0.3 gives 3 after truncation. The step is tested last, once
    // DrawnScale has filled it in, and a step of 0 is not divided by.
    if (stored == 0 && pane != nullptr && views.DrawnScale(pane, which, &min, &max, &step) && step != 0.0)
        return static_cast<int32_t>(std::trunc((max - min) / step));
    return stored;
}

int32_t GetY1Y2Axis(int32_t plot, int32_t signal) {
    CGrafData* g = Existing(plot, "GetY1Y2Axis");
    if (g == nullptr || !checkSignal(signal, "GetY1Y2Axis")) return 0;
    const PlotSignalRec* s = g->Signal(signal);
    if (s == nullptr) return 0;   // no such signal: on neither axis
    const int32_t axis = s->onY2 ? 2 : 1;
    // The sign carries the visibility: a signal on the second Y axis gives 2 when shown and -2
    // when hidden. 0 stays free for no signal.
    return s->state == kSignalHidden ? -axis : axis;
}

PStr GetAxisName(PStr result, int32_t plot, int32_t axis) {
    // Emptied before the checks, so the caller gets a valid empty string whichever way the
    // function ends.
    result[0] = 0;
    CGrafData* g = Existing(plot, "GetAxisName");
    if (g == nullptr) return result;
    // Copies the length byte and the characters it counts. CopyTitle stores up to 39 characters,
    // so `result` needs room for 40 bytes.
    if (const unsigned char* name = AxisName(g, axis)) std::memcpy(result, name, size_t{name[0]} + 1);
    return result;
}

int32_t SetAxisName(int32_t plot, int32_t axis, PStr name) {
    CGrafData* g = Existing(plot, "SetAxisName");
    if (g == nullptr || name == nullptr) return 0;
    if (unsigned char* field = AxisName(g, axis)) CopyTitle(field, name);
    // The result is 0 whether or not a name was set. The new name is only stored; nothing is
    // redrawn from here.
    return 0;
}

PStr GetSignalName(PStr result, int32_t plot, int32_t signal) {
    result[0] = 0;
    CGrafData* g = Existing(plot, "GetSignalName");
    if (g == nullptr) return result;
    // A signal the plotter does not have leaves the result empty and raises no error.
    if (const PlotSignalRec* s = g->Signal(signal)) std::memcpy(result, s->name, size_t{s->name[0]} + 1);
    return result;
}

void SetSignalName(int32_t plot, int32_t signal, PStr name) {
    CGrafData* g = Existing(plot, "SetSignalName");
    if (g == nullptr || name == nullptr) return;
    PlotSignalRec* s = g->Signal(signal);
    if (s == nullptr) return;
    // Shortens the caller's own string: a name of 50 characters has its length byte set to 38. The
    // copy below then takes 39 bytes at most.
    if (name[0] > kSignalNameLength) name[0] = kSignalNameLength;
    std::memcpy(s->name, name, size_t{name[0]} + 1);
    // The graph is drawn again only when a window and its pane exist, and its picture is then
    // marked stale. The call to changePlots after this is made in either case.
    if (g->plotWindow != nullptr && g->graphPane != nullptr) {
        ThePlotViews().RefreshJustPlot(g->graphPane, false);
        ThePlotViews().MarkPictureStale(g->graphPane);
    }
    g->changePlots(g->graphPane, nullptr, true);
}

void closePlotter2(int32_t blockNumber, int32_t plot) {
    CWorkSht* ws = gActiveModelWorkSht;
    // Blocks are numbered from 0, so the last valid number is one less than the count. A number
    // outside that, or no worksheet, ends the call without an error.
    if (ws == nullptr || ws->globalBlocks == nullptr || blockNumber < 0 ||
        blockNumber >= ws->globalBlocks->GetNumItems())
        return;
    CObject* obj = ws->globalBlocks->Slot(blockNumber);
    // The class is tested before the cast, and blocks of another kind than library blocks are
    // passed over.
    if (!member(obj, CBlock) || static_cast<CBlock*>(obj)->objKind != kObjLibraryBlock) return;
    // Works on the block found by number and not on the one whose code runs. A bad plot number is
    // still reported, unlike a bad block number.
    if (CGrafData* g = checkPlot(static_cast<CBlock*>(obj), plot, "ClosePlotter", false)) g->Close(false);
}

void RefreshPlotter(int32_t plot, int32_t redraw, int32_t window) {
    CGrafData* g = WithAxes(plot, "RefreshPlotter", kErrNoAxes);
    // Only the low byte of `redraw` counts, while `window` is passed on whole.
    if (g != nullptr) g->RefreshPlotter((redraw & 0xFF) != 0, window);
}

namespace {

// Adds up the slot bytes of a function's parameters from its type, so the table cannot disagree
// with a signature. The added 0u gives a function without parameters a sum of 0.
template <typename R, typename... A>
constexpr int16_t ArgBytes(R (*)(A...)) {
    return static_cast<int16_t>((machine::detail::SlotBytes<A>() + ... + 0u));
}

// The name, the host call and the argument size all come from the one function named in the row.
// The `false` is the controlsFlow that BindPlotterSlots hands on.
#define PLOT_SLOT(slot, fn) {slot, #fn, machine::Native<&fn>, false, ArgBytes(&fn)}

// The slot number is what block code calls by, so it has to stay with its function; the order of
// the rows does not matter to the binding loop.
constexpr SlotBinding kPlotterSlots[] = {
    PLOT_SLOT(0, showPlot),
    PLOT_SLOT(1, installAxis),
    PLOT_SLOT(2, installFunction),
    PLOT_SLOT(3, installArray),
    PLOT_SLOT(4, plotNewPoint),
    PLOT_SLOT(5, pushPlotPic),
    PLOT_SLOT(61, disposePlot),
    PLOT_SLOT(62, removeSignal),
    PLOT_SLOT(65, retimeAxis),
    PLOT_SLOT(67, getAxis),
    PLOT_SLOT(87, getSignalValue),
    PLOT_SLOT(115, makeScatter),
    PLOT_SLOT(116, plotNewScatter),
    PLOT_SLOT(119, plotSignalFormat),
    PLOT_SLOT(126, mAutoScaleX),
    PLOT_SLOT(127, mAutoScaleY),
    PLOT_SLOT(178, ChangePlotType),
    PLOT_SLOT(179, barGraph),
    PLOT_SLOT(180, installV2Function),
    PLOT_SLOT(187, numPlotPoints),
    PLOT_SLOT(232, changeSignalColor),
    PLOT_SLOT(233, changeSignalWidth),
    PLOT_SLOT(235, changeSignalSymbol),
    PLOT_SLOT(1158, closePlotter),
    PLOT_SLOT(1162, PlotterSquare),
    PLOT_SLOT(1176, SwitchPlotterRedraw),
    PLOT_SLOT(1178, RenamePlotter),
    PLOT_SLOT(1193, ChangeAxisValues),
    PLOT_SLOT(1211, retimeAxisNStep),
    PLOT_SLOT(1234, SetTickCounts),
    PLOT_SLOT(1294, GetTickCount),
    PLOT_SLOT(1298, GetY1Y2Axis),
    PLOT_SLOT(1323, GetAxisName),
    PLOT_SLOT(1324, SetAxisName),
    PLOT_SLOT(1353, GetSignalName),
    PLOT_SLOT(1354, SetSignalName),
    PLOT_SLOT(1460, closePlotter2),
    PLOT_SLOT(1488, plotNewBarPoint),
    PLOT_SLOT(1522, RefreshPlotter),
};

#undef PLOT_SLOT

}  // namespace

// The table lasts as long as the program, so the span may be kept.
std::span<const SlotBinding> PlotterSlotBindings() { return kPlotterSlots; }

// Registers each function as a host call and makes the result the target of its slot.
void BindPlotterSlots() {
    for (const SlotBinding& b : kPlotterSlots)
        SetSlotTarget(b.slot, machine::RegisterHostCall(b.fn, b.name, b.controlsFlow));
    // Block code plots a point or more every step: translated code calls it directly.
    machine::BindDirect<&plotNewPoint>();
}

}  // namespace plot
