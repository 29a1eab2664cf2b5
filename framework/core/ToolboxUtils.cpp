// framework/core/ToolboxUtils.cpp
#include "framework/core/ToolboxUtils.h"

#include <algorithm>
#include <csignal>

#include "framework/core/AppHooks.h"
#include "framework/core/CanFail.h"
#include "framework/core/Failure.h"
#include "toolbox/events/Events.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/text/TextUtils.h"
#include "toolbox/utilities/Gestalt.h"
#include "toolbox/utilities/Traps.h"
#include "toolbox/windows/Windows.h"

namespace {

// Gathers helpers over the Toolbox: dialog placement, font lookup, small icons, keyboard and
// cancel tests, window order and trap checks. Both dialog functions take their place from
// PlaceOnScreen, so a dialog lands on the same spot whether its resource is rewritten or only a
// point is wanted. Cancelling has two sources, a flag set by PostInterrupt and command-period in
// the event queue, and AbortInQueueTCL joins them.
constexpr int16_t kStdOpenDialog = -4000;
constexpr int16_t kStdSaveDialog = -3999;
constexpr int16_t kTopmostDialogTop = 46;   // keeps dialogs clear of the menu bar

Point PlaceOnScreen(int16_t width, int16_t height) {
    const Rect& screen = qd.screenBits.bounds;
    const int32_t screenWidth = screen.right - screen.left;
    const int32_t screenHeight = screen.bottom - screen.top;
    Point p;
    p.h = static_cast<int16_t>((screenWidth - width) / 2);
    // On a 640 by 480 screen a 300 by 150 dialog goes to h 170, v 110. One 400 high would get v 26
    // and is moved down to 46.
    p.v = static_cast<int16_t>(std::max<int32_t>((screenHeight - height) / 3, kTopmostDialogTop));
    return p;
}

// The dialog's rectangle stands first in both 'DLOG' and 'ALRT'.
Rect* LoadDialogRect(ResType type, int16_t id) {
    Handle h = GetResourceCanFail(type, id);
    FailNILRes(h);
    // A block too short for a rectangle is reported like a missing resource, so the cast below
    // never reads past its end.
    if (GetHandleSize(h) < static_cast<Size>(sizeof(Rect))) Failure(resNotFound, 0);
    return reinterpret_cast<Rect*>(*h);
}

}  // namespace

void GetFontNumber(ConstStr255Param name, int16_t* number) {
    GetFNum(name, number);
    // GetFNum answers 0 both for font 0 and for an unknown name; comparing with font 0's own name
    // tells them apart.
    if (*number != 0) return;
    Str255 fontZero;
    GetFontName(0, fontZero);
    if (!EqualString(name, fontZero, false, true)) *number = -1;
}

void PositionDialog(ResType type, int16_t id) {
    // r points straight into a relocatable block, so nothing that may move memory can come between
    // here and the store below.
    Rect* r = LoadDialogRect(type, id);
    const int16_t width = static_cast<int16_t>(r->right - r->left);
    const int16_t height = static_cast<int16_t>(r->bottom - r->top);
    const Point topLeft = PlaceOnScreen(width, height);
    *r = Rect{topLeft.v, topLeft.h, static_cast<int16_t>(topLeft.v + height), static_cast<int16_t>(topLeft.h + width)};
}

void FindDlogPosition(ResType type, int16_t id, Point* where) {
    if (id == kStdOpenDialog) {
        *where = PlaceOnScreen(348, 200);
    } else if (id == kStdSaveDialog) {
        *where = PlaceOnScreen(304, 184);
    } else {
        // Copied by value, so the loaded resource keeps its own position.
        const Rect r = *LoadDialogRect(type, id);
        *where = PlaceOnScreen(static_cast<int16_t>(r.right - r.left), static_cast<int16_t>(r.bottom - r.top));
    }
}

void DrawSICN(int16_t id, int16_t index, Point where) {
    constexpr Size kIconBytes = 32;   // 16 rows of 2 bytes
    Handle icons = GetResourceCanFail('SICN', id);
    FailNILRes(icons);
    // Icon 3 needs 96 bytes, so a resource of 64 bytes holds only icons 1 and 2.
    if (index < 1 || index * kIconBytes > GetHandleSize(icons)) return;
    // CopyBits may move memory while baseAddr points into the block, hence the lock. Restoring the
    // saved state, instead of unlocking, keeps a handle locked that was locked on entry.
    const SignedByte state = HGetState(icons);
    HLock(icons);
    BitMap icon;
    icon.baseAddr = *icons + (index - 1) * kIconBytes;
    icon.rowBytes = 2;
    icon.bounds = Rect{0, 0, 16, 16};
    GrafPtr port;
    GetPort(&port);
    const Rect dst{where.v, where.h, static_cast<int16_t>(where.v + 16), static_cast<int16_t>(where.h + 16)};
    CopyBits(&icon, GetPortBitMapForCopyBits(port), &icon.bounds, &dst, srcCopy, nullptr);
    HSetState(icons, state);
}

