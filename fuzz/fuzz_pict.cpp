// fuzz/fuzz_pict.cpp
// Plays the input as a picture into a small off-screen world, at its own frame and
// scaled; the reader must refuse damage without reading outside the picture.
#include <cstdint>
#include <cstring>

#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static GWorldPtr world = [] {
        InitGraf(&qd.thePort);
        GWorldPtr w = nullptr;
        const Rect bounds{0, 0, 64, 64};
        NewGWorld(&w, 32, &bounds, nullptr, nullptr, 0);
        return w;
    }();
    if (world == nullptr || size > (1u << 20)) return 0;
    SetGWorld(world, nullptr);
    Handle h = NewHandle(static_cast<Size>(size));
    if (h == nullptr) return 0;
    if (size > 0) std::memcpy(*h, data, size);
    const Rect full{0, 0, 64, 64}, small{8, 8, 24, 40};
    DrawPicture(reinterpret_cast<PicHandle>(h), &full);
    DrawPicture(reinterpret_cast<PicHandle>(h), &small);
    DisposeHandle(h);
    return 0;
}
