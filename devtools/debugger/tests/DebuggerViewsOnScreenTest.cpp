// The debugger's views on the real display (SDL2, under Xvfb when there is no display): a
// model whose block stops at a breakpoint saved in the model, the run started with Ctrl+R;
// at the stop the variables pane lists the frame, a double click on an array row opens its
// viewer, and the model's breakpoints window lists the breakpoint with its red mark.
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
#include "devtools/debugger/CBreakPointDoc.h"
#include "devtools/debugger/CDebugArrayDoc.h"
#include "devtools/debugger/CDebugSourceDoc.h"
#include "devtools/debugger/CVariablesPane.h"
#include "framework/core/CList.h"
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
#include "testsupport/SdlInput.h"
#include "testsupport/TempPath.h"
#include "testsupport/XServer.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/text/PascalStrings.h"
#include "tools/vorlc/LibraryWriter.h"

namespace {

const std::string kLooper =
    "real total;\r"
    "real hist[2][3];\r"
    "\r"
    "real Sum(real x)\r"
    "{\r"
    "    integer k;\r"
    "    real s;\r"
    "    s = 0.0;\r"
    "    for (k = 0; k < 3; k++)\r"
    "    {\r"
    "        s = s + x;\r"                        // line 11: the breakpoint
    "        hist[1][k] = s;\r"                   // line 12
    "    }\r"
    "    return(s);\r"
    "}\r"
    "\r"
    "on initsim\r"
    "{\r"
    "    total = 0.0;\r"
    "    hist[0][2] = 7.5;\r"
    "}\r"
    "\r"
    "on simulate\r"
    "{\r"
    "    total = total + Sum(currentTime);\r"   // line 25
    "}\r";
constexpr int32_t kBreakLine = 11;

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
    OnScreen() : home_("debugviews-screen") {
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
std::atomic<int> sPhase{0};   // 0 before the stop, 1 double click asked, 2 seen, 3 done
std::atomic<bool> sReady{false}, sDone{false};
std::atomic<int> sClickH{-1}, sClickV{-1}, sClicks{0};
int sSeen = 0, sVariablesInk = 0, sViewerInk = 0, sViewers = 0, sRows = 0;
uint32_t sBreakMark = 0;
std::string sShotPath, sViewerTitle, sBreakTitle;
events::HostEventHook sPreviousHook = nullptr;
std::thread sHand;

CDebugSourceDoc* Debugger() {
    if (gActiveModelWorkSht == nullptr) return nullptr;
    CObject* d = gActiveModelWorkSht->TopWorkSht()->debuggerWindow;
    return d != nullptr && member(d, CDebugSourceDoc) ? static_cast<CDebugSourceDoc*>(d) : nullptr;
}
CBreakPointDoc* BreakpointsWindow() {
    if (gActiveModelWorkSht == nullptr) return nullptr;
    CObject* d = gActiveModelWorkSht->TopWorkSht()->breakpointWindow;
    return d != nullptr && member(d, CBreakPointDoc) ? static_cast<CBreakPointDoc*>(d) : nullptr;
}

Point ButtonCentre(CDebugSourceDoc* doc, int16_t item) {
    Rect box;
    doc->itsToolsGrid->FindItemBox(item, &box);
    return Global(doc->itsToolsGrid, (box.left + box.right) / 2, (box.top + box.bottom) / 2);
}

void AskClick(Point at, int clicks) {
    sClicks = clicks;
    sClickV = at.v;
    sClickH = at.h;
}

int DarkPixels(CPane* pane, int width, int height) {
    int ink = 0;
    for (int v = 0; v < height; ++v)
        for (int h = 0; h < width; ++h) {
            const uint32_t p = ScreenAt(Global(pane, h, v));
            ink += p != 0xFFFFFFFF && (p & 0xFF) < 0x60 && (p >> 8 & 0xFF) < 0x60;
        }
    return ink;
}

// Every event from the display passes here, in the debugger's wait too.
bool WatchTheDebugger(const host::HostEvent& event) {
    CDebugSourceDoc* doc = Debugger();
    if (doc != nullptr && doc->inStepLoop) {
        if (sPhase == 0 && ++sSeen > 8) {
            // The breakpoints window stands beside the debugger window, as a user puts it.
            if (CBreakPointDoc* breakpoints = BreakpointsWindow()) {
                breakpoints->window->Move(600, 440);
                breakpoints->Select();
            }
            doc->Select();
            Str255 name;
            ToPascal("hist", name);
            const int16_t item = doc->itsVariables->GetItemFromName(name);
            Rect box{};
            doc->itsVariables->FindItemBox(item, &box);
            AskClick(Global(doc->itsVariables, 20, (box.top + box.bottom) / 2), 2);
            sPhase = 1;
            sSeen = 0;
        } else if (sPhase == 1 && doc->arrayViewers->GetNumItems() == 1 && ++sSeen == 1) {
            auto* viewer = static_cast<CDebugArrayDoc*>(doc->arrayViewers->FirstItem());
            viewer->window->Move(420, 300);   // beside the debugger, as a user puts it
        } else if (sPhase == 1 && sSeen > 0 && ++sSeen > 12) {
            events::PresentScreen(true);
            sViewers = doc->arrayViewers->GetNumItems();
            auto* viewer = static_cast<CDebugArrayDoc*>(doc->arrayViewers->FirstItem());
            Str255 title;
            viewer->window->GetTitle(title);
            sViewerTitle.assign(reinterpret_cast<const char*>(title + 1), title[0]);
            sVariablesInk = DarkPixels(doc->itsVariables, 200, 3 * kVariablesCellHeight);
            if (viewer->itsArrayPane != nullptr) sViewerInk = DarkPixels(viewer->itsArrayPane, 150, 36);
            if (CBreakPointDoc* breakpoints = BreakpointsWindow()) {
                breakpoints->window->GetTitle(title);
                sBreakTitle.assign(reinterpret_cast<const char*>(title + 1), title[0]);
                sRows = breakpoints->itsPane->rows;
                Rect mark{};
                breakpoints->itsPane->FindItemBox(1, &mark);
                sBreakMark = ScreenAt(Global(breakpoints->itsPane, (mark.left + mark.right) / 2, (mark.top + mark.bottom) / 2));
            }
            sShotPath = std::string(KORVAN_BUILD_DIR) + "/devtools/debugger/DebuggerViewsScreen.png";
            WriteScreenPNG(sShotPath.c_str());
            doc->Select();
            sPhase = 2;
        } else if (sPhase == 2 && ++sSeen > 20) {
            AskClick(ButtonCentre(doc, 5), 1);   // Stop
            sPhase = 3;
        }
    }
    return sPreviousHook != nullptr && sPreviousHook(event);
}

// Answers the library's note, presses Ctrl+R once the model window stands, clicks where the
// program asks, and keeps events coming with mouse moves.
void Hand() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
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
            for (int k = sClicks; k > 0; --k) {
                testsupport::PushMouse(*frame, SDL_MOUSEBUTTONDOWN, h, v);
                testsupport::PushMouse(*frame, SDL_MOUSEBUTTONUP, h, v);
            }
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
        if ((sPhase == 3 && !gSimulation && turns_ > 40) || turns_ > 4000) {
            if (gActiveModelDoc != nullptr) gActiveModelDoc->dirty = false;
            sDone = true;
            events::PostHighLevelEvent('aevt', 'quit');
            turns_ = -1000000;
        }
    }

private:
    int turns_ = 0;
};

