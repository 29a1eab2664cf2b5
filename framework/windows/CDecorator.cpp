// framework/windows/CDecorator.cpp
#include "framework/windows/CDecorator.h"

#include "framework/core/CList.h"
#include "framework/views/CView.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CWindow.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/windows/Windows.h"

// Computes global positions and sizes for windows and applies them through the window's own Move
// and ChangeSize. IDecorator has to run first: it sets the menu bar height, from which the sizes
// and the stagger start are derived. Each staggered window uses the stored position and then
// advances it for the next one, while centring works from the window's measured structure and
// leaves the stagger alone.
DEFINE_CLASS_INFO(CDecorator, CObject)

CDecorator* gDecorator = nullptr;
int32_t gMenuBarHeight = 0;

namespace {

constexpr int32_t kStandardMenuBarHeight = 45;
constexpr int16_t kStaggerLeft = 8;
constexpr int16_t kStaggerBelowBar = 26;
constexpr int16_t kRunLength = 5;

void StartRun(CDecorator* d) {
    d->staggerIndex = 1;
    d->staggerH = kStaggerLeft;
    // With a bar height of 45 a run starts at (8, 71) and goes on to (16, 87), (24, 103), (32,
    // 119) and (40, 135).
    d->staggerV = static_cast<int16_t>(gMenuBarHeight + kStaggerBelowBar);
}

}  // namespace

void CDecorator::IDecorator() {
    gMenuBarHeight = kStandardMenuBarHeight;
    const Rect& screen = qd.screenBits.bounds;
    windowCount = 0;
    newWindowWidth = static_cast<int16_t>(screen.right - screen.left - 48);
    newWindowHeight = static_cast<int16_t>(screen.bottom - screen.top - gMenuBarHeight - 98);
    StartRun(this);
}

void CDecorator::PlaceNewWindow(CWindow* theWindow) {
    StaggerWindow(theWindow);
    theWindow->ChangeSize(newWindowWidth, newWindowHeight);
}

void CDecorator::StaggerWindow(CWindow* theWindow) {
    // With fewer than three windows listed, the run starts over, so the position does not drift as
    // single windows are opened and closed.
    if (gDesktop != nullptr && gDesktop->windows->GetNumItems() < 3) StartRun(this);
    theWindow->Move(staggerH, staggerV);
    ++windowCount;
    if (staggerIndex == kRunLength) {
        StartRun(this);
    } else {
        ++staggerIndex;
        staggerH = static_cast<int16_t>(staggerH + 8);
        staggerV = static_cast<int16_t>(staggerV + 16);
    }
}

void CDecorator::CenterWindow(CWindow* theWindow) {
    WindowPtr macWindow = reinterpret_cast<WindowPtr>(theWindow->GetMacPort());
    WindowPeek peek = reinterpret_cast<WindowPeek>(macWindow);
    const int16_t kind = static_cast<int16_t>(theWindow->procID);
    const int divisor = (theWindow->IsModal() || (kind >= dBoxProc && kind <= movableDBoxProc)) ? 3 : 2;

    if (!peek->visible) {
        // Hidden windows have no regions to measure until shown once, off the screen.
        theWindow->MoveOffScreen();
        ShowHide(macWindow, true);
        ShowHide(macWindow, false);
    }
    const Rect r = (**peek->strucRgn).rgnBBox;

    GrafPtr saved;
    GetPort(&saved);
    MacSetPort(macWindow);
    Point origin = {macWindow->portRect.top, macWindow->portRect.left};
    LocalToGlobal(&origin);
    MacSetPort(saved);

    const Rect& s = qd.screenBits.bounds;
    const int m = gMenuBarHeight;
    // Move places the content, but the structure is what gets centred, so the content's offset
    // within it is added. On a screen 1024 wide, a structure of 402 with a 1-pixel border gives
    // 311 + 1 = 312.
    const int h = s.left + ((s.right - s.left) - (r.right - r.left)) / 2 + (origin.h - r.left);
    const int v = s.top + m + ((s.bottom - s.top) - m - (r.bottom - r.top)) / divisor + (origin.v - r.top);
    theWindow->Move(static_cast<int16_t>(h), static_cast<int16_t>(v));
    CView::ForceNextPrepare();
}

int16_t CDecorator::GetWCount() { return windowCount; }
