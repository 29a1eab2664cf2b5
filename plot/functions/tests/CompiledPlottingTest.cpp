// plot/functions/tests/CompiledPlottingTest.cpp
// Compiled block code calling the plotter functions through their slots: the checks give
// their run-time errors in order, and a plotted trace lands in the block's array.
#include <cstdint>
#include <cstring>
#include <vector>

#include "devtools/driver/tests/RunBlock.h"
#include "runtime/arrays/tests/CompiledBlockFixture.h"
#include "plot/functions/PlotterFunctions.h"
#include "plot/model/CGrafData.h"
#include "plot/model/PlotStore.h"
#include "model/blocks/PlotterStore.h"

namespace {

using vorl::test::RunBlock;

constexpr int16_t kSimulate = 6;

// The statics, in declaration order after the 20-byte header.
constexpr int32_t kR = 20, kV = 28, kAx = 108, kSmall = 180, kWhich = 204;

const char* const kSource =
    "REAL r; REAL v[10]; REAL ax[9]; REAL small[3]; INTEGER which; INTEGER k;\r"
    "on simulate {\r"
    " IF (which == 1) showPlot(4, \"t\");\r"
    " IF (which == 2) plotNewPoint(0, 0, 0, 1.0);\r"
    " IF (which == 3) showPlot(0, \"t\");\r"
    " IF (which == 4) installAxis(2, \"T\", \"X\", 1, 0.0, 10.0, \"Y\", 0, 0.0, 1.0, \"\", 0, 0.0, 0.0, 0, 0, 0);\r"
    " IF (which == 5) installArray(2, 0, \"a\", v, 0.0, 9.0, 0, 0, 3, 33);\r"
    " IF (which == 6) makeScatter(2, 0);\r"
    " IF (which == 7) plotNewScatter(2, 0, 0, 1.0, 1.0);\r"
    " IF (which == 8) getAxis(2, ax);\r"
    " IF (which == 9) installAxis(0, \"T\", \"X\", 0, 0.0, 10.0, \"Y\", 0, 1.0, 1.0, \"\", 0, 0.0, 0.0, 0, 0, 0);\r"
    " IF (which == 10) installAxis(0, \"T\", \"X\", 0, 0.0, 10.0, \"Y\", 0, 0.0, 1.0, \"\", 1, 0.0, 5.0, 0, 0, 0);\r"
    " IF (which == 11) { installAxis(0, \"T\", \"X\", 0, 10.0, 0.0, \"Y\", 0, 0.0, 1.0, \"\", 0, 0.0, 0.0, 0, 0, 0);"
    " getAxis(0, ax); }\r"
    " IF (which == 12) plotNewPoint(0, 0, 0, 1.0);\r"
    " IF (which == 13) installArray(0, -1, \"a\", v, 0.0, 9.0, 0, 0, 3, 33);\r"
    " IF (which == 15) { FOR (k = 0; k < 4; k += 1) installArray(0, k, \"a\", v, 0.0, 9.0, 0, 0, 3, 33);"
    " ChangePlotType(0, 2); plotNewScatter(0, 3, 0, 1.0, 2.0); }\r"
    " IF (which == 16) plotNewScatter(0, 4, 0, 1.0, 2.0);\r"
    " IF (which == 17) plotSignalFormat(0, 0, 3, 0);\r"
    " IF (which == 18) plotSignalFormat(0, 0, 0, 4);\r"
    " IF (which == 19) numPlotPoints(0, 1);\r"
    " IF (which == 20) ChangePlotType(0, 7);\r"
    " IF (which == 21) barGraph(0, 0, 1.0, 2.0);\r"
    " IF (which == 22) disposePlot(-1);\r"
    " IF (which == 23) getAxis(0, small);\r"
    " IF (which == 24) makeScatter(1, 0);\r"
    " IF (which == 25) { closePlotter(1); PlotterSquare(1, 1); RenamePlotter(1, \"x\"); pushPlotPic(1);"
    " disposePlot(1); }\r"
    " IF (which == 26) { installAxis(3, \"Level\", \"Time\", 0, 0.0, 9.0, \"L\", 0, 0.0, 20.0, \"\", 0, 0.0, 0.0, 0, 0, 0);"
    " installArray(3, 0, \"Level\", v, 0.0, 9.0, 10, 0, 3, 33);"
    " FOR (k = 0; k < 5; k += 1) plotNewPoint(3, 0, k, k * 2.0);"
    " r = getSignalValue(3, 0, 1.5); }\r"
    " IF (which == 27) { r = GetTickCount(3, 0); SetTickCounts(3, 0, 5, -1); }\r"
    "}\r";

class CompiledPlotting : public runtimetest::CompiledBlockFixture {
protected:
    void Attach(RunBlock& code) {
        plot::BindPlotterSlots();   // after the first compile has set the globals record up
        CompiledBlockFixture::Attach(code);
    }
};

TEST_F(CompiledPlotting, ChecksGiveTheirErrorsInOrder) {
    RunBlock b(kSource);
    ASSERT_EQ(b.errors, 0) << b.error.number << " " << b.error.message << " line " << b.error.line;
    Attach(b);
    struct Case { int32_t which; int16_t error; const char* text; };
    const Case cases[] = {
        {1, 0, "Invalid Plot Number at ShowPlot"},
        {2, 17, ""},
        {3, 125, ""},
        {4, 3, ""},     // X logarithmic from 0; the plotter is made all the same
        {5, 7, ""},
        {6, 11, ""},
        {7, 13, ""},
        {8, 20, ""},
        {9, 4, ""},
        {10, 5, ""},
        {11, 0, ""},    // X 10 to 0 installs 0 to 10
        {12, 18, ""},
        {13, 0, "Invalid signal Number at InstallArray"},
        {15, 14, ""},
        {16, 15, ""},
        {17, 72, ""},
        {18, 73, ""},
        {19, 33, ""},
        {20, 91, ""},
        {21, 92, ""},
        {22, 25, ""},
        {23, 22, ""},
        {24, 125, ""},
        {25, 0, ""},    // without a plotter these do nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.which);
        std::memcpy(b.data + kWhich, &c.which, 4);
        vorl::test::gRuntimeError = 0;
        vorl::test::gRuntimeText.clear();
        b.Send(kSimulate);
        EXPECT_EQ(vorl::test::gRuntimeError, c.error) << vorl::test::gRuntimeText;
        EXPECT_EQ(vorl::test::gRuntimeText, c.text);
    }
    const double axis[9] = {0, 0, 10, 0, 0, 1, 0, 0, 1};   // equal Y2 bounds become 0 to 1
    for (int i = 0; i < 9; ++i) EXPECT_EQ(b.At<double>(kAx + 8 * i), axis[i]) << "getAxis " << i;
    ASSERT_NE(block_->plotters[2], nullptr);
    EXPECT_EQ(static_cast<CGrafData*>(block_->plotters[2])->axesInstalled, 0);
    EXPECT_EQ(static_cast<CGrafData*>(block_->plotters[0])->plotType, kXYLine);
    EXPECT_EQ(block_->plotters[1], nullptr);
}

TEST_F(CompiledPlotting, APlottedTraceLandsInTheBlocksArray) {
    RunBlock b(kSource);
    ASSERT_EQ(b.errors, 0) << b.error.number << " " << b.error.message << " line " << b.error.line;
    Attach(b);
    int32_t which = 26;
    std::memcpy(b.data + kWhich, &which, 4);
    b.Send(kSimulate);
    EXPECT_EQ(vorl::test::gRuntimeError, 0) << vorl::test::gRuntimeText;
    for (int k = 0; k < 5; ++k) EXPECT_EQ(b.At<double>(kV + 8 * k), 2.0 * k);
    EXPECT_EQ(b.At<double>(kR), 3.0) << "interpolated between points 1 and 2";
    auto* g = static_cast<CGrafData*>(block_->plotters[3]);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Signal(0)->pointCount, 10);
    EXPECT_EQ(g->Signal(0)->lastIndex, 4);
    EXPECT_EQ(g->Room(0), 10) << "the room of the static array";
    which = 27;
    std::memcpy(b.data + kWhich, &which, 4);
    b.Send(kSimulate);
    EXPECT_EQ(b.At<double>(kR), 0.0);
    EXPECT_EQ(g->xTicks, 0);
    EXPECT_EQ(g->y1Ticks, 5);
    EXPECT_EQ(g->y2Ticks, 0);
}

}  // namespace

