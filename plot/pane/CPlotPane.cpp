// plot/pane/CPlotPane.cpp
#include "plot/pane/CPlotPane.h"

#include <algorithm>
#include <cstring>

#include "framework/views/CPaneBorder.h"
#include "framework/windows/ShellForWindows.h"
#include "model/blocks/CBlock.h"
#include "modelwindow/CWorkShtPane.h"
#include "plot/axes/OGPLogAxes.h"
#include "plot/axes/OGPXLabel.h"
#include "plot/model/CGrafData.h"
#include "plot/series/OGPColumnPlot.h"
#include "plot/series/OGPLogPlots.h"
#include "plot/utilities/PlotDrawing.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"

// The pane builds and owns the drawing objects of one plot, namely its axes, labels, frame and
// data series, and keeps them in step with the axis settings in the plot model. IPlotPane clears
// the fields, then createGraf calls BuildAxes, which picks linear or logarithmic objects from the
// model's flags; a later change of flags calls for BuildAxes with rebuild set. AdjustRect derives
// the plot rectangle from the pane's size and stores it in the model's axes record, which panes on
// the same plot share. Window panes and clones use the same code and differ by the clone flag.
// Dispose frees the objects and cuts the links back to the pane.
DEFINE_CLASS_INFO(CPlotPane, CPanoramaPlus)

namespace {

// Colours of the axis objects: by palette index on a colour screen deeper than 2 bits,
// else by the classic constant.
bool ByIndex() { return OGPColorQDExists() && depth() > 2; }

// The slot takes ownership of the new object. The old one is deleted only on a rebuild, so rebuild
// must be true once a slot has been filled, or the old object leaks.
template <class T>
void Remake(T*& slot, OGPGrid* made, Boolean rebuild) {
    if (rebuild) delete slot;
    slot = made;
}

void GridLineSettings(OGPGrid* g) {
    if (ByIndex())
        g->SetMinorColorIndex(kPaletteGridGrey);
    else
        g->SetMinorColor(cyanColor);
}

void TickMarkSettings(OGPGrid* g) {
    if (ByIndex())
        g->SetMinorColorIndex(5);
    else
        g->SetMinorColor(greenColor);
}

template <class Label>
void LabelSettings(Label* l) {
    if (ByIndex())
        l->SetColorIndex(0);
    else
        l->SetColor(blackColor);
    l->SetLastTickRegardless();
}

}  // namespace

void CPlotPane::IPlotPane(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                          int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing, CBlock* block,
                          CGrafData* plot, CObject* table, CObject* window, Boolean isClone) {
    IPanoramaPlus(anEnclosure, aSupervisor, aWidth, aHeight, aHEncl, aVEncl, aHSizing, aVSizing);
    signalBoxGone = stickShown = editing = beyondPort = false;
    pictureStale = true;
    clone = isClone;
    drawingCache = -1;
    page = 1;
    zoomMode = false;
    drawingSignal = 0;
    editedRegion = stickPosition = lastMouseH = lastMouseV = 0;
    printWidth = printHeight = 0;
    printPageWidth = printPageHeight = 0;
    sectionState = 0;
    offscreenSlots[0] = offscreenSlots[1] = 0;
    // These pointers must be null before createGraf runs: makeBar deletes the old series and axis
    // objects even on the first build, and Dispose deletes whatever the slots hold.
    xGridLines = yGridLines = xTickMarks = y1TickMarks = y2TickMarks = nullptr;
    xTickLabels = y1TickLabels = y2TickLabels = nullptr;
    xAxisLabel = titleLabel = nullptr;
    frameObject = nullptr;
    y1Series = y2Series = nullptr;
    separateY2 = false;
    signalBox = corner = editBox = palette = nullptr;

    ownerBlock = block;
    plotModel = plot;
    dataTable = table;
    plotWindow = window;
    // One 4-byte count for each signal, all starting at 0. GrowCounts extends the handle when
    // signals are added.
    signalCounts = NewHandleClear(std::max<int32_t>(plot->signalCount, 0) * 4);

    SetID(plot->plotNumber);
    SetIndexTypeDMItems(block != nullptr ? block->globalIndex : 0, kPlotPaneViewKind, plot->plotNumber, 0);
    GetFNum(reinterpret_cast<ConstStr255Param>("\x06.tools"), &toolsFont);

    // The graph objects are made before AdjustRect, which asks for a redraw and tells the model of
    // the change.
    panes();
    createGraf();
    AdjustRect(false);
}

