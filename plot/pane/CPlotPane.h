// plot/pane/CPlotPane.h
#pragma once
#include <algorithm>
// The graph pane of one plotter: it shows a plot model, owns the objects that map the
// model's values to the pane and draw axes, grids, ticks, labels, frame and traces, lays
// out the plot area, records the whole plot as the model's current picture (replayed on
// updates) and draws each new point at once while a simulation runs.
#include <cstdint>

#include "framework/views/CCorner.h"
#include "modelwindow/CStringTask.h"
#include "dialogs/datatables/CPanoramaPlus.h"
#include "plot/utilities/PlotUtilities.h"

class CBlock;
class CGrafData;
class OGPData;
class OGPGrid;
class OGPXGrid;
class OGPYGrid;
class OGPXLabel;
class OGPFrame;
class OGPLinearPlot;
class CMouseTask;
class CEditText;

// The plot rectangle's margins in the pane.
constexpr int16_t kPlotLeftMargin = 65;
constexpr int16_t kPlotTopMargin = 40;
constexpr int16_t kPlotRightMargin = 65;
constexpr int16_t kPlotBottomMargin = 50;
// A pane lower than this draws nothing.
constexpr int16_t kLeastPlotPaneHeight = 100;
// View kind under which plot panes label themselves for the view lookup.
constexpr int16_t kPlotPaneViewKind = 14;

class CPlotPane : public CPanoramaPlus, public StringTaskOwner, public CornerPages {
    DECLARE_CLASS_INFO(CPlotPane)
public:
    // Structure and layout (CPlotPane.cpp).
    virtual void IPlotPane(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                           int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing,
                           CBlock* block, CGrafData* plot, CObject* table, CObject* window, Boolean isClone);
    void Dispose() override;
    virtual void createGraf();
    virtual void XAxis(Boolean rebuild);
    virtual void YAxis(Boolean rebuild);
    virtual void Y2Axis(Boolean rebuild);
    virtual void XAxisLog(Boolean rebuild);
    virtual void YAxisLog(Boolean rebuild);
    virtual void Y2AxisLog(Boolean rebuild);
    virtual void BuildAxes(Boolean rebuild);
    virtual void panes();
    virtual void makeBar();
    virtual void AdjustRect(Boolean quiet);
    // The palette, centred at the top, shows on page 1 while the graph is shown or the
    // pane is a clone; hidden otherwise.
    void PlacePalette();
    virtual void squareMe(int16_t* dh, int16_t* dv);
    virtual void RefreshJustPlot(Boolean includeBottom);
    virtual void changePage();
    virtual void jiggleKey(Boolean show);
    virtual void drawYLabel();
    virtual void drawY2Label();
    void AdjustToEnclosure(const Rect* delta) override;
    void ChangeSize(const Rect* delta, Boolean redraw) override;

    // Drawing (PlotPaneDrawing.cpp).
    void Draw(Rect* area) override;
    void DrawAll(Rect* area) override;
    virtual void drawBorder();
    virtual void drawMost(const Rect* area);
    virtual void drawMuch(const Rect* area);
    virtual void BuildPict(Boolean axesOnly);
    virtual void FinishPict(const Rect* rect, Boolean showPen, Boolean axesOnly);
    virtual void drawOnePt(int32_t signal);
    virtual void finishPlot(int32_t signal);
    virtual void drawLittle(int32_t signal);
    virtual void drawKey(int32_t signal);
    virtual void drawSeg(int32_t signal, int16_t style, int16_t symbol, int16_t width, int16_t x, int16_t y);
    virtual void EraseKey();
    virtual void DrawY2Color();
    virtual void Grid();
    virtual void TickMarks();
    virtual void TickLabels();
    virtual void Labels();

