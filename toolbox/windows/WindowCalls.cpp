// toolbox/windows/WindowCalls.cpp
// Making, ordering, showing, highlighting, moving and sizing windows.
#include <cstring>
#include <vector>

#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/windows/WindowFrames.h"
#include "toolbox/windows/WindowHooks.h"
#include "toolbox/windows/WindowState.h"

using namespace windows;

namespace windows {

namespace {

// Called by CloseWindow while the window is still linked and its regions and title exist; null
// means no call.
WindowHook gCloseHook = nullptr;
WindowHook gLookHook = nullptr;
const WindowPtr kInFront = reinterpret_cast<WindowPtr>(intptr_t{-1});

// Walks the link fields and not the windows, so the head of the list and a later window are taken
// out by the same assignment. A window that is not in the list leaves the list as it was.
void Unlink(WindowPeek w) {
    WindowPeek* link = &State().list;
    while (*link != nullptr && *link != w) link = &(*link)->nextWindow;
    if (*link == w) *link = w->nextWindow;
    w->nextWindow = nullptr;
}

// Links w behind `behind` (kInFront: first; null or not a window: last).
void Link(WindowPeek w, WindowPtr behind) {
    // link is the pointer that will be overwritten. With the list A, B and `behind` A it ends as
    // A's nextWindow, which gives A, w, B; with kInFront it stays the list head.
    WindowPeek* link = &State().list;
    if (behind != kInFront) {
        while (*link != nullptr) {
            WindowPeek here = *link;
            // Advanced before the test, so that on a match link already names the slot after
            // `behind`.
            link = &here->nextWindow;
            if (reinterpret_cast<WindowPtr>(here) == behind) break;
        }
    }
    w->nextWindow = *link;
    *link = w;
}

// Moves the port so that its content's top-left lies at the global point.
void PlaceContent(WindowPeek w, int16_t h, int16_t v) {
    // A global coordinate is the local one minus the bounds' origin: with portRect.left 0 and h
    // 100, bounds.left becomes -100 and local 0 lands on global 100.
    Rect& b = w->port.portBits.bounds;
    // Taken before left and top change, because right and bottom are rebuilt from them.
    const int16_t width = b.right - b.left, height = b.bottom - b.top;
    b.left = static_cast<int16_t>(w->port.portRect.left - h);
    b.top = static_cast<int16_t>(w->port.portRect.top - v);
    b.right = static_cast<int16_t>(b.left + width);
    b.bottom = static_cast<int16_t>(b.top + height);
    // The pixel map has bounds of its own, which must agree with the port's or drawing would land
    // elsewhere.
    if (w->port.portPixMap != nullptr && *w->port.portPixMap != nullptr) (*w->port.portPixMap)->bounds = b;
}

// Paints just the part of the frame that can be seen: the gray region, less the visible windows in
// front of w, cut to w's structure, less its content. The walk runs from the front and stops at w,
// since windows behind cover nothing of it.
void RedrawFrame(WindowPeek w) {
    if (!w->visible) return;
    RgnHandle area = NewRgn();
    RgnHandle avail = NewRgn();
    CopyRgn(State().grayRgn, avail);
    for (WindowPeek p : Windows()) {
        if (p == w) break;
        if (p->visible) DiffRgn(avail, p->strucRgn, avail);
    }
    SectRgn(w->strucRgn, avail, area);
    DiffRgn(area, w->contRgn, area);
    PaintFrameIn(w, area);
    DisposeRgn(avail);
    DisposeRgn(area);
}

// A palette is a floating window or a plain box that the program keeps in front of the
// others (the tools, a tip): it never shows as the active window.
bool IsPalette(WindowPeek w) {
    const FrameKind kind = StyleOf(w->procID).kind;
    return kind == FrameKind::kFloating || kind == FrameKind::kPlain;
}

// The scroll bars inside the frame follow its look: a window that loses the look to a
// dialog while a palette stayed in front gets no deactivate event to dim them.
void SetHilite(WindowPeek w, bool on) {
    if (w == nullptr || (w->hilited != 0) == on) return;
    // Changed before the redraw and the hook: PaintFrameIn is handed only the record and an area,
    // and a hook that asks ShowsActiveLook gets its answer from this field.
    w->hilited = on;
    RedrawFrame(w);
    if (gLookHook != nullptr && w->visible && !IsPalette(w)) gLookHook(reinterpret_cast<WindowPtr>(w));
}

// Of the windows that are not palettes, only the frontmost visible one looks active, even
// when a palette lies in front of it: a dialog brought up over a model window behind the
// tools takes the active look from it, and gives it back when it goes.
void ShowOneActiveFrame() {
    WindowPeek active = nullptr;
    for (WindowPeek p : Windows())
        if (p->visible && !IsPalette(p)) {
            active = p;
            break;
        }
    // The others are dimmed before the active one is lit, so two such frames never look active at
    // once. SetHilite ignores windows already in the right state, which makes repeated passes
    // cheap.
    for (WindowPeek p : Windows())
        if (p->visible && !IsPalette(p) && p != active) SetHilite(p, false);
    if (active != nullptr) SetHilite(active, true);
}

// After the front window changed: the one that lost the front is unhighlighted and
// deactivated, the new front one highlighted and activated.
void FrontChanged(WindowPtr oldFront) {
    // Compares with the front window of this moment, so callers read oldFront before their change
    // and call this after it.
    WindowPtr front = FrontWindow();
    if (front == oldFront) return;
    // The old front may be gone by now; then it gets neither a redraw nor a deactivate.
    if (oldFront != nullptr && IsWindow(oldFront)) {
        SetHilite(Peek(oldFront), false);
        State().curDeactive = oldFront;
        // A window that loses the front before its activate was taken no longer needs one; the
        // same holds for a pending deactivate below.
        if (State().curActivate == oldFront) State().curActivate = nullptr;
    }
    if (front != nullptr) {
        SetHilite(Peek(front), true);
        State().curActivate = front;
        if (State().curDeactive == front) State().curDeactive = nullptr;
    }
    // A palette coming or going leaves the active look where it is.
    const bool paletteLeft = oldFront == nullptr || !IsWindow(oldFront) || IsPalette(Peek(oldFront));
    // When a palette comes up in front of a document, the document was dimmed above and this pass
    // lights it again. When one palette gives way to another, the pass is skipped.
    if (!paletteLeft || (front != nullptr && !IsPalette(Peek(front)))) ShowOneActiveFrame();
}

// All four ways of making a window end here. Storage from the caller must hold a whole
// WindowRecord and is cleared; null storage is allocated. The result is null for null bounds or
// when that allocation fails.
WindowPtr Make(void* storage, const Rect* bounds, ConstStr255Param title, Boolean visible, int16_t procID,
               WindowPtr behind, Boolean goAway, intptr_t refCon) {
    if (bounds == nullptr) return nullptr;
    WindowPeek w = static_cast<WindowPeek>(storage);
    const bool own = w == nullptr;
    if (own) {
        w = reinterpret_cast<WindowPeek>(NewPtrClear(sizeof(WindowRecord)));
        if (w == nullptr) return nullptr;
    } else {
        std::memset(w, 0, sizeof *w);
    }
    GrafPtr saved;
    // OpenPort makes the new port the current one, so the caller's port is put back.
    GetPort(&saved);
    OpenPort(&w->port);
    SetPort(saved);
    // The port rectangle starts at local 0,0 and keeps only the size; PlaceContent supplies the
    // position. Bounds of top 50, left 20, bottom 250, right 320 give a port 200 high and 300
    // wide.
    w->port.portRect = Rect{0, 0, static_cast<int16_t>(bounds->bottom - bounds->top),
                            static_cast<int16_t>(bounds->right - bounds->left)};
    PlaceContent(w, bounds->left, bounds->top);
    // DisposeWindow reads this to decide whether the record is to be freed.
    w->ownStorage = own;
    w->procID = procID;
    w->windowKind = userKind;
    w->goAwayFlag = goAway;
    w->refCon = refCon;
    w->strucRgn = NewRgn();
    w->contRgn = NewRgn();
    w->updateRgn = NewRgn();
    const FrameStyle style = StyleOf(procID);
    w->spareFlag = style.zoom;
    if (style.zoom) {
        w->dataHandle = NewHandleClear(sizeof(WStateData));
        // Without this block the window still works, but ZoomWindow returns without doing
        // anything.
        if (w->dataHandle != nullptr) {
            WStateData& st = *reinterpret_cast<WStateDataPtr>(*w->dataHandle);
            st.userState = *bounds;
            const Rect gray = (*State().grayRgn)->rgnBBox;
            // The zoomed content fills the gray area less a margin, with room above for the title
            // bar: a gray top of 20 and a title height of 18 put the content at 40.
            st.stdState = Rect{static_cast<int16_t>(gray.top + style.titleHeight + 2),
                               static_cast<int16_t>(gray.left + 4), static_cast<int16_t>(gray.bottom - 4),
                               static_cast<int16_t>(gray.right - 4)};
        }
    }
    // The window is still invisible, so setting the title draws nothing, and the first frame shown
    // already has it.
    SetWTitle(reinterpret_cast<WindowPtr>(w), title);
    Link(w, behind);
    Recalculate();
    // Linked as invisible and shown only now, so a new window takes the same path through the
    // front change and activation as one shown later.
    if (visible) ShowWindow(reinterpret_cast<WindowPtr>(w));
    return reinterpret_cast<WindowPtr>(w);
}

}  // namespace

void SetCloseHook(WindowHook hook) { gCloseHook = hook; }
void SetLookHook(WindowHook hook) { gLookHook = hook; }

// Palettes count as active whatever their highlight, and so does a pointer that is no window, so
// that content drawn outside a window is not dimmed.
bool ShowsActiveLook(WindowPtr window) {
    if (!IsWindow(window)) return true;
    WindowPeek w = Peek(window);
    return w->hilited != 0 || IsPalette(w);
}

}  // namespace windows