// The palette, corner and signal box come from the plot windows' side, which makes them
// for the window's graph and for every graph clone.
void CPlotPane::panes() {
    CPaneBorder* frameBorder = new CPaneBorder;
    frameBorder->IPaneBorder(15, this);
    SetBorder(frameBorder);
}

// This runs once for a pane: nothing existing is deleted, so a second call would leak the axes,
// labels and frame.
void CPlotPane::createGraf() {
    BuildAxes(false);
    xAxisLabel = new OGPXLabel;
    xAxisLabel->Init(plotModel, this);
    if (ByIndex())
        xAxisLabel->SetColorIndex(0);
    else
        xAxisLabel->SetColor(blackColor);
    titleLabel = new OGPXLabel;
    titleLabel->Init(plotModel, this);
    if (ByIndex())
        titleLabel->SetColorIndex(6);
    else
        titleLabel->SetColor(blueColor);
    titleLabel->SetSpacing(3);
    titleLabel->SetSide(kXTop);
    titleLabel->SetFace(bold);
    frameObject = new OGPFrame;
    frameObject->Init(plotModel, this);
    frameObject->SetThickness(2);
}

void CPlotPane::MakeXAxis(Boolean rebuild, Boolean logarithmic) {
    OGPRecord* rec = &plotModel->axes;
    OGPGrid* lines = logarithmic ? static_cast<OGPGrid*>(new OGPXLogGridLine) : new OGPXGridLine;
    Remake(xGridLines, lines, rebuild);
    lines->Init(rec);
    GridLineSettings(lines);
    // This cast relies on the logarithmic grid line being a kind of OGPXGridLine, as lines may
    // hold either.
    static_cast<OGPXGridLine*>(lines)->SetMinorGridType(0);

    OGPXTickMark* ticks = logarithmic ? new OGPXLogTickMark : new OGPXTickMark;
    Remake(xTickMarks, ticks, rebuild);
    ticks->Init(rec);
    ticks->SetMinorTickLength(3);
    TickMarkSettings(ticks);

    OGPXTickLabel* labels = logarithmic ? new OGPXLogTickLabel : new OGPXTickLabel;
    Remake(xTickLabels, labels, rebuild);
    labels->Init(rec);
    LabelSettings(labels);
    // Logarithmic labels stand closer to the axis, 3 instead of 5.
    labels->SetSpacing(logarithmic ? 3 : 5);
}

void CPlotPane::MakeYAxis(Boolean rebuild, Boolean logarithmic) {
    OGPRecord* rec = &plotModel->axes;
    OGPGrid* lines = logarithmic ? static_cast<OGPGrid*>(new OGPYLogGridLine) : new OGPYGridLine;
    Remake(yGridLines, lines, rebuild);
    lines->Init(rec);
    GridLineSettings(lines);
    static_cast<OGPYGridLine*>(lines)->SetMinorGridType(0);

    OGPYTickMark* ticks = logarithmic ? new OGPYLogTickMark : new OGPYTickMark;
    Remake(y1TickMarks, ticks, rebuild);
    ticks->Init(rec);
    ticks->SetMinorTickLength(3);
    TickMarkSettings(ticks);

    OGPYTickLabel* labels = logarithmic ? new OGPYLogTickLabel : new OGPYTickLabel;
    Remake(y1TickLabels, labels, rebuild);
    labels->Init(rec);
    LabelSettings(labels);
    if (!logarithmic) labels->SetSpacing(2);
}

// The right-hand axis gets tick marks and labels only; the horizontal grid lines remain those made
// by MakeYAxis.
void CPlotPane::MakeY2Axis(Boolean rebuild, Boolean logarithmic) {
    OGPRecord* rec = &plotModel->axes;
    OGPYTickMark* ticks = logarithmic ? new OGPYLogTickMark : new OGPYTickMark;
    Remake(y2TickMarks, ticks, rebuild);
    ticks->Init(rec);
    ticks->SetMinorTickLength(3);
    ticks->SetSide(kYRight);
    TickMarkSettings(ticks);

    OGPYTickLabel* labels = logarithmic ? new OGPYLogTickLabel : new OGPYTickLabel;
    Remake(y2TickLabels, labels, rebuild);
    labels->Init(rec);
    LabelSettings(labels);
    labels->SetSide(kYRight);
    if (!logarithmic) labels->SetSpacing(2);
}

