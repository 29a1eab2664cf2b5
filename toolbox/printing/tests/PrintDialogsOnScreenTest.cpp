// The page setup dialog on the real display (SDL2, under Xvfb when there is no display):
// a scripted click on Landscape shows in the dialog, and OK gives the record the turned
// paper.
#if KORVAN_HAVE_SDL
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/display/sdl/SdlDisplay.h"
#include "testsupport/ProgramResources.h"
#include "testsupport/SdlInput.h"
#include "testsupport/TempPath.h"
#include "testsupport/SdlScreen.h"
#include "testsupport/XServer.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/printing/PrintDialogs.h"
#include "toolbox/printing/Printing.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/windows/Windows.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
// The dialog (300 x 150) centred, a third of the free height above it.
constexpr int kLeft = (kWidth - 300) / 2, kTop = (kHeight - 150) / 3;
constexpr int kRadioH = kLeft + 110 + 7;                 // the radio buttons' circles
constexpr int kPortraitV = kTop + 71, kLandscapeV = kTop + 91;
constexpr int kOKH = kLeft + 248, kOKV = kTop + 126;

host::SdlDisplay* sFrame = nullptr;
std::vector<uint32_t> sShown;
std::string sShotPath;
int sDowns = 0;

// After the click on Landscape, the click on OK; the screen is taken as OK goes down,
// when the Landscape click has been handled.
bool Script(const host::HostEvent& e) {
    if (e.kind == host::HostEventKind::kMouseUp && sDowns == 1) {
        testsupport::PushMouse(*sFrame, SDL_MOUSEMOTION, kOKH, kOKV);
        testsupport::PushMouse(*sFrame, SDL_MOUSEBUTTONDOWN, kOKH, kOKV);
        testsupport::PushMouse(*sFrame, SDL_MOUSEBUTTONUP, kOKH, kOKV);
    }
    if (e.kind == host::HostEventKind::kMouseDown && ++sDowns == 2) {
        events::PresentScreen(true);
        sFrame->ReadShown(sShown);
        WriteScreenPNG(sShotPath.c_str());
    }
    return false;
}

uint32_t At(int h, int v) { return sShown[static_cast<size_t>(v * kWidth + h)] & 0xFFFFFF; }

// True when a dark pixel lies within two pixels of (h, v): a radio button's dot.
bool DotAt(int h, int v) {
    for (int dv = -2; dv <= 2; ++dv)
        for (int dh = -2; dh <= 2; ++dh)
            if (At(h + dh, v + dv) == 0) return true;
    return false;
}

TEST(PrintDialogsOnScreen, LandscapeClickedShowsAndTurnsThePaper) {
    testsupport::XServer x;
    if (!x.Start()) GTEST_SKIP() << "no display and no Xvfb";
    host::SdlDisplay frame;
    ASSERT_TRUE(testsupport::StartSdlScreen(frame, kWidth, kHeight)) << frame.Error();
    const int16_t program = OpenResFileAtPath(testsupport::ProgramResourcePath(), 1);
    ASSERT_GT(program, 0);
    THPrint record = reinterpret_cast<THPrint>(NewHandleClear(kPrintRecordSize));
    PrOpen();
    PrintDefault(record);
    events::PresentScreen(true);

    sFrame = &frame;
    sShotPath = testsupport::ScreenshotPath("page-setup.png");
    testsupport::PushMouse(frame, SDL_MOUSEMOTION, kRadioH, kLandscapeV);
    testsupport::PushMouse(frame, SDL_MOUSEBUTTONDOWN, kRadioH, kLandscapeV);
    testsupport::PushMouse(frame, SDL_MOUSEBUTTONUP, kRadioH, kLandscapeV);
    const events::HostEventHook previous = events::SetHostEventHook(Script);
    const Boolean confirmed = PrStlDialog(record);
    events::SetHostEventHook(previous);

    EXPECT_TRUE(confirmed);
    EXPECT_EQ((**record).rPaper.right - (**record).rPaper.left, 792);   // Letter on its side
    ASSERT_EQ(sShown.size(), static_cast<size_t>(kWidth * kHeight));
    std::printf("screenshot: %s\n", sShotPath.c_str());
    EXPECT_TRUE(DotAt(kRadioH, kLandscapeV));              // Landscape chosen
    EXPECT_FALSE(DotAt(kRadioH, kPortraitV));              // Portrait no longer
    EXPECT_TRUE(DotAt(kRadioH, kTop + 21));                // US Letter kept
    EXPECT_EQ(At(kLeft + 150, kTop + 108), 0xFFFFFFu);     // the dialog's white body
    EXPECT_NE(At(kLeft - 20, kTop + 50), 0xFFFFFFu);       // the desktop beside it

    PrClose();
    DisposeHandle(reinterpret_cast<Handle>(record));
    CloseResFile(program);
    host::SetDisplay(nullptr);
    frame.Close();
}

}  // namespace
#endif
