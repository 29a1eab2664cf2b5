// plot/series/tests/SeriesTest.cpp
// Mapping real-world values to the pane with the clipping rule, and the drawing of lines,
// time series and symbols in an off-screen port.
#include <cmath>
#include <limits>
#include <string>

#include "plot/series/OGPColumnPlot.h"
#include "plot/series/OGPLinearPlot.h"
#include "plot/series/OGPLogPlots.h"
#include "plot/utilities/PlotDrawing.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/quickdraw/tests/QDFixture.h"

namespace {

// Checks the plots against coordinates worked out by hand, using a record in which one real unit
// is one pixel. The mapping tests compare returned numbers, while the drawing tests probe pixels
// of the port opened by the fixture, at places where a stroke must or must not run. Screen v grows
// downwards, so larger values have smaller v. The NaN constant stands for a missing value in the
// clipping and gap tests.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A record whose plot rectangle (10, 10)-(190, 190) shows 0 to 180 on both axes, so
// that a value v lies at h = 10 + v and at v = 190 - value.
OGPRecord OneToOne() {
    OGPRecord rec{};
    OGPSetPlotRect(10, 10, 190, 190, &rec);
    OGPSetXRealWorldBounds(0.0, 180.0, &rec);
    OGPSetYRealWorldBounds(0.0, 180.0, &rec);
    return rec;
}

// The test framework builds a new fixture for each test, so a symbol or character set on line_ in
// one test does not reach another.
class Series : public QDTest {
protected:
    void SetUp() override {
        Open(200, 200);
        line_.Init(nullptr, nullptr);
    }
    OGPLinearPlot line_;
};

TEST_F(Series, NormalizeMovesFarPointsAlongTheirSegment) {
    struct Case {
        const char* what;
        // The previous point, the point being normalized and the next point, in screen
        // coordinates.
        double h1, v1, h2, v2, h3, v3;
        // The expected position of the middle point.
        double h, v;
    };
    // The cases expect a limit of 15000 in both directions. In the fourth, the segment from
    // (-20000, 100) to (0, 300) rises 0.01 per pixel, so 5000 pixels further right v is 150. In
    // the third, moving v from 40000 back to 15000 along a slope of -2 pixels of h per pixel of v
    // adds 50000 to h, which is then clamped to 30000.
    const Case cases[] = {
        {"right of the limit, on the segment from the previous point", 100, 100, 20000, 300, 25000, 400, 15000,
         100 + 200.0 * 14900 / 19900},
        {"neighbour at the same h: slope 0", 20000, 100, 20000, 300, 25000, 400, 15000, 300},
        {"below the limit: h corrected to 50000, then clamped", 80000, 0, 0, 40000, 0, 50000, 30000, 15000},
        {"left of the limit, on the segment to the next point", -30000, 0, -20000, 100, 0, 300, -15000, 150},
        {"exactly at the limit is not clipped", 0, 0, 15000, -15000, 15100, 0, 15000, -15000},
        {"far beyond both clamps", 0, 0, 0, -90000, 0, 0, 0, -15000},
    };
    OGPRecord rec = OneToOne();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double h, v;
        line_.Normalize(c.h1, c.v1, c.h2, c.v2, c.h3, c.v3, &h, &v, &rec);
        EXPECT_NEAR(h, c.h, 1e-9);
        EXPECT_NEAR(v, c.v, 1e-9);
    }
    double h, v;
    // Comparisons with NaN are false, so the limit tests do not apply and both coordinates come
    // back as they were.
    line_.Normalize(0, 0, kNaN, 5, 10, 10, &h, &v, &rec);
    EXPECT_TRUE(std::isnan(h)) << "a NaN coordinate takes no branch";
    EXPECT_EQ(v, 5);
}