WindowPtr NewWindow(void* wStorage, const Rect* boundsRect, ConstStr255Param title, Boolean visible,
                    int16_t theProc, WindowPtr behind, Boolean goAwayFlag, intptr_t refCon) {
    return Make(wStorage, boundsRect, title, visible, theProc, behind, goAwayFlag, refCon);
}

// Makes the same window as NewWindow, with a port from OpenPort.
WindowPtr NewCWindow(void* wStorage, const Rect* boundsRect, ConstStr255Param title, Boolean visible,
                     int16_t procID, WindowPtr behind, Boolean goAwayFlag, intptr_t refCon) {
    return Make(wStorage, boundsRect, title, visible, procID, behind, goAwayFlag, refCon);
}

// 'WIND' in this machine's order: bounds (0), procID (8), visible (10), goAwayFlag (12),
// refCon (14), title (18).
WindowPtr GetNewWindow(int16_t windowID, void* wStorage, WindowPtr behind) {
    Handle h = GetResource('WIND', windowID);
    if (h == nullptr || *h == nullptr) return nullptr;
    const Size size = GetHandleSize(h);
    // Eighteen bytes of fixed fields and the title's length byte are the least that can be read.
    if (size < 19) return nullptr;
    const char* p = *h;
    Rect bounds;
    // The fields are copied out byte by byte because refCon, at offset 14, does not lie on a
    // four-byte boundary.
    std::memcpy(&bounds, p, sizeof bounds);
    int16_t procID, visible, goAway;
    int32_t refCon;
    std::memcpy(&procID, p + 8, 2);
    std::memcpy(&visible, p + 10, 2);
    std::memcpy(&goAway, p + 12, 2);
    std::memcpy(&refCon, p + 14, 4);
    Str255 title{};
    const uint8_t length = static_cast<uint8_t>(p[18]);
    // The title is cut to the bytes the resource really has: a size of 24 with a length byte of 10
    // leaves 5 characters.
    const uint8_t fits = static_cast<uint8_t>(size - 19 < length ? size - 19 : length);
    title[0] = fits;
    std::memcpy(title + 1, p + 19, fits);
    return Make(wStorage, &bounds, title, visible != 0, procID, behind, goAway != 0, refCon);
}

