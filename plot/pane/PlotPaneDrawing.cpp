// plot/pane/PlotPaneDrawing.cpp
// The plot pane's drawing: the recorded picture and its replay, the axis decorations,
// the traces of all signals, the key, and the points drawn one by one during a run.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/core/LongCoords.h"
#include "framework/windows/ShellForWindows.h"
#include "model/blocks/ErrorReporter.h"
#include "plot/axes/OGPLogAxes.h"
#include "plot/axes/OGPXLabel.h"
#include "plot/model/CGrafData.h"
#include "plot/pane/CPlotPane.h"
#include "plot/series/OGPLinearPlot.h"
#include "toolbox/memory/Memory.h"
#include "plot/utilities/PlotDrawing.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace {

RgnHandle gPlotScratchRgn1 = nullptr;   // the clip saved while traces draw
RgnHandle gPlotScratchRgn2 = nullptr;   // the narrowed clip

// Signals drawn together: the first carries the pen and the point count.
int32_t GroupSize(int16_t type) {
    switch (type) {
    case kXYLine:
    case kWorm: return 2;
    case kErrorBars: return 4;
    default: return 1;
    }
}

// RGB colours are used with Color QuickDraw on screens deeper than 2 bits; otherwise the classic
// ForeColor numbers serve.
bool ColorScreen() { return gColorQuickdraw && depth() > 2; }

void UseSignalColor(const PlotSignalRec& s) {
    if (ColorScreen()) {
        // A custom colour carries its own three components, while the other colour numbers are
        // looked up in the table.
        const RGBColor c = s.color == kPaletteCustom ? RGBColor{s.rgb[0], s.rgb[1], s.rgb[2]} : RGBTab(CTab(s.color));
        RGBForeColor(&c);
    } else {
        ForeColor(s.color);
    }
}

void UseBlack() {
    if (ColorScreen()) {
        const RGBColor black = RGBTab(0);
        RGBForeColor(&black);
    } else {
        ForeColor(blackColor);
    }
}

// The ellipsis is a single byte in the Mac Roman character set, so it can replace the last letter
// kept without changing the length.
constexpr unsigned char kEllipsis = 0xC9;
constexpr int kKeyNameLength = 16;

}  // namespace

// Builds a key entry as a Pascal string: an optional Y2 mark, then the name cut to 16 characters.
// False means there is no such signal, and the text is then not filled in. drawKey and EraseKey
// both use it, so the erased width matches the name drawn.
Boolean KeyEntryText(const CGrafData& plot, int32_t signal, Str255 text) {
    const PlotSignalRec* s = plot.Signal(signal);
    // Scatter plots are keyed by the Y signal of each pair.
    const PlotSignalRec* named = plot.isScatterPlot() ? plot.Signal(signal + 1) : s;
    if (s == nullptr || named == nullptr) return false;
    text[0] = 0;
    if (s->onY2) {
        std::memcpy(text + 1, "Y2 ", 3);
        text[0] = 3;
    }
    int n = named->name[0];
    const bool cut = n > kKeyNameLength;
    if (cut) n = kKeyNameLength;
    std::memcpy(text + 1 + text[0], named->name + 1, static_cast<size_t>(n));
    // text[0] still holds only the prefix length here, so this hits the last copied letter: byte
    // 16 without a prefix, byte 19 with one. The length is therefore updated afterwards. A name of
    // 20 letters ends up as 15 and the ellipsis.
    if (cut) text[text[0] + kKeyNameLength] = kEllipsis;
    text[0] = static_cast<unsigned char>(text[0] + n);
    return true;
}

// Keeps the port's clip and narrows it until the object goes out of scope. The saved clip lies in
// one shared region, so two of these must not be alive at once: the inner one would overwrite what
// the outer one has to restore.
PlotClip::PlotClip(const Rect& r) {
    // The two regions are made on first use and kept for later clips.
    if (gPlotScratchRgn1 == nullptr) {
        gPlotScratchRgn1 = NewRgn();
        gPlotScratchRgn2 = NewRgn();
    }
    GetClip(gPlotScratchRgn1);
    NarrowSavedClip(r);
}