    // Traces by plot type (PlotTraces.cpp).
    virtual void setUpColor(int32_t signal, int16_t classic, int16_t index);
    virtual void setUpPattern(int32_t signal);
    virtual void setupLine(int32_t signal);
    virtual void setupBar(int32_t signal);
    virtual void TimeLine(int32_t signal, const Rect* clip);
    virtual void NextPoint(int32_t signal, const Rect* update);
    virtual void XYLine(int32_t signal);
    virtual void XYPoint(int32_t signal, const Rect* update);
    virtual void drawErrorBar(int32_t signal, const Rect* clip);
    virtual void drawOneError(int32_t signal, const Rect* update);
    virtual void drawStrip(int32_t signal, const Rect* clip);
    virtual void shuffleStrip(int32_t signal, const Rect* update);
    virtual void shuffleTicks();
    virtual void drawWorm(int32_t signal);
    virtual void drawWormHead(int32_t signal, const Rect* update);
    virtual void drawBar(int32_t signal);
    virtual void drawOneBar(int32_t signal, const Rect* update);
    virtual void drawTime(int32_t signal, int32_t first, int16_t style, int16_t symbol, int32_t count,
                          const double* values, const Rect* clip, int32_t total);
    virtual void drawLine(int32_t signal, int16_t style, int16_t symbol, int32_t count, const double* xs,
                          const double* ys, int32_t first);
    virtual void drawError(int32_t signal, int32_t first, int16_t style, int32_t count, const double* means,
                           const double* halfHeights, const Rect* clip, int32_t unused);

    // Interaction (PlotPaneClicks.cpp).
    virtual int16_t whatRegion(Point pt, Boolean readout);
    void DoClick(Point hitPt, int16_t modifierKeys, int32_t when) override;
    void TrackMouse(CMouseTask* theTask, const LongPt* startPt, const LongRect* pinRect) override;
    void AdjustCursor(Point where, RgnHandle mouseRgn) override;
    void Dawdle(int32_t* maxSleep) override;
    void Deactivate() override;
    virtual void ChangeAxis(int16_t region);
    virtual void ChangeLabel(int16_t region);
    void Adapt(double value, Boolean keepEditing, int16_t key) override;
    void newLabel(ConstStr255Param text, Boolean keepEditing, int16_t key) override;
    // Undoing a label edit: the label the task recorded, whichever was edited since.
    void RestoreLabel(ConstStr255Param text, int16_t region) override;
    virtual void formStick(int16_t h);
    virtual void clearStick();
    virtual void drawStick();
    virtual void zapStick();
    // A click on the corner: back one page when h < v, else forward (4 wraps to 1).
    virtual void flipPage(Point hit);
    // Commits an open edit as the edit box's accept(keepEditing, key) would.
    void CommitEdit(Boolean keepEditing, int16_t key);
    // What the page corner asks of the plot.
    CPane* PagePane() override { return this; }
    int16_t Page() override { return page; }
    void SetPage(int16_t aPage) override { page = aPage; }
    void AcceptEdit() override { CommitEdit(false, 0); }
    void ChangePage() override { changePage(); }
    void SetPageFont() override;
    // White, or for a clone that is not printing and does not sit on a worksheet pane,
    // the system's window colour.
    void SetPlotBackground();
    Boolean OnSystemBackground() const;

    // Commands and printing (PlotPaneCommands.cpp).
    void DoCommand(int32_t theCommand) override;
    void UpdateMenus() override;
    virtual void cut();
    virtual void copy();
    virtual void clear();
    virtual void clearAllPlots();
    // Publishing the plot as an edition has no behaviour on this system: the section state
    // stays 0.
    virtual void checkIfSection() {}
    virtual void createPublisher() {}
    virtual void buildSection() {}
    virtual void doOptions() {}
    void AboutToPrint(int16_t* firstPage, int16_t* lastPage) override;
    void PrintPage(int16_t pageNum, int16_t pageWidth, int16_t pageHeight, PrinterPages* printer) override;
    void DonePrinting() override;
    // The page's picture (slot 0 on page 1, slot n on page n).
    PicHandle PagePicture() const;
    // The picture slot of the plot model a page shows, copies, clears and prints: page 1 the
    // live graph (slot 0), each later page the pushed pictures from the newest (slot 1) on.
    static int PictureSlotOfPage(int page) { return page <= 1 ? 0 : std::min(page - 1, 4); }

