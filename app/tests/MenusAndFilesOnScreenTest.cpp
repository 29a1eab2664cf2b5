// On the real display (SDL2 under Xvfb), driven by scripted mouse and keys as a person
// works: with a model in front, the File menu's items chosen with the mouse do what their
// keys do; a click on a title keeps its menu open until the next click, and the arrows
// and Return choose in an open menu; F10 opens the bar from the keyboard; a path typed in
// the save dialog saves there. From a first start, the sample library is open and the
// Library menu opens and makes libraries.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/CKorvan2App.h"
#include "app/CPreferences.h"
#include "app/Program.h"
#include "app/WindowedStart.h"
#include "framework/core/CChore.h"
#include "framework/core/CList.h"
#include "framework/dialogs/CDialog.h"
#include "framework/menus/CBartender.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CWindow.h"
#include "host/display/sdl/SdlDisplay.h"
#include "model/libraries/CLibrary.h"
#include "model/libraries/OpenLibraries.h"
#include "modelwindow/CWorkShtDoc.h"
#include "shell/PreferenceGlobals.h"
#include "testsupport/EventTurns.h"
#include "testsupport/SdlInput.h"
#include "testsupport/TempPath.h"
#include "testsupport/WindowedProgram.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/menus/MenuData.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/windows/Windows.h"

#include "app/tests/BuiltProgram.h"

