// framework/windows/CWindow.cpp
#include "framework/windows/CWindow.h"

#include <cstring>

#include "framework/core/AppHooks.h"
#include "framework/core/CList.h"
#include "framework/core/CanFail.h"
#include "framework/core/Failure.h"
#include "framework/core/LongCoords.h"
#include "framework/views/CPane.h"
#include "framework/views/CPanorama.h"
#include "framework/views/ShellForViews.h"
#include "framework/windows/CDecorator.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CDirector.h"
#include "framework/windows/ShellForWindows.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/windows/Windows.h"

// Ties a Toolbox window to the framework's view tree. Both initializers create the Toolbox window
// invisible, then IWindowX marks it, sets its limits and adds it to the desktop, and Select shows
// it if wanted. Showing, hiding, selecting and dragging go through the enclosing desktop, while
// activation is passed on to the director. Resizing and zooming compare the new port with
// lastWidth, lastHeight or lastRect to tell the panes how far to adjust, so those fields must be
// refreshed after the panes have been told and not before.
DEFINE_CLASS_INFO(CWindow, CView)

namespace {

// Fields of a loaded 'WIND' resource (this machine's order).
constexpr Size kWINDVisible = 10;
constexpr Size kWINDRefCon = 14;
constexpr int32_t kOldWindowRefCon = 2;
constexpr int32_t kWindowRefCon = 0x802;

constexpr int16_t kNoLocation = 32767;
constexpr int16_t kMinWindowSize = 100;

int16_t ReadWord(Handle h, Size at) {
    int16_t v;
    std::memcpy(&v, *h + at, sizeof v);
    return v;
}

void WriteWord(Handle h, Size at, int16_t v) { std::memcpy(*h + at, &v, sizeof v); }

// The result points straight into the window's dataHandle block, so it is good only while that
// block stays where it is. Windows without zoom data give nullptr, and callers then skip the zoom
// states.
WStateData* ZoomStates(WindowPtr w) {
    WindowPeek peek = reinterpret_cast<WindowPeek>(w);
    if (peek->dataHandle == nullptr || *peek->dataHandle == nullptr) return nullptr;
    return reinterpret_cast<WStateData*>(*peek->dataHandle);
}

// The content region is kept in global coordinates, so its corner gives the window's place on the
// screen without touching the current port.
Point ContentTopLeft(WindowPtr w) {
    const Rect& box = (**reinterpret_cast<WindowPeek>(w)->contRgn).rgnBBox;
    return Point{box.top, box.left};
}

}  // namespace

CWindow* CWindow::FromMacWindow(WindowPtr macWindow) {
    // The kind is tested before the reference constant is used as a pointer, because in a foreign
    // window that value can be anything.
    if (macWindow == nullptr || GetWindowKind(macWindow) != kFrameworkWindowKind) return nullptr;
    CObject* object = reinterpret_cast<CObject*>(GetWRefCon(macWindow));
    return member(object, CWindow) ? static_cast<CWindow*>(object) : nullptr;
}

CDirector* CWindow::Director() const { return static_cast<CDirector*>(supervisor); }

// --- Making ------------------------------------------------------------------------------------

void CWindow::IWindow(int16_t windowID, Boolean aFloating, CDesktop* anEnclosure, CDirector* aSupervisor) {
    IView(anEnclosure, aSupervisor);
    Handle wind = GetResource('WIND', windowID);
    FailNILRes(wind);
    // The reference constant is the last field read here: it starts at byte 14 and takes 4, so
    // anything shorter than 18 bytes is refused before the reads below.
    if (GetHandleSize(wind) < kWINDRefCon + 4) Failure(mapReadErr, 0);   // a damaged resource
    int32_t refCon;
    std::memcpy(&refCon, *wind + kWINDRefCon, sizeof refCon);
    // The value is changed in the loaded resource. It does not stay in the window, since IWindowX
    // puts this object's address into the reference constant.
    if (refCon == kOldWindowRefCon) {
        refCon = kWindowRefCon;
        std::memcpy(*wind + kWINDRefCon, &refCon, sizeof refCon);
    }
    // Made invisible, and shown by Select once the window is complete.
    const int16_t wasVisible = ReadWord(wind, kWINDVisible);
    // MakeMacWindow reads this same resource, so the flag has to be cleared before it is called.
    WriteWord(wind, kWINDVisible, 0);
    procID = ReadWord(wind, 8);
    floating = aFloating;
    MakeMacWindow(windowID);
    IWindowX();
    if (wasVisible != 0) {
        // The resource is looked up again instead of trusting the old handle after the window was
        // made. Setting the flag back lets the next window made from the same resource start out
        // visible too.
        wind = GetResource('WIND', windowID);
        if (wind != nullptr && *wind != nullptr) WriteWord(wind, kWINDVisible, 1);
        Select();
    }
}

