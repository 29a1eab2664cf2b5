// The tank block's dialog on the real display (SDL2, under Xvfb when there is no
// display): a double click opens it, and the frame shows its fields with their values,
// their labels, and the OK and Cancel buttons inside a window as wide as its items.
#if KORVAN_HAVE_SDL
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/windows/CDesktop.h"
#include "app/CKorvan2App.h"
#include "dialogs/CBlockDialog.h"
#include "dialogs/CDialogTextKorvan.h"
#include "dialogs/CKorvanDlgDoc.h"
#include "framework/controls/CButton.h"
#include "examples/SampleProgram.h"
#include "framework/app/CApplication.h"
#include "framework/core/CKorvanArray.h"
#include "host/display/sdl/SdlDisplay.h"
#include "model/blocks/CBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CWorkShtDoc.h"
#include "modelwindow/CWorkShtPane.h"
#include "testsupport/EventTurns.h"
#include "testsupport/ProgramOnScreen.h"
#include "testsupport/SdlInput.h"
#include "testsupport/TempPath.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/windows/Windows.h"

namespace {

constexpr int kTankShotWidth = 800, kTankShotHeight = 600;

TEST(TankDialogOnScreen, ShowsItsFieldsValuesAndButtons) {
    testsupport::ProgramOnScreen screen("tds");
    if (!screen.HasDisplay()) GTEST_SKIP() << "no display and no Xvfb";
    ASSERT_EQ(screen.Start(kTankShotWidth, kTankShotHeight), "");
    host::SdlDisplay& frame = screen.Frame();
    CKorvan2App* app = screen.App();
    ASSERT_NE(screen.OpenTank(), nullptr);

    CBlock* block = nullptr;
    CWorkSht* ws = gActiveModelDoc->worksheet;
    for (int32_t i = 1; i <= ws->objects->GetNumItems() && block == nullptr; ++i) {
        CObject* o = ws->objects->NthItem(i);
        if (o == nullptr || !member(o, CBlock)) continue;
        Str255 name;
        static_cast<CBlock*>(o)->GetName(name);
        if (std::string(reinterpret_cast<char*>(name + 1), name[0]) == "Tank") block = static_cast<CBlock*>(o);
    }
    ASSERT_NE(block, nullptr);
    block->DoubleClick(Point{0, 0}, 0, 1, false);
    ASSERT_TRUE(member(block->openDoc, CKorvanDlgDoc));
    CBlockDialog* dialog = static_cast<CKorvanDlgDoc*>(block->openDoc)->itsDialog;
    ASSERT_TRUE(dialog->IsVisible());
    for (int turn = 0; turn < 20; ++turn) {
        app->Process1Event();
        SDL_Delay(1);
    }

    std::vector<uint32_t> shown;
    events::PresentScreen(true);
    ASSERT_TRUE(frame.ReadShown(shown));
    ASSERT_EQ(shown.size(), static_cast<size_t>(kTankShotWidth * kTankShotHeight));
    const std::string shot = testsupport::ScreenshotPath("tank-dialog.png");
    WriteScreenPNG(shot.c_str());
    std::printf("screenshot: %s\n", shot.c_str());
    auto at = [&](Point g) { return shown[static_cast<size_t>(g.v * kTankShotWidth + g.h)] & 0xFFFFFF; };
    // A pane's frame rectangle on the screen.
    auto onScreen = [&](CPane* p) {
        LongPt topLeft{p->frame.top, p->frame.left}, botRight{p->frame.bottom, p->frame.right};
        Point a{}, b{};
        p->FrameToWind(&topLeft, &a);
        p->FrameToWind(&botRight, &b);
        MacSetPort(dialog->GetMacPort());
        SetOrigin(0, 0);
        LocalToGlobal(&a);
        LocalToGlobal(&b);
        CView::ForceNextPrepare();
        return Rect{a.v, a.h, b.v, b.h};
    };
    auto darkIn = [&](const Rect& r) {
        int dark = 0;
        for (int v = std::max<int>(r.top, 0); v < std::min<int>(r.bottom, kTankShotHeight); ++v)
            for (int h = std::max<int>(r.left, 0); h < std::min<int>(r.right, kTankShotWidth); ++h)
                if ((at(Point{static_cast<int16_t>(v), static_cast<int16_t>(h)}) & 0xFF) < 0x40) ++dark;
        return dark;
    };

    // The initial-level field: its value's digits in black on a light ground inside its
    // frame (white while it is the field being edited, the window's grey otherwise).
    auto* field = static_cast<CDialogTextKorvan*>(dialog->FindViewByID(3));
    ASSERT_TRUE(member(field, CDialogTextKorvan));
    const Rect f = onScreen(field);
    EXPECT_GT(darkIn(f), 5) << "the value's digits";
    EXPECT_GE(at(Point{static_cast<int16_t>(f.bottom - 2), static_cast<int16_t>(f.right - 12)}) & 0xFF, 0xC0u);
    // Its label to the left: text, so dark pixels; between label and field, none.
    CPane* label = static_cast<CPane*>(dialog->FindViewByID(5));
    ASSERT_NE(label, nullptr);
    const Rect l = onScreen(label);
    EXPECT_GT(darkIn(l), 10) << "the label's text";
    const Rect between{f.top, static_cast<int16_t>(l.right + 1), f.bottom, static_cast<int16_t>(f.left - 4)};
    EXPECT_EQ(darkIn(between), 0);

    // The window is as wide as its items: the fields end left of the scroll bar, with the
    // canvas's grey between them and it.
    auto* capacity = static_cast<CPane*>(dialog->FindViewByID(4));
    ASSERT_NE(capacity, nullptr);
    Rect content = dialog->GetMacPort()->portRect;
    {
        Point a{content.top, content.left}, b{content.bottom, content.right};
        MacSetPort(dialog->GetMacPort());
        SetOrigin(0, 0);
        LocalToGlobal(&a);
        LocalToGlobal(&b);
        CView::ForceNextPrepare();
        content = Rect{a.v, a.h, b.v, b.h};
    }
    const Rect c = onScreen(capacity);
    EXPECT_LE(c.right + 4, content.right - 16) << "the field fits left of the scroll bar";
    EXPECT_GT(darkIn(onScreen(capacity)), 0);

    // OK and Cancel: push buttons under the fields, their titles drawn dark inside them.
    for (int16_t item : {1, 2}) {
        SCOPED_TRACE(item);
        auto* button = static_cast<CPane*>(dialog->FindViewByID(item));
        ASSERT_NE(button, nullptr);
        const Rect r = onScreen(button);
        EXPECT_GT(r.top, c.bottom);
        EXPECT_LE(r.right, content.right - 16);
        EXPECT_LE(r.bottom, content.bottom - 16) << "the button shows above the scroll bar";
        const Rect inside{static_cast<int16_t>(r.top + 3), static_cast<int16_t>(r.left + 6),
                          static_cast<int16_t>(r.bottom - 3), static_cast<int16_t>(r.right - 6)};
        EXPECT_GT(darkIn(inside), 8) << "the title";
    }
}

// A key pressed and released in the frame, as SDL delivers it.
void PushKey(host::SdlDisplay& frame, SDL_Keycode sym, SDL_Scancode code) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = frame.WindowID();
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = code;
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
}

