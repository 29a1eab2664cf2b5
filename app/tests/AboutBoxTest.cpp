// The about box: the start-up picture stays four seconds and is gone when the start-up
// ends; drawn, it shows picture 601 with the version over its bottom left; it goes at
// once when its time has passed, waits for a click with 0 seconds (the About command),
// and does not show for a program started to serve another. The version texts come
// from 'vers' 1.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/AboutBox.h"
#include "app/CKorvan2App.h"
#include "app/Program.h"
#include "examples/SampleProgram.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CWindow.h"
#include "host/display/HeadlessDisplay.h"
#include "model/libraries/CLibsHandler.h"
#include "shell/Preferences.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/TempPath.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/text/PascalStrings.h"

namespace {

constexpr uint32_t kStartupTicks = 4 * 60;

class AboutBox : public testing::Test {
protected:
    void SetUp() override {
        program_ = Program::Start(BuiltProgramFolder(KORVAN_BUILD_DIR));
        ASSERT_NE(program_, nullptr);
        SetPreferencesFolder(config_.Path());
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::yes);
        app_ = new CKorvan2App;
        app_->IKorvan2App(BuiltProgramFolder(KORVAN_BUILD_DIR), {});
    }
    void TearDown() override {
        gOLELaunch = false;
        app_->Exit();
        testsupport::StopHeadlessDesktop();
    }
    // The screen's colour at a point of the about window's content.
    static uint32_t At(int16_t h, int16_t v) {
        GrafPtr saved;
        GetPort(&saved);
        SetPort(gAboutWindow->GetMacPort());
        Point p = {v, h};
        LocalToGlobal(&p);
        SetPort(saved);
        return ScreenPixels()[p.v * ScreenWidth() + p.h] & 0xFFFFFF;
    }
    testsupport::TempFolder config_{"aboutbox"};
    std::unique_ptr<Program> program_;
    CKorvan2App* app_ = nullptr;
};

TEST_F(AboutBox, TheStartUpPictureStaysFourSecondsAndIsGoneWhenTheStartUpEnds) {
    ASSERT_NE(gAboutPicture, nullptr) << "picture 601 was loaded";
    EXPECT_EQ(gAboutDirector, nullptr);
    EXPECT_EQ(gAboutWindow, nullptr);
    EXPECT_GE(TickCount() - gAboutShownTicks, kStartupTicks);
    EXPECT_EQ(gDesktop->GetTopTCLWindow(), nullptr) << "no window is left over";
}

TEST_F(AboutBox, TheVersionTextsComeFromTheVersionResource) {
    EXPECT_EQ(FromPascal(versionStr), "5.0.4");
    EXPECT_EQ(FromPascal(korvanVersion), "5.0.4");
    EXPECT_EQ(FromPascal(shortVersion), "5.0") << "the major and minor numbers";
    EXPECT_EQ(FromPascal(gProgramShortVersion), "5.0") << "libraries are compared with it";
}

TEST_F(AboutBox, TheBoxShowsThePictureWithTheVersionInGreyBelowLeft) {
    app_->ShowAboutBox();
    ASSERT_NE(gAboutWindow, nullptr);
    const Rect port = gAboutWindow->GetMacPort()->portRect;
    EXPECT_EQ(port.right - port.left, 360) << "the picture's width";
    EXPECT_EQ(port.bottom - port.top, 216) << "its height and 16 pixels below";
    EXPECT_EQ(At(100, 40), 0x14326Eu) << "the picture's blue ground";
    EXPECT_EQ(At(40, 140), 0xE68C1Eu) << "an orange block";
    int grey = 0, other = 0;
    for (int16_t v = 188; v < 200; ++v)
        for (int16_t h = 0; h < 165; ++h) {
            const uint32_t c = At(h, v);
            if (c == 0xEAEAEAu) ++grey;
            else if (c != 0x14326Eu && c != 0xFFFFFFu) ++other;
        }
    EXPECT_GT(grey, 15) << "the version is drawn in grey over the picture";
    for (int16_t h = 166; h < 300; h += 4)
        EXPECT_NE(At(h, 194), 0xEAEAEAu) << "only in the box at the left";
    // The version is clear of the white border, and the strip below the picture goes on
    // with its ground.
    int white = 0;
    for (int16_t v = 186; v < 200; ++v)
        for (int16_t h = 0; h < 165; ++h) white += At(h, v) == 0xFFFFFFu;
    EXPECT_EQ(white, 0) << "no border line through the version";
    for (int16_t h = 0; h < 360; h += 30) EXPECT_EQ(At(h, 208), 0x14326Eu) << h;
    // Taken down at once when the time has already passed.
    events::AdvanceFakeClock(5 * 60);
    const uint32_t before = TickCount();
    app_->KillAboutBox(4);
    EXPECT_EQ(TickCount(), before) << "no wait";
    EXPECT_EQ(gAboutWindow, nullptr);
    EXPECT_EQ(gDesktop->GetTopTCLWindow(), nullptr);
}

TEST_F(AboutBox, TheAboutCommandWaitsForAClick) {
    host::Headless().PostClick(10, 10);
    app_->DoCommand(kCmdAbout);
    EXPECT_EQ(gAboutWindow, nullptr) << "the click took the box down";
    EventRecord e;
    EXPECT_FALSE(GetNextEvent(mDownMask, &e)) << "and was taken from the queue";
}

TEST_F(AboutBox, EscapeTakesTheBoxDownAsAClickDoes) {
    host::Headless().PostKey(0x35, 0x1B);
    app_->DoCommand(kCmdAbout);
    EXPECT_EQ(gAboutWindow, nullptr);
    EventRecord e;
    EXPECT_FALSE(GetNextEvent(keyDownMask, &e)) << "the key was the box's";
}

// Headless, no click can come once the script is played: the box goes down instead of
// holding the program.
TEST_F(AboutBox, WithoutADisplayTheAboutCommandEndsWithTheScript) {
    app_->DoCommand(kCmdAbout);
    EXPECT_EQ(gAboutWindow, nullptr);
}

TEST_F(AboutBox, NoBoxForAProgramStartedToServeAnother) {
    gOLELaunch = true;
    app_->ShowAboutBox();
    EXPECT_EQ(gAboutWindow, nullptr);
    app_->KillAboutBox(0);   // returns at once: no box, no wait for a click
}

}  // namespace