TEST_F(Series, MappingAndItsClipping) {
    OGPRecord rec = OneToOne();
    int16_t h, v;
    line_.MapFirstPoint(0, 0, 30, 40, 60, 40, &h, &v, false, &rec);
    // 10 + 30 across and 190 - 40 down.
    EXPECT_EQ(h, 40);
    EXPECT_EQ(v, 150);
    // Screen (80000, 0) -> (0, 40000) -> (0, 50000): the point is moved to v = 15000 along
    // the segment from the previous point, which puts h at 50000, clamped to 30000.
    line_.MapPoint(79990, 190, -10, -39810, -10, -49810, &h, &v, false, &rec);
    EXPECT_EQ(h, 30000);
    EXPECT_EQ(v, 15000);
    // keepH keeps the time position and replaces only v.
    line_.MapPoint(79990, 190, -10, -39810, -10, -49810, &h, &v, true, &rec);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(v, 15000);
    // RealWorldToScreen of a point far above the top keeps its unclipped h.
    line_.RealWorldToScreen(0, 0, 50, 40000, 100, 0, &h, &v, &rec);
    // Moving along the segment from (10, 190) to (60, -39810) would have given an h of about 29
    // instead of 60.
    EXPECT_EQ(h, 60);
    EXPECT_EQ(v, -15000);

    double x, y;
    // The inverse of the record's mapping: 100 - 10 across and 190 - 100 up.
    line_.ScreenToRealWorld(100, 100, &x, &y, &rec);
    EXPECT_DOUBLE_EQ(x, 90);
    EXPECT_DOUBLE_EQ(y, 90);
}

TEST_F(Series, LogMappingStartsAtTheFirstPositiveX) {
    OGPRecord rec = OneToOne();
    OGPSetXRealWorldBounds(1.0, 1000.0, &rec);
    rec.xLog = 1;
    OGPLogLogPlot loglog;
    loglog.Init(nullptr, nullptr);
    OGPSetYRealWorldBounds(1.0, 1000.0, &rec);
    int16_t h, v;
    loglog.RealWorldToScreen(0, 0, 10, 100, 0, 0, &h, &v, &rec);
    // The logarithm of 10 is 1 on a scale of 0 to 3, so h = 10 + 180 / 3. For y = 100 it is 2, so
    // v = 190 - 120, also 70.
    EXPECT_EQ(h, 70) << "log 10 is a third of the way";
    EXPECT_EQ(v, 70);
    EXPECT_EQ(rec.xMax, 1000.0) << "the bounds are restored";
    // A first point at x = 0 is replaced by the next one, at x = 10.
    // The drawing operations call the mapping with the bounds in logarithms.
    int16_t h0, v0;
    {
        OGPRecord logs = rec;
        // The logarithms of 1 and 1000, entered by hand because MapFirstPoint does not convert the
        // bounds itself.
        logs.xMin = 0, logs.xMax = 3, logs.yMin = 0, logs.yMax = 3;
        loglog.MapFirstPoint(0, 0, 0, 10, 10, 10, &h0, &v0, false, &logs);
    }
    EXPECT_EQ(h0, 70);
}

TEST_F(Series, LinesLeaveAGapAtEachNaN) {
    OGPRecord rec = OneToOne();
    const double xs[] = {0, 30, 60, 90, 120, 150};
    const double ys[] = {90, 90, 90, kNaN, 90, 90};
    line_.DrawPlotLines(6, xs, ys, 0, &rec);
    struct Probe {
        int h;
        bool ink;
    };
    // The points lie at h = 10, 40, 70, 100, 130 and 160, all at v = 100. The missing one is at
    // 100, so both segments touching it are absent and the probes at 85 and 115, their midpoints,
    // stay white.
    for (const Probe& p : {Probe{25, true}, Probe{55, true}, Probe{85, false}, Probe{115, false}, Probe{145, true}}) {
        SCOPED_TRACE(p.h);
        EXPECT_EQ(Px(p.h, 100) != kWhite, p.ink);
    }
}