PlotClip::~PlotClip() { SetClip(gPlotScratchRgn1); }

void PlotClip::NarrowSavedClip(const Rect& r) {
    RectRgn(gPlotScratchRgn2, &r);
    // The cut is made with the saved clip, not the current one. Calling this again with another
    // rectangle therefore replaces the last narrowing instead of adding to it.
    SectRgn(gPlotScratchRgn2, gPlotScratchRgn1, gPlotScratchRgn2);
    SetClip(gPlotScratchRgn2);
}

// Decides whether the recorded picture still fits, then leaves the drawing to RecordOrReplay.
// Nothing is drawn when the area misses the pane or the pane is too low.
void CPlotPane::Draw(Rect* area) {
    Rect paneRect;
    LongToQDRect(&frame, &paneRect);
    Rect meets;
    if (area != nullptr && !SectRect(area, &paneRect, &meets)) return;
    // A hidden graph part stays blank in the window, but clones and printing still show it.
    if (!printing && plotModel->hiddenPart == 1 && !clone) return;
    // Too low to plot: the plot window re-splits itself when it sees this.
    if (height < kLeastPlotPaneHeight) return;
    const bool systemBackground = OnSystemBackground();
    if (systemBackground)
        TheShellForWindows().SetSystemBackground();
    else
        BackColor(whiteColor);
    // The picture paints only its ink: a clone lies over the worksheet's blocks and hides
    // them, where the window's own graph lies on its white window.
    if (clone && !printing) EraseRect(area != nullptr ? &meets : &paneRect);
    PicHandle current = plotModel->pictures[0];
    // graphDisplay remembers that the last drawing reached past the clip, so its recording may be
    // incomplete. Clones record anew at each drawing.
    if (plotModel->graphDisplay || clone) pictureStale = true;
    if (page == 1 && current != nullptr) {
        Rect picFrame;
        QDGetPictureBounds(current, &picFrame);
        // DrawPicture scales a picture to its target rectangle, so replaying one of another size
        // would distort lines and lettering; it is recorded again instead.
        if (picFrame.bottom - picFrame.top != height || picFrame.right - picFrame.left != width)
            pictureStale = true;
    }
    Rect drawRect = paneRect;
    if (printing) drawRect = Rect{0, 0, height, width};
    // The readout line is drawn by exclusive-or: painted over, it would come back where it
    // stood at the next move of the mouse.
    if (!printing && stickShown) zapStick();
    RecordOrReplay(drawRect);
    // The background is set a second time because drawMost turns it white while recording.
    if (systemBackground)
        TheShellForWindows().SetSystemBackground();
    else
        BackColor(whiteColor);
}

// Page 1 is recorded and shown in one go when its picture is stale or absent; otherwise the page's
// stored picture is replayed. During a text edit even a stale picture is replayed, and the
// recording waits until a Draw after the edit.
void CPlotPane::RecordOrReplay(const Rect& drawRect) {
    PicHandle current = plotModel->pictures[0];
    if (page == 1 && (pictureStale || current == nullptr) && !editing) {
        // The flag must be cleared before FinishPict, which sets it again when printing or when
        // the pane reaches past the clip. Clearing it afterwards would lose that request.
        pictureStale = false;
        FinishPict(&drawRect, true, false);
        drawBorder();
        plotterCleanHouse();
        plotModel->graphDisplay = beyondPort;
        return;
    }
    // Pages 2 to 4 take their stored pictures. For other numbers, or an empty slot, no picture is
    // drawn.
    PicHandle shown = page == 1 ? current : (page >= 2 && page <= 4 ? plotModel->pictures[PictureSlotOfPage(page)] : nullptr);
    if (shown != nullptr) {
        // Text and pen are put in a known state first, since a picture that does not set them
        // itself would be replayed with whatever was left in the port.
        TextFace(normal);
        TextFont(0);
        TextSize(9);
        PenNormal();
        DrawPicture(shown, &drawRect);
    }
    drawBorder();
    plotterCleanHouse();
    plotModel->graphDisplay = beyondPort;
}