WindowPtr GetNewCWindow(int16_t windowID, void* wStorage, WindowPtr behind) {
    return GetNewWindow(windowID, wStorage, behind);
}

namespace {

// Removes the first match and says whether there was one. It returns straight after the erase,
// which invalidates the iterator.
template <typename T>
bool TakeOut(std::vector<T>& list, T item) {
    for (auto it = list.begin(); it != list.end(); ++it)
        if (*it == item) {
            list.erase(it);
            return true;
        }
    return false;
}

// A modal window that goes lets the floating windows come back.
void ModalWindowGoes(WindowPtr theWindow) {
    // The show is tied to the entry found, so a modal window that is hidden and later closed
    // lowers the count once, not twice.
    if (TakeOut(State().modalWindows, theWindow)) ShowFloatingWindows();
}

}  // namespace

void HideFloatingWindows() {
    WindowState& s = State();
    // Hiding nests. With two modal windows the count goes 0, 1, 2, 1, 0: the palettes go at the
    // first step and return at the last.
    if (s.floatsHidden++ > 0) return;
    // The palettes only: a floating dialog is a status the program shows (a run's, a file
    // write's), which stays in view, also under the alert it may lead to.
    for (WindowPeek w : Windows())
        if (w->visible && StyleOf(w->procID).kind == FrameKind::kFloating && w->windowKind != dialogKind) {
            s.hiddenFloats.push_back(reinterpret_cast<WindowPtr>(w));
            HideWindow(reinterpret_cast<WindowPtr>(w));
        }
}

