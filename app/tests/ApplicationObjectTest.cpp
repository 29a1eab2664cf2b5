// app/tests/ApplicationObjectTest.cpp
// The program's application object: quitting is refused while a model runs (error 219),
// a run started from the event loop is paused by an event and resumed by the next one
// (block code's polls serve the loop), and on the real display (Xvfb) the frame shows
// the menu bar and the model's window, where a block dragged with the mouse moves.
#include <gtest/gtest.h>

#include <fenv.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "app/CKorvan2App.h"
#include "model/libraries/CLibsHandler.h"
#include "model/run/RunStatus.h"
#include "shell/DialogFilter.h"
#include "shell/printing/CAbortDialog.h"
#include "shell/TextSettings.h"
#include "toolbox/resources/Resources.h"
#include "app/Program.h"
#include "toolbox/files/Files.h"
#include "app/WindowedStart.h"
#include "examples/SampleProgram.h"
#include "framework/core/CChore.h"
#include "framework/core/CKorvanArray.h"
#include "framework/core/UrgentChores.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CWindow.h"
#include "model/blocks/AbortPoll.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/ResolvedBlockCall.h"
#include "model/blocktypes/RunFlags.h"
#include "model/run/RunLoop.h"
#include "model/worksheet/CNetList.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CWorkShtObj.h"
#include "model/worksheet/NetRec2.h"
#include "framework/controls/CScrollPane.h"
#include "modelwindow/CWorkShtDoc.h"
#include "modelwindow/CWorkShtPane.h"
#include "modelwindow/ColorTable.h"
#include "shell/Preferences.h"
#include "host/display/sdl/SdlDisplay.h"
#include "testsupport/EventTurns.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/SdlInput.h"
#include "testsupport/TempPath.h"
#include "testsupport/XServer.h"
#include "plot/window/PlotWindowViews.h"
#include "shell/dll/DLLs.h"
#include "toolbox/dialogs/AlertLog.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/events/Events.h"
#include "toolbox/menus/Menus.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/windows/WindowFrames.h"

#include "app/tests/BuiltProgram.h"

namespace {

// A library's registered name as the DLL table takes it, length-prefixed.
std::array<unsigned char, 256> ToLibraryName(const char* name) {
    std::array<unsigned char, 256> p{};
    p[0] = static_cast<unsigned char>(std::strlen(name));
    std::memcpy(p.data() + 1, name, p[0]);
    return p;
}

class KorvanApp : public testing::Test {
protected:
    void SetUp() override {
        program_ = Program::Start(ProgramFolder());
        ASSERT_NE(program_, nullptr);
        SetPreferencesFolder(config_.Path());
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::yes);
        app_ = new CKorvan2App;
        app_->IKorvan2App(ProgramFolder(), {});
    }
    void TearDown() override { app_->Exit(); }
    testsupport::TempFolder config_{"appconfig"};
    std::unique_ptr<Program> program_;
    CKorvan2App* app_ = nullptr;
};