void PushClick(host::SdlDisplay& frame, Point at) {
    testsupport::PushMouse(frame, SDL_MOUSEMOTION, at.h, at.v);
    testsupport::PushMouse(frame, SDL_MOUSEBUTTONDOWN, at.h, at.v);
    testsupport::PushMouse(frame, SDL_MOUSEBUTTONUP, at.h, at.v);
}

// The tank's dialog opened by a double click on the block and closed by its OK button,
// five times over, comes back each time where it was; the place kept in the block stays
// the same. Escape still closes the dialog after its Help button was clicked.
TEST(TankDialogOnScreen, KeepsItsPlaceAndEscapeClosesItAfterHelp) {
    testsupport::ProgramOnScreen screen("tdp");
    if (!screen.HasDisplay()) GTEST_SKIP() << "no display and no Xvfb";
    ASSERT_EQ(screen.Start(kTankShotWidth, kTankShotHeight), "");
    host::SdlDisplay& frame = screen.Frame();
    CKorvan2App* app = screen.App();
    const int32_t sleep = CApplication::cMaxSleepTime;
    CApplication::cMaxSleepTime = 1;   // the scripted input is all there is: no waiting for more
    ASSERT_NE(screen.OpenTank(), nullptr);
    CWorkShtDoc* model = gActiveModelDoc;
    CBlock* block = nullptr;
    for (int32_t i = 1; i <= model->worksheet->objects->GetNumItems() && block == nullptr; ++i) {
        CObject* o = model->worksheet->objects->NthItem(i);
        if (o == nullptr || !member(o, CBlock)) continue;
        Str255 name;
        static_cast<CBlock*>(o)->GetName(name);
        if (std::string(reinterpret_cast<char*>(name + 1), name[0]) == "Tank") block = static_cast<CBlock*>(o);
    }
    ASSERT_NE(block, nullptr);
    auto pump = [&](int turns) {
        for (int turn = 0; turn < turns; ++turn) {
            app->Process1Event();
            SDL_Delay(1);
        }
    };
    pump(3);
    auto global = [](CPane* pane, LongPt p) {
        Point a{};
        pane->Prepare();
        pane->FrameToWind(&p, &a);
        LocalToGlobal(&a);
        CView::ForceNextPrepare();
        return a;
    };
    auto dialog = [&]() -> CBlockDialog* {
        return member(block->openDoc, CKorvanDlgDoc) ? static_cast<CKorvanDlgDoc*>(block->openDoc)->itsDialog : nullptr;
    };
    auto open = [&] {
        // A double click on the block's middle, in the model's window.
        const Rect w = block->modWhere;
        const Point at = global(model->pane, LongPt{(w.top + w.bottom) / 2, (w.left + w.right) / 2});
        PushClick(frame, at);
        PushClick(frame, at);
        for (int turn = 0; turn < 40 && (dialog() == nullptr || !dialog()->IsVisible()); ++turn) pump(1);
        pump(2);
    };
    auto contentTopLeft = [&] {
        const Rect content = (**reinterpret_cast<WindowPeek>(dialog()->GetMacPort())->contRgn).rgnBBox;
        return Point{content.top, content.left};
    };
    auto paneMiddle = [&](CPane* p) {
        return global(p, LongPt{(p->frame.top + p->frame.bottom) / 2, (p->frame.left + p->frame.right) / 2});
    };

    Point first{};
    Rect kept{};
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(testing::Message() << "opening " << round + 1);
        open();
        ASSERT_NE(dialog(), nullptr) << "the double click opened the dialog";
        const Point at = contentTopLeft();
        if (round == 0) {
            // Dragged by its title bar to a place of the user's own, away from where new
            // windows go.
            const Point grip{static_cast<int16_t>(at.v - 8), static_cast<int16_t>(at.h + 60)};
            testsupport::PushMouse(frame, SDL_MOUSEMOTION, grip.h, grip.v);
            testsupport::PushMouse(frame, SDL_MOUSEBUTTONDOWN, grip.h, grip.v);
            for (int step = 1; step <= 4; ++step)
                testsupport::PushMouse(frame, SDL_MOUSEMOTION, grip.h + 40 * step, grip.v + 30 * step);
            testsupport::PushMouse(frame, SDL_MOUSEBUTTONUP, grip.h + 160, grip.v + 120);
            pump(3);
            first = contentTopLeft();
            EXPECT_EQ(first.h, at.h + 160) << "the drag moved the dialog";
            EXPECT_EQ(first.v, at.v + 120);
        } else {
            EXPECT_EQ(at.h, first.h) << "where it was closed";
            EXPECT_EQ(at.v, first.v);
            EXPECT_EQ(block->savedRect.left, kept.left) << "the place kept in the block does not drift";
            EXPECT_EQ(block->savedRect.top, kept.top);
        }
        if (round == 4) {
            std::vector<uint32_t> shown;
            events::PresentScreen(true);
            ASSERT_TRUE(frame.ReadShown(shown));
            const std::string shot = screen.Folder().Path("tank-dialog-fifth.png");
            WriteScreenPNG(shot.c_str());
            std::printf("screenshot: %s\n", shot.c_str());
            // The OK button's title in ink where the first opening showed it.
            auto* ok = static_cast<CPane*>(dialog()->FindViewByID(1));
            ASSERT_NE(ok, nullptr);
            const Point m = paneMiddle(ok);
            int ink = 0;
            for (int v = m.v - 4; v <= m.v + 4; ++v)
                for (int h = m.h - 10; h <= m.h + 10; ++h)
                    ink += (shown[static_cast<size_t>(v * kTankShotWidth + h)] & 0xFF) < 0x60;
            EXPECT_GT(ink, 5) << "the OK button's title";
        }
        auto* ok = static_cast<CPane*>(dialog()->FindViewByID(1));
        ASSERT_NE(ok, nullptr);
        PushClick(frame, paneMiddle(ok));
        for (int turn = 0; turn < 40 && block->openDoc != nullptr; ++turn) pump(1);
        ASSERT_EQ(block->openDoc, nullptr) << "OK closed the dialog";
        kept = block->savedRect;
        pump(1);
    }

    // Help, then Escape.
    open();
    ASSERT_NE(dialog(), nullptr);
    CHelpScrollPane* scroller = dialog()->itsScrollPane;
    ASSERT_TRUE(scroller != nullptr && scroller->helpButton != nullptr);
    PushClick(frame, paneMiddle(scroller->helpButton));
    pump(3);
    ASSERT_NE(block->openDoc, nullptr) << "Help leaves the dialog open";
    // Help shows the block's topic in the help window, in front; closed with Ctrl+W, the
    // dialog is in front again and takes its keys.
    // The front document window: the Tools window floats above them all.
    auto front = [] { return gDesktop->GetTopTCLWindow() != nullptr ? gDesktop->GetTopTCLWindow()->GetMacPort() : nullptr; };
    EXPECT_NE(front(), dialog()->GetMacPort()) << "the topic is shown";
    testsupport::PushKey(frame, SDL_SCANCODE_W, SDLK_w, nullptr, KMOD_CTRL);
    pump(3);
    ASSERT_EQ(front(), dialog()->GetMacPort());
    PushKey(frame, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    for (int turn = 0; turn < 40 && block->openDoc != nullptr; ++turn) pump(1);
    EXPECT_EQ(block->openDoc, nullptr) << "Escape closed the dialog";

    CApplication::cMaxSleepTime = sleep;
}

}  // namespace
#endif