TEST_F(Series, StepsGoAcrossThenUpOrDown) {
    OGPRecord rec = OneToOne();
    const double xs[] = {20, 60};
    const double ys[] = {100, 140};
    // The points map to (30, 90) and (70, 50).
    line_.DrawPlotLines(2, xs, ys, 1, &rec);
    EXPECT_NE(Px(50, 90), kWhite) << "across at the first point's height";
    EXPECT_NE(Px(70, 70), kWhite) << "then up at the second point's h";
    // This is the midpoint of the straight segment between the two points, so ink here would mean
    // the style was ignored.
    EXPECT_EQ(Px(50, 70), kWhite);
}

TEST_F(Series, OnePointIsAShortDiagonalStroke) {
    OGPRecord rec = OneToOne();
    const double xs[] = {50}, ys[] = {50};
    line_.DrawPlotLines(1, xs, ys, 0, &rec);
    // The point maps to (60, 140), and the stroke continues one pixel right and one up, so a
    // single value remains visible.
    EXPECT_NE(Px(60, 140), kWhite);
    EXPECT_NE(Px(61, 139), kWhite);
}

TEST_F(Series, TimeSeriesAreDecimatedToOneStrokeAColumn) {
    struct Case {
        int width;
        double span, dt;
        bool logY;
        int32_t per;
    };
    // The expected count is the number of values per pixel, cut to a whole number and at least 1:
    // 10000 values over 300 pixels give 33, and 100 over 500 give 1. A width of 0 must also give
    // 1.
    const Case cases[] = {
        {300, 10000, 1, false, 33},
        {300, 10000, 1, true, 1},   // logarithmic axes draw every point
        {500, 1000, 1, false, 2},
        {500, 100, 1, false, 1},
        {0, 100, 1, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.per);
        OGPRecord rec{};
        OGPSetPlotRect(0, 0, static_cast<int16_t>(c.width), 100, &rec);
        OGPSetXRealWorldBounds(0, c.span, &rec);
        rec.yLog = c.logY;
        EXPECT_EQ(TimeDecimation(&rec, c.dt), c.per);
    }

    // 10 000 values swinging between 20 and 160 over 180 columns: each drawn column is a
    // vertical stroke from the smallest to the largest value since the last one.
    OGPRecord rec = OneToOne();
    OGPSetXRealWorldBounds(0, 10000, &rec);
    std::vector<double> values(10000);
    for (size_t i = 0; i < values.size(); ++i) values[i] = i % 2 ? 160 : 20;
    line_.DrawPlotTimeLines(10000, values.data(), 0, 0, 1.0, 0.0, 0, 10000, &rec, false);
    // The values 160 and 20 lie at v = 30 and v = 170, so a full stroke covers all the probed
    // heights. About 55 values fall on one pixel column, so both extremes occur in it.
    for (int v = 31; v < 170; v += 20) EXPECT_NE(Px(100, v), kWhite) << v;
}

TEST_F(Series, ATimeSeriesStepsOverNaNs) {
    OGPRecord rec = OneToOne();
    const double values[] = {kNaN, 50, 50, kNaN, 90, 90};
    // At 30 time units a value, the samples lie at h = 10, 40, 70, 100, 130 and 160; 50 maps to v
    // = 140 and 90 to v = 100.
    line_.DrawPlotTimeLines(6, values, 0, 0, 30.0, 0.0, 0, 180, &rec, false);
    EXPECT_EQ(Px(25, 140), kWhite) << "no line leads to the first valid value";
    EXPECT_NE(Px(55, 140), kWhite);
    EXPECT_EQ(Px(85, 120), kWhite) << "nothing drawn over the missing value";
    EXPECT_NE(Px(135, 100), kWhite) << "the line goes on from the next value";
}

