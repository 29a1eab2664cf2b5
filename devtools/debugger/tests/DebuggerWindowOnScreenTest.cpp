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
#include "devtools/debugger/CVariablesPane.h"
#include "shell/host/SystemColors.h"
#include "shell/tips/CCpChore.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/text/PascalStrings.h"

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

// A breakpoint set by a click in the block's own debugger window, the run, two Steps and
// the local they changed.
const std::string kAdder =
    "real total;\r"
    "\r"
    "real Sum(real x)\r"
    "{\r"
    "    integer k;\r"
    "    real s;\r"
    "    s = 0.0;\r"
    "    for (k = 0; k < 3; k++)\r"
    "    {\r"
    "        s = s + x + 1.0;\r"                  // line 10: the breakpoint
    "        total = total + s;\r"                // line 11
    "    }\r"
    "    return(s);\r"
    "}\r"
    "\r"
    "on simulate\r"
    "{\r"
    "    total = Sum(currentTime);\r"
    "}\r";
constexpr int32_t kAdderBreakLine = 10;

Session sAdder;   // phase: 0 model open, 1 margin clicked, 2 run asked, 3 and 4 stepped, 5 seen
CDebugSourceDoc* sOwn = nullptr;
int32_t sAdderLines[3] = {0, 0, 0};
std::string sLocalBefore, sLocalAfter, sAdderShot;
uint32_t sAdderDisc = 0;
int sAdderWaits = 0, sLocalInk = 0;
// Releases of the mouse seen, and their count when the last Step was asked: once a later
// release has passed, its click has been taken and the step made.
int sAdderUps = 0, sUpsAtStep = 0;

// Dark pixels in the value cell of the variables pane's row named `name`, as drawn.
int ValueInk(CDebugSourceDoc* doc, const char* name) {
    Str255 p;
    ToPascal(name, p);
    const int16_t item = doc->itsVariables->GetItemFromName(p);
    if (item == 0) return 0;
    Rect box{};
    doc->itsVariables->FindItemBox(static_cast<int16_t>(item + 1), &box);
    int ink = 0;
    for (int v = box.top; v < box.bottom; ++v)
        for (int h = box.left; h < box.left + 40; ++h) ink += ScreenAt(Global(doc->itsVariables, h, v)) == 0;
    return ink;
}

