// The debugger window on the real display (SDL2, under Xvfb when there is no display): a
// model whose block stops at a breakpoint saved in the model, the run started with Ctrl+R,
// a click on the window's Step button, and the window with its margin marks and its stack
// seen on the screen; the window's Stop button then ends the run.
#if KORVAN_HAVE_SDL
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "app/CKorvan2App.h"
#include "app/Program.h"
#include "app/WindowedStart.h"
#include "devtools/debugger/CDebugSourceDoc.h"
#include "devtools/debugger/CStackCrawlPane.h"
#include "devtools/structure/CDebugToolsGrid.h"
#include "devtools/structure/CScriptPane.h"
#include "examples/BlockValues.h"
#include "examples/SampleProgram.h"
#include "framework/core/CChore.h"
#include "framework/core/Failure.h"
#include "framework/windows/CWindow.h"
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
#include "tools/vorlc/LibraryWriter.h"

namespace {

const std::string kLooper =
    "real total;\r"
    "integer passes;\r"
    "\r"
    "real Sum(real x)\r"
    "{\r"
    "    integer k;\r"
    "    real s;\r"
    "    s = 0.0;\r"
    "    for (k = 0; k < 3; k++)\r"
    "    {\r"
    "        s = s + x;\r"                        // line 11: the breakpoint
    "        passes = passes + 1;\r"              // line 12
    "    }\r"
    "    return(s);\r"
    "}\r"
    "\r"
    "on initsim\r"
    "{\r"
    "    total = 0.0;\r"
    "    passes = 0;\r"
    "}\r"
    "\r"
    "on simulate\r"
    "{\r"
    "    total = total + Sum(currentTime);\r"   // line 25
    "}\r";
constexpr int32_t kBreakLine = 11, kNextLine = 12;

// The model: one Looper block compiled with debugging, with a breakpoint on line 11.
void WriteLooperModel(const testsupport::TempFolder& folder) {
    const auto program = Program::Start(BuiltProgramFolder(KORVAN_BUILD_DIR));
    ASSERT_NE(program, nullptr);
    vorlc::BlockTypeFiles files;
    files.libraryPath = folder.Path("Looper.lik");
    files.blockName = "Looper";
    files.source = kLooper;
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
    sample::StoreRunSetup(setup, true, &doc.doc);
    doc.breakpoints = NewModelBreakpoints();
    doc.breakpoints->AppendBreakpoint(block->globalIndex, kBreakLine, 0);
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

class OnScreen {
public:
    OnScreen() : home_("debugger-screen") {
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

host::SdlDisplay* Frame() { return dynamic_cast<host::SdlDisplay*>(&host::Display()); }

void PushKey(SDL_Keycode sym, SDL_Scancode code, Uint16 mod) {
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

uint32_t ScreenAt(Point p) {
    if (p.h < 0 || p.v < 0 || p.h >= ScreenWidth() || p.v >= ScreenHeight()) return 0xFFFFFFFF;
    return ScreenPixels()[p.v * ScreenWidth() + p.h] & 0xFFFFFF;
}

// The screen point of a point of a pane's frame.
Point Global(CPane* pane, int32_t h, int32_t v) {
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

// What the test saw, written on the program's thread and read by the hand's.
std::atomic<int> sPhase{0};   // 0 before the stop, 1 Step asked, 2 stepped and seen, 3 Stop asked
std::atomic<bool> sReady{false}, sDone{false};
std::atomic<int> sClickH{-1}, sClickV{-1};
int32_t sFirstLine = 0, sSecondLine = 0, sFrames = 0, sSeenAfterStep = 0;
uint32_t sDisc = 0, sStepMark = 0, sOldLineMark = 0;
int sStackInk = 0, sCodeInk = 0;
std::string sShotPath, sTitle;
events::HostEventHook sPreviousHook = nullptr;
std::thread sHand;

CDebugSourceDoc* Debugger() {
    if (gActiveModelWorkSht == nullptr) return nullptr;
    CObject* d = gActiveModelWorkSht->TopWorkSht()->debuggerWindow;
    return d != nullptr && member(d, CDebugSourceDoc) ? static_cast<CDebugSourceDoc*>(d) : nullptr;
}

Point ButtonCentre(CDebugSourceDoc* doc, int16_t item) {
    Rect box;
    doc->itsToolsGrid->FindItemBox(item, &box);
    return Global(doc->itsToolsGrid, (box.left + box.right) / 2, (box.top + box.bottom) / 2);
}

void AskClick(Point at) {
    sClickV = at.v;
    sClickH = at.h;
}

// Every event from the display passes here, in the debugger's wait too.
bool WatchTheDebugger(const host::HostEvent& event) {
    CDebugSourceDoc* doc = Debugger();

    if (doc != nullptr && doc->inStepLoop) {
        if (sPhase == 0) {
            sFirstLine = doc->stopLine;
            AskClick(ButtonCentre(doc, 2));   // Step
            sPhase = 1;
        } else if (sPhase == 1 && doc->stopLine != sFirstLine && ++sSeenAfterStep > 8) {
            // The window has been drawn by now: the screen is read as it is shown.
            events::PresentScreen(true);
            sSecondLine = doc->stopLine;
            sFrames = doc->itsStackCrawl->numItems;
            Str255 title;
            doc->window->GetTitle(title);
            sTitle.assign(reinterpret_cast<const char*>(title + 1), title[0]);
            CBreakPointMargin* margin = doc->Margin();
            auto middle = [&](int32_t line, int16_t x) {
                const Rect mark = margin->MarkRect(line);
                return Global(margin, x, mark.top + (mark.bottom - mark.top) / 2);
            };
            sDisc = ScreenAt(middle(kBreakLine, 11));
            sStepMark = ScreenAt(middle(sSecondLine, 4));
            sOldLineMark = ScreenAt(middle(kBreakLine, 4));
            LongRect crawl{};
            doc->itsStackCrawl->GetFrame(&crawl);
            for (int v = 0; v < 2 * kStackCrawlCellHeight; ++v)
                for (int h = 0; h < 200; ++h) sStackInk += ScreenAt(Global(doc->itsStackCrawl, h, v)) == 0;
            for (int v = 0; v < 3 * doc->itsCodePane->LineHeight(); ++v)
                for (int h = 0; h < 200; ++h) sCodeInk += ScreenAt(Global(doc->itsCodePane, h, v)) == 0;
            sShotPath = std::string(KORVAN_BUILD_DIR) + "/devtools/debugger/DebuggerWindowScreen.png";
            WriteScreenPNG(sShotPath.c_str());
            AskClick(ButtonCentre(doc, 5));   // Stop
            sPhase = 2;
        }
    }
    return sPreviousHook != nullptr && sPreviousHook(event);
}

// Answers the library's note, presses Ctrl+R once the model window stands, clicks where the program asks, and keeps
// events coming with mouse moves.
void Hand() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    // The note that the model's library holds block types compiled with debugging is
    // answered with Return.
    for (int i = 0; !sReady && std::chrono::steady_clock::now() < deadline; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (i % 25 == 24 && !sReady) PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN, 0);
    }
    host::SdlDisplay* frame = Frame();
    if (frame == nullptr) return;
    PushKey(SDLK_r, SDL_SCANCODE_R, KMOD_LCTRL);
    int beat = 0;
    while (!sDone && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        const int h = sClickH.exchange(-1), v = sClickV;
        if (h >= 0) {
            testsupport::PushMouse(*frame, SDL_MOUSEMOTION, h, v);
            testsupport::PushMouse(*frame, SDL_MOUSEBUTTONDOWN, h, v);
            testsupport::PushMouse(*frame, SDL_MOUSEBUTTONUP, h, v);
        } else {
            testsupport::PushMouse(*frame, SDL_MOUSEMOTION, 5 + beat++ % 2, 470);
        }
    }
}

class QuitWhenDone : public CChore {
public:
    void Perform(int32_t* maxSleep) override {
        *maxSleep = 1;
        ++turns_;
        if (turns_ == 20) sReady = true;
        if ((sPhase == 2 && !gSimulation && turns_ > 40) || turns_ > 4000) {
            if (gActiveModelDoc != nullptr) gActiveModelDoc->dirty = false;
            sDone = true;
            events::PostHighLevelEvent('aevt', 'quit');
            turns_ = -1000000;
        }
    }

private:
    int turns_ = 0;
};

TEST(DebuggerWindowOnScreen, StopsAtTheBreakpointStepsByItsButtonAndShowsMarksAndStack) {
    const testsupport::TempFolder folder("debugger");
    WriteLooperModel(folder);
    if (HasFatalFailure()) return;
    OnScreen screen;
    if (!screen.Started()) GTEST_SKIP() << "no display and no Xvfb";
    StartupSwitches switches;
    switches.documents = {folder.Path("Looper.mok")};
    const testsupport::StoppedClock startUpClock;
    const int status = RunKorvanWindowed(BuiltProgramFolder(KORVAN_BUILD_DIR), switches, [](CKorvan2App* app) {
        events::ResumeRealClock();
        sPreviousHook = events::SetHostEventHook(WatchTheDebugger);
        app->AssignIdleChore(new QuitWhenDone);
        sHand = std::thread(Hand);
    });
    sDone = true;
    if (sHand.joinable()) sHand.join();
    events::SetHostEventHook(sPreviousHook);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(sPhase, 2) << "the window did not stop and step";
    std::printf("screenshot: %s\n", sShotPath.c_str());
    EXPECT_EQ(sFirstLine, kBreakLine);
    EXPECT_EQ(sSecondLine, kNextLine) << "Step moved one statement";
    EXPECT_EQ(sFrames, 2) << "the handler and Sum";
    EXPECT_NE(sTitle.find("Looper"), std::string::npos) << sTitle;
    EXPECT_EQ(sDisc, 0xDD0806u) << "the breakpoint's red disc";
    EXPECT_EQ(sStepMark, 0x1FB714u) << "the stop's step mark";
    EXPECT_NE(sOldLineMark, 0x1FB714u) << "the mark moved with the step";
    EXPECT_GT(sStackInk, 60) << "the stack's two rows";
    EXPECT_GT(sCodeInk, 60) << "the source";
}

}  // namespace
#endif
