// framework/windows/CDesktop.cpp
#include "framework/windows/CDesktop.h"

#include "framework/core/AppHooks.h"
#include "framework/core/CList.h"
#include "framework/core/LongCoords.h"
#include "framework/core/ToolboxUtils.h"
#include "framework/menus/CBartender.h"
#include "framework/views/ShellForViews.h"
#include "framework/windows/CDecorator.h"
#include "framework/windows/CDirector.h"
#include "framework/windows/CWindow.h"
#include "framework/windows/ShellForWindows.h"
#include "toolbox/menus/Menus.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/sound/Sound.h"
#include "toolbox/windows/Windows.h"

// Keeps the framework's window list, ordered front to back, in step with the Window Manager's
// order, and routes mouse events to windows, menus or the desktop itself. topWindow is the window
// that counts as active; selecting, showing and hiding move it and pass activation along. Modal
// windows stay at the head of the list, and while one is on top, clicks elsewhere are refused
// except in the menu bar. A click goes from DispatchClick through FindClick and DispatchPart, and
// those in window content go on through ContentClick. The screen bounds come from the gray region
// and limit both hits and dragging.
DEFINE_CLASS_INFO(CDesktop, CView)

CDesktop* gDesktop = nullptr;
int16_t gMenuID = 0;
int16_t gMenuItem = 0;

namespace {

void Beep() { SysBeep(1); }

// The list runs front to back, so the first visible entry is the frontmost one.
CWindow* FirstVisible(CList* list) { return static_cast<CWindow*>(list->FirstSuccess(Window_IsVisible)); }

}  // namespace

void CDesktop::IDesktop(CBureaucrat* aSupervisor) {
    IView(nullptr, aSupervisor);
    GrafPtr port;
    GetWMgrPort(&port);
    macPort = port;
    ResetDesktopSize();
    visible = active = wantsClicks = true;
    windows = new CList;
    windows->IList();
    topWindow = nullptr;
}

void CDesktop::Dispose() {
    if (windows != nullptr) {
        CList* list = windows;
        // Cleared before the windows are disposed: RemoveWind takes a window off the list only
        // while this field is set, so entries do not vanish while DisposeAll runs through them.
        windows = nullptr;
        list->DisposeAll();
    }
    // The port is the Window Manager's: nothing to release.
    macPort = nullptr;
    CView::Dispose();
}

void CDesktop::ResetDesktopSize() {
    // The desktop is the screen below the menu bar. Its port stays as the Window Manager
    // keeps it, the whole screen in global coordinates: the menus draw through the same
    // port, and limiting it to the desktop would hide the bar.
    bounds = (**GetGrayRgn()).rgnBBox;
    ForceNextPrepare();
}

void CDesktop::AddWind(CWindow* theWindow) { windows->Add(theWindow); }

void CDesktop::RemoveWind(CWindow* theWindow) {
    // Hidden while still listed, so that HideWind can choose the next top window and pass
    // activation to it.
    if (theWindow->IsVisible()) HideWind(theWindow);
    if (windows != nullptr) windows->Remove(theWindow);
    // Covers a top window that was already invisible and so skipped HideWind; the pointer must not
    // outlive its place in the list.
    if (topWindow == theWindow) topWindow = nullptr;
}

CWindow* CDesktop::GetTopTCLWindow() { return topWindow; }
void CDesktop::GetBounds(Rect* theBounds) { *theBounds = bounds; }
void CDesktop::GetAperture(LongRect* theAperture) { QDToLongRect(&bounds, theAperture); }
Boolean CDesktop::Contains(Point thePoint) { return MacPtInRect(thePoint, &bounds); }
Boolean CDesktop::ReallyVisible() { return visible; }

Boolean CDesktop::HitSamePart(Point a, Point b) {
    const int dh = a.h - b.h, dv = a.v - b.v;
    // Points up to 4 pixels apart in both directions count as the same spot; at 5 they do not.
    return (dh < 0 ? -dh : dh) < 5 && (dv < 0 ? -dv : dv) < 5;
}

void CDesktop::DoMouseUp(EventRecord*) {}

void CDesktop::Prepare() {
    CView::Prepare();
    MacSetPort(macPort);
}

void CDesktop::Show() {
    if (visible) return;
    // Set before the windows are shown, while Hide clears it only after hiding them, so in both
    // cases the windows change while the desktop counts as visible.
    visible = true;
    windows->DoForEach(Window_Show);
}

