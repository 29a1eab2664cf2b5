// testsupport/PixelCounts.h
#pragma once
// Counting what a picture of the screen shows inside a rectangle: the pixels a test looks
// for (a trace's colour, a text's ink) and the columns that hold any of them. The picture
// is the screen's pixels row after row, colour in the low 24 bits; the rectangle is cut to
// the picture.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "toolbox/MacTypes.h"

namespace testsupport {

struct Ink {
    int pixels = 0;
    int columns = 0;   // columns with at least one such pixel
};

template <typename Wanted>
Ink CountInk(const uint32_t* picture, int width, int height, Rect area, Wanted wanted) {
    Ink ink;
    for (int h = std::max<int>(area.left, 0); h < std::min<int>(area.right, width); ++h) {
        bool inColumn = false;
        for (int v = std::max<int>(area.top, 0); v < std::min<int>(area.bottom, height); ++v)
            if (wanted(picture[static_cast<size_t>(v) * width + h] & 0xFFFFFF)) {
                ++ink.pixels;
                inColumn = true;
            }
        ink.columns += inColumn;
    }
    return ink;
}

template <typename Wanted>
Ink CountInk(const std::vector<uint32_t>& picture, int width, Rect area, Wanted wanted) {
    return CountInk(picture.data(), width, static_cast<int>(picture.size() / std::max(width, 1)), area, wanted);
}

// Of a number or text field: dark pixels (the digits, blue below 0x40) and white ones (its
// ground), two pixels in from its edges.
struct FieldInk {
    int dark = 0;
    int white = 0;
};
inline FieldInk FieldInkOf(const std::vector<uint32_t>& picture, int width, Rect field) {
    const Rect inside{static_cast<int16_t>(field.top + 2), static_cast<int16_t>(field.left + 2),
                      static_cast<int16_t>(field.bottom - 2), static_cast<int16_t>(field.right - 2)};
    FieldInk ink;
    ink.dark = CountInk(picture, width, inside, [](uint32_t p) { return (p & 0xFF) < 0x40; }).pixels;
    ink.white = CountInk(picture, width, inside, [](uint32_t p) { return p == 0xFFFFFF; }).pixels;
    return ink;
}

}  // namespace testsupport
