// toolbox/quickdraw/Fonts.h
#pragma once
// Fonts for QuickDraw's text: the classic font numbers and names mapped onto the DejaVu
// families, and glyphs rendered by FreeType as one-bit masks (so that every transfer
// mode, the XOR ones included, treats text like any other bit source).
#include <cstdint>
#include <string>
#include <vector>

#include "toolbox/quickdraw/QDTypes.h"

namespace qdraw {

struct FontKey {
    int16_t font;
    int16_t size;                         // pixels; 0 means the default 12
    Style face;
};

struct GlyphImage {
    int32_t advance = 0;                  // pixels, face extras included
    int32_t left = 0;                     // from the pen to the mask's left column
    int32_t top = 0;                      // from the baseline up to the mask's top row
    int32_t width = 0;
    int32_t rows = 0;
    std::vector<uint8_t> mask;            // one byte per pixel, non-zero where drawn
};

// Metrics of a font, size and face; false when no font file could be loaded.
bool GetFontMetrics(const FontKey& key, FontInfo& info);
// The glyph of a Mac Roman character, or null when no font file could be loaded.
// Control characters have no width and no pixels.
const GlyphImage* GetGlyph(const FontKey& key, unsigned char macChar);

// The font file a font, size and face draw with (for devices that embed fonts, such as
// the printer's PDF pages); synthBold is set when the face's bold is added to a file
// that is already bold.
std::string FontFilePath(const FontKey& key, bool* synthBold = nullptr);

// The font table: numbers and names of the classic families.
bool KnownFont(int16_t font);
const char* FontName(int16_t font);
int16_t FontNumber(const unsigned char* name, int32_t length);
// Every family once (the application font's alias left out), by name without regard to case.
std::vector<int16_t> FontFamilies();

}  // namespace qdraw