// The inherited drawing runs on a white background, and the system background is put back for what
// follows.
void CPlotPane::DrawAll(Rect* area) {
    BackColor(whiteColor);
    CPanorama::DrawAll(area);
    TheShellForWindows().SetSystemBackground();
}

// Marks page 1 with a gray border three pixels wide while sectionState is 1. RecordOrReplay calls
// it after the picture is closed, so the border does not become part of the recording or of a
// copy.
void CPlotPane::drawBorder() {
    if (sectionState != 1 || page != 1) return;
    PenSize(3, 3);
    PenPat(&kPlotGray);
    Rect r{0, 0, height, width};
    MacFrameRect(&r);
    PenNormal();
}

// Records the graph without showing it: with showPen false, the pen that OpenPicture hides stays
// hidden. copy relies on this to refresh a stale picture.
void CPlotPane::BuildPict(Boolean axesOnly) {
    Prepare();
    Rect r;
    LongToQDRect(&aperture, &r);
    FinishPict(&r, false, axesOnly);
}

// Lays out the axes for the present size and then draws them. On screen the drawing goes into
// picture 0; in print it goes straight to the page and the stored picture is left alone.
void CPlotPane::FinishPict(const Rect* rect, Boolean showPen, Boolean axesOnly) {
    GrafPtr savedPort;
    GetPort(&savedPort);
    OGPRecord* rec = &plotModel->axes;
    // The plot rectangle follows the pane's size and must be set before the steps and labels,
    // which are drawn against it.
    OGPSetPlotRect(kPlotLeftMargin, kPlotTopMargin, static_cast<int16_t>(width - kPlotRightMargin),
                   static_cast<int16_t>(height - kPlotBottomMargin), rec);
    // These calls only work out positions and texts; drawMost does the drawing later. Strip charts
    // get labels but no computed grid or tick marks.
    if (plotModel->plotType != kStripChart) {
        if (plotModel->grid > 0) Grid();
        TickMarks();
    }
    TickLabels();
    Labels();
    if (!printing) {
        // The old picture is released before its slot is overwritten, otherwise its memory would
        // be lost.
        if (plotModel->pictures[0] != nullptr) KillPicture(plotModel->pictures[0]);
        plotModel->pictures[0] = OpenPicture(rect);
        // OpenPicture hides the pen, so drawing is recorded but not seen. ShowPen makes it appear
        // on the screen as well, and the HidePen below balances it before ClosePicture shows the
        // pen again.
        if (showPen) ShowPen();
    }
    if (axesOnly)
        drawMost(rect);
    else
        drawMuch(rect);
    if (!printing) {
        if (showPen) HidePen();
        ClosePicture();
    } else {
        // The layout now fits the paper, so the next screen drawing must work it out again.
        pictureStale = true;
    }
    plotterCleanHouse();
    GrafPtr port;
    GetPort(&port);
    Rect clipBox = (**port->clipRgn).rgnBBox;
    Rect paneRect;
    LongToQDRect(&frame, &paneRect);
    // True when any side of the pane lies outside the clip's bounding box. On screen the recording
    // is then marked stale, and beyondPort passes the finding on to graphDisplay.
    const bool beyond = paneRect.left < clipBox.left || paneRect.top < clipBox.top ||
                        paneRect.right > clipBox.right || paneRect.bottom > clipBox.bottom;
    if (!printing && beyond) pictureStale = true;
    beyondPort = beyond;
    SetPort(savedPort);
    InitCursor();
}

