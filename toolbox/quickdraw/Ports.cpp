// toolbox/quickdraw/Ports.cpp
// Graphics ports: opening and closing, the current port, the origin, the clip region
// and the conversion between local and global coordinates.
#include <cstring>

#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QDInternal.h"
#include "toolbox/quickdraw/Screen.h"

// Keeps the graphics port records and the global naming the current one. OpenPort allocates a
// port's regions and pixel map handle, InitPort gives the fields their starting values and makes
// the port current, and ClosePort releases what OpenPort made. Most of the other calls act on
// qd.thePort and do nothing when it is null. Local coordinates are tied to global ones through
// portBits.bounds, so code that changes portBits must also bring portPixMap, a second description
// of the same pixels, up to date.
QDGlobals qd;

namespace qdraw {

namespace {
OSErr gLastError = noErr;
// The clip a fresh port starts with: wide enough to leave the limiting to visRgn and the bitmap's
// bounds.
constexpr Rect kWideOpen{-32767, -32767, 32767, 32767};

// Copies portBits into the port's pixel map after a change of bitmap or bounds. Fields that don't
// depend on portBits, such as the resolution, keep their values, and a port without a pixel map is
// left alone.
void SyncPixMap(GrafPtr port) {
    if (port->portPixMap == nullptr || *port->portPixMap == nullptr) return;
    PixMap& pm = **port->portPixMap;
    pm.baseAddr = port->portBits.baseAddr;
    pm.rowBytes = port->portBits.rowBytes;
    pm.bounds = port->portBits.bounds;
    // A one-bit bitmap as the port's pixels: its pixel map says one bit, one component.
    const bool deep = (port->portBits.rowBytes & kPixMapFlag) != 0;
    pm.pixelType = deep ? 16 : 0;
    pm.pixelSize = deep ? 32 : 1;
    pm.cmpCount = deep ? 3 : 1;
    pm.cmpSize = deep ? 8 : 1;
}
}  // namespace

void SetError(OSErr err) { gLastError = err; }
GrafPtr Port() { return qd.thePort; }

// A 32-bit pixel map record for the given pixels (PixMap.h fields as Color QuickDraw sets them).
void FillPixMap(PixMap& pm, Ptr base, int16_t rowBytes, const Rect& bounds) {
    // Clearing first leaves the fields not set below, pmTable among them, at zero or null.
    std::memset(&pm, 0, sizeof pm);
    pm.baseAddr = base;
    pm.rowBytes = rowBytes;
    pm.bounds = bounds;
    // Fixed keeps the whole part in the upper 16 bits, so this is 72.0 pixels per inch.
    pm.hRes = pm.vRes = 72 << 16;
    pm.pixelType = 16;                    // RGBDirect
    pm.pixelSize = 32;
    pm.cmpCount = 3;
    pm.cmpSize = 8;
}

}  // namespace qdraw

// Reading the error doesn't clear it; it stands until the next SetError.
OSErr QDError() { return qdraw::gLastError; }