void ShowFloatingWindows() {
    WindowState& s = State();
    // A show without a matching hide is ignored, which keeps the count from going below zero.
    if (s.floatsHidden == 0 || --s.floatsHidden > 0) return;
    // Taken out of the shared state first, so the list is already empty if showing a window leads
    // to a new hide. ShowWindow does not reorder windows, so each palette comes back at its old
    // depth.
    const std::vector<WindowPtr> hidden = std::move(s.hiddenFloats);
    s.hiddenFloats.clear();
    for (WindowPtr w : hidden)
        if (IsWindow(w)) ShowWindow(w);
}

void StopHidingFloatingWindowsFor(WindowPtr modal) { ModalWindowGoes(modal); }

void HideFloatingWindowsWhile(WindowPtr modal) {
    WindowState& s = State();
    if (!IsWindow(modal)) return;
    // A window already entered is not counted again, since it will be taken out only once, when it
    // is closed, hidden or released by StopHidingFloatingWindowsFor.
    for (WindowPtr w : s.modalWindows)
        if (w == modal) return;
    s.modalWindows.push_back(modal);
    HideFloatingWindows();
}

void CloseWindow(WindowPtr theWindow) {
    if (!IsWindow(theWindow)) return;
    TakeOut(State().hiddenFloats, theWindow);   // a hidden palette that goes is not shown again
    ModalWindowGoes(theWindow);
    WindowPeek w = Peek(theWindow);
    // Read after the palettes have come back, because one of them may now be the front window.
    const WindowPtr oldFront = FrontWindow();
    if (gCloseHook) gCloseHook(theWindow);
    // Unlinked inside Rearrange, while the regions still exist; they are disposed only further
    // down.
    Rearrange(nullptr, Point{0, 0}, [&] { Unlink(w); });
    WindowState& s = State();
    if (s.curActivate == theWindow) s.curActivate = nullptr;
    if (s.curDeactive == theWindow) s.curDeactive = nullptr;
    if (oldFront == theWindow) {
        w->hilited = false;
        // Null is passed as the old front so that the closing window is not entered for a
        // deactivate, which would leave a pointer to a dead window.
        FrontChanged(nullptr);
        s.curDeactive = nullptr;
        // FrontChanged treats a null old front like a palette and skips the pass if a palette is
        // now in front; a closed document must still hand its active look to the next one.
        if (!IsPalette(w)) ShowOneActiveFrame();
    }
    DisposeRgn(w->strucRgn);
    DisposeRgn(w->contRgn);
    DisposeRgn(w->updateRgn);
    if (w->titleHandle) DisposeHandle(reinterpret_cast<Handle>(w->titleHandle));
    if (w->dataHandle) DisposeHandle(w->dataHandle);
    // The record may be the caller's memory and outlive the window, so no stale handles stay in
    // it; GetWTitle then gives an empty title.
    w->strucRgn = w->contRgn = w->updateRgn = nullptr;
    w->titleHandle = nullptr;
    w->dataHandle = nullptr;
    ClosePort(&w->port);
}

void DisposeWindow(WindowPtr theWindow) {
    if (!IsWindow(theWindow)) return;
    // Must be read before the close. Storage that came from the caller is left for the caller to
    // free.
    const bool own = Peek(theWindow)->ownStorage;
    CloseWindow(theWindow);
    if (own) DisposePtr(reinterpret_cast<Ptr>(theWindow));
}

void SetWTitle(WindowPtr theWindow, ConstStr255Param title) {
    if (theWindow == nullptr) return;
    WindowPeek w = Peek(theWindow);
    // A null title counts as an empty one. The handle holds the length byte and the text, hence
    // the sizes of length + 1.
    const uint8_t length = title ? title[0] : 0;
    if (w->titleHandle == nullptr)
        w->titleHandle = reinterpret_cast<StringHandle>(NewHandle(length + 1));
    else
        SetHandleSize(reinterpret_cast<Handle>(w->titleHandle), length + 1);
    if (w->titleHandle == nullptr || *w->titleHandle == nullptr) return;
    (*w->titleHandle)[0] = length;
    if (length) std::memcpy(*w->titleHandle + 1, title + 1, length);
    // Make sets the title before it links the window, when there is no frame to draw.
    if (IsWindow(theWindow)) RedrawFrame(w);
}