void CPlotPane::XAxis(Boolean rebuild) { MakeXAxis(rebuild, false); }
void CPlotPane::YAxis(Boolean rebuild) { MakeYAxis(rebuild, false); }
void CPlotPane::Y2Axis(Boolean rebuild) { MakeY2Axis(rebuild, false); }
void CPlotPane::XAxisLog(Boolean rebuild) { MakeXAxis(rebuild, true); }
void CPlotPane::YAxisLog(Boolean rebuild) { MakeYAxis(rebuild, true); }
void CPlotPane::Y2AxisLog(Boolean rebuild) { MakeY2Axis(rebuild, true); }

namespace {

enum class Series { none, linear, logLog, semiLogX, semiLogY };

// The caller owns the result, which still needs Init. Series::none gives null, meaning that Y2
// shares the series of Y1.
OGPData* MakeSeries(Series kind) {
    switch (kind) {
    case Series::linear: return new OGPLinearPlot;
    case Series::logLog: return new OGPLogLogPlot;
    case Series::semiLogX: return new OGPSemiLogXPlot;
    case Series::semiLogY: return new OGPSemiLogYPlot;
    case Series::none: break;
    }
    return nullptr;
}

// The series objects by the logarithmic flags of X, Y1 and Y2: the Y2 axis has its own
// exactly when its flag differs from Y1's.
struct AxisChoice {
    bool xLog, y1Log, y2Log;
    Series y1, y2;
};
// The eight rows cover each combination of the three flags once, so the search in BuildAxes finds
// a row and y1Series is set. With X and Y1 logarithmic and Y2 linear, for instance, Y1 gets a
// log-log series and Y2 its own with only X logarithmic.
constexpr AxisChoice kAxisChoices[] = {
    {false, false, false, Series::linear, Series::none},
    {true, true, true, Series::logLog, Series::none},
    {true, false, false, Series::semiLogX, Series::none},
    {false, true, true, Series::semiLogY, Series::none},
    {true, true, false, Series::logLog, Series::semiLogX},
    {false, true, false, Series::semiLogY, Series::linear},
    {false, false, true, Series::linear, Series::semiLogY},
    {true, false, true, Series::semiLogX, Series::logLog},
};

}  // namespace

void CPlotPane::BuildAxes(Boolean rebuild) {
    OGPRecord& rec = plotModel->axes;
    const bool xLog = rec.xLog != 0, y1Log = rec.yLog != 0, y2Log = rec.y2Log != 0;
    separateY2 = false;
    if (plotModel->plotType == kBarPlot) {
        // Bars are drawn on linear axes. The flags are cleared in the model itself, so going back
        // to another plot type does not bring the logarithmic axes back.
        rec.xLog = rec.yLog = rec.y2Log = 0;
        makeBar();
        return;
    }
    // Clearing the pointers matters for y2Series: a row without a second series does not assign
    // it, and it would be left pointing at a deleted object.
    if (rebuild) {
        delete y1Series;
        delete y2Series;
        y1Series = y2Series = nullptr;
    }
    for (const AxisChoice& c : kAxisChoices) {
        if (c.xLog != xLog || c.y1Log != y1Log || c.y2Log != y2Log) continue;
        y1Series = MakeSeries(c.y1);
        if (c.y2 != Series::none) {
            y2Series = MakeSeries(c.y2);
            y2Series->Init(plotModel, this);
            separateY2 = true;
        }
        if (xLog) XAxisLog(rebuild); else XAxis(rebuild);
        if (y1Log) YAxisLog(rebuild); else YAxis(rebuild);
        if (y2Log) Y2AxisLog(rebuild); else Y2Axis(rebuild);
        break;
    }
    y1Series->Init(plotModel, this);
}

void CPlotPane::makeBar() {
    delete y1Series;
    // BuildAxes sets separateY2 to false before it calls here, so a second series left from the
    // former plot type is deleted.
    if (!separateY2) {
        delete y2Series;
        y2Series = nullptr;
    }
    OGPColumnPlot* columns = new OGPColumnPlot;
    columns->Init(plotModel, this);
    columns->SetColumnWidth(10);
    y1Series = columns;
    // Passing true is right on a first build too, since deleting a null slot does nothing.
    XAxis(true);
    YAxis(true);
    Y2Axis(true);
}

