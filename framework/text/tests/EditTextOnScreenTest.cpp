// An edit text pane in a window on the real display (SDL2 under Xvfb): its text drawn in
// black on white and its selection inverted, written to a screenshot.
#if KORVAN_HAVE_SDL
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <string>
#include <vector>

#include "framework/text/CEditText.h"
#include "framework/views/tests/ViewTestSupport.h"
#include "host/display/sdl/SdlDisplay.h"
#include "testsupport/TempPath.h"
#include "testsupport/SdlScreen.h"
#include "testsupport/XServer.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/quickdraw/Screen.h"

namespace {

constexpr int kEditShotWidth = 640, kEditShotHeight = 480;

TEST(EditTextOnScreen, ShowsTextAndAnInvertedSelection) {
    testsupport::XServer x;
    if (!x.Start()) GTEST_SKIP() << "no display and no Xvfb";
    host::SdlDisplay frame;
    ASSERT_TRUE(testsupport::StartSdlScreen(frame, kEditShotWidth, kEditShotHeight)) << frame.Error();

    Rect bounds{60, 40, 300, 440};
    WindowPtr window = NewWindow(nullptr, &bounds, reinterpret_cast<const unsigned char*>("\x05Notes"), true,
                                 documentProc, reinterpret_cast<WindowPtr>(intptr_t{-1}), false, 0);
    MacSetPort(window);
    EraseRect(&window->portRect);
    auto* root = new viewtest::WindowView;
    root->IWindowView(window);
    CView::ForceNextPrepare();
    auto* pane = new CEditText;
    pane->IEditText(root, root, 360, 200, 10, 10, sizFIXEDLEFT, sizFIXEDTOP, 0);
    const std::string text = "Edit text in a pane\rwith a second line";
    pane->SetTextPtr(text.data(), static_cast<int32_t>(text.size()));
    pane->SetSelection(5, 9, false);   // "text"
    pane->BecomeGopher(true);          // as a click into it: taking the keys, it shows the selection
    pane->Prepare();
    Rect all{};
    pane->FrameToQDR(&pane->aperture, &all);
    pane->Draw(&all);

    events::PresentScreen(true);
    std::vector<uint32_t> shown;
    ASSERT_TRUE(frame.ReadShown(shown));
    ASSERT_EQ(shown.size(), static_cast<size_t>(kEditShotWidth * kEditShotHeight));
    const std::string shot = testsupport::ScreenshotPath("edittext.png");
    WriteScreenPNG(shot.c_str());
    std::printf("screenshot: %s\n", shot.c_str());

    // Screen points of frame points of the pane.
    auto screenAt = [&](int32_t h, int32_t v) {
        LongPt p{v, h};
        Point w{};
        pane->FrameToWind(&p, &w);
        MacSetPort(window);
        SetOrigin(0, 0);
        LocalToGlobal(&w);
        CView::ForceNextPrepare();
        return w;
    };
    auto share = [&](int32_t left, int32_t right, int32_t top, int32_t bottom, uint32_t colour) {
        int hits = 0, count = 0;
        for (int32_t v = top; v < bottom; ++v)
            for (int32_t h = left; h < right; ++h, ++count) {
                const Point s = screenAt(h, v);
                hits += (shown[static_cast<size_t>(s.v * kEditShotWidth + s.h)] & 0xFFFFFF) == colour;
            }
        return count == 0 ? 0.0 : static_cast<double>(hits) / count;
    };
    LongPt selFrom, selTo, lineEnd;
    pane->GetCharPoint(5, &selFrom);
    pane->GetCharPoint(9, &selTo);
    pane->GetCharPoint(19, &lineEnd);
    const int32_t lh = pane->GetHeight(0, 0);
    // The selection is inverted: mostly black.
    EXPECT_GT(share(selFrom.h + 1, selTo.h - 1, 1, lh - 1, 0x000000), 0.6);
    // The first word is black text on white: some black, mostly white.
    const double wordBlack = share(0, selFrom.h - 6, 0, lh, 0x000000);
    EXPECT_GT(wordBlack, 0.05);
    EXPECT_LT(wordBlack, 0.5);
    // Past the end of the first line: white.
    EXPECT_EQ(share(lineEnd.h + 4, lineEnd.h + 60, 0, lh, 0xFFFFFF), 1.0);
    // The second line has text.
    EXPECT_GT(share(0, 80, lh, 2 * lh, 0x000000), 0.05);

    // Copied here, the text is what another X client reads from the clipboard; what that
    // client puts there is pasted here.
    if (std::system("command -v xclip >/dev/null 2>&1") == 0) {
        pane->PerformEditCommand(19);
        std::string fromHere;
        std::thread reader([&] {
            FILE* out = popen("timeout 10 xclip -o -selection clipboard 2>/dev/null", "r");
            char buf[64];
            size_t n;
            while (out != nullptr && (n = std::fread(buf, 1, sizeof buf, out)) > 0) fromHere.append(buf, n);
            if (out != nullptr) pclose(out);
        });
        std::atomic<bool> done{false};
        std::thread waiter([&] {
            reader.join();
            done = true;
        });
        while (!done) {   // our side answers the other client's request while it waits
            SDL_PumpEvents();
            SDL_Delay(5);
        }
        waiter.join();
        EXPECT_EQ(fromHere, "text");

        ASSERT_EQ(std::system("printf 'from X' | timeout 10 xclip -quiet -i -selection clipboard -loops 20 "
                              ">/dev/null 2>&1 &"), 0);
        // Wait until the other client owns the clipboard.
        for (int tries = 0; tries < 200; ++tries) {
            char* now = SDL_GetClipboardText();
            const bool theirs = now != nullptr && std::string(now) == "from X";
            SDL_free(now);
            if (theirs) break;
            SDL_Delay(25);
        }
        pane->SetSelection(0, 4, false);
        pane->PerformEditCommand(20);
        EXPECT_EQ(std::string(*pane->GetTextHandle(), 11), "from X text");
    }

    root->Dispose();
    CView::ForceNextPrepare();
    host::SetDisplay(nullptr);
    frame.Close();
}

}  // namespace
#endif