// Draws everything but the traces and the key: labels, title, grid, tick marks and frame. The
// required label objects are checked first; optional ones are tested where they are used.
void CPlotPane::drawMost(const Rect*) {
    if (xTickLabels == nullptr || y1TickLabels == nullptr || xAxisLabel == nullptr || titleLabel == nullptr ||
        plotModel == nullptr) {
        // The text is a Pascal string: \x1A is its length, 26 characters, and must change with the
        // wording.
        postError(0, reinterpret_cast<ConstStr255Param>("\x1AInternal error in drawMost"));
        return;
    }
    BackColor(whiteColor);
    PenNormal();
    TextFace(normal);
    TextFont(0);
    TextSize(9);
    OGPRecord* rec = &plotModel->axes;
    const bool stripOrBar = plotModel->plotType == kStripChart || plotModel->plotType == kBarPlot;
    xTickLabels->Draw(rec);
    y1TickLabels->Draw(rec);
    xAxisLabel->Draw(rec);
    drawYLabel();
    titleLabel->Draw(rec);
    if (rec->y2InUse) {
        // The Y2 bounds hold until the end of this block, so the X and Y1 parts that follow are
        // drawn after they are released.
        Y2Bounds y2(rec, true);
        if (!stripOrBar && y2TickMarks != nullptr) y2TickMarks->Draw(rec);
        if (y2TickLabels != nullptr) y2TickLabels->Draw(rec);
        drawY2Label();
    }
    if (!stripOrBar) {
        if (plotModel->grid > 0) {
            if (xGridLines != nullptr) xGridLines->Draw(rec);
            if (yGridLines != nullptr) yGridLines->Draw(rec);
        }
        if (xTickMarks != nullptr) xTickMarks->Draw(rec);
        if (y1TickMarks != nullptr) y1TickMarks->Draw(rec);
    }
    // The frame comes after the grid and ticks, and the Y2 colour last, because it paints over the
    // frame's right edge.
    frameObject->Draw(rec);
    DrawY2Color();
}

// Adds the traces and the key to what drawMost draws. The clip covers the traces alone; its block
// ends before the key, which lies below the plot rectangle.
void CPlotPane::drawMuch(const Rect* area) {
    drawMost(area);
    OGPRecord* rec = &plotModel->axes;
    {
        PlotClip clip(rec->plotRect);
        const int32_t group = GroupSize(plotModel->plotType);
        // The division drops an incomplete group: seven signals in an XY plot make three pairs,
        // and the seventh is not drawn.
        const int32_t groups = plotModel->signalCount / group;
        const bool atLeastOne = plotModel->plotType == kXYLine || plotModel->plotType == kBarPlot;
        for (int32_t g = 0; g < groups; ++g) {
            // Later traces lie over earlier ones, so reversing the order changes which is on top.
            // With three XY pairs reversed, the first pass starts at signal 4.
            const int32_t s = (plotModel->reverseOrder ? groups - 1 - g : g) * group;
            const PlotSignalRec* first = plotModel->Signal(s);
            // The first signal of a group decides for the whole group. XY and bar plots can show a
            // single point, while the other types need two.
            if (first->state == kSignalHidden || first->pointCount < (atLeastOne ? 1 : 2)) continue;
            Y2Bounds y2(rec, first->onY2 != 0);
            if (plotModel->plotType == kBarPlot)
                setupBar(s);
            else
                setupLine(s);
            switch (plotModel->plotType) {
            case kTimeLine: TimeLine(s, area); break;
            case kXYLine: XYLine(s); break;
            case kErrorBars: drawErrorBar(s, area); break;
            case kStripChart: drawStrip(s, area); break;
            case kWorm: drawWorm(s); break;
            case kBarPlot: drawBar(s); break;
            }
        }
        // drawMost leaves out the tick marks of bar plots. They are drawn here, after the bars, so
        // that the bars do not cover them.
        if (plotModel->plotType == kBarPlot && xTickMarks != nullptr) xTickMarks->Draw(rec);
    }
    if (plotModel->showKey == 1)
        for (int32_t s = 0; s < plotModel->signalCount; ++s) drawKey(s);
    plotterCleanHouse();
}

