// toolbox/quickdraw/Fonts.cpp
// The font table and FreeType rendering, with a cache of faces and glyph masks.
#include "toolbox/quickdraw/Fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "toolbox/text/MacRoman.h"

namespace qdraw {

namespace {

// Maps classic font numbers onto DejaVu files and renders their characters with FreeType into
// masks of one byte per pixel. A request goes from number to table entry, to family, to a file
// chosen by the bold and italic bits, and then to an open face set to the pixel size. GetGlyph
// tries its cache first and takes these steps only on a miss; GetFontMetrics takes them each time.
// Outline, shadow and added bold are worked into the mask after rendering, and FaceExtra must
// widen the advance to match. The library, faces and glyphs live in one object made on first use.
constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";
// 32 MiB of masks and GlyphImage records; the map's own overhead is not counted. The test comes
// before a glyph is added, so the total can pass the limit by one glyph.
constexpr size_t kMaxCacheBytes = 32u << 20;

// The values index kFamilies, so the two must keep the same order.
enum Family { kSans, kSansBold, kSerif, kMono };

// The DejaVu files of each family: plain, bold, italic, bold italic.
struct FamilyFiles {
    // Indexed by variant, where bold adds 1 and italic adds 2.
    const char* file[4];
    bool boldAlready;                     // the plain file is already bold (the system font)
};
constexpr FamilyFiles kFamilies[] = {
    {{"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf", "DejaVuSans-BoldOblique.ttf"}, false},
    {{"DejaVuSans-Bold.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-BoldOblique.ttf", "DejaVuSans-BoldOblique.ttf"}, true},
    {{"DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf", "DejaVuSerif-Italic.ttf", "DejaVuSerif-BoldItalic.ttf"}, false},
    {{"DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf", "DejaVuSansMono-Oblique.ttf", "DejaVuSansMono-BoldOblique.ttf"}, false},
};

// The classic fonts by number and name. Font 1 (the application font) is Geneva.
struct FontEntry {
    int16_t number;
    const char* name;
    Family family;
};
// The application font must stay second, as EntryOf falls back to index 1.
constexpr FontEntry kFontTable[] = {
    {systemFont, "Chicago", kSansBold}, {applFont, "Geneva", kSans},    {newYork, "New York", kSerif},
    {geneva, "Geneva", kSans},          {monaco, "Monaco", kMono},      {venice, "Venice", kSerif},
    {london, "London", kSerif},         {athens, "Athens", kSerif},     {sanFran, "San Francisco", kSans},
    {toronto, "Toronto", kSans},        {cairo, "Cairo", kSans},        {losAngeles, "Los Angeles", kSans},
    {times, "Times", kSerif},           {helvetica, "Helvetica", kSans}, {courier, "Courier", kMono},
    {symbol, "Symbol", kSerif},         {mobile, "Mobile", kSans},
};

const FontEntry& EntryOf(int16_t font) {
    for (const FontEntry& e : kFontTable)
        if (e.number == font) return e;
    return kFontTable[1];                 // unknown numbers draw in the application font
}

struct FreeType {
    FT_Library lib = nullptr;
    std::map<std::string, FT_Face> faces;
    // Adding to a map does not move its other elements, so a glyph pointer stays good until the
    // cache is cleared.
    std::map<std::tuple<int, int, int, int>, GlyphImage> glyphs;   // family, size, face, char
    size_t glyphBytes = 0;
    FreeType() {
        if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
    }
    ~FreeType() {
        // Faces go before the library that made them. A file that failed to open left a null face
        // here, which FT_Done_Face merely answers with an error code.
        for (auto& [name, face] : faces) FT_Done_Face(face);
        if (lib != nullptr) FT_Done_FreeType(lib);
    }
};

FreeType& FT() {
    static FreeType ft;
    return ft;
}

struct Resolved {
    FT_Face face = nullptr;
    int fileIndex = 0;
    bool synthBold = false;
    int16_t pixels = 12;
};

Resolved Resolve(const FontKey& key) {
    Resolved r;
    const FontEntry& e = EntryOf(key.font);
    const FamilyFiles& fam = kFamilies[e.family];
    const int variant = ((key.face & bold) ? 1 : 0) | ((key.face & italic) ? 2 : 0);
    // The system font's plain file is bold already, so its bold variant names the same file and
    // the extra weight has to be added to the mask.
    r.synthBold = (key.face & bold) && fam.boldAlready;
    r.fileIndex = e.family * 4 + variant;
    r.pixels = key.size > 0 ? key.size : 12;
    FreeType& ft = FT();
    if (ft.lib == nullptr) return r;
    const std::string path = std::string(kFontDir) + fam.file[variant];
    auto it = ft.faces.find(path);
    if (it == ft.faces.end()) {
        FT_Face f = nullptr;
        // A failure is stored as null too, so a missing file is tried only once.
        if (FT_New_Face(ft.lib, path.c_str(), 0, &f) != 0) f = nullptr;
        it = ft.faces.emplace(path, f).first;
    }
    r.face = it->second;
    // All sizes of a file share one face, so the size is set anew on each call and holds only
    // until the next Resolve for that file. If it cannot be set, only this result loses its face;
    // the cached one stays.
    if (r.face != nullptr && FT_Set_Pixel_Sizes(r.face, 0, static_cast<FT_UInt>(r.pixels)) != 0) r.face = nullptr;
    return r;
}

// Pixels a face adds to (or takes from) every character's advance.
int32_t FaceExtra(Style face, bool synthBold) {
    // Shadow takes the place of outline and is not added to it. Added bold, shadow and extend
    // together give 1 + 2 + 1 = 4 pixels.
    int32_t extra = synthBold ? 1 : 0;
    if (face & shadow) extra += 2;
    else if (face & outline) extra += 1;
    if (face & condense) extra -= 1;
    if (face & extend) extra += 1;
    return extra;
}

// Outline and shadow: the mask grown by one pixel, less the glyph itself; the shadow
// adds the grown mask once more one pixel down and right.
void ApplyOutline(GlyphImage& g, bool withShadow) {
    const int32_t grow = withShadow ? 2 : 1;
    // One pixel is added on every side, and a shadow adds one more at the right and bottom. A 5 by
    // 7 glyph becomes 7 by 9 outlined and 8 by 10 with a shadow.
    const int32_t w = g.width + 2 + grow - 1, h = g.rows + 2 + grow - 1;
    std::vector<uint8_t> out(static_cast<size_t>(w) * h, 0);
    // Places outside the glyph read as blank, so the neighbour search can run past its edges.
    const auto src = [&](int32_t x, int32_t y) {
        return x >= 0 && y >= 0 && x < g.width && y < g.rows && g.mask[static_cast<size_t>(y) * g.width + x];
    };
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const int32_t gx = x - 1, gy = y - 1;
            // The glyph's own pixels stay blank, which makes the letter hollow.
            if (src(gx, gy)) continue;
            bool near = false;
            // The first pass looks at the 3 by 3 pixels around the place, the second at those
            // around its upper left neighbour. Looking up and left is what moves the second copy
            // down and right.
            for (int32_t s = 0; s < (withShadow ? 2 : 1) && !near; ++s)
                for (int32_t dy = -1; dy <= 1 && !near; ++dy)
                    for (int32_t dx = -1; dx <= 1 && !near; ++dx) near = src(gx - s + dx, gy - s + dy);
            out[static_cast<size_t>(y) * w + x] = near;
        }
    g.mask.swap(out);
    g.width = w;
    g.rows = h;
    // The mask now starts one column further left and one row higher; top counts upwards, so it
    // grows.
    g.left -= 1;
    g.top += 1;
}

}  // namespace

