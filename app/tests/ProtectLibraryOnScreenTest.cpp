// app/tests/ProtectLibraryOnScreenTest.cpp
// On the real display (SDL2 under Xvfb), driven by clicks and keys as a person works: with
// the tank model open, Develop > Protect Library… is chosen, both warnings are answered,
// the model's own library is picked and the copy saved under a typed path. The model's
// blocks are still drawn whole afterwards: the copy reads the library's resources without
// taking from the open block types the icons they draw with. Written to a screenshot.
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/CKorvanArray.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CWindow.h"
#include "model/blocks/CBlock.h"
#include "model/libraries/CLibrary.h"
#include "model/libraries/OpenLibraries.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CWorkShtDoc.h"
#include "modelwindow/CWorkShtPane.h"
#include "shell/ShellGlue.h"
#include "testsupport/MenuOnScreen.h"
#include "testsupport/PixelCounts.h"
#include "testsupport/ProgramOnScreen.h"
#include "testsupport/SdlInput.h"
#include "testsupport/TempPath.h"
#include "toolbox/dialogs/WindowAlertPresenter.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/files/Files.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/windows/Windows.h"

namespace {

constexpr int kProtectWidth = 800, kProtectHeight = 600;
constexpr int32_t kProtectLibrary = 2063;

Rect ProtectIconOnScreen(CWorkShtPane* sheet, CBlock* block) {
    Rect icon{};
    block->GetModWhere(&icon, false, false);
    sheet->Prepare();
    const LongRect frame{icon.top, icon.left, icon.bottom, icon.right};
    Rect onScreen{};
    sheet->FrameToGlobalR(&frame, &onScreen);
    return onScreen;
}

// The folder of the open library the tank model's blocks come from.
std::string SampleLibraryFolder() {
    for (int32_t i = 1; gLibs != nullptr && i <= gLibs->GetNumItems(); ++i) {
        auto* lib = static_cast<CLibrary*>(gLibs->NthItem(i));
        FSSpec spec{};
        std::string path;
        if (FSMakeFSSpec(lib->vRefNum, lib->dirID, lib->fileName, &spec) == noErr && FSSpecToPath(&spec, &path) == noErr &&
            std::filesystem::path(path).filename() == "Sample.lik")
            return std::filesystem::path(path).parent_path().string();
    }
    return {};
}

// Dark pixels inside the icon, its frame left out: the block's name and picture.
int InkInside(const std::vector<uint32_t>& shown, Rect icon) {
    const Rect inside{static_cast<int16_t>(icon.top + 3), static_cast<int16_t>(icon.left + 3),
                      static_cast<int16_t>(icon.bottom - 3), static_cast<int16_t>(icon.right - 3)};
    return testsupport::CountInk(shown, kProtectWidth, inside, [](uint32_t c) { return (c & 0xFF) < 0x60; }).pixels;
}

TEST(ProtectLibraryOnScreen, TheModelsBlocksKeepTheirIconsAfterProtectingTheirLibrary) {
    testsupport::ProgramOnScreen screen("protect");
    if (!screen.HasDisplay()) GTEST_SKIP() << "no display and no Xvfb";
    ASSERT_EQ(screen.Start(kProtectWidth, kProtectHeight), "");
    gInitializing = 0;   // the start-up is over: the menus are those of a running program
    // Alerts come up on the screen and wait for their keys, as in the running program.
    dialogs::WindowAlertPresenter alerts;
    struct PutBack {
        dialogs::AlertPresenter* previous;
        ~PutBack() { dialogs::SetAlertPresenter(previous); }
    } putBack{dialogs::SetAlertPresenter(&alerts)};
    host::SdlDisplay& frame = screen.Frame();
    CWorkShtDoc* doc = screen.OpenTank();
    ASSERT_NE(doc, nullptr);
    screen.Pump(20);
    auto* sheet = static_cast<CWorkShtPane*>(doc->pane);
    // Every block of the model, each drawn from its block type's resources.
    std::vector<CBlock*> blocks;
    for (int32_t i = 1; i <= doc->worksheet->objects->GetNumItems(); ++i)
        if (CObject* o = doc->worksheet->objects->NthItem(i); o != nullptr && member(o, CBlock))
            blocks.push_back(static_cast<CBlock*>(o));
    ASSERT_GE(blocks.size(), 10u);
    const std::string libraryFolder = SampleLibraryFolder();
    ASSERT_FALSE(libraryFolder.empty()) << "the model's library is open";

    std::vector<uint32_t> shown;
    events::PresentScreen(true);
    ASSERT_TRUE(frame.ReadShown(shown));
    std::vector<int> before;
    for (CBlock* b : blocks) before.push_back(InkInside(shown, ProtectIconOnScreen(sheet, b)));

    // The whole conversion as typed: the two warnings go on, the library is picked and the
    // copy named by their paths, the closing note is dismissed.
    const std::string copy = screen.Folder().Path("Protected.lik");
    ASSERT_TRUE(testsupport::PushMenuCommand(frame, kProtectLibrary));
    testsupport::PushKey(frame, SDL_SCANCODE_RETURN, SDLK_RETURN);
    testsupport::PushKey(frame, SDL_SCANCODE_RETURN, SDLK_RETURN);
    testsupport::PushText(frame, libraryFolder + "/Sample.lik");
    testsupport::PushKey(frame, SDL_SCANCODE_RETURN, SDLK_RETURN);
    testsupport::PushText(frame, copy);
    testsupport::PushKey(frame, SDL_SCANCODE_RETURN, SDLK_RETURN);
    testsupport::PushKey(frame, SDL_SCANCODE_RETURN, SDLK_RETURN);
    // A dialog that took the input otherwise is closed after a while, so the test ends.
    std::atomic<bool> over{false};
    std::thread watchdog([&] {
        for (int tenth = 0; tenth < 900 && !over; ++tenth) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        for (int i = 0; i < 20 && !over; ++i) {
            testsupport::PushKey(frame, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    screen.Pump(40);
    over = true;
    watchdog.join();
    EXPECT_TRUE(std::filesystem::exists(copy)) << "the protected copy was written at the typed path";

    // Everything is drawn again, as after a menu or a dialog over the worksheet.
    {
        GrafPtr whole = doc->window->GetMacPort();
        MacSetPort(whole);
        InvalRect(&whole->portRect);
    }
    screen.Pump(20);
    events::PresentScreen(true);
    ASSERT_TRUE(frame.ReadShown(shown));
    const std::string shot = testsupport::ScreenshotPath("protect-library.png");
    WriteScreenPNG(shot.c_str());
    std::printf("screenshot: %s\n", shot.c_str());
    for (size_t i = 0; i < blocks.size(); ++i) {
        Str255 name;
        blocks[i]->GetName(name);
        SCOPED_TRACE(std::string(reinterpret_cast<char*>(name + 1), name[0]));
        ASSERT_GT(before[i], 10) << "the icon was drawn at the start";
        EXPECT_GT(InkInside(shown, ProtectIconOnScreen(sheet, blocks[i])), before[i] / 2) << "the icon is drawn whole";
    }
}

}  // namespace
