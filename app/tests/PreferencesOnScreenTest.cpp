// On the real display (Xvfb): the program started without a document opens the sample
// tank model through File > Open, its file dialog answered by keys (two rows down, then
// Return), runs it with Run > Run Simulation, and opens the preferences dialog, whose
// tabs are chosen by clicks on the strip and shot.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/CKorvan2App.h"
#include "app/CPrefPop.h"
#include "app/CPreferences.h"
#include "app/Program.h"
#include "app/WindowedStart.h"
#include "dialogs/tabs/CTabGrid.h"
#include "framework/dialogs/CDLOGTabs.h"
#include "testsupport/EventTurns.h"
#include "testsupport/SdlInput.h"
#include "blockcall/GlobalsRecord.h"
#include "examples/SampleProgram.h"
#include "framework/core/CChore.h"
#include "framework/dialogs/CDialog.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CWindow.h"
#include "host/display/sdl/SdlDisplay.h"
#include "modelwindow/CWorkShtDoc.h"
#include "testsupport/TempPath.h"
#include "testsupport/WindowedProgram.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/events/Events.h"
#include "toolbox/files/Files.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/windows/WindowFrames.h"

namespace {

const std::string kModels = std::string(KORVAN_BUILD_DIR) + "/examples/models";
constexpr int kTabs = 3;

// A key pressed and released in the frame, as SDL delivers it.
void PrefsScreenPushKey(SDL_Keycode sym, SDL_Scancode code) {
    auto* frame = dynamic_cast<host::SdlDisplay*>(&host::Display());
    if (frame == nullptr) return;
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = frame->WindowID();
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = code;
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
}

// Where the tabs' names stand on the strip, from the dialog's content corner.
constexpr int kTabNameH[kTabs] = {42, 114, 185};
constexpr int kTabNameV = 10;

struct TabShot {
    int selected = 0;        // the strip's selection when shot
    std::string path;
    bool written = false;
    int ink = 0;             // dark pixels in the dialog's window
    uint64_t signature = 0;  // of the dialog's pixels
    std::vector<std::vector<uint32_t>> watched;   // over the strip and where the font popups' titles stand
};

// What the chore saw.
std::string sOpenedPath;
int32_t sStepsRun = 0, sSteps = 0;
double sTimeReached = -1, sEndTime = 0;
bool sDialogSeen = false;
Rect sDialogFrame{};
TabShot sTabs[kTabs];
bool sCancelled = false;

// The strip and the font popups' titles, in the dialog window's coordinates.
std::vector<Rect> WatchedRects(CPreferences* d) {
    std::vector<Rect> out;
    Rect r;
    auto* strip = static_cast<CPane*>(d->tabsWindow->tabGrid);
    strip->FrameToWindR(&strip->frame, &r);
    out.push_back(r);
    for (CPrefPop* pop : {d->scriptPopup, d->textPopup}) {
        pop->FrameToWindR(&pop->frame, &r);
        r.right = static_cast<int16_t>(r.left + pop->titleWidth);
        out.push_back(r);
    }
    return out;
}

CPreferences* PrefsScreenFrontPreferences() {
    CWindow* top = gDesktop->GetTopTCLWindow();
    return top != nullptr ? dynamic_cast<CPreferences*>(static_cast<CDirector*>(top->supervisor)) : nullptr;
}

void Shoot(CPreferences* d, int tab) {
    d->window->Update();
    events::PresentScreen(true);
    TabShot& shot = sTabs[tab - 1];
    shot.selected = static_cast<CTabGrid*>(d->tabsWindow->tabGrid)->selection;
    shot.path = std::string(KORVAN_BUILD_DIR) + "/app/PreferencesTab" + std::to_string(tab) + ".png";
    shot.written = WriteScreenPNG(shot.path.c_str()) == noErr;
    const windows::FrameParts parts = windows::PartsOf(reinterpret_cast<WindowPeek>(d->window->GetMacPort()));
    sDialogFrame = parts.frame;
    const uint32_t* px = ScreenPixels();
    const int w = ScreenWidth();
    for (int v = parts.content.top; v < parts.content.bottom; ++v)
        for (int h = parts.content.left; h < parts.content.right; ++h) {
            if (v < 0 || h < 0 || v >= ScreenHeight() || h >= w) continue;
            const uint32_t c = px[v * w + h] & 0xFFFFFF;
            shot.signature = shot.signature * 1099511628211ull + c;
            shot.ink += ((c >> 16 & 0xFF) < 0x60 && (c >> 8 & 0xFF) < 0x60 && (c & 0xFF) < 0x60);
        }
    // Taken on the Fonts tab: a tab's hidden items are moved aside.
    static std::vector<Rect> watched;
    if (tab == 2) watched = WatchedRects(d);
    for (const Rect& r : watched) {
        shot.watched.emplace_back();
        for (int v = parts.content.top + r.top; v < parts.content.top + r.bottom; ++v)
            for (int h = parts.content.left + r.left; h < parts.content.left + r.right; ++h)
                if (v >= 0 && h >= 0 && v < ScreenHeight() && h < w) shot.watched.back().push_back(px[v * w + h] & 0xFFFFFF);
    }
}

class ScriptChore : public CChore {
public:
    void Perform(int32_t* maxSleep) override {
        *maxSleep = 0;
        ++turns_;
        switch (phase_) {
        case 0:
            if (turns_ < 20) return;
            phase_ = 1;
            OpenTheTank();
            phase_ = 2;
            return;
        case 2:
            if (turns_ < 40) return;
            phase_ = 3;
            RunIt();
            phase_ = 4;
            return;
        case 4:
            if (turns_ < 60) return;
            phase_ = 5;
            static_cast<CApplication*>(gApplication)->DoCommand(9060);
            phase_ = 7;
            if (gActiveModelDoc != nullptr) gActiveModelDoc->dirty = false;   // the quit asks nothing
            events::PostHighLevelEvent('aevt', 'quit');
            return;
        case 5:   // inside the dialog's modal loop
            OnTheDialog();
            return;
        default:
            return;
        }
    }

private:
    void OpenTheTank() {
        gLastVRefNum = kHostVRefNum;
        if (DirIDForPath(kModels, &gLastDirID) != noErr) return;
        // The folder lists its files by name: one row down for each entry up to the tank
        // (the other sample models, and the tank's report once a run has written it).
        int rows = 1;
        for (const auto& entry : std::filesystem::directory_iterator(kModels)) {
            const std::string name = entry.path().filename().string();
            if (name[0] != '.' && name < "Tank.mok") ++rows;
        }
        for (int i = 0; i < rows; ++i) PrefsScreenPushKey(SDLK_DOWN, SDL_SCANCODE_DOWN);
        PrefsScreenPushKey(SDLK_RETURN, SDL_SCANCODE_RETURN);
        gGopher->DoCommand(cmdOpen);
        if (gActiveModelDoc != nullptr) sOpenedPath = gActiveModelDoc->path;
    }
    void RunIt() {
        if (gActiveModelDoc == nullptr) return;
        globals.CURRENTSTEP = -1;
        globals.CURRENTTIME = -1;
        gActiveModelDoc->document.doc.generateReport = 0;   // no report file to ask for
        gGopher->DoCommand(6000);
        sStepsRun = globals.CURRENTSTEP;
        sSteps = globals.NUMSTEPS;
        sTimeReached = globals.CURRENTTIME;
        sEndTime = globals.ENDTIME;
    }
    void OnTheDialog() {
        CPreferences* d = PrefsScreenFrontPreferences();
        if (d == nullptr) return;
        sDialogSeen = true;
        ++dialogTurns_;
        // The dialog opens on tab 1; every sixth turn the next tab, shot three turns later
        // once the loop has drawn it.
        const int tab = (dialogTurns_ - 1) / 6 + 1;
        if (dialogTurns_ % 6 == 1 && tab > 1 && tab <= kTabs) ClickTab(d, tab);
        if (dialogTurns_ % 6 == 4 && tab <= kTabs) Shoot(d, tab);
        if (dialogTurns_ > 6 * kTabs) {
            sCancelled = true;
            phase_ = 6;
            d->DoCommand(cmdCancel);
        }
    }
    // A click on the tab's name in the strip, as a user makes it.
    static void ClickTab(CPreferences* d, int tab) {
        auto* frame = dynamic_cast<host::SdlDisplay*>(&host::Display());
        if (frame == nullptr) return;
        const windows::FrameParts parts = windows::PartsOf(reinterpret_cast<WindowPeek>(d->window->GetMacPort()));
        const int h = parts.content.left + kTabNameH[tab - 1], v = parts.content.top + kTabNameV;
        testsupport::PushMouse(*frame, SDL_MOUSEMOTION, h, v);
        testsupport::PushMouse(*frame, SDL_MOUSEBUTTONDOWN, h, v);
        testsupport::PushMouse(*frame, SDL_MOUSEBUTTONUP, h, v);
    }
    int turns_ = 0;
    int phase_ = 0;
    int dialogTurns_ = 0;
};

TEST(PreferencesOnScreen, FileOpenOfTheTankRunItAndThePreferencesOnEachTab) {
    testsupport::WindowedProgram program("prefsscreen");
    if (!program.HasDisplay()) GTEST_SKIP() << "no display and no Xvfb";
    StartupSwitches switches;
    const int status = program.Run(switches, [](CKorvan2App* app) {
        app->AssignIdleChore(new ScriptChore);
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(sOpenedPath, kModels + "/Tank.mok") << "the file dialog's answer opened the tank";
    EXPECT_GT(sSteps, 0);
    EXPECT_GE(sStepsRun, sSteps - 1) << "Run Simulation ran the model to its last step";
    EXPECT_GE(sTimeReached, 0.0);
    std::printf("run: step %d of %d, time %g of %g\n", sStepsRun, sSteps, sTimeReached, sEndTime);
    ASSERT_TRUE(sDialogSeen) << "the preferences dialog opened";
    EXPECT_TRUE(sCancelled);
    std::set<uint64_t> different;
    for (int tab = 1; tab <= kTabs; ++tab) {
        SCOPED_TRACE(tab);
        const TabShot& shot = sTabs[tab - 1];
        ASSERT_TRUE(shot.written);
        EXPECT_EQ(shot.selected, tab) << "the click on the tab's name chose it";
        std::printf("screenshot: %s (%d dark pixels)\n", shot.path.c_str(), shot.ink);
        EXPECT_GT(shot.ink, 400) << "the tab's items, its strip and the buttons are drawn";
        different.insert(shot.signature);
    }
    EXPECT_EQ(different.size(), static_cast<size_t>(kTabs)) << "each tab shows other items";
    // Nothing of the Fonts tab stays behind on the Libraries tab: the strip shows another
    // selection, and where the popups' titles stood the Libraries tab drew.
    ASSERT_EQ(sTabs[1].watched.size(), 3u);
    ASSERT_EQ(sTabs[2].watched.size(), 3u);
    const char* const what[] = {"the strip", "the first popup's title", "the second popup's title"};
    for (int i = 0; i < 3; ++i) EXPECT_NE(sTabs[2].watched[i], sTabs[1].watched[i]) << what[i] << " still shows the Fonts tab";
    EXPECT_GT(sDialogFrame.right - sDialogFrame.left, 400);
}

}  // namespace