namespace {

// One dynamic array: the statics follow the header of two variables.
constexpr int32_t kN = 28, kStep = 32;

// A simulate message sent with `which` (the case the handler takes) and `k` put into the
// block's statics, and the run-time error it must give.
struct PlotterStep {
    int32_t which, k;
    int16_t error;
};

void SendPlotterSteps(RunBlock& b, int32_t whichAt, int32_t kAt, const std::vector<PlotterStep>& steps) {
    for (const PlotterStep& st : steps) {
        SCOPED_TRACE(testing::Message() << "which " << st.which << " k " << st.k);
        std::memcpy(b.data + whichAt, &st.which, 4);
        std::memcpy(b.data + kAt, &st.k, 4);
        vorl::test::gRuntimeError = 0;
        b.Send(kSimulate);
        EXPECT_EQ(vorl::test::gRuntimeError, st.error) << vorl::test::gRuntimeText;
    }
}

TEST_F(CompiledPlotting, AnArrayShownInAPlotterIsNotDisposed) {
    RunBlock b("INTEGER n, phase; REAL d[];\r"
               "on simulate {\r"
               " IF (phase == 0) { makeArray(d, 5);\r"
               "  installAxis(1, \"T\", \"X\", 0, 0.0, 4.0, \"Y\", 0, 0.0, 1.0, \"\", 0, 0.0, 0.0, 0, 0, 0);\r"
               "  installArray(1, 0, \"d\", d, 0.0, 4.0, 0, 0, 3, 33); }\r"
               " IF (phase == 1) removeSignal(1, 0);\r"
               " disposeArray(d); n = getDimension(d);\r"
               "}\r");
    ASSERT_EQ(b.errors, 0) << b.error.number << " " << b.error.message << " line " << b.error.line;
    Attach(b);
    InstallPlotterStore();
    for (int32_t step : {0, 1}) {
        std::memcpy(b.data + kStep, &step, 4);
        b.Send(kSimulate);
        EXPECT_EQ(vorl::test::gRuntimeError, 0) << vorl::test::gRuntimeText;
        EXPECT_EQ(b.At<int32_t>(kN), step == 0 ? 5 : 0) << "step " << step;
    }
    SetPlotterStore(nullptr);
}

// A plotter changed between the points of a run, by block code and by the user: each
// point after the change lands where the plotter as it now stands puts it, and the checks
// give their errors as before.
TEST_F(CompiledPlotting, PointsFollowThePlotterWhenItChangesDuringARun) {
    constexpr int32_t kV = 20, kW = 100, kWhichHere = 132, kK = 136;
    RunBlock b(
        "REAL v[10]; REAL w[4]; INTEGER which; INTEGER k;\r"
        "on simulate {\r"
        " IF (which == 1) { installAxis(1, \"T\", \"X\", 0, 0.0, 9.0, \"Y\", 0, 0.0, 50.0, \"\", 0, 0.0, 0.0, 0, 0, 0);"
        " installArray(1, 0, \"a\", v, 0.0, 9.0, 0, 0, 3, 33); }\r"
        " IF (which == 2) plotNewPoint(1, 0, k, k * 10.0);\r"
        " IF (which == 3) { disposePlot(1);"
        " installAxis(1, \"T\", \"X\", 0, 0.0, 3.0, \"Y\", 0, 0.0, 50.0, \"\", 0, 0.0, 0.0, 0, 0, 0);"
        " installArray(1, 0, \"w\", w, 0.0, 3.0, 0, 0, 3, 33); installArray(1, 1, \"v\", v, 0.0, 3.0, 0, 0, 3, 33); }\r"
        " IF (which == 4) plotNewPoint(1, 1, k, k + 0.5);\r"
        " IF (which == 5) plotNewPoint(1, 2, 0, 1.0);\r"
        " IF (which == 6) plotNewPoint(1, 0, k, -1.0);\r"
        " IF (which == 7) plotNewScatter(1, 0, k, k * 1.0, k * 2.0);\r"
        " IF (which == 8) plotNewScatter(1, 1, 0, 1.0, 1.0);\r"
        "}\r");
    ASSERT_EQ(b.errors, 0) << b.error.number << " " << b.error.message << " line " << b.error.line;
    Attach(b);
    auto plotter = [&] { return static_cast<CGrafData*>(block_->plotters[1]); };
    auto run = [&](const std::vector<PlotterStep>& steps) { SendPlotterSteps(b, kWhichHere, kK, steps); };
    run({{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0},
         {2, 4, 89},                                   // a time line only appends
         {3, 0, 0},                                    // block code makes the plotter anew, two signals
         {4, 0, 0}, {4, 1, 0},                         // signal 1 now over v
         {5, 0, 18},                                   // there is no signal 2
         {6, 0, 0}, {6, 1, 0}, {6, 2, 0}, {6, 3, 0},
         {6, 4, 16},                                   // w holds 4 points
         {4, 2, 0}, {4, 3, 0}});
    const double v[] = {0.5, 1.5, 2.5, 3.5};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(b.At<double>(kV + 8 * i), v[i]) << "v " << i;
        EXPECT_EQ(b.At<double>(kW + 8 * i), -1.0) << "w " << i;
    }
    ASSERT_NE(plotter(), nullptr);
    EXPECT_EQ(plotter()->signalCount, 2);
    EXPECT_EQ(plotter()->Signal(1)->pointCount, 4);

