#pragma once
// A headless desktop with the framework's desktop and decorator, an owner standing for
// the application at the top of the director tree, and directors that each make one
// window and may refuse to close.
#include <gtest/gtest.h>

#include "framework/core/CList.h"
#include "framework/windows/CDecorator.h"
#include "framework/windows/CDirector.h"
#include "framework/windows/CFWDesktop.h"
#include "framework/windows/CWindow.h"
#include "testsupport/HeadlessDesktop.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/windows/Windows.h"

namespace windowtest {

class TopOwner : public CDirectorOwner {};

class WindowDirector : public CDirector {
public:
    void IWindowDirector(CDirectorOwner* owner, Rect bounds, Boolean floats = false, Boolean shown = true,
                         int16_t procID = documentProc) {
        IDirector(owner);
        window = new CWindow;
        window->INewWindow(&bounds, shown, procID, floats, true, gDesktop, this);
    }
    Boolean Close(Boolean quitting) override {
        ++closeCalls;
        if (refuse) return false;
        return CDirector::Close(quitting);
    }
    Boolean refuse = false;
    int closeCalls = 0;
};

// Global top-left of a window's content and of its structure.
inline Point ContentOrigin(CWindow* w) {
    const Rect& r = (**reinterpret_cast<WindowPeek>(w->GetMacPort())->contRgn).rgnBBox;
    return Point{r.top, r.left};
}
inline Rect Structure(CWindow* w) { return (**reinterpret_cast<WindowPeek>(w->GetMacPort())->strucRgn).rgnBBox; }

class DesktopTest : public testing::Test {
protected:
    void SetUp() override { Start(640, 480); }
    void Start(int width, int height) {
        SetScreenSize(width, height);
        InitGraf(&qd.thePort);
        host::Headless().Clear();
        events::ResetEvents();
        events::UseFakeClock(100);
        InitWindows();
        owner_ = new TopOwner;
        owner_->IDirectorOwner(nullptr);
        gGopher = owner_;
        CFWDesktop* desktop = new CFWDesktop;
        gDesktop = desktop;
        desktop->IFWDesktop(owner_);
        gDecorator = new CDecorator;
        gDecorator->IDecorator();
    }
    void TearDown() override {
        owner_->Dispose();   // the directors and their windows
        __ForgetObject(gDesktop);
        __ForgetObject(gDecorator);
        gGopher = nullptr;
        testsupport::StopHeadlessDesktop();
    }
    WindowDirector* Open(Rect bounds, Boolean floats = false, Boolean shown = true, int16_t procID = documentProc) {
        WindowDirector* d = new WindowDirector;
        d->IWindowDirector(owner_, bounds, floats, shown, procID);
        return d;
    }
    // A mouse-down at a global point, as the switchboard hands it to the desktop.
    static EventRecord Down(int16_t h, int16_t v, EventModifiers modifiers = 0) {
        EventRecord e{};
        e.what = mouseDown;
        e.where = Point{v, h};
        e.when = TickCount();
        e.modifiers = modifiers;
        return e;
    }
    TopOwner* owner_ = nullptr;
};

}  // namespace windowtest