namespace {

const std::string kSampleLibrary = std::string(KORVAN_BUILD_DIR) + "/Sample.lik";
constexpr int16_t kFileMenu = 129, kLibraryMenu = 1000;
constexpr int16_t kNewModel = 1, kOpen = 2, kSaveAs = 6, kPreferences = 17;
constexpr int32_t kQuitCommand = 1;
constexpr int16_t kNewLibrary = 2;
constexpr int kItemHeight = 16;
constexpr int kPatience = 400;   // turns a step may take before the script gives up

host::SdlDisplay& MenusAndFilesFrame() { return dynamic_cast<host::SdlDisplay&>(host::Display()); }

const menus::BarMenu* Title(int16_t menuID) {
    for (const menus::BarMenu& b : menus::State().bar)
        if ((*b.menu)->menuID == menuID) return &b;
    return nullptr;
}

Point TitlePoint(int16_t menuID) {
    const menus::BarMenu* b = Title(menuID);
    return b == nullptr ? Point{-1, -1}
                        : Point{static_cast<int16_t>(GetMBarHeight() / 2), static_cast<int16_t>((b->left + b->right) / 2)};
}

Point ItemPoint(int16_t menuID, int16_t item) {
    const menus::BarMenu* b = Title(menuID);
    return Point{static_cast<int16_t>(GetMBarHeight() + (item - 1) * kItemHeight + kItemHeight / 2),
                 static_cast<int16_t>(b->left + 30)};
}

// Quit's item: above it the recent files take only as many items as they have files.
int16_t QuitItem() {
    int16_t menuID = 0, item = 0;
    MenuHandle menu = nullptr;
    gBartender->FindMenuItem(kQuitCommand, &menuID, &menu, &item);
    return item;
}

void Move(Point p) { testsupport::PushMouse(MenusAndFilesFrame(), SDL_MOUSEMOTION, p.h, p.v); }
void Click(Point p) {
    Move(p);
    testsupport::PushMouse(MenusAndFilesFrame(), SDL_MOUSEBUTTONDOWN, p.h, p.v);
    testsupport::PushMouse(MenusAndFilesFrame(), SDL_MOUSEBUTTONUP, p.h, p.v);
}
void Key(SDL_Scancode code, SDL_Keycode sym, Uint16 mod = KMOD_NONE) { testsupport::PushKey(MenusAndFilesFrame(), code, sym, nullptr, mod); }

// How many Down presses bring the highlight from none to `item`: one per item that can be
// chosen, as the menus stand now.
int DownsTo(int16_t menuID, int16_t item) {
    gBartender->UpdateAllMenus();
    MenuHandle menu = gBartender->FindMacMenu(menuID);
    menus::MenuContents c;
    menus::Read(menu, c);
    int downs = 0;
    for (int16_t i = 1; i <= item; ++i)
        if (!menus::IsDivider(c.items[i - 1]) && menus::ItemEnabled(menu, i)) ++downs;
    return downs;
}

int ModelWindows() {
    int n = 0;
    for (int32_t i = 1; i <= gDesktop->windows->GetNumItems(); ++i) {
        auto* w = static_cast<CWindow*>(gDesktop->windows->NthItem(i));
        if (dynamic_cast<CWorkShtDoc*>(w->GetSupervisor()) != nullptr) ++n;
    }
    return n;
}

bool LibraryOpen(const char* upperName) {
    for (int32_t i = 1; gLibs != nullptr && i <= gLibs->GetNumItems(); ++i) {
        auto* lib = static_cast<CLibrary*>(gLibs->NthItem(i));
        if (std::string(reinterpret_cast<const char*>(lib->fileName + 1), lib->fileName[0]) == upperName) return true;
    }
    return false;
}

CPreferences* MenusAndFilesFrontPreferences() {
    CWindow* top = gDesktop->GetTopTCLWindow();
    return top != nullptr ? dynamic_cast<CPreferences*>(static_cast<CDirector*>(top->supervisor)) : nullptr;
}

// What the host events showed while a menu or a dialog had the program.
struct Watched {
    bool menuShot = false;           // the frame was read while the File menu stood open
    std::vector<uint32_t> shown;
    int width = 0;                   // of the screen then
    int16_t fileLeft = 0;            // where the File title began
    int dialogsAtEscape = 0;         // Escape pressed over a dialog in front
} gWatched;

events::HostEventHook sPrevious = nullptr;
Point sShootAtPress{-1, -1};

bool Watch(const host::HostEvent& e) {
    using K = host::HostEventKind;
    if (e.kind == K::kMouseDown && e.h == sShootAtPress.h && e.v == sShootAtPress.v && !gWatched.menuShot) {
        events::PresentScreen(true);
        gWatched.menuShot = MenusAndFilesFrame().ReadShown(gWatched.shown);
        gWatched.width = ScreenWidth();
        gWatched.fileLeft = Title(kFileMenu)->left;
        WriteScreenPNG((std::string(KORVAN_BUILD_DIR) + "/app/FileMenuOpen.png").c_str());
    }
    if (e.kind == K::kKeyDown && e.keyCode == kVKEscape) {
        WindowPtr front = FrontWindow();
        if (front != nullptr && GetWindowKind(front) == dialogKind) ++gWatched.dialogsAtEscape;
    }
    return sPrevious != nullptr && sPrevious(e);
}

// The step the script gave up at (it then quits the program), or -1.
int sFailedAt = -1;

// The script: one step at a time, each waiting for what it did before the next.
class Script : public CChore {
public:
    using Step = bool (*)(Script&);   // answers true when the step is done
    explicit Script(std::vector<Step> steps) : steps_(std::move(steps)) {}
    void Perform(int32_t* maxSleep) override {
        *maxSleep = 1;
        ++turns_;
        if (next_ >= steps_.size()) return;
        if (steps_[next_](*this)) {
            ++next_;
            stepTurns_ = 0;
        } else if (++stepTurns_ > kPatience) {
            sFailedAt = static_cast<int>(next_);
            next_ = steps_.size();
            for (int32_t i = 1; i <= gDesktop->windows->GetNumItems(); ++i)
                if (auto* d = dynamic_cast<CDocument*>(static_cast<CDirector*>(
                        static_cast<CWindow*>(gDesktop->windows->NthItem(i))->supervisor)))
                    d->dirty = false;
            events::PostHighLevelEvent('aevt', 'quit');
        }
    }
    int turns() const { return turns_; }
    int stepTurns() const { return stepTurns_; }
    int phase = 0;   // within a step: 0 before its input went out, 1 after

private:
    std::vector<Step> steps_;
    size_t next_ = 0;
    int turns_ = 0;
    int stepTurns_ = 0;
};

struct FileMenuRun {
    std::string folder;
    int modelsAtStart = 0;
    int modelsAfterNew = 0;
    std::string savedPath;
    bool savedExists = false;
    bool preferencesSeen = false;
} gFile;

uint32_t ShownAt(Point p) { return gWatched.shown[static_cast<size_t>(p.v * gWatched.width + p.h)] & 0xFFFFFF; }

TEST(MenusAndFilesOnScreen, FileMenuItemsByMouseAndKeysWithAModelInFront) {
    testsupport::WindowedProgram program("menusscreen");
    if (!program.HasDisplay()) GTEST_SKIP() << "no display and no Xvfb";
    const testsupport::TempFolder& home = program.Home();
    std::filesystem::create_directories(home.Path("models"));
    std::filesystem::copy_file(kTank, home.Path("models/Tank.mok"));
    gFile = FileMenuRun{};
    gFile.folder = home.Path("models");
    gFile.savedPath = home.Path("models/Saved As Typed.mok");
    gWatched = Watched{};

    StartupSwitches switches;
    switches.documents = {home.Path("models/Tank.mok")};
    const std::vector<Script::Step> steps = {
        // The model is open and in front.
        [](Script& s) {
            if (s.turns() < 20 || gActiveModelDoc == nullptr) return false;
            gFile.modelsAtStart = ModelWindows();
            return true;
        },
        // New Model: a click on File leaves the menu open; a click on the item chooses it.
        [](Script& s) {
            if (s.phase == 0) {
                sShootAtPress = ItemPoint(kFileMenu, kNewModel);
                Click(TitlePoint(kFileMenu));
                Click(ItemPoint(kFileMenu, kNewModel));
                s.phase = 1;
                return false;
            }
            if (ModelWindows() != gFile.modelsAtStart + 1) return false;
            gFile.modelsAfterNew = ModelWindows();
            s.phase = 0;
            return true;
        },
        // Save As by the keys of the open menu, then a path typed in the save dialog.
        [](Script& s) {
            if (s.phase == 0) {
                Click(TitlePoint(kFileMenu));
                for (int i = DownsTo(kFileMenu, kSaveAs); i > 0; --i) Key(SDL_SCANCODE_DOWN, SDLK_DOWN);
                Key(SDL_SCANCODE_RETURN, SDLK_RETURN);
                testsupport::PushText(MenusAndFilesFrame(), gFile.savedPath);
                Key(SDL_SCANCODE_RETURN, SDLK_RETURN);
                s.phase = 1;
                return false;
            }
            if (!std::filesystem::exists(gFile.savedPath)) return false;
            gFile.savedExists = true;
            s.phase = 0;
            return true;
        },
        // Open by press, drag and release; Escape closes its dialog.
        [](Script& s) {
            if (s.phase == 0) {
                const Point title = TitlePoint(kFileMenu), item = ItemPoint(kFileMenu, kOpen);
                Move(title);
                testsupport::PushMouse(MenusAndFilesFrame(), SDL_MOUSEBUTTONDOWN, title.h, title.v);
                Move(Point{static_cast<int16_t>(item.v - 10), item.h});
                Move(item);
                testsupport::PushMouse(MenusAndFilesFrame(), SDL_MOUSEBUTTONUP, item.h, item.v);
                Key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
                s.phase = 1;
                return false;
            }
            if (s.stepTurns() < 10) return false;
            s.phase = 0;
            return true;
        },
        // Preferences from the keyboard: F10 opens the first menu, Right goes on to File.
        [](Script& s) {
            if (s.phase == 0) {
                Key(SDL_SCANCODE_F10, SDLK_F10);
                Key(SDL_SCANCODE_RIGHT, SDLK_RIGHT);
                // Right highlights File's first item; the rest of the way down.
                for (int i = DownsTo(kFileMenu, kPreferences) - 1; i > 0; --i) Key(SDL_SCANCODE_DOWN, SDLK_DOWN);
                Key(SDL_SCANCODE_RETURN, SDLK_RETURN);
                s.phase = 1;
                return false;
            }
            if (CPreferences* d = MenusAndFilesFrontPreferences()) {   // inside the dialog's own loop
                gFile.preferencesSeen = true;
                d->DoCommand(cmdCancel);
            }
            if (!gFile.preferencesSeen || MenusAndFilesFrontPreferences() != nullptr) return false;
            s.phase = 0;
            return true;
        },
        // Quit with the mouse.
        [](Script& s) {
            if (s.phase == 0) {
                for (int32_t i = 1; i <= gDesktop->windows->GetNumItems(); ++i)
                    if (auto* d = dynamic_cast<CDocument*>(
                            static_cast<CDirector*>(static_cast<CWindow*>(gDesktop->windows->NthItem(i))->supervisor)))
                        d->dirty = false;
                Click(TitlePoint(kFileMenu));
                Click(ItemPoint(kFileMenu, QuitItem()));
                s.phase = 1;
            }
            return false;
        },
    };
    static Script* script = nullptr;
    script = new Script(steps);
    sFailedAt = -1;
    const int status = program.Run(switches, [](CKorvan2App* app) {
        sPrevious = events::SetHostEventHook(Watch);
        app->AssignIdleChore(script);
    });
    events::SetHostEventHook(nullptr);
    const int failedAt = sFailedAt;

    EXPECT_EQ(status, 0);
    EXPECT_EQ(failedAt, -1) << "the script stalled at this step";
    EXPECT_EQ(gFile.modelsAfterNew, gFile.modelsAtStart + 1) << "New Model chosen with the mouse made a model";
    EXPECT_TRUE(gFile.savedExists) << "the typed path " << gFile.savedPath << " was saved";
    EXPECT_EQ(gWatched.dialogsAtEscape, 1) << "Open chosen by press, drag and release showed its dialog";
    EXPECT_TRUE(gFile.preferencesSeen) << "Preferences chosen from the keyboard opened its dialog";

    // The shot taken at the press on New Model: the menu stood open after the click on
    // its title, drawn below the highlighted title.
    ASSERT_TRUE(gWatched.menuShot);
    ASSERT_GT(gWatched.width, 0);
    const int16_t left = gWatched.fileLeft;
    std::printf("screenshot: %s/app/FileMenuOpen.png\n", KORVAN_BUILD_DIR);
    EXPECT_EQ(ShownAt(Point{static_cast<int16_t>(GetMBarHeight() / 2), static_cast<int16_t>(left + 2)}), 0u)
        << "the File title is highlighted";
    const Point body{static_cast<int16_t>(GetMBarHeight() + kItemHeight * 3 / 2), static_cast<int16_t>(left + 4)};
    EXPECT_EQ(ShownAt(body), 0xFFFFFFu) << "the menu's white body";
    EXPECT_EQ(ShownAt(Point{body.v, static_cast<int16_t>(left - 1)}), 0u) << "its outline";
}

struct LibraryRun {
    bool sampleAtStart = false;
    bool otherOpened = false;
    bool freshOpened = false;
    bool freshFile = false;
    std::string folder;
} gLib;

TEST(MenusAndFilesOnScreen, LibrariesFromAFirstStart) {
    testsupport::WindowedProgram program("libscreen");
    if (!program.HasDisplay()) GTEST_SKIP() << "no display and no Xvfb";
    const testsupport::TempFolder& home = program.Home();
    std::filesystem::create_directories(home.Path("libs"));
    std::filesystem::copy_file(kSampleLibrary, home.Path("libs/Other.lik"));
    gLib = LibraryRun{};
    gLib.folder = home.Path("libs");
    gWatched = Watched{};

    const std::vector<Script::Step> steps = {
        [](Script& s) {
            if (s.turns() < 20) return false;
            gLib.sampleAtStart = LibraryOpen("SAMPLE.LIK");
            return true;
        },
        // Ctrl+L: the open dialog starts in the preferences' library folder; Down and
        // Return open the library listed there.
        [](Script& s) {
            if (s.phase == 0) {
                const std::string& f = gLib.folder;
                gLibPath[0] = static_cast<unsigned char>(f.size());
                std::copy(f.begin(), f.end(), gLibPath + 1);
                Key(SDL_SCANCODE_L, SDLK_l, KMOD_LCTRL);
                Key(SDL_SCANCODE_DOWN, SDLK_DOWN);
                Key(SDL_SCANCODE_RETURN, SDLK_RETURN);
                s.phase = 1;
                return false;
            }
            if (!LibraryOpen("OTHER.LIK")) return false;
            gLib.otherOpened = true;
            s.phase = 0;
            return true;
        },
        // New Library with the mouse, named by a typed path.
        [](Script& s) {
            if (s.phase == 0) {
                Click(TitlePoint(kLibraryMenu));
                Click(ItemPoint(kLibraryMenu, kNewLibrary));
                testsupport::PushText(MenusAndFilesFrame(), gLib.folder + "/Fresh.lik");
                Key(SDL_SCANCODE_RETURN, SDLK_RETURN);
                s.phase = 1;
                return false;
            }
            if (!LibraryOpen("FRESH.LIK")) return false;
            gLib.freshOpened = true;
            gLib.freshFile = std::filesystem::exists(gLib.folder + "/Fresh.lik");
            events::PostHighLevelEvent('aevt', 'quit');
            return true;
        },
    };
    static Script* script = nullptr;
    script = new Script(steps);
    sFailedAt = -1;
    const int status = program.Run(StartupSwitches{}, [](CKorvan2App* app) { app->AssignIdleChore(script); });
    const int failedAt = sFailedAt;

    EXPECT_EQ(status, 0);
    EXPECT_EQ(failedAt, -1) << "the script stalled at this step";
    EXPECT_TRUE(gLib.sampleAtStart) << "a first start opens the sample library";
    EXPECT_TRUE(gLib.otherOpened) << "Ctrl+L opened the library chosen in its dialog";
    EXPECT_TRUE(gLib.freshOpened) << "New Library made and opened a library";
    EXPECT_TRUE(gLib.freshFile) << "at the typed path";
}

}  // namespace
