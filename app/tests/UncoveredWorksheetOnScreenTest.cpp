// app/tests/UncoveredWorksheetOnScreenTest.cpp
// On the real display (SDL2 under Xvfb), driven by the menus and keys as a person works:
// Develop > Protect Library… puts its two warnings over the tank model's worksheet, and
// Return on them brings up the file dialog. While that dialog is up, the part of the
// worksheet the warnings covered is drawn again as any update draws it: every block the
// dialogs leave in sight shows its icon. Written to a screenshot.
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/CKorvanArray.h"
#include "model/blocks/CBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CWorkShtDoc.h"
#include "modelwindow/CWorkShtPane.h"
#include "testsupport/MenuOnScreen.h"
#include "testsupport/PixelCounts.h"
#include "testsupport/ProgramOnScreen.h"
#include "testsupport/ProgramResources.h"
#include "testsupport/SdlInput.h"
#include "toolbox/dialogs/DialogItems.h"
#include "toolbox/dialogs/DialogManager.h"
#include "toolbox/dialogs/WindowAlertPresenter.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/windows/Windows.h"

namespace {

constexpr int kUncoverWidth = 800, kUncoverHeight = 600;
constexpr int32_t kUncoverProtectLibrary = 2063;

struct UncoverBlock {
    std::string name;
    Rect icon;          // on the screen
    int before = 0;     // its ink with nothing over it
};

// What the watcher saw, shared with the hand that answers the dialogs.
std::vector<UncoverBlock> sUncoverBlocks;
std::atomic<int> sWarningsSeen{0};
std::atomic<bool> sWarningUp{false}, sChooserUp{false}, sNoteUp{false}, sUncoverShot{false};
std::string sLastWarning;   // by its text: the second may take the first one's memory
int sChooserBeats = 0;
Rect sWarningArea{};                      // the union of the warnings' frames
std::vector<Rect> sDialogsAtShot;         // the dialogs in sight at the screenshot
std::vector<int> sInkAtShot;
events::HostEventHook sUncoverPreviousHook = nullptr;

// Dark pixels inside the icon, its frame left out: the block's name and picture.
int UncoverInk(Rect icon) {
    const Rect inside{static_cast<int16_t>(icon.top + 3), static_cast<int16_t>(icon.left + 3),
                      static_cast<int16_t>(icon.bottom - 3), static_cast<int16_t>(icon.right - 3)};
    return testsupport::CountInk(ScreenPixels(), ScreenWidth(), ScreenHeight(), inside,
                                 [](uint32_t c) { return (c & 0xFF) < 0x60; })
        .pixels;
}

// Every host event passes here, inside the dialogs' own loops too. The warnings' places
// are kept; once the file dialog has been up for a few beats (its updates done), the
// screen is read and written.
bool WatchTheDialogs(const host::HostEvent& event) {
    WindowPtr front = FrontWindow();
    const bool dialog = front != nullptr && dialogs::IsDialog(front);
    const std::string text = dialog ? testsupport::DialogStaticTexts(front) : std::string();
    const bool warning = text.find("protected") != std::string::npos;
    sWarningUp = warning;
    sNoteUp = text.find("No library") != std::string::npos;
    if (warning && text != sLastWarning) {
        sLastWarning = text;
        ++sWarningsSeen;
        const Rect frame = (**reinterpret_cast<WindowPeek>(front)->strucRgn).rgnBBox;
        if (EmptyRect(&sWarningArea)) sWarningArea = frame;
        else UnionRect(&sWarningArea, &frame, &sWarningArea);
    }
    sChooserUp = dialog && !warning && !sNoteUp && sWarningsSeen >= 2;
    // The beats alone do not mean the updates are done: on a slow run the hand's moves
    // pile up and arrive together, ahead of the drawing. So the screen is read once no
    // window waits for its update, or after many beats, when one that waits is the fault.
    bool updatesWait = false;
    for (WindowPeek w = reinterpret_cast<WindowPeek>(front); w != nullptr; w = w->nextWindow)
        updatesWait = updatesWait || (w->visible && w->updateRgn != nullptr && !EmptyRgn(w->updateRgn));
    if (sChooserUp && !sUncoverShot && event.kind == host::HostEventKind::kMouseMove && ++sChooserBeats >= 6 &&
        (!updatesWait || sChooserBeats >= 100)) {
        for (WindowPeek w = reinterpret_cast<WindowPeek>(front); w != nullptr; w = w->nextWindow)
            if (w->visible && dialogs::IsDialog(reinterpret_cast<WindowPtr>(w)))
                sDialogsAtShot.push_back((**w->strucRgn).rgnBBox);
        for (const UncoverBlock& b : sUncoverBlocks) sInkAtShot.push_back(UncoverInk(b.icon));
        const std::string shot = testsupport::ScreenshotPath("uncovered-worksheet.png");
        WriteScreenPNG(shot.c_str());
        std::printf("screenshot: %s\n", shot.c_str());
        sUncoverShot = true;
    }
    return sUncoverPreviousHook != nullptr && sUncoverPreviousHook(event);
}

TEST(UncoveredWorksheetOnScreen, AClosedWarningGivesBackTheIconsWhileTheFileDialogIsUp) {
    testsupport::ProgramOnScreen screen("uncover");
    if (!screen.HasDisplay()) GTEST_SKIP() << "no display and no Xvfb";
    ASSERT_EQ(screen.Start(kUncoverWidth, kUncoverHeight), "");
    dialogs::WindowAlertPresenter alerts;
    struct PutBack {
        dialogs::AlertPresenter* previous;
        ~PutBack() {
            dialogs::SetAlertPresenter(previous);
            events::SetHostEventHook(sUncoverPreviousHook);
        }
    } putBack{dialogs::SetAlertPresenter(&alerts)};
    host::SdlDisplay& frame = screen.Frame();
    CWorkShtDoc* doc = screen.OpenTank();
    ASSERT_NE(doc, nullptr);
    screen.Pump(20);
    events::PresentScreen(true);
    auto* sheet = static_cast<CWorkShtPane*>(doc->pane);
    for (int32_t i = 1; i <= doc->worksheet->objects->GetNumItems(); ++i) {
        CObject* o = doc->worksheet->objects->NthItem(i);
        if (o == nullptr || !member(o, CBlock)) continue;
        auto* block = static_cast<CBlock*>(o);
        UncoverBlock b;
        Str255 name;
        block->GetName(name);
        b.name.assign(reinterpret_cast<char*>(name + 1), name[0]);
        Rect icon{};
        block->GetModWhere(&icon, false, false);
        sheet->Prepare();
        const LongRect where{icon.top, icon.left, icon.bottom, icon.right};
        sheet->FrameToGlobalR(&where, &b.icon);
        b.before = UncoverInk(b.icon);
        sUncoverBlocks.push_back(b);
    }
    ASSERT_GE(sUncoverBlocks.size(), 10u);
    sUncoverPreviousHook = events::SetHostEventHook(WatchTheDialogs);

    // The hand: a beat of mouse moves on the bare desk keeps events coming to the watcher;
    // each warning is answered with Return once it has been seen, the file dialog with
    // Escape once it is on the screenshot, and the closing note with Return. Past its time
    // it presses Escape until the dialogs are gone.
    std::atomic<bool> over{false};
    std::thread hand([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        int beat = 0, answered = 0;
        while (!over) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            testsupport::PushMouse(frame, SDL_MOUSEMOTION, 3 + beat % 2, kUncoverHeight - 5);
            ++beat;
            if (beat % 5 != 0) continue;
            if (std::chrono::steady_clock::now() > deadline) {
                testsupport::PushKey(frame, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
            } else if (sWarningUp && answered < sWarningsSeen) {
                ++answered;
                testsupport::PushKey(frame, SDL_SCANCODE_RETURN, SDLK_RETURN);
            } else if ((sChooserUp && sUncoverShot) || sNoteUp) {
                testsupport::PushKey(frame, sNoteUp ? SDL_SCANCODE_RETURN : SDL_SCANCODE_ESCAPE,
                                     sNoteUp ? SDLK_RETURN : SDLK_ESCAPE);
            }
        }
    });
    ASSERT_TRUE(testsupport::PushMenuCommand(frame, kUncoverProtectLibrary));
    screen.Pump(40);
    over = true;
    hand.join();

    ASSERT_TRUE(sUncoverShot) << "the file dialog came up after the two warnings";
    EXPECT_EQ(sWarningsSeen, 2);
    ASSERT_EQ(sInkAtShot.size(), sUncoverBlocks.size());
    int uncovered = 0;
    for (size_t i = 0; i < sUncoverBlocks.size(); ++i) {
        const UncoverBlock& b = sUncoverBlocks[i];
        SCOPED_TRACE(b.name);
        ASSERT_GT(b.before, 10) << "the icon was drawn at the start";
        Rect common;
        bool hidden = false;
        for (const Rect& d : sDialogsAtShot) hidden = hidden || SectRect(&b.icon, &d, &common);
        if (hidden) continue;
        if (SectRect(&b.icon, &sWarningArea, &common)) ++uncovered;
        EXPECT_GT(sInkAtShot[i], b.before / 2) << "the icon is drawn whole";
    }
    EXPECT_GE(uncovered, 3) << "blocks the warnings covered lie in sight";
}

}  // namespace
