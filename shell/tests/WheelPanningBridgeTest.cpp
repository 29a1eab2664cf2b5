// The frame's middle button pans the gopher's panorama through the wheel task: a press
// starts it at the origin cursor, moving scrolls towards the mouse, a release elsewhere
// ends it, and a release where it started leaves it running until the next press.
#include <gtest/gtest.h>

#include <vector>

#include "framework/app/CWheelTask.h"
#include "framework/core/CBureaucrat.h"
#include "framework/views/CPanorama.h"
#include "framework/views/ShellForViews.h"
#include "framework/views/tests/ViewTestSupport.h"
#include "host/display/HeadlessDisplay.h"
#include "shell/FrameBridges.h"
#include "toolbox/appleevents/AppleEvents.h"
#include "toolbox/events/EventSources.h"

namespace {

class Steps : public PanoramaScroller {
public:
    void AdjustScrollMax() override {}
    void Calibrate() override {}
    void GetSteps(int16_t* h, int16_t* v) override { *h = *v = 4; }
    void GetSpans(int16_t* h, int16_t* v) override { *h = *v = 0; }
    void DoVertScroll(int16_t) override {}
};

class MiddleButtonPanning : public viewtest::HeadlessWindow {
protected:
    void SetUp() override {
        HeadlessWindow::SetUp();
        panorama = new CPanorama;
        panorama->IPanorama(root, root, 200, 100, 20, 20, sizFIXEDLEFT, sizFIXEDTOP, true, false);
        const LongRect content{0, 0, 1000, 1000};
        panorama->SetBounds(&content);
        panorama->SetScrollPane(&steps);
        const LongPt middle{100, 100};
        panorama->ScrollTo(&middle, false);
        gGopher = panorama;
        InstallFrameBridges();
    }
    void TearDown() override {
        RemoveFrameBridges();
        gGopher = nullptr;
        HeadlessWindow::TearDown();
    }
    // Posts a host event at a point of the window's content and lets the frame take it.
    void Send(host::HostEventKind kind, int16_t h, int16_t v) {
        host::HostEvent e;
        e.kind = kind;
        e.h = static_cast<int16_t>(40 + h);   // the window's content starts at (40, 60)
        e.v = static_cast<int16_t>(60 + v);
        host::Headless().Post(e);
        while (events::PumpHostEvent()) {
        }
    }
    Steps steps;
    CPanorama* panorama = nullptr;
};

TEST_F(MiddleButtonPanning, PressMoveAndReleaseScrollTowardsTheMouse) {
    using K = host::HostEventKind;
    Send(K::kMiddleDown, 60, 80);
    EXPECT_EQ(gPanning, kPanOrigin);
    Send(K::kMouseMove, 160, 80);
    EXPECT_EQ(gPanning, kPanEast);
    EXPECT_EQ(panorama->position.h, 104);
    EXPECT_EQ(panorama->position.v, 100);
    Send(K::kMiddleUp, 160, 80);
    EXPECT_EQ(gPanning, 0);
    EXPECT_EQ(gPanWorld, nullptr);
    Send(K::kMouseMove, 160, 180);   // no longer panning
    EXPECT_EQ(panorama->position.v, 100);
}

TEST_F(MiddleButtonPanning, AClickWithoutMovingPansOnUntilTheNextPress) {
    using K = host::HostEventKind;
    Send(K::kMiddleDown, 60, 80);
    Send(K::kMiddleUp, 60, 80);
    EXPECT_EQ(gAutoWheel, 1);
    EXPECT_EQ(gPanning, kPanOrigin);
    Send(K::kMouseMove, 60, 180);
    EXPECT_EQ(gPanning, kPanSouth);
    EXPECT_EQ(panorama->position.v, 104);
    Send(K::kMouseDown, 60, 180);
    EXPECT_EQ(gAutoWheel, 0);
    EXPECT_EQ(gPanning, 0);
    EXPECT_EQ(gPanWorld, nullptr);
}

TEST_F(MiddleButtonPanning, NothingPansWhenTheGopherIsNoPanorama) {
    CBureaucrat* other = new CBureaucrat;
    other->IBureaucrat(nullptr);
    gGopher = other;
    Send(host::HostEventKind::kMiddleDown, 60, 80);
    EXPECT_EQ(gPanning, 0);
    Send(host::HostEventKind::kMiddleUp, 60, 80);
    gGopher = panorama;
    other->Dispose();
}

int sRaised = 0;

// Files dropped on the frame bring it to the front before they open; a drop of no files
// leaves it where it is.
TEST(FrameDrops, ADropOfFilesRaisesTheFrame) {
    sRaised = 0;
    AESetBringToFrontProc([] { ++sRaised; });
    EXPECT_EQ(AppDropOpen({}), 0);
    EXPECT_EQ(sRaised, 0);
    // A path the File Manager cannot describe is not opened; the frame still comes up.
    EXPECT_EQ(AppDropOpen({"/no/such/folder/Tank.mok"}), 0);
    EXPECT_EQ(sRaised, 1);
    AESetBringToFrontProc(nullptr);
}

// The wheel over a window whose gopher is its director scrolls that window's list
// through the list scroller the program installs; without one nothing happens.
TEST_F(MiddleButtonPanning, TheWheelScrollsTheListOfAGopherThatIsNoPanorama) {
    struct Lists : WheelListScroller {
        bool ScrollGopherList(CBureaucrat* gopher, int16_t part) override {
            asked = gopher;
            parts.push_back(part);
            return true;
        }
        CBureaucrat* asked = nullptr;
        std::vector<int16_t> parts;
    } lists;
    CBureaucrat* other = new CBureaucrat;
    other->IBureaucrat(nullptr);
    gGopher = other;
    DoWheelRotate(-120);                        // the default scroller: nothing, and no crash
    SetWheelListScroller(lists);
    DoWheelRotate(120);
    DoWheelRotate(-120);
    EXPECT_EQ(lists.asked, other);
    EXPECT_EQ(lists.parts, (std::vector<int16_t>{20, 21}));
    gGopher = panorama;
    DoWheelRotate(120);                         // a panorama scrolls itself
    EXPECT_EQ(lists.parts.size(), 2u);
    static WheelListScroller none;
    SetWheelListScroller(none);
    other->Dispose();
}

}  // namespace
