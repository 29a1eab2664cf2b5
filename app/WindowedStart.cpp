// app/WindowedStart.cpp
#include "app/WindowedStart.h"

#include <SDL.h>

#include <csignal>
#include <cstdio>
#include <unistd.h>
#include <memory>

#include "app/CKorvan2App.h"
#include "app/AboutBox.h"
#include "app/Program.h"
#include "framework/core/Failure.h"
#include "host/display/sdl/SdlDisplay.h"
#if KORVAN_HAVE_X11_CLIPBOARD
#include "host/clipboard/x11/XClipboard.h"
#endif
#include "shell/FramePlacement.h"
#include "shell/Preferences.h"
#include "toolbox/appleevents/AESingleInstance.h"
#include "toolbox/appleevents/AppleEvents.h"
#include "toolbox/dialogs/WindowAlertPresenter.h"
#include "toolbox/events/Events.h"
#include "toolbox/memory/Arena.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"

namespace {

constexpr int kFallbackWidth = 1024, kFallbackHeight = 768;
// The smallest frame that still shows the menu bar and a window.
constexpr int kMinFrameWidth = 320, kMinFrameHeight = 240;

host::SdlDisplay* sFrame = nullptr;
std::string sIniPath;

SDL_Window* FrameWindow() { return sFrame != nullptr ? SDL_GetWindowFromID(sFrame->WindowID()) : nullptr; }

// The desktop's usable rectangle: where a frame with no stored placement goes.
FrameBounds DefaultFrameRect() {
    FrameBounds r{0, 0, kFallbackWidth, kFallbackHeight};
    SDL_Rect usable;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0)
        r = FrameBounds{usable.x, usable.y, usable.x + usable.w, usable.y + usable.h};
    return r;
}

// Another start handed its command line over: the frame comes forward, out of the
// task bar if it was there.
void RaiseFrame() {
    SDL_Window* w = FrameWindow();
    if (w == nullptr) return;
    if (SDL_GetWindowFlags(w) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(w);
    SDL_RaiseWindow(w);
}

// Exit_Windows: the frame's placement goes back to the INI file.
void WriteFrameAtExit() {
    SDL_Window* w = FrameWindow();
    if (w == nullptr || sIniPath.empty()) return;
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(w, &x, &y);
    SDL_GetWindowSize(w, &width, &height);
    const bool maximized = (SDL_GetWindowFlags(w) & SDL_WINDOW_MAXIMIZED) != 0;
    WriteFramePlacement(sIniPath, FrameBounds{x, y, x + width, y + height}, maximized);
}

}  // namespace

bool DisplayCanBeOpened(std::string* why) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        *why = SDL_GetError();
        return false;
    }
    // Without a desktop's display SDL may take the console's (or none) and open a window
    // nobody sees: only a window system's display counts.
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver != nullptr ? driver : "";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (name == "x11" || name == "wayland") return true;
    *why = "no window system answers there";
    return false;
}

std::string ProgramVersion(const std::string& programFolder) {
    const int16_t saved = CurResFile();
    const int16_t ref = OpenResFileAtPath(programFolder + "/Korvan.RSR", fsRdPerm);
    if (ref == -1) return {};
    std::string version;
    if (Handle h = Get1Resource('vers', 1)) {
        // Version numbers (4 bytes), region (2), then the short version string.
        const unsigned char* p = reinterpret_cast<const unsigned char*>(*h);
        if (GetHandleSize(h) > 6 && 7 + p[6] <= GetHandleSize(h)) version.assign(reinterpret_cast<const char*>(p + 7), p[6]);
    }
    CloseResFile(ref);
    if (saved != 0) UseResFile(saved);
    return version;
}

