// The code editor on the real display (SDL2, under Xvfb when there is no display): a
// block source shown with its comments in red, a word selected by a scripted mouse drag
// and shown inverted, then typed over, leaving the caret after the new word.
#if KORVAN_HAVE_SDL
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/fastedit/tests/FastEditTestSupport.h"
#include "host/display/sdl/SdlDisplay.h"
#include "testsupport/SdlInput.h"
#include "testsupport/TempPath.h"
#include "testsupport/SdlScreen.h"
#include "testsupport/XServer.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/quickdraw/Screen.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;

const char kSource[] =
    "// Sums the inputs of the block.\r"
    "real total;\r"
    "on simulate\r"
    "{\r"
    "\ttotal = In1 + In2; // both inputs\r"
    "\tOutput = total;\r"
    "}\r";

void PushKey(host::SdlDisplay& frame, SDL_Scancode code, SDL_Keycode sym, const char* text) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = frame.WindowID();
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = sym;
    SDL_PushEvent(&e);
    if (text != nullptr) {
        e = SDL_Event{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = frame.WindowID();
        std::strcpy(e.text.text, text);
        SDL_PushEvent(&e);
    }
    e = SDL_Event{};
    e.type = SDL_KEYUP;
    e.key.windowID = frame.WindowID();
    e.key.keysym.scancode = code;
    e.key.keysym.sym = sym;
    SDL_PushEvent(&e);
}