TEST_F(Series, CharactersKeepTheirDistance) {
    OGPRecord rec = OneToOne();
    line_.SetChar('x');
    int16_t lastH = -1, lastV = -1;
    const double xs[] = {20, 50, 80}, ys[] = {90, 90, 90};   // 30 pixels apart
    line_.DrawPlotChars(0, 3, xs, ys, &lastH, &lastV, &rec);
    // The distance counts from the last character drawn, not from the last point passed over: the
    // third point is 60 pixels from the first but only 30 from the skipped second.
    EXPECT_EQ(lastH, 90) << "the first at 30, the second too close, the third 60 away";
    EXPECT_GT(CountInk(R(25, 80, 35, 105)), 0);
    // A strip around h = 60, where the skipped character would have stood.
    EXPECT_EQ(CountInk(R(56, 80, 64, 105)), 0);
}

TEST_F(Series, ColumnsStandFromBaseToTop) {
    OGPRecord rec = OneToOne();
    OGPColumnPlot columns;
    columns.Init(nullptr, nullptr);
    columns.SetColumnWidth(10);
    const double xs[] = {50, 100}, bases[] = {0, 120}, tops[] = {60, 40};
    columns.Draw(2, xs, bases, tops, 0, 1, &rec);
    // The column is 10 wide around h = 60, so its left edge is at 55; it runs from v = 190 up to v
    // = 130.
    EXPECT_EQ(Px(55, 160), kBlack) << "frame of the first column";
    EXPECT_EQ(Px(60, 131), kWhite) << "above its top";
    // Here the base is at v = 70 and the top at v = 150, so the probe on the left edge lies
    // between them.
    EXPECT_EQ(Px(105, 110), kBlack) << "a column whose top lies below its base is drawn all the same";
}

TEST_F(Series, SymbolsZeroToTen) {
    Open(360, 40);
    OGPRecord rec{};
    OGPSetPlotRect(0, 0, 360, 40, &rec);
    OGPSetXRealWorldBounds(0, 360, &rec);
    OGPSetYRealWorldBounds(0, 40, &rec);
    // Initialized again because Open has just set up a port of another size.
    line_.Init(nullptr, nullptr);
    line_.SetSymbolSize(5);
    for (uint8_t shape = 0; shape <= 10; ++shape) {
        line_.SetSymbol(shape);
        // The 20.0 makes the whole expression a double; an int computed from shape would be a
        // narrowing conversion inside the braces.
        const double x[] = {20.0 + 30 * shape}, y[] = {20};
        line_.DrawPlotSymbols(1, x, y, &rec);
    }
    // Writes all the shapes to one image; a failed write ends the test here, before the pixel
    // checks.
    ASSERT_EQ(WritePortPNG(qd.thePort, BuildPath("plot-symbols.png").c_str()), noErr);
    for (int shape = 0; shape <= 10; ++shape) {
        SCOPED_TRACE(shape);
        // Shape s is centred at h = 20 + 30 * s, so the windows of neighbouring shapes do not
        // overlap.
        const int h = 20 + 30 * shape;
        EXPECT_GT(CountInk(R(h - 8, 10, h + 9, 32)), 0);
    }
    // The 7 by 7 pixels centred on shape 0, of which just the middle one is inked.
    EXPECT_EQ(Picture(17, 17, 24, 24), ".......\n.......\n.......\n...#...\n.......\n.......\n.......\n")
        << "the dot";
    // The centre of shape 5, as 20 + 30 * 5 = 170; the next two probes are the centres of shapes 7
    // and 3.
    EXPECT_EQ(Px(170, 20), kBlack) << "filled square";
    EXPECT_EQ(Px(230, 20), kBlack) << "filled circle";
    EXPECT_EQ(Px(110, 20), kWhite) << "the open circle is hollow";
    // Shape 10 is centred at (320, 20), and the symbol size of 5 puts its cap 5 pixels higher.
    EXPECT_EQ(Px(320, 15), kBlack) << "the bar's upper cap";
}

}  // namespace
