// plot/pane/tests/PlotPaneTest.cpp
// The plot pane's structure and layout, its recorded picture, the points it draws during
// a run, and pictures of the six plot types drawn from fixed data.
#include <cmath>
#include <typeinfo>

#include "blockcall/GlobalsRecord.h"
#include "plot/axes/OGPLogAxes.h"
#include "plot/axes/OGPXLabel.h"
#include "plot/series/OGPColumnPlot.h"
#include "plot/series/OGPLogPlots.h"
#include "plot/pane/PlotPaneViews.h"
#include "toolbox/dialogs/AlertLog.h"
#include "PlotPaneFixture.h"

namespace {

using namespace panetest;

// Checks the plot pane from outside: the objects it builds, its layout, its recorded picture,
// drawing during a run, the key and the plot types. A typical test sets axes and signals on plot_,
// makes a pane of a given size, draws, and reads pixels back. The expected pixels follow from the
// layout: the plot rectangle lies 65 pixels in from the left and right, 40 from the top and 50
// from the bottom. In a 400 x 300 pane with both axes from 0 to 10, (x, y) is therefore at (65 +
// 27x, 250 - 21y).
std::vector<double> Ramp(int n) {
    std::vector<double> v;
    for (int i = 0; i < n; ++i) v.push_back(i);
    return v;
}

// The X and Y1 flags together choose the first series class, the X and Y2 flags the second, and
// the eight cases are all combinations of the three. A separate second series is expected just
// when the Y1 and Y2 flags differ.
TEST_F(PlotPaneTest, SeriesObjectsByTheLogarithmicFlags) {
    struct Case {
        bool x, y1, y2;
        const std::type_info& first;
        const std::type_info* second;
    };
    const Case cases[] = {
        {false, false, false, typeid(OGPLinearPlot), nullptr},
        {true, true, true, typeid(OGPLogLogPlot), nullptr},
        {true, false, false, typeid(OGPSemiLogXPlot), nullptr},
        {false, true, true, typeid(OGPSemiLogYPlot), nullptr},
        {true, true, false, typeid(OGPLogLogPlot), &typeid(OGPSemiLogXPlot)},
        {false, true, false, typeid(OGPSemiLogYPlot), &typeid(OGPLinearPlot)},
        {false, false, true, typeid(OGPLinearPlot), &typeid(OGPSemiLogYPlot)},
        {true, false, true, typeid(OGPSemiLogXPlot), &typeid(OGPLogLogPlot)},
    };
    Axes(1, 10, 1, 10);
    CPlotPane* pane = MakePane(400, 300);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << c.y1 << c.y2);
        plot_->axes.xLog = c.x;
        plot_->axes.yLog = c.y1;
        plot_->axes.y2Log = c.y2;
        pane->BuildAxes(true);
        EXPECT_EQ(typeid(*pane->y1Series), c.first);
        EXPECT_EQ(pane->separateY2, c.second != nullptr);
        if (c.second != nullptr) {
            EXPECT_EQ(typeid(*pane->y2Series), *c.second);
        }
        EXPECT_EQ(dynamic_cast<OGPXLogGridLine*>(pane->xGridLines) != nullptr, c.x);
        EXPECT_EQ(dynamic_cast<OGPYLogTickLabel*>(pane->y2TickLabels) != nullptr, c.y2);
    }
    // The last case leaves xLog and y2Log set, so the zero expected below shows that BuildAxes
    // clears the flags for a bar plot.
    plot_->plotType = kBarPlot;
    pane->BuildAxes(true);
    EXPECT_NE(dynamic_cast<OGPColumnPlot*>(pane->y1Series), nullptr);
    EXPECT_EQ(plot_->axes.xLog | plot_->axes.yLog | plot_->axes.y2Log, 0) << "a bar plot has linear axes";
}

