// framework/windows/CDragDesktop.cpp
#include "framework/windows/CDragDesktop.h"

#include "framework/core/CList.h"
#include "framework/core/ToolboxUtils.h"
#include "framework/windows/CWindow.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/windows/Windows.h"

// Tries a content click as a drag before it becomes an ordinary click. DispatchClick hands it to
// HandleDragablePane, which finds the pane with InDragableView and runs the drag through the
// installed DragPanes; on false the click goes on to ContentClick. theSource and theDestination
// are shared with the drop target, which fills in theDestination when a pane takes the drop.
DEFINE_CLASS_INFO(CDragDesktop, CDesktop)

Boolean gMyDrag = false;
CView* theSource = nullptr;
CView* theDestination = nullptr;

namespace {

DragPanes sNoDragPanes;
DragPanes* sDragPanes = &sNoDragPanes;

constexpr int16_t kStartsDrags = 1;
constexpr int16_t kTakesDrops = 2;

}  // namespace

DragPanes& TheDragPanes() { return *sDragPanes; }
// Only the address is kept, so `panes` has to live until ResetDragPanes or another SetDragPanes.
void SetDragPanes(DragPanes& panes) { sDragPanes = &panes; }
void ResetDragPanes() { sDragPanes = &sNoDragPanes; }

CView* CDragDesktop::InDragableView(CView* theView, Point windowPt, Boolean forStart) {
    const int16_t wanted = forStart ? kStartsDrags : kTakesDrops;
    CView* sub = theView->FindSubview(windowPt);
    if (sub != nullptr && !TheDragPanes().IsConnectorPane(theView)) return InDragableView(sub, windowPt, forStart);
    // Only the innermost view reached is tested, so a plain view inside a draggable pane gives
    // none. With forStart, a pane whose flags are 2 fails (2 & 1 is 0) and one with 3 passes.
    return (TheDragPanes().DragFlags(theView) & wanted) != 0 ? theView : nullptr;
}

CView* CDragDesktop::MouseIsInDragPane(DragReference theDrag, WindowPtr theWindow, Rect* paneRect) {
    Point mouse, pinned;
    if (GetDragMouse(theDrag, &mouse, &pinned) != noErr) return nullptr;
    RgnHandle content = reinterpret_cast<WindowPeek>(theWindow)->contRgn;
    CWindow* window = CWindow::FromMacWindow(theWindow);
    if (window == nullptr || !PtInRgn(mouse, content)) return nullptr;
    // Turns global into window coordinates: with the content's corner at v 50, h 30, a mouse at v
    // 120, h 100 becomes v 70, h 70.
    const Point local{static_cast<int16_t>(mouse.v - (**content).rgnBBox.top),
                      static_cast<int16_t>(mouse.h - (**content).rgnBBox.left)};
    CView* pane = InDragableView(window, local, false);
    if (pane != nullptr) TheDragPanes().PaneRect(pane, paneRect);
    return pane;
}

Boolean CDragDesktop::HandleDragablePane(CWindow* theWindow, EventRecord* macEvent) {
    const Point global = macEvent->where;
    // Prepare comes before GlobalToLocal, which converts by the current port.
    theWindow->Prepare();
    Point local = global;
    GlobalToLocal(&local);
    if (theWindow->subviews == nullptr || theWindow->subviews->IsEmpty()) return false;
    CView* pane = InDragableView(theWindow, local, true);
    if (pane == nullptr) return false;
    if (!TheDragPanes().ReadyToDrag(pane, local) || !WaitMouseMoved(global)) return false;
    // A drag of ours is under way until RunDrag returns, or fails (a drop past a text's
    // limit): drops from other programs afterwards are theirs again.
    class OurDrag {
    public:
        OurDrag() { gMyDrag = true; }
        ~OurDrag() { gMyDrag = false; }
    } ourDrag;
    // A drag that nobody takes leaves the panes of the last drop as they were, so that its
    // undo still knows them.
    CView* const lastSource = theSource;
    CView* const lastDestination = theDestination;
    theSource = pane;
    // Cleared before the drag, so that a value afterwards means a pane took the drop.
    theDestination = nullptr;
    const bool dragged = TheDragPanes().RunDrag(pane, KeyIsDown(kVKOption));
    if (theDestination == nullptr) {
        theSource = lastSource;
        theDestination = lastDestination;
    }
    return dragged;
}

void CDragDesktop::DispatchClick(EventRecord* macEvent) {
    gMenuID = 0;
    gMenuItem = 0;
    int16_t part;
    WindowPtr macWindow;
    CWindow* window;
    if (!FindClick(macEvent, &part, &macWindow, &window)) return;
    if (part == inContent && window != nullptr) {
        if (!HandleDragablePane(window, macEvent)) ContentClick(window, macEvent);
        return;
    }
    DispatchPart(part, macWindow, window, macEvent, &gMenuID, &gMenuItem);
}