void CWindow::INewWindow(const Rect* bounds, Boolean isVisible, int16_t aProcID, Boolean aFloating,
                         Boolean hasGoAway, CDesktop* anEnclosure, CDirector* aSupervisor) {
    IView(anEnclosure, aSupervisor);
    floating = aFloating;
    procID = aProcID;
    MakeNewMacWindow(bounds, aProcID, hasGoAway);
    IWindowX();
    if (isVisible) Select();
}

void CWindow::IWindowX() {
    modal = false;
    helpResID = 128;
    // The address and the kind go in together, ahead of AddWind, because FromMacWindow needs both
    // to recognize the window.
    SetWRefCon(MacWindow(), reinterpret_cast<intptr_t>(this));
    SetWindowKind(MacWindow(), kFrameworkWindowKind);
    TheShellForWindows().GetWindowRect(&sizeRect);
    // Moved to a zero origin, the rectangle's bottom and right become the largest height and
    // width, and top and left are then reused for the minimums. A 640 by 480 area gives top 100,
    // left 100, bottom 480, right 640.
    OffsetRect(&sizeRect, static_cast<int16_t>(-sizeRect.left), static_cast<int16_t>(-sizeRect.top));
    sizeRect.top = kMinWindowSize;
    sizeRect.left = kMinWindowSize;
    SetPt(&hiddenLocation, kNoLocation, kNoLocation);
    SetPt(&showFloatLoc, 40, 80);
    actClick = false;
    wantsClicks = true;
    static_cast<CDesktop*>(enclosure)->AddWind(this);
    const Rect& port = macPort->portRect;
    lastWidth = port.right - port.left;
    lastHeight = port.bottom - port.top;
    SetLastRect();
}

void CWindow::MakeMacWindow(int16_t windowID) {
    const Boolean previous = SetAllocation(true);
    colorWindow = true;   // colour ports are always present here
    // For the Toolbox, -1 means in front of all other windows and nil means behind them, so a
    // floating window starts at the front and a document window at the back.
    WindowPtr behind = floating ? reinterpret_cast<WindowPtr>(-1) : nullptr;
    WindowPtr w = colorWindow ? GetNewCWindow(windowID, nullptr, behind) : GetNewWindow(windowID, nullptr, behind);
    // The previous allocation setting is put back before FailNIL, which does not return here when
    // the window could not be made.
    SetAllocation(previous);
    FailNIL(w);
    macPort = w;
}

void CWindow::MakeNewMacWindow(const Rect* bounds, int16_t aProcID, Boolean hasGoAway) {
    const Boolean previous = SetAllocation(true);
    colorWindow = true;
    WindowPtr behind = floating ? reinterpret_cast<WindowPtr>(-1) : nullptr;
    static const unsigned char kNoTitle[1] = {0};
    // Made invisible whatever the caller asked for; INewWindow calls Select once IWindowX has
    // finished.
    WindowPtr w = NewCWindow(nullptr, bounds, kNoTitle, false, aProcID, behind, hasGoAway, 0);
    SetAllocation(previous);
    FailNIL(w);
    macPort = w;
}

void CWindow::Dispose() {
    // Hiding comes first, while the enclosure is still set, so the desktop hears of it.
    if (visible) Hide();
    if (subviews != nullptr) {
        CList* list = subviews;
        // The field is cleared before the panes go, so code reached during their disposal finds no
        // half-emptied list through this window.
        subviews = nullptr;
        list->DisposeAll();
    }
    if (enclosure != nullptr) {
        // The desktop drops the window before the Toolbox window is destroyed, so its list does
        // not hold one whose port is gone.
        static_cast<CDesktop*>(enclosure)->RemoveWind(this);
        enclosure = nullptr;
    }
    if (macPort != nullptr) {
        DisposeWindow(MacWindow());
        macPort = nullptr;
    }
    CView::Dispose();
}

