// framework/windows/CFWDesktop.cpp
#include "framework/windows/CFWDesktop.h"

#include "framework/core/AppHooks.h"
#include "framework/core/CList.h"
#include "framework/core/ToolboxUtils.h"
#include "framework/windows/CDirector.h"
#include "framework/windows/CWindow.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/windows/Windows.h"

// Keeps two layers of windows, the floating ones in `floats` and the ordinary ones in `windows`,
// and matches changes of order in the lists with the same moves of the Toolbox windows. topFloat
// is the front visible float, found again by CalcTopFloat when floats are shown, hidden or
// removed; topWindow is the ordinary window that is activated with the desktop. SelectWind moves a
// window forward within its layer, keeps non-modal windows behind modal ones and passes activation
// on. IFWDesktop has to run before windows are added, since it makes `floats`.
DEFINE_CLASS_INFO(CFWDesktop, CDragDesktop)

namespace {

// A window record begins with its port, so the port's address also serves as the window pointer
// and the record pointer.
WindowPtr MacOf(CWindow* w) { return reinterpret_cast<WindowPtr>(w->GetMacPort()); }
WindowPeek PeekOf(CWindow* w) { return reinterpret_cast<WindowPeek>(w->GetMacPort()); }

void SetDirectorActive(CWindow* w, Boolean on) {
    if (CDirector* d = static_cast<CDirector*>(w->GetSupervisor())) d->active = on;
}

bool HoldsMacWindow(CList* list, WindowPtr macWindow) {
    if (list == nullptr || macWindow == nullptr) return false;
    for (int32_t i = 1; i <= list->GetNumItems(); ++i)
        if (MacOf(static_cast<CWindow*>(list->NthItem(i))) == macWindow) return true;
    return false;
}

}  // namespace

void CFWDesktop::IFWDesktop(CBureaucrat* aSupervisor) {
    IDesktop(aSupervisor);
    floats = new CList;
    floats->IList();
    topFloat = nullptr;
}

void CFWDesktop::Dispose() {
    if (floats != nullptr) {
        CList* list = floats;
        // Cleared before the windows are disposed, so a window that calls RemoveWind on its way
        // out does not change the list being emptied.
        floats = nullptr;
        list->DisposeAll();
    }
    CDragDesktop::Dispose();
}

void CFWDesktop::AddWind(CWindow* theWindow) {
    if (theWindow->IsFloating())
        floats->Prepend(theWindow);
    else
        CDesktop::AddWind(theWindow);
}

void CFWDesktop::RemoveWind(CWindow* theWindow) {
    // Hiding comes first, while the window is still listed, so that HideWind can pass the top
    // place on to another float.
    if (theWindow->IsVisible()) HideWind(theWindow);
    if (theWindow->IsFloating()) {
        if (floats != nullptr) floats->Remove(theWindow);
        if (topFloat == theWindow) CalcTopFloat();
    } else {
        if (windows != nullptr) windows->Remove(theWindow);
        if (topWindow == theWindow) topWindow = nullptr;
    }
}

void CFWDesktop::CalcTopFloat() {
    topFloat = floats != nullptr ? static_cast<CWindow*>(floats->FirstSuccess(Window_IsVisible)) : nullptr;
}

void CFWDesktop::Show() {
    if (visible) return;
    visible = true;
    floats->DoForEach(Window_Show);
    windows->DoForEach(Window_Show);
}

void CFWDesktop::Hide() {
    if (!visible) return;
    visible = false;
    windows->DoForEach(Window_Hide);
    floats->DoForEach(Window_Hide);
}

void CFWDesktop::Activate() {
    if (active) return;
    active = true;
    floats->DoForEach([](CObject* w) { static_cast<CWindow*>(w)->Activate(); });
    if (topWindow != nullptr) topWindow->Activate();
}

void CFWDesktop::Deactivate() {
    if (!active) return;
    active = false;
    floats->DoForEach([](CObject* w) { static_cast<CWindow*>(w)->Deactivate(); });
    if (topWindow != nullptr) topWindow->Deactivate();
}