namespace {

volatile std::sig_atomic_t sTerminationAsked = 0;

// The first signal asks the program to quit through its event loop (SDL's own handler
// would do only that, leaving code under way to run on); a second one ends it at once.
void OnTerminationSignal(int signal) {
    if (sTerminationAsked != 0) _exit(128 + signal);
    sTerminationAsked = 1;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

void EndOnTerminationSignals() {
    struct sigaction action = {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaction(s, &action, nullptr);
}

}  // namespace

bool TerminationAsked() { return sTerminationAsked != 0; }

int RunKorvanWindowed(const std::string& programFolder, const StartupSwitches& switches,
                      void (*onReady)(CKorvan2App* app)) {
    // Starts find each other through a socket in this folder: one that another user owns,
    // or that others may enter, could put someone else's program between them. It is
    // refused, and the program does not start beside a program it cannot see.
    const std::string instanceFolder = AEInstanceFolder();
    if (AEPrepareInstanceFolder(instanceFolder, geteuid()) == permErr) {
        std::fprintf(stderr,
                     "Korvan: the folder %s, through which starts of the program find each other, is not this "
                     "user's own with mode 0700 (another user may have made it): the program does not start. "
                     "Remove the folder, or set XDG_RUNTIME_DIR to a private folder.\n",
                     instanceFolder.c_str());
        return 1;
    }
    switch (AEHandOffToRunningInstance(switches.documents, false)) {
    case AEHandOffResult::handedOff:
        std::printf("Korvan: the program already running for this user took the command line\n");
        return 0;
    case AEHandOffResult::refused:
        std::fprintf(stderr, "Korvan: the program already running refused the command line\n");
        return 1;
    case AEHandOffResult::noInstance:
        break;
    }

    std::unique_ptr<Program> program = Program::Start(programFolder);
    if (program == nullptr) return 1;
    SetPreferencesFolder(UserConfigurationFolder());
    sIniPath = UserConfigurationFolder() + "/" + kIniFileName;

    // Video opened here stays open for the whole run (closing it between the desktop's
    // measure and the frame leaves the frame's event wait returning at once on a busy
    // machine) and is closed when the run is over, so that a later start in the same
    // process (another X server) connects afresh.
    struct CloseVideoAfterRun {
        bool wasOpen = SDL_WasInit(SDL_INIT_VIDEO) != 0;
        ~CloseVideoAfterRun() {
            if (!wasOpen && SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
    } closeVideo;
    const FrameBounds byDefault = DefaultFrameRect();
    const FramePlacement placement = ReadFramePlacement(sIniPath, byDefault);
    const int width = std::max(placement.rect.right - placement.rect.left, kMinFrameWidth);
    const int height = std::max(placement.rect.bottom - placement.rect.top, kMinFrameHeight);
    host::SdlDisplay frame;
    if (!frame.Open(width, height, "Korvan")) {
        std::fprintf(stderr, "Korvan: cannot open the window (%s)\n", frame.Error().c_str());
        return 1;
    }
    sFrame = &frame;
    EndOnTerminationSignals();
    if (placement.useStored) SDL_SetWindowPosition(FrameWindow(), placement.rect.left, placement.rect.top);
    if (switches.embedding)
        SDL_MinimizeWindow(FrameWindow());
    else if (placement.maximized)
        SDL_MaximizeWindow(FrameWindow());
    host::SetDisplay(&frame);
#if KORVAN_HAVE_X11_CLIPBOARD
    // Pictures and the program's own formats need more than the frame's text clipboard.
    const std::unique_ptr<host::XClipboard> clipboard = host::XClipboard::Open();
    if (clipboard != nullptr) host::SetClipboard(clipboard.get());
#endif
    SetScreenSize(static_cast<int16_t>(width), static_cast<int16_t>(height));
    // Alerts and questions are shown in the frame and wait for the user's answer.
    dialogs::WindowAlertPresenter alerts;
    dialogs::AlertPresenter* const previousAlerts = dialogs::SetAlertPresenter(&alerts);

    gOLELaunch = switches.embedding;
    CKorvan2App* app = new CKorvan2App;
    app->exitHook = WriteFrameAtExit;
    bool started = false;
    TRY {
        app->IKorvan2App(programFolder, switches.documents);
        started = true;
    } CATCH {
        NO_PROPAGATE;
    } ENDTRY
    int status = 1;
    if (started) {
        AESetBringToFrontProc(RaiseFrame);
        if (AEStartListening() != noErr) std::fprintf(stderr, "Korvan: other starts cannot reach this one\n");
        AEPostStartupEvents(switches.documents, false);
        if (onReady != nullptr) onReady(app);
        std::printf("Korvan: ready\n");
        std::fflush(stdout);
        app->Run();
        status = 0;
    }
    app->Exit();
    AEStopListening();
    AESetBringToFrontProc(nullptr);
    dialogs::SetAlertPresenter(previousAlerts);
#if KORVAN_HAVE_X11_CLIPBOARD
    if (clipboard != nullptr) host::SetClipboard(nullptr);
#endif
    host::SetDisplay(nullptr);
    sFrame = nullptr;
    frame.Close();
    return status;
}
