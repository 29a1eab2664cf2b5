// The debugger window on the real display (SDL2, under Xvfb when there is no display): a
// model whose block stops at a breakpoint saved in the model, the run started with Ctrl+R,
// a click on the window's Step button, and the window with its margin marks and its stack
// seen on the screen; the window's Stop button then ends the run.
#if KORVAN_HAVE_SDL
#include <cstdio>
#include <string>

#include "devtools/debugger/CDebugSourceDoc.h"
#include "devtools/debugger/CStackCrawlPane.h"
#include "devtools/debugger/tests/DebuggerOnScreen.h"
#include "devtools/structure/CScriptPane.h"
#include "framework/windows/CWindow.h"
#include "toolbox/events/EventSources.h"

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

using namespace debugscreen;

// What the test saw, written on the program's thread and read by the hand's.
Session sSeen;   // phase: 0 before the stop, 1 Step asked, 2 stepped and seen
int32_t sFirstLine = 0, sSecondLine = 0, sFrames = 0, sSeenAfterStep = 0;
uint32_t sDisc = 0, sStepMark = 0, sOldLineMark = 0;
int sStackInk = 0, sCodeInk = 0;
std::string sShotPath, sTitle;

// Every event from the display passes here, in the debugger's wait too.
bool WatchTheDebugger(const host::HostEvent& event) {
    CDebugSourceDoc* doc = Debugger();

    if (doc != nullptr && doc->inStepLoop) {
        if (sSeen.phase == 0) {
            sFirstLine = doc->stopLine;
            sSeen.AskClick(ButtonCentre(doc, 2));   // Step
            sSeen.phase = 1;
        } else if (sSeen.phase == 1 && doc->stopLine != sFirstLine && ++sSeenAfterStep > 8) {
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
            sSeen.AskClick(ButtonCentre(doc, 5));   // Stop
            sSeen.phase = 2;
        }
    }
    return PassOn(event);
}

TEST(DebuggerWindowOnScreen, StopsAtTheBreakpointStepsByItsButtonAndShowsMarksAndStack) {
    const testsupport::TempFolder folder("debugger");
    WriteLooperModel(folder, kLooper, kBreakLine);
    if (HasFatalFailure()) return;
    OnScreen screen("debugger-screen");
    if (!screen.Started()) GTEST_SKIP() << "no display and no Xvfb";
    const int status = RunDebuggerOn(folder.Path("Looper.mok"), sSeen, WatchTheDebugger, 2);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(sSeen.phase, 2) << "the window did not stop and step";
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