// Called as points arrive during a run. Time lines collect points and draw them in batches; other
// types draw at once. The picture is then stale, because the new piece went to the screen and not
// into the recording.
void CPlotPane::drawOnePt(int32_t signal) {
    if (page != 1 || (plotModel->hiddenPart == 1 && !clone)) return;
    AdjustRect(true);
    GrowCounts();
    if (plotModel->plotType == kTimeLine && signal >= 0 && signal < plotModel->signalCount) {
        int32_t& count = Counts()[signal];
        ++count;
        const OGPRecord& rec = plotModel->axes;
        // A batch covers about ten pixels. With X from 0 to 1000, a time step of 0.5 and a plot
        // 400 wide, 2000 steps over 40 batches give 50 points per drawing.
        const double steps = std::trunc((rec.xMax - rec.xMin) / plotModel->timeStep);
        const double perBatch = PlotWidth() * 0.1;
        double threshold = perBatch > 0.0 ? std::trunc(steps / perBatch) : 1.0;
        // Written as a negation so that a result that is not a number becomes 1 as well.
        if (!(threshold >= 1.0)) threshold = 1.0;
        if (count < threshold) return;
    }
    Prepare();
    plotModel->axes.outerRect = plotModel->axes.plotRect;
    drawLittle(signal);
    pictureStale = true;
    plotterCleanHouse();
    // Other plot types reach this without the range check above, so the index is tested against
    // the handle's size, at four bytes per counter.
    if (signal >= 0 && signal * 4 < GetHandleSize(signalCounts)) Counts()[signal] = 0;
}

// Draws what drawOnePt still holds back at the end of a time line. With batches of 50, a signal of
// 1230 points would otherwise lack its last 30.
void CPlotPane::finishPlot(int32_t signal) {
    if (signal < 0 || signal >= plotModel->signalCount) return;
    if (plotModel->hiddenPart == 1 || page != 1 || HeldBack(signal) <= 0 || plotModel->plotType != kTimeLine)
        return;
    Prepare();
    plotModel->axes.outerRect = plotModel->axes.plotRect;
    drawLittle(signal);
    plotterCleanHouse();
    Counts()[signal] = 0;
}

// Draws only the newest piece of one signal over the graph already on screen. Clip and Y2 bounds
// are set up as in drawMuch, but here all types need two points.
void CPlotPane::drawLittle(int32_t signal) {
    AdjustRect(true);
    OGPRecord* rec = &plotModel->axes;
    const Rect update = rec->plotRect;
    PlotClip clip(update);
    const PlotSignalRec* s = plotModel->Signal(signal);
    if (s == nullptr || s->state == kSignalHidden || s->pointCount < 2) return;
    Y2Bounds y2(rec, s->onY2 != 0);
    switch (plotModel->plotType) {
    case kTimeLine:
        setupLine(signal);
        NextPoint(signal, &update);
        break;
    case kXYLine:
        setupLine(signal);
        XYPoint(signal, &update);
        break;
    case kErrorBars:
        setupLine(signal);
        drawOneError(signal, &update);
        break;
    case kStripChart:
        if (drawingCache != s->lastIndex) shuffleTicks();
        setupLine(signal);
        shuffleStrip(signal, &update);
        frameObject->Draw(rec);
        break;
    case kWorm:
        setupLine(signal);
        drawWormHead(signal, &update);
        break;
    case kBarPlot:
        setupBar(signal);
        drawOneBar(signal, &update);
        break;
    }
}

namespace {

// Where the key entry of `signal` starts (the sample's left end), or false when the
// signal has no entry in the key's two rows.
bool KeyEntryStart(const CPlotPane& pane, int32_t signal, Point* at) {
    const CGrafData& plot = *pane.plotModel;
    int16_t column = 100;
    // A pane 425 wide fits four entries of 100 pixels per row, enough for eight signals in two
    // rows. With nine, the columns shrink to 80 and a row takes five.
    int32_t perRow = (pane.width - 25) / 100;
    if (2 * perRow < plot.signalCount) {
        column = 80;
        ++perRow;
    }
    if (perRow < 1) return false;
    int32_t entry = signal;
    if (plot.isScatterPlot()) {
        // Pairs and groups of four share one entry, placed under their first signal; the others
        // report that they have none.
        if (signal % 2 != 0) return false;
        entry = signal / 2;
    } else if (plot.plotType == kErrorBars) {
        if (signal % 4 != 0) return false;
        entry = signal / 4;
    }
    const int32_t row = entry / perRow;
    if (row > 1) return false;   // the key has two rows
    // With five entries per row, entry 6 falls in row 1, column 1: h is 1 * 80 + 30 = 110 and v is
    // height - 11. The first row stands at height - 22.
    at->h = static_cast<int16_t>((entry % perRow) * column + 30);
    at->v = static_cast<int16_t>(pane.height - 11 * (2 - row));
    return true;
}

}  // namespace

