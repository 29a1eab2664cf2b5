// The debugger on the real display (SDL2, under Xvfb when there is no display): a model of
// one Looper block compiled with debugging and a breakpoint saved in the model, the program
// started on it in its frame, and a hand on another thread that answers the library's note,
// presses Ctrl+R and clicks where the test asks, while the test watches every event.
#pragma once
#if KORVAN_HAVE_SDL
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "app/CKorvan2App.h"
#include "app/Program.h"
#include "app/WindowedStart.h"
#include "devtools/debugger/CDebugSourceDoc.h"
#include "devtools/structure/CDebugToolsGrid.h"
#include "examples/BlockValues.h"
#include "examples/SampleProgram.h"
#include "framework/core/CChore.h"
#include "framework/core/Failure.h"
#include "framework/views/CPane.h"
#include "host/display/sdl/SdlDisplay.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/CBreakPointList.h"
#include "model/blocktypes/RunFlags.h"
#include "model/files/ModelFile.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CWorkShtDoc.h"
#include "testsupport/EventTurns.h"
#include "testsupport/SdlInput.h"
#include "testsupport/TempPath.h"
#include "testsupport/XServer.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/windows/Windows.h"
#include "tools/vorlc/LibraryWriter.h"

namespace debugscreen {

// Writes Looper.mok and Looper.lik into `folder`: one Looper block of `source`, compiled
// with debugging, with a breakpoint on `breakLine` (none for 0).
inline void WriteLooperModel(const testsupport::TempFolder& folder, const std::string& source, int32_t breakLine) {
    const auto program = Program::Start(BuiltProgramFolder(KORVAN_BUILD_DIR));
    ASSERT_NE(program, nullptr);
    vorlc::BlockTypeFiles files;
    files.libraryPath = folder.Path("Looper.lik");
    files.blockName = "Looper";
    files.source = source;
    files.sourceName = "Looper.vorl";
    files.debugging = true;
    ASSERT_EQ(vorlc::CompileIntoLibrary(files), "");
    ASSERT_NE(sample::OpenSampleLibrary(files.libraryPath), nullptr);
    CWorkSht* ws = new CWorkSht;
    ws->IWorkSht(nullptr, nullptr, nullptr, nullptr, nullptr);
    CBlock* block = sample::PlaceBlock(ws, "Looper", Point{40, 60}, "Looper");
    ASSERT_NE(block, nullptr);
    ModelDocument doc;
    RunSetupValues setup;
    setup.startTime = 0.0;
    setup.endTime = 5.0;
    setup.numSteps = 6;
    setup.deltaTime = 1.0;
    setup.numSims = 1;
    sample::StoreRunSetup(setup, false, &doc.doc);   // no report file for the run to ask for
    doc.breakpoints = NewModelBreakpoints();
    if (breakLine > 0) doc.breakpoints->AppendBreakpoint(block->globalIndex, breakLine, 0);
    bool written = true;
    TRY {
        WriteModelFile(folder.Path("Looper.mok"), ws, doc);
    } CATCH {
        written = false;
        NO_PROPAGATE;
    } ENDTRY
    ws->Dispose();
    sample::CloseLibraries();
    ASSERT_TRUE(written);
}

// The X server and a home of the test's own for the program's runtime and settings files.
class OnScreen {
public:
    explicit OnScreen(const char* name) : home_(name) {
        started_ = x_.Start();
        setenv("XDG_RUNTIME_DIR", home_.Path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home_.Path() + "/config").c_str(), 1);
    }
    ~OnScreen() {
        unsetenv("XDG_RUNTIME_DIR");
        unsetenv("XDG_CONFIG_HOME");
    }
    bool Started() const { return started_; }

private:
    testsupport::XServer x_;
    testsupport::TempFolder home_;
    bool started_ = false;
};

inline host::SdlDisplay* Frame() { return dynamic_cast<host::SdlDisplay*>(&host::Display()); }

inline void PushKey(SDL_Keycode sym, SDL_Scancode code, Uint16 mod) {
    host::SdlDisplay* frame = Frame();
    if (frame == nullptr) return;
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = frame->WindowID();
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = code;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
}

inline uint32_t ScreenAt(Point p) {
    if (p.h < 0 || p.v < 0 || p.h >= ScreenWidth() || p.v >= ScreenHeight()) return 0xFFFFFFFF;
    return ScreenPixels()[p.v * ScreenWidth() + p.h] & 0xFFFFFF;
}

// The screen point of a point of a pane's frame.
inline Point Global(CPane* pane, int32_t h, int32_t v) {
    LongPt p{v, h};
    Point w{};
    pane->FrameToWind(&p, &w);
    GrafPtr saved;
    GetPort(&saved);
    MacSetPort(pane->GetMacPort());
    const Point origin = Point{pane->GetMacPort()->portRect.top, pane->GetMacPort()->portRect.left};
    SetOrigin(0, 0);
    LocalToGlobal(&w);
    SetOrigin(origin.h, origin.v);
    MacSetPort(saved);
    CView::ForceNextPrepare();
    return w;
}

inline CDebugSourceDoc* Debugger() {
    if (gActiveModelWorkSht == nullptr) return nullptr;
    CObject* d = gActiveModelWorkSht->TopWorkSht()->debuggerWindow;
    return d != nullptr && member(d, CDebugSourceDoc) ? static_cast<CDebugSourceDoc*>(d) : nullptr;
}

