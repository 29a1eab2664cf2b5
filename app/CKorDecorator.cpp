// app/CKorDecorator.cpp
#include "app/CKorDecorator.h"

#include <algorithm>

#include "framework/core/CList.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CWindow.h"
#include "framework/windows/ShellForWindows.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Places and sizes the application's windows inside the shell's frame, below the menu bar and the
// tools. IKorDecorator must run first, as it sets the starting positions, the standard sizes and
// gLargeFontsHeight, which later placements add to their tops. StaggerWindow and PlaceVocWindow
// try a few corners and take the first free one; when none is free they use the position the
// previous placement stored in the fields. SetZoomSize cuts a window's size limits to the height
// the frame leaves.
DEFINE_CLASS_INFO(CKorDecorator, CDecorator)

int32_t gLargeFontsHeight = 0;

namespace {

constexpr int16_t kMaxStandardWidth = 576;
constexpr int16_t kMaxStandardHeight = 720;
constexpr int16_t kLibraryWindowWidth = 140;
constexpr int kCascadeCandidates = 5;
constexpr int kLibraryCandidates = 4;
constexpr int16_t kEdgeMargin = 100;   // stored positions closer to the frame's edge are not used
constexpr int16_t kNarrowZoomWidth = 200;
constexpr int16_t kWorkAreaRightInset = 15;

// Asked for again at every placement, so a frame that was moved or resized since the last one is
// taken into account.
Rect Frame() {
    Rect r;
    TheShellForWindows().GetWindowRect(&r);
    return r;
}

int16_t ToolsHeight() { return TheShellForWindows().ToolsDirHeight(); }

WindowPtr MacOf(CWindow* w) { return reinterpret_cast<WindowPtr>(w->GetMacPort()); }

// LocalToGlobal converts by the current port, so the window's port is made current for the call
// and the caller's is put back afterwards.
Point TopLeftOf(CWindow* w) {
    WindowPtr mac = MacOf(w);
    GrafPtr saved;
    GetPort(&saved);
    MacSetPort(mac);
    Point p = {mac->portRect.top, mac->portRect.left};
    LocalToGlobal(&p);
    MacSetPort(saved);
    return p;
}

int16_t WidthOf(CWindow* w) { return static_cast<int16_t>(MacOf(w)->portRect.right - MacOf(w)->portRect.left); }
int16_t HeightOf(CWindow* w) { return static_cast<int16_t>(MacOf(w)->portRect.bottom - MacOf(w)->portRect.top); }

// True when an ordinary window has its top-left corner there; the walk leaves out the
// desktop's last window, as every walk of that list does.
bool Occupied(int16_t left, int16_t top) {
    if (gDesktop == nullptr || gDesktop->windows == nullptr) return false;
    const int32_t n = gDesktop->windows->GetNumItems();
    for (int32_t i = 1; i < n; ++i) {
        auto* w = static_cast<CWindow*>(gDesktop->windows->NthItem(i));
        const Point p = TopLeftOf(w);
        if (p.h == left && p.v == top) return true;
    }
    return false;
}

int16_t S16(int32_t v) { return static_cast<int16_t>(v); }

}  // namespace

void CKorDecorator::IKorDecorator() {
    IDecorator();
    const Rect frame = Frame();
    const int32_t d = ToolsHeight();
    gLargeFontsHeight = 0;
    // Extra height of a menu bar taller than 46, halved, and only when the tools have a height: a
    // bar of 60 gives (60 - 44) / 2 = 8. In other cases it stays 0.
    if (d > 0 && gMenuBarHeight > 46) gLargeFontsHeight = (gMenuBarHeight - 44) / 2;
    const int32_t f = gLargeFontsHeight;
    windowCount = 0;
    staggerIndex = 1;
    staggerH = 8;
    staggerV = S16(70 + d + f);
    // The standard width, or less in a narrow frame: 1024 pixels leave 976, which is cut to 576,
    // while 600 leave 552.
    newWindowWidth = S16(std::min<int32_t>(frame.right - frame.left - staggerH - 40, kMaxStandardWidth));
    newWindowHeight = S16(std::min<int32_t>(frame.bottom - frame.top - staggerV - 72, kMaxStandardHeight));
    vocCount = 0;
    vocColumn = 1;
    vocRow = 0;
    vocLeft = 8;
    vocTop = S16(25 + gMenuBarHeight + d + f);
    vocWidth = kLibraryWindowWidth;
    vocHeight = S16(std::min<int32_t>(frame.bottom - frame.top - vocTop - 72, kMaxStandardHeight));
    lastLeft = staggerH;
    lastTop = staggerV;
}