// --- Simple operations ------------------------------------------------------------------------

Boolean CWindow::IsFloating() { return floating; }
Boolean CWindow::IsModal() { return modal; }
Boolean CWindow::IsColor() { return colorWindow; }
void CWindow::SetModal(Boolean isModal) {
    modal = isModal;
    // Nothing floats over a modal window: the palettes stand aside until it goes.
    if (macPort == nullptr) return;
    if (isModal) HideFloatingWindowsWhile(MacWindow());
    else StopHidingFloatingWindowsFor(MacWindow());
}
void CWindow::SetTitle(ConstStr255Param title) { SetWTitle(MacWindow(), title); }
void CWindow::GetTitle(Str255 title) { GetWTitle(MacWindow(), title); }
void CWindow::SetActClick(Boolean wants) { actClick = wants; }
Boolean CWindow::WantsActClick() { return actClick; }
void CWindow::SetHelpResID(int16_t anID) { helpResID = anID; }
int16_t CWindow::GetHelpResID() { return helpResID; }

void CWindow::SetShowFloatLoc(Point where) {
    if (floating) showFloatLoc = where;
}

void CWindow::Close() { Director()->CloseWind(this); }

void CWindow::Select() {
    static_cast<CDesktop*>(enclosure)->SelectWind(this);
    // Set directly, without CView::Show. A later Show therefore returns at once until the window
    // has been hidden.
    visible = true;
}

void CWindow::Show() {
    if (visible) return;
    CView::Show();
    static_cast<CDesktop*>(enclosure)->ShowWind(this);
}

void CWindow::Hide() {
    if (!visible) return;
    CView::Hide();
    if (enclosure != nullptr) static_cast<CDesktop*>(enclosure)->HideWind(this);
}

void CWindow::ShowFloat() { Show(); }
void CWindow::HideFloat() { Hide(); }

void CWindow::ShowOrHide(Boolean showFlag) {
    // The Toolbox's ShowHide changes neither the front-to-back order nor the highlighting, and the
    // desktop is not told.
    ShowHide(MacWindow(), showFlag);
    visible = showFlag;
}

void CWindow::Drag(EventRecord* macEvent) { static_cast<CDesktop*>(enclosure)->DragWind(this, macEvent); }

void CWindow::Activate() {
    if (active) return;
    HiliteWindow(MacWindow(), true);
    CView::Activate();
    // The director is told last here, but before CView::Deactivate when the window is deactivated,
    // so the two sequences mirror each other.
    Director()->ActivateWind(this);
}

void CWindow::Deactivate() {
    if (!active) return;
    HiliteWindow(MacWindow(), false);
    Director()->DeactivateWind(this);
    CView::Deactivate();
}

void CWindow::Prepare() {
    MacSetPort(macPort);
    // SetOrigin acts on the current port, so the port must be set first. The zero origin makes
    // local coordinates start at the content's top left corner.
    SetOrigin(0, 0);
    CView::Prepare();
}

Boolean CWindow::Contains(Point thePoint) {
    // The content region is in global coordinates, so thePoint must be global too.
    return PtInRgn(thePoint, reinterpret_cast<WindowPeek>(MacWindow())->contRgn);
}

void CWindow::GetFrame(LongRect* theFrame) {
    // The frame lies one pixel outside the interior on each side: a port 200 high and 300 wide
    // gives -1, -1, 201, 301.
    const Rect& port = macPort->portRect;
    *theFrame = LongRect{-1, -1, port.bottom - port.top + 1, port.right - port.left + 1};
}

void CWindow::GetInterior(LongRect* theInterior) {
    const Rect& port = macPort->portRect;
    *theInterior = LongRect{0, 0, port.bottom - port.top, port.right - port.left};
}

void CWindow::GetAperture(LongRect* theAperture) { GetInterior(theAperture); }

