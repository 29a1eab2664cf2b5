// toolbox/quickdraw/Icons.cpp
// Icons: black-and-white 'ICON' data and colour 'cicn' resources, drawn with CopyBits
// and CopyMask into the current port.
#include <algorithm>
#include <cstring>
#include <vector>

#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QDInternal.h"

namespace {

// Draws 32 by 32 one-bit icons through CopyBits, and parses colour icon data into a CIcon record
// that PlotCIcon expands to 32-bit pixels and blits through the icon's mask. The record owns two
// further handles, the pixels in iconData and the colour table in pmTable, and DisposeCIcon
// releases all three together. The mask and bitmap bits lie inside the record's own block, so
// PlotCIcon works out the mask's address afresh at each drawing.
constexpr Size kIconBytes = 128;
constexpr size_t kCIconHeader = 82;       // pixel map 50, mask 14, bitmap 14, data handle 4

// Reads a big-endian word byte by byte, so neither alignment nor this machine's byte order
// matters: 0x01, 0x40 gives 0x0140, or 320.
uint16_t IconsWord(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
Rect RectAt(const uint8_t* p) {
    return Rect{static_cast<int16_t>(IconsWord(p)), static_cast<int16_t>(IconsWord(p + 2)), static_cast<int16_t>(IconsWord(p + 4)),
                static_cast<int16_t>(IconsWord(p + 6))};
}

}  // namespace

void PlotIcon(const Rect* theRect, Handle theIcon) {
    GrafPtr port = qdraw::Port();
    if (port == nullptr || theRect == nullptr || theIcon == nullptr || !IsValidHandle(theIcon) ||
        *theIcon == nullptr || GetHandleSize(theIcon) < kIconBytes)
        return;
    // 32 pixels take 4 bytes a row, and 32 rows make the 128 bytes checked above. The bitmap
    // borrows the handle's block for this one call.
    const BitMap bm{*theIcon, 4, Rect{0, 0, 32, 32}};
    const Rect src{0, 0, 32, 32};
    CopyBits(&bm, &port->portBits, &src, theRect, srcCopy, nullptr);
}

// The stored 'cicn': pixel map 50 bytes, mask bitmap 14, bitmap 14, data handle 4, then
// the mask bits, the bitmap bits, the colour table and the pixels. The record keeps the
// pixels as stored in iconData and the table converted to this machine's order.
CIconHandle NewCIconFromData(Handle cicn) {
    if (cicn == nullptr || !IsValidHandle(cicn) || *cicn == nullptr) return nullptr;
    const auto size = static_cast<size_t>(GetHandleSize(cicn));
    if (size < kCIconHeader) return nullptr;
    // Parsing works on a copy, so p stays valid whatever the NewHandle calls below do to the heap.
    std::vector<uint8_t> d(reinterpret_cast<const uint8_t*>(*cicn), reinterpret_cast<const uint8_t*>(*cicn) + size);
    const uint8_t* p = d.data();
    const int32_t pmRowBytes = IconsWord(p + 4) & kRowBytesMask;
    const Rect bounds = RectAt(p + 6);
    const int32_t pixelSize = IconsWord(p + 32);
    const int32_t maskRowBytes = IconsWord(p + 54);
    const Rect maskBounds = RectAt(p + 56);
    const int32_t bmRowBytes = IconsWord(p + 68);
    const int32_t width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    // With both sides held to 1 to 256, the byte counts computed below stay small.
    if (width <= 0 || height <= 0 || width > 256 || height > 256) return nullptr;
    if (pixelSize != 1 && pixelSize != 2 && pixelSize != 4 && pixelSize != 8) return nullptr;
    // A row must hold all its pixels: 20 pixels at 4 bits are 80 bits, so pmRowBytes must be at
    // least 10.
    if (pmRowBytes * 8 < width * pixelSize || maskRowBytes * 8 < width) return nullptr;
    // A bmRowBytes of 0 is accepted as an icon without a bitmap; bmBytes is then 0 and the colour
    // table follows the mask directly.
    if (maskBounds.bottom - maskBounds.top != height || (bmRowBytes != 0 && bmRowBytes * 8 < width)) return nullptr;
    size_t at = kCIconHeader;
    const size_t maskBytes = static_cast<size_t>(maskRowBytes) * height;
    const size_t bmBytes = static_cast<size_t>(bmRowBytes) * height;
    // The extra 8 bytes are the colour table's header, which must be present before its size is
    // read at table + 6.
    if (size < at + maskBytes + bmBytes + 8) return nullptr;
    const uint8_t* bits = p + at;
    at += maskBytes + bmBytes;
    const uint8_t* table = p + at;
    // The stored size is the number of entries less one, so -1 is an empty table and 255 a full
    // one of 256 entries.
    const int32_t ctSize = static_cast<int16_t>(IconsWord(table + 6));
    at += 8;
    if (ctSize < -1 || ctSize > 255 || size < at + static_cast<size_t>(ctSize + 1) * 8) return nullptr;
    const size_t tableEnd = at + static_cast<size_t>(ctSize + 1) * 8;
    const size_t pixelBytes = static_cast<size_t>(pmRowBytes) * height;
    if (size < tableEnd + pixelBytes) return nullptr;

    Handle data = NewHandle(static_cast<Size>(pixelBytes));
    // Each allocation is tried only if the one before succeeded, so a null icon stands for a
    // failure of any of the three, and the cleanup frees whichever were made.
    Handle ct = data ? NewHandleClear(static_cast<Size>(8 + 8 * (ctSize + 1) + 8)) : nullptr;
    Handle icon = ct ? NewHandleClear(static_cast<Size>(sizeof(CIcon) + maskBytes + bmBytes)) : nullptr;
    if (icon == nullptr) {
        if (data) DisposeHandle(data);
        if (ct) DisposeHandle(ct);
        qdraw::SetError(memFullErr);
        return nullptr;
    }
    std::memcpy(*data, p + tableEnd, pixelBytes);
    auto* tab = reinterpret_cast<ColorTable*>(*ct);
    tab->ctSeed = static_cast<int32_t>(uint32_t{IconsWord(table)} << 16 | IconsWord(table + 2));
    tab->ctFlags = static_cast<int16_t>(IconsWord(table + 4));
    tab->ctSize = static_cast<int16_t>(ctSize);
    for (int32_t i = 0; i <= ctSize; ++i) {
        const uint8_t* e = table + 8 + static_cast<size_t>(i) * 8;
        ColorSpec& c = tab->ctTable[i];
        c.value = static_cast<int16_t>(IconsWord(e));
        c.rgb = {IconsWord(e + 2), IconsWord(e + 4), IconsWord(e + 6)};
    }
    auto cicon = reinterpret_cast<CIconHandle>(icon);
    CIcon& c = **cicon;
    // The bounds are moved to start at 0, 0, keeping only their size; the pixel map, mask and
    // bitmap all share them.
    const Rect local{0, 0, static_cast<int16_t>(height), static_cast<int16_t>(width)};
    qdraw::FillPixMap(c.iconPMap, nullptr, static_cast<int16_t>(kPixMapFlag | pmRowBytes), local);
    c.iconPMap.pixelType = 0;                            // indexed
    c.iconPMap.pixelSize = static_cast<int16_t>(pixelSize);
    c.iconPMap.cmpCount = 1;
    c.iconPMap.cmpSize = static_cast<int16_t>(pixelSize);
    c.iconPMap.pmTable = reinterpret_cast<CTabHandle>(ct);
    // The base address stays null here because the bits belong to a handle's block, whose address
    // may change before the icon is drawn.
    c.iconMask = BitMap{nullptr, static_cast<int16_t>(maskRowBytes), local};
    c.iconBMap = BitMap{nullptr, static_cast<int16_t>(bmRowBytes), local};
    c.iconData = data;
    // Mask bits come first and bitmap bits straight after, as stored, so the bitmap's begin
    // maskBytes into iconMaskData.
    std::memcpy(c.iconMaskData, bits, maskBytes + bmBytes);
    return cicon;
}

// The pixels are looked up in the icon's table as it is now.
void PlotCIcon(const Rect* theRect, CIconHandle theIcon) {
    GrafPtr port = qdraw::Port();
    const auto h = reinterpret_cast<Handle>(theIcon);
    if (port == nullptr || theRect == nullptr || h == nullptr || !IsValidHandle(h) || *h == nullptr) return;
    CIcon& c = **theIcon;
    const PixMap& pm = c.iconPMap;
    const int32_t width = pm.bounds.right - pm.bounds.left, height = pm.bounds.bottom - pm.bounds.top;
    const int32_t rowBytes = pm.rowBytes & kRowBytesMask, depth = pm.pixelSize;
    // The record may have been changed since it was built, so sizes are checked again before any
    // pixel is read.
    if (c.iconData == nullptr || !IsValidHandle(c.iconData) || width <= 0 || height <= 0 ||
        (depth != 1 && depth != 2 && depth != 4 && depth != 8) ||
        GetHandleSize(c.iconData) < rowBytes * height || rowBytes * 8 < width * depth)
        return;
    uint32_t clut[256];
    // Pixel values without a table entry are drawn black.
    std::fill(std::begin(clut), std::end(clut), qdraw::kBlackPixel);
    const auto ct = reinterpret_cast<Handle>(pm.pmTable);
    if (ct != nullptr && IsValidHandle(ct) && *ct != nullptr && GetHandleSize(ct) >= 8) {
        const ColorTable& tab = **pm.pmTable;
        // Trusts neither size alone: a 40-byte table has room for (40 - 8) / 8 = 4 entries even if
        // ctSize claims more.
        const int32_t n = std::min<int32_t>(tab.ctSize + 1, (GetHandleSize(ct) - 8) / 8);
        for (int32_t i = 0; i < std::min(n, 256); ++i) {
            // With the top bit of ctFlags set, an entry's position is its pixel value; otherwise
            // the low byte of its value field is.
            const int32_t value = (tab.ctFlags & 0x8000) ? i : (tab.ctTable[i].value & 0xFF);
            clut[value] = qdraw::ToPixel(RGBColor{tab.ctTable[i].rgb.red, tab.ctTable[i].rgb.green, tab.ctTable[i].rgb.blue});
        }
    }
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    const auto* src = reinterpret_cast<const uint8_t*>(*c.iconData);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const int32_t bit = x * depth;
            const uint8_t byte = src[static_cast<size_t>(y) * rowBytes + (bit >> 3)];
            // The leftmost pixel sits in the byte's high bits. At depth 4, x = 3 gives bit 12, so
            // byte 1 shifted by 8 - 4 - 4 = 0, the low half; x = 2 gives a shift of 4, the high
            // half.
            pixels[static_cast<size_t>(y) * width + x] = clut[(byte >> (8 - depth - (bit & 7))) & ((1u << depth) - 1)];
        }
    const Rect local{0, 0, static_cast<int16_t>(height), static_cast<int16_t>(width)};
    const BitMap image{reinterpret_cast<Ptr>(pixels.data()), static_cast<int16_t>(kPixMapFlag | (width * 4)), local};
    c.iconMask.baseAddr = reinterpret_cast<Ptr>(c.iconMaskData);
    qdraw::Ink ink;                                      // icons keep their own colours
    ink.mode = srcCopy;
    qdraw::Blit(&image, local, qdraw::TargetOf(&port->portBits), *theRect, qdraw::PortClip(port), ink, &c.iconMask,
                &local);
}

void DisposeCTable(CTabHandle cTable) {
    const auto h = reinterpret_cast<Handle>(cTable);
    if (h != nullptr && IsValidHandle(h)) DisposeHandle(h);
}

void DisposeCIcon(CIconHandle theIcon) {
    const auto h = reinterpret_cast<Handle>(theIcon);
    if (h == nullptr || !IsValidHandle(h)) return;
    // The pixels and table go first, since their handles can be read only while the record still
    // exists.
    if ((**theIcon).iconData != nullptr) DisposeHandle((**theIcon).iconData);
    DisposeCTable((**theIcon).iconPMap.pmTable);
    DisposeHandle(h);
}
