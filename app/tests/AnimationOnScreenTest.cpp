// app/tests/AnimationOnScreenTest.cpp
// On the real display (SDL2 under Xvfb): a model whose block code flies a red rectangle
// from one block to the next and then shows it moved over its own block, while the other
// block shows a green oval; run with Ctrl+R as a person runs it, written to a screenshot
// and checked at pixels: both objects over their blocks, the wire between them clean.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/CKorvan2App.h"
#include "app/Program.h"
#include "app/WindowedStart.h"
#include "blockcall/GlobalsRecord.h"
#include "examples/BlockValues.h"
#include "examples/SampleProgram.h"
#include "framework/core/CChore.h"
#include "framework/windows/CWindow.h"
#include "host/display/DisplayBackend.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/files/ModelFile.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CWorkShtDoc.h"
#include "modelwindow/CWorkShtPane.h"
#include "runtime/animation/tests/AnimationTestSupport.h"
#include "testsupport/SdlInput.h"
#include "testsupport/TempPath.h"
#include "testsupport/WindowedProgram.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"

namespace {

// The guard on CURRENTSTEP flies the rectangle in one step of the run only. animationShow comes
// last, so what stays on the screen is the object at its shifted place. Hue 0 at full strength
// gives the pure red the test looks for.
const char* const kSource =
    "on simulate\r"
    "{\r"
    "    if (CURRENTSTEP == 1)\r"
    "    {\r"
    "        animationRectangle(1);\r"
    "        animationColor(1, 0, 65535, 65535, 1);\r"
    "        AnimationBlockToBlock(1, 0, 0, 1, 0, 0.0);\r"
    "        animationMoveTo(1, 20, 0, 0);\r"
    "        animationShow(1);\r"
    "    }\r"
    "}\r";
// Hue 21845 is 65535 / 3, a third of the way round the colour circle, which is green. No guard on
// the step here: the oval is drawn whenever the block simulates.
const char* const kSinkSource =
    "on simulate\r"
    "{\r"
    "    animationOval(1);\r"
    "    animationColor(1, 21845, 65535, 65535, 1);\r"
    "    animationShow(1);\r"
    "}\r";

// What the chore found, filled in while the program runs and read by the test after Run returns.
// The starting values fail the test, so a chore that gives up early cannot pass: a wireMiddle of 0
// is black, not the white expected.
struct AnimationSeen {
    bool opened = false;
    bool ran = false;
    std::string shot;
    bool shotOk = false;
    uint32_t redInside = 0, greenInside = 0, wireMiddle = 0;
    int redPixels = 0, greenPixels = 0;
} gAnimationSeen;

std::string gFolder;

// Rows follow each other by ScreenWidth() pixels, so g must be a global point on the screen. The
// mask drops the top byte, leaving red, green and blue to compare.
uint32_t AnimationPixel(Point g) { return ScreenPixels()[g.v * ScreenWidth() + g.h] & 0xFFFFFF; }
// The thresholds leave room for slightly mixed shades but not for white: 0xFFFFFF has red enough,
// yet its green of 0xFF is not below 0x40.
bool Reddish(uint32_t p) { return ((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) < 0x40 && (p & 0xFF) < 0x40; }
bool Greenish(uint32_t p) { return ((p >> 8) & 0xFF) > 0xC0 && ((p >> 16) & 0xFF) < 0x40 && (p & 0xFF) < 0x40; }

// Plays the person at the keyboard by counting idle turns: open at 20, Ctrl+R at 40, look at 90,
// quit at 100. The turns between give the event loop time to act on the step before.
class AnimationChore : public CChore {
public:
    void Perform(int32_t* maxSleep) override {
        *maxSleep = 0;
        ++turns_;
        frame_ = dynamic_cast<host::SdlDisplay*>(&host::Display());
        if (frame_ == nullptr) return;
        if (turns_ == 20) Open();
        if (turns_ == 40 && gActiveModelDoc != nullptr) {
            // Run > Run Simulation from the keyboard.
            testsupport::PushKey(*frame_, SDL_SCANCODE_R, SDLK_r, nullptr, KMOD_CTRL);
        }
        if (turns_ == 90) Shoot();
        if (turns_ == 100) Quit();
    }

private:
    // Builds two block types in a new library, joins a block of each on a worksheet, saves that as
    // a model and opens the file through the application. Each failure returns early and leaves
    // opened false.
    void Open() {
        const std::string lib = gFolder + "/Fly.lik";
        if (!animationtest::MakeAnimatedType(lib, "Src", kSource, {Rect{4, 4, 16, 16}}, {"ConOut"}).empty() ||
            !animationtest::MakeAnimatedType(lib, "Dst", kSinkSource, {Rect{4, 4, 24, 24}}, {"ConIn"}).empty() ||
            sample::OpenSampleLibrary(lib) == nullptr)
            return;
        CWorkSht* ws = new CWorkSht;
        ws->IWorkSht(nullptr, nullptr, nullptr, nullptr, nullptr);
        // A Point is vertical first, so both blocks are placed at the same height, 240 pixels
        // apart, with bare worksheet between them to look at.
        CBlock* src = sample::PlaceBlock(ws, "Src", Point{60, 60}, "src");
        CBlock* dst = sample::PlaceBlock(ws, "Dst", Point{60, 300}, "dst");
        if (src == nullptr || dst == nullptr || !sample::Connect(ws, src, 0, dst, 0)) return;
        ModelDocument doc;
        doc.doc.endTime = 3.0;
        doc.doc.numSteps = 4;
        doc.doc.animationOn = 1;
        const std::string path = gFolder + "/Fly.mok";
        WriteModelFile(path, ws, doc);
        ws->Dispose();
        gAnimationSeen.opened = static_cast<CKorvan2App*>(gApplication)->OpenModelPath(path);
    }
    // Prepare must come first: LocalToGlobal converts by the current port, which has to be the
    // worksheet pane's.
    Point Global(Point local) {
        gActiveModelDoc->pane->Prepare();
        LocalToGlobal(&local);
        return local;
    }
    void Shoot() {
        if (gActiveModelDoc == nullptr) return;
        // Looked up by name, since the blocks made in Open belonged to a worksheet disposed of
        // there; these come from the opened file.
        CBlock* src = sample::FindBlock(gActiveModelWorkSht, "src");
        CBlock* dst = sample::FindBlock(gActiveModelWorkSht, "dst");
        if (src == nullptr || dst == nullptr) return;
        gAnimationSeen.ran = globals.CURRENTSTEP >= 3;
        events::PresentScreen(true);
        gAnimationSeen.shot = testsupport::ScreenshotPath("animation-run.png");
        gAnimationSeen.shotOk = WriteScreenPNG(gAnimationSeen.shot.c_str()) == noErr;
        // The moved rectangle covers 4 to 16 down and 24 to 36 across from its block's corner, so
        // the probe at 10, 30 is its centre; 14, 14 is the centre of the oval.
        const Rect s = src->modWhere, d = dst->modWhere;
        // The red rectangle at home {4, 4, 16, 16} moved 20 to the right; the green oval {4, 4, 24, 24}.
        gAnimationSeen.redInside = AnimationPixel(Global(Point{static_cast<int16_t>(s.top + 10), static_cast<int16_t>(s.left + 30)}));
        gAnimationSeen.greenInside = AnimationPixel(Global(Point{static_cast<int16_t>(d.top + 14), static_cast<int16_t>(d.left + 14)}));
        for (int16_t v = s.top; v < s.bottom + 10; ++v)
            for (int16_t h = s.left; h < s.right + 40; ++h) gAnimationSeen.redPixels += Reddish(AnimationPixel(Global(Point{v, h})));
        for (int16_t v = d.top; v < d.bottom; ++v)
            for (int16_t h = d.left; h < d.right; ++h) gAnimationSeen.greenPixels += Greenish(AnimationPixel(Global(Point{v, h})));
        Rect from, to;
        src->GetConRect(0, &from, false);
        dst->GetConRect(0, &to, false);
        // Eight pixels above the midpoint between the two connectors: beside the wire rather than
        // on it, where remains of the flight would show instead of white.
        gAnimationSeen.wireMiddle = AnimationPixel(Global(Point{static_cast<int16_t>((from.top + to.bottom) / 2 - 8),
                                              static_cast<int16_t>((from.left + to.right) / 2)}));
    }
    void Quit() {
        if (gActiveModelDoc != nullptr) gActiveModelDoc->dirty = false;
        events::PostHighLevelEvent('aevt', 'quit');
        // Far beyond every scripted turn, so no action is played twice.
        turns_ = 1 << 30;
    }

    int turns_ = 0;
    host::SdlDisplay* frame_ = nullptr;
};

TEST(AnimationOnScreen, AFlownRectangleAndAnOvalOverTheirBlocks) {
    testsupport::WindowedProgram program("animscreen");
    if (!program.HasDisplay()) GTEST_SKIP() << "no display and no Xvfb";
    const testsupport::TempFolder& home = program.Home();
    gFolder = home.Path();
    StartupSwitches switches;
    const int status = program.Run(switches, [](CKorvan2App* app) {
        app->AssignIdleChore(new AnimationChore);
    });
    EXPECT_EQ(status, 0);
    ASSERT_TRUE(gAnimationSeen.opened);
    EXPECT_TRUE(gAnimationSeen.ran) << "Ctrl+R ran the model";
    ASSERT_TRUE(gAnimationSeen.shotOk);
    std::printf("screenshot: %s\n", gAnimationSeen.shot.c_str());
    EXPECT_EQ(gAnimationSeen.redInside, 0xFF0000u) << "the rectangle shown moved over its block";
    EXPECT_GT(gAnimationSeen.redPixels, 60);
    EXPECT_TRUE(Greenish(gAnimationSeen.greenInside)) << std::hex << gAnimationSeen.greenInside;
    EXPECT_GT(gAnimationSeen.greenPixels, 100) << "the oval over the other block";
    EXPECT_EQ(gAnimationSeen.wireMiddle, 0xFFFFFFu) << "the flight left the worksheet as it was";
}

}  // namespace