// squareMe gives the change in size that makes the plot rectangle square, taken from the longer
// side. At 400 x 300 the plot is 270 x 210, so dh is 210 - 270 = -60; at 300 x 400 it is 170 x
// 310, so dv is -140. The other two are square already, one of them as an empty 0 x 0 plot.
TEST_F(PlotPaneTest, LayoutAndSquaring) {
    struct Case {
        int16_t width, height, dh, dv;
    };
    const Case cases[] = {{400, 300, -60, 0}, {300, 400, 0, -140}, {130, 90, 0, 0}, {200, 160, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        CPlotPane* pane = MakePane(c.width, c.height);
        const Rect& r = plot_->axes.plotRect;
        EXPECT_EQ(r.left, 65);
        EXPECT_EQ(r.top, 40);
        EXPECT_EQ(r.right, c.width - 65);
        EXPECT_EQ(r.bottom, c.height - 50);
        int16_t dh, dv;
        pane->squareMe(&dh, &dv);
        EXPECT_EQ(dh, c.dh);
        EXPECT_EQ(dv, c.dv);
        pane->Dispose();
    }
}

TEST_F(PlotPaneTest, ThePictureIsRecordedOnceAndReplayed) {
    Axes(0, 10, 0, 10);
    Signal(0, 1, Ramp(11), 0, 10);
    CPlotPane* pane = MakePane(400, 300);
    Draw(pane);
    ASSERT_NE(plot_->pictures[0], nullptr);
    EXPECT_FALSE(pane->pictureStale);
    EXPECT_TRUE(InkNear(200, 145)) << "the trace at (5, 5)";

    // A change the pane is not told of: the update replays the recorded picture.
    Points(1)[5] = 9.0;
    // The old ink has to go first, or the trace left by the previous Draw would pass for a
    // replayed one.
    Erase();
    Draw(pane);
    EXPECT_TRUE(InkNear(200, 145));
    EXPECT_FALSE(InkNear(200, 61));

    pane->pictureStale = true;
    Erase();
    Draw(pane);
    EXPECT_FALSE(InkNear(200, 145));
    EXPECT_TRUE(InkNear(200, 61)) << "recorded anew with the changed point";

    Erase();
    pane->page = 2;   // no picture pushed yet: nothing is drawn, nothing recorded
    pane->pictureStale = true;
    Draw(pane);
    EXPECT_EQ(InkIn(0, 0, 400, 300), 0);
    EXPECT_TRUE(pane->pictureStale);
}

// The pane holds new points back until they cover ten pixels. 1000 time units over 500 pixels make
// 2 points a pixel, so a batch is 20 points: 990 points give 49 batches and leave 10, which
// finishPlot draws as the 50th piece.
TEST_F(PlotPaneTest, TimeLinePointsAreDrawnInBatchesOfTenPixels) {
    GiveArray(1, 1001);
    Axes(0, 1000, 0, 1000);
    Install(0, 1, 0, 0, 1000);
    plot_->timeStep = 1.0;
    plot_->Signal(0)->pattern = 0;
    plot_->Signal(0)->width = 1;
    CountingPane* pane = MakePane<CountingPane>(630, 350);   // a plot 500 pixels wide
    Draw(pane);
    // Cleared by hand so that the flag found set after the loop must come from the points drawn
    // there.
    pane->pictureStale = false;
    for (int i = 0; i < 990; ++i) {
        plot_->PlotNewPoint(0, i, i);
        pane->drawOnePt(0);
    }
    EXPECT_EQ(pane->pieces, 49) << "every 20th point of 990";
    EXPECT_EQ(pane->HeldBack(0), 10);
    EXPECT_TRUE(pane->pictureStale);
    // Value i lies at (65 + i / 2, 300 - 0.26 i).
    EXPECT_TRUE(InkNear(555, 45, 1)) << "drawn up to the 980th point";
    EXPECT_FALSE(InkNear(559, 43, 0)) << "the 989th is held back";
    pane->finishPlot(0);
    Snapshot("plot-batches.png");
    EXPECT_EQ(pane->pieces, 50);
    EXPECT_EQ(pane->HeldBack(0), 0);
    EXPECT_TRUE(InkNear(559, 43, 0)) << "finishPlot draws the rest";

    plot_->hiddenPart = 1;   // the graph hidden in its window: nothing drawn
    for (int i = 0; i < 40; ++i) pane->drawOnePt(0);
    EXPECT_EQ(pane->pieces, 50);
    pane->finishPlot(0);
    EXPECT_EQ(pane->pieces, 50);
}

// A strip chart moves its existing pixels left to make room for a new point. With 400 pixels for a
// strip of 100 points, one new point shifts the plot by 4 pixels.
TEST_F(PlotPaneTest, AStripScrollsByPlotWidthOverItsLength) {
    globals.DELTATIME = 1.0;
    globals.ENDTIME = 100.0;
    globals.CURRENTTIME = 50.0;
    plot_->plotType = kStripChart;
    plot_->stripLength = 100;
    Axes(0, 100, 0, 10);
    GiveArray(1, 100);
    Install(0, 1, 0, 0, 100);
    plot_->timeStep = 1.0;
    CPlotPane* pane = MakePane(530, 300);   // a plot 400 pixels wide: 4 pixels a point
    Draw(pane);
    plot_->PlotNewPoint(0, 0, 5.0);
    pane->Prepare();
    // Rect takes top, left, bottom, right, so the mark is one pixel wide at column 300, rows 120
    // to 123, clear of the trace at row 145. It belongs to no signal, so finding it at column 296
    // shows that pixels were moved, not drawn again.
    const Rect mark{120, 300, 124, 301};
    PaintRect(&mark);
    plot_->PlotNewPoint(0, 1, 5.0);
    pane->drawOnePt(0);
    EXPECT_TRUE(Black(296, 121)) << "scrolled 4 pixels left";
    EXPECT_FALSE(Black(300, 121));
    EXPECT_EQ(pane->drawingCache, 1);
    pane->drawOnePt(0);   // the same index again scrolls nothing
    EXPECT_TRUE(Black(296, 121));
}

class PlotTypes : public PlotPaneTest {
protected:
    // Draws the plot in a 400 x 300 pane (plot rectangle (65, 40)-(335, 250)), writes its
    // picture, and checks the frame, the tick label of the X minimum and the title.
    CPlotPane* DrawPlot(const char* png) {
        // A Pascal string: the first byte is the length, 8, which leaves out the closing zero byte
        // that memcpy also copies.
        const unsigned char title[] = "\x08Snapshot";
        std::memcpy(plot_->title, title, sizeof title);
        CPlotPane* pane = MakePane(400, 300);
        Draw(pane);
        Snapshot(png);
        EXPECT_EQ(Pixel(64, 145), 0u) << "the frame";
        EXPECT_EQ(Pixel(65, 145), 0u);
        EXPECT_GT(InkIn(58, 254, 72, 268), 0) << "the label of the X minimum";
        EXPECT_GT(InkIn(160, 24, 240, 38), 0) << "the title";
        return pane;
    }
};

TEST_F(PlotTypes, TimeLine) {
    Axes(0, 10, 0, 10);
    Signal(0, 1, Ramp(11), 0, 10);
    DrawPlot("plot-type-1-timeline.png");
    EXPECT_TRUE(InkNear(200, 145)) << "the point (5, 5)";
    EXPECT_FALSE(InkNear(200, 100));
}

// The two signals are the X and Y values of one trace. (2, 8) lands at (119, 82); ink at (119,
// 208) would be a point (2, 2), from a line rising where this one falls.
TEST_F(PlotTypes, XYLine) {
    plot_->plotType = kXYLine;
    Axes(0, 10, 0, 10);
    Signal(0, 1, {2, 8});
    Signal(1, 2, {8, 2});
    DrawPlot("plot-type-2-xy.png");
    EXPECT_TRUE(InkNear(200, 145)) << "the middle of (2, 8)-(8, 2)";
    EXPECT_TRUE(InkNear(119, 82));
    EXPECT_FALSE(InkNear(119, 208));
}

// The errors in signal 3 are 1, and one Y unit is 21 pixels. The mean 5 lies at row 145, so the
// bar ends at row 124: row 130 is on it and row 120 is beyond it.
TEST_F(PlotTypes, ErrorBars) {
    plot_->plotType = kErrorBars;
    plot_->stripLength = 5;
    Axes(0, 10, 0, 10);
    Signal(0, 1, {5, 5, 5, 5, 5}, 0, 10);
    Install(1, 1, 5, 0, 10);   // counts
    Install(2, 1, 5, 0, 10);   // sums of squares
    Signal(3, 2, {1, 1, 1, 1, 1}, 0, 10);
    DrawPlot("plot-type-3-errorbars.png");
    EXPECT_TRUE(Black(200, 130)) << "the bar of the point at t = 5 reaches 21 pixels above its mean";
    EXPECT_FALSE(Black(200, 120));
    EXPECT_EQ(plot_->Signal(0)->symbol, 10);
}

TEST_F(PlotTypes, StripChart) {
    plot_->plotType = kStripChart;
    plot_->stripLength = 10;
    Axes(0, 10, 0, 10);
    Signal(0, 1, Ramp(10), 0, 9);
    DrawPlot("plot-type-4-strip.png");
    EXPECT_TRUE(InkNear(200, 145));
}

TEST_F(PlotTypes, Worm) {
    plot_->plotType = kWorm;
    plot_->stripLength = 10;
    Axes(0, 10, 0, 10);
    Signal(0, 1, {2, 8});
    Signal(1, 2, {2, 8});
    DrawPlot("plot-type-5-worm.png");
    EXPECT_TRUE(InkNear(200, 145));
    EXPECT_FALSE(InkNear(200, 82));
}

// With X from 0 to 4 a unit is 67.5 pixels, so the column at x = 2 is centred on 65 + 135 = 200.
// Its height of 4 puts the top at row 250 - 84 = 166, between the two rows tested.
TEST_F(PlotTypes, Bar) {
    plot_->plotType = kBarPlot;
    plot_->barCount = 3;
    plot_->firstBar = 1;
    plot_->lastBar = 3;
    Axes(0, 4, 0, 10);
    Signal(0, 1, {2, 4, 6});
    DrawPlot("plot-type-6-bar.png");
    EXPECT_EQ(Pixel(200, 200), 0u) << "inside the column at x = 2, 4 high";
    EXPECT_EQ(Pixel(200, 160), 0xFFFFFFu) << "above its top";
}

}  // namespace

