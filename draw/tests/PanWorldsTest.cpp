// The wheel panning's origin mark drawn through the drawing layer's off-screen worlds once
// the program installs them: the mark shows in the picture's place inside the world's
// frame, and the pane's pixels come back when the panning ends.
#include <gtest/gtest.h>

#include "draw/CGWorld.h"
#include "framework/app/CWheelTask.h"
#include "framework/views/CPanorama.h"
#include "framework/views/tests/ViewTestSupport.h"
#include "testsupport/ProgramResources.h"

namespace {

using namespace viewtest;

class PanThroughWorlds : public HeadlessWindow {
protected:
    void SetUp() override {
        HeadlessWindow::SetUp();
        refNum = OpenResFileAtPath(testsupport::ProgramResourcePath(), 1);
        ASSERT_GT(refNum, 0);
        InstallPanWorlds();
        panorama = new CPanorama;
        panorama->IPanorama(root, root, 400, 300, 0, 0, sizFIXEDLEFT, sizFIXEDTOP, true, false);
        const LongRect content{0, 0, 1000, 1000};
        panorama->SetBounds(&content);
        gGopher = panorama;
        task = new CWheelTask;
        task->IWheelTask(panorama);
    }
    void TearDown() override {
        if (gPanWorld != nullptr) task->EndTracking(&start, &start, &start);
        task->Dispose();
        gGopher = nullptr;
        ResetPanWorlds();
        HeadlessWindow::TearDown();
        CloseResFile(refNum);
    }
    int16_t refNum = -1;
    CPanorama* panorama = nullptr;
    CWheelTask* task = nullptr;
    LongPt start{150, 200};
};

TEST_F(PanThroughWorlds, TheMarkIsDrawnAndTakenAwayThroughAnOffScreenWorld) {
    // Content that must come back: black bars across where the mark and its frame lie.
    MacSetPort(window);
    for (int16_t v = 90; v < 260; v += 12) {
        Rect bar{v, 100, static_cast<int16_t>(v + 3), 330};
        PaintRect(&bar);
    }
    const std::vector<std::string> before = Picture(80, 80, 260, 200);

    task->BeginTracking(&start);
    ASSERT_TRUE(member(gPanWorld, CGWorld)) << "the program's worlds make the mark";
    auto* world = static_cast<CGWorld*>(gPanWorld);
    // The frame is the picture (24 by 24) plus 100 each way, centred 16 right of and below the start.
    EXPECT_EQ(world->frame.right, 124);
    EXPECT_EQ(world->frame.bottom, 124);
    EXPECT_EQ(world->destination.left, start.h + 16 - 62);
    EXPECT_EQ(world->destination.top, start.v + 16 - 62);
    // The mark's picture lies at the frame's top left; the rest of the frame shows the pane.
    int marked = 0;
    for (int v = 0; v < 24; ++v)
        for (int h = 0; h < 24; ++h) {
            const uint32_t p = Pixel(world->destination.left + h, world->destination.top + v);
            const bool bar = before[world->destination.top + v - 80][world->destination.left + h - 80] == '#';
            marked += (p == 0) != bar;
        }
    EXPECT_GT(marked, 0) << "the mark changed pixels in the picture's place";
    for (int v = 40; v < 100; ++v)
        for (int h = 40; h < 100; ++h) {
            const int x = world->destination.left + h, y = world->destination.top + v;
            ASSERT_EQ(Pixel(x, y) == 0, before[y - 80][x - 80] == '#') << "off the picture, the pane at " << x << "," << y;
        }

    task->EndTracking(&start, &start, &start);
    EXPECT_EQ(gPanWorld, nullptr);
    EXPECT_EQ(Picture(80, 80, 260, 200), before) << "the pane as it was";
}

}  // namespace