TEST(DebuggerViewsOnScreen, ShowsTheVariablesAnArrayViewerAndTheBreakpointsWindow) {
    const testsupport::TempFolder folder("debugviews");
    WriteLooperModel(folder);
    if (HasFatalFailure()) return;
    OnScreen screen;
    if (!screen.Started()) GTEST_SKIP() << "no display and no Xvfb";
    StartupSwitches switches;
    switches.documents = {folder.Path("Looper.mok")};
    const int status = RunKorvanWindowed(BuiltProgramFolder(KORVAN_BUILD_DIR), switches, [](CKorvan2App* app) {
        sPreviousHook = events::SetHostEventHook(WatchTheDebugger);
        app->AssignIdleChore(new QuitWhenDone);
        sHand = std::thread(Hand);
    });
    sDone = true;
    if (sHand.joinable()) sHand.join();
    events::SetHostEventHook(sPreviousHook);
    EXPECT_EQ(status, 0);
    ASSERT_GE(sPhase, 2) << "the viewer did not open";
    std::printf("screenshot: %s\n", sShotPath.c_str());
    EXPECT_EQ(sViewers, 1) << "the double click opened one viewer";
    EXPECT_EQ(sViewerTitle.rfind("hist, ", 0), 0u) << sViewerTitle;
    EXPECT_GT(sVariablesInk, 60) << "the variables pane's first rows";
    EXPECT_GT(sViewerInk, 20) << "the viewer's titles and values";
    EXPECT_EQ(sBreakTitle.rfind("Breakpoints of ", 0), 0u) << sBreakTitle;
    EXPECT_EQ(sRows, 1);
    EXPECT_EQ(sBreakMark, 0xDD0806u) << "the breakpoint's red enable mark";
}

}  // namespace
#endif
