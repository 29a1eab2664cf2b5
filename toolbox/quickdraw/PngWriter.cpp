// toolbox/quickdraw/PngWriter.cpp
// Pictures of bitmaps, ports and the screen as PNG files (libpng), for tests and for
// looking at what was drawn.
#include <png.h>

#include <cstdio>
#include <vector>

#include "toolbox/quickdraw/QDInternal.h"
#include "toolbox/quickdraw/Screen.h"

// Writes the pixels of a bitmap, a port or the whole screen to an 8-bit RGB PNG. WriteBitMapPNG
// does the work for both depths, one row buffer at a time, and the port and screen forms only
// choose its bitmap and area. The area is in the bitmap's local coordinates, and a failure once
// the file is open leaves a partial file behind.
OSErr WriteBitMapPNG(const BitMap* bits, const Rect* area, const char* path) {
    if (bits == nullptr || bits->baseAddr == nullptr || path == nullptr) return paramErr;
    Rect r = area ? *area : bits->bounds;
    // Clipping to bounds keeps each read below inside the bitmap; an area wholly outside it is
    // refused, as there would be no picture to write.
    if (!SectRect(&r, &bits->bounds, &r)) return paramErr;
    const int width = r.right - r.left, height = r.bottom - r.top;
    const qdraw::Target t = qdraw::TargetOf(bits);
    const int32_t rowBytes = bits->rowBytes & kRowBytesMask;

    std::vector<png_byte> row(static_cast<size_t>(width) * 3);   // made before setjmp, so a jump skips no destructor
    FILE* f = std::fopen(path, "wb");
    if (f == nullptr) return ioErr;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (info == nullptr || setjmp(png_jmpbuf(png))) {    // libpng reports failure by longjmp; only C frames lie between
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return ioErr;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int v = r.top; v < r.bottom; ++v) {
        for (int h = r.left; h < r.right; ++h) {
            uint32_t p;
            if (t.Deep()) {
                p = t.Row(v)[h];
            } else {
                const auto* src = reinterpret_cast<const uint8_t*>(bits->baseAddr) + (v - bits->bounds.top) * rowBytes;
                const int x = h - bits->bounds.left;
                // The leftmost pixel is the high bit of its byte: x = 10 reads byte 1 and shifts
                // it by 5.
                p = ((src[x >> 3] >> (7 - (x & 7))) & 1) ? qdraw::kBlackPixel : qdraw::kWhitePixel;
            }
            png_byte* d = &row[static_cast<size_t>(h - r.left) * 3];
            // The shifts fix the byte order whatever the host's: 0x123456 is stored as 12, 34, 56.
            d[0] = static_cast<png_byte>(p >> 16);
            d[1] = static_cast<png_byte>(p >> 8);
            d[2] = static_cast<png_byte>(p);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only here, so a full disk can show up as late as this
    // close.
    return std::fclose(f) == 0 ? noErr : ioErr;
}

OSErr WritePortPNG(GrafPtr port, const char* path) {
    if (port == nullptr) return paramErr;
    return WriteBitMapPNG(&port->portBits, &port->portRect, path);
}

OSErr WriteScreenPNG(const char* path) { return WriteBitMapPNG(&qd.screenBits, nullptr, path); }
