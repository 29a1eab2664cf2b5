// plot/model/tests/PlotSignalsTest.cpp
// Signals over a block's arrays: new values by plot type (rings, bins, pooled error
// bars), values at an X position, and the checks on signal numbers and array room.
#include <cmath>

#include "plot/model/tests/PlotModelFixture.h"

namespace {

using plottest::gErrors;

// These tests drive a plotter through its public calls and then read back the block's arrays, the
// signal records and the recorded error numbers. The usual path is GiveArray to make an array of
// the block, Install to put a signal over it with a starting point count, then plotting calls
// whose results show in Points and Signal. Errors are collected in gErrors in the order they
// occur, so a test compares the whole list and clears it where steps must be judged apart. Plot
// types are mostly set straight in the field, which avoids the signal count check that
// ChangePlotType makes.
class PlotSignals : public plottest::PlotModel {};

TEST_F(PlotSignals, ANewPlotterHasTheDefaults) {
    CGrafData* g = plot_;
    EXPECT_EQ(g->plotType, kTimeLine);
    EXPECT_EQ(g->axes.xMin, 0.0);
    EXPECT_EQ(g->axes.xMax, 1.0);
    EXPECT_EQ(g->axes.yMax, 1.0);
    EXPECT_EQ(g->axes.y2Max, 1.0);
    EXPECT_EQ(g->axes.xSet + g->axes.ySet + g->axes.y2Set, 3);
    EXPECT_EQ(g->signalCount, 0);
    EXPECT_EQ(g->largestPointCount, 3);
    EXPECT_EQ(g->windowRect.top, 70);
    EXPECT_EQ(g->windowRect.left, 25);
    EXPECT_EQ(g->windowRect.bottom, 350);
    EXPECT_EQ(g->windowRect.right, 430);
    EXPECT_EQ(g->graphFraction, 0.6666);
    EXPECT_EQ(g->stripLength, 100);
    EXPECT_EQ(g->barCount, 10);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(g->y2Name) + 1, g->y2Name[0]), "Y2");
    EXPECT_EQ(g->signalBoxPosition.v, 120);
    EXPECT_EQ(g->signalBoxPosition.h, 50);
}

TEST_F(PlotSignals, CreateSignalAppendsKeepsOrReusesRecords) {
    Boolean created = false;
    ASSERT_TRUE(plot_->CreateSignal(0, &created));
    EXPECT_TRUE(created);
    EXPECT_EQ(plot_->signalCount, 1);
    const PlotSignalRec& s = *plot_->Signal(0);
    EXPECT_EQ(s.state, kSignalShown);
    EXPECT_EQ(s.plotChar, '1');
    EXPECT_EQ(s.rgb[2], 65000);
    EXPECT_EQ(s.ringPosition, -1);
    // Width 7 differs from the default of 2, so a kept record can be told from one that was set up
    // anew.
    plot_->Signal(0)->width = 7;
    plot_->CreateSignal(0, &created);
    EXPECT_FALSE(created);
    EXPECT_EQ(plot_->Signal(0)->width, 7) << "a shown record stays as it is";
    // A removed signal leaves its number free: creating 0 again reports a new signal and puts the
    // width back to 2.
    plot_->removeSignal(0);
    plot_->CreateSignal(0, &created);
    EXPECT_TRUE(created);
    EXPECT_EQ(plot_->Signal(0)->width, 2);
    // Only signal 0 exists, so number 2 would leave a gap at 1 and is refused.
    EXPECT_FALSE(plot_->CreateSignal(2, &created));
    EXPECT_EQ(gErrors, std::vector<int32_t>{kErrSignalNumber});
}

TEST_F(PlotSignals, AddingAtTheRoomOfTheArrayIsError16AndStoresNothing) {
    GiveArray(1, 4);
    Install(0, 1, 0);
    EXPECT_EQ(plot_->Room(0), 4);
    // Four points have indices 0 to 3, so index 4 is the first one past the room. The refusal must
    // also leave the point count at 0.
    EXPECT_FALSE(plot_->AddDataPoint(0, 4, 9.0));
    EXPECT_EQ(gErrors, std::vector<int32_t>{kErrArrayTooSmall});
    EXPECT_EQ(plot_->Signal(0)->pointCount, 0);
    EXPECT_TRUE(plot_->AddDataPoint(0, 0, 9.0));
    EXPECT_EQ(Points(1)[0], 9.0);
    EXPECT_EQ(plot_->Signal(0)->pointCount, 1);
}