namespace {

using namespace panetest;

TEST_F(PlotPaneTest, ThePlotModelReachesItsPaneThroughItsViews) {
    PlotPaneViews views;
    Axes(0, 10, 0, 10);
    Signal(0, 1, Ramp(3), 0, 2);
    CountingPane* pane = MakePane<CountingPane>(400, 300);
    // Without values until DrawnScale succeeds; the ASSERT_TRUE below ends the test before they
    // could be read unset.
    double lo, hi, step;
    EXPECT_FALSE(views.DrawnScale(pane, 0, &lo, &hi, &step)) << "nothing drawn yet";
    Draw(pane);
    ASSERT_TRUE(views.DrawnScale(pane, 0, &lo, &hi, &step));
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 10);
    EXPECT_DOUBLE_EQ(step, 2.5);

    EXPECT_FALSE(views.PictureStale(pane));
    views.MarkPictureStale(pane);
    EXPECT_TRUE(views.PictureStale(pane));
    views.ChangePage(pane, 3);
    EXPECT_EQ(views.Page(pane), 3);
    views.ChangePage(pane, 1);

    plot_->plotType = kXYLine;   // not a time line: every point is drawn
    views.DrawOnePt(pane, 0);
    EXPECT_EQ(pane->pieces, 1);
    views.MakeBar(pane);
    EXPECT_NE(dynamic_cast<OGPColumnPlot*>(pane->y1Series), nullptr);

