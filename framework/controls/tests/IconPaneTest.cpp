// Icon panes: the one-bit icon drawn plain and inverted inside its mask, a missing icon,
// and clicks that send the command only when released on the icon.
#include <vector>

#include "framework/controls/CIconPane.h"
#include "framework/views/tests/ViewTestSupport.h"
#include "host/display/HeadlessDisplay.h"
#include "testsupport/Failures.h"

namespace {

using namespace viewtest;

class Recorder : public CBureaucrat {
public:
    void DoCommand(int32_t cmd) override { commands.push_back(cmd); }
    std::vector<int32_t> commands;
};

// A frame with a line across its middle: the mask is the whole square.
std::vector<unsigned char> FramedIcon() {
    std::vector<unsigned char> icon(128);
    for (int row = 0; row < 32; ++row)
        for (int col = 0; col < 4; ++col) {
            const bool line = row == 0 || row == 31 || row == 16;
            icon[row * 4 + col] = line ? 0xFF : col == 0 ? 0x80 : col == 3 ? 0x01 : 0x00;
        }
    return icon;
}

class IconPanes : public HeadlessWindow {
protected:
    void SetUp() override {
        HeadlessWindow::SetUp();
        program_ = new ScratchResources("icons.rsrc");
        program_->Add('ICON', 300, FramedIcon());
        boss_ = new Recorder;
        boss_->IBureaucrat(nullptr);
    }
    void TearDown() override {
        boss_->Dispose();
        delete program_;
        HeadlessWindow::TearDown();
    }
    CIconPane* NewIcon() {
        CIconPane* icon = new CIconPane;
        icon->IIconPane(root, boss_, 20, 10, sizFIXEDLEFT, sizFIXEDTOP, 300, true);
        icon->SetWantsClicks(true);
        return icon;
    }
    // Presses at (h, v) of the window, moves to (toH, toV) and releases there.
    void Click(CIconPane* icon, int16_t h, int16_t v, int16_t toH, int16_t toV) {
        host::HeadlessDisplay& display = host::Headless();
        const Rect content = (**reinterpret_cast<WindowPeek>(window)->contRgn).rgnBBox;
        display.PostMouseMove(static_cast<int16_t>(content.left + h), static_cast<int16_t>(content.top + v));
        display.PostMouseDown(static_cast<int16_t>(content.left + h), static_cast<int16_t>(content.top + v));
        display.PostMouseMove(static_cast<int16_t>(content.left + toH), static_cast<int16_t>(content.top + toV));
        display.PostMouseUp(static_cast<int16_t>(content.left + toH), static_cast<int16_t>(content.top + toV));
        EventRecord e;
        ASSERT_TRUE(GetNextEvent(mDownMask, &e));
        icon->DoClick(Point{v, h}, 0, 0);
        FlushEvents(everyEvent, 0);
    }
    ScratchResources* program_ = nullptr;
    Recorder* boss_ = nullptr;
};

TEST_F(IconPanes, TheIconIsDrawnPlainOrInvertedInsideItsMask) {
    CIconPane* icon = NewIcon();
    EXPECT_EQ(icon->colorIcon, nullptr) << "no 'cicn' 300: the one-bit icon";
    icon->Prepare();
    icon->DrawIcon(false);
    EXPECT_EQ(Pixel(20, 10), 0x000000u);          // the frame
    EXPECT_EQ(Pixel(20 + 10, 10 + 5), 0xFFFFFFu);  // inside
    EXPECT_EQ(Pixel(20 + 10, 10 + 16), 0x000000u); // the middle line
    icon->Prepare();
    icon->DrawIcon(true);
    EXPECT_EQ(Pixel(20, 10), 0xFFFFFFu);
    EXPECT_EQ(Pixel(20 + 10, 10 + 5), 0x000000u);
    EXPECT_EQ(Pixel(20 + 10, 10 + 16), 0xFFFFFFu);
    icon->Dispose();
}

TEST_F(IconPanes, AClickSendsTheCommandOnlyWhenReleasedOnTheIcon) {
    CIconPane* icon = NewIcon();
    Click(icon, 30, 20, 200, 200);
    EXPECT_TRUE(boss_->commands.empty());
    Click(icon, 30, 20, 35, 25);
    ASSERT_EQ(boss_->commands.size(), 1u);
    EXPECT_EQ(boss_->commands[0], 0) << "a command of 0 is sent too";
    icon->SetClickCmd(77);
    Click(icon, 30, 20, 31, 21);
    EXPECT_EQ(boss_->commands.back(), 77);
    icon->Dispose();
}

TEST_F(IconPanes, AMissingIconFails) {
    CIconPane* icon = new CIconPane;
    EXPECT_EQ(testsupport::FailureOf([&] { icon->IIconPane(root, boss_, 0, 0, sizFIXEDLEFT, sizFIXEDTOP, 301, true); }),
              resNotFound);
    icon->Dispose();
}

}  // namespace