// A preferences file that is not one ends the start with the run-time error that says so,
// naming the file and the cause, and the file stays as it was for the user to look at.
TEST(KorvanAppStart, DamagedPreferencesEndTheStartInWordsAndStayAsTheyWere) {
    std::unique_ptr<Program> program = Program::Start(ProgramFolder());
    ASSERT_NE(program, nullptr);
    testsupport::TempFolder config{"damagedprefs"};
    const std::string file = config.Path() + "/prefs.rsr";
    std::string junk(3000, '\0');
    for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<char>((i * 7919 + 13) % 251);
    {
        std::FILE* f = std::fopen(file.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(junk.data(), 1, junk.size(), f);
        std::fclose(f);
    }
    SetPreferencesFolder(config.Path());
    testsupport::StartHeadlessDesktop(testsupport::WithMenus::yes);
    dialogs::ClearAlertLog();
    auto* app = new CKorvan2App;
    bool ended = false;
    TRY {
        app->IKorvan2App(ProgramFolder(), {});
    } CATCH {
        ended = gLastError == kSilentCancel;
        NO_PROPAGATE;
    } ENDTRY
    EXPECT_TRUE(ended) << "the program does not go on without its preferences";
    ASSERT_FALSE(dialogs::AlertLog().empty());
    std::string shown;
    for (const auto& item : dialogs::AlertLog().back().alert.items) shown += item.text + "|";
    EXPECT_NE(shown.find("preferences file could not be opened"), std::string::npos) << shown;
    EXPECT_NE(shown.find(file), std::string::npos) << shown;
    EXPECT_NE(shown.find("damaged"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("memory"), std::string::npos) << shown;
    std::FILE* f = std::fopen(file.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::string kept(4000, '\0');
    kept.resize(std::fread(kept.data(), 1, kept.size(), f));
    std::fclose(f);
    EXPECT_EQ(kept, junk);
}

TEST_F(KorvanApp, StartingEntersTheLibrariesOfTheExtensionsFolder) {
    bool flonet = false;
    for (int i = 0; i < DLLCount; ++i) flonet |= std::string(DLLs[i]) == "libflonet50.so";
    EXPECT_TRUE(flonet) << "the engine beside the program is registered before block code asks for it";
    EXPECT_EQ(DLLInstances[0], nullptr) << "and loaded only when first called";
}

// The state the start-up sets before the event loop: the folders the open dialog and the
// extensions' resources start from, the run's waiting text, and the text defaults.
TEST_F(KorvanApp, StartingSetsTheProgramWideDefaults) {
    EXPECT_EQ(gLastVRefNum, gAppVRefNum);
    EXPECT_EQ(gLastDirID, gAppDirID);
    EXPECT_NE(gAppDirID, 0);
    EXPECT_NE(gExtensionFiles, 0) << "the extensions' resource chain starts at the program's file";
    int32_t libraries = 0;
    ASSERT_EQ(DirIDForPath(BuiltProgramFolder(KORVAN_BUILD_DIR) + "/Libraries", &libraries), noErr);
    EXPECT_EQ(libsFolderDirID, libraries) << "the libraries folder beside the built program";
    EXPECT_EQ(gLibsFolderVRefNum, gAppVRefNum) << "a library opened there names its volume in a saved model";
    EXPECT_GT(gWaitStr[0], 0);
    EXPECT_EQ(gFontNum, 1);
    EXPECT_EQ(gFontSize, 9);
    EXPECT_NE(textRgn, nullptr);
    EXPECT_EQ(fegetexcept(), 0) << "floating-point exceptions are masked";
}

// A run's block calls read the memory reserve's state and the abort dialog where the
// application keeps them instead of asking at each call: what they read must be the answers.
TEST_F(KorvanApp, TheBlockCallsReadTheReserveAndTheAbortDialogAsTheApplicationAnswers) {
    BlockCallApplication& loop = TheBlockCallApplication();
    const BlockCallWords words = BlockCallWords::Now();
    const Boolean* reserve = words.reserveUsed;
    CAbortDialog* const* dialog = words.abortDialog;
    ASSERT_NE(reserve, nullptr);
    ASSERT_NE(dialog, nullptr);
    for (const bool drawnOn : {true, false}) {
        app_->memoryShort = drawnOn;
        EXPECT_EQ(loop.ReserveUsed() != 0, drawnOn);
        EXPECT_EQ(*reserve != 0, drawnOn);
    }
    for (const bool open : {true, false}) {
        abortDialog = open ? reinterpret_cast<CAbortDialog*>(app_) : nullptr;   // only its presence counts
        EXPECT_EQ(loop.AbortDialogOpen() != 0, open);
        EXPECT_EQ(*dialog != nullptr, open);
    }
}

TEST_F(KorvanApp, QuitWhileAModelRunsGivesError219) {
    ASSERT_TRUE(app_->OpenModelPath(kTank));
    const size_t alerts = dialogs::AlertLog().size();
    gSimulation = true;
    EXPECT_FALSE(app_->Quit());
    gSimulation = false;
    ASSERT_EQ(dialogs::AlertLog().size(), alerts + 1);
    const dialogs::AlertRequest& shown = dialogs::AlertLog().back().alert;
    ASSERT_GE(shown.items.size(), 2u);
    EXPECT_NE(shown.items[1].text.find("cannot quit while a simulation is running"), std::string::npos)
        << shown.items[1].text;
    EXPECT_NE(gDesktop->GetTopTCLWindow(), nullptr) << "everything stays open";
    ASSERT_GT(DLLCount, 0);
    ASSERT_NE(myLoadLibrary(ToLibraryName(DLLs[0]).data()), nullptr);
    EXPECT_TRUE(app_->Quit()) << "once the run has ended";
    EXPECT_EQ(gDesktop->GetTopTCLWindow(), nullptr);
    EXPECT_EQ(DLLInstances[0], nullptr) << "the loaded libraries are freed";
}

// Keys: 'p' pauses the run, 'r' resumes it. 'p' is typed as the run begins and 'r' only
// once the run waits in its pause (when the loop idles), so both reach the run through
// block code's polls.
class PauseKeys : public CBureaucrat {
public:
    void DoKeyDown(unsigned char c, Byte, EventRecord*) override {
        if (c == 'p') {
            gSimPause = true;
            pausedDuringRun = gSimulation;
        }
        if (c == 'r') {
            resumedWhilePaused = gSimPause;
            gSimContinue = true;
        }
    }
    void Dawdle(int32_t*) override {
        if (gSimPause && !typedR) {
            typedR = true;
            PostEvent(keyDown, 'r');
        }
    }
    bool typedR = false;
    bool pausedDuringRun = false;
    bool resumedWhilePaused = false;
};

// What the run chore saw; kept outside it, since the loop disposes of an urgent chore once
// it has performed it.
struct RunOutcome {
    bool ran = false;
    Boolean stopped = true;
};

// The run, started by the event loop.
class RunChore : public CChore {
public:
    explicit RunChore(RunOutcome* outcome) : outcome_(outcome) {}
    void Perform(int32_t*) override {
        CWorkShtDoc* d = static_cast<CWorkShtDoc*>(gDesktop->GetTopTCLWindow()->GetSupervisor());
        RunSetupValues setup = sample::RunSetupOf(d->document.doc);
        PostEvent(keyDown, 'p');
        outcome_->stopped = RunSimulation(d->worksheet, setup);
        outcome_->ran = true;
    }

private:
    RunOutcome* outcome_;
};

TEST_F(KorvanApp, ARunStartedFromTheLoopIsPausedAndResumedByEvents) {
    ASSERT_TRUE(app_->OpenModelPath(kTank));
    // Opening ran the blocks' OPENMODEL and ACTIVATEMODEL code, whose last poll holds the
    // next one back for a while: the run's first poll must be a real one.
    uint32_t ticks = 0;
    Delay(kPollTicks + 1, &ticks);
    // The plot window the run would open takes the keyboard: these keys are for the run.
    RemovePlotWindows();
    PauseKeys keys;
    keys.IBureaucrat(app_);
    gGopher = &keys;
    RunOutcome run;
    app_->AssignUrgentChore(new RunChore(&run));
    app_->Process1Event();   // performs the run, whose polls serve both keys
    ASSERT_TRUE(run.ran);
    EXPECT_FALSE(run.stopped);
    EXPECT_TRUE(keys.pausedDuringRun);
    EXPECT_TRUE(keys.resumedWhilePaused) << "the run stayed paused until the next event";
    EXPECT_FALSE(gSimPause);
    gGopher = app_;
    InstallPlotWindows();
}

// Under Xvfb: the program's own start with the sample model, shot once it has settled.
int sTurns = 0;
std::string sAppObjectShot;
bool sShotOk = false;
uint32_t sBarInk = 0, sTitleInk = 0;
uint32_t sDesk = 0, sContent = 0;
Rect sModelFrame{};
// Pixels of the worksheet in the shot: wire middles in their palette colour, the tops
// of the blocks' frames in black.
int sWires = 0, sWiresSeen = 0, sColouredWires = 0, sBlocks = 0, sBlocksSeen = 0;
// Pixels other than the worksheet's white along the middle line of each scroll bar (its
// grey track, arrows and outline), and the bars' lengths.
int sHorizBarInk = 0, sVertBarInk = 0, sHorizBarLength = 0, sVertBarLength = 0;

// Pixels that are not white on the line through the middle of the window's scroll bar
// along the bottom (horizontal) or the right edge of its content, where the scroll pane
// that fills the content keeps its bars.
int BarInk(CWindow* window, CScrollBar* bar, bool horizontal, int* length) {
    if (bar == nullptr || !bar->visible) return 0;
    LongRect frame;
    window->GetFrame(&frame);
    Rect content;
    window->FrameToGlobalR(&frame, &content);
    InsetRect(&content, 1, 1);
    const uint32_t* px = ScreenPixels();
    const int w = ScreenWidth();
    const int middle = kScrollBarThickness / 2;
    *length = horizontal ? content.right - content.left - kScrollBarThickness
                         : content.bottom - content.top - kScrollBarThickness;
    int ink = 0;
    for (int i = 0; i < *length; ++i) {
        const int h = horizontal ? content.left + i : content.right - middle;
        const int v = horizontal ? content.bottom - middle : content.top + i;
        if (h < 0 || v < 0 || h >= w || v >= ScreenHeight()) continue;
        ink += (px[v * w + h] & 0xFFFFFF) != 0xFFFFFFu;
    }
    return ink;
}

uint32_t AppObjectRgb(const RGBColor& c) { return (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | (c.blue >> 8); }

// Whether the screen has `color` within `reach` of the pane point.
bool ScreenNear(CWorkShtPane* pane, Point p, uint32_t color, int reach) {
    pane->Prepare();
    LocalToGlobal(&p);
    const uint32_t* px = ScreenPixels();
    for (int dv = -reach; dv <= reach; ++dv)
        for (int dh = -reach; dh <= reach; ++dh) {
            const int h = p.h + dh, v = p.v + dv;
            if (h >= 0 && v >= 0 && h < ScreenWidth() && v < ScreenHeight() && (px[v * ScreenWidth() + h] & 0xFFFFFF) == color)
                return true;
        }
    return false;
}

void CheckWorksheet() {
    CWorkShtDoc* doc = gActiveModelDoc;
    if (doc == nullptr || doc->pane == nullptr) return;
    CWorkSht* ws = doc->worksheet;
    Rect visible;
    LongRect aperture = doc->pane->aperture;
    doc->pane->Prepare();
    doc->pane->FrameToQDR(&aperture, &visible);
    for (int32_t n = 1; n <= ws->nets->GetNumItems(); ++n)
        if (auto* net = static_cast<CNetList*>(ws->nets->NthItem(n)))
            for (int32_t i = 1; i <= net->GetNumItems(); ++i) {
                NetRec2 w;
                net->GetNet(i, &w);
                Point a, b;
                if (!ws->GetWirePts(&w, &a, &b, false)) continue;
                const Point mid = {static_cast<int16_t>((a.v + b.v) / 2), static_cast<int16_t>((a.h + b.h) / 2)};
                if (!PtInRect(mid, &visible)) continue;
                ++sWires;
                const uint32_t colour = AppObjectRgb(gRGBColors[netattr::ColorIndex(w.attributes)]);
                sColouredWires += colour != 0;
                sWiresSeen += ScreenNear(doc->pane, mid, colour, 2);
            }
    for (int32_t i = 1; i <= ws->objects->GetNumItems(); ++i) {
        auto* o = static_cast<CWorkShtObj*>(ws->objects->NthItem(i));
        Rect f;
        o->GetModWhere(&f, false, false);
        const Point top = {static_cast<int16_t>(f.top + 1), static_cast<int16_t>((f.left + f.right) / 2)};
        if (!PtInRect(top, &visible)) continue;
        ++sBlocks;
        sBlocksSeen += ScreenNear(doc->pane, top, 0, 1);
    }
}

// The drag of a block with real mouse events: the block, where it was, the drag's
// length, and what the screen shows afterwards at the block's new and old places.
CWorkShtObj* sDragged = nullptr;
Rect sDraggedFrom{};
constexpr int16_t kDragDown = 160;
std::string sDragShot;
bool sDragShotOk = false;
int sMovedBy = 0;
bool sFrameAtNewPlace = false, sOldPlaceBlank = false;
constexpr int kDragTurn = 40;
std::thread sMouseHand;
bool sHandDone = false;

// Drags the largest block in view down through the empty part of the window.
void StartDrag() {
    CWorkShtDoc* doc = gActiveModelDoc;
    if (doc == nullptr || doc->pane == nullptr) return;
    CWorkSht* ws = doc->worksheet;
    int32_t largest = 0;
    for (int32_t i = 1; i <= ws->objects->GetNumItems(); ++i) {
        auto* o = static_cast<CWorkShtObj*>(ws->objects->NthItem(i));
        if (o == nullptr || o->objKind != kObjLibraryBlock) continue;
        // Only a block wholly in view, away from the scroll bars.
        if (o->modWhere.right > doc->pane->aperture.right - 8 || o->modWhere.bottom > doc->pane->aperture.bottom - 8)
            continue;
        const int32_t area = (o->modWhere.right - o->modWhere.left) * (o->modWhere.bottom - o->modWhere.top);
        if (area > largest) largest = area, sDragged = o;
    }
    if (sDragged == nullptr) return;
    sDraggedFrom = sDragged->modWhere;
    Point p = {static_cast<int16_t>((sDraggedFrom.top + sDraggedFrom.bottom) / 2),
               static_cast<int16_t>((sDraggedFrom.left + sDraggedFrom.right) / 2)};
    doc->pane->Prepare();
    LocalToGlobal(&p);
    host::SdlDisplay* frame = dynamic_cast<host::SdlDisplay*>(&host::Display());
    if (frame == nullptr) return;
    // At a hand's pace: the click's handling (the block's own code runs first) is over
    // before the mouse moves on.
    sMouseHand = std::thread([frame, p] {
        auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(40)); };
        testsupport::PushMouse(*frame, SDL_MOUSEMOTION, p.h, p.v);
        testsupport::PushMouse(*frame, SDL_MOUSEBUTTONDOWN, p.h, p.v);
        pause();
        for (int step = 1; step <= 8; ++step) {
            testsupport::PushMouse(*frame, SDL_MOUSEMOTION, p.h, p.v + kDragDown * step / 8);
            pause();
        }
        testsupport::PushMouse(*frame, SDL_MOUSEBUTTONUP, p.h, p.v + kDragDown);
    });
}

void CheckDrag() {
    CWorkShtDoc* doc = gActiveModelDoc;
    if (doc == nullptr || sDragged == nullptr) return;
    doc->window->Update();
    events::PresentScreen(true);
    sDragShot = std::string(KORVAN_BUILD_DIR) + "/app/ModelWindowDragged.png";
    sDragShotOk = WriteScreenPNG(sDragShot.c_str()) == noErr;
    sMovedBy = sDragged->modWhere.top - sDraggedFrom.top;
    const Rect& now = sDragged->modWhere;
    sFrameAtNewPlace = ScreenNear(doc->pane, Point{static_cast<int16_t>(now.top + 1), static_cast<int16_t>((now.left + now.right) / 2)}, 0, 1);
    // The middle of the old place, away from the connectors where wires end: blank now.
    const Point oldMiddle = {static_cast<int16_t>((sDraggedFrom.top + sDraggedFrom.bottom) / 2),
                             static_cast<int16_t>((sDraggedFrom.left + 3 * sDraggedFrom.right) / 4)};
    sOldPlaceBlank = ScreenNear(doc->pane, oldMiddle, 0xFFFFFF, 0) && !ScreenNear(doc->pane, oldMiddle, 0, 3);
    // The model stays as it is on disk: the quit asks nothing.
    doc->dirty = false;
}

class ShotChore : public CChore {
public:
    void Perform(int32_t* maxSleep) override {
        *maxSleep = 0;
        ++sTurns;
        if (sTurns > kDragTurn && sMouseHand.joinable() && !sHandDone) {
            // The drag is over once the hand has let go and the loop has seen it all.
            if (sDragged != nullptr && !sDragged->selected) return;
            sMouseHand.join();
            sHandDone = true;
            return;
        }
        if (sHandDone) {
            sHandDone = false;
            CheckDrag();
            events::PostHighLevelEvent('aevt', 'quit');
            return;
        }
        if (sTurns != kDragTurn) return;
        CWindow* top = gDesktop->GetTopTCLWindow();
        if (top == nullptr) {
            events::PostHighLevelEvent('aevt', 'quit');
            return;
        }
        events::PresentScreen(true);
        sAppObjectShot = std::string(KORVAN_BUILD_DIR) + "/app/ModelWindowScreen.png";
        sShotOk = WriteScreenPNG(sAppObjectShot.c_str()) == noErr;
        const windows::FrameParts parts = windows::PartsOf(reinterpret_cast<WindowPeek>(top->GetMacPort()));
        sModelFrame = parts.frame;
        const uint32_t* px = ScreenPixels();
        const int w = ScreenWidth();
        for (int h = 0; h < w / 2; ++h)
            for (int v = 2; v < GetMBarHeight() - 2; ++v) sBarInk += (px[v * w + h] & 0xFFFFFF) == 0;
        for (int h = parts.titleBar.left; h < parts.titleBar.right; ++h)
            for (int v = parts.titleBar.top; v < parts.titleBar.bottom; ++v) sTitleInk += (px[v * w + h] & 0xFFFFFF) == 0;
        // The desktop below the window, and the middle of the window's content.
        const int deskV = std::min<int>(parts.frame.bottom + 10, ScreenHeight() - 1);
        sDesk = px[deskV * w + (parts.frame.left + parts.frame.right) / 2] & 0xFFFFFF;
        sContent = px[((parts.frame.top + parts.frame.bottom) / 2) * w + (parts.frame.left + parts.frame.right) / 2] & 0xFFFFFF;
        CheckWorksheet();
        if (CWorkShtDoc* doc = gActiveModelDoc; doc != nullptr && doc->scrollPane != nullptr) {
            sHorizBarInk = BarInk(doc->window, doc->scrollPane->horizBar, true, &sHorizBarLength);
            sVertBarInk = BarInk(doc->window, doc->scrollPane->vertBar, false, &sVertBarLength);
        }
        StartDrag();
        if (sDragged == nullptr) events::PostHighLevelEvent('aevt', 'quit');
    }
};

TEST(KorvanOnScreen, TheFrameShowsTheMenuBarAndTheTankWorksheetInTheModelWindow) {
    testsupport::XServer x;
    if (!x.Start()) GTEST_SKIP() << "no display and no Xvfb";
    testsupport::TempFolder home("screen");
    setenv("XDG_RUNTIME_DIR", home.Path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home.Path() + "/config").c_str(), 1);
    StartupSwitches switches;
    switches.documents = {kTank};
    const testsupport::StoppedClock startUpClock;
    const int status = RunKorvanWindowed(ProgramFolder(), switches, [](CKorvan2App* app) {
        events::ResumeRealClock();
        ShotChore* chore = new ShotChore;
        app->AssignIdleChore(chore);
    });
    if (sMouseHand.joinable()) sMouseHand.join();
    unsetenv("XDG_RUNTIME_DIR");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(status, 0);
    ASSERT_TRUE(sShotOk) << "the model's window was open";
    std::printf("screenshot: %s\n", sAppObjectShot.c_str());
    EXPECT_GT(sBarInk, 50u) << "the titles of the menu bar";
    EXPECT_GT(sTitleInk, 20u) << "the model window's title bar with its name";
    EXPECT_GT(sModelFrame.top, GetMBarHeight() - 1) << "the window lies below the menu bar";
    EXPECT_NE(sContent, sDesk) << "the window's content is drawn over the desktop";
    EXPECT_NE(sContent, 0u) << "and is not black";
    EXPECT_GE(sWires, 5) << "wires of the tank lie in the window";
    EXPECT_EQ(sWiresSeen, sWires) << "each drawn in its palette colour";
    EXPECT_EQ(sColouredWires, sWires) << "a new model's wires take colour 5 of the palette, not black";
    EXPECT_GE(sBlocks, 5);
    EXPECT_EQ(sBlocksSeen, sBlocks) << "each block's frame is drawn";

    // A block dragged with the mouse on the real display.
    ASSERT_NE(sDragged, nullptr);
    ASSERT_TRUE(sDragShotOk);
    std::printf("screenshot after the drag: %s\n", sDragShot.c_str());
    EXPECT_NEAR(sMovedBy, kDragDown, 6) << "the block followed the mouse, snapped to the grid";
    EXPECT_TRUE(sFrameAtNewPlace) << "its frame is drawn at the new place";
    EXPECT_TRUE(sOldPlaceBlank) << "and the old place is blank";
    EXPECT_GT(sHorizBarLength, 100);
    EXPECT_GT(sVertBarLength, 100);
    // Each bar shows its grey track, its arrows and its outline where the worksheet would
    // otherwise be white.
    EXPECT_GT(sHorizBarInk, sHorizBarLength / 2) << "the horizontal scroll bar is on the screen";
    EXPECT_GT(sVertBarInk, sVertBarLength / 2) << "the vertical scroll bar is on the screen";
}

}  // namespace