TEST_F(PlotSignals, AStripChartOfThreeFedFourValuesOverwritesTheOldest) {
    GiveArray(1, 10);
    Install(0, 1, 0);
    plot_->plotType = kStripChart;
    plot_->stripLength = 3;
    // The index passed is 0 each time; the ring alone decides the place. The values 1, 2 and 3
    // fill indices 0 to 2, then 4 wraps to index 0. ringPosition is then 0, the place last
    // written, and previousA holds 1.0, the value that was replaced.
    for (double v : {1.0, 2.0, 3.0, 4.0}) plot_->PlotNewPoint(0, 0, v);
    EXPECT_TRUE(gErrors.empty());
    EXPECT_EQ(Points(1)[0], 4.0);
    EXPECT_EQ(Points(1)[1], 2.0);
    EXPECT_EQ(Points(1)[2], 3.0);
    EXPECT_EQ(plot_->Signal(0)->ringPosition, 0);
    EXPECT_EQ(plot_->Signal(0)->previousA, 1.0);
}

TEST_F(PlotSignals, BarPlotsCountValuesIntoTheirBins) {
    GiveArray(1, 10);
    Install(0, 1, 0);
    plot_->plotType = kBarPlot;
    struct Case { double value; int bin; };   // bin -1: none
    // With these settings a value from 1 up to but not including 11 goes to the bin of its whole
    // part less one: 5.5 goes to bin 4 and 10.5 to bin 9. Values outside that range are dropped.
    const Case cases[] = {{1.0, 0}, {10.5, 9}, {11.0, -1}, {0.99, -1}, {5.5, 4}};
    double counts[10] = {};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        plot_->PlotNewPoint(0, 0, c.value);
        if (c.bin >= 0) counts[c.bin] += 1;
        // Checking every bar after each value also catches a count that lands in a wrong bar or a
        // dropped value that changes one.
        for (int i = 0; i < 10; ++i) EXPECT_EQ(Points(1)[i], counts[i]) << "bar " << i;
    }
    // The point count is the number of bars, not the number of values fed in.
    EXPECT_EQ(plot_->Signal(0)->pointCount, 10);
    EXPECT_EQ(plot_->GetSignalValue(0, 0.0), 1.0) << "X 0 lies in bar 0 (truncated toward zero)";
}

TEST_F(PlotSignals, ErrorBarsPoolTheValuesAtAnIndex) {
    GiveArray(1, 5);
    GiveArray(2, 5);
    // Signals 0 and 1 lie over array 1, signals 2 and 3 over array 2. The offset is in bytes, so
    // 16 moves a signal two doubles into its array.
    for (int n = 0; n < 4; ++n) Install(n, n < 2 ? 1 : 2, 0);
    // Four signals over two arrays would share points: give each its own offset.
    plot_->Signal(1)->offset = 16;
    plot_->Signal(3)->offset = 16;
    plot_->plotType = kErrorBars;
    // One call updates all four signals. After 2 and 4, signal 0 holds the mean 3, signal 1 the
    // count 2, signal 2 the sum of squares 4 + 16 = 20, and signal 3 the deviation sqrt((20 - 2 *
    // 9) / (2 - 1)) = sqrt(2).
    plot_->PlotNewPoint(0, 0, 2.0);
    plot_->PlotNewPoint(0, 0, 4.0);
    EXPECT_TRUE(gErrors.empty());
    EXPECT_EQ(plot_->GetPt(0, 0), 3.0);
    EXPECT_EQ(plot_->GetPt(1, 0), 2.0);
    EXPECT_EQ(plot_->GetPt(2, 0), 20.0);
    EXPECT_DOUBLE_EQ(plot_->GetPt(3, 0), std::sqrt(2.0));
}

