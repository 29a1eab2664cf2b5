// plot/model/tests/PlotAxesTest.cpp
// Installing, adjusting, retiming and autoscaling the axes, and the changes of plot type.
#include <cmath>
#include <limits>

#include "blockcall/GlobalsRecord.h"
#include "model/blocktypes/RunFlags.h"
#include "plot/model/tests/PlotModelFixture.h"

namespace {

using plottest::gErrors;

// Checks how a plot model chooses and changes its axis bounds, and which plot types its signals
// allow. The tests work on the fixture's plot_ in slot 0: they install signals over the block's
// arrays, fill those arrays through Points, call one operation and compare the stored axes. Run
// times come from the block globals together with the gSimulation flag, which TearDown clears so
// that a test that set it does not change the next one. Many tests carry state from step to step,
// so the order of their lines matters.
class PlotAxes : public plottest::PlotModel {
protected:
    void TearDown() override {
        gSimulation = false;
        PlotModel::TearDown();
    }
    // The title and the axis names share one writable buffer, since InstallAxis may shorten the
    // string it is given. Y2 gets equal bounds, 0 and 0, which the model replaces with 0 to 1.
    void Axis(double x0, double x1, double y0 = 0.0, double y1 = 1.0) {
        unsigned char t[] = "\x01T";
        plot_->InstallAxis(t, t, false, x0, x1, t, false, y0, y1, t, false, 0.0, 0.0, 0, 0, 0);
    }
};

TEST_F(PlotAxes, InstallAxisReplacesEqualAndMissingBounds) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Equal X bounds, 5 and 5, are replaced as a pair by 0 to 10, while a missing Y minimum
    // becomes 0 and leaves the given maximum of 4 alone.
    Axis(5.0, 5.0, nan, 4.0);
    EXPECT_EQ(plot_->axes.xMin, 0.0);
    EXPECT_EQ(plot_->axes.xMax, 10.0);
    EXPECT_EQ(plot_->startTime, 0.0);
    EXPECT_EQ(plot_->endTime, 10.0);
    EXPECT_EQ(plot_->axes.yMin, 0.0);
    EXPECT_EQ(plot_->axes.yMax, 4.0);
    EXPECT_EQ(plot_->axes.y2Max, 1.0) << "equal Y2 bounds become 0 to 1";
    EXPECT_EQ(plot_->axesInstalled, 1);
    // The length byte, 40, stands in a literal of its own because a hex escape takes in the hex
    // digits that follow it.
    unsigned char longTitle[] = "\x28" "0123456789012345678901234567890123456789";
    plot_->InstallAxis(longTitle, longTitle, false, 0, 1, longTitle, false, 0, 1, longTitle, false, 0, 1, 0, 0, 0);
    EXPECT_EQ(plot_->title[0], 32);
    EXPECT_EQ(longTitle[0], 32) << "the caller's string is shortened too";
}

TEST_F(PlotAxes, AdjustPlotOrdersRefusesAndKeeps) {
    // Bounds given the wrong way round are swapped, so 10 and 0 are stored as 0 and 10.
    EXPECT_TRUE(plot_->AdjustPlot(10, 0, 0, 1, 0, 1));
    EXPECT_EQ(plot_->axes.xMin, 0);
    EXPECT_EQ(plot_->axes.xMax, 10);
    EXPECT_FALSE(plot_->AdjustPlot(0, 1e-301, 0, 1, 0, 1));
    EXPECT_EQ(plot_->axes.xMax, 10);
    // On a logarithmic X axis a minimum of 0 is refused, and the bounds from the first call stay
    // in place.
    plot_->axes.xLog = 1;
    EXPECT_FALSE(plot_->AdjustPlot(0, 100, 0, 1, 0, 1));
    EXPECT_EQ(plot_->axes.xMin, 0);
    EXPECT_EQ(plot_->axes.xMax, 10);
}

TEST_F(PlotAxes, AutoscaleXByPlotType) {
    GiveArray(1, 20);
    Install(0, 1, 11, 0.0, 10.0);
    EXPECT_TRUE(plot_->doAutoscaleX());
    EXPECT_EQ(plot_->axes.xMin, 0.0);
    EXPECT_EQ(plot_->axes.xMax, 10.0);
    // With its one signal hidden the plot has no points to measure, so X falls back to a single
    // step from the start time.
    plot_->Signal(0)->state = kSignalHidden;
    EXPECT_TRUE(plot_->doAutoscaleX());
    EXPECT_EQ(plot_->axes.xMax, 1.0) << "start time + time step";
    plot_->plotType = kBarPlot;
    EXPECT_TRUE(plot_->doAutoscaleX());
    EXPECT_EQ(plot_->axes.xMin, 0.0);
    EXPECT_EQ(plot_->axes.xMax, 11.0);
    // Once first and last bars are set, they replace the default bar range of 0 to 11.
    plot_->firstBar = 0.5;
    plot_->lastBar = 1.2;
    EXPECT_TRUE(plot_->doAutoscaleX());
    EXPECT_EQ(plot_->axes.xMin, 0.5);
    EXPECT_EQ(plot_->axes.xMax, 1.2);
}