Boolean KeyIsDown(int16_t keyCode) {
    KeyMap keys;
    GetKeys(keys);
    const auto* bytes = reinterpret_cast<const uint8_t*>(keys);
    // Key code 55 is bit 7 of byte 6 (55 / 8 and 55 % 8). The mask keeps the byte index inside the
    // 16-byte key map.
    return (bytes[(keyCode / 8) & 15] >> (keyCode % 8)) & 1;
}

Boolean IsCancelEvent(const EventRecord* event) {
    return (event->modifiers & cmdKey) != 0 && (event->message & charCodeMask) == '.';
}

namespace {

// volatile sig_atomic_t is the type that the language lets a signal handler write.
volatile std::sig_atomic_t sInterrupted = 0;

}  // namespace

void PostInterrupt() { sInterrupted = 1; }

Boolean AbortInQueueTCL() {
    if (sInterrupted) {
        // Cleared as it is reported, so one interrupt stops one operation.
        sInterrupted = 0;
        return true;
    }
    if (gInBackground) return false;
    EventRecord event;
    // EventAvail leaves the event queued, so a key-down that is not command-period still reaches
    // the event loop.
    if (EventAvail(keyDownMask, &event) && IsCancelEvent(&event)) {
        FlushEvents(keyDownMask, 0);
        return true;
    }
    return false;
}

Boolean IsSystemWindow(WindowPtr window) {
    return window != nullptr && reinterpret_cast<WindowPeek>(window)->windowKind < 0;
}

void BringBehind(WindowPtr window, WindowPtr behind) {
    // The scratch region is shared and made on first use; whatever it held before is overwritten
    // here.
    if (gUtilRgn == nullptr) gUtilRgn = NewRgn();
    GrafPtr savedPort;
    GetPort(&savedPort);
    // The window's visible part before the move, in global coordinates.
    SetPort(window);
    CopyRgn(window->visRgn, gUtilRgn);
    const Rect& bounds = window->portBits.bounds;
    // visRgn is in local coordinates. A window whose content starts at global h 100 has
    // bounds.left -100, so the region moves right by 100.
    OffsetRgn(gUtilRgn, static_cast<int16_t>(-bounds.left), static_cast<int16_t>(-bounds.top));
    SendBehind(window, behind);
    // What of the frame and content was hidden before is painted now.
    DiffRgn(reinterpret_cast<WindowPeek>(window)->strucRgn, gUtilRgn, gUtilRgn);
    // SendBehind does not draw the newly exposed parts of a window that moves forward, so they are
    // painted here and the visible regions from this window back are recomputed.
    PaintOne(window, gUtilRgn);
    CalcVisBehind(window, gUtilRgn);
    SetPort(savedPort);
}

Boolean TrapAvailable(uint16_t trap) {
    // Entries of absent traps hold this address, so a trap is available when its own address
    // differs.
    const UniversalProcPtr unimplemented = NGetTrapAddress(kUnimplementedTrap, ToolTrap);
    TrapType type = OSTrap;
    // Bit 0x0800 marks a Toolbox trap. The low 11 bits are its table entry: 0xA860 becomes 0x060.
    if (trap & 0x0800) {
        type = ToolTrap;
        trap &= 0x07FF;
        // A short table when InitGraf and its twin share one entry.
        const uint16_t tableSize =
            NGetTrapAddress(0xA86E, ToolTrap) == NGetTrapAddress(0xAA6E, ToolTrap) ? 0x200 : 0x400;
        // In a short table, entry 0x26E would alias 0x06E and look present, so numbers past the
        // end are refused before the lookup.
        if (trap >= tableSize) return false;
    }
    return NGetTrapAddress(trap, type) != unimplemented;
}

Boolean WNEIsImplemented() {
    SysEnvRec world{};
    SysEnvirons(1, &world);
    if (world.machineType < 0) return false;
    return TrapAvailable(0xA860);
}

void FlushCache() {}