// Resets a port whose regions already exist: RectRgn refills the two handles in place, so a new
// record has to come through OpenPort. The port starts out covering the whole screen.
void InitPort(GrafPtr port) {
    if (port == nullptr) return;
    port->device = 0;
    port->portBits = qd.screenBits;
    port->portRect = qd.screenBits.bounds;
    RectRgn(port->visRgn, &qd.screenBits.bounds);
    RectRgn(port->clipRgn, &qdraw::kWideOpen);
    // 0-bits take the background colour and 1-bits the foreground, so with the colours set below
    // the background starts solid white, and the pen and fill solid black.
    std::memset(&port->bkPat, 0, sizeof port->bkPat);
    std::memset(&port->fillPat, 0xFF, sizeof port->fillPat);
    port->pnLoc = Point{0, 0};
    port->pnSize = Point{1, 1};
    port->pnMode = patCopy;
    std::memset(&port->pnPat, 0xFF, sizeof port->pnPat);
    port->pnVis = 0;
    port->txFont = 0;
    port->txFace = normal;
    port->txMode = srcOr;
    port->txSize = 0;
    port->spExtra = 0;
    port->fgColor = blackColor;
    port->bkColor = whiteColor;
    port->colrBit = 0;
    port->patStretch = 0;
    port->picSave = nullptr;
    port->rgnSave = nullptr;
    port->polySave = nullptr;
    port->grafProcs = nullptr;
    port->portVersion = static_cast<int16_t>(0xC000);
    port->rgbFgColor = RGBColor{0, 0, 0};
    port->rgbBkColor = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
    port->chExtra = 0;
    port->pnLocHFrac = 0;
    port->rgbOpColor = RGBColor{0x8000, 0x8000, 0x8000};
    // The highlight colour is copied into the port here, as it stands at this moment.
    LMGetHiliteRGB(&port->rgbHiliteColor);
    port->pnPixPat = nullptr;
    port->bkPixPat = nullptr;
    port->fillPixPat = nullptr;
    if (port->portPixMap != nullptr && *port->portPixMap != nullptr)
        qdraw::FillPixMap(**port->portPixMap, port->portBits.baseAddr, port->portBits.rowBytes,
                          port->portBits.bounds);
    SetPort(port);
}

// The record is cleared before anything is allocated, so its old contents are ignored and any
// handles in them are not released. Call it on a new or closed port; InitPort is the call for one
// already open.
void OpenPort(GrafPtr port) {
    if (port == nullptr) return;
    std::memset(port, 0, sizeof *port);
    port->visRgn = NewRgn();
    port->clipRgn = NewRgn();
    port->portPixMap = reinterpret_cast<PixMapHandle>(NewHandleClear(sizeof(PixMap)));
    if (port->visRgn == nullptr || port->clipRgn == nullptr || port->portPixMap == nullptr)
        qdraw::SetError(memFullErr);
    InitPort(port);
}

// Releases the regions and the pixel map record, but not the pixels at portBits.baseAddr, which
// belong to whoever supplied them.
void ClosePort(GrafPtr port) {
    if (port == nullptr) return;
    // Recordings are dropped first, while the port's handles are all still in place.
    qdraw::ForgetRgnRecording(port);
    qdraw::ForgetPicRecording(port);
    if (port->rgnSave != nullptr) DisposeHandle(port->rgnSave);
    port->rgnSave = nullptr;
    DisposeRgn(port->visRgn);
    DisposeRgn(port->clipRgn);
    if (port->portPixMap != nullptr) DisposeHandle(reinterpret_cast<Handle>(port->portPixMap));
    port->visRgn = port->clipRgn = nullptr;
    port->portPixMap = nullptr;
    // Leaves no dangling current port; another port that is current stays so.
    if (qd.thePort == port) qd.thePort = nullptr;
}

void OpenCPort(CGrafPtr port) { OpenPort(port); }
void InitCPort(CGrafPtr port) { InitPort(port); }
void CloseCPort(CGrafPtr port) { ClosePort(port); }

void SetPort(GrafPtr port) { qd.thePort = port; }
void MacSetPort(GrafPtr port) { SetPort(port); }
void GetPort(GrafPtr* port) {
    if (port != nullptr) *port = qd.thePort;
}

void GrafDevice(int16_t device) {
    if (GrafPtr p = qdraw::Port()) p->device = device;
}

// Copies the BitMap record, not its pixels, so the pixels must outlive their use by the port.
// portRect, visRgn and clipRgn stay as they were, and a caller changing to a bitmap of another
// size sets them itself.
void SetPortBits(const BitMap* bm) {
    GrafPtr p = qdraw::Port();
    if (p == nullptr || bm == nullptr) return;
    p->portBits = *bm;
    qdraw::SyncPixMap(p);
}

