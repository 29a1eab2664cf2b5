// toolbox/quickdraw/Screen.cpp
// The screen's pixel buffer, QuickDraw's globals and the one graphics device.
#include "toolbox/quickdraw/Screen.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QDInternal.h"

namespace {

// Owns the screen's pixel buffer and keeps QuickDraw's globals and the single graphics device
// pointing at it. SetScreenSize sets the size beforehand, InitGraf allocates the buffer, and
// ResizeScreen replaces it later. Both of the latter fill qd.screenBits and then call MakeDevice,
// which copies from it, so that order matters. An empty pixel vector means InitGraf has not run,
// and the accessors then answer null or 0. The width limit exists because four bytes per pixel
// must fit in the part of rowBytes below the flag bits.
constexpr int16_t kMaxScreenWidth = kRowBytesMask / 4;
constexpr Pattern kWhite{{0, 0, 0, 0, 0, 0, 0, 0}};
constexpr Pattern kBlack{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
constexpr Pattern kGray{{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};
constexpr Pattern kLtGray{{0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22}};
constexpr Pattern kDkGray{{0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD}};
// Cursor rows are kept as stored, high byte first, as a loaded 'CURS' keeps them.
constexpr int16_t ScreenRow(uint16_t bits) {
    // On a little-endian machine 0x4000 is held as 0x0040, which lies in memory as the bytes 0x40,
    // 0x00.
    if constexpr (std::endian::native == std::endian::little)
        return static_cast<int16_t>(static_cast<uint16_t>((bits >> 8) | (bits << 8)));
    return static_cast<int16_t>(bits);
}

// The sixteen image rows come first, then the sixteen mask rows, then the hot spot.
constexpr Cursor kArrow{
    {ScreenRow(0x0000), ScreenRow(0x4000), ScreenRow(0x6000), ScreenRow(0x7000), ScreenRow(0x7800), ScreenRow(0x7C00), ScreenRow(0x7E00), ScreenRow(0x7F00),
     ScreenRow(0x7F80), ScreenRow(0x7C00), ScreenRow(0x6C00), ScreenRow(0x4600), ScreenRow(0x0600), ScreenRow(0x0300), ScreenRow(0x0300), ScreenRow(0x0000)},
    {ScreenRow(0xC000), ScreenRow(0xE000), ScreenRow(0xF000), ScreenRow(0xF800), ScreenRow(0xFC00), ScreenRow(0xFE00), ScreenRow(0xFF00), ScreenRow(0xFF80),
     ScreenRow(0xFFC0), ScreenRow(0xFFE0), ScreenRow(0xFE00), ScreenRow(0xEF00), ScreenRow(0xCF00), ScreenRow(0x8780), ScreenRow(0x0780), ScreenRow(0x0380)},
    {1, 1}};

struct ScreenState {
    int16_t width = 1024;
    int16_t height = 768;
    // Owns the memory that qd.screenBits.baseAddr points into, so whatever reallocates it must set
    // that address again.
    std::vector<uint32_t> pixels;
    GDHandle mainDevice = nullptr;
    GDHandle current = nullptr;
};

// Built on first use, so the size can be set before InitGraf.
ScreenState& S() {
    static ScreenState s;
    return s;
}

// Creates the device once and afterwards only refreshes it, so a GDHandle from GetMainDevice stays
// the same across resizes. It also makes the main device current again.
void MakeDevice() {
    ScreenState& s = S();
    if (s.mainDevice == nullptr) {
        s.mainDevice = reinterpret_cast<GDHandle>(NewHandleClear(sizeof(GDevice)));
        if (s.mainDevice == nullptr) return;
        (**s.mainDevice).gdPMap = reinterpret_cast<PixMapHandle>(NewHandleClear(sizeof(PixMap)));
        (**s.mainDevice).gdType = 2;                 // direct device
        (**s.mainDevice).gdFlags = 0x3;              // main screen, colour
    }
    GDevice& gd = **s.mainDevice;
    gd.gdRect = qd.screenBits.bounds;
    if (gd.gdPMap != nullptr)
        qdraw::FillPixMap(**gd.gdPMap, qd.screenBits.baseAddr, qd.screenBits.rowBytes, gd.gdRect);
    s.current = s.mainDevice;
}

}  // namespace

// Only records the size and allocates nothing, so it belongs before InitGraf; a running screen is
// changed with ResizeScreen.
void SetScreenSize(int16_t width, int16_t height) {
    S().width = std::clamp<int16_t>(width, 1, kMaxScreenWidth);
    S().height = std::max<int16_t>(height, 1);
}

void InitGraf(void* /*globalPtr*/) {
    ScreenState& s = S();
    qd.white = kWhite;
    qd.black = kBlack;
    qd.gray = kGray;
    qd.ltGray = kLtGray;
    qd.dkGray = kDkGray;
    qd.arrow = kArrow;
    qd.randSeed = 1;
    qd.thePort = nullptr;
    // Paints the buffer white and may move it, so the base address is taken afterwards.
    s.pixels.assign(static_cast<size_t>(s.width) * s.height, qdraw::kWhitePixel);
    qd.screenBits.baseAddr = reinterpret_cast<Ptr>(s.pixels.data());
    qd.screenBits.rowBytes = static_cast<int16_t>(kPixMapFlag | (s.width * 4));
    qd.screenBits.bounds = Rect{0, 0, s.height, s.width};
    MakeDevice();
}

void ResizeScreen(int16_t width, int16_t height) {
    ScreenState& s = S();
    if (s.pixels.empty()) return;
    const int16_t w = std::clamp<int16_t>(width, 1, kMaxScreenWidth);
    const int16_t h = std::max<int16_t>(height, 1);
    if (w == s.width && h == s.height) return;
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, qdraw::kWhitePixel);
    // The overlap of the old and new sizes is kept. It is copied row by row because the two
    // buffers have different row lengths.
    const int16_t keepW = std::min(w, s.width), keepH = std::min(h, s.height);
    for (int16_t v = 0; v < keepH; ++v)
        std::copy_n(s.pixels.data() + static_cast<size_t>(v) * s.width, keepW, pixels.data() + static_cast<size_t>(v) * w);
    // The old buffer is now in the local vector and is freed on return. Callers need to note the
    // old base address beforehand to pass it to ScreenBitsMoved.
    s.pixels.swap(pixels);
    s.width = w;
    s.height = h;
    qd.screenBits.baseAddr = reinterpret_cast<Ptr>(s.pixels.data());
    qd.screenBits.rowBytes = static_cast<int16_t>(kPixMapFlag | (w * 4));
    qd.screenBits.bounds = Rect{0, 0, h, w};
    MakeDevice();
}

void ScreenBitsMoved(GrafPtr port, const void* oldBase) {
    // A port whose base differs draws somewhere else, such as into an offscreen buffer, and is
    // left alone.
    if (port == nullptr || port->portBits.baseAddr != oldBase) return;
    port->portBits.baseAddr = qd.screenBits.baseAddr;
    port->portBits.rowBytes = qd.screenBits.rowBytes;
    // The bounds keep their offset (the port's place on the screen) and take the new size.
    Rect& b = port->portBits.bounds;
    // The screen's own bounds start at 0, so bottom is its height: a port with top -40 on a screen
    // 600 high gets bottom 560.
    b.bottom = static_cast<int16_t>(b.top + qd.screenBits.bounds.bottom);
    b.right = static_cast<int16_t>(b.left + qd.screenBits.bounds.right);
}

uint32_t* ScreenPixels() { return S().pixels.empty() ? nullptr : S().pixels.data(); }
int16_t ScreenWidth() { return S().pixels.empty() ? 0 : S().width; }
int16_t ScreenHeight() { return S().pixels.empty() ? 0 : S().height; }

GDHandle GetMainDevice() { return S().mainDevice; }
GDHandle GetGDevice() { return S().current; }
void SetGDevice(GDHandle gd) { S().current = gd; }
GDHandle GetDeviceList() { return S().mainDevice; }
// There is one device, so the list ends after the first.
GDHandle GetNextDevice(GDHandle /*curDevice*/) { return nullptr; }
