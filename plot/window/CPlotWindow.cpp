// plot/window/CPlotWindow.cpp
#include "plot/window/CPlotWindow.h"

#include <algorithm>

#include "framework/core/CList.h"
#include "framework/views/CPane.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/windows/Windows.h"

// Keeps a plot window within its size limits, passes each size change on to its subviews and
// repaints on white. ChangeSize counts its nesting, so that a resize started by a subview's own
// adjustment does not repaint by itself; the outermost call does it.
DEFINE_CLASS_INFO(CPlotWindow, CWindow)

void CPlotWindow::IPlotWindow(int16_t windowID, Boolean aFloating, CDesktop* anEnclosure, CDirector* aSupervisor) {
    IWindow(windowID, aFloating, anEnclosure, aSupervisor);
    resizeNesting = 0;
}

void CPlotWindow::ChangeSize(int16_t w, int16_t h) {
    // std::clamp needs a lower bound no greater than the upper one, hence the max around the upper
    // limit.
    w = std::clamp(w, sizeRect.left, std::max(sizeRect.left, sizeRect.right));
    h = std::clamp(h, sizeRect.top, std::max(sizeRect.top, sizeRect.bottom));
    const Rect port = macPort->portRect;
    const int16_t oldW = static_cast<int16_t>(port.right - port.left), oldH = static_cast<int16_t>(port.bottom - port.top);
    if (w == oldW && h == oldH) return;
    ++resizeNesting;
    SizeWindow(reinterpret_cast<WindowPtr>(macPort), w, h, true);
    if (subviews != nullptr) {
        // The change is measured from lastWidth and lastHeight, which are updated only after the
        // subviews have adjusted. A width going from 300 to 340 gives a delta of 40.
        Rect delta = {0, 0, static_cast<int16_t>(h - lastHeight), static_cast<int16_t>(w - lastWidth)};
        subviews->DoForEach1(Pane_AdjustToEnclosure, &delta);
    }
    lastWidth = w;
    lastHeight = h;
    SetLastRect();
    --resizeNesting;
    if (resizeNesting == 0) {
        ForceNextPrepare();
        CWindow::Update();
    }
}

void CPlotWindow::Update() {
    Prepare();
    BackColor(whiteColor);
    CWindow::Update();
}

// A plot is drawn on white, not on the windows' face colour.
void CPlotWindow::SetBackGroundColor() { BackColor(whiteColor); }

void CPlotWindow::checkLocation() {
    WindowPeek peek = reinterpret_cast<WindowPeek>(macPort);
    if (peek->strucRgn == nullptr) return;
    const Rect outline = (**peek->strucRgn).rgnBBox;
    if (outline.left < 0 || outline.left > 10000 || outline.top < 0 || outline.top > 10000) {
        // Point takes v first and Move takes h first, so both name the same place.
        hiddenLocation = Point{80, 40};
        Move(40, 80);
        ShowResume();
        Show();
    }
}