TEST(FastEditOnScreen, ShowsSourceSelectsByDragAndTypesOverTheSelection) {
    testsupport::XServer x;
    if (!x.Start()) GTEST_SKIP() << "no display and no Xvfb";
    host::SdlDisplay frame;
    ASSERT_TRUE(testsupport::StartSdlScreen(frame, kWidth, kHeight)) << frame.Error();

    Rect bounds{60, 40, 360, 520};
    WindowPtr window = NewWindow(nullptr, &bounds, reinterpret_cast<const unsigned char*>("\x0bTotal.vorl"), true,
                                 documentProc, reinterpret_cast<WindowPtr>(intptr_t{-1}), false, 0);
    MacSetPort(window);
    EraseRect(&window->portRect);
    auto* root = new viewtest::WindowView;
    root->IWindowView(window);
    fastedittest::TaskKeeper* keeper = new fastedittest::TaskKeeper;
    keeper->IBureaucrat(root);
    CView::ForceNextPrepare();
    auto* editor = new CFastEditUndo;
    editor->IFastEditUndo(root, keeper, 460, 280, 10, 10, sizFIXEDLEFT, sizFIXEDTOP, 0, keeper, 0);
    editor->SetFontSize(12);
    editor->ShowVorlCode(true);
    editor->SetTextPtr(kSource, static_cast<int32_t>(std::strlen(kSource)));
    editor->active = true;
    CView::ForceNextPrepare();
    editor->Prepare();
    Rect all{};
    editor->FrameToQDR(&editor->aperture, &all);
    editor->Draw(&all);

    const int16_t lh = editor->LineHeight();
    editor->Prepare();
    const int16_t cw = CharWidth('m');
    // Global (screen) point of a frame point of the editor.
    auto screenAt = [&](int32_t h, int32_t v) {
        LongPt p{v, h};
        Point w{};
        editor->FrameToWind(&p, &w);
        MacSetPort(window);
        SetOrigin(0, 0);
        LocalToGlobal(&w);
        CView::ForceNextPrepare();   // the port's origin was changed
        return w;
    };
    // "real total;": a drag from column 8 back to column 2 selects "al tot".
    const Point from = screenAt(8 * cw, lh + lh / 2);
    const Point to = screenAt(2 * cw, lh + lh / 2);
    testsupport::PushMouse(frame, SDL_MOUSEMOTION, from.h, from.v);
    testsupport::PushMouse(frame, SDL_MOUSEBUTTONDOWN, from.h, from.v);
    for (int step = 1; step <= 5; ++step)
        testsupport::PushMouse(frame, SDL_MOUSEMOTION, from.h + (to.h - from.h) * step / 5, from.v);
    testsupport::PushMouse(frame, SDL_MOUSEBUTTONUP, to.h, to.v);

    bool clicked = false;
    const uint32_t until = TickCount() + 5 * 60;
    while (!clicked && TickCount() < until) {
        EventRecord ev;
        if (!WaitNextEvent(mDownMask, &ev, 1, nullptr)) continue;
        MacSetPort(window);
        SetOrigin(0, 0);
        GlobalToLocal(&ev.where);
        CView::ForceNextPrepare();
        root->DispatchClick(&ev);   // on to the editor, as the window passes a click
        clicked = true;
    }
    ASSERT_TRUE(clicked);
    EXPECT_EQ(editor->selStart, 33 + 2);   // line 1 starts after the comment line and its return
    EXPECT_EQ(editor->selEnd, 33 + 8);

    auto shoot = [&](const char* name, std::vector<uint32_t>& shown) {
        events::PresentScreen(true);
        ASSERT_TRUE(frame.ReadShown(shown));
        ASSERT_EQ(shown.size(), static_cast<size_t>(kWidth * kHeight));
        const std::string shot = testsupport::ScreenshotPath(name);
        WriteScreenPNG(shot.c_str());
        std::printf("screenshot: %s\n", shot.c_str());
    };
    std::vector<uint32_t> shown;
    shoot("fastedit-selection.png", shown);
    auto at = [&](Point p) { return shown[static_cast<size_t>(p.v * kWidth + p.h)] & 0xFFFFFF; };
    auto share = [&](int32_t left, int32_t right, int32_t top, int32_t bottom, uint32_t colour) {
        int hits = 0, all = 0;
        for (int32_t v = top; v < bottom; ++v)
            for (int32_t h = left; h < right; ++h, ++all) hits += at(screenAt(h, v)) == colour;
        return all == 0 ? 0.0 : static_cast<double>(hits) / all;
    };
    // The selection is inverted: mostly black; the rest of the line mostly white.
    EXPECT_GT(share(2 * cw, 8 * cw, lh, 2 * lh, fastedittest::kBlack), 0.6);
    EXPECT_GT(share(12 * cw, 30 * cw, lh, 2 * lh, 0xFFFFFF), 0.9);
    // The comment of line 0 is red, the code of line 1 black.
    EXPECT_GT(share(0, 30 * cw, 0, lh, fastedittest::kRed), 0.02);
    EXPECT_EQ(share(0, 30 * cw, 2 * lh, 3 * lh, fastedittest::kRed), 0.0);

    // Typing replaces the selection; the caret stands after the new text.
    PushKey(frame, SDL_SCANCODE_S, SDLK_s, "s");
    PushKey(frame, SDL_SCANCODE_U, SDLK_u, "u");
    PushKey(frame, SDL_SCANCODE_M, SDLK_m, "m");
    int typed = 0;
    const uint32_t untilKeys = TickCount() + 5 * 60;
    while (typed < 3 && TickCount() < untilKeys) {
        EventRecord ev;
        if (!WaitNextEvent(keyDownMask, &ev, 1, nullptr)) continue;
        editor->DoKeyDown(static_cast<unsigned char>(ev.message & charCodeMask),
                          static_cast<Byte>((ev.message & keyCodeMask) >> 8), &ev);
        ++typed;
    }
    ASSERT_EQ(typed, 3);
    int32_t sleep = 60;
    editor->chore->Perform(&sleep);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(editor->Text()) + 33, 9), "resumal;\r");
    if (!editor->caretVisible) editor->DoCaret();
    shoot("fastedit-caret.png", shown);
    const int32_t caretH = 5 * cw;   // after "resum"
    EXPECT_EQ(share(caretH, caretH + 1, lh, 2 * lh - 1, fastedittest::kBlack), 1.0) << "the caret bar";
    EXPECT_GT(share(6 * cw, 30 * cw, lh, 2 * lh, 0xFFFFFF), 0.8) << "no selection left";
    EXPECT_LT(share(2 * cw, 5 * cw, lh, 2 * lh, fastedittest::kBlack), 0.5) << "the typed text is not inverted";

    keeper->Forget();
    root->Dispose();
    keeper->Dispose();
    CView::ForceNextPrepare();
    host::SetDisplay(nullptr);
    frame.Close();
}

}  // namespace
#endif
