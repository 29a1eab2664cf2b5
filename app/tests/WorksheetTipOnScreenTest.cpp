// app/tests/WorksheetTipOnScreenTest.cpp
// On the real display (SDL2 under Xvfb): the mouse rests over a block of the tank model's
// worksheet and the block's tip appears 20 pixels below it, black text on the pale-yellow
// tip colour inside a one-pixel frame; written to a screenshot.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/CKorvan2App.h"
#include "app/Program.h"
#include "app/WindowedStart.h"
#include "examples/SampleProgram.h"
#include "framework/core/CChore.h"
#include "framework/core/AppHooks.h"
#include "framework/core/CKorvanArray.h"
#include "framework/windows/CWindow.h"
#include "host/display/DisplayBackend.h"
#include "model/blocks/CBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CWorkShtDoc.h"
#include "modelwindow/CWorkShtPane.h"
#include "shell/host/SystemColors.h"
#include "shell/tips/CCpChore.h"
#include "testsupport/EventTurns.h"
#include "testsupport/SdlInput.h"
#include "testsupport/TempPath.h"
#include "testsupport/WindowedProgram.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"

#include "app/tests/BuiltProgram.h"

namespace {

// Turns are counted by TipChore::Perform, one for each call, so the pointing waits until the
// program has idled 30 times.
constexpr int kWorksheetTipStartTurn = 30;
constexpr int kLastTurn = 1 << 30;
// Ticks run at 60 a second, which makes this ten seconds. The test for it is strict: with a start
// at tick 1000, tick 1600 still waits and tick 1601 gives up.
constexpr uint32_t kWorksheetTipWaitTicks = 600;   // for the tip, from the pointing

// Filled by TipChore while the program runs and read by the test once Run has returned, so the
// checks don't depend on the windows still being there.
struct WorksheetTipSeen {
    bool pointed = false;
    bool shown = false;
    bool shotOk = false;
    std::string shot;
    std::string caption;
    Point mouse{};
    Rect tip{};            // global content of the caption window
    int paleYellow = 0;    // tip-coloured pixels inside
    int black = 0;         // text pixels inside
    int area = 0;
    int frameBlack = 0;    // the frame line above the tip
} gWorksheetTipSeen;

// The mask drops the top byte, leaving a value that compares directly with kToolTipColor or with 0
// for black. Nothing is checked here: h and v must lie on the screen.
uint32_t WorksheetTipPixel(int h, int v) { return ScreenPixels()[v * ScreenWidth() + h] & 0xFFFFFF; }

// Works as a small state machine on the turn count: it points once, then looks for the caption
// window on each later turn, and ends the run by either the tip or the timeout.
class TipChore : public CChore {
public:
    void Perform(int32_t* maxSleep) override {
        *maxSleep = 0;
        ++turns_;
        if (turns_ == kWorksheetTipStartTurn) {
            Point();
            // The clock starts even when Point found nothing to point at, so the timeout still
            // ends the run and the test then reports that pointed is false.
            start_ = TickCount();
        }
        // The tip is looked for before the time is checked, so one that comes up on a late turn
        // still counts.
        if (turns_ > kWorksheetTipStartTurn && gCpChore != nullptr && gCpChore->captionWindow != nullptr) {
            Shoot();
            Quit();
        } else if (turns_ > kWorksheetTipStartTurn && TickCount() - start_ > kWorksheetTipWaitTicks) {
            // A -1 means there is no tip chore at all; a text of 0 means the chore is there but
            // its caption is empty, since byte 0 holds the length.
            std::fprintf(stderr, "no tip within 10 s: background %d rests %d wanted %d text %d\n", gInBackground,
                         gCpChore ? gCpChore->restCount : -1, gCpChore ? gCpChore->wanted : -1,
                         gCpChore ? gCpChore->captionText[0] : -1);
            Quit();
        }
    }

private:
    void Point() {
        CWorkShtDoc* doc = gActiveModelDoc;
        auto* frame = dynamic_cast<host::SdlDisplay*>(&host::Display());
        if (doc == nullptr || doc->pane == nullptr || frame == nullptr) return;
        CBlock* block = nullptr;
        // Items are numbered from 1, and the loop stops at the first library block.
        for (int32_t i = 1; i <= doc->worksheet->objects->GetNumItems() && block == nullptr; ++i) {
            CObject* o = doc->worksheet->objects->NthItem(i);
            if (member(o, CBlock) && static_cast<CWorkShtObj*>(o)->objKind == kObjLibraryBlock)
                block = static_cast<CBlock*>(o);
        }
        if (block == nullptr) return;
        const Rect& f = block->modWhere;
        // Inside this class Point names the method, so the type needs its leading colons. The
        // vertical part comes first: a block with top 40, bottom 72, left 100 and right 140 gives
        // v 56, h 120.
        const ::Point wind = testsupport::WorksheetToScreen(
            doc, ::Point{static_cast<int16_t>((f.top + f.bottom) / 2), static_cast<int16_t>((f.left + f.right) / 2)});
        gWorksheetTipSeen.mouse = wind;
        testsupport::PushMouse(*frame, SDL_MOUSEMOTION, wind.h, wind.v);
        gWorksheetTipSeen.pointed = true;
    }
    void Shoot() {
        gWorksheetTipSeen.shown = true;
        gWorksheetTipSeen.caption.assign(reinterpret_cast<const char*>(gCpChore->captionText + 1), gCpChore->captionText[0]);
        CWindow* w = gCpChore->captionWindow;
        // The content region leaves the window's frame out, which is why the frame line is looked
        // for one row above this box.
        gWorksheetTipSeen.tip = (**reinterpret_cast<WindowPeek>(w->GetMacPort())->contRgn).rgnBBox;
        events::PresentScreen(true);
        gWorksheetTipSeen.shot = std::string(KORVAN_BUILD_DIR) + "/app/WorksheetTipScreen.png";
        gWorksheetTipSeen.shotOk = WriteScreenPNG(gWorksheetTipSeen.shot.c_str()) == noErr;
        const Rect& r = gWorksheetTipSeen.tip;
        for (int v = r.top; v < r.bottom; ++v)
            for (int h = r.left; h < r.right; ++h) {
                // Pixels off the screen are left out of area too, so the share of tip colour is
                // taken over what could be read.
                if (h < 0 || v < 0 || h >= ScreenWidth() || v >= ScreenHeight()) continue;
                const uint32_t c = WorksheetTipPixel(h, v);
                gWorksheetTipSeen.paleYellow += c == kToolTipColor;
                gWorksheetTipSeen.black += c == 0;
                ++gWorksheetTipSeen.area;
            }
        // A tip 120 pixels wide must give 120 here. With its top at row 0 there is no row above to
        // read and the count stays 0.
        for (int h = r.left; h < r.right; ++h)
            if (r.top >= 1 && h < ScreenWidth()) gWorksheetTipSeen.frameBlack += WorksheetTipPixel(h, r.top - 1) == 0;
    }
    void Quit() {
        // With the document marked clean, quitting doesn't stop to ask about saving it.
        if (gActiveModelDoc != nullptr) gActiveModelDoc->dirty = false;
        events::PostHighLevelEvent('aevt', 'quit');
        turns_ = kLastTurn + 1000;   // once
    }