void GetWTitle(WindowPtr theWindow, Str255 title) {
    if (title == nullptr) return;
    title[0] = 0;
    if (theWindow == nullptr) return;
    WindowPeek w = Peek(theWindow);
    // Copies the length byte along with the text, so the caller's buffer needs up to 256 bytes.
    if (w->titleHandle && *w->titleHandle) std::memcpy(title, *w->titleHandle, (*w->titleHandle)[0] + 1u);
}

void SetWRefCon(WindowPtr theWindow, intptr_t data) {
    if (theWindow) Peek(theWindow)->refCon = data;
}
intptr_t GetWRefCon(WindowPtr theWindow) { return theWindow ? Peek(theWindow)->refCon : 0; }
void SetWindowKind(WindowPtr theWindow, int16_t kind) {
    if (theWindow) Peek(theWindow)->windowKind = kind;
}
int16_t GetWindowKind(WindowPtr theWindow) { return theWindow ? Peek(theWindow)->windowKind : 0; }
// The variant is the low four bits of the procID: 20 gives 4.
int16_t GetWVariant(WindowPtr theWindow) { return theWindow ? static_cast<int16_t>(Peek(theWindow)->procID & 15) : 0; }

// Changes the look alone; no activate or deactivate is entered.
void HiliteWindow(WindowPtr theWindow, Boolean fHilite) {
    if (IsWindow(theWindow)) SetHilite(Peek(theWindow), fHilite != 0);
}

// Changes the order alone; highlighting and activation are left to SelectWindow.
void BringToFront(WindowPtr theWindow) {
    if (!IsWindow(theWindow) || State().list == Peek(theWindow)) return;
    WindowPeek w = Peek(theWindow);
    Rearrange(nullptr, Point{0, 0}, [&] {
        Unlink(w);
        Link(w, kInFront);
    });
}

void SelectWindow(WindowPtr theWindow) {
    if (!IsWindow(theWindow)) return;
    // The window that was in front was the active one; others keep their highlighting
    // (floating windows the program highlights itself).
    WindowPtr oldActive = FrontWindow();
    // Cleared when there is nothing to deactivate: the window is in front already, or the front
    // one was not highlighted.
    if (oldActive == theWindow || (oldActive != nullptr && !Peek(oldActive)->hilited)) oldActive = nullptr;
    BringToFront(theWindow);
    if (oldActive != nullptr) {
        SetHilite(Peek(oldActive), false);
        State().curDeactive = oldActive;
        if (State().curActivate == oldActive) State().curActivate = nullptr;
    }
    // A window that already looks active gets no second activate.
    if (!Peek(theWindow)->hilited) {
        SetHilite(Peek(theWindow), true);
        State().curActivate = theWindow;
    }
    // Another document may still be lit behind the palette that was in front; this dims it.
    if (!IsPalette(Peek(theWindow))) ShowOneActiveFrame();
}

void SendBehind(WindowPtr theWindow, WindowPtr behindWindow) {
    // A window cannot go behind itself: once unlinked it would not be found, and Link would put it
    // last.
    if (!IsWindow(theWindow) || theWindow == behindWindow) return;
    const WindowPtr oldFront = FrontWindow();
    WindowPeek w = Peek(theWindow);
    Rearrange(nullptr, Point{0, 0}, [&] {
        Unlink(w);
        Link(w, behindWindow);
    });
    if (oldFront == theWindow) FrontChanged(oldFront);
}

// Changes visibility alone. ShowWindow and HideWindow add the change of highlight and activation.
void ShowHide(WindowPtr theWindow, Boolean showFlag) {
    if (!IsWindow(theWindow) || (Peek(theWindow)->visible != 0) == (showFlag != 0)) return;
    WindowPeek w = Peek(theWindow);
    Rearrange(nullptr, Point{0, 0}, [&] { w->visible = showFlag != 0; });
}

void ShowWindow(WindowPtr theWindow) {
    if (!IsWindow(theWindow) || Peek(theWindow)->visible) return;
    const WindowPtr oldFront = FrontWindow();
    ShowHide(theWindow, true);
    // A window that comes up behind others leaves the active one as it is.
    if (FrontWindow() == theWindow) FrontChanged(oldFront);
}

