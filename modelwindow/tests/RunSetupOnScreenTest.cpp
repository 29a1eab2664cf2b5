// The Run Setup dialog on the real display (SDL2, under Xvfb when there is no display): a
// click into the End time field, Ctrl+A and a number typed replace the old value, which
// the field shows and OK stores in the model.
#if KORVAN_HAVE_SDL
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/CKorvan2App.h"
#include "framework/controls/CControl.h"
#include "framework/dialogs/CDLOGTabs.h"
#include "framework/core/CBureaucrat.h"
#include "framework/text/CAbstractText.h"
#include "framework/text/CEditText.h"
#include "host/display/sdl/SdlDisplay.h"
#include "modelwindow/CRunSetupDialog.h"
#include "modelwindow/CWorkShtDoc.h"
#include "testsupport/PixelCounts.h"
#include "testsupport/ProgramOnScreen.h"
#include "testsupport/SdlInput.h"
#include "testsupport/TempPath.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/quickdraw/Screen.h"

namespace {

constexpr int kRunSetupShotWidth = 800, kRunSetupShotHeight = 600;

std::string FieldText(CAbstractText* field) {
    Handle h = field->GetTextHandle();
    return h == nullptr ? std::string() : std::string(*h, static_cast<size_t>(field->GetLength()));
}

// Hands the program the events the display has queued, a turn at a time.
void Pump(CKorvan2App* app, int turns) {
    for (int turn = 0; turn < turns; ++turn) {
        app->Process1Event();
        SDL_Delay(1);
    }
}

void PumpUntilQuiet(CKorvan2App* app) {
    for (int turn = 0; turn < 80 && SDL_PeepEvents(nullptr, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 0; ++turn) {
        app->Process1Event();
        SDL_Delay(1);
    }
    Pump(app, 4);
}

TEST(RunSetupOnScreen, CtrlAThenTypingReplacesTheEndTime) {
    testsupport::ProgramOnScreen screen("rsos");
    if (!screen.HasDisplay()) GTEST_SKIP() << "no display and no Xvfb";
    ASSERT_EQ(screen.Start(kRunSetupShotWidth, kRunSetupShotHeight), "");
    host::SdlDisplay& frame = screen.Frame();
    CKorvan2App* app = screen.App();
    CWorkShtDoc* model = screen.OpenTank();
    ASSERT_NE(model, nullptr);
    auto pump = [app](int turns) { Pump(app, turns); };
    auto pumpUntilQuiet = [app] { PumpUntilQuiet(app); };
    auto* dialog = new CRunSetupDialog;
    dialog->Open(model, false);
    dialog->tabsWindow->Select();
    pump(4);
    CAbstractText* field = dialog->endItem;
    ASSERT_NE(field, nullptr);
    const std::string before = FieldText(field);
    ASSERT_FALSE(before.empty());

    // Into the field by the mouse, everything in it chosen with Ctrl+A, the new value typed.
    const Rect box = testsupport::PaneOnScreen(field);
    testsupport::PushClick(frame, box.left + 6, (box.top + box.bottom) / 2);
    testsupport::PushKey(frame, SDL_SCANCODE_A, SDLK_a, nullptr, KMOD_LCTRL);
    testsupport::PushText(frame, "75");
    pumpUntilQuiet();
    EXPECT_EQ(FieldText(field), "75") << "was " << before;

    std::vector<uint32_t> shown;
    events::PresentScreen(true);
    ASSERT_TRUE(frame.ReadShown(shown));
    const std::string shot = testsupport::ScreenshotPath("run-setup-end-time.png");
    WriteScreenPNG(shot.c_str());
    std::printf("screenshot: %s\n", shot.c_str());
    // Two digits' worth of ink at the left of the field, and nothing further right: the
    // old value is gone.
    const Rect left{box.top, box.left, box.bottom, static_cast<int16_t>(box.left + 24)};
    const Rect right{box.top, static_cast<int16_t>(box.left + 30), box.bottom, static_cast<int16_t>(box.right - 4)};
    auto darkIn = [&](const Rect& r) {
        return testsupport::CountInk(shown, kRunSetupShotWidth, r, [](uint32_t p) { return (p & 0xFF) < 0x60; }).pixels;
    };
    EXPECT_GT(darkIn(left), 10) << "the digits typed";
    EXPECT_LT(darkIn(right), 3) << "nothing of the old value after them";

    // OK by the mouse stores it.
    Str255 ok{};
    std::memcpy(ok, "\006OKITEM", 7);
    auto* okButton = static_cast<CControl*>(dialog->FindViewByMSTAName(ok));
    ASSERT_NE(okButton, nullptr);
    const Rect okBox = testsupport::PaneOnScreen(okButton);
    testsupport::PushClick(frame, (okBox.left + okBox.right) / 2, (okBox.top + okBox.bottom) / 2);
    for (int turn = 0; turn < 80 && dialog->dismissCommand == 0; ++turn) {
        app->Process1Event();
        SDL_Delay(1);
    }
    EXPECT_EQ(dialog->dismissCommand, kRunSetupClosedOK);
    int32_t result = 0;
    dialog->Finish(dialog->dismissCommand, &result);
    EXPECT_EQ(model->document.doc.endTime, 75.0);
}

// A click into the Runs field gives it the keys; the other fields show no caret where
// their insertion point lies (at the end of their text).
TEST(RunSetupOnScreen, OnlyTheClickedFieldShowsACaret) {
    testsupport::ProgramOnScreen screen("rsca");
    if (!screen.HasDisplay()) GTEST_SKIP() << "no display and no Xvfb";
    ASSERT_EQ(screen.Start(kRunSetupShotWidth, kRunSetupShotHeight), "");
    host::SdlDisplay& frame = screen.Frame();
    CKorvan2App* app = screen.App();
    CWorkShtDoc* model = screen.OpenTank();
    ASSERT_NE(model, nullptr);
    auto pump = [app](int turns) { Pump(app, turns); };
    auto* dialog = new CRunSetupDialog;
    dialog->Open(model, false);
    dialog->tabsWindow->Select();
    pump(4);
    CAbstractText* runs = dialog->runsItem;
    const Rect box = testsupport::PaneOnScreen(runs);
    testsupport::PushClick(frame, box.left + 6, (box.top + box.bottom) / 2);
    PumpUntilQuiet(app);
    EXPECT_EQ(gGopher, runs) << "the click gave the Runs field the keys";

    std::vector<uint32_t> shown;
    events::PresentScreen(true);
    ASSERT_TRUE(frame.ReadShown(shown));
    const std::string shot = testsupport::ScreenshotPath("run-setup-one-caret.png");
    WriteScreenPNG(shot.c_str());
    std::printf("screenshot: %s\n", shot.c_str());
    int checked = 0;
    for (CAbstractText* field : {dialog->startItem, dialog->endItem, dialog->stepsItem}) {
        auto* text = dynamic_cast<CEditText*>(field);
        ASSERT_NE(text, nullptr);
        EXPECT_FALSE((*text->macTE)->active);
        // Where the caret would stand, on the screen: the record's caret line, which lies
        // in the field's frame coordinates.
        const Rect onScreen = testsupport::PaneOnScreen(field);
        Rect caret = (*text->macTE)->selRect;
        OffsetRect(&caret, static_cast<int16_t>(onScreen.left - field->frame.left),
                   static_cast<int16_t>(onScreen.top - field->frame.top));
        ASSERT_GT(caret.bottom, caret.top);
        // The caret is the one pixel column left of the insertion point, the line's full
        // height; below the baseline, where digits have no ink, only a caret is dark.
        caret.right = caret.left;
        caret.left = static_cast<int16_t>(caret.left - 1);
        caret.top = static_cast<int16_t>(caret.bottom - 3);
        const int dark = testsupport::CountInk(shown, kRunSetupShotWidth, caret,
                                               [](uint32_t p) { return (p & 0xFF) < 0x60; }).pixels;
        EXPECT_EQ(dark, 0) << "a caret in a field that takes no keys";
        ++checked;
    }
    EXPECT_EQ(checked, 3);
    dialog->DoCommand(kRunSetupClosedCancel);
    int32_t result = 0;
    dialog->Finish(dialog->dismissCommand, &result);
}

}  // namespace
#endif
