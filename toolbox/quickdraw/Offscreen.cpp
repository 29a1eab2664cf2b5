// toolbox/quickdraw/Offscreen.cpp
// Off-screen graphics worlds: a colour port over pixels of its own. Pixels are always
// 32 bits deep whatever depth is asked for, and never purged, so LockPixels succeeds.
#include <map>
#include <memory>

#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QDInternal.h"

namespace {

// Makes ports that draw into heap memory and keeps a table, keyed by port, that owns each one's
// pixels and flags. NewGWorld adds an entry, DisposeGWorld removes it, and UpdateGWorld does both,
// replacing the world rather than resizing it. The pixel calls find their entry by its pixel map
// handle; locking and purging only record flags, as the pixels do not move.
struct WorldPixels {
    std::unique_ptr<uint32_t[]> pixels;
    GWorldFlags state = 0;
};

std::map<GWorldPtr, WorldPixels>& Worlds() {
    static std::map<GWorldPtr, WorldPixels> m;
    return m;
}

constexpr int16_t kDepths[] = {0, 1, 2, 4, 8, 16, 32};
// A row takes 4 bytes per pixel, and its byte count must fit in the part of rowBytes below the
// flag bits.
constexpr int32_t kMaxWidth = kRowBytesMask / 4;

// Gives nullptr for a pixel map that belongs to no world here, so the flag setters pass over such
// maps.
WorldPixels* WorldOfPixMap(PixMapHandle pm) {
    if (pm == nullptr) return nullptr;
    for (auto& [port, world] : Worlds())
        if (port->portPixMap == pm) return &world;
    return nullptr;
}

}  // namespace

QDErr NewGWorld(GWorldPtr* offscreenGWorld, int16_t pixelDepth, const Rect* boundsRect, CTabHandle /*cTable*/,
                GDHandle /*aGDevice*/, GWorldFlags /*flags*/) {
    if (offscreenGWorld == nullptr || boundsRect == nullptr || EmptyRect(boundsRect)) return paramErr;
    bool depthOk = false;
    for (int16_t d : kDepths) depthOk |= d == pixelDepth;
    if (!depthOk) return paramErr;
    const int32_t width = boundsRect->right - boundsRect->left;
    const int32_t height = boundsRect->bottom - boundsRect->top;
    if (width > kMaxWidth) return cNoMemErr;
    WorldPixels world;
    world.pixels.reset(new (std::nothrow) uint32_t[static_cast<size_t>(width) * height]);
    if (!world.pixels) return cNoMemErr;
    // The array is allocated uninitialised, so it is painted white before anyone can see it.
    std::fill_n(world.pixels.get(), static_cast<size_t>(width) * height, qdraw::kWhitePixel);
    auto port = reinterpret_cast<GWorldPtr>(NewPtrClear(sizeof(GrafPort)));
    if (port == nullptr) return cNoMemErr;

    GrafPtr saved = qd.thePort;
    OpenCPort(port);
    // Opening a port can make it current; the caller's port is put back, whether or not the checks
    // below succeed.
    SetPort(saved);
    if (port->visRgn == nullptr || port->clipRgn == nullptr || port->portPixMap == nullptr) {
        // Only the port needs undoing by hand: world still owns the pixels and frees them on
        // return.
        ClosePort(port);
        DisposePtr(reinterpret_cast<Ptr>(port));
        return cNoMemErr;
    }
    port->portBits.baseAddr = reinterpret_cast<Ptr>(world.pixels.get());
    port->portBits.rowBytes = static_cast<int16_t>(kPixMapFlag | (width * 4));
    port->portBits.bounds = *boundsRect;
    port->portRect = *boundsRect;
    // The pixel map and portBits must describe the same pixels: GetPixBaseAddr reads the first,
    // UpdateGWorld copies from the second.
    qdraw::FillPixMap(**port->portPixMap, port->portBits.baseAddr, port->portBits.rowBytes, *boundsRect);
    RectRgn(port->visRgn, boundsRect);
    // Entered only once nothing more can fail. Moving the owner does not move the pixels, so the
    // base addresses stored above stay valid.
    Worlds()[port] = std::move(world);
    *offscreenGWorld = port;
    return noErr;
}

