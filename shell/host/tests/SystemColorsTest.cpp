// The background colours derived from the menu colour.
#include <gtest/gtest.h>

#include "shell/host/SystemColors.h"
#include "testsupport/HeadlessDesktop.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace {

// Checks what each background mode makes of the menu colour, reading the result back from the
// current port with GetBackColor. The desktop has to be started and a port opened before the first
// mode is set, and both are taken down again at the end.
RGBColor Background() {
    RGBColor c;
    GetBackColor(&c);
    return c;
}

TEST(SystemColors, LighterDarkerAndAsItIs) {
    testsupport::StartHeadlessDesktop(testsupport::WithMenus::no);
    GrafPort port{};
    OpenPort(&port);
    const RGBColor menu = WidenColor(kMenuColor);
    EXPECT_EQ(menu.red, 0xF0F0);   // 240 x 65535 / 255

    SetBackgroundToWindowsSystemColor(3);
    EXPECT_EQ(Background().red, menu.red);
    SetBackgroundToWindowsSystemColor(2);
    EXPECT_EQ(Background().red, 65500) << "a grey lightened past white stops below it";
    SetBackgroundToWindowsSystemColor(4);
    // The menu's 0xF0F0 is 61680, and 0.7 of that is 43176; the 2 allows for rounding.
    EXPECT_NEAR(Background().red, menu.red * 0.7, 2.0);
    EXPECT_EQ(Background().red, Background().blue) << "a grey stays grey";
    const RGBColor before = Background();
    SetBackgroundToWindowsSystemColor(1);
    EXPECT_EQ(Background().red, before.red) << "other modes do nothing";

    RGBColor tip;
    ToolTipColor(&tip);
    EXPECT_EQ(tip.red, 0xFFFF);
    EXPECT_EQ(tip.blue, 0xE1E1);
    ClosePort(&port);
    testsupport::StopHeadlessDesktop();
}

}  // namespace
