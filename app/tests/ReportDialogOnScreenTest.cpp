// On the real display (SDL2 under Xvfb), as a person works: the tank model's run, started
// with Ctrl+R, first asks where its report goes in the put-file dialog, which offers
// "Tank Report.txt" in the model's folder; Return takes it, and when the run ends the
// report opens in its text window. Written to a screenshot while the dialog is up.
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "framework/core/CList.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CWindow.h"
#include "model/blocktypes/RunFlags.h"
#include "modelwindow/CWorkShtDoc.h"
#include "shell/documents/CTextDoc.h"
#include "testsupport/ProgramOnScreen.h"
#include "testsupport/ProgramResources.h"
#include "testsupport/SdlInput.h"
#include "testsupport/TempPath.h"
#include "toolbox/dialogs/DialogItems.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/stdfile/StandardFile.h"
#include "toolbox/windows/WindowFrames.h"
#include "toolbox/windows/Windows.h"

namespace {

constexpr int kReportShotWidth = 800, kReportShotHeight = 600;

// What the test saw of the dialog, from inside its modal loop.
std::atomic<bool> sReportDialogShot{false};
host::SdlDisplay* sReportFrame = nullptr;
std::string sReportDialogTexts, sReportDialogName, sReportDialogShotPath;
int sReportNameInk = 0, sReportPromptInk = 0, sReportSaveInk = 0;
events::HostEventHook sReportPreviousHook = nullptr;

int ReportDarkPixelsIn(const Rect& r) {
    int dark = 0;
    for (int v = std::max<int>(r.top, 0); v < std::min<int>(r.bottom, ScreenHeight()); ++v)
        for (int h = std::max<int>(r.left, 0); h < std::min<int>(r.right, ScreenWidth()); ++h) {
            const uint32_t c = ScreenPixels()[v * ScreenWidth() + h] & 0xFFFFFF;
            dark += (c >> 16 & 0xFF) < 0x60 && (c >> 8 & 0xFF) < 0x60 && (c & 0xFF) < 0x60;
        }
    return dark;
}

// An item's box on the screen.
Rect ReportItemOnScreen(DialogPtr d, DialogItemIndex item) {
    DialogItemType type;
    Handle h;
    Rect box;
    GetDialogItem(d, item, &type, &h, &box);
    const windows::FrameParts parts = windows::PartsOf(reinterpret_cast<WindowPeek>(d));
    OffsetRect(&box, parts.content.left, parts.content.top);
    return box;
}

// Every event from the display passes here, inside the dialog's loop too: once the
// report's put-file dialog is in front and drawn whole (nothing of it waits for an update),
// its texts and pixels are read, the screen is written, and Return is given, once and here:
// a hand on another thread cannot tell whether the dialog is still up when its key comes.
bool WatchForTheReportDialog(const host::HostEvent& event) {
    WindowPtr front = FrontWindow();
    const std::string texts = front != nullptr && dialogs::IsDialog(front) ? testsupport::DialogStaticTexts(front) : std::string();
    const bool up = texts.find("Save the report as:") != std::string::npos &&
                    reinterpret_cast<WindowPeek>(front)->visible && EmptyRgn(reinterpret_cast<WindowPeek>(front)->updateRgn);
    if (up && !sReportDialogShot) {
        events::PresentScreen(true);
        sReportDialogTexts = texts;
        DialogItemType type;
        Handle h;
        Rect box;
        GetDialogItem(front, putName, &type, &h, &box);
        Str255 name;
        GetDialogItemText(h, name);
        sReportDialogName.assign(reinterpret_cast<const char*>(name + 1), name[0]);
        sReportNameInk = ReportDarkPixelsIn(ReportItemOnScreen(front, putName));
        sReportPromptInk = ReportDarkPixelsIn(ReportItemOnScreen(front, putPrompt));
        sReportSaveInk = ReportDarkPixelsIn(ReportItemOnScreen(front, putSave));
        sReportDialogShotPath = testsupport::ScreenshotPath("report-dialog.png");
        WriteScreenPNG(sReportDialogShotPath.c_str());
        sReportDialogShot = true;
        testsupport::PushKey(*sReportFrame, SDL_SCANCODE_RETURN, SDLK_RETURN);
    }
    return sReportPreviousHook != nullptr && sReportPreviousHook(event);
}

std::string ReportOnScreenText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ReportDialogOnScreen, ARunAsksForItsReportBesideTheModelAndShowsIt) {
    testsupport::ProgramOnScreen screen("reportdialog");
    if (!screen.HasDisplay()) GTEST_SKIP() << "no display and no Xvfb";
    ASSERT_EQ(screen.Start(kReportShotWidth, kReportShotHeight), "");
    struct PutBack {
        ~PutBack() { events::SetHostEventHook(sReportPreviousHook); }
    } putBack;
    host::SdlDisplay& frame = screen.Frame();
    CWorkShtDoc* doc = screen.OpenTank();
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(doc->document.doc.generateReport, 0) << "the sample model writes a report";
    doc->document.doc.endTime = 5;
    screen.Pump(20);

    sReportFrame = &frame;
    sReportPreviousHook = events::SetHostEventHook(WatchForTheReportDialog);
    // The hand: mouse moves on the bare desk keep events coming to the watcher, which
    // gives Return once it has seen the dialog.
    std::atomic<bool> over{false};
    std::thread hand([&] {
        for (int beat = 0; !over; ++beat) {
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            testsupport::PushMouse(frame, SDL_MOUSEMOTION, 3 + beat % 2, kReportShotHeight - 5);
        }
    });
    const std::string report = screen.Folder().Path("Tank Report.txt");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    const auto reportShown = [] {
        CWindow* window = gDesktop->GetTopTCLWindow();
        return window != nullptr && member(window->supervisor, CTextDoc);
    };
    // Ctrl+R, and again while neither its dialog nor its run has come: on a busy machine the
    // first press can come before the menus are offered. While the dialog is up its own
    // loop turns, not this one. Moves wait behind each press, as a busy machine leaves them:
    // the dialog's first turn takes them all before it draws.
    int presses = 0;
    auto pressed = std::chrono::steady_clock::now() - std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline && !(reportShown() && !gSimulation)) {
        if (!sReportDialogShot && !gSimulation && std::chrono::steady_clock::now() - pressed > std::chrono::seconds(3)) {
            testsupport::PushKey(frame, SDL_SCANCODE_R, SDLK_r, nullptr, KMOD_CTRL);
            for (int move = 0; move < 20; ++move)
                testsupport::PushMouse(frame, SDL_MOUSEMOTION, 3 + move % 2, kReportShotHeight - 5);
            pressed = std::chrono::steady_clock::now();
            ++presses;
        }
        screen.Pump(5);
    }
    over = true;
    hand.join();

    ASSERT_TRUE(sReportDialogShot) << "no put-file dialog came to the front after " << presses << " presses of Ctrl+R";
    std::printf("screenshot: %s\n", sReportDialogShotPath.c_str());
    EXPECT_NE(sReportDialogTexts.find("Save the report as:"), std::string::npos) << sReportDialogTexts;
    EXPECT_EQ(sReportDialogName, "Tank Report.txt") << "the name offered is the model's report";
    EXPECT_GT(sReportNameInk, 20) << "the name is drawn in its field";
    EXPECT_GT(sReportPromptInk, 20) << "the prompt is drawn";
    EXPECT_GT(sReportSaveInk, 20) << "the Save button is drawn";
    EXPECT_NE(ReportOnScreenText(report).find("Report - "), std::string::npos) << "written beside the model";
    const auto topTitle = [] {
        Str255 title{};
        if (CWindow* top = gDesktop->GetTopTCLWindow(); top != nullptr) top->GetTitle(title);
        return std::string(reinterpret_cast<char*>(title + 1), title[0]);
    };
    ASSERT_TRUE(reportShown()) << "the report opens in its window at the end of the run; in front: \"" << topTitle()
                               << "\", " << (gSimulation ? "still running" : "the run over");
    EXPECT_EQ(topTitle(), "Text \"Tank Report.txt\"");
    doc->dirty = false;
}

}  // namespace