void CWindow::FrameToGlobalR(const LongRect* frameRect, Rect* globalRect) {
    LongToQDRect(frameRect, globalRect);
    const Point topLeft = ContentTopLeft(MacWindow());
    // With the content corner at v 50, h 80, a frame rectangle 10, 20, 30, 40 (top, left, bottom,
    // right) becomes 60, 100, 80, 120.
    OffsetRect(globalRect, topLeft.h, topLeft.v);
}

void CWindow::SetLastRect() {
    // Kept with its corner at 0, 0, so lastRect records the size of the port and not its origin.
    lastRect = macPort->portRect;
    if (lastRect.top != 0 || lastRect.left != 0)
        OffsetRect(&lastRect, static_cast<int16_t>(-lastRect.left), static_cast<int16_t>(-lastRect.top));
}

void CWindow::WinSize() { TheShellForWindows().GetWindowRect(&sizeRect); }

void CWindow::MoveOffScreen() {
    Rect bounds;
    static_cast<CDesktop*>(enclosure)->GetBounds(&bounds);
    MacMoveWindow(MacWindow(), static_cast<int16_t>(bounds.right + 1000), static_cast<int16_t>(bounds.bottom + 1000),
                  false);
}

// --- Events --------------------------------------------------------------------------------------

void CWindow::DispatchClick(EventRecord* macEvent) {
    Prepare();
    // Converts with the current port, hence Prepare first. The event record itself is changed, so
    // the caller finds a local point in it afterwards.
    GlobalToLocal(&macEvent->where);
    CView::DispatchClick(macEvent);
}

void CWindow::DispatchCursor(Point where, RgnHandle mouseRgn) {
    // The offset is taken from the content region, so following the cursor does not need this
    // window's port to be current.
    const Point topLeft = ContentTopLeft(MacWindow());
    where.v = static_cast<int16_t>(where.v - topLeft.v);
    where.h = static_cast<int16_t>(where.h - topLeft.h);
    CView::DispatchCursor(where, mouseRgn);
}

// --- Size, zoom, move -------------------------------------------------------------------------------

void CWindow::Resize(EventRecord* macEvent) {
    const Rect& port = macPort->portRect;
    // Packed the way GrowWindow returns its answer, height in the high word and width in the low
    // one: 200 by 300 gives 200 * 65536 + 300 = 13107500.
    const int32_t before = ((port.bottom - port.top) << 16) | (port.right - port.left);
    Rect limits = sizeRect;
    // The limits are widened in a copy. ChangeSize clamps against sizeRect again, so a width of
    // 641 with a maximum of 640 still ends as 640.
    limits.bottom = static_cast<int16_t>(limits.bottom + 1);
    limits.right = static_cast<int16_t>(limits.right + 1);
    const int32_t after = GrowWindow(MacWindow(), macEvent->where, &limits);
    // GrowWindow returns 0 when the size did not change.
    if (after != 0 && after != before)
        ChangeSize(static_cast<int16_t>(after & 0xFFFF), static_cast<int16_t>((after >> 16) & 0xFFFF));
    SetLastRect();
}

void CWindow::ChangeSize(int16_t width, int16_t height) {
    // The maximum is applied first and the minimum second, so the minimum wins if they conflict.
    // With limits of 100 and 640, a width of 700 becomes 640 and one of 50 becomes 100.
    int16_t w = width < sizeRect.right ? width : sizeRect.right;
    if (w <= sizeRect.left) w = sizeRect.left;
    int16_t h = height < sizeRect.bottom ? height : sizeRect.bottom;
    if (h <= sizeRect.top) h = sizeRect.top;
    SizeWindow(MacWindow(), w, h, true);
    if (subviews != nullptr) {
        // Panes get the change in size, not the size itself: going from 300 to 400 wide at the
        // same height passes 0, 0, 0, 100.
        Rect delta = {0, 0, static_cast<int16_t>(h - lastHeight), static_cast<int16_t>(w - lastWidth)};
        subviews->DoForEach1(Pane_AdjustToEnclosure, &delta);
    }
    lastWidth = w;
    lastHeight = h;
    SetLastRect();
    ForceNextPrepare();
    // Draws at once instead of waiting for an update event.
    Update();
}