void CDesktop::Hide() {
    if (!visible) return;
    windows->DoForEach(Window_Hide);
    visible = false;
    // The gopher receives menu commands, so a hidden desktop hands that role to its supervisor.
    if (gGopher == this && supervisor != nullptr) supervisor->BecomeGopher(true);
}

void CDesktop::Activate() {
    if (active) return;
    active = true;
    // The top window is activated only if the desktop was able to become the gopher.
    if (BecomeGopher(true) && topWindow != nullptr) topWindow->Activate();
}

void CDesktop::Deactivate() {
    if (!active) return;
    active = false;
    if (topWindow != nullptr) topWindow->Deactivate();
    if (gGopher == this && supervisor != nullptr) supervisor->BecomeGopher(true);
}

void CDesktop::UpdateWindows() {
    const int32_t n = windows->GetNumItems();
    for (int32_t i = 1; i <= n; ++i) {
        CWindow* w = static_cast<CWindow*>(windows->NthItem(i));
        WindowPeek peek = reinterpret_cast<WindowPeek>(w->GetMacPort());
        if (peek->updateRgn != nullptr && !EmptyRgn(peek->updateRgn)) w->Update();
    }
}

// Walks the modal windows at the head of the list and stops at the first other window. With a
// hidden modal, a shown modal and then a document, it returns the second and sets anyVisible. It
// returns null when the list does not start with a modal window.
CWindow* CDesktop::GetLastModal(Boolean* anyVisible) {
    *anyVisible = false;
    CWindow* last = nullptr;
    const int32_t n = windows->GetNumItems();
    for (int32_t i = 1; i <= n; ++i) {
        CWindow* w = static_cast<CWindow*>(windows->NthItem(i));
        if (!w->IsModal()) break;
        last = w;
        if (w->IsVisible()) *anyVisible = true;
    }
    return last;
}

// --- Selection ---------------------------------------------------------------------------------------

void CDesktop::SelectWind(CWindow* theWindow) {
    WindowPtr macWindow = reinterpret_cast<WindowPtr>(theWindow->GetMacPort());
    // The top window needs no change of order, but a system window may lie over it, and that one
    // is then selected instead.
    if (theWindow == topWindow) {
        if (IsSystemWindow(FrontWindow())) SelectWindow(FrontWindow());
        return;
    }
    Boolean modalShown = false;
    CWindow* lastModal = GetLastModal(&modalShown);
    // An ordinary window may not pass a modal one, so it goes directly behind the last of them,
    // both on screen and in the list. The two orders have to change together, since later choices
    // of the top window read the list.
    if (lastModal != nullptr && !theWindow->IsModal()) {
        SendBehind(macWindow, reinterpret_cast<WindowPtr>(lastModal->GetMacPort()));
        if (!reinterpret_cast<WindowPeek>(macWindow)->visible) MacShowWindow(macWindow);
        windows->Remove(theWindow);
        windows->InsertAfter(theWindow, lastModal);
        // A visible modal window keeps the activation, so topWindow stays as it is. If all the
        // modal windows are hidden, the window goes on to become the top one.
        if (modalShown) return;
    } else {
        if (!reinterpret_cast<WindowPeek>(macWindow)->visible || gInBackground) {
            BringToFront(macWindow);
            MacShowWindow(macWindow);
        } else {
            SelectWindow(macWindow);
        }
        windows->BringFront(theWindow);
    }
    // The old top window is deactivated while topWindow still points to it, and its director is
    // marked inactive before the new one takes over.
    if (topWindow != nullptr) {
        topWindow->Deactivate();
        if (CDirector* d = static_cast<CDirector*>(topWindow->GetSupervisor())) d->active = false;
    }
    topWindow = theWindow;
    // In the background only the director is activated; the window itself is not.
    if (gInBackground) {
        if (CDirector* d = static_cast<CDirector*>(theWindow->GetSupervisor())) d->Activate();
    } else {
        theWindow->Activate();
    }
}

