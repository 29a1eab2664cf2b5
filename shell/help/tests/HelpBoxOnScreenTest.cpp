// The help window on the real display (SDL2, under Xvfb when there is no display): a
// topic shown under its caption, with its text in the framed text pane and the buttons
// in the bar below; a click on Close closes the window.
#if KORVAN_HAVE_SDL
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "framework/controls/CButton.h"
#include "framework/controls/CScrollPane.h"
#include "framework/text/CStaticText.h"
#include "framework/windows/CDecorator.h"
#include "framework/windows/CFWDesktop.h"
#include "framework/windows/CWindow.h"
#include "host/display/sdl/SdlDisplay.h"
#include "shell/Preferences.h"
#include "shell/help/CHelpBox.h"
#include "testsupport/ProgramResources.h"
#include "testsupport/SdlInput.h"
#include "testsupport/SdlScreen.h"
#include "testsupport/TempPath.h"
#include "testsupport/XServer.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/Screen.h"

namespace {

// Builds a desktop and a help window on a real SDL screen, shows one topic and judges the result
// by the pixels read back from the display. Pane frames are turned into screen rectangles, and the
// pixels inside them are counted by colour, so the checks need no reference picture. The same
// rectangles serve again after a click on Close, when the text and the button must be gone. The
// steps depend on their order: display, resources, preferences, owner, desktop and decorator are
// in place before the window is made.
constexpr int kWidth = 800, kHeight = 600;

class TopOwner : public CDirectorOwner {};

TEST(HelpBoxOnScreen, ShowsATopicUnderItsCaption) {
    testsupport::XServer x;
    if (!x.Start()) GTEST_SKIP() << "no display and no Xvfb";
    host::SdlDisplay frame;
    ASSERT_TRUE(testsupport::StartSdlScreen(frame, kWidth, kHeight)) << frame.Error();
    const int16_t resFile = OpenResFileAtPath(testsupport::ProgramResourcePath(), 1);
    ASSERT_GT(resFile, 0);
    testsupport::TempFolder config("helpscreencfg");
    SetPreferencesFolder(config.Path());
    initializePreferences();
    auto* owner = new TopOwner;
    owner->IDirectorOwner(nullptr);
    gGopher = owner;
    auto* desktop = new CFWDesktop;
    gDesktop = desktop;
    desktop->IFWDesktop(owner);
    gDecorator = new CDecorator;
    gDecorator->IDecorator();

    auto* box = new CHelpBox;
    box->IHelpBox(owner);
    // Topic numbers start at 1 while the table starts at 0, so 0 is free to mean that the name was
    // not found.
    int16_t topic = 0;
    for (int16_t i = 0; i < box->topicCount; ++i)
        if (std::string(reinterpret_cast<const char*>(box->topics[static_cast<size_t>(i)].topicName + 1),
                        box->topics[static_cast<size_t>(i)].topicName[0]) == "Getting started")
            topic = static_cast<int16_t>(i + 1);
    ASSERT_GT(topic, 0);
    box->SetHelp(topic);
    box->Activate();
    desktop->UpdateWindows();

    // The pixels are read only after the update has drawn the window and the screen has been
    // presented; reading earlier would give an older picture.
    events::PresentScreen(true);
    std::vector<uint32_t> shown;
    ASSERT_TRUE(frame.ReadShown(shown));
    ASSERT_EQ(shown.size(), static_cast<size_t>(kWidth * kHeight));
    const std::string shot = testsupport::ScreenshotPath("help-window.png");
    WriteScreenPNG(shot.c_str());
    std::printf("screenshot: %s\n", shot.c_str());

    // Global rectangle of a pane's frame.
    auto globalOf = [&](CPane* pane) {
        LongRect f = pane->frame;
        Rect r{};
        pane->FrameToWindR(&f, &r);
        MacSetPort(box->window->GetMacPort());
        // With the origin at 0,0 the port's local coordinates are the window's own, which is what
        // FrameToWindR gave, so LocalToGlobal only has to add the window's place on the screen.
        SetOrigin(0, 0);
        Point tl{r.top, r.left}, br{r.bottom, r.right};
        LocalToGlobal(&tl);
        LocalToGlobal(&br);
        // The port and its origin were set here behind the views' backs, so the next view to draw
        // must prepare them anew.
        CView::ForceNextPrepare();
        return Rect{tl.v, tl.h, br.v, br.h};
    };
    auto count = [&](const Rect& r, auto test) {
        // The rectangle is clipped to the screen, which keeps the index inside the pixel buffer.
        // The mask drops the top byte, so only red, green and blue are tested.
        int n = 0;
        for (int v = std::max<int>(r.top, 0); v < std::min<int>(r.bottom, kHeight); ++v)
            for (int h = std::max<int>(r.left, 0); h < std::min<int>(r.right, kWidth); ++h)
                n += test(shown[static_cast<size_t>(v * kWidth + h)] & 0xFFFFFF) ? 1 : 0;
        return n;
    };
    // The three channels are added up: 0x404040 gives 192 and is dark, 0x808080 gives 384 and is
    // not.
    auto dark = [](uint32_t c) { return ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 200; };

    // The text pane: lines of dark text at its top, plain background at its bottom.
    const Rect text = globalOf(box->textPane);
    ASSERT_GT(text.bottom - text.top, 200);
    const Rect firstLines{text.top, text.left, static_cast<int16_t>(text.top + 40), text.right};
    // A band 50 pixels high that stops 10 above the pane's bottom. It shows empty paper only
    // because the chosen topic is short.
    const Rect lowest{static_cast<int16_t>(text.bottom - 60), text.left, static_cast<int16_t>(text.bottom - 10),
                      text.right};
    EXPECT_GT(count(firstLines, dark), 100) << "the topic's first lines";
    EXPECT_EQ(count(lowest, dark), 0) << "below the short topic";
    // The background is sampled from the screen, not assumed, so the check below holds for
    // whatever light colour the pane has.
    const uint32_t paper = shown[static_cast<size_t>(lowest.top * kWidth + lowest.left + 4)] & 0xFFFFFF;
    const Rect inside{lowest.top, static_cast<int16_t>(lowest.left + 4), lowest.bottom,
                      static_cast<int16_t>(lowest.right - 20)};
    EXPECT_EQ(count(inside, [&](uint32_t c) { return c != paper; }), 0) << "one colour below the text";
    // The caption above the pane is written, and the Close button is drawn in the bar.
    const Rect caption = globalOf(box->caption);
    EXPECT_GT(count(caption, dark), 30) << "the caption";
    const Rect close = globalOf(box->closeButton);
    EXPECT_GT(count(close, dark), 30) << "the Close button";

    // A click on Close, as the mouse gives it, closes the window: where it stood the
    // desktop shows again.
    testsupport::PushClick(frame, (close.left + close.right) / 2, (close.top + close.bottom) / 2);
    EventRecord down{};
    // Other events may come before the click, so up to 200 are taken and dropped. When nothing is
    // waiting, the record is reset to a null event and the loop goes on.
    for (int turn = 0; turn < 200 && down.what != mouseDown; ++turn)
        if (!GetNextEvent(everyEvent, &down)) down.what = nullEvent;
    ASSERT_EQ(down.what, mouseDown);
    gDesktop->DispatchClick(&down);
    EXPECT_FALSE(box->window->IsVisible());
    desktop->UpdateWindows();
    events::PresentScreen(true);
    // Refills the buffer that count refers to, so the counts below see the new picture at the old
    // places.
    ASSERT_TRUE(frame.ReadShown(shown));
    const std::string closedShot = testsupport::ScreenshotPath("help-window-closed.png");
    WriteScreenPNG(closedShot.c_str());
    std::printf("screenshot: %s\n", closedShot.c_str());
    EXPECT_EQ(count(firstLines, dark), 0) << "no text left where the topic was";
    EXPECT_EQ(count(close, dark), 0) << "nor the button";

    // Taken down from the inside out: the window before its owner, then the desktop and the
    // decorator, and the resource file and the display last.
    box->Discard();
    owner->Dispose();
    __ForgetObject(gDesktop);
    __ForgetObject(gDecorator);
    gGopher = nullptr;
    DisposePreferences();
    CloseResFile(resFile);
    host::SetDisplay(nullptr);
    frame.Close();
}

}  // namespace
#endif