    // Zoom out and hand drawing (PlotTasks.cpp).
    Boolean backOff();
    void PointFreak(const LongPt& from, const LongPt& to, int32_t signal);

    // The series object that maps signal `signal`: the Y2 one for a signal on the Y2 axis
    // when the Y2 axis has its own mapping.
    OGPData* SeriesFor(int32_t signal) const;
    OGPLinearPlot* LineSeriesFor(int32_t signal) const;
    // The per-signal count of held-back time-line points (0 for a signal the pane lacks).
    int32_t HeldBack(int32_t signal) const;
    int16_t PlotWidth() const { return static_cast<int16_t>(width - kPlotLeftMargin - kPlotRightMargin); }

    Boolean zoomMode;
    uint8_t drawingSignal;
    Boolean separateY2;
    Boolean stickShown;
    Boolean pictureStale;
    Boolean clone;
    Boolean signalBoxGone;
    Boolean alreadyOpen;
    Boolean beyondPort;
    int32_t drawingCache;
    int16_t page;
    int16_t editedRegion;
    int16_t stickPosition;
    int16_t toolsFont;
    int16_t printWidth, printHeight;
    int16_t lastMouseH, lastMouseV;
    double savedLimits[6];
    int16_t sectionState;
    // Printing: the page width and height the print record gives (set by the plot window
    // before AboutToPrint; 0 for none).
    int16_t printPageWidth, printPageHeight;
    int32_t offscreenSlots[2];
    Handle signalCounts;          // int32_t per signal
    CObject* signalBox;
    CObject* plotWindow;
    CGrafData* plotModel;
    CObject* dataTable;
    CObject* corner;
    CObject* editBox;
    CObject* palette;
    OGPGrid* xGridLines;
    OGPGrid* yGridLines;
    OGPGrid* xTickMarks;
    OGPGrid* y1TickMarks;
    OGPGrid* y2TickMarks;
    OGPGrid* xTickLabels;
    OGPGrid* y1TickLabels;
    OGPGrid* y2TickLabels;
    OGPXLabel* xAxisLabel;
    OGPXLabel* titleLabel;
    OGPFrame* frameObject;
    OGPData* y1Series;
    OGPData* y2Series;

private:
    void MakeXAxis(Boolean rebuild, Boolean logarithmic);
    void MakeYAxis(Boolean rebuild, Boolean logarithmic);
    void MakeY2Axis(Boolean rebuild, Boolean logarithmic);
    void GrowCounts();
    int32_t* Counts() const;
    void RecordOrReplay(const Rect& drawRect);
};

// The text of a signal's entry in the key: its name (the Y signal's on scatter plots),
// cut to 16 characters with an ellipsis last, after "Y2 " for a signal on the Y2 axis.
Boolean KeyEntryText(const CGrafData& plot, int32_t signal, Str255 text);

// Replaces the Y1 bounds of a plot record by the Y2 limits while it lives.
class Y2Bounds {
public:
    Y2Bounds(OGPRecord* rec, bool active);
    ~Y2Bounds();
    Y2Bounds(const Y2Bounds&) = delete;
    Y2Bounds& operator=(const Y2Bounds&) = delete;

private:
    OGPRecord* rec_;
    bool active_;
    double yMin_, yMax_;
};

// Saves the clip and narrows it to a rectangle while it lives; the two scratch regions
// are made once, so that no region is made per point.
class PlotClip {
public:
    explicit PlotClip(const Rect& r);
    ~PlotClip();
    // Narrows the clip saved by the living PlotClip to another rectangle.
    static void NarrowSavedClip(const Rect& r);
    PlotClip(const PlotClip&) = delete;
    PlotClip& operator=(const PlotClip&) = delete;
};
