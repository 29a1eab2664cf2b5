// shell/scrap/OffscreenWorld.h
#pragma once
#include <cstddef>
#include <cstdint>

#include "toolbox/quickdraw/QuickDraw.h"

// Draws into an off-screen world and puts the current port back, however it ends.
class OffscreenWorld {
public:
    // The port and device are saved before anything else, so the destructor can put them back even
    // when no world could be made. In that case World() is null and the caller's port stays
    // current, so test World() before drawing or calling Row().
    explicit OffscreenWorld(const Rect& bounds) {
        GetGWorld(&savedPort_, &savedDevice_);
        if (NewGWorld(&world_, 32, &bounds, nullptr, nullptr, 0) != noErr) world_ = nullptr;
        if (world_ != nullptr) SetGWorld(world_, nullptr);
    }
    ~OffscreenWorld() {
        // The old port goes back first, so the world being disposed is no longer the current port.
        SetGWorld(savedPort_, savedDevice_);
        if (world_ != nullptr) DisposeGWorld(world_);
    }
    OffscreenWorld(const OffscreenWorld&) = delete;
    OffscreenWorld& operator=(const OffscreenWorld&) = delete;

    GWorldPtr World() const { return world_; }
    uint32_t* Row(int v) const {
        PixMapHandle pm = GetGWorldPixMap(world_);
        // The top two bits of a pixel map's rowBytes are flags, not length. `v` counts rows from
        // the top of the world.
        const int32_t rowBytes = (**pm).rowBytes & 0x3FFF;
        return reinterpret_cast<uint32_t*>(GetPixBaseAddr(pm) + static_cast<ptrdiff_t>(v) * rowBytes);
    }

private:
    CGrafPtr savedPort_ = nullptr;
    GDHandle savedDevice_ = nullptr;
    GWorldPtr world_ = nullptr;
};

