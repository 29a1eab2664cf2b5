// The debugger's views on the real display (SDL2, under Xvfb when there is no display): a
// model whose block stops at a breakpoint saved in the model, the run started with Ctrl+R;
// at the stop the variables pane lists the frame, a double click on an array row opens its
// viewer, and the model's breakpoints window lists the breakpoint with its red mark.
#if KORVAN_HAVE_SDL
#include <cstdio>
#include <string>

#include "devtools/debugger/CBreakPointDoc.h"
#include "devtools/debugger/CDebugArrayDoc.h"
#include "devtools/debugger/CDebugSourceDoc.h"
#include "devtools/debugger/CVariablesPane.h"
#include "devtools/debugger/tests/DebuggerOnScreen.h"
#include "framework/core/CList.h"
#include "framework/windows/CWindow.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/text/PascalStrings.h"

namespace {

const std::string kViewsLooper =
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
constexpr int32_t kViewsBreakLine = 11;

using namespace debugscreen;

// What the test saw, written on the program's thread and read by the hand's.
Session sSession;   // phase: 0 before the stop, 1 double click asked, 2 seen, 3 Stop asked
int sViewsSeen = 0, sVariablesInk = 0, sViewerInk = 0, sViewers = 0, sRows = 0;
uint32_t sBreakMark = 0;
std::string sViewsShotPath, sViewerTitle, sBreakTitle;

CBreakPointDoc* BreakpointsWindow() {
    if (gActiveModelWorkSht == nullptr) return nullptr;
    CObject* d = gActiveModelWorkSht->TopWorkSht()->breakpointWindow;
    return d != nullptr && member(d, CBreakPointDoc) ? static_cast<CBreakPointDoc*>(d) : nullptr;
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
bool WatchTheDebuggerViews(const host::HostEvent& event) {
    CDebugSourceDoc* doc = Debugger();
    if (doc != nullptr && doc->inStepLoop) {
        if (sSession.phase == 0 && ++sViewsSeen > 8) {
            // The breakpoints window stands beside the debugger window, as a user puts them.
            doc->window->Move(8, 74);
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
            sSession.AskClick(Global(doc->itsVariables, 20, (box.top + box.bottom) / 2), 2);
            sSession.phase = 1;
            sViewsSeen = 0;
        } else if (sSession.phase == 1 && doc->arrayViewers->GetNumItems() == 1 && ++sViewsSeen == 1) {
            auto* viewer = static_cast<CDebugArrayDoc*>(doc->arrayViewers->FirstItem());
            viewer->window->Move(420, 300);   // beside the debugger, as a user puts it
        } else if (sSession.phase == 1 && sViewsSeen > 0 && ++sViewsSeen > 12 &&
                   (!UpdatesWait() || sViewsSeen > 200)) {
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
            sViewsShotPath = std::string(KORVAN_BUILD_DIR) + "/devtools/debugger/DebuggerViewsScreen.png";
            WriteScreenPNG(sViewsShotPath.c_str());
            doc->Select();
            sSession.phase = 2;
        } else if (sSession.phase == 2 && ++sViewsSeen > 20) {
            sSession.AskClick(ButtonCentre(doc, 5), 1);   // Stop
            sSession.phase = 3;
        }
    }
    return PassOn(event);
}

TEST(DebuggerViewsOnScreen, ShowsTheVariablesAnArrayViewerAndTheBreakpointsWindow) {
    const testsupport::TempFolder folder("debugviews");
    WriteLooperModel(folder, kViewsLooper, kViewsBreakLine);
    if (HasFatalFailure()) return;
    OnScreen screen("debugviews-screen");
    if (!screen.Started()) GTEST_SKIP() << "no display and no Xvfb";
    const int status = RunDebuggerOn(folder.Path("Looper.mok"), sSession, WatchTheDebuggerViews, 3);
    EXPECT_EQ(status, 0);
    ASSERT_GE(sSession.phase, 2) << "the viewer did not open";
    std::printf("screenshot: %s\n", sViewsShotPath.c_str());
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