bool GetFontMetrics(const FontKey& key, FontInfo& info) {
    const Resolved r = Resolve(key);
    if (r.face == nullptr) {
        info = FontInfo{0, 0, 0, 0};
        return false;
    }
    const FT_Size_Metrics& m = r.face->size->metrics;
    // FreeType gives these in 64ths of a pixel, and adding 63 rounds up: 705 becomes 12 pixels,
    // not 11. The descender is negative below the baseline, hence the sign change further down.
    const int32_t ascent = static_cast<int32_t>((m.ascender + 63) >> 6);
    const int32_t descent = static_cast<int32_t>((-m.descender + 63) >> 6);
    const int32_t height = static_cast<int32_t>((m.height + 63) >> 6);
    info.ascent = static_cast<int16_t>(ascent);
    info.descent = static_cast<int16_t>(descent);
    // The three values are rounded separately, so ascent and descent can add up to more than the
    // height.
    info.leading = static_cast<int16_t>(std::max(0, height - ascent - descent));
    info.widMax = static_cast<int16_t>(((m.max_advance + 63) >> 6) + FaceExtra(key.face, r.synthBold));
    return true;
}

const GlyphImage* GetGlyph(const FontKey& key, unsigned char macChar) {
    // The cache is keyed without touching FreeType: family, size, face and character.
    const int family = EntryOf(key.font).family;
    // The key holds the family, not the font number, so Geneva and Helvetica share glyphs. Size 0
    // is turned into 12 first and shares its entries.
    const auto cacheKey = std::make_tuple(family, int{key.size > 0 ? key.size : 12}, int{key.face}, int{macChar});
    FreeType& ft = FT();
    auto it = ft.glyphs.find(cacheKey);
    if (it != ft.glyphs.end()) return &it->second;
    const Resolved r = Resolve(key);
    if (r.face == nullptr) return nullptr;
    GlyphImage g;
    if (macChar >= 0x20) {
        // A character the file lacks gives index 0, which loads the font's missing-glyph shape.
        const FT_UInt index = FT_Get_Char_Index(r.face, MacRomanToUnicode(macChar));
        // A glyph that fails to load is cached empty with no advance, and is not tried again until
        // the cache is cleared.
        if (FT_Load_Glyph(r.face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) == 0) {
            const FT_GlyphSlot slot = r.face->glyph;
            const FT_Bitmap& bm = slot->bitmap;
            g.advance = static_cast<int32_t>((slot->advance.x + 32) >> 6);
            g.left = slot->bitmap_left;
            g.top = slot->bitmap_top;
            g.width = static_cast<int32_t>(bm.width);
            g.rows = static_cast<int32_t>(bm.rows);
            g.mask.assign(static_cast<size_t>(g.width) * g.rows, 0);
            for (int32_t y = 0; y < g.rows; ++y) {
                // Rows can be padded, so they are found by pitch and not by width.
                const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
                for (int32_t x = 0; x < g.width; ++x) {
                    // Mono rows pack eight pixels to a byte, leftmost in the high bit: x = 10 is
                    // byte 1, shifted by 5.
                    const bool on = bm.pixel_mode == FT_PIXEL_MODE_MONO ? (row[x >> 3] >> (7 - (x & 7))) & 1
                                                                         : row[x] >= 128;
                    g.mask[static_cast<size_t>(y) * g.width + x] = on;
                }
            }
            // This must come before the outline, which has to run around the thickened letter.
            // Rows become one pixel longer, so a new buffer is needed.
            if (r.synthBold && g.width > 0) {         // smeared one pixel right
                std::vector<uint8_t> out(static_cast<size_t>(g.width + 1) * g.rows, 0);
                for (int32_t y = 0; y < g.rows; ++y)
                    for (int32_t x = 0; x < g.width; ++x)
                        if (g.mask[static_cast<size_t>(y) * g.width + x])
                            out[static_cast<size_t>(y) * (g.width + 1) + x] = out[static_cast<size_t>(y) * (g.width + 1) + x + 1] = 1;
                g.mask.swap(out);
                ++g.width;
            }
            if (key.face & (outline | shadow)) ApplyOutline(g, (key.face & shadow) != 0);
            // Condense could take a very narrow character below zero, which would move the pen
            // backwards.
            g.advance = std::max(0, g.advance + FaceExtra(key.face, r.synthBold));
        }
    }
    // The cache starts over when it grows large (many sizes and faces); no caller keeps a
    // glyph across calls.
    if (ft.glyphBytes > kMaxCacheBytes) {
        ft.glyphs.clear();
        ft.glyphBytes = 0;
    }
    ft.glyphBytes += g.mask.size() + sizeof(GlyphImage);
    return &ft.glyphs.emplace(cacheKey, std::move(g)).first->second;
}

