// toolbox/windows/WindowManager.cpp
// The window list and the arrangement of windows on the desktop: which part of each
// window shows, and the repair of the screen when the arrangement changes.
#include <map>

#include "toolbox/events/EventSources.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/windows/WindowFrames.h"
#include "toolbox/windows/WindowState.h"

namespace windows {

namespace {

constexpr int16_t kMenuBarHeight = 20;
constexpr RGBColor kDesktopColor{0x7777, 0x8888, 0x9999};

struct Shown {
    RgnHandle struc = nullptr;     // the visible part of the structure, global
    RgnHandle content = nullptr;   // the visible part of the content, global
};

struct Snapshot {
    std::map<WindowPeek, Shown> windows;
    RgnHandle desktop = nullptr;
};

Snapshot& Saved() {
    static Snapshot s;
    return s;
}

// What of each visible window and of the desktop shows, front to back.
void ComputeShown(std::map<WindowPeek, Shown>& out, RgnHandle desktop) {
    RgnHandle avail = NewRgn();
    CopyRgn(State().grayRgn, avail);
    for (WindowPeek w : Windows()) {
        Shown s{NewRgn(), NewRgn()};
        if (w->visible) {
            SectRgn(w->strucRgn, avail, s.struc);
            SectRgn(w->contRgn, avail, s.content);
            DiffRgn(avail, w->strucRgn, avail);
        }
        out[w] = s;
    }
    CopyRgn(avail, desktop);
    DisposeRgn(avail);
}

void Forget(std::map<WindowPeek, Shown>& m) {
    for (auto& [w, s] : m) {
        DisposeRgn(s.struc);
        DisposeRgn(s.content);
    }
    m.clear();
}

// Port drawing in global coordinates on the whole screen, clipped to `area`.
class InWMgrPort {
public:
    explicit InWMgrPort(RgnHandle area) {
        GetPort(&saved_);
        SetPort(&State().wmgrPort);
        PenNormal();
        SetClip(area);
    }
    ~InWMgrPort() {
        ClipRect(&qd.screenBits.bounds);
        SetPort(saved_);
    }

private:
    GrafPtr saved_ = nullptr;
};

void EraseContent(WindowPeek w, RgnHandle area) {
    if (EmptyRgn(area)) return;
    InWMgrPort in(area);
    RGBColor back{0xFFFF, 0xFFFF, 0xFFFF};
    RGBBackColor(&back);
    EraseRgn(area);
    UnionRgn(w->updateRgn, area, w->updateRgn);
}

}  // namespace

WindowState& State() {
    static WindowState s;
    return s;
}

bool IsWindow(WindowPtr w) {
    for (WindowPeek p = State().list; p != nullptr; p = p->nextWindow)
        if (reinterpret_cast<WindowPtr>(p) == w) return w != nullptr;
    return false;
}

std::vector<WindowPeek> Windows() {
    std::vector<WindowPeek> out;
    for (WindowPeek p = State().list; p != nullptr; p = p->nextWindow) out.push_back(p);
    return out;
}

void Recalculate() {
    RgnHandle avail = NewRgn();
    CopyRgn(State().grayRgn, avail);
    for (WindowPeek w : Windows()) {
        const FrameParts p = PartsOf(w);
        RectRgn(w->strucRgn, &p.struc);
        RectRgn(w->contRgn, &p.content);
        RgnHandle vis = w->port.visRgn;
        if (w->visible) {
            SectRgn(w->contRgn, avail, vis);
            DiffRgn(avail, w->strucRgn, avail);
        } else {
            SetEmptyRgn(vis);
        }
        // The visible region is kept in the port's local coordinates.
        OffsetRgn(vis, w->port.portBits.bounds.left, w->port.portBits.bounds.top);
    }
    DisposeRgn(avail);
}

void SnapshotArrangement() {
    Snapshot& s = Saved();
    Forget(s.windows);
    if (s.desktop == nullptr) s.desktop = NewRgn();
    ComputeShown(s.windows, s.desktop);
}

void RepairArrangement(WindowPeek moved, Point delta) {
    Recalculate();
    Snapshot& before = Saved();
    std::map<WindowPeek, Shown> now;
    RgnHandle desktop = NewRgn();
    ComputeShown(now, desktop);
    RgnHandle keep = NewRgn();
    RgnHandle work = NewRgn();

    // Content that moves along with its window is copied first, while the screen still
    // holds it where it was.
    RgnHandle carried = NewRgn();
    const bool shifted = moved != nullptr && (delta.h != 0 || delta.v != 0);
    if (shifted && before.windows.count(moved) && now.count(moved)) {
        CopyRgn(before.windows[moved].content, carried);
        OffsetRgn(carried, delta.h, delta.v);
        SectRgn(carried, now[moved].content, carried);
        if (!EmptyRgn(carried)) {
            const Rect& screen = qd.screenBits.bounds;
            const int32_t width = screen.right - screen.left, height = screen.bottom - screen.top;
            std::vector<uint32_t> copy(static_cast<size_t>(width) * height);
            const uint32_t* pixels = reinterpret_cast<const uint32_t*>(qd.screenBits.baseAddr);
            std::copy(pixels, pixels + copy.size(), copy.begin());
            BitMap src{reinterpret_cast<Ptr>(copy.data()), static_cast<int16_t>(kPixMapFlag | (width * 4)), screen};
            Rect from = screen;
            Rect to = screen;
            OffsetRect(&to, delta.h, delta.v);
            InWMgrPort in(carried);
            CopyBits(&src, &qd.screenBits, &from, &to, srcCopy, carried);
        }
    }

    for (auto& [w, shown] : now) {
        auto old = before.windows.find(w);
        const bool known = old != before.windows.end();
        const bool unchanged = known && w != moved && EqualRgn(old->second.struc, shown.struc) &&
                               EqualRgn(old->second.content, shown.content);
        if (unchanged || EmptyRgn(shown.struc)) continue;
        // The frame is redrawn wherever the window shows, the content only where it is new.
        DiffRgn(shown.struc, shown.content, work);
        PaintFrameIn(w, work);
        if (w == moved && shifted)
            CopyRgn(carried, keep);
        else if (known)
            SectRgn(old->second.content, shown.content, keep);
        else
            SetEmptyRgn(keep);
        DiffRgn(shown.content, keep, work);
        EraseContent(w, work);
    }
    DisposeRgn(carried);

    DiffRgn(desktop, before.desktop, work);
    PaintDesktop(work);

    DisposeRgn(work);
    DisposeRgn(keep);
    DisposeRgn(desktop);
    Forget(now);
    Forget(before.windows);
}

void PaintFrameIn(WindowPeek w, RgnHandle area) {
    if (EmptyRgn(area)) return;
    InWMgrPort in(area);
    DrawFrame(w);
}

void PaintDesktop(RgnHandle area) {
    if (area == nullptr || EmptyRgn(area)) return;
    InWMgrPort in(area);
    RGBForeColor(&kDesktopColor);
    PaintRgn(area);
    RGBColor black{0, 0, 0};
    RGBForeColor(&black);
}

}  // namespace windows