void CPlotPane::drawKey(int32_t signal) {
    const PlotSignalRec* s = plotModel->Signal(signal);
    if (s == nullptr) return;
    Point at;
    if (!KeyEntryStart(*this, signal, &at)) return;
    Str255 text;
    if (!KeyEntryText(*plotModel, signal, text)) return;

    const int16_t x = at.h, y = at.v;
    fixFont(0);
    MoveTo(x, y);
    PenPat(&PlotPattern(s->pattern));
    PenSize(s->width, s->width);
    UseSignalColor(*s);
    drawSeg(signal, s->style, s->symbol, s->width, x, static_cast<int16_t>(y + 4 - s->width / 2));
    fixFont(1);
    // drawSeg leaves the pen 12 pixels right of x, so the name starts at x + 20 and three pixels
    // below the sample line. EraseKey repeats this sum and must be changed together with it.
    Move(8, 3);
    UseBlack();
    DrawString(text);
}

// Draws the sample of a key entry, either a plain line or a symbol in a patterned box. Both ways
// end with the pen at x + 12 on the line's height, which drawKey counts on when placing the name.
void CPlotPane::drawSeg(int32_t signal, int16_t, int16_t symbol, int16_t, int16_t x, int16_t y) {
    const PlotSignalRec* s = plotModel->Signal(signal);
    MoveTo(x, y);
    if (symbol == 0) {
        Line(12, 0);
        return;
    }
    Move(4, 0);
    Point pen;
    GetPen(&pen);
    // The square of 15 shrinks to 12 by 12 after the inset and the two subtractions. The later
    // inset clears 8 by 8 inside it, leaving a band two pixels wide around the symbol.
    Rect box{static_cast<int16_t>(pen.v - 5), pen.h, static_cast<int16_t>(pen.v + 10), static_cast<int16_t>(pen.h + 15)};
    MacInsetRect(&box, 1, 1);
    box.bottom -= 1;
    box.right -= 1;
    if (s != nullptr && s->pattern >= 0 && s->pattern <= 3) MacFillRect(&box, &PlotPattern(s->pattern));
    PenNormal();
    // The box has been filled in the signal's colour by now; black is set for the symbol alone.
    UseBlack();
    Move(6, 1);
    MacInsetRect(&box, 2, 2);
    EraseRect(&box);
    DrawSymbol(3, static_cast<uint8_t>(symbol), 1, 1, s != nullptr ? static_cast<char>(s->plotChar) : 'q');
    MoveTo(static_cast<int16_t>(x + 12), y);
}

void CPlotPane::EraseKey() {
    Rect r{static_cast<int16_t>(height - 23), 20, height, width};
    EraseRect(&r);
    // The tallest letters of a name in the first row reach above that band: each
    // entry's name is erased to the top of its letters as well.
    fixFont(1);
    // The measurements must be taken in the font drawKey writes names with, so fixFont(1) comes
    // first.
    FontInfo font;
    GetFontInfo(&font);
    for (int32_t signal = 0; signal < plotModel->signalCount; ++signal) {
        const PlotSignalRec* s = plotModel->Signal(signal);
        Point at;
        Str255 text;
        if (s == nullptr || !KeyEntryStart(*this, signal, &at) || !KeyEntryText(*plotModel, signal, text)) continue;
        const auto baseline = static_cast<int16_t>(at.v + 4 - s->width / 2 + 3);   // as drawKey writes it
        const auto left = static_cast<int16_t>(at.h + 20);
        // With a line width of 1 the first row's baseline is height - 15. An ascent of 9 reaches
        // up to height - 24, one pixel above the band erased first.
        Rect letters{static_cast<int16_t>(baseline - font.ascent), left, static_cast<int16_t>(baseline + font.descent),
                     static_cast<int16_t>(left + StringWidth(text))};
        EraseRect(&letters);
    }
}