TEST_F(PlotAxes, AutoscaleYWidensEqualBounds) {
    GiveArray(1, 20);
    Install(0, 1, 11, 0.0, 10.0);
    Axis(0.0, 10.0);
    struct Case { double value, lo, hi; };
    // A constant signal is widened by one hundredth of its size on both sides: 5 gives 5 - 0.05
    // and 5 + 0.05. For -2 the size is taken without its sign, so the lower bound stays below the
    // upper. Zero has no size to work from and gets a fixed 0.01.
    const Case cases[] = {{5.0, 4.95, 5.05}, {0.0, -0.01, 0.01}, {-2.0, -2.02, -1.98}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        for (int i = 0; i < 11; ++i) Points(1)[i] = c.value;
        EXPECT_TRUE(plot_->doAutoscaleY());
        EXPECT_DOUBLE_EQ(plot_->axes.yMin, c.lo);
        EXPECT_DOUBLE_EQ(plot_->axes.yMax, c.hi);
    }
    // The last case left the array at -2, so a single 8 makes the range -2 to 8; the NaN beside it
    // must be skipped.
    Points(1)[3] = 8.0;
    Points(1)[4] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(plot_->doAutoscaleY());
    EXPECT_EQ(plot_->axes.yMin, -2.0);
    EXPECT_EQ(plot_->axes.yMax, 8.0);
}