    views.MarkPictureStale(plot_);
    EXPECT_FALSE(views.PictureStale(plot_)) << "an object that is no plot pane is left alone";
}

}  // namespace

namespace {

using namespace panetest;

// A name that is too long is cut to 15 characters and a closing byte 0xC9, and a signal on the Y2
// axis gets "Y2 " in front. In an XY plot the pair that starts at signal 2 shows the name of
// signal 3, while the Y2 mark still comes from signal 2.
TEST_F(PlotPaneTest, KeyEntries) {
    Signal(0, 1, Ramp(3));
    Install(1, 1, 3);
    Install(2, 2, 3);
    Install(3, 2, 3);
    // The length byte has a literal of its own because A to F are hex digits and would otherwise
    // be read as part of the escape. 0x14 is 20, the number of letters.
    const unsigned char longName[] = "\x14" "ABCDEFGHIJKLMNOPQRST";
    std::memcpy(plot_->Signal(1)->name, longName, sizeof longName);
    const unsigned char second[] = "\x06Second";
    std::memcpy(plot_->Signal(3)->name, second, sizeof second);
    plot_->Signal(2)->onY2 = 1;
    struct Case {
        int16_t type;
        int32_t signal;
        std::string text;
    };
    const Case cases[] = {
        {kTimeLine, 0, "Trace"},
        {kTimeLine, 1, "ABCDEFGHIJKLMNO\xC9"},
        {kTimeLine, 2, "Y2 Trace"},
        {kXYLine, 0, "ABCDEFGHIJKLMNO\xC9"},   // named after the Y signal of the pair
        {kXYLine, 2, "Y2 Second"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        plot_->plotType = c.type;
        Str255 text;
        ASSERT_TRUE(KeyEntryText(*plot_, c.signal, text));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(text + 1), text[0]), c.text);
    }
}

