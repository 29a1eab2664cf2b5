// app/tests/HStructureWindowOnScreenTest.cpp
// On the real display (SDL2 under Xvfb): the tank model's demand blocks made into a
// hierarchical block, and that block into another; an option double click on the outer
// block opens its structure window, whose worksheet pane shows the inner block and whose
// connector list names the connector; written to a screenshot.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/CKorvan2App.h"
#include "app/Program.h"
#include "app/WindowedStart.h"
#include "devtools/structure/CConnectorPane.h"
#include "examples/BlockValues.h"
#include "examples/SampleModels.h"
#include "examples/SampleProgram.h"
#include "framework/core/CChore.h"
#include "framework/controls/CScrollPane.h"
#include "framework/core/CKorvanArray.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CWindow.h"
#include "host/display/DisplayBackend.h"
#include "model/blocktypes/CVocab.h"
#include "model/hblocks/CHBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CHStructureDoc.h"
#include "modelwindow/CHWorkShtPane.h"
#include "modelwindow/CWorkShtDoc.h"
#include "modelwindow/CWorkShtPane.h"
#include "testsupport/EventTurns.h"
#include "testsupport/SdlInput.h"
#include "testsupport/TempPath.h"
#include "testsupport/WindowedProgram.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"

namespace {

const std::string kTankModel = std::string(KORVAN_BUILD_DIR) + "/examples/models/Tank.mok";
// Counted in calls of StructureChore::Perform, so editing begins only after the program has gone
// round its event loop 30 times.
constexpr int kHStructureStartTurn = 30;
// Measured with TickCount: 600 ticks are about ten seconds at the Toolbox's sixty a second.
constexpr uint32_t kHStructureWaitTicks = 600;

// What the chore finds while the program runs, kept in a global because the test looks at it only
// after the run has ended. The starting values mean that a step was not reached.
struct HStructureSeen {
    bool built = false;
    bool clicked = false;
    bool opened = false;
    bool onTop = false;
    bool shotOk = false;
    std::string shot;
    int innerBlockInk = 0;     // dark pixels where the inner block stands in the worksheet pane
    int innerBlockArea = 0;
    int connectorInk = 0;      // dark pixels of the first connector's name in the list
    int emptyInk = 0;          // dark pixels of an empty stretch of the worksheet pane
    int dividerInk = 0;        // the frame line between the help pane and the worksheet pane
    std::string firstConnector;
} gHStructureSeen;

// The pixel at column h of row v: on a screen 800 wide, h 5 and v 2 give index 1605. The mask
// drops the top byte, leaving the colour. There is no range check here; InkIn makes it before
// calling.
uint32_t HStructurePixel(int h, int v) { return ScreenPixels()[v * ScreenWidth() + h] & 0xFFFFFF; }
// Dark means that red, green and blue are each below 0x60, so 0x5F5F5F counts but a pure blue
// 0x0000FF does not.
bool HStructureDark(uint32_t c) { return ((c >> 16) & 0xFF) < 0x60 && ((c >> 8) & 0xFF) < 0x60 && (c & 0xFF) < 0x60; }

// Counts dark pixels with the right and bottom edges left out, as QuickDraw rectangles have them.
// Parts off the screen add nothing, and an empty rectangle gives 0.
int InkIn(const Rect& r) {
    int n = 0;
    for (int v = r.top; v < r.bottom; ++v)
        for (int h = r.left; h < r.right; ++h)
            if (h >= 0 && v >= 0 && h < ScreenWidth() && v < ScreenHeight()) n += HStructureDark(HStructurePixel(h, v));
    return n;
}

// A rectangle of `pane`'s frame in global coordinates.
Rect GlobalOf(CPane* pane, const Rect& r) {
    const LongRect f{r.top, r.left, r.bottom, r.right};
    Rect w{};
    pane->Prepare();
    pane->FrameToWindR(&f, &w);
    // Window coordinates to global ones through the window's own port origin.
    CView* window = pane;
    while (window != nullptr && !member(window, CWindow)) window = window->enclosure;
    // LocalToGlobal works with the current port's origin, and the pane's Prepare above set that up
    // for the pane. Without this second Prepare the window coordinates would be shifted by the
    // pane's own origin. The pane must lie inside a CWindow.
    window->Prepare();
    // A Point holds v before h, hence top before left.
    Point tl{w.top, w.left}, br{w.bottom, w.right};
    LocalToGlobal(&tl);
    LocalToGlobal(&br);
    return Rect{tl.v, tl.h, br.v, br.h};
}

// Drives the test from inside the running program, one step per idle call: turn 30 builds the
// nested blocks, turn 35 double-clicks, and from turn 36 it waits for the structure document. Once
// that has existed for ten turns it measures the screen and quits; if it does not come in time, it
// quits without measuring.
class StructureChore : public CChore {
public:
    // A sleep of 0 asks the event loop to come back at once, so the turns go on with no user
    // input.
    void Perform(int32_t* maxSleep) override {
        *maxSleep = 0;
        ++turns_;
        if (turns_ == kHStructureStartTurn) Build();
        if (turns_ == kHStructureStartTurn + 5) DoubleClickWithOption();
        // done_ stops further polling, so the quit event is posted once even if idle calls
        // continue afterwards.
        if (turns_ > kHStructureStartTurn + 5 && !done_) {
            // outer_ is still null when Build gave up; the wait below then ends the run, counting
            // from a start_ of 0.
            if (outer_ != nullptr && outer_->itsVocab != nullptr && outer_->itsVocab->itsStructureDoc != nullptr) {
                // The document can exist before its window is drawn, so ten turns pass before the
                // pixels are read.
                if (++drawnTurns_ == 10) {
                    Shoot();
                    Quit();
                }
            } else if (TickCount() - start_ > kHStructureWaitTicks) {
                Quit();
            }
        }
    }

private:
    // Each early return leaves built false, which the test reports after the run.
    void Build() {
        CWorkShtDoc* doc = gActiveModelDoc;
        if (doc == nullptr) return;
        CWorkSht* ws = doc->worksheet;
        // MakeIntoHBlock is given only a name and works on the selection, so nothing else may be
        // selected.
        ws->UnselectAll();
        for (const char* label : {sample::kDemandRate, sample::kDemandFactor, sample::kDemand})
            if (CBlock* b = sample::FindBlock(ws, label)) b->SelectWkObj(false, true);
        // A Pascal string: length byte 6, then the letters. The literal is split because D and e
        // are hex digits and would otherwise be read as part of the \x escape.
        const unsigned char demand[] = "\x06" "Demand";
        CHBlock* inner = doc->pane->MakeIntoHBlock(demand);
        if (inner == nullptr) return;
        // Only the inner block is selected now, so the second block wraps the first and gives two
        // levels.
        ws->UnselectAll();
        inner->SelectWkObj(false, true);
        const unsigned char supply[] = "\x06" "Supply";
        outer_ = doc->pane->MakeIntoHBlock(supply);
        if (outer_ == nullptr) return;
        ws->UnselectAll();
        doc->pane->Refresh();
        gHStructureSeen.built = true;
    }
    void DoubleClickWithOption() {
        auto* frame = dynamic_cast<host::SdlDisplay*>(&host::Display());
        CWorkShtDoc* doc = gActiveModelDoc;
        if (frame == nullptr || doc == nullptr || outer_ == nullptr) return;
        const Rect block = GlobalOf(doc->pane, outer_->modWhere);
        const int h = (block.left + block.right) / 2, v = (block.top + block.bottom) / 2;
        // The user holds Alt (the option key) and double-clicks the block.
        SDL_SetModState(KMOD_LALT);
        testsupport::PushMouse(*frame, SDL_MOUSEMOTION, h, v);
        // Both presses are pushed back to back at one point, so they count as a double click.
        for (int i = 0; i < 2; ++i) {
            testsupport::PushMouse(*frame, SDL_MOUSEBUTTONDOWN, h, v);
            testsupport::PushMouse(*frame, SDL_MOUSEBUTTONUP, h, v);
        }
        // The time limit runs from the click, not from the start of the program.
        start_ = TickCount();
        gHStructureSeen.clicked = true;
    }
    void Shoot() {
        // Alt was left held after the clicks were pushed, as the events are handled in later
        // turns; it is released here.
        SDL_SetModState(KMOD_NONE);
        auto* doc = dynamic_cast<CHStructureDoc*>(outer_->itsVocab->itsStructureDoc);
        if (doc == nullptr || doc->window == nullptr) return;
        gHStructureSeen.opened = true;
        gHStructureSeen.onTop = gDesktop->GetTopTCLWindow() == doc->window;
        events::PresentScreen(true);
        gHStructureSeen.shot = testsupport::ScreenshotPath("hierarchical-structure-window.png");
        gHStructureSeen.shotOk = WriteScreenPNG(gHStructureSeen.shot.c_str()) == noErr;

        // The inner hierarchical block on the pane.
        CHWorkShtPane* pane = doc->itsWorkShtPane;
        CWorkSht* inside = outer_->Inner();
        // Worksheet items are numbered from 1, so the last index is GetNumItems itself.
        for (int32_t i = 1; i <= inside->objects->GetNumItems(); ++i)
            if (auto* o = static_cast<CWorkShtObj*>(inside->objects->NthItem(i)); o != nullptr && member(o, CHBlock)) {
                const Rect r = GlobalOf(pane, o->modWhere);
                gHStructureSeen.innerBlockInk = InkIn(r);
                gHStructureSeen.innerBlockArea = (r.bottom - r.top) * (r.right - r.left);
            }
        // Far right and below the contents: nothing drawn there.
        LongRect frame{};
        pane->GetFrame(&frame);
        // A patch 40 high and 90 wide, placed from the frame's own corner. The casts are needed
        // because Rect holds 16-bit values and braces refuse narrowing.
        const Rect empty = GlobalOf(pane, Rect{static_cast<int16_t>(frame.top + 250), static_cast<int16_t>(frame.left + 250),
                                               static_cast<int16_t>(frame.top + 290), static_cast<int16_t>(frame.left + 340)});
        gHStructureSeen.emptyInk = InkIn(empty);
        // The first row of the connector list.
        CConnectorPane* list = doc->itsConnectorPane;
        gHStructureSeen.firstConnector.assign(reinterpret_cast<const char*>(list->names[1] + 1), list->names[1][0]);
        gHStructureSeen.connectorInk = InkIn(GlobalOf(list, Rect{0, 2, kConnectorRowHeight, 90}));
        // The top edge of the worksheet pane's scroll pane, just inside the window.
        CScrollPane* scroll = doc->CodeScroll();
        LongRect sf{};
        scroll->GetFrame(&sf);
        // A strip one pixel high and 200 wide, so dividerInk can be at most 200.
        const Rect top = GlobalOf(scroll, Rect{static_cast<int16_t>(sf.top), static_cast<int16_t>(sf.left + 20),
                                              static_cast<int16_t>(sf.top + 1), static_cast<int16_t>(sf.left + 220)});
        gHStructureSeen.dividerInk = InkIn(top);
    }
    void Quit() {
        done_ = true;
        // Build changed the model; clearing the mark lets the program quit as if there were
        // nothing to save.
        if (gActiveModelDoc != nullptr) gActiveModelDoc->dirty = false;
        // Posted as an event, so the program leaves through its own event loop after Perform
        // returns.
        events::PostHighLevelEvent('aevt', 'quit');
    }