// Marks the right edge of the plot in the Y2 colour and pattern; when both are 0 the frame is left
// as it is.
void CPlotPane::DrawY2Color() {
    const OGPRecord& rec = plotModel->axes;
    if (!rec.y2InUse || (plotModel->y2Color == 0 && plotModel->y2Pattern == 0)) return;
    PenNormal();
    if (plotModel->y2Color != kPaletteCustom) ForeColor(plotModel->y2Color);
    if (plotModel->y2Pattern >= 0 && plotModel->y2Pattern <= 3) PenPat(&PlotPattern(plotModel->y2Pattern));
    PenSize(2, 2);
    const Rect& r = rec.plotRect;
    MoveTo(static_cast<int16_t>(r.right - 1), r.top);
    // The pen hangs right and down from its position, so a 2 by 2 pen covers columns right - 1 and
    // right. Stopping at bottom - 2 makes the last row painted bottom - 1.
    MacLineTo(static_cast<int16_t>(r.right - 1), static_cast<int16_t>(r.bottom - 2));
    PenNormal();
}

namespace {

// Small panes can bring the computed counts down to 0, and the axis range is divided by them.
int32_t AtLeastOne(int32_t n) { return n < 1 ? 1 : n; }

// Linear stepping, or decade stepping between the limits when the axis object is a
// logarithmic one.
template <class Log>
void Steps(OGPGrid* g, bool logarithmic, double lo, double step, double hi) {
    if (g == nullptr) return;
    // If the axis is logarithmic but the object is not, the cast fails and the linear stepping
    // below is used.
    if (logarithmic)
        if (Log* l = dynamic_cast<Log*>(g)) {
            l->SetLogLimits(lo, hi);
            return;
        }
    g->SetMinors(lo, step, hi);
}

template <class Log, class Linear>
void LabelSteps(OGPGrid* g, bool logarithmic, double lo, double step, double hi) {
    if (logarithmic)
        if (Log* l = dynamic_cast<Log*>(g)) {
            l->SetLogLabels(lo, hi);
            return;
        }
    // The cast also covers a null object, which simply stays unlabelled.
    if (Linear* l = dynamic_cast<Linear*>(g)) l->SetLabels(lo, step, hi);
}

}  // namespace

void CPlotPane::Grid() {
    if (plotModel->grid == 0) return;
    OGPRecord* rec = &plotModel->axes;
    // Whole-number division makes the count grow in jumps: a width of 530 gives 400 / 65 = 6,
    // halved to 3, times 4 = 12 divisions at grid 1 and 24 at grid 2. A tick count set for the
    // axis replaces this.
    int32_t xDivisions = ((width - 130) / 65 / 2) * 4 * plotModel->grid;
    if (plotModel->xTicks != 0) xDivisions = plotModel->xTicks;
    // Bar plots get a single X division even when a tick count is set.
    if (xDivisions < 1 || plotModel->plotType == kBarPlot) xDivisions = 1;
    Steps<OGPXLogGridLine>(xGridLines, rec->xLog, rec->xMin, (rec->xMax - rec->xMin) / xDivisions, rec->xMax);
    int32_t yDivisions = ((height - 90) / 35 / 2) * 2 * plotModel->grid;
    if (plotModel->y1Ticks != 0) yDivisions = plotModel->y1Ticks;
    yDivisions = AtLeastOne(yDivisions);
    Steps<OGPYLogGridLine>(yGridLines, rec->yLog, rec->yMin, (rec->yMax - rec->yMin) / yDivisions, rec->yMax);
}

namespace {

// One tick or label per bar when the X axis runs from 0 to one past the last bar.
bool BarAligned(const CGrafData& plot) {
    // Bars 1 to 10 with barCount 10 and X from 0 to 11 pass: (10 - 1 + 1) / 10 is 1. The zero test
    // on the count protects the division, and the limits must match exactly.
    const OGPRecord& rec = plot.axes;
    return rec.xMin == 0.0 && rec.xMax == plot.lastBar + 1.0 && plot.barCount != 0 &&
           ((plot.lastBar - plot.firstBar) + 1.0) / plot.barCount == 1.0;
}

}  // namespace