void CPlotPane::PlacePalette() {
    if (palette == nullptr || !member(palette, CPane)) return;
    CPane* strip = static_cast<CPane*>(palette);
    // Hiding comes first, so the early return below leaves the palette hidden on other pages, and
    // in a pane that is no clone when hiddenPart is 1.
    strip->Hide();
    if (page != 1 || (plotModel->hiddenPart == 1 && !clone)) return;
    LongRect at = strip->frame;
    strip->FrameToEnclR(&at);
    // The strip is centred across the pane and keeps its height position: in a pane 400 wide, a
    // strip of 100 goes to 150. Place works in the enclosure's coordinates, hence the conversion
    // of the frame above.
    strip->Place((width - strip->width) / 2, at.top, false);
    strip->Refresh();
    strip->Show();
}

// A quiet call only recomputes the rectangle. Otherwise the stored picture is marked stale before
// the refresh, the palette is placed again and the model is told of the change.
void CPlotPane::AdjustRect(Boolean quiet) {
    if (!quiet) {
        pictureStale = true;
        PlacePalette();
    }
    // The rectangle goes into the shared axes record, so the pane that called last has set it for
    // the others on this plot as well.
    OGPSetPlotRect(kPlotLeftMargin, kPlotTopMargin, static_cast<int16_t>(width - kPlotRightMargin),
                   static_cast<int16_t>(height - kPlotBottomMargin), &plotModel->axes);
    if (!quiet) {
        Refresh();
        plotModel->changePlots(this, plotModel->dataTable, true);
    }
}

// Gives the change in size that makes the plot area square, always by shrinking the longer side,
// so neither result is positive. The 130 and 90 are taken off for the space around the plot: a
// pane of 430 by 350 has an area of 300 by 260, which gives dh = -40 and dv = 0.
void CPlotPane::squareMe(int16_t* dh, int16_t* dv) {
    *dh = *dv = 0;
    if (plotModel->hiddenPart == 1) return;
    const int16_t plotWidth = static_cast<int16_t>(width - 130), plotHeight = static_cast<int16_t>(height - 90);
    if (plotHeight < plotWidth)
        *dh = static_cast<int16_t>(plotHeight - plotWidth);
    else if (plotWidth < plotHeight)
        *dv = static_cast<int16_t>(plotWidth - plotHeight);
}

// True for a clone that is not being printed and does not lie in a worksheet pane; a clone without
// an enclosure counts as well.
Boolean CPlotPane::OnSystemBackground() const {
    return clone && !printing && !(enclosure != nullptr && member(enclosure, CWorkShtPane));
}

void CPlotPane::RefreshJustPlot(Boolean includeBottom) {
    Prepare();
    SetPlotBackground();
    // Below the palette strip (none without a plot window) and, unless asked, above the
    // corner's band.
    LongRect r = frame;
    r.top += 10;
    r.bottom -= includeBottom ? 0 : 20;
    // A pane no more than 30 high, or 10 with the bottom included, has nothing left to refresh.
    if (r.bottom > r.top) RefreshLongRect(&r);
}

// The palette's buttons act on the live plot only: it shows on page 1 alone.
void CPlotPane::changePage() {
    if (palette == nullptr || !member(palette, CPane)) return;
    CPane* strip = static_cast<CPane*>(palette);
    if (page == 1) {
        strip->Show();
        strip->Activate();
    } else {
        strip->Hide();
        strip->Deactivate();
    }
}

// Showing draws the key signal by signal, while hiding erases it as a whole.
void CPlotPane::jiggleKey(Boolean show) {
    Prepare();
    if (show) {
        for (int32_t s = 0; s < plotModel->signalCount; ++s) drawKey(s);
    } else {
        EraseKey();
    }
}

void CPlotPane::drawYLabel() {
    plotterCleanHouse();
    MoveTo(3, 30);
    DrawString(plotModel->y1Name);
}

void CPlotPane::drawY2Label() {
    plotterCleanHouse();
    MoveTo(static_cast<int16_t>(width - 70), 30);
    DrawString(plotModel->y2Name);
}

void CPlotPane::AdjustToEnclosure(const Rect* delta) {
    CPanorama::AdjustToEnclosure(delta);
    // A clone keeps the size it was given instead of following its enclosure.
    if (!clone) FitToEnclosure(true, false);
    if (plotWindow != nullptr) AdjustRect(false);
}