bool KnownFont(int16_t font) {
    for (const FontEntry& e : kFontTable)
        if (e.number == font) return true;
    return false;
}

// Repeats the file choice of Resolve without opening anything, so the two must be changed
// together.
std::string FontFilePath(const FontKey& key, bool* synthBold) {
    const FontEntry& e = EntryOf(key.font);
    const FamilyFiles& fam = kFamilies[e.family];
    const int variant = ((key.face & bold) ? 1 : 0) | ((key.face & italic) ? 2 : 0);
    if (synthBold != nullptr) *synthBold = (key.face & bold) && fam.boldAlready;
    return std::string(kFontDir) + fam.file[variant];
}

const char* FontName(int16_t font) {
    for (const FontEntry& e : kFontTable)
        if (e.number == font) return e.name;
    return nullptr;
}

std::vector<int16_t> FontFamilies() {
    std::vector<int16_t> out;
    for (const FontEntry& e : kFontTable)
        if (e.number != applFont) out.push_back(e.number);
    const auto lower = [](const char* n) {
        std::string s(n);
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    // FontName cannot give null here, as every number in the list came from the table.
    std::stable_sort(out.begin(), out.end(), [&](int16_t a, int16_t b) { return lower(FontName(a)) < lower(FontName(b)); });
    return out;
}

// Names compare without regard to case; the first entry of a name wins, so "Geneva" is 3
// and not the application font's alias 1.
int16_t FontNumber(const unsigned char* name, int32_t length) {
    for (const FontEntry& e : kFontTable) {
        if (e.number == applFont) continue;
        const std::string_view n(e.name);
        // Lengths are compared first, so the loop stays inside both names. The name is bare
        // characters, with no length byte in front.
        if (static_cast<int32_t>(n.size()) != length) continue;
        bool same = true;
        for (int32_t i = 0; i < length && same; ++i)
            same = std::tolower(static_cast<unsigned char>(n[i])) == std::tolower(name[i]);
        if (same) return e.number;
    }
    // Zero is also the system font's number, so the result alone does not tell an unknown name
    // from Chicago.
    return 0;
}

}  // namespace qdraw