TEST_F(PlotSignals, ValuesBetweenPointsAreInterpolated) {
    GiveArray(1, 4);
    Points(1)[1] = 10.0;
    Install(0, 1, 2, 0.0, 1.0);
    struct Case { double t, value; };
    // The two points are 0 at time 0 and 10 at time 1, so 0.25 gives 2.5. The last point holds for
    // one more step, which gives 10 at 1.5, and from 2.0 on the value is 0.
    const Case cases[] = {{0.25, 2.5}, {1.5, 10.0}, {2.0, 0.0}, {7.0, 0.0}, {-0.5, 0.0}, {0.0, 0.0}, {1.0, 10.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_DOUBLE_EQ(plot_->GetSignalValue(0, c.t), c.value);
    }
    // With a first point of 0, holding it and returning nothing look alike; 4.0 tells them apart.
    Points(1)[0] = 4.0;
    EXPECT_EQ(plot_->GetSignalValue(0, -0.5), 4.0) << "just before the first point: the first point";
    plot_->Signal(0)->style = 1;
    EXPECT_EQ(plot_->GetSignalValue(0, 0.25), 4.0) << "other styles step";
    // A signal that does not exist reads as NaN, while a time outside the points reads as 0.
    EXPECT_TRUE(std::isnan(plot_->GetSignalValue(0 + 5, 0.0)));
    for (int type : {kXYLine, kErrorBars, kStripChart, kWorm}) {
        plot_->plotType = static_cast<int16_t>(type);
        EXPECT_EQ(plot_->GetSignalValue(0, 0.25), 0.0) << "type " << type;
    }
}

TEST_F(PlotSignals, PointsAreCheckedByPlotType) {
    GiveArray(1, 4);
    Install(0, 1, 0);
    plot_->PlotNewPoint(0, 2, 1.0);       // beyond the points of a time line
    plot_->PlotNewPoint(0, -1, 1.0);
    // An XY plot needs a pair of values for each point, so the single-value call is refused.
    plot_->plotType = kXYLine;
    plot_->PlotNewPoint(0, 0, 1.0);
    plot_->plotType = kTimeLine;
    plot_->PlotNewScatter(0, 0, 1.0, 2.0);
    plot_->PlotNewBarPoint(0, 0, 1.0);
    plot_->SetSymbol(0, 10);
    plot_->PlotSignalFormat(3, 0, 0);
    EXPECT_EQ(gErrors, (std::vector<int32_t>{kErrPointIndex, kErrPointIndex, kErrScatterPoint, kErrNotScatter,
                                             kErrNotBarPlot, kErrSymbol, kErrSignalNumber}));
}

// A time line's point goes into the block's array as the array stands at that point:
// appended or rewritten, refused past the room, and stored again once the array is
// resized under the plot (block code remaking it during a run).
TEST_F(PlotSignals, TimeLinePointsGoIntoTheArrayAsItStands) {
    GiveArray(1, 2);
    Install(0, 1, 0);
    // The test resizes through this handle without telling the plotter, so the room has to be read
    // afresh for each point.
    Handle array = block_->DataHandle(1);
    struct Step {
        int32_t resizeTo;   // points the array is resized to first; -1 leaves it, 0 empties it
        int32_t index;
        double value;
        int32_t error;      // 0: none
        int32_t count, capacity, lastIndex;
    };
    // Each step starts from the state the one before left. Capacity is in bytes, 8 to a point. A
    // refusal for lack of room still updates lastIndex and capacity, as index 2 in an array of two
    // shows, whereas a refused index changes neither: index 5 leaves lastIndex at 3.
    const Step steps[] = {
        {-1, 0, 1.5, 0, 1, 16, 0},
        {-1, 1, 2.5, 0, 2, 16, 1},
        {-1, 0, 0.5, 0, 2, 16, 0},                   // rewritten: no new point
        {-1, 2, 9.0, kErrArrayTooSmall, 2, 16, 2},   // past the room: nothing stored
        {4, 2, 3.5, 0, 3, 32, 2},
        {-1, 3, 4.5, 0, 4, 32, 3},
        {-1, 5, 9.0, kErrPointIndex, 4, 32, 3},      // a time line only appends
        {0, 4, 9.0, kErrArrayTooSmall, 4, 0, 4},     // an emptied array has no room
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.index);
        // The values must be read before EmptyHandle throws the storage away.
        if (step.resizeTo == 0) {
            ASSERT_EQ(Points(1)[0], 0.5);
            EXPECT_EQ(Points(1)[1], 2.5);
            EXPECT_EQ(Points(1)[2], 3.5) << "the points before the resize are kept";
            EXPECT_EQ(Points(1)[3], 4.5);
            EmptyHandle(array);
        } else if (step.resizeTo > 0) {
            SetHandleSize(array, 8 * step.resizeTo);
            ASSERT_EQ(MemError(), noErr);
        }
        gErrors.clear();
        plot_->PlotNewPoint(0, step.index, step.value);
        EXPECT_EQ(gErrors, step.error == 0 ? std::vector<int32_t>{} : std::vector<int32_t>{step.error});
        const PlotSignalRec& s = *plot_->Signal(0);
        EXPECT_EQ(s.pointCount, step.count);
        EXPECT_EQ(s.capacity, step.capacity);
        EXPECT_EQ(s.lastIndex, step.lastIndex);
    }
    // The default of 3 has grown to 4 with the signal's points.
    EXPECT_EQ(plot_->largestPointCount, 4);
    // A function signal takes no points.
    unsigned char name[] = "\x04Half";
    // The name is a Pascal string, its length in the first byte.
    plot_->InstallFunction(1, name, 0, 0, false, 3, 33);
    gErrors.clear();
    plot_->PlotNewPoint(1, 0, 7.0);
    EXPECT_TRUE(gErrors.empty());
    EXPECT_EQ(plot_->Signal(1)->pointCount, 101);
    EXPECT_EQ(plot_->Signal(1)->lastIndex, -1);
}