TEST_F(PlotAxes, OrdersOfTen) {
    struct Case { double v, lo, hi; };
    // The bounds are the powers of ten around the value. An exact power is its own lower bound, so
    // 1 gives 1 and 10. Zero and negative values have no decade and give the same tiny number for
    // both.
    const Case cases[] = {{250, 100, 1000}, {0.05, 0.01, 0.1}, {1, 1, 10}, {0, 1e-6, 1e-6}, {-3, 1e-300, 1e-300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(CGrafData::OrderOfTenLo(c.v), c.lo);
        EXPECT_EQ(CGrafData::OrderOfTenHi(c.v), c.hi);
    }
}

TEST_F(PlotAxes, StripMoveShowsTheLastStripLengthOfTime) {
    // While the simulation runs, the axis ends at the current time brought to a whole step, 10.3
    // to 10, and starts 100 earlier at -90. Otherwise it ends at ENDTIME, giving -50 to 50.
    globals.CURRENTTIME = 10.3;
    globals.DELTATIME = 1.0;
    globals.ENDTIME = 50.0;
    plot_->timeStep = 1.0;
    gSimulation = true;
    plot_->stripMove();
    EXPECT_EQ(plot_->axes.xMin, -90.0);
    EXPECT_EQ(plot_->axes.xMax, 10.0);
    gSimulation = false;
    plot_->stripMove();
    EXPECT_EQ(plot_->axes.xMin, -50.0);
    EXPECT_EQ(plot_->axes.xMax, 50.0);
}

TEST_F(PlotAxes, PlotTypesCheckTheirSignals) {
    GiveArray(1, 10);
    GiveArray(2, 10);
    // Three signals cannot be split into X and Y pairs, so the change is refused until a fourth is
    // installed. Then the first pair's counts, 5 and 4, must agree too. A refusal records an error
    // and leaves the plot type as it was.
    for (int n = 0; n < 3; ++n) Install(n, n == 1 ? 2 : 1, 0);
    EXPECT_FALSE(plot_->ChangePlotType(kXYLine));
    Install(3, 2, 0);
    plot_->Signal(0)->pointCount = 5;
    plot_->Signal(1)->pointCount = 4;
    EXPECT_FALSE(plot_->ChangePlotType(kXYLine));
    EXPECT_EQ(gErrors, (std::vector<int32_t>{kErrSignalsForType, kErrPairCounts}));
    EXPECT_EQ(plot_->plotType, kTimeLine);
    plot_->Signal(1)->pointCount = 5;
    plot_->MakeScatter(0);
    EXPECT_EQ(plot_->plotType, kXYLine);
    EXPECT_EQ(plot_->Signal(3)->plotChar, '2');
    // Counts of 1 and 2002 are out of range and change nothing; an accepted count sets the strip
    // length and empties the signals' points.
    plot_->numPoints(1);
    plot_->numPoints(2002);
    EXPECT_EQ(plot_->Signal(0)->pointCount, 5);
    plot_->numPoints(50);
    EXPECT_EQ(plot_->stripLength, 50);
    EXPECT_EQ(plot_->Signal(0)->pointCount, 0);
    EXPECT_TRUE(plot_->ChangePlotType(kStripChart));
    EXPECT_EQ(plot_->grid, 0);
}

TEST_F(PlotAxes, LogarithmicAxesGetPositiveBounds) {
    Axis(0.0, 10.0);
    // A log axis cannot start at 0, so the minimum becomes 10 x 0.001 = 0.01.
    plot_->ChangeLog(1);
    EXPECT_EQ(plot_->axes.xLog, 1);
    EXPECT_DOUBLE_EQ(plot_->axes.xMin, 0.01) << "max x 0.001 without a positive start";
    plot_->ChangeLog(5);
    EXPECT_EQ(plot_->axes.xLog, 0);
    plot_->plotType = kBarPlot;
    plot_->ChangeLog(9);
    EXPECT_EQ(plot_->axes.yLog, 0) << "bar plots stay linear";
}

TEST_F(PlotAxes, TickCountsOutsideTheRangeAreIgnored) {
    // The three counts are judged separately: 5 is taken although 100 and -1 are turned down.
    plot_->SetTickCounts(5, 100, -1);
    EXPECT_EQ(plot_->xTicks, 5);
    EXPECT_EQ(plot_->y1Ticks, 0);
    EXPECT_EQ(plot_->y2Ticks, 0);
}

TEST_F(PlotAxes, RetimingTakesTheRunsTimeSpan) {
    globals.STARTTIME = 2.0;
    globals.ENDTIME = 12.0;
    // 21 steps have 20 intervals between them, so the time step is (12 - 2) / 20 = 0.5.
    globals.NUMSTEPS = 21;
    gSimulation = true;
    plot_->retimeAxis();
    EXPECT_EQ(plot_->timeStep, 0.5);
    EXPECT_EQ(plot_->startTime, 2.0);
    EXPECT_EQ(plot_->axes.xMin, 2.0);
    EXPECT_EQ(plot_->axes.xMax, 12.0);
    globals.DELTATIME = 0.5;
    // Takes four DELTATIME steps of 0.5 per point, hence 2.0.
    plot_->retimeAxisNStep(4);
    EXPECT_EQ(plot_->timeStep, 2.0);
    plot_->plotType = kBarPlot;
    plot_->largestBar = 7.0;
    plot_->retimeAxis();
    EXPECT_EQ(plot_->axes.xMin, 0.0);
    EXPECT_EQ(plot_->axes.xMax, 11.0);
    EXPECT_EQ(plot_->largestBar, 1.0);
}

TEST_F(PlotAxes, AutoscaleOfPairsAndErrorBars) {
    GiveArray(1, 4);
    GiveArray(2, 4);
    Install(0, 1, 3);
    Install(1, 2, 3);
    const double xs[] = {-1.0, 4.0, 2.0}, ys[] = {10.0, 30.0, 20.0};
    for (int i = 0; i < 3; ++i) {
        Points(1)[i] = xs[i];
        Points(2)[i] = ys[i];
    }
    plot_->plotType = kXYLine;
    EXPECT_TRUE(plot_->doAutoscaleX());
    EXPECT_EQ(plot_->axes.xMin, -1.0);
    EXPECT_EQ(plot_->axes.xMax, 4.0);
    EXPECT_TRUE(plot_->doAutoscaleY());
    EXPECT_EQ(plot_->axes.yMin, 10.0);
    EXPECT_EQ(plot_->axes.yMax, 30.0);

    // Error bars: means 10 and 30 with deviations 1 and 2 give 9 to 32.
    for (int n = 2; n < 4; ++n) Install(n, 2, 3);
    // The offset is in bytes, and 8 bytes are one real.
    plot_->Signal(3)->offset = 8;   // deviations 30, 20 ... read one point on
    plot_->plotType = kErrorBars;
    Points(1)[0] = 10.0;
    Points(1)[1] = 30.0;
    Points(2)[1] = 1.0;   // deviation of point 0
    Points(2)[2] = 2.0;   // deviation of point 1
    // Two points keep the leftover 2.0 in Points(1)[2] out of the range, which would otherwise
    // pull the minimum below 9.
    plot_->Signal(0)->pointCount = 2;
    EXPECT_TRUE(plot_->doAutoscaleY());
    EXPECT_EQ(plot_->axes.yMin, 9.0);
    EXPECT_EQ(plot_->axes.yMax, 32.0);
}

}  // namespace