// Changes only the port rectangle, keeping its top left corner; the bitmap and the visible region
// are not resized.
void PortSize(int16_t width, int16_t height) {
    GrafPtr p = qdraw::Port();
    if (p == nullptr) return;
    p->portRect.right = static_cast<int16_t>(p->portRect.left + width);
    p->portRect.bottom = static_cast<int16_t>(p->portRect.top + height);
}

// Moves the port over its bitmap by shifting bounds, not portRect. With portRect.left 0 and
// leftGlobal 50, bounds.left becomes -50, and LocalToGlobal then takes h = 0 to 0 - (-50) = 50.
void MovePortTo(int16_t leftGlobal, int16_t topGlobal) {
    GrafPtr p = qdraw::Port();
    if (p == nullptr) return;
    Rect& b = p->portBits.bounds;
    const int16_t w = b.right - b.left, h = b.bottom - b.top;
    b.left = static_cast<int16_t>(p->portRect.left - leftGlobal);
    b.top = static_cast<int16_t>(p->portRect.top - topGlobal);
    b.right = static_cast<int16_t>(b.left + w);
    b.bottom = static_cast<int16_t>(b.top + h);
    qdraw::SyncPixMap(p);
}

// Moves the local coordinate system: the port rectangle, the bitmap's bounds and the
// visible region follow; the clip region keeps its local coordinates.
void SetOrigin(int16_t h, int16_t v) {
    GrafPtr p = qdraw::Port();
    if (p == nullptr) return;
    const int16_t dh = static_cast<int16_t>(h - p->portRect.left);
    const int16_t dv = static_cast<int16_t>(v - p->portRect.top);
    if (dh == 0 && dv == 0) return;
    // portRect and bounds move by the same amount, so the port keeps its global place: from left 0
    // over bounds.left -50, an origin of 10 gives 10 - (-40), still 50.
    OffsetRect(&p->portRect, dh, dv);
    OffsetRect(&p->portBits.bounds, dh, dv);
    OffsetRgn(p->visRgn, dh, dv);
    qdraw::SyncPixMap(p);
    // A picture being recorded gets the offset, not the new origin; an unchanged origin has
    // returned above and records nothing.
    if (p->picSave != nullptr) qdraw::PicRecordOrigin(p, dh, dv);
}

void SetClip(RgnHandle rgn) {
    // The region is copied, so the caller keeps its own handle and may change or dispose of it
    // afterwards.
    if (GrafPtr p = qdraw::Port()) CopyRgn(rgn, p->clipRgn);
}

void GetClip(RgnHandle rgn) {
    if (GrafPtr p = qdraw::Port()) CopyRgn(p->clipRgn, rgn);
}

void ClipRect(const Rect* r) {
    if (GrafPtr p = qdraw::Port(); p != nullptr && r != nullptr) RectRgn(p->clipRgn, r);
}

// Global coordinates count from the bitmap's top left pixel, which is (0, 0) globally and
// (bounds.left, bounds.top) locally; GlobalToLocal adds back what is subtracted here.
void LocalToGlobal(Point* pt) {
    GrafPtr p = qdraw::Port();
    if (p == nullptr || pt == nullptr) return;
    pt->h = static_cast<int16_t>(pt->h - p->portBits.bounds.left);
    pt->v = static_cast<int16_t>(pt->v - p->portBits.bounds.top);
}

void GlobalToLocal(Point* pt) {
    GrafPtr p = qdraw::Port();
    if (p == nullptr || pt == nullptr) return;
    pt->h = static_cast<int16_t>(pt->h + p->portBits.bounds.left);
    pt->v = static_cast<int16_t>(pt->v + p->portBits.bounds.top);
}

// The pointer leads into the port record itself, so it follows later changes to portBits and is
// good only as long as the port.
const BitMap* GetPortBitMapForCopyBits(CGrafPtr port) { return port ? &port->portBits : nullptr; }
PixMapHandle GetPortPixMap(CGrafPtr port) { return port ? port->portPixMap : nullptr; }