    // The user makes it an XY plot: points now come in pairs.
    ASSERT_TRUE(plotter()->ChangePlotType(kXYLine));
    run({{4, 3, 87}, {7, 3, 0}, {8, 0, 14}, {7, 4, 16}});
    EXPECT_EQ(b.At<double>(kW + 24), 3.0);
    EXPECT_EQ(b.At<double>(kV + 24), 6.0);
    // And a time line again, with the signal hidden: points are still stored.
    ASSERT_TRUE(plotter()->ChangePlotType(kTimeLine));
    plotter()->Signal(1)->state = kSignalHidden;
    run({{2, 1, 0}});
    EXPECT_EQ(b.At<double>(kW + 8), 10.0);
    // Block code disposes the plotter: plotting into it gives "no axes".
    run({{3, 0, 0}});
    block_->plotters[1]->Dispose();
    block_->plotters[1] = nullptr;
    run({{4, 0, 17}});
}

}  // namespace

namespace {

// Translated code calls plotNewPoint directly, without the trampoline's way through the
// machine: every point and every error of the point's path must come out as the
// interpreter's (each step runs both ways and compares the block's data and the error).
TEST_F(CompiledPlotting, PointsAndTheirErrorsAreTheSameTranslatedAndInterpreted) {
    constexpr int32_t kV = 20, kWhichHere = 52, kK = 56;
    RunBlock b("REAL v[4]; INTEGER which; INTEGER k;\r"
               "on simulate {\r"
               " IF (which == 1) { installAxis(1, \"T\", \"X\", 0, 0.0, 3.0, \"Y\", 0, 0.0, 9.0, \"\", 0, 0.0, 0.0, 0, 0, 0);"
               " installArray(1, 0, \"v\", v, 0.0, 3.0, 0, 0, 3, 33); }\r"
               " IF (which == 2) plotNewPoint(1, 0, k, k + 0.25);\r"
               " IF (which == 3) plotNewPoint(1, 1, k, 1.0);\r"
               "}\r");
    ASSERT_EQ(b.errors, 0) << b.error.number << " " << b.error.message << " line " << b.error.line;
    Attach(b);
    vorl::test::gBothWays = true;
    SendPlotterSteps(b, kWhichHere, kK,
                     {
                         {2, 0, 17},    // no axes yet
                         {1, 0, 0},
                         {2, 0, 0}, {2, 1, 0}, {2, 2, 0},
                         {2, 4, 89},    // a time line only appends
                         {2, -1, 89},
                         {3, 0, 18},    // there is no signal 1
                         {2, 3, 0},
                         {2, 4, 16},    // v holds 4 points
                     });
    vorl::test::gBothWays = false;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(b.At<double>(kV + 8 * i), i + 0.25) << "v " << i;
    auto* g = static_cast<CGrafData*>(block_->plotters[1]);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Signal(0)->pointCount, 4);
    EXPECT_EQ(g->Signal(0)->lastIndex, 4) << "set before the room is found too small";
}

}  // namespace