void CDesktop::ShowWind(CWindow* theWindow) {
    ShowHide(reinterpret_cast<WindowPtr>(theWindow->GetMacPort()), true);
    CWindow* previous = topWindow;
    // Showing a window does not reorder the list, so it becomes the top one only if no visible
    // window precedes it. Otherwise nothing is activated here.
    topWindow = FirstVisible(windows);
    if (topWindow == theWindow) {
        if (previous != nullptr && previous != theWindow) previous->Deactivate();
        theWindow->Activate();
    }
}

void CDesktop::HideWind(CWindow* theWindow) {
    ShowHide(reinterpret_cast<WindowPtr>(theWindow->GetMacPort()), false);
    theWindow->Deactivate();
    // Hiding a window that was not on top leaves the activation where it was.
    if (theWindow != topWindow) return;
    topWindow = FirstVisible(windows);
    WindowPtr front = FrontWindow();
    // When a system window is now in front, it gets the activation. The next framework window is
    // only recorded as top, with its director marked active, and its Activate is not called.
    if (IsSystemWindow(front)) {
        SelectWindow(front);
        LMSetCurActivate(front);
        if (topWindow != nullptr)
            if (CDirector* d = static_cast<CDirector*>(topWindow->GetSupervisor())) d->active = true;
    } else if (topWindow != nullptr) {
        topWindow->Activate();
    }
}

void CDesktop::DragWind(CWindow* theWindow, EventRecord* macEvent) {
    if (theWindow != topWindow && (macEvent->modifiers & cmdKey) == 0) SelectWind(theWindow);
    Rect limit = bounds;
    // The inset keeps the mouse 4 pixels inside the desktop during the drag, so part of the window
    // stays within reach.
    InsetRect(&limit, 4, 4);
    DragWindow(reinterpret_cast<WindowPtr>(theWindow->GetMacPort()), macEvent->where, &limit);
}

// --- Clicks ---------------------------------------------------------------------------------------------

bool CDesktop::FindClick(EventRecord* macEvent, int16_t* part, WindowPtr* macWindow, CWindow** window) {
    *part = MacFindWindow(macEvent->where, macWindow);
    *window = CWindow::FromMacWindow(*macWindow);
    // With a modal window on top, a click on another window or on the desk beeps and goes no
    // further. The menu bar is let through.
    if (topWindow != nullptr && *window != topWindow && topWindow->IsModal() && *part != inMenuBar) {
        Beep();
        return false;
    }
    return true;
}

void CDesktop::DispatchPart(int16_t part, WindowPtr macWindow, CWindow* window, EventRecord* macEvent,
                            int16_t* menuID, int16_t* menuItem) {
    switch (part) {
    case inDesk:
        if (topWindow != nullptr && topWindow->IsModal()) {
            Beep();
            return;
        }
        CountClicks(this, macEvent);
        DoClick(macEvent->where, static_cast<int16_t>(macEvent->modifiers), static_cast<int32_t>(macEvent->when));
        break;
    case inMenuBar: {
        // Menus are brought up to date before MenuSelect shows them, since it tracks the mouse and
        // returns only after the button is released.
        gBartender->UpdateAllMenus();
        const int32_t choice = MenuSelect(macEvent->where);
        // The high word is the menu and the low word the item: 0x00810003 means menu 129, item 3.
        // A menu of 0 means that nothing was chosen.
        const int16_t id = static_cast<int16_t>(choice >> 16), item = static_cast<int16_t>(choice & 0xFFFF);
        if (id != 0) {
            // Testing menuID alone covers both pointers, so a caller has to pass both or neither.
            if (menuID != nullptr) {
                *menuID = id;
                *menuItem = item;
            }
            gGopher->DoCommand(gBartender->FindCmdNumber(id, item));
            // MenuSelect leaves the chosen title highlighted; this clears it once the command is
            // done.
            HiliteMenu(0);
        }
        break;
    }
    case inSysWindow:
        break;
    case inContent:
        if (window != nullptr) ContentClick(window, macEvent);
        break;
    case inDrag:
        if (window != nullptr) {
            // Cleared so that dragging a window behind selects it first.
            macEvent->modifiers = static_cast<EventModifiers>(macEvent->modifiers & ~cmdKey);
            window->Drag(macEvent);
        }
        break;
    case inGrow:
        if (window != nullptr) window->Resize(macEvent);
        break;
    case inGoAway:
        // Tracking lasts until the button is released, and the window closes only if that happens
        // inside the box.
        if (window != nullptr && TrackGoAway(macWindow, macEvent->where)) window->Close();
        break;
    case inZoomIn:
    case inZoomOut:
        if (window != nullptr && TrackBox(macWindow, macEvent->where, part)) window->Zoom(part);
        break;
    default:
        break;
    }
}