void CFWDesktop::SelectWind(CWindow* theWindow) {
    const bool systemInFront = IsSystemWindow(FrontWindow());
    if ((theWindow == topWindow || theWindow == topFloat) && !systemInFront) return;

    if (systemInFront) {
        // Desk accessories at the front go behind the program's windows.
        CWindow* last = static_cast<CWindow*>(windows->LastItem());
        WindowPtr behind = last != nullptr ? MacOf(last) : nullptr;
        // Each accessory goes behind the one moved before it, so they keep their order: with A in
        // front of B, A goes behind the last program window and B behind A.
        while (IsSystemWindow(FrontWindow())) {
            WindowPtr front = FrontWindow();
            SendBehind(front, behind);
            behind = front;
        }
    }

    Boolean modalShown = false;
    if (theWindow->IsFloating()) {
        if (theWindow != topFloat) {
            CWindow* lastModal = GetLastModal(&modalShown);
            if (lastModal == nullptr)
                BringToFront(MacOf(theWindow));
            else
                SendBehind(MacOf(theWindow), MacOf(lastModal));
            floats->BringFront(theWindow);
            theWindow->Show();
            ShowHide(MacOf(theWindow), true);
            topFloat = theWindow;
            // Drops the deactivate event the Toolbox may still owe, so the ordinary window stays
            // active when a float comes forward.
            LMSetCurDeactive(nullptr);
        }
    } else if (theWindow != topWindow) {
        const bool isModal = theWindow->IsModal();
        CWindow* lastModal = GetLastModal(&modalShown);
        CWindow* lastFloat = static_cast<CWindow*>(floats->LastItem());
        // A non-modal window may come no further forward than just behind the last modal one. It
        // is taken out of the list before it is inserted again, so it is never listed twice.
        if (lastModal != nullptr && !isModal) {
            BringBehind(MacOf(theWindow), MacOf(lastModal));
            windows->Remove(theWindow);
            windows->InsertAfter(theWindow, lastModal);
        } else {
            // Placed behind the last float, the window stays below the whole floating layer; a
            // modal window goes in front of the floats as well.
            if (lastFloat != nullptr && !isModal)
                BringBehind(MacOf(theWindow), MacOf(lastFloat));
            else
                BringToFront(MacOf(theWindow));
            windows->BringFront(theWindow);
        }
        theWindow->ShowOrHide(true);
        // While a modal window is shown, a non-modal one is only reordered and made visible, and
        // topWindow and the activation stay as they were. If the modal windows are all hidden, it
        // does become the top window.
        if (!(modalShown && !isModal)) {
            CWindow* previous = topWindow;
            topWindow = theWindow;
            if (systemInFront) {
                if (previous != nullptr) {
                    HiliteWindow(MacOf(previous), false);
                    SetDirectorActive(previous, false);
                }
                SetDirectorActive(theWindow, true);
            } else {
                if (previous != nullptr) previous->Deactivate();
                // In the background only the director is activated. CDirector::Activate then sets
                // reactivateOnResume, and the window itself is activated when the program resumes.
                if (gInBackground) {
                    if (CDirector* d = static_cast<CDirector*>(theWindow->GetSupervisor())) d->Activate();
                } else {
                    theWindow->Activate();
                }
            }
        }
    }
    // The desktop has activated its own windows itself: the toolbox's activate event for one
    // of them would come twice. One owed to a window outside the desktop (a dialog the program
    // runs by itself, such as the run status window, which an alert deactivated and which
    // lights its buttons again only on that event) still goes to that window.
    const WindowPtr pending = LMGetCurActivate();
    if (pending == nullptr || IsSystemWindow(pending) || HoldsMacWindow(windows, pending) ||
        HoldsMacWindow(floats, pending))
        LMSetCurActivate(nullptr);
}

void CFWDesktop::ShowWind(CWindow* theWindow) {
    if (!theWindow->IsFloating()) {
        CDesktop::ShowWind(theWindow);
        return;
    }
    // ShowHide changes visibility without reordering or activating, so Activate is called
    // separately. The float may lie in front of the present topFloat, hence the new search.
    ShowHide(MacOf(theWindow), true);
    theWindow->Activate();
    CalcTopFloat();
}

void CFWDesktop::HideWind(CWindow* theWindow) {
    if (!theWindow->IsFloating()) {
        CDesktop::HideWind(theWindow);
        return;
    }
    ShowHide(MacOf(theWindow), false);
    if (theWindow == topFloat) CalcTopFloat();
}

void CFWDesktop::DragWind(CWindow* theWindow, EventRecord* macEvent) {
    // Holding Command moves a window without bringing it forward.
    if (theWindow != topWindow && theWindow != topFloat && (macEvent->modifiers & cmdKey) == 0) SelectWind(theWindow);
    if (!StillDown()) return;
    WindowPeek peek = PeekOf(theWindow);
    // The outline dragged is that of the whole structure, but MacMoveWindow places the content's
    // corner, so that corner is noted here.
    Point topLeft = {(**peek->contRgn).rgnBBox.top, (**peek->contRgn).rgnBBox.left};
    GrafPtr saved;
    GetPort(&saved);
    MacSetPort(macPort);
    PenNormal();
    if (gUtilRgn == nullptr) gUtilRgn = NewRgn();
    CopyRgn(peek->strucRgn, gUtilRgn);
    Rect limit = bounds;
    InsetRect(&limit, 4, 4);
    const int32_t moved = DragGrayRgn(gUtilRgn, macEvent->where, &limit, &limit, noConstraint, nullptr);
    if (moved != kDragOutside && moved != 0) {
        // The result packs the vertical move in the high word and the horizontal in the low one:
        // 0x000A0005 means 10 down and 5 right, taking a corner at v 50, h 30 to v 60, h 35. The
        // casts to 16 bits restore the sign of moves up or left.
        const int16_t dh = static_cast<int16_t>(moved & 0xFFFF), dv = static_cast<int16_t>(moved >> 16);
        MacMoveWindow(MacOf(theWindow), static_cast<int16_t>(topLeft.h + dh), static_cast<int16_t>(topLeft.v + dv),
                      false);
    }
    MacSetPort(saved);
    ForceNextPrepare();
}

void CFWDesktop::AdjustCursor(Point where, RgnHandle mouseRgn) {
    CDesktop::AdjustCursor(where, mouseRgn);
    if (topFloat == nullptr) return;
    const int32_t n = floats->GetNumItems();
    for (int32_t i = 1; i <= n; ++i) {
        CWindow* w = static_cast<CWindow*>(floats->NthItem(i));
        if (!w->IsVisible()) continue;
        // Adding the structure and then taking out the content leaves the float's frame in the
        // region but not its inside, so moving onto the content leaves the region and the cursor
        // is chosen anew.
        MacUnionRgn(mouseRgn, PeekOf(w)->strucRgn, mouseRgn);
        DiffRgn(mouseRgn, PeekOf(w)->contRgn, mouseRgn);
    }
}