void CWindow::Zoom(int16_t direction) {
    Prepare();
    // The old content is erased at its old size, before ZoomWindow changes the port.
    Rect erased = lastRect;
    SetBackGroundColor();
    ClipRect(&erased);
    TheShellForViews().EraseRectKorvan(&erased);

    Rect frameRect;
    TheShellForWindows().GetWindowRect(&frameRect);
    ShellForWindows& shell = TheShellForWindows();
    // With a frame top of 0, a menu bar of 20, a tools height of 30 and 0 for large fonts, this is
    // 0 + 20 + 30 + 0 + 25 = 75.
    const int16_t topBelowBars =
        static_cast<int16_t>(frameRect.top + gMenuBarHeight + shell.ToolsDirHeight() + shell.LargeFonts() + 25);
    if (WStateData* states = ZoomStates(MacWindow())) {
        if (direction == inZoomOut) {
            // Recomputed on each zoom out, so it replaces whatever SetStdState or SetSizeRect left
            // in the standard state.
            states->stdState = Rect{topBelowBars, frameRect.left, static_cast<int16_t>(frameRect.bottom - 12),
                                    frameRect.right};
        } else {
            // Each edge is corrected by itself, so a window reaching past the frame is cut and not
            // shifted: a right edge of 700 in a frame ending at 640 becomes 640 while left stays.
            Rect& user = states->userState;
            if (user.top < frameRect.top + gMenuBarHeight + shell.ToolsDirHeight()) user.top = topBelowBars;
            if (user.right > frameRect.right) user.right = frameRect.right;
            if (user.bottom > frameRect.bottom) user.bottom = static_cast<int16_t>(frameRect.bottom - 12);
            if (user.left < frameRect.left) user.left = frameRect.left;
        }
    }
    ZoomWindow(MacWindow(), direction, false);

    const Rect& port = macPort->portRect;
    if (subviews != nullptr) {
        // The port already has its new size and lastRect still the old one. From 200 by 300 to 460
        // by 640 (height by width) the panes get 0, 0, 260, 340.
        Rect delta = {lastRect.top, lastRect.left, static_cast<int16_t>(port.bottom - lastRect.bottom),
                      static_cast<int16_t>(port.right - lastRect.right)};
        subviews->DoForEach1(Pane_AdjustToEnclosure, &delta);
        // Adjusting the panes may have left another port, origin or clip, so the window is
        // prepared again. InvalRect then leaves the drawing to the next update.
        Prepare();
        ClipRect(&port);
        InvalRect(&port);
    }
    if (floating) static_cast<CDesktop*>(enclosure)->SelectWind(this);
    lastWidth = port.right - port.left;
    lastHeight = port.bottom - port.top;
    SetLastRect();
    ForceNextPrepare();
}

void CWindow::Move(int16_t hGlobal, int16_t vGlobal) {
    MacMoveWindow(MacWindow(), hGlobal, vGlobal, false);
    if (WStateData* states = ZoomStates(MacWindow())) {
        Rect& user = states->userState;
        // The state to return to moves along and keeps its size; otherwise zooming back in would
        // jump to the old place. A user state of 50, 60, 250, 360 moved to h 100, v 80 becomes 80,
        // 100, 280, 400.
        OffsetRect(&user, static_cast<int16_t>(hGlobal - user.left), static_cast<int16_t>(vGlobal - user.top));
    }
    SetLastRect();
}

void CWindow::SetStdState(const Rect* stdState) {
    if (WStateData* states = ZoomStates(MacWindow())) states->stdState = *stdState;
    SetLastRect();
}

void CWindow::SetSizeRect(const Rect* aSizeRect) {
    sizeRect = *aSizeRect;
    // spareFlag marks a window that can zoom. Its standard state is cut down to the new maximums
    // with its top left corner kept; the window's present size is not changed.
    if (reinterpret_cast<WindowPeek>(MacWindow())->spareFlag) {
        if (WStateData* states = ZoomStates(MacWindow())) {
            Rect& s = states->stdState;
            if (s.right - s.left > sizeRect.right) s.right = static_cast<int16_t>(s.left + sizeRect.right);
            if (s.bottom - s.top > sizeRect.bottom) s.bottom = static_cast<int16_t>(s.top + sizeRect.bottom);
        }
    }
    SetLastRect();
}