std::string LocalValue(CDebugSourceDoc* doc, const char* name) {
    Str255 p;
    ToPascal(name, p);
    const int16_t item = doc->itsVariables->GetItemFromName(p);
    if (item == 0) return "?";
    int16_t kind, font, size, face;
    RGBColor colour;
    Str255 text;
    doc->itsVariables->GetStringFromItem(static_cast<int16_t>(item + 1), &kind, text, &font, &size, &face, &colour);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

bool WatchTheAdder(const host::HostEvent& event) {
    CDebugSourceDoc* doc = Debugger();
    if (event.kind == host::HostEventKind::kMouseUp) ++sAdderUps;
    if (sAdder.phase == 0 && sAdder.ready && gActiveModelWorkSht != nullptr && sOwn == nullptr) {
        // The block's own debugger window, where a person sets breakpoints before a run.
        CBlock* block = sample::FindBlock(gActiveModelWorkSht, "Looper");
        if (block != nullptr && block->OpenDebuggingWindow() && block->debugDoc != nullptr &&
            member(block->debugDoc, CDebugSourceDoc)) {
            sOwn = static_cast<CDebugSourceDoc*>(block->debugDoc);
            sOwn->window->Move(8, 80);
            sOwn->Select();
        }
    } else if (sAdder.phase == 0 && sOwn != nullptr && ++sAdderWaits > 8) {
        CBreakPointMargin* margin = sOwn->Margin();
        const Rect box = margin->ClickRect(kAdderBreakLine);
        sAdder.AskClick(Global(margin, (box.left + box.right) / 2, (box.top + box.bottom) / 2));
        sAdder.phase = 1;
        sAdderWaits = 0;
    } else if (sAdder.phase == 1 && ++sAdderWaits > 8) {
        sAdder.pressRun = true;   // Ctrl+R
        sAdder.phase = 2;
        sAdderWaits = 0;
    } else if (doc != nullptr && doc->inStepLoop && sAdder.phase >= 2 && sAdder.phase <= 4) {
        const int at = sAdder.phase - 2;
        // The line is taken once the Step asked before it has been clicked (a slow run can
        // see many events before the click arrives) and the window has been drawn.
        if (at == 0 || sAdderUps > sUpsAtStep) {
            // The hook sees the Step's release before the window acts on it: a step is
            // taken once the stop has moved (or after long enough to call it stuck).
            const bool moved = at == 0 || doc->stopLine != sAdderLines[at - 1];
            if (++sAdderWaits > 8 && (moved || sAdderWaits > 400) && (!UpdatesWait() || sAdderWaits > 200)) {
                sAdderLines[at] = doc->stopLine;
                if (at == 0) sLocalBefore = LocalValue(doc, "s");
                if (at < 2) {
                    sUpsAtStep = sAdderUps;
                    sAdder.AskClick(ButtonCentre(doc, 2));   // Step
                } else {
                    events::PresentScreen(true);
                    sLocalAfter = LocalValue(doc, "s");
                    sLocalInk = ValueInk(doc, "s");
                    CBreakPointMargin* margin = doc->Margin();
                    const Rect mark = margin->MarkRect(kAdderBreakLine);
                    sAdderDisc = ScreenAt(Global(margin, 11, mark.top + (mark.bottom - mark.top) / 2));
                    sAdderShot = std::string(KORVAN_BUILD_DIR) + "/devtools/debugger/DebuggerStepsScreen.png";
                    WriteScreenPNG(sAdderShot.c_str());
                    sAdder.AskClick(ButtonCentre(doc, 5));   // Stop
                }
                sAdder.phase = sAdder.phase + 1;
                sAdderWaits = 0;
            }
        }
    }
    return PassOn(event);
}

TEST(DebuggerWindowOnScreen, AMarginClickSetsTheBreakpointAndTwoStepsShowTheLocalTheyChanged) {
    const testsupport::TempFolder folder("debugsteps");
    WriteLooperModel(folder, kAdder, 0);
    if (HasFatalFailure()) return;
    OnScreen screen("debugsteps-screen");
    if (!screen.Started()) GTEST_SKIP() << "no display and no Xvfb";
    sAdder.holdRun = true;
    const int status = RunDebuggerOn(folder.Path("Looper.mok"), sAdder, WatchTheAdder, 5);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(sAdder.phase, 5) << "the run did not stop and step twice";
    std::printf("screenshot: %s\n", sAdderShot.c_str());
    EXPECT_EQ(sAdderLines[0], kAdderBreakLine) << "the breakpoint the click set";
    EXPECT_EQ(sAdderLines[1], kAdderBreakLine + 1);
    EXPECT_NE(sAdderLines[2], kAdderBreakLine + 1) << "the second step moved on";
    EXPECT_EQ(sLocalBefore, "0");
    EXPECT_EQ(sLocalAfter, "1") << "s = 0 + 0 + 1 at time 0";
    EXPECT_GT(sLocalInk, 5) << "the value drawn in the variables pane";
    EXPECT_EQ(sAdderDisc, 0xDD0806u) << "the breakpoint's red disc";
}

// The tool row at the stop: its buttons show their icons, and the mouse resting on the
// Continue button shows that button's tip below the mouse.
Session sTipSession;   // phase: 0 before the stop, 1 resting on Continue, 2 the tip seen (or not) and Stop asked
std::string sTipText, sTipShot;
Rect sTip{};
Point sRestAt{};
int sTipYellow = 0, sTipBlack = 0, sTipArea = 0, sContinueGreen = 0, sStopRed = 0, sStepBlack = 0;
uint32_t sRestSince = 0;
constexpr uint32_t kTipWaitTicks = 1200;   // 20 s, for a loaded machine

// Pixels of `colour` inside tool button `item` of the debugger's row, as shown.
int ButtonPixels(CDebugSourceDoc* doc, int16_t item, uint32_t colour) {
    Rect box;
    doc->itsToolsGrid->FindItemBox(item, &box);
    const Point topLeft = Global(doc->itsToolsGrid, box.left, box.top);
    int n = 0;
    for (int v = 0; v < box.bottom - box.top; ++v)
        for (int h = 0; h < box.right - box.left; ++h)
            n += ScreenAt(Point{static_cast<int16_t>(topLeft.v + v), static_cast<int16_t>(topLeft.h + h)}) == colour;
    return n;
}

bool WatchTheTip(const host::HostEvent& event) {
    CDebugSourceDoc* doc = Debugger();
    if (doc != nullptr && doc->inStepLoop) {
        if (sTipSession.phase == 0) {
            sRestAt = ButtonCentre(doc, 1);   // Continue
            sTipSession.restV = sRestAt.v;
            sTipSession.restH = sRestAt.h;
            sRestSince = TickCount();
            sTipSession.phase = 1;
        } else if (sTipSession.phase == 1) {
            const bool shown = gCpChore != nullptr && gCpChore->captionWindow != nullptr;
            if (shown || TickCount() - sRestSince > kTipWaitTicks) {
                if (shown) {
                    events::PresentScreen(true);
                    sTipText = FromPascal(gCpChore->captionText);
                    sTip = (**reinterpret_cast<WindowPeek>(gCpChore->captionWindow->GetMacPort())->contRgn).rgnBBox;
                    for (int v = sTip.top; v < sTip.bottom; ++v)
                        for (int h = sTip.left; h < sTip.right; ++h) {
                            const uint32_t c = ScreenAt(Point{static_cast<int16_t>(v), static_cast<int16_t>(h)});
                            sTipYellow += c == kToolTipColor;
                            sTipBlack += c == 0;
                            ++sTipArea;
                        }
                    sContinueGreen = ButtonPixels(doc, 1, 0x1FB714);
                    sStepBlack = ButtonPixels(doc, 2, 0);
                    sStopRed = ButtonPixels(doc, 5, 0xDD0806);
                    sTipShot = std::string(KORVAN_BUILD_DIR) + "/devtools/debugger/DebuggerToolTipScreen.png";
                    WriteScreenPNG(sTipShot.c_str());
                }
                sTipSession.restH = -1;
                sTipSession.AskClick(ButtonCentre(doc, 5));   // Stop
                sTipSession.phase = 2;
            }
        }
    }
    return PassOn(event);
}

TEST(DebuggerWindowOnScreen, TheToolRowShowsItsIconsAndTheTipOfTheButtonUnderTheMouse) {
    const testsupport::TempFolder folder("debugger-tip");
    WriteLooperModel(folder, kLooper, kBreakLine);
    if (HasFatalFailure()) return;
    OnScreen screen("debugger-tip-screen");
    if (!screen.Started()) GTEST_SKIP() << "no display and no Xvfb";
    const int status = RunDebuggerOn(folder.Path("Looper.mok"), sTipSession, WatchTheTip, 2);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(sTipSession.phase, 2) << "the window did not stop";
    ASSERT_FALSE(sTipShot.empty()) << "no tip within 20 s of the mouse resting on Continue";
    std::printf("screenshot: %s\n", sTipShot.c_str());
    EXPECT_EQ(sTipText, "Continue");
    EXPECT_EQ(sTip.left, sRestAt.h) << "the tip starts at the mouse";
    EXPECT_EQ(sTip.top, sRestAt.v + 20) << "20 pixels below it";
    EXPECT_GT(sTipYellow, sTipArea / 2) << "the tip's colour";
    EXPECT_GT(sTipBlack, 20) << "its text";
    EXPECT_GT(sContinueGreen, 20) << "Continue's green arrow";
    EXPECT_GT(sStopRed, 40) << "Stop's red square";
    EXPECT_GT(sStepBlack, 20) << "Step's black arrow and the button's face";
}

}  // namespace
#endif