TEST_F(PlotSignals, AnArrayShownInAPlotterIsKnownByItsNumber) {
    GiveArray(2, 4);
    Install(0, 2, 0);
    EXPECT_TRUE(plot_->ShowsVariable(2));
    EXPECT_FALSE(plot_->ShowsVariable(1));
    // Removal alone makes the array unknown to the plotter; the array itself stays in the block.
    plot_->removeSignal(0);
    EXPECT_FALSE(plot_->ShowsVariable(2));
}

TEST_F(PlotSignals, EnlargingAppendsAHundredPointsWhenTheArrayIsFull) {
    GiveArray(1, 2);
    Install(0, 1, 2);
    // Two doubles fill the 16 bytes, so storing index 2 first adds 100 * 8 = 800 bytes. Only one
    // of the new places counts as a point.
    plot_->EnlargePt(0, 2, 6.5);
    EXPECT_EQ(GetHandleSize(block_->DataHandle(1)), 16 + 800);
    EXPECT_EQ(plot_->Signal(0)->capacity, 816);
    EXPECT_EQ(plot_->Signal(0)->pointCount, 3);
    EXPECT_EQ(Points(1)[2], 6.5);
    // Shrinking cuts the block's array itself, here to one double, and DropData below empties it
    // while the signal stays.
    plot_->shrinkSignal(0, 1);
    EXPECT_EQ(GetHandleSize(block_->DataHandle(1)), 8);
    EXPECT_EQ(plot_->Signal(0)->pointCount, 1);
    plot_->DropData();
    EXPECT_EQ(GetHandleSize(block_->DataHandle(1)), 0);
    EXPECT_EQ(plot_->Signal(0)->pointCount, 0);
}

TEST_F(PlotSignals, FunctionSignalsSampleTheXAxis) {
    plot_->axes.xMin = 1.0;
    plot_->axes.xMax = 100.0;
    // From 1 to 100 is two decades, and 101 samples make 100 steps of 0.02 decade, so sample 50
    // lies at 10. On the linear axis below it lies at 1 + 50 * 0.99 = 50.5.
    plot_->axes.xLog = 1;
    unsigned char name[] = "\x04Half";
    plot_->InstallFunction(0, name, 0, 0, false, 3, 33);
    const PlotSignalRec& s = *plot_->Signal(0);
    EXPECT_EQ(s.pointCount, 101);
    EXPECT_EQ(s.capacity, 808);
    EXPECT_EQ(plot_->Room(0), 101);
    EXPECT_EQ(plot_->timeStep, 1.0) << "no time span yet";
    for (int j : {0, 1, 50, 100}) {
        SCOPED_TRACE(j);
        EXPECT_NEAR(plot_->GetFunctionTimeValue(0, j, false), std::pow(10.0, 0.02 * j), 1e-9 * std::pow(10.0, 0.02 * j));
    }
    plot_->axes.xLog = 0;
    EXPECT_DOUBLE_EQ(plot_->GetFunctionTimeValue(0, 50, false), 50.5);
    // The block's code cannot be loaded here: the samples stay 0 and count as current.
    EXPECT_EQ(plot_->GetPt(0, 5), 0.0);
    EXPECT_NE(plot_->Signal(0)->functionValues, nullptr);
    EXPECT_EQ(plot_->Signal(0)->sampledXMax, 100.0);
    // Samples run from 0 to 100, so index 101 reads as NaN.
    EXPECT_TRUE(std::isnan(plot_->GetPt(0, 101)));
    plot_->ChangePlotType(kXYLine);   // one signal: refused
    EXPECT_EQ(plottest::gErrors, std::vector<int32_t>{kErrSignalsForType});
}

}  // namespace