// --- Drawing -------------------------------------------------------------------------------------------

void CWindow::SetBackGroundColor() {
    // Works on the current port, so the caller must have prepared the window. The system
    // background is the default, and white replaces it when the main pane is printing or the shell
    // asks for it.
    TheShellForWindows().SetSystemBackground();
    CDirector* director = Director();
    if (director == nullptr) return;
    CPane* mainPane = director->DocumentMainPane();
    if ((mainPane != nullptr && mainPane->printing) || TheShellForWindows().WantsWhiteBackground(director))
        BackColor(whiteColor);
}

void CWindow::Update() {
    GrafPtr saved;
    // The caller's port is saved because Prepare switches to this one; it is restored after
    // EndUpdate.
    GetPort(&saved);
    Prepare();
    BeginUpdate(MacWindow());
    const Rect port = macPort->portRect;
    ClipRect(&port);
    RGBColor back, fore;
    GetBackColor(&back);
    RGBBackColor(&back);
    GetForeColor(&fore);
    RGBForeColor(&fore);
    SetBackGroundColor();
    CDirector* director = Director();
    CPane* mainPane = director != nullptr ? director->DocumentMainPane() : nullptr;
    // With a main pane the shell is given that pane and erases around it; without one the whole
    // port is erased.
    if (mainPane != nullptr)
        TheShellForWindows().EraseAroundEmbedded(&port, mainPane);
    else
        TheShellForViews().EraseRectKorvan(&port);
    if (subviews != nullptr) {
        // Between BeginUpdate and EndUpdate the visible region is narrowed to what needs
        // redrawing, so this box limits the panes' work. After EndUpdate it would cover the whole
        // visible window.
        Rect area = (**macPort->visRgn).rgnBBox;
        subviews->DoForEach1(Pane_Draw, &area);
    }
    EndUpdate(MacWindow());
    MacSetPort(saved);
    ForceNextPrepare();
}

// --- Hiding in the background --------------------------------------------------------------------------

void CWindow::HideSuspend() {
    if (!visible) return;
    CView::Hide();   // the Toolbox window stays shown, only moved out of sight
    MacSetPort(macPort);
    ForceNextPrepare();
    Point topLeft = {macPort->portRect.top, macPort->portRect.left};
    // Uses the current port, which is why it was set above. The place must be noted before
    // MoveOffScreen changes it.
    LocalToGlobal(&topLeft);
    hiddenLocation = topLeft;
    MoveOffScreen();
}

void CWindow::ShowResume() {
    // A window hidden by Hide has no remembered place, so resuming leaves it hidden; only one put
    // away by HideSuspend comes back.
    if (visible || hiddenLocation.h == kNoLocation || hiddenLocation.v == kNoLocation) return;
    CView::Show();
    MacMoveWindow(MacWindow(), hiddenLocation.h, hiddenLocation.v, false);
    // Forgetting the place keeps a later resume from showing a window that has since been hidden
    // in the ordinary way.
    SetPt(&hiddenLocation, kNoLocation, kNoLocation);
}

// --- List actions -----------------------------------------------------------------------------------------

void Window_Show(CObject* window) { static_cast<CWindow*>(window)->Show(); }
// The casts in these list actions are unchecked, so the list must hold nothing but CWindow
// objects.
void Window_Hide(CObject* window) { static_cast<CWindow*>(window)->Hide(); }
Boolean Window_IsVisible(CObject* window) { return static_cast<CWindow*>(window)->IsVisible(); }

// --- Scrolled panoramas -------------------------------------------------------------------------------

namespace {

class UpdatingWindows : public WindowsForPanoramas {
public:
    void UpdateWindow(CView* window) override {
        // A view that is not a CWindow, or a null pointer, is passed over without an error.
        if (auto* w = dynamic_cast<CWindow*>(window)) w->Update();
    }
};

}  // namespace

WindowsForPanoramas& WindowUpdatesAfterScrolls() {
    // One shared object, made on the first call and kept until the program ends; callers must not
    // delete it.
    static UpdatingWindows windows;
    return windows;
}