// Entries fill the rows from left to right. With four 80-pixel columns, entry n, counted from 0,
// has its sample at x = (n mod 4) x 80 + 30: the seventh, n = 6, is in row 1 at 190, and an eighth
// would be at 270.
TEST_F(PlotPaneTest, KeyColumnsAndRows) {
    for (int n = 0; n < 7; ++n) Signal(n, 1, Ramp(3));
    plot_->showKey = 1;
    // 325 pixels: 3 entries of 100 pixels a row would leave the seventh for a third row,
    // so the columns narrow to 80 pixels and 4 fit a row.
    CPlotPane* pane = MakePane(325, 200);
    Draw(pane);
    Snapshot("plot-key.png");
    // An entry's sample line lies 4 pixels under its pen row: height - 22 for row 0,
    // height - 11 for row 1.
    EXPECT_GT(InkIn(270, 180, 285, 185), 0) << "the fourth entry, row 0 at x = 3 x 80 + 30";
    EXPECT_GT(InkIn(30, 191, 45, 196), 0) << "the fifth, row 1";
    EXPECT_GT(InkIn(190, 191, 205, 196), 0) << "the seventh";
    EXPECT_EQ(InkIn(270, 188, 325, 200), 0) << "no eighth";

    // 200 pixels: two entries of 80 pixels a row, so entry 3 ends the second row.
    pane->Dispose();
    // The wider key had an entry at this same place in row 1, and its ink would satisfy the check
    // below.
    Erase();
    pane = MakePane(200, 200);
    Draw(pane);
    EXPECT_GT(InkIn(110, 191, 125, 196), 0) << "entry 3 in row 1";
}

