// The icon pane: drawn plain or inverted inside its mask, a click released over it sends
// its command (also 0), released outside sends nothing, and the highlight changes once
// per crossing of its edge.
#include <vector>

#include "framework/controls/CIconPane.h"
#include "framework/controls/tests/PopupTestSupport.h"
#include "framework/views/tests/ViewTestSupport.h"
#include "host/display/HeadlessDisplay.h"
#include "testsupport/Failures.h"

namespace {

using namespace viewtest;

// Drives an icon pane on a headless screen and checks the pixels it leaves and the commands its
// supervisor receives. The fixture puts one ICON resource, the ring, in a resource file, and each
// pane is built from it with the recorder as supervisor. For a click, Script must queue the mouse
// events first; DoClick is then called directly and tracks the mouse through what is left in the
// queue.
class IconPaneRecorder : public CBureaucrat {
public:
    void DoCommand(int32_t cmd) override { commands.push_back(cmd); }
    std::vector<int32_t> commands;
};

// A ring: an 8-pixel-wide square outline from (4, 4) to (28, 28), holding white inside.
std::vector<unsigned char> Ring() {
    // 32 rows of 4 bytes, one bit per pixel.
    std::vector<unsigned char> bits(128, 0);
    for (int y = 4; y < 28; ++y)
        for (int x = 4; x < 28; ++x) {
            // The band is four pixels thick: rows and columns 4 to 7 and 24 to 27.
            const bool edge = y < 8 || y >= 24 || x < 8 || x >= 24;
            // The leftmost pixel is the high bit: x = 10, y = 4 sets 0x20 in byte 17.
            if (edge) bits[y * 4 + x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
        }
    return bits;
}

class CountingIcon : public CIconPane {
public:
    void DrawIcon(Boolean highlighted) override {
        draws.push_back(highlighted);
        CIconPane::DrawIcon(highlighted);
    }
    std::vector<bool> draws;
};

class IconPanes : public HeadlessWindow {
protected:
    void SetUp() override {
        HeadlessWindow::SetUp();
        boss = new IconPaneRecorder;
        boss->IBureaucrat(nullptr);
        file = std::make_unique<popuptest::MenuFile>(std::vector<popuptest::MenuFile::Resource>{{'ICON', 700, Ring()}});
    }
    void TearDown() override {
        file.reset();
        HeadlessWindow::TearDown();
        boss->Dispose();
    }
    CountingIcon* NewIcon() {
        auto* icon = new CountingIcon;
        icon->IIconPane(root, boss, 50, 60, sizFIXEDLEFT, sizFIXEDTOP, 700, false);
        return icon;
    }
    // The points are in the pane's own coordinates, vertical first, and at least one is needed,
    // since the first also places the press.
    void Script(CIconPane* icon, std::initializer_list<Point> moves) {
        FlushEvents(everyEvent, 0);   // the last click's mouse-up
        icon->Prepare();
        bool first = true;
        Point last{};
        for (Point p : moves) {
            LocalToGlobal(&p);
            host::Headless().PostMouseMove(p.h, p.v);
            host::Headless().PostMouseMove(p.h, p.v);   // seen by two polls
            if (first) {
                host::Headless().PostMouseDown(p.h, p.v);
                first = false;
            }
            last = p;
        }
        // The last point is already global here.
        host::Headless().PostMouseUp(last.h, last.v);
        EventRecord e;
        // DoClick stands for a press already received, so the mouse-down is taken out; the mask
        // leaves the mouse-up queued to end the tracking.
        GetNextEvent(mDownMask, &e);
    }
    IconPaneRecorder* boss = nullptr;
    std::unique_ptr<popuptest::MenuFile> file;
};

TEST_F(IconPanes, DrawsPlainOrInvertedInsideItsMask) {
    CountingIcon* icon = NewIcon();
    icon->Prepare();
    icon->DrawIcon(false);
    EXPECT_EQ(Pixel(50 + 5, 60 + 5), 0u);            // the ring
    EXPECT_EQ(Pixel(50 + 16, 60 + 16), 0xFFFFFFu);   // inside it
    icon->DrawIcon(true);
    EXPECT_EQ(Pixel(50 + 5, 60 + 5), 0xFFFFFFu);
    EXPECT_EQ(Pixel(50 + 16, 60 + 16), 0u);          // enclosed, so in the mask
    EXPECT_EQ(Pixel(50 + 1, 60 + 1), 0xFFFFFFu);     // outside the mask
    icon->Dispose();
}

TEST_F(IconPanes, AClickReleasedOverTheIconSendsItsCommand) {
    CountingIcon* icon = NewIcon();
    Script(icon, {{10, 10}, {12, 12}});
    icon->DoClick(Point{10, 10}, 0, 0);
    EXPECT_EQ(boss->commands, std::vector<int32_t>{0});   // sent even when it is 0
    icon->SetClickCmd(4242);
    Script(icon, {{10, 10}, {50, 50}});
    icon->DoClick(Point{10, 10}, 0, 0);
    // The list is not cleared between clicks, so the lone 0 is from the first one and 4242 was
    // never sent.
    EXPECT_EQ(boss->commands, std::vector<int32_t>{0});
    icon->Dispose();
}

TEST_F(IconPanes, TheHighlightChangesOncePerCrossing) {
    CountingIcon* icon = NewIcon();
    icon->SetClickCmd(7);
    Script(icon, {{10, 10}, {11, 11}, {40, 40}, {41, 41}, {42, 42}, {12, 12}, {13, 13}});
    icon->DoClick(Point{10, 10}, 0, 0);
    // Seven points give four draws: on at the press, off at (40, 40), on again at (12, 12), and
    // off once the click ends.
    EXPECT_EQ(icon->draws, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(boss->commands, std::vector<int32_t>{7});
    icon->Dispose();
}

TEST_F(IconPanes, AMissingIconFails) {
    auto* icon = new CIconPane;
    // The fixture's file holds only ICON 700, so the lookup of 701 fails inside the initialiser.
    EXPECT_EQ(testsupport::FailureOf([&] { icon->IIconPane(root, boss, 0, 0, sizFIXEDLEFT, sizFIXEDTOP, 701, true); }),
              resNotFound);
}

}  // namespace
