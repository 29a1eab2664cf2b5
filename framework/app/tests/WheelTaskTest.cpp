// Panning with the pressed wheel: the nine directions and their sector boundaries, the
// pace that quickens with the distance, the amounts held at the content's ends, and the
// origin mark and cursors put back at the end.
#include <gtest/gtest.h>

#include <vector>

#include "framework/app/CWheelTask.h"
#include "framework/core/CBureaucrat.h"
#include "framework/views/CPanMarkWorld.h"
#include "framework/views/CPanorama.h"
#include "framework/views/ShellForViews.h"
#include "framework/views/tests/ViewTestSupport.h"
#include "testsupport/ProgramResources.h"
#include "toolbox/events/Events.h"

namespace {

using namespace viewtest;

TEST(PanSectors, EachDirectionHasItsCursorAndTheDiagonalsTakeTheirBoundaries) {
    struct Case {
        double a;
        int16_t cursor;
    };
    const Case cases[] = {
        {0.0, kPanEast},        {0.124, kPanEast},       {-0.124, kPanEast},
        {0.125, kPanNorthEast},  // exactly 22.5 degrees
        {0.375, kPanNorthEast},  // exactly 67.5 degrees
        {0.376, kPanNorth},      {0.5, kPanNorth},        {0.625, kPanNorthWest},
        {0.875, kPanNorthWest},  {0.876, kPanWest},       {1.0, kPanWest},
        {-0.876, kPanWest},      {-0.875, kPanSouthWest}, {-0.625, kPanSouthWest},
        {-0.5, kPanSouth},       {-0.375, kPanSouthEast}, {-0.125, kPanSouthEast},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        EXPECT_EQ(PanCursorOf(c.a), c.cursor);
    }
}

TEST(PanPace, WaitsLessTheFartherTheMouseIs) {
    struct Case {
        double distance;
        uint32_t ticks;
    };
    const Case cases[] = {{0, 20}, {10, 19}, {12, 19}, {24, 18}, {120, 10}, {239, 0}, {240, 0}, {300, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        EXPECT_EQ(PanPace(c.distance), c.ticks);
    }
}

// Records the cursors the task shows and the class cursor it keeps.
class CursorShell : public ShellForViews {
public:
    void ShowPanCursor(int32_t panCursor) override { shown.push_back(panCursor); }
    CursHandle GetClassCursor() override { return classCursor; }
    void SetClassCursor(CursHandle cursor) override { classCursor = cursor; }
    std::vector<int32_t> shown;
    CursHandle classCursor = nullptr;
};

// The scroll pane's steps, and how often the bars were set from the position.
class StepScroller : public PanoramaScroller {
public:
    void AdjustScrollMax() override {}
    void Calibrate() override { ++calibrations; }
    void GetSteps(int16_t* h, int16_t* v) override {
        *h = 5;
        *v = 7;
    }
    void GetSpans(int16_t* h, int16_t* v) override { *h = *v = 0; }
    void DoVertScroll(int16_t) override {}
    int calibrations = 0;
};

class WheelPanning : public HeadlessWindow {
protected:
    void SetUp() override {
        HeadlessWindow::SetUp();
        SetShellForViews(shell);
        panorama = new CPanorama;
        panorama->IPanorama(root, root, 200, 100, 20, 20, sizFIXEDLEFT, sizFIXEDTOP, true, false);
        const LongRect content{0, 0, 1000, 1000};
        panorama->SetBounds(&content);
        panorama->SetScrollPane(&scroller);
        gGopher = panorama;
        task = new CWheelTask;
        task->IWheelTask(panorama);
    }
    void TearDown() override {
        if (gPanWorld != nullptr) task->EndTracking(&start, &start, &start);
        task->Dispose();
        gGopher = nullptr;
        ResetShellForViews();
        HeadlessWindow::TearDown();
    }
    // One step with the mouse (dh, dv) from the origin: the ticks it waited.
    uint32_t Step(int32_t dh, int32_t dv) {
        LongPt now{start.v + dv, start.h + dh};
        const uint32_t before = TickCount();
        task->KeepTracking(&now, &now, &start);
        return TickCount() - before;
    }
    void PlaceAt(int32_t h, int32_t v) {
        const LongPt at{v, h};
        panorama->ScrollTo(&at, false);
    }
    CursorShell shell;
    StepScroller scroller;
    CPanorama* panorama = nullptr;
    CWheelTask* task = nullptr;
    LongPt start{60, 80};
};

TEST_F(WheelPanning, EachStepScrollsTowardsTheMouseAtItsPace) {
    struct Case {
        int32_t dh, dv;
        int16_t cursor;
        int32_t scrolledH, scrolledV;
        uint32_t ticks;
    };
    const Case cases[] = {
        {9, 9, kPanOrigin, 0, 0, 0},         // the dead zone
        {-9, 9, kPanOrigin, 0, 0, 0},
        {10, 0, kPanEast, 5, 0, 19},
        {0, -20, kPanNorth, 0, -7, 18},
        {30, 30, kPanSouthEast, 5, 7, 16},   // 42.4 pixels away
        {-30, -30, kPanNorthWest, -5, -7, 16},
        {-30, 30, kPanSouthWest, -5, 7, 16},
        {0, 100, kPanSouth, 0, 7, 11},
        {-300, 0, kPanWest, -5, 0, 0},       // far away: no wait
        {100, -41, kPanEast, 5, 0, 10},      // just under 22.5 degrees
        {100, -42, kPanNorthEast, 5, -7, 10},  // just over
        {41, -100, kPanNorth, 0, -7, 10},    // just over 67.5 degrees
        {42, -100, kPanNorthEast, 5, -7, 10},  // just under
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dh << "," << c.dv);
        PlaceAt(100, 100);
        const uint32_t ticks = Step(c.dh, c.dv);
        EXPECT_EQ(gPanning, c.cursor);
        EXPECT_EQ(shell.shown.back(), c.cursor);
        EXPECT_EQ(panorama->position.h - 100, c.scrolledH);
        EXPECT_EQ(panorama->position.v - 100, c.scrolledV);
        EXPECT_EQ(ticks, c.ticks);
    }
}

TEST_F(WheelPanning, TheContentsEndsHoldTheAmounts) {
    int16_t hSpan = 0, vSpan = 0;
    panorama->GetFrameSpan(&hSpan, &vSpan);
    const int32_t rightEnd = 1000 - hSpan;
    // Three units short of the right end: the step shrinks to what is left.
    PlaceAt(rightEnd - 3, 100);
    Step(50, 0);
    EXPECT_EQ(panorama->position.h, rightEnd);
    // At the right end, north-east scrolls up only.
    EXPECT_GT(Step(30, -30), 0u);
    EXPECT_EQ(gPanning, kPanNorthEast);
    EXPECT_EQ(panorama->position.h, rightEnd);
    EXPECT_EQ(panorama->position.v, 93);
    // In the top-right corner nothing scrolls and nothing is waited for; the cursor still
    // shows the direction.
    PlaceAt(rightEnd, 0);
    EXPECT_EQ(Step(30, -30), 0u);
    EXPECT_EQ(gPanning, kPanNorthEast);
    EXPECT_EQ(panorama->position.h, rightEnd);
    EXPECT_EQ(panorama->position.v, 0);
    // At the left and top ends the amounts never turn round.
    PlaceAt(0, 0);
    EXPECT_EQ(Step(-30, -30), 0u);
    EXPECT_EQ(panorama->position.h, 0);
}

TEST_F(WheelPanning, AStepDoesNothingWhenTheGopherIsNoPanorama) {
    CBureaucrat* other = new CBureaucrat;
    other->IBureaucrat(nullptr);
    gGopher = other;
    PlaceAt(100, 100);
    EXPECT_EQ(Step(100, 0), 0u);
    EXPECT_EQ(panorama->position.h, 100);
    gGopher = panorama;
    other->Dispose();
}

class WheelPanningWithMark : public WheelPanning {
protected:
    void SetUp() override {
        WheelPanning::SetUp();
        refNum = OpenResFileAtPath(testsupport::ProgramResourcePath(), 1);
        ASSERT_GT(refNum, 0);
    }
    void TearDown() override {
        WheelPanning::TearDown();
        CloseResFile(refNum);
    }
    int16_t refNum = -1;
};

TEST_F(WheelPanningWithMark, TheMarkComesAndGoesAndTheCursorsAreGivenBack) {
    Cursor someCursor{};
    CursPtr cursorPtr = &someCursor;
    shell.classCursor = &cursorPtr;
    MacSetPort(window);
    EraseRect(&window->portRect);
    const std::vector<std::string> before = Picture(0, 0, 220, 120);

    task->BeginTracking(&start);
    EXPECT_EQ(gPanning, kPanOrigin);
    EXPECT_EQ(shell.shown, std::vector<int32_t>{kPanOrigin});
    ASSERT_NE(gPanWorld, nullptr);
    ASSERT_NE(gPanOriginPict, nullptr);
    // The mark's dot, centred 16 pixels right of and below the origin.
    EXPECT_EQ(Pixel(start.h + 16, start.v + 16), 0u);
    EXPECT_NE(Picture(0, 0, 220, 120), before);

    // A step scrolls the content under the mark and draws the mark again at the origin.
    Step(100, 0);
    EXPECT_EQ(Pixel(start.h + 16, start.v + 16), 0u);

    shell.classCursor = nullptr;   // showing a pan cursor cleared it
    task->EndTracking(&start, &start, &start);
    EXPECT_EQ(gPanning, 0);
    EXPECT_EQ(gPanWorld, nullptr);
    EXPECT_EQ(shell.classCursor, &cursorPtr);
    EXPECT_EQ(Picture(0, 0, 220, 120), before);
}

}  // namespace