// A new world of the new size; the old pixels are kept (clipPix) or scaled (stretchPix).
GWorldFlags UpdateGWorld(GWorldPtr* offscreenGWorld, int16_t pixelDepth, const Rect* boundsRect,
                         CTabHandle cTable, GDHandle aGDevice, GWorldFlags flags) {
    if (offscreenGWorld == nullptr || *offscreenGWorld == nullptr || boundsRect == nullptr) {
        qdraw::SetError(paramErr);
        return gwFlagErr;
    }
    GWorldPtr old = *offscreenGWorld;
    // Only the bounds are compared, so asking for another depth alone changes nothing and returns
    // 0.
    if (EqualRect(&old->portRect, boundsRect)) return 0;
    GWorldPtr fresh = nullptr;
    const QDErr err = NewGWorld(&fresh, pixelDepth, boundsRect, cTable, aGDevice, 0);
    if (err != noErr) {
        // The old world is still whole here, and the caller's pointer still names it.
        qdraw::SetError(err);
        return gwFlagErr;
    }
    if (flags & (clipPix | stretchPix)) {
        Rect src = old->portRect, dst = *boundsRect;
        if (!(flags & stretchPix)) {
            // Clipping keeps the old size and lines up the top left corners: a 100 by 50 image
            // going into a 60 by 60 world is aimed at 100 by 50, and the band limit cuts it at 60
            // across. With both flags set, stretchPix wins.
            dst = Rect{dst.top, dst.left, static_cast<int16_t>(dst.top + (src.bottom - src.top)),
                       static_cast<int16_t>(dst.left + (src.right - src.left))};
        }
        qdraw::Ink ink;
        ink.mode = srcCopy;
        qdraw::Blit(&old->portBits, src, qdraw::TargetOf(&fresh->portBits), dst,
                    qdraw::Bands::FromRect(fresh->portBits.bounds), ink, nullptr, nullptr);
    }
    // Noted before the old port is closed. The world's address changes, so other copies of the old
    // pointer must not be used afterwards.
    const bool wasCurrent = qd.thePort == old;
    DisposeGWorld(old);
    if (wasCurrent) SetPort(fresh);
    *offscreenGWorld = fresh;
    return reallocPix | (flags & (clipPix | stretchPix));
}

void DisposeGWorld(GWorldPtr world) {
    auto it = Worlds().find(world);
    // A port that is not in the table, null included, is ignored.
    if (it == Worlds().end()) return;
    ClosePort(world);
    Worlds().erase(it);
    DisposePtr(reinterpret_cast<Ptr>(world));
}

void GetGWorld(CGrafPtr* port, GDHandle* gdh) {
    if (port != nullptr) *port = qd.thePort;
    if (gdh != nullptr) *gdh = GetGDevice();
}

void SetGWorld(CGrafPtr port, GDHandle gdh) {
    SetPort(port);
    // The device is ignored when port is one of the off-screen worlds.
    if (gdh != nullptr && Worlds().count(port) == 0) SetGDevice(gdh);
}

PixMapHandle GetGWorldPixMap(GWorldPtr world) { return world ? world->portPixMap : nullptr; }
GDHandle GetGWorldDevice(GWorldPtr /*world*/) { return GetMainDevice(); }

Boolean LockPixels(PixMapHandle pm) {
    if (WorldPixels* w = WorldOfPixMap(pm)) w->state |= pixelsLocked;
    return pm != nullptr;
}

void UnlockPixels(PixMapHandle pm) {
    if (WorldPixels* w = WorldOfPixMap(pm)) w->state &= ~pixelsLocked;
}

GWorldFlags GetPixelsState(PixMapHandle pm) {
    WorldPixels* w = WorldOfPixMap(pm);
    // A pixel map outside the table is reported as locked.
    return w ? w->state : pixelsLocked;
}

void SetPixelsState(PixMapHandle pm, GWorldFlags state) {
    if (WorldPixels* w = WorldOfPixMap(pm)) w->state = state & (pixelsLocked | pixelsPurgeable);
}

Ptr GetPixBaseAddr(PixMapHandle pm) { return (pm && *pm) ? (**pm).baseAddr : nullptr; }

void AllowPurgePixels(PixMapHandle pm) {
    if (WorldPixels* w = WorldOfPixMap(pm)) w->state |= pixelsPurgeable;
}

void NoPurgePixels(PixMapHandle pm) {
    if (WorldPixels* w = WorldOfPixMap(pm)) w->state &= ~pixelsPurgeable;
}

Boolean PixMap32Bit(PixMapHandle /*pm*/) { return true; }
