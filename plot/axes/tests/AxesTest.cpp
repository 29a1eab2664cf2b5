// plot/axes/tests/AxesTest.cpp
// The walker's items on linear and logarithmic axes, the labels and the frame.
#include <cmath>
#include <utility>
#include <vector>

#include "plot/axes/OGPLogAxes.h"
#include "plot/axes/OGPXLabel.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/tests/QDFixture.h"

namespace {

// Records the values of the items the walker draws, and whether each is major.
template <class Base>
class Recorder : public Base {
public:
    // Records first and then passes the call on to Base, so the item is still drawn as it would be
    // without the recorder. Both overrides append to items and positions together, so one index
    // names the same item in either list.
    void DrawMinorItem(double value, int16_t position, OGPRecord* rec) override {
        items.emplace_back(value, false);
        positions.push_back(position);
        Base::DrawMinorItem(value, position, rec);
    }
    void DrawMajorItem(double value, int16_t position, OGPRecord* rec) override {
        items.emplace_back(value, true);
        positions.push_back(position);
        Base::DrawMajorItem(value, position, rec);
    }
    // The values of minor and major items together, in the order in which the walker drew them.
    std::vector<double> Values() const {
        std::vector<double> v;
        for (const auto& item : items) v.push_back(item.first);
        return v;
    }
    std::vector<double> Majors() const {
        std::vector<double> v;
        for (const auto& item : items)
            if (item.second) v.push_back(item.first);
        return v;
    }
    std::vector<std::pair<double, bool>> items;
    std::vector<int16_t> positions;
};

// A wrong count ends this helper before got is indexed past its end; the calling test itself goes
// on. The tolerance of 1e-9 absorbs the rounding of steps such as 0.2, which has no exact binary
// form.
void ExpectValues(const std::vector<double>& got, const std::vector<double>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << i;
}

// A plot rectangle 300 pixels wide and 200 high under axes from 0 to 1. A value x lies at column
// 10 + 300x and a value y at row 220 - 200y, which is where the pixel positions in the tests come
// from.
class Axes : public QDTest {
protected:
    void SetUp() override {
        Open(320, 240);
        OGPSetPlotRect(10, 20, 310, 220, &rec_);
        OGPSetXRealWorldBounds(0, 1, &rec_);
        OGPSetYRealWorldBounds(0, 1, &rec_);
    }
    OGPRecord rec_{};
};

TEST_F(Axes, LinearWalks) {
    struct Case {
        const char* what;
        double from, step, to;
        bool regardless;
        std::vector<double> values;
    };
    // An item that falls on the end of the range is left out unless it is forced. The backward
    // case, from 10 down to 0, is walked upwards from 0, so it is the 10 that goes missing.
    const Case cases[] = {
        {"none at the end", 0, 0.2, 1, false, {0, 0.2, 0.4, 0.6, 0.8}},
        {"one forced at the end", 0, 0.2, 1, true, {0, 0.2, 0.4, 0.6, 0.8, 1.0}},
        {"given backwards", 10, -2, 0, false, {0, 2, 4, 6, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Recorder<OGPXGridLine> grid;
        grid.Init(&rec_);
        grid.SetMinors(c.from, c.step, c.to);
        if (c.regardless) grid.SetLastTickRegardless();
        grid.Draw(&rec_);
        ExpectValues(grid.Values(), c.values);
    }
    // Steps of 1e-6 from 0 to 1 would make about a million items.
    Recorder<OGPXGridLine> tiny;
    tiny.Init(&rec_);
    tiny.SetMinors(0, 1e-6, 1);
    tiny.Draw(&rec_);
    EXPECT_EQ(tiny.items.size(), 200u) << "the walk stops at 200 items";
}

TEST_F(Axes, MajorItemsByTheirStep) {
    for (bool regardless : {false, true}) {
        SCOPED_TRACE(regardless);
        Recorder<OGPYTickMark> ticks;
        ticks.Init(&rec_);
        ticks.SetMinors(0, 0.1, 1);
        ticks.SetMajors(0, 0.5, 1);
        if (regardless) ticks.SetLastTickRegardless();
        ticks.Draw(&rec_);
        // Majors are held to the same end rule as minors: the one at 1 appears only when the last
        // tick is forced.
        ExpectValues(ticks.Majors(), regardless ? std::vector<double>{0, 0.5, 1} : std::vector<double>{0, 0.5});
        EXPECT_EQ(ticks.positions.front(), 220) << "0 at the bottom";
    }
}

TEST_F(Axes, GridLinesAndTicksAtTheirPositions) {
    OGPXGridLine grid;
    grid.Init(&rec_);
    grid.SetMinors(0, 0.5, 1);
    grid.SetMinorGridType(0);
    grid.Draw(&rec_);
    // 0.5 lies at column 10 + 150 = 160, and column 100 lies between two lines.
    EXPECT_EQ(Px(160, 100), kBlack) << "a solid line at 0.5";
    EXPECT_EQ(Px(100, 100), kWhite);

    OGPYGridLine dotted;
    dotted.Init(&rec_);
    dotted.SetMinors(0, 0.5, 1);
    dotted.SetMinorGridType(5);
    dotted.Draw(&rec_);
    // 0.5 on the Y axis lies at row 220 - 100 = 120. Column 100 is clear of the vertical line
    // already drawn at 160.
    EXPECT_EQ(Px(100, 120), kWhite) << "grid type 5 draws no line";
    dotted.SetMinorGridType(1);
    dotted.Draw(&rec_);
    // Compares two neighbours with each other, so the test holds whichever of them the pattern
    // starts on.
    EXPECT_NE(Px(100, 120) == kBlack, Px(101, 120) == kBlack) << "type 1 draws every other pixel";

    OGPXTickMark ticks;
    ticks.Init(&rec_);
    ticks.SetMinors(0, 0.25, 1);
    ticks.SetSide(kXBottom);
    ticks.Draw(&rec_);
    // 0.25 lies at column 10 + 75 = 85, where none of the grid lines above run. Row 218 is inside
    // the tick, and row 214 is past its tip.
    EXPECT_EQ(Px(85, 218), kBlack) << "ticks point inward from the bottom edge";
    EXPECT_EQ(Px(85, 214), kWhite) << "5 pixels long";
    EXPECT_EQ(Px(85, 22), kWhite) << "none at the top on side 1";
}

TEST_F(Axes, LogarithmicGridLinesStepByDecades) {
    OGPSetXRealWorldBounds(1, 1000, &rec_);
    Recorder<OGPXLogGridLine> grid;
    grid.Init(&rec_);
    grid.SetLogLimits(1, 1000);
    grid.Draw(&rec_);
    // The ends of the range, 1 and 1000, get no line. Within a decade the step is the decade's own
    // start: 1 up to 10, then 10 up to 100, then 100.
    ExpectValues(grid.Values(), {2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 200, 300, 400, 500,
                                 600, 700, 800, 900});
    ExpectValues(grid.Majors(), {10, 100});
    // Index 8 is the ninth item, the value 10: one decade of three over 300 pixels gives 10 + 100
    // = 110.
    EXPECT_EQ(grid.positions[8], 110) << "10 is a third of the way across";

    // A start inside a decade gets no line itself, and the walk goes on by that decade's step: 3
    // is followed by 4, and 30 by 40.
    for (auto [start, first] : {std::pair{3.0, 4.0}, std::pair{30.0, 40.0}}) {
        SCOPED_TRACE(start);
        OGPSetXRealWorldBounds(start, 1000, &rec_);
        Recorder<OGPXLogGridLine> from;
        from.Init(&rec_);
        from.SetLogLimits(start, 1000);
        from.Draw(&rec_);
        ASSERT_FALSE(from.items.empty());
        EXPECT_NEAR(from.items.front().first, first, 1e-9);
    }
}

TEST_F(Axes, LogarithmicLabelsSkipCrowdedOnes) {
    OGPSetXRealWorldBounds(1, 1000, &rec_);
    struct Case {
        int right;
        std::vector<bool> drawn;   // labels 1, 10, 100, 1000
    };
    const Case cases[] = {
        {310, {true, true, true, true}},     // 100 pixels a decade
        {160, {true, false, true, false}},   // 50 pixels a decade: every other label
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.right);
        // Each case needs a clean drawing: the first puts the label 10 at column 110, where the
        // second expects the label 100, so ink left over would hide a missing label.
        Open(320, 240);
        OGPSetPlotRect(10, 20, static_cast<int16_t>(c.right), 220, &rec_);
        OGPXLogTickLabel labels;
        labels.Init(&rec_);
        labels.SetLogLabels(1, 1000);
        labels.SetLastTickRegardless();
        labels.Draw(&rec_);
        const int decade = (c.right - 10) / 3;
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            const int h = 10 + k * decade;
            // A strip seven pixels wide around the label's centre, below the plot rectangle, so
            // that a neighbour 50 pixels away does not count.
            EXPECT_EQ(CountInk(R(h - 3, 222, h + 4, 236)) > 0, c.drawn[k]);
        }
    }
}

TEST_F(Axes, LabelsAndTheirExtents) {
    OGPXTickLabel x;
    x.Init(&rec_);
    x.SetSide(kXBoth);
    x.SetLabels(0, 0.5, 1);
    x.Draw(&rec_);
    EXPECT_GT(CountInk(R(150, 5, 170, 19)), 0) << "side 2 draws above";
    EXPECT_GT(CountInk(R(150, 221, 170, 236)), 0) << "and below";
    EXPECT_GT(x.labelAscent, 0);
    EXPECT_EQ(rec_.outerRect.bottom, 220 + x.labelAscent + 1) << "the outer rectangle grows by ascent + spacing";

    OGPXLabel title;
    title.Init(nullptr, nullptr);
    // Asked before any text is set, so the extents do not depend on the title.
    EXPECT_EQ(title.TopExtent(), 0) << "a label on side 1";
    EXPECT_GT(title.BottomExtent(), 1);
    title.SetText(reinterpret_cast<ConstStr255Param>("\x05Title"));
    // With the bottom raised from 220 to 200, the title falls in rows above the tick labels drawn
    // earlier, and their ink is not taken for it.
    OGPSetPlotRect(10, 20, 310, 200, &rec_);
    title.Draw(&rec_);
    EXPECT_GT(CountInk(R(130, 201, 190, 216)), 0) << "centred under the plot rectangle";
    EXPECT_GT(rec_.outerRect.bottom, 200);
}

TEST_F(Axes, FrameCoversTheEdgeAndOnePixelOutside) {
    OGPFrame frame;
    frame.Init(nullptr, nullptr);
    frame.Draw(&rec_);
    // Row 100 is far from the corners, so only the left side is seen: columns 9 and 10 are black
    // and their neighbours on both sides white.
    EXPECT_EQ(Px(9, 100), kBlack);
    EXPECT_EQ(Px(10, 100), kBlack);
    EXPECT_EQ(Px(11, 100), kWhite);
    EXPECT_EQ(Px(8, 100), kWhite);
    EXPECT_EQ(rec_.plotRect.left, 10) << "the rectangle is put back";
}

}  // namespace