void CDesktop::ContentClick(CWindow* window, EventRecord* macEvent) {
    if (!window->IsActive() ||
        (window->IsFloating() && reinterpret_cast<WindowPtr>(window->GetMacPort()) != FrontWindow())) {
        // The frame activates the window under the click even where its Select only shows
        // it, unless it holds the activation back (clicks in the Tools window, but on its
        // open and save buttons).
        const bool activates = TheShellForWindows().PassesActivation(window);
        window->Select();
        if (activates && window != topWindow) SelectWind(window);
        if (!window->WantsActClick() && !window->IsFloating()) {   // the click only brought it forward
            if (window->supervisor != nullptr && member(window->supervisor, CDirector)) {
                Point local = macEvent->where;
                // Prepare makes the window's port current, and GlobalToLocal converts into the
                // coordinates of the current port.
                window->Prepare();
                GlobalToLocal(&local);
                static_cast<CDirector*>(window->supervisor)->ClickBroughtForward(local);
            }
            return;
        }
        window->Activate();
    }
    // A window that takes no clicks lets them fall to the desktop, with the point still in global
    // coordinates.
    if (!window->GetWantsClicks()) {
        CountClicks(this, macEvent);
        DoClick(macEvent->where, static_cast<int16_t>(macEvent->modifiers), static_cast<int32_t>(macEvent->when));
        return;
    }
    // Pending redraws are done first, so the click is handled against up-to-date contents.
    UpdateWindows();
    window->DispatchClick(macEvent);
}

void CDesktop::DispatchClick(EventRecord* macEvent) {
    int16_t part;
    WindowPtr macWindow;
    CWindow* window;
    if (!FindClick(macEvent, &part, &macWindow, &window)) return;
    // The menu choice is not wanted here, hence the two nulls; the command is still carried out.
    DispatchPart(part, macWindow, window, macEvent, nullptr, nullptr);
}

// --- Cursor ------------------------------------------------------------------------------------------------

void CDesktop::DispatchCursor(Point where, RgnHandle mouseRgn) {
    if (gInBackground) return;
    // Starts empty on each pass, so a help view left from the previous position does not linger;
    // the result is kept at the end as the last one.
    CView::cCurrHelpView = nullptr;
    WindowPtr macWindow = nullptr;
    const int16_t part = MacFindWindow(where, &macWindow);
    if (part == inContent || part == inGrow) {
        CWindow* window = CWindow::FromMacWindow(macWindow);
        // Only an active window sets its own cursor; over any other, the desktop's arrow is shown.
        if (window != nullptr && window->IsActive())
            window->DispatchCursor(where, mouseRgn);
        else
            AdjustCursor(where, mouseRgn);
    } else if (part == inMenuBar) {
        if (gPanning != 0) {
            TheShellForViews().ShowPanCursor(gPanning);
            return;
        }
        TheShellForViews().SetCursor(&qd.arrow);
        // The arrow holds over the bar itself. The desktop begins below the bar, so a region
        // measured from the desktop's top would leave the mouse outside it, and every wait
        // for input would end at once with a mouse-moved event: the idle loop would spin.
        const int16_t barTop = qd.screenBits.bounds.top;
        SetRectRgn(mouseRgn, bounds.left, barTop, bounds.right, static_cast<int16_t>(barTop + GetMBarHeight()));
    } else {
        AdjustCursor(where, mouseRgn);
    }
    CView::cLastHelpView = CView::cCurrHelpView;
}

void CDesktop::AdjustCursor(Point, RgnHandle mouseRgn) {
    if (gPanning != 0) {
        TheShellForViews().ShowPanCursor(gPanning);
        return;
    }
    TheShellForViews().SetCursor(&qd.arrow);
    // The arrow holds over the whole desktop except the top window's content. Moving into that
    // content leaves the region, so the cursor is worked out again there.
    CopyRgn(GetGrayRgn(), mouseRgn);
    if (topWindow != nullptr)
        DiffRgn(mouseRgn, reinterpret_cast<WindowPeek>(topWindow->GetMacPort())->contRgn, mouseRgn);
}