void CPlotPane::ChangeSize(const Rect* delta, Boolean redraw) {
    CPanorama::ChangeSize(delta, redraw);
    AdjustRect(false);
}

void CPlotPane::Dispose() {
    // A clone's trace window lives as long as the clone: its owner, the canvas's
    // document, may outlive the plotter the window shows.
    if (signalBox != nullptr && !signalBoxGone && clone) signalBox->Dispose();
    if (separateY2) delete y2Series;
    y2Series = nullptr;
    // Slots that were never filled are null, which delete accepts. Each is set to null afterwards
    // so that nothing later reaches a deleted object.
    for (OGPGrid** g : {&xGridLines, &yGridLines, &xTickMarks, &y1TickMarks, &y2TickMarks, &xTickLabels, &y1TickLabels,
                        &y2TickLabels}) {
        delete *g;
        *g = nullptr;
    }
    delete xAxisLabel;
    delete titleLabel;
    delete frameObject;
    delete y1Series;
    xAxisLabel = titleLabel = nullptr;
    frameObject = nullptr;
    y1Series = nullptr;
    if (signalCounts != nullptr) DisposeHandle(signalCounts);
    signalCounts = nullptr;
    // The model's link is cleared only if it names this pane: a clone going away must leave the
    // link to the window's pane in place.
    if (plotModel != nullptr && plotModel->graphPane == this) plotModel->graphPane = nullptr;
    // A clone leaves its block's list of clone panes, which would otherwise draw into it.
    if (clone && plotModel != nullptr && plotModel->itsBlock != nullptr) plotModel->itsBlock->RemoveServerItem(this);
    // The base comes last because the steps above still use the pane's fields.
    CPanorama::Dispose();
}

// The handle grows but never shrinks, and existing counts are kept. Going from 2 signals to 5
// takes it from 8 to 20 bytes and clears the 12 bytes from offset 8.
void CPlotPane::GrowCounts() {
    const int32_t wanted = std::max<int32_t>(plotModel->signalCount, 0) * 4;
    const int32_t had = GetHandleSize(signalCounts);
    if (wanted <= had) return;
    SetHandleSize(signalCounts, wanted);
    // On failure the handle keeps its old size, and HeldBack answers 0 for the signals it does not
    // cover.
    if (MemError() != noErr) return;
    std::memset(*signalCounts + had, 0, static_cast<size_t>(wanted - had));
}

// The pointer holds only until the handle's block moves, so it must be fetched again after
// GrowCounts.
int32_t* CPlotPane::Counts() const { return reinterpret_cast<int32_t*>(*signalCounts); }

int32_t CPlotPane::HeldBack(int32_t signal) const {
    // The test is against the handle's size, not the signal count, since the handle may lag
    // behind: with 8 bytes, signal 2 already gives 0.
    if (signal < 0 || signal * 4 >= GetHandleSize(signalCounts)) return 0;
    return Counts()[signal];
}

// Y1's series serves as the fallback, both for signals on Y2 when the two axes share a series and
// for a signal that does not exist.
OGPData* CPlotPane::SeriesFor(int32_t signal) const {
    const PlotSignalRec* s = plotModel->Signal(signal);
    if (separateY2 && y2Series != nullptr && s != nullptr && s->onY2) return y2Series;
    return y1Series;
}

// The result is null when the series is not an OGPLinearPlot, so callers must check it.
OGPLinearPlot* CPlotPane::LineSeriesFor(int32_t signal) const {
    return dynamic_cast<OGPLinearPlot*>(SeriesFor(signal));
}

// While an active object lives, the record's Y bounds are those of Y2, so code that reads only
// yMin and yMax can draw against the right-hand axis. The Y1 bounds are saved in the initializers,
// before the body overwrites them. An inactive object changes nothing.
Y2Bounds::Y2Bounds(OGPRecord* rec, bool active) : rec_(rec), active_(active), yMin_(rec->yMin), yMax_(rec->yMax) {
    if (!active_) return;
    rec->yMin = rec->y2Min;
    rec->yMax = rec->y2Max;
}

// Restores the saved Y1 bounds on every way out of the scope. A change made to yMin or yMax in the
// meantime is lost, and the record must outlive this object.
Y2Bounds::~Y2Bounds() {
    if (!active_) return;
    rec_->yMin = yMin_;
    rec_->yMax = yMax_;
}