inline Point ButtonCentre(CDebugSourceDoc* doc, int16_t item) {
    Rect box;
    doc->itsToolsGrid->FindItemBox(item, &box);
    return Global(doc->itsToolsGrid, (box.left + box.right) / 2, (box.top + box.bottom) / 2);
}

// Where the test and the hand meet: written on the program's thread, read on the hand's.
struct Session {
    std::atomic<int> phase{0};   // the test's own steps; the program quits at the last one
    std::atomic<bool> ready{false}, done{false};
    std::atomic<int> clickH{-1}, clickV{-1}, clicks{1};
    // Where the mouse rests between clicks, (-1, -1) to keep it moving at the bottom left.
    std::atomic<int> restH{-1}, restV{-1};
    // While held, Ctrl+R waits until the test asks for it.
    std::atomic<bool> holdRun{false}, pressRun{false};

    void AskClick(Point at, int count = 1) {
        clicks = count;
        clickV = at.v;
        clickH = at.h;
    }
};
inline Session* sSession = nullptr;
inline events::HostEventHook sPreviousHook = nullptr;

// Answers the library's note, presses Ctrl+R once the model window stands, clicks where the
// program asks, and keeps events coming with mouse moves.
inline void Hand(Session* session) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    // The note that the model's library holds block types compiled with debugging is
    // answered with Return.
    for (int i = 0; !session->ready && std::chrono::steady_clock::now() < deadline; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (i % 25 == 24 && !session->ready) PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN, 0);
    }
    host::SdlDisplay* frame = Frame();
    if (frame == nullptr) return;
    bool runPressed = !session->holdRun;
    if (runPressed) PushKey(SDLK_r, SDL_SCANCODE_R, KMOD_LCTRL);
    int beat = 0;
    while (!session->done && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        if (!runPressed && session->pressRun) {
            PushKey(SDLK_r, SDL_SCANCODE_R, KMOD_LCTRL);
            runPressed = true;
        }
        const int h = session->clickH.exchange(-1), v = session->clickV;
        if (h >= 0) {
            testsupport::PushMouse(*frame, SDL_MOUSEMOTION, h, v);
            for (int k = session->clicks; k > 0; --k) {
                testsupport::PushMouse(*frame, SDL_MOUSEBUTTONDOWN, h, v);
                testsupport::PushMouse(*frame, SDL_MOUSEBUTTONUP, h, v);
            }
        } else if (const int rh = session->restH, rv = session->restV; rh >= 0) {
            testsupport::PushMouse(*frame, SDL_MOUSEMOTION, rh, rv);   // stays put: events keep coming
        } else {
            testsupport::PushMouse(*frame, SDL_MOUSEMOTION, 5 + beat++ % 2, 470);
        }
    }
}

// Quits once the test reached its last phase and the run has ended (or after long enough).
class QuitWhenDone : public CChore {
public:
    explicit QuitWhenDone(int lastPhase) : lastPhase_(lastPhase) {}
    void Perform(int32_t* maxSleep) override {
        *maxSleep = 1;
        ++turns_;
        if (turns_ == 20) sSession->ready = true;
        if ((sSession->phase == lastPhase_ && !gSimulation && turns_ > 40) || turns_ > 4000) {
            if (gActiveModelDoc != nullptr) gActiveModelDoc->dirty = false;
            sSession->done = true;
            events::PostHighLevelEvent('aevt', 'quit');
            turns_ = -1000000;
        }
    }

private:
    int lastPhase_;
    int turns_ = 0;
};

// Runs the program on `model` with `watch` seeing every event from the display, in the
// debugger's wait too, until the session reaches `lastPhase`; answers the exit status.
inline int RunDebuggerOn(const std::string& model, Session& session, events::HostEventHook watch, int lastPhase) {
    sSession = &session;
    static events::HostEventHook sWatch;
    static int sLastPhase;
    static std::thread sHand;
    sWatch = watch;
    sLastPhase = lastPhase;
    StartupSwitches switches;
    switches.documents = {model};
    int status = 1;
    // The hook of the test's own process, put back after the run. The one the watch passed
    // events on to belonged to the program, whose closing removed it: set again, it would
    // be chained to itself by the next program started in this process, and loop.
    const events::HostEventHook before = events::SetHostEventHook(nullptr);
    events::SetHostEventHook(before);
    {
        const testsupport::StoppedClock startUpClock;
        status = RunKorvanWindowed(BuiltProgramFolder(KORVAN_BUILD_DIR), switches, [](CKorvan2App* app) {
            events::ResumeRealClock();
            sPreviousHook = events::SetHostEventHook(sWatch);
            app->AssignIdleChore(new QuitWhenDone(sLastPhase));
            sHand = std::thread(Hand, sSession);
        });
    }
    session.done = true;
    if (sHand.joinable()) sHand.join();
    events::SetHostEventHook(before);
    sPreviousHook = nullptr;
    sSession = nullptr;
    return status;
}

// True while a shown window waits for its update. On a slow run the hand's moves pile up
// and arrive together, ahead of the drawing, so a count of events alone does not mean drawn.
inline bool UpdatesWait() {
    for (WindowPeek w = reinterpret_cast<WindowPeek>(FrontWindow()); w != nullptr; w = w->nextWindow)
        if (w->visible && w->updateRgn != nullptr && !EmptyRgn(w->updateRgn)) return true;
    return false;
}

// Hands the event on to the hook that was there before the test's.
inline bool PassOn(const host::HostEvent& event) { return sPreviousHook != nullptr && sPreviousHook(event); }

}  // namespace debugscreen
#endif
