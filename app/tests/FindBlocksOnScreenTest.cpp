// app/tests/FindBlocksOnScreenTest.cpp
// On the real display (SDL2 under Xvfb), driven by clicks and keys as a person works: Find
// Blocks on the tank model by name and by label selects the tank block, and a search that
// finds nothing says so in an alert on the screen, which Return closes. Written to a
// screenshot taken while that alert stands.
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "framework/app/CApplication.h"
#include "framework/core/CKorvanArray.h"
#include "framework/views/CPane.h"
#include "framework/windows/CWindow.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CWorkShtObj.h"
#include "modelwindow/CFindBlk.h"
#include "modelwindow/CWorkShtDoc.h"
#include "shell/Preferences.h"
#include "shell/ShellGlue.h"
#include "testsupport/MenuOnScreen.h"
#include "testsupport/PaneOnScreen.h"
#include "testsupport/PixelCounts.h"
#include "testsupport/ProgramOnScreen.h"
#include "testsupport/SdlInput.h"
#include "testsupport/TempPath.h"
#include "toolbox/dialogs/WindowAlertPresenter.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/windows/Windows.h"

namespace {

constexpr int kFindWidth = 800, kFindHeight = 600;
constexpr int32_t kFindBlocksCommand = 2017;
constexpr int16_t kByLabelRadio = 6, kByNameRadio = 11;

// What the alerts said, each shown on the screen as the program shows it.
class AlertWitness : public dialogs::AlertPresenter {
public:
    explicit AlertWitness(dialogs::AlertPresenter* shows) : shows_(shows) {}
    int16_t Present(const dialogs::AlertRequest& alert) override {
        std::string all;
        for (const auto& item : alert.items) all += item.text + "|";
        said.push_back(all);
        bounds = alert.bounds;
        return shows_->Present(alert);
    }
    std::vector<std::string> said;
    Rect bounds{};

private:
    dialogs::AlertPresenter* shows_;
};

// The screen at the first Return pressed while an alert stands in front.
bool sAlertShot = false;
std::vector<uint32_t> sAtAlert;
events::HostEventHook sPreviousHook = nullptr;
bool ShootAtAlert(const host::HostEvent& e) {
    if (e.kind == host::HostEventKind::kKeyDown && !sAlertShot) {
        WindowPtr front = FrontWindow();
        if (front != nullptr && GetWindowKind(front) == dialogKind) {
            events::PresentScreen(true);
            sAlertShot = dynamic_cast<host::SdlDisplay&>(host::Display()).ReadShown(sAtAlert);
            WriteScreenPNG(testsupport::ScreenshotPath("find-blocks-nothing.png").c_str());
        }
    }
    return sPreviousHook != nullptr && sPreviousHook(e);
}

std::vector<std::string> SelectedNames(CWorkSht* ws) {
    std::vector<std::string> names;
    for (int32_t i = 1; i <= ws->objects->GetNumItems(); ++i) {
        auto* o = static_cast<CWorkShtObj*>(ws->objects->NthItem(i));
        if (o == nullptr || !o->selected) continue;
        Str255 name;
        o->GetName(name);
        names.emplace_back(reinterpret_cast<char*>(name + 1), name[0]);
    }
    return names;
}

TEST(FindBlocksOnScreen, ByNameAndByLabelFindTheTankAndNothingFoundIsSaid) {
    testsupport::ProgramOnScreen screen("findscreen");
    if (!screen.HasDisplay()) GTEST_SKIP() << "no display and no Xvfb";
    ASSERT_EQ(screen.Start(kFindWidth, kFindHeight), "");
    gInitializing = 0;   // the start-up is over: the menus are those of a running program
    dialogs::WindowAlertPresenter shows;
    AlertWitness witness(&shows);
    struct PutBack {
        dialogs::AlertPresenter* previous;
        ~PutBack() {
            dialogs::SetAlertPresenter(previous);
            events::SetHostEventHook(sPreviousHook);
        }
    } putBack{dialogs::SetAlertPresenter(&witness)};
    sAlertShot = false;
    sPreviousHook = events::SetHostEventHook(ShootAtAlert);
    host::SdlDisplay& frame = screen.Frame();
    CWorkShtDoc* doc = screen.OpenTank();
    ASSERT_NE(doc, nullptr);
    // A found block is selected and shown; its dialog stays closed.
    SetPrefsByte(prefsfield::kFlags1, 1u << 1);
    screen.Pump(20);

    // The dialog opens at the same place each time: its radio buttons are where one built
    // from the same template has them.
    auto* probe = new CFindBlk;
    probe->IDLOGParserDir(kFindBlockDLOG, gApplication);
    auto radioAt = [&](int16_t item) {
        const Rect r = testsupport::PaneOnScreen(static_cast<CPane*>(probe->window->FindViewByID(item)));
        return SDL_Point{r.left + 8, (r.top + r.bottom) / 2};   // on the button's circle
    };
    const SDL_Point byName = radioAt(kByNameRadio), byLabel = radioAt(kByLabelRadio);
    probe->Dispose();
    // A click on the worksheet's empty lower left gives it the keyboard and its menus again.
    const Rect sheet = testsupport::PaneOnScreen(static_cast<CPane*>(doc->pane));
    testsupport::PushClick(frame, sheet.left + 20, sheet.bottom - 20);
    screen.Pump(20);

    // A watchdog closes whatever took the keys otherwise, so the test ends.
    std::atomic<bool> over{false};
    std::thread watchdog([&] {
        for (int tenth = 0; tenth < 900 && !over; ++tenth) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        for (int i = 0; i < 20 && !over; ++i) {
            testsupport::PushKey(frame, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    // `answers`: Returns more for the alerts the search brings up.
    auto find = [&](SDL_Point mode, const std::string& text, int answers = 0) {
        doc->worksheet->UnselectAll();
        ASSERT_TRUE(testsupport::PushMenuCommand(frame, kFindBlocksCommand));
        testsupport::PushClick(frame, mode.x, mode.y);   // selects the text field's text
        testsupport::PushText(frame, text);
        for (int i = 0; i <= answers; ++i) testsupport::PushKey(frame, SDL_SCANCODE_RETURN, SDLK_RETURN);
        screen.Pump(30);
    };
    find(byName, "tank");
    EXPECT_EQ(SelectedNames(doc->worksheet), std::vector<std::string>{"Tank"}) << "by name, any case";
    find(byLabel, "Tank");
    EXPECT_EQ(SelectedNames(doc->worksheet), std::vector<std::string>{"Tank"}) << "by label";
    EXPECT_TRUE(witness.said.empty());

    find(byName, "Reservoir", 1);   // the second Return closes the alert
    over = true;
    watchdog.join();
    EXPECT_TRUE(SelectedNames(doc->worksheet).empty());
    ASSERT_EQ(witness.said.size(), 1u);
    EXPECT_NE(witness.said[0].find("Nothing found: no block's name contains \xD2Reservoir\xD3."), std::string::npos)
        << witness.said[0];
    // The alert stood on the screen with its words: dark ink on its face.
    ASSERT_TRUE(sAlertShot);
    std::printf("screenshot: %s\n", testsupport::ScreenshotPath("find-blocks-nothing.png").c_str());
    const testsupport::Ink ink = testsupport::CountInk(sAtAlert, kFindWidth, witness.bounds,
                                                       [](uint32_t c) { return (c & 0xFF) < 0x60; });
    EXPECT_GT(ink.columns, (witness.bounds.right - witness.bounds.left) / 3) << "the words run across the alert";
}

}  // namespace