// A missing decoration must stop drawMost before it draws the first mark: the result is an alert
// and an empty pane, not a partial plot.
TEST_F(PlotPaneTest, AMissingDecorationIsReportedAndNothingDrawn) {
    Axes(0, 10, 0, 10);
    CPlotPane* pane = MakePane(400, 300);
    delete pane->xAxisLabel;
    pane->xAxisLabel = nullptr;
    pane->Prepare();
    Rect all{0, 0, 300, 400};
    pane->drawMost(&all);
    bool reported = false;
    for (const dialogs::AlertShown& shown : dialogs::AlertLog())
        for (const dialogs::AlertItem& item : shown.alert.items)
            reported |= item.text.find("Internal error in drawMost") != std::string::npos;
    EXPECT_TRUE(reported);
    EXPECT_EQ(InkIn(0, 0, 400, 300), 0);
}

// On a logarithmic axis from 1 to 1000 a decade takes a third of the length, 90 pixels across and
// 70 up, so (10, 10) is at (155, 180) and (100, 100) at (245, 110). Y1 is logarithmic and Y2
// linear, which is why separateY2 must be true.
TEST_F(PlotPaneTest, LogarithmicAxesAndTheY2Axis) {
    plot_->plotType = kXYLine;
    Axes(1, 1000, 1, 1000);
    plot_->axes.xLog = plot_->axes.yLog = 1;
    Signal(0, 1, {1, 10, 100, 1000});
    Signal(1, 2, {1, 10, 100, 1000});
    plot_->axes.y2InUse = 1;
    plot_->axes.y2Min = 0;
    plot_->axes.y2Max = 50;
    plot_->axes.y2Log = 0;
    CPlotPane* pane = MakePane(400, 300);
    pane->BuildAxes(true);
    ASSERT_TRUE(pane->separateY2);
    Draw(pane);
    Snapshot("plot-loglog-y2.png");
    EXPECT_TRUE(InkNear(155, 180)) << "(10, 10) a third of the way along both axes";
    EXPECT_TRUE(InkNear(245, 110));
    EXPECT_GT(InkIn(150, 254, 162, 268), 0) << "the label of the decade 10";
    EXPECT_GT(InkIn(337, 244, 360, 256), 0) << "the Y2 labels on the right";
}

}  // namespace

namespace {

using namespace panetest;

// While the ring of 4 points fills, segments are just added. Once a new point overwrites the
// oldest, the segment that began there has to disappear.
TEST_F(PlotPaneTest, AWormErasesItsTailOnceItsRingIsFull) {
    plot_->plotType = kWorm;
    plot_->stripLength = 4;
    Axes(0, 10, 0, 10);
    Signal(0, 1, {0, 0, 0, 0});
    Signal(1, 2, {0, 0, 0, 0});
    // The arrays keep their four slots, but the counts go back to 0 so that the worm starts empty.
    plot_->Signal(0)->pointCount = plot_->Signal(1)->pointCount = 0;
    CPlotPane* pane = MakePane(400, 300);
    Draw(pane);
    // A square walked from (1, 1) anticlockwise; a point maps to (65 + 27x, 250 - 21y).
    const double square[][2] = {{1, 1}, {9, 1}, {9, 9}, {1, 9}};
    for (int i = 0; i < 4; ++i) {
        plot_->PlotNewScatter(0, i, square[i][0], square[i][1]);
        pane->drawOnePt(0);
    }
    EXPECT_TRUE(InkNear(200, 229)) << "the bottom edge, (5, 1)";
    EXPECT_TRUE(InkNear(308, 145)) << "the right edge, (9, 5)";

    plot_->PlotNewScatter(0, 4, 5, 5);   // overwrites (1, 1)
    pane->drawOnePt(0);
    EXPECT_TRUE(InkNear(146, 103)) << "the head from (1, 9) to (5, 5)";
    EXPECT_FALSE(InkNear(200, 229)) << "the tail from (1, 1) to (9, 1) is erased";
    EXPECT_TRUE(InkNear(308, 145)) << "the rest stays";
}

}  // namespace