    int turns_ = 0;
    uint32_t start_ = 0;
};

TEST(WorksheetTipOnScreen, ATipAppearsBelowTheMouseOverABlock) {
    testsupport::WindowedProgram program("tipscreen");
    if (!program.HasDisplay()) GTEST_SKIP() << "no display and no Xvfb";
    StartupSwitches switches;
    switches.documents = {kTank};
    const int status = program.Run(switches, [](CKorvan2App* app) {
        app->AssignIdleChore(new TipChore);
    });
    EXPECT_EQ(status, 0);
    // These stop the test at the first step that failed, before the checks below read a caption
    // and box that were never filled.
    ASSERT_TRUE(gWorksheetTipSeen.pointed) << "the mouse was put over a block";
    ASSERT_TRUE(gWorksheetTipSeen.shown) << "the tip appeared";
    ASSERT_TRUE(gWorksheetTipSeen.shotOk);
    std::printf("screenshot: %s, tip \"%s\"\n", gWorksheetTipSeen.shot.c_str(), gWorksheetTipSeen.caption.c_str());
    EXPECT_NE(gWorksheetTipSeen.caption.find("]   "), std::string::npos) << gWorksheetTipSeen.caption;
    EXPECT_EQ(gWorksheetTipSeen.tip.left, gWorksheetTipSeen.mouse.h);
    EXPECT_EQ(gWorksheetTipSeen.tip.top, gWorksheetTipSeen.mouse.v + 20);
    EXPECT_GT(gWorksheetTipSeen.paleYellow, gWorksheetTipSeen.area / 2) << "the tip colour fills the caption";
    EXPECT_GT(gWorksheetTipSeen.black, 20) << "the text is drawn in black";
    EXPECT_EQ(gWorksheetTipSeen.frameBlack, gWorksheetTipSeen.tip.right - gWorksheetTipSeen.tip.left) << "a one-pixel frame";
}

}  // namespace