void CPlotPane::TickMarks() {
    OGPRecord* rec = &plotModel->axes;
    const bool bar = plotModel->plotType == kBarPlot;
    const int32_t w = width - 130;
    // At a width of 530 this gives 24 ticks, where TickLabels gives 6 labels, so each label meets
    // a tick. Bar plots get 6 of both.
    int32_t xCount = AtLeastOne((w / 65 / 2) * (bar ? 2 : 8));
    if (plotModel->xTicks != 0) xCount = plotModel->xTicks;
    // With more than 14 pixels per bar, the ticks step by one unit and meet the bars; X from 0 to
    // 11 gives 11 steps. This overrides a set tick count, and TickLabels has to apply the same
    // rule to keep labels and ticks together.
    if (bar && BarAligned(*plotModel) && plotModel->barCount > 0 && w / plotModel->barCount > 14)
        xCount = AtLeastOne(static_cast<int32_t>(std::trunc(rec->xMax - rec->xMin)));
    Steps<OGPXLogTickMark>(xTickMarks, rec->xLog, rec->xMin, (rec->xMax - rec->xMin) / xCount, rec->xMax);

    int32_t yCount = AtLeastOne(((height - 90) / 35 / 2) * 8);
    if (plotModel->y1Ticks != 0) yCount = plotModel->y1Ticks;
    Steps<OGPYLogTickMark>(y1TickMarks, rec->yLog, rec->yMin, (rec->yMax - rec->yMin) / yCount, rec->yMax);

    if (rec->y2InUse) {
        // The right side belongs to the Y2 ticks now, so the Y1 ticks are confined to the left.
        if (auto* ticks = dynamic_cast<OGPYTickMark*>(y1TickMarks)) ticks->SetSide(kYLeft);
        int32_t y2Count = AtLeastOne(((height - 90) / 35 / 2) * 8);
        if (plotModel->y2Ticks != 0) y2Count = plotModel->y2Ticks;
        Steps<OGPYLogTickMark>(y2TickMarks, rec->y2Log, rec->y2Min, (rec->y2Max - rec->y2Min) / y2Count,
                               rec->y2Max);
    }
}

void CPlotPane::TickLabels() {
    OGPRecord* rec = &plotModel->axes;
    const int32_t w = width - 130;
    int32_t xCount = AtLeastOne((w / 65 / 2) * 2);
    if (plotModel->xTicks != 0) xCount = plotModel->xTicks;
    if (plotModel->plotType == kBarPlot && BarAligned(*plotModel) && plotModel->barCount > 0 &&
        w / plotModel->barCount > 14)
        xCount = AtLeastOne(static_cast<int32_t>(std::trunc(rec->xMax - rec->xMin)));
    LabelSteps<OGPXLogTickLabel, OGPXTickLabel>(xTickLabels, rec->xLog, rec->xMin, (rec->xMax - rec->xMin) / xCount,
                                                rec->xMax);

    // This automatic count serves both Y axes, each of which may replace it with its own tick
    // count. A height of 300 gives 210 / 35 = 6, halved to 3, times 4 = 12 steps.
    const int32_t yCount = AtLeastOne(((height - 90) / 35 / 2) * 4);
    const int32_t y1Count = plotModel->y1Ticks != 0 ? plotModel->y1Ticks : yCount;
    LabelSteps<OGPYLogTickLabel, OGPYTickLabel>(y1TickLabels, rec->yLog, rec->yMin,
                                                (rec->yMax - rec->yMin) / y1Count, rec->yMax);
    if (rec->y2InUse) {
        const int32_t y2Count = plotModel->y2Ticks != 0 ? plotModel->y2Ticks : yCount;
        LabelSteps<OGPYLogTickLabel, OGPYTickLabel>(y2TickLabels, rec->y2Log, rec->y2Min,
                                                    (rec->y2Max - rec->y2Min) / y2Count, rec->y2Max);
    }
}

// Copies the present names into the label objects before each drawing, so a renamed axis or title
// shows at the next recording. The Y labels are left to drawYLabel and drawY2Label.
void CPlotPane::Labels() {
    xAxisLabel->SetText(plotModel->xName);
    titleLabel->SetText(plotModel->title);
}