void MacShowWindow(WindowPtr theWindow) { ShowWindow(theWindow); }

void HideWindow(WindowPtr theWindow) {
    if (!IsWindow(theWindow)) return;
    // Done before the visibility test, so a modal window that is already invisible still releases
    // the palettes.
    ModalWindowGoes(theWindow);
    if (!Peek(theWindow)->visible) return;
    const WindowPtr oldFront = FrontWindow();
    ShowHide(theWindow, false);
    if (oldFront == theWindow) FrontChanged(oldFront);
}

void MoveWindow(WindowPtr theWindow, int16_t hGlobal, int16_t vGlobal, Boolean front) {
    if (!IsWindow(theWindow)) return;
    WindowPeek w = Peek(theWindow);
    const Rect content = GlobalContent(w);
    // Point takes v first. Moving content from left 100, top 50 to left 130, top 40 gives v -10, h
    // 30.
    const Point delta{static_cast<int16_t>(vGlobal - content.top), static_cast<int16_t>(hGlobal - content.left)};
    if (delta.h != 0 || delta.v != 0) {
        Rearrange(w, delta, [&] {
            PlaceContent(w, hGlobal, vGlobal);
            // The area still waiting to be drawn travels with the window, so the same part of the
            // content stays marked.
            OffsetRgn(w->updateRgn, delta.h, delta.v);
        });
    }
    if (front) SelectWindow(theWindow);
}

void MacMoveWindow(WindowPtr theWindow, int16_t hGlobal, int16_t vGlobal, Boolean front) {
    MoveWindow(theWindow, hGlobal, vGlobal, front);
}

void SizeWindow(WindowPtr theWindow, int16_t width, int16_t height, Boolean fUpdate) {
    if (!IsWindow(theWindow) || width <= 0 || height <= 0) return;
    WindowPeek w = Peek(theWindow);
    Rect& r = w->port.portRect;
    if (r.right - r.left == width && r.bottom - r.top == height) return;
    RgnHandle before = NewRgn();
    // A copy is needed because Rearrange brings contRgn to the new size. Growing from 200 to 260
    // wide leaves a strip of 60 as the added area.
    CopyRgn(w->contRgn, before);
    Rearrange(w, Point{0, 0}, [&] {
        r.right = static_cast<int16_t>(r.left + width);
        r.bottom = static_cast<int16_t>(r.top + height);
    });
    if (!fUpdate) {
        // The caller draws the new area itself.
        RgnHandle added = NewRgn();
        DiffRgn(w->contRgn, before, added);
        // Takes away only the gained area; updates that were pending elsewhere stay.
        DiffRgn(w->updateRgn, added, w->updateRgn);
        DisposeRgn(added);
    }
    DisposeRgn(before);
}

void ZoomWindow(WindowPtr theWindow, int16_t partCode, Boolean front) {
    if (!IsWindow(theWindow) || (partCode != inZoomIn && partCode != inZoomOut)) return;
    WindowPeek w = Peek(theWindow);
    if (w->dataHandle == nullptr) return;
    WStateData& st = *reinterpret_cast<WStateDataPtr>(*w->dataHandle);
    // Zooming out stores the present place and size, so that inZoomIn can return to them even
    // after the user has moved the window.
    if (partCode == inZoomOut) st.userState = GlobalContent(w);
    // A copy, since st refers into a handle's block that may move while windows are rearranged.
    const Rect target = partCode == inZoomOut ? st.stdState : st.userState;
    Rearrange(w, Point{0, 0}, [&] {
        Rect& r = w->port.portRect;
        r.right = static_cast<int16_t>(r.left + target.right - target.left);
        r.bottom = static_cast<int16_t>(r.top + target.bottom - target.top);
        PlaceContent(w, target.left, target.top);
    });
    // The whole content is drawn again at its new size.
    RgnHandle all = NewRgn();
    CopyRgn(w->contRgn, all);
    PaintOne(theWindow, all);
    DisposeRgn(all);
    if (front) SelectWindow(theWindow);
}

// Each slot is a single pointer, so a new front change replaces an entry that has not been read
// yet.
void LMSetCurActivate(WindowPtr window) { State().curActivate = window; }
void LMSetCurDeactive(WindowPtr window) { State().curDeactive = window; }
WindowPtr LMGetCurActivate() { return State().curActivate; }
WindowPtr LMGetCurDeactive() { return State().curDeactive; }
