// plot/model/tests/PlotViewsTest.cpp
// What the plot model tells the views that show it: an open window's graph pane and data
// table hear of each new point, the clones hear of it too, and the picture stack moves
// pictures down, newest first.
#include <string>

#include "plot/model/PlotPoints.h"
#include "plot/model/PlotViews.h"
#include "model/blocks/TableBinding.h"
#include "plot/model/tests/PlotModelFixture.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace {

// A window of the plot model with its two panes, recording what it is told.
class RecordingViews : public PlotViews {
public:
    // The plotter gets its panes before the window is returned, so later notices can be checked
    // against these same addresses.
    CObject* OpenWindow(CGrafData* plot, Boolean hidden) override {
        log += hidden ? "open hidden;" : "open;";
        plot->AssignItsPanes(pane, table);
        return window;
    }
    // An unexpected pane is logged as a question mark, which makes the comparison of the log fail.
    void DrawOnePt(CObject* p, int32_t signal) override {
        log += std::string(p == pane ? "pane" : "?") + " point " + std::to_string(signal) + ";";
    }
    void RefreshData(CObject* t, int32_t signal) override {
        log += std::string(t == table ? "table" : "?") + " data " + std::to_string(signal) + ";";
    }
    void DrawOnePtInClones(CGrafData*, int32_t signal) override { log += "clones " + std::to_string(signal) + ";"; }
    void ChangeClones(CGrafData*, CObject* skip, Boolean) override { log += skip == pane ? "clones change;" : "?;"; }
    Boolean PictureStale(CObject*) override { return false; }
    void DisposeWindow(CObject*) override { log += "dispose window;"; }

    // One string for all notices lets a test check their order as well as their content.
    std::string log;
    // Stand-ins: only their addresses are passed and compared, never used.
    long storage[3] = {};
    CObject* window = reinterpret_cast<CObject*>(&storage[0]);
    CObject* pane = reinterpret_cast<CObject*>(&storage[1]);
    CObject* table = reinterpret_cast<CObject*>(&storage[2]);
};

class PlotViewsTest : public plottest::PlotModel {
protected:
    void SetUp() override {
        PlotModel::SetUp();
        SetPlotViews(&views_);
    }
    void TearDown() override {
        plot_->plotWindow = nullptr;   // the stand-ins are not to be disposed
        plot_->graphPane = plot_->dataTable = nullptr;
        SetPlotViews(nullptr);
        PlotModel::TearDown();
    }
    // Four bytes with a tag in the first are enough here, since the stack only copies, moves and
    // kills pictures and never draws them.
    static PicHandle Pict(int tag) {
        Handle h = NewHandle(4);
        **h = static_cast<char>(tag);
        return reinterpret_cast<PicHandle>(h);
    }
    // An empty slot reads as 0, so the tags in use start at 1.
    static int Tag(PicHandle p) { return p != nullptr ? **reinterpret_cast<Handle>(p) : 0; }
    RecordingViews views_;
};

TEST_F(PlotViewsTest, ShowPlotKeepsATitleAndNewPointsReachEveryView) {
    unsigned char kept[] = "\x04Kept";
    unsigned char other[] = "\x05Other";
    plot_->ShowPlot(kept);
    plot_->ShowPlot(other);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(plot_->title) + 1, plot_->title[0]), "Kept");
    EXPECT_EQ(views_.log, "open;clones change;clones change;") << "opened once, then activated";
    views_.log.clear();
    GiveArray(1, 4);
    Install(0, 1, 0);
    // One new point is reported to the graph pane, then the data table, then the clones.
    plot_->PlotNewPoint(0, 0, 1.5);
    EXPECT_EQ(views_.log, "pane point 0;table data 0;clones 0;");
}

TEST_F(PlotViewsTest, APlotterNothingShowsIsToldOfNoNewPoint) {
    GiveArray(1, 4);
    Install(0, 1, 0);
    ASSERT_NE(plot_->itsBlock, nullptr);
    ASSERT_EQ(plot_->itsBlock->serverList, nullptr) << "the block has no clones";
    plot_->PlotNewPoint(0, 0, 1.5);
    // The point is stored even though no view hears of it.
    EXPECT_EQ(Points(1)[0], 1.5);
    EXPECT_EQ(views_.log, "") << "no window and no clone: no view is asked";
}

TEST_F(PlotViewsTest, PushedPicturesMoveDownNewestFirst) {
    plot_->ShowPlot(nullptr);
    plot_->PushPlotPic();   // no current picture: slot 1 stays empty
    EXPECT_EQ(plot_->pictures[1], nullptr);
    plot_->pictures[0] = Pict(1);
    plot_->PushPlotPic();
    // Pushing stores a copy and leaves the current picture in slot 0, so the test must kill that
    // one before putting another there.
    KillPicture(plot_->pictures[0]);
    plot_->pictures[0] = Pict(2);
    plot_->PushPlotPic();
    EXPECT_EQ(Tag(plot_->pictures[1]), 2);
    EXPECT_EQ(Tag(plot_->pictures[2]), 1);
    EXPECT_NE(plot_->pictures[1], plot_->pictures[0]) << "a copy, never the current picture's handle";
    // Pushing 3, 4 and 5 onto 2 and 1 leaves 5, 4, 3, 2 in slots 1 to 4, and picture 1 falls off
    // the end.
    for (int i = 3; i <= 5; ++i) {
        KillPicture(plot_->pictures[0]);
        plot_->pictures[0] = Pict(i);
        plot_->PushPlotPic();
    }
    EXPECT_EQ(Tag(plot_->pictures[1]), 5);
    EXPECT_EQ(Tag(plot_->pictures[4]), 2) << "the oldest was killed";
    // Slots 1 to 4 stay the same between the two calls, so a difference could come from slot 0
    // alone.
    const int32_t size = plot_->GetSize();
    KillPicture(plot_->pictures[0]);
    plot_->pictures[0] = nullptr;
    EXPECT_EQ(plot_->GetSize(), size) << "the current picture is not counted";
}

TEST_F(PlotViewsTest, DataTablesReachPointsWithinTheirCounts) {
    GiveArray(1, 3);
    Install(0, 1, 2);
    Points(1)[1] = 7.0;
    int32_t first = 0, second = 0;
    // The first count is the signal's points, 2, and the second is the room of its array, 3.
    plot::PointCounts(plot_, 0, &first, &second);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 3);
    EXPECT_EQ(plot::GetPoint(plot_, 0, 1), 7.0);
    // Index 2 lies past the two points but inside the room of three, so the value is stored: the
    // room is the limit for writing, not the point count.
    plot::SetPoint(plot_, 0, 2, 4.0);
    EXPECT_EQ(Points(1)[2], 4.0);
    plot::SetPoint(plot_, 0, 3, 4.0);   // beyond the array: dropped
    EXPECT_TRUE(IsCellNaN(plot::GetPoint(plot_, 0, 3)));
    // For a signal that does not exist both counts are written as 0, replacing the 2 and 3 left
    // from above.
    plot::PointCounts(plot_, 5, &first, &second);
    EXPECT_EQ(first + second, 0);
}

}  // namespace
