// The zoom animation leaves the screen as it found it; the dialog font is the system
// font at 12 points.
#include <gtest/gtest.h>

#include <vector>

#include "shell/Drawing.h"
#include "testsupport/HeadlessDesktop.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/textedit/TextEdit.h"

namespace {

// Checks two drawing helpers against a headless desktop, one by comparing copies of the whole
// screen and one by reading back the fields of the port and of a text record. Each test gets its
// own port, opened after the desktop starts and closed before it stops. Pixels() returns a copy,
// so an earlier picture stays unchanged while the screen is drawn on.
class ScreenTest : public testing::Test {
protected:
    void SetUp() override {
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::no);
        OpenPort(&port_);
    }
    void TearDown() override {
        ClosePort(&port_);
        testsupport::StopHeadlessDesktop();
    }
    GrafPort port_{};
    static std::vector<uint32_t> Pixels() {
        return std::vector<uint32_t>(ScreenPixels(), ScreenPixels() + ScreenWidth() * ScreenHeight());
    }
};

TEST_F(ScreenTest, ZoomingLeavesTheScreenAsItWas) {
    const Rect pattern = {100, 100, 200, 300};
    PaintOval(&pattern);   // something under the frames
    const std::vector<uint32_t> before = Pixels();
    const Rect small = {150, 150, 160, 170}, large = {20, 20, 400, 600};
    const uint32_t start = TickCount();
    for (Boolean opening : {true, false}) {
        ZoomRect(&small, &large, opening);
        EXPECT_EQ(Pixels(), before) << (opening ? "opening" : "closing");
    }
    EXPECT_GE(TickCount() - start, 8u) << "four steps a tick apart, twice";
}

TEST_F(ScreenTest, DialogFontIsTheSystemFontAtTwelve) {
    // Font, style and both sizes start at values other than the expected ones, so a call that
    // changed nothing would fail.
    TextFont(3);
    TextFace(bold);
    TextSize(9);
    TERec record{};
    record.txSize = 24;
    TERec* p = &record;
    SetKorvanDialogFont(99, &p);
    EXPECT_EQ(port_.txFont, systemFont);
    EXPECT_EQ(port_.txFace, normal);
    EXPECT_EQ(port_.txSize, 12);
    EXPECT_EQ(record.txSize, 12);
    // No text record is given here; the check is that the call returns.
    SetKorvanDialogFont(0, nullptr);
}

}  // namespace