    int turns_ = 0;
    int drawnTurns_ = 0;
    bool done_ = false;
    uint32_t start_ = 0;
    CHBlock* outer_ = nullptr;
};

TEST(HStructureWindowOnScreen, OptionDoubleClickShowsTheContentsOfATwoLevelBlock) {
    testsupport::WindowedProgram program("hstructscreen");
    if (!program.HasDisplay()) GTEST_SKIP() << "no display and no Xvfb";
    const testsupport::TempFolder& home = program.Home();
    // The model is edited here: a copy of the test's own.
    const std::string model = home.Path() + "/Tank.mok";
    std::filesystem::copy_file(kTankModel, model);
    StartupSwitches switches;
    switches.documents = {model};
    const int status = program.Run(switches, [](CKorvan2App* app) {
        app->AssignIdleChore(new StructureChore);
    });
    EXPECT_EQ(status, 0);
    // These assertions come first because an emptyInk of 0 is also what an unmeasured run leaves
    // behind.
    ASSERT_TRUE(gHStructureSeen.built) << "two levels of hierarchical blocks made";
    ASSERT_TRUE(gHStructureSeen.clicked);
    ASSERT_TRUE(gHStructureSeen.opened) << "the option double click opened the structure window";
    ASSERT_TRUE(gHStructureSeen.shotOk);
    std::printf("screenshot: %s\n", gHStructureSeen.shot.c_str());
    EXPECT_TRUE(gHStructureSeen.onTop);
    std::printf("ink: block %d of %d, empty %d, connector %d, divider %d\n", gHStructureSeen.innerBlockInk, gHStructureSeen.innerBlockArea,
                gHStructureSeen.emptyInk, gHStructureSeen.connectorInk, gHStructureSeen.dividerInk);
    EXPECT_GT(gHStructureSeen.innerBlockArea, 0);
    // At least a twentieth must be dark: a block of 32 by 32 has 1024 pixels and needs more than
    // 51.
    EXPECT_GT(gHStructureSeen.innerBlockInk, gHStructureSeen.innerBlockArea / 20) << "the inner block's icon is drawn";
    EXPECT_EQ(gHStructureSeen.emptyInk, 0) << "nothing where the contents are not";
    EXPECT_EQ(gHStructureSeen.firstConnector, "Con1Out");
    EXPECT_GT(gHStructureSeen.connectorInk, 15) << "the connector's name in the list";
    // More than 150 of the strip's 200 pixels, so a few stray dark pixels cannot pass for the
    // line.
    EXPECT_GT(gHStructureSeen.dividerInk, 150) << "the frame line above the worksheet pane";
}

}  // namespace