// The candidates go 4 to the right and 16 down at each step: in a frame starting at 0 the lefts
// are 8, 12, 16, 20 and 24. If all five corners are taken, staggerH and staggerV still hold what
// the previous call left, and the window goes there.
void CKorDecorator::StaggerWindow(CWindow* w) {
    const Rect fr = Frame();
    const int32_t d = ToolsHeight(), f = gLargeFontsHeight;
    ++windowCount;
    for (int k = 0; k < kCascadeCandidates; ++k) {
        const int16_t left = S16(fr.left + 8 + 4 * k);
        const int16_t top = S16(fr.top + gMenuBarHeight + d + f + 29 + 16 * k);
        if (!Occupied(left, top)) {
            staggerH = left;
            staggerV = top;
            break;
        }
    }
    w->Move(staggerH, staggerV);
    SetZoomSize(w, false);
    int16_t width = WidthOf(w), height = HeightOf(w);
    // A window that would cross the frame's edge is cut to end 4 pixels inside it: at left 8 in a
    // frame 800 wide, a width of 900 becomes 788.
    if (staggerH + width > fr.right) width = S16(fr.right - staggerH - 4);
    if (staggerV + height > fr.bottom) height = S16(fr.bottom - staggerV - 4);
    w->ChangeSize(width, height);
    lastLeft = staggerH;
    lastTop = staggerV;
    // Prepares the fallback for the next call. With the frame at 0 and d and f both 0, 8, 70 leads
    // to 16, 86 and then 24, 102; there the left is no longer below 24, so the next is 8, 70
    // again.
    if (staggerH < fr.left + 24 && staggerV < fr.top + 134 + d + f) {
        ++staggerIndex;
        staggerH = S16(staggerH + 8);
        staggerV = S16(staggerV + 16);
    } else {
        staggerIndex = 1;
        staggerH = S16(fr.left + 8);
        staggerV = S16(fr.top + 70 + d + f);
    }
}

void CKorDecorator::PlaceDlgWindow(CWindow* w) { StaggerWindow(w); }

// Tries two columns 150 apart, then the same pair 4 further left and 16 lower. With the frame's
// right edge at 1000 the lefts tried are 842, 692, 838 and 688. If all are taken, the stored
// vocLeft and vocTop are used.
void CKorDecorator::PlaceVocWindow(CWindow* w) {
    const Rect fr = Frame();
    const int32_t d = ToolsHeight(), f = gLargeFontsHeight;
    int32_t top = fr.top + 25 + gMenuBarHeight + d + f;
    int32_t left = fr.right - 158;
    int column = 1, shift = 0;
    for (int i = 0; i < kLibraryCandidates; ++i) {
        if (!Occupied(S16(left), S16(top))) {
            vocLeft = S16(left);
            vocTop = S16(top);
            break;
        }
        if (column == 2) {
            shift += 4;
            column = 1;
            left = fr.right - 158 - shift;
            top += 16;
        } else {
            column = 2;
            left -= 150;
        }
    }
    w->Move(vocLeft, vocTop);
    w->ChangeSize(vocWidth, vocHeight);
    SetZoomSize(w, true);
    ++vocCount;
    // Moves the stored position on for the next library window, whether or not a free corner was
    // found: the columns alternate, and each finished pair starts a new row 16 lower.
    if (vocColumn == 2) {
        ++vocRow;
        vocColumn = 1;
        vocLeft = S16(fr.right - 208 - 4 * vocRow);
        vocTop = S16(vocTop + 16);
    } else {
        vocColumn = 2;
        vocLeft = S16(vocLeft - 150);
    }
    // Rows run from 0 to 3, so after eight windows the stored position returns to the top.
    if (vocRow == 4) {
        vocRow = 0;
        vocTop = S16(25 + gMenuBarHeight + d + f);
        vocLeft = S16(fr.right - 208);
    }
}

// Centres on the whole screen, not the frame, and keeps the window's top: a width of 400 on a
// screen of 1024 starting at 0 gives a left of 312.
void CKorDecorator::CenterHorWindow(CWindow* w) {
    const Rect& s = qd.screenBits.bounds;
    const int16_t left = S16(s.left + (s.right - s.left - WidthOf(w)) / 2);
    w->Move(left, TopLeftOf(w).v);
}

