// toolbox/quickdraw/Icons.cpp
// Icons: black-and-white 'ICON' data and colour 'cicn' resources, drawn with CopyBits
// and CopyMask into the current port.
#include <cstring>

#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QDInternal.h"

namespace {

constexpr Size kIconBytes = 128;
constexpr size_t kCIconHeader = 82;       // pixel map 50, mask 14, bitmap 14, data handle 4

uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
Rect RectAt(const uint8_t* p) {
    return Rect{static_cast<int16_t>(Word(p)), static_cast<int16_t>(Word(p + 2)), static_cast<int16_t>(Word(p + 4)),
                static_cast<int16_t>(Word(p + 6))};
}

}  // namespace

void PlotIcon(const Rect* theRect, Handle theIcon) {
    GrafPtr port = qdraw::Port();
    if (port == nullptr || theRect == nullptr || theIcon == nullptr || !IsValidHandle(theIcon) ||
        *theIcon == nullptr || GetHandleSize(theIcon) < kIconBytes)
        return;
    const BitMap bm{*theIcon, 4, Rect{0, 0, 32, 32}};
    const Rect src{0, 0, 32, 32};
    CopyBits(&bm, &port->portBits, &src, theRect, srcCopy, nullptr);
}

// The colour icon keeps its pixels converted to 32 bits in iconData and its mask bits
// after the record; the addresses in the bitmaps are set each time it is drawn, since
// the handles may move in between.
CIconHandle NewCIconFromData(Handle cicn) {
    if (cicn == nullptr || !IsValidHandle(cicn) || *cicn == nullptr) return nullptr;
    const auto size = static_cast<size_t>(GetHandleSize(cicn));
    if (size < kCIconHeader) return nullptr;
    std::vector<uint8_t> d(reinterpret_cast<const uint8_t*>(*cicn), reinterpret_cast<const uint8_t*>(*cicn) + size);
    const uint8_t* p = d.data();
    const int32_t pmRowBytes = Word(p + 4) & kRowBytesMask;
    const Rect bounds = RectAt(p + 6);
    const int32_t pixelSize = Word(p + 32);
    const int32_t maskRowBytes = Word(p + 54);
    const Rect maskBounds = RectAt(p + 56);
    const int32_t bmRowBytes = Word(p + 68);
    const int32_t width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    if (width <= 0 || height <= 0 || width > 256 || height > 256) return nullptr;
    if (pixelSize != 1 && pixelSize != 2 && pixelSize != 4 && pixelSize != 8) return nullptr;
    if (pmRowBytes * 8 < width * pixelSize || maskRowBytes * 8 < width) return nullptr;
    if (maskBounds.bottom - maskBounds.top != height) return nullptr;
    size_t at = kCIconHeader;
    const size_t maskBytes = static_cast<size_t>(maskRowBytes) * height;
    const size_t bmBytes = static_cast<size_t>(bmRowBytes) * height;
    if (size < at + maskBytes + bmBytes + 8) return nullptr;
    const uint8_t* mask = p + at;
    at += maskBytes + bmBytes;
    const int32_t ctFlags = Word(p + at + 4);
    const int32_t ctSize = static_cast<int16_t>(Word(p + at + 6));
    at += 8;
    if (ctSize < -1 || ctSize > 255 || size < at + static_cast<size_t>(ctSize + 1) * 8) return nullptr;
    uint32_t clut[256] = {};
    for (int32_t i = 0; i <= ctSize; ++i) {
        const uint8_t* e = p + at + static_cast<size_t>(i) * 8;
        const int32_t value = (ctFlags & 0x8000) ? i : (Word(e) & 0xFF);
        clut[value] = qdraw::ToPixel(RGBColor{Word(e + 2), Word(e + 4), Word(e + 6)});
    }
    at += static_cast<size_t>(ctSize + 1) * 8;
    if (size < at + static_cast<size_t>(pmRowBytes) * height) return nullptr;
    const uint8_t* pixels = p + at;

    Handle data = NewHandle(static_cast<Size>(width * height * 4));
    Handle icon = data ? NewHandleClear(static_cast<Size>(sizeof(CIcon) + maskBytes)) : nullptr;
    if (icon == nullptr) {
        if (data) DisposeHandle(data);
        qdraw::SetError(memFullErr);
        return nullptr;
    }
    auto* out = reinterpret_cast<uint32_t*>(*data);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const int32_t bit = x * pixelSize;
            const uint8_t byte = pixels[static_cast<size_t>(y) * pmRowBytes + (bit >> 3)];
            const uint32_t idx = (byte >> (8 - pixelSize - (bit & 7))) & ((1u << pixelSize) - 1);
            out[y * width + x] = clut[idx];
        }
    auto cicon = reinterpret_cast<CIconHandle>(icon);
    CIcon& c = **cicon;
    qdraw::FillPixMap(c.iconPMap, nullptr, static_cast<int16_t>(kPixMapFlag | (width * 4)), Rect{0, 0, static_cast<int16_t>(height), static_cast<int16_t>(width)});
    c.iconMask = BitMap{nullptr, static_cast<int16_t>(maskRowBytes), Rect{0, 0, static_cast<int16_t>(height), static_cast<int16_t>(width)}};
    c.iconBMap = BitMap{nullptr, static_cast<int16_t>(bmRowBytes), c.iconMask.bounds};
    c.iconData = data;
    std::memcpy(c.iconMaskData, mask, maskBytes);
    return cicon;
}

void PlotCIcon(const Rect* theRect, CIconHandle theIcon) {
    GrafPtr port = qdraw::Port();
    const auto h = reinterpret_cast<Handle>(theIcon);
    if (port == nullptr || theRect == nullptr || h == nullptr || !IsValidHandle(h) || *h == nullptr) return;
    CIcon& c = **theIcon;
    if (c.iconData == nullptr || !IsValidHandle(c.iconData)) return;
    c.iconPMap.baseAddr = *c.iconData;
    c.iconMask.baseAddr = reinterpret_cast<Ptr>(c.iconMaskData);
    const BitMap* pm = reinterpret_cast<const BitMap*>(&c.iconPMap);
    qdraw::Ink ink;                                      // icons keep their own colours
    ink.mode = srcCopy;
    qdraw::Blit(pm, c.iconPMap.bounds, qdraw::TargetOf(&port->portBits), *theRect, qdraw::PortClip(port), ink,
                &c.iconMask, &c.iconMask.bounds);
}

void DisposeCIcon(CIconHandle theIcon) {
    const auto h = reinterpret_cast<Handle>(theIcon);
    if (h == nullptr || !IsValidHandle(h)) return;
    if ((**theIcon).iconData != nullptr) DisposeHandle((**theIcon).iconData);
    DisposeHandle(h);
}