using namespace windows;

namespace windows {
void InstallEventSources();
}

namespace {

// The frame was resized: the screen takes its size, every window's port and the Window
// Manager's port draw on the new buffer, the desktop reaches the new edges, and all is
// painted again.
void ResizeDesktop(int16_t width, int16_t height) {
    const void* oldBase = qd.screenBits.baseAddr;
    ResizeScreen(width, height);
    if (qd.screenBits.baseAddr == oldBase) return;
    WindowState& s = State();
    ScreenBitsMoved(&s.wmgrPort, oldBase);
    s.wmgrPort.portRect = qd.screenBits.bounds;
    RectRgn(s.wmgrPort.visRgn, &qd.screenBits.bounds);
    for (WindowPeek w = s.list; w != nullptr; w = w->nextWindow) ScreenBitsMoved(&w->port, oldBase);
    Rect gray = qd.screenBits.bounds;
    gray.top = static_cast<int16_t>(gray.top + kMenuBarHeight);
    RectRgn(s.grayRgn, &gray);
    DrawAllWindows();
}

}  // namespace

void InitWindows() {
    InstallEventSources();
    events::SetScreenResizer(ResizeDesktop);
    WindowState& s = State();
    if (!s.initialised) {
        OpenPort(&s.wmgrPort);
        s.grayRgn = NewRgn();
        s.initialised = true;
    }
    s.list = nullptr;
    s.curActivate = s.curDeactive = nullptr;
    Rect gray = qd.screenBits.bounds;
    gray.top = static_cast<int16_t>(gray.top + kMenuBarHeight);
    RectRgn(s.grayRgn, &gray);
    GrafPtr saved;
    GetPort(&saved);
    InitPort(&s.wmgrPort);
    // The Window Manager's port is current afterwards, also when the screen was set up
    // again (InitGraf leaves no port): text measured before any window opens has a font.
    SetPort(saved != nullptr ? saved : &s.wmgrPort);
    PaintDesktop(s.grayRgn);
}

void GetWMgrPort(GrafPtr* wPort) {
    if (wPort) *wPort = &State().wmgrPort;
}
void GetCWMgrPort(CGrafPtr* wMgrCPort) {
    if (wMgrCPort) *wMgrCPort = &State().wmgrPort;
}
RgnHandle GetGrayRgn() { return State().grayRgn; }
int16_t GetMBarHeight() { return kMenuBarHeight; }

WindowPtr FrontWindow() {
    for (WindowPeek w = State().list; w != nullptr; w = w->nextWindow)
        if (w->visible) return reinterpret_cast<WindowPtr>(w);
    return nullptr;
}

WindowPeek LMGetWindowList() { return State().list; }

void PaintOne(WindowPtr window, RgnHandle clobberedRgn) {
    if (clobberedRgn == nullptr) return;
    std::map<WindowPeek, Shown> now;
    RgnHandle desktop = NewRgn();
    ComputeShown(now, desktop);
    RgnHandle area = NewRgn();
    if (window == nullptr) {
        SectRgn(desktop, clobberedRgn, area);
        PaintDesktop(area);
    } else if (IsWindow(window)) {
        WindowPeek w = Peek(window);
        SectRgn(now[w].struc, clobberedRgn, area);
        DiffRgn(area, now[w].content, area);
        PaintFrameIn(w, area);
        SectRgn(now[w].content, clobberedRgn, area);
        EraseContent(w, area);
    }
    DisposeRgn(area);
    DisposeRgn(desktop);
    Forget(now);
}

void PaintBehind(WindowPtr startWindow, RgnHandle clobberedRgn) {
    bool started = startWindow == nullptr;
    for (WindowPeek w : Windows()) {
        if (reinterpret_cast<WindowPtr>(w) == startWindow) started = true;
        if (started) PaintOne(reinterpret_cast<WindowPtr>(w), clobberedRgn);
    }
    PaintOne(nullptr, clobberedRgn);
}

// Every visible region is computed from the whole list at once, so the start window and
// the clobbered region only say what the caller knows changed.
void CalcVis(WindowPtr) { Recalculate(); }
void CalcVisBehind(WindowPtr, RgnHandle) { Recalculate(); }

void DrawAllWindows() {
    Recalculate();
    RgnHandle all = NewRgn();
    RectRgn(all, &qd.screenBits.bounds);
    PaintBehind(reinterpret_cast<WindowPtr>(State().list), all);
    DisposeRgn(all);
}