int16_t CKorDecorator::GetVCount() { return vocCount; }

void CKorDecorator::MacMoveWindow(CWindow* w, int16_t left, int16_t top) {
    SetZoomSize(w, false);
    const Rect fr = Frame();
    // With the frame's right edge at 1024 a left of 924 is still used, while 925 sends the window
    // to StaggerWindow instead.
    if (left > fr.right - kEdgeMargin || top > fr.bottom - kEdgeMargin) StaggerWindow(w);
    else w->Move(left, top);
}

void CKorDecorator::SizeWindow(CWindow* w, const Rect* r) {
    const Rect fr = Frame();
    const int32_t width = r->right - r->left, height = r->bottom - r->top;
    // A window not yet visible is measured from the last staggered corner, a visible one from its
    // own. Point takes the vertical coordinate first.
    Point at = {lastTop, lastLeft};
    if (reinterpret_cast<WindowPeek>(MacOf(w))->visible) at = TopLeftOf(w);
    const int32_t right = std::min<int32_t>(at.h + width, fr.right - 4);
    const int32_t bottom = std::min<int32_t>(at.v + height, fr.bottom - 4);
    w->ChangeSize(S16(right - at.h), S16(bottom - at.v));
}

void CKorDecorator::SetZoomSize(CWindow* w, Boolean narrow) {
    const Rect fr = Frame();
    const int32_t d = ToolsHeight(), f = gLargeFontsHeight;
    const int32_t limit = (fr.bottom - fr.top) - d - f;
    Rect limits = w->sizeRect;
    // Limits that already fit are left alone, and the zoom state with them. This also keeps a
    // second call from adding d to stdState.top again once the first has lowered the limit.
    if (limits.bottom <= limit) return;
    limits.bottom = S16(limit);
    w->SetSizeRect(&limits);
    WindowPeek peek = reinterpret_cast<WindowPeek>(MacOf(w));
    // By the Window Manager's convention spareFlag marks a window that can zoom, and its
    // dataHandle then holds a WStateData. Other windows have no such record to change.
    if (peek->spareFlag && peek->dataHandle != nullptr) {
        auto* state = reinterpret_cast<WStateData*>(*peek->dataHandle);
        state->stdState.top = S16(state->stdState.top + d);
        if (narrow) state->stdState.right = S16(state->stdState.left + kNarrowZoomWidth);
    }
}

void CKorDecorator::PlaceBreakPointWindow(CWindow* w) {
    w->Show();
    SetZoomSize(w, false);
    const Rect fr = Frame();
    // The dock reaches 4 pixels past a work area whose right edge lies 15 inside the frame
    // window's. Our frame is the screen itself: measured from its edge the window would
    // hang off it.
    w->Move(S16(fr.right - kWorkAreaRightInset - WidthOf(w) + 4), S16(fr.bottom - HeightOf(w) - 16));
}

// The window is put 4 pixels inside the frame's right edge. With the frame from 0 to 768, a height
// of 700 and a first top of 100, the bottom would be 800, past 764, so the top becomes 64,
// provided the menu bar is no taller than that.
void CKorDecorator::PlaceDebuggerWindow(CWindow* w) {
    w->Show();
    SetZoomSize(w, false);
    const Rect fr = Frame();
    int32_t top = fr.top + 70 + ToolsHeight() + gLargeFontsHeight;
    // In a frame too low for it the window rises, so that its lower part (the code with the
    // stop) stays on the screen; never above the menu bar.
    if (top + HeightOf(w) > fr.bottom - 4) top = std::max<int32_t>(fr.bottom - 4 - HeightOf(w), fr.top + gMenuBarHeight);
    w->Move(S16(fr.right - WidthOf(w) - 4), S16(top));
}

// Gives the window's size limits as they stand, including any cut made by SetZoomSize. For a null
// or unknown window it returns false and leaves r untouched.
Boolean CKorDecorator::GetZoomSize(WindowPtr macWindow, Rect* r) {
    CWindow* w = macWindow != nullptr ? CWindow::FromMacWindow(macWindow) : nullptr;
    if (w == nullptr) return false;
    *r = w->sizeRect;
    return true;
}
