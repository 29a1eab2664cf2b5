// toolbox/quickdraw/Text.cpp
// Text: the port's font, size, face and mode; drawing at the pen on its baseline and
// measuring, both through the port's bottleneck procedures. Widths are whole pixels per
// character plus the port's space and character extras, so what is drawn advances the
// pen by exactly the measured width.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "toolbox/quickdraw/Fonts.h"
#include "toolbox/quickdraw/QDInternal.h"

namespace qdraw {

namespace {

// Glyphs are rendered at most this tall; a larger size (a damaged picture, a wild scale)
// would only cost memory.
constexpr int32_t kMaxTextPixels = 1024;

// The size after scaling by numer / denom (vertical ratio), at least 1.
int16_t ScaledSize(GrafPtr port, Point numer, Point denom) {
    int32_t size = port->txSize > 0 ? port->txSize : 12;
    if (denom.v > 0 && numer.v > 0 && numer.v != denom.v)
        size = std::max<int32_t>(1, (size * numer.v + denom.v / 2) / denom.v);
    return static_cast<int16_t>(std::min<int32_t>(size, kMaxTextPixels));
}

// A 16.16 value held in the Fixed range: wild extras in a picture must not overflow.
Fixed ClampFixed(int64_t v) {
    return static_cast<Fixed>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The pen offsets of each character (16.16) and the whole width.
Fixed Layout(GrafPtr port, const FontKey& key, const unsigned char* text, int32_t count,
             std::vector<Fixed>* starts) {
    int64_t acc = 0;
    const int64_t charExtra = static_cast<int64_t>(port->chExtra) * 16;    // chExtra is 4.12
    for (int32_t i = 0; i < count; ++i) {
        if (starts != nullptr) starts->push_back(ClampFixed(acc));
        const GlyphImage* g = GetGlyph(key, text[i]);
        if (g == nullptr) continue;
        acc += static_cast<int64_t>(g->advance) * 65536;
        if (text[i] == ' ') acc += port->spExtra;
        if (text[i] >= 0x20) acc += charExtra;
        acc = ClampFixed(acc);
    }
    return ClampFixed(acc);
}

// Rounded to whole pixels, held in the coordinate range.
int16_t Round16(Fixed f) {
    return static_cast<int16_t>(std::clamp<int64_t>((static_cast<int64_t>(f) + 0x8000) >> 16, INT16_MIN, INT16_MAX));
}

}  // namespace

}  // namespace qdraw

using namespace qdraw;

void TextFont(int16_t font) {
    if (GrafPtr p = Port()) p->txFont = font;
}
void TextFace(Style face) {
    if (GrafPtr p = Port()) p->txFace = face;
}
void TextMode(int16_t mode) {
    if (GrafPtr p = Port()) p->txMode = mode;
}
void TextSize(int16_t size) {
    if (GrafPtr p = Port()) p->txSize = size;
}
void SpaceExtra(Fixed extra) {
    if (GrafPtr p = Port()) p->spExtra = extra;
}
void CharExtra(Fixed extra) {
    if (GrafPtr p = Port()) p->chExtra = static_cast<int16_t>(extra >> 4);
}

int16_t StdTxMeas(int16_t byteCount, const void* textAddr, Point* numer, Point* denom, FontInfo* info) {
    GrafPtr port = Port();
    if (port == nullptr) return 0;
    const Point n = numer ? *numer : Point{1, 1}, d = denom ? *denom : Point{1, 1};
    const FontKey key{port->txFont, ScaledSize(port, n, d), port->txFace};
    if (info != nullptr) GetFontMetrics(key, *info);
    // The size already carries the vertical ratio; what is left is the horizontal one.
    if (numer != nullptr && denom != nullptr) {
        numer->v = denom->v = 1;
    }
    if (textAddr == nullptr || byteCount <= 0) return 0;
    return Round16(Layout(port, key, static_cast<const unsigned char*>(textAddr), byteCount, nullptr));
}

void StdText(int16_t byteCount, const void* textBuf, Point numer, Point denom) {
    GrafPtr port = Port();
    if (port == nullptr || textBuf == nullptr || byteCount <= 0) return;
    const auto* text = static_cast<const unsigned char*>(textBuf);
    if (RecordingPicture(port)) PicRecordText(port, text, byteCount, numer, denom);
    const FontKey key{port->txFont, ScaledSize(port, numer, denom), port->txFace};
    std::vector<Fixed> starts;
    const Fixed width = Layout(port, key, text, byteCount, &starts);
    const int64_t hScale = (denom.h > 0 && numer.h > 0 && denom.v > 0 && numer.v > 0)
                               ? 0x10000LL * numer.h * denom.v / (static_cast<int64_t>(denom.h) * numer.v)
                               : 0x10000;
    const auto scaleH = [&](Fixed f) { return ClampFixed(static_cast<int64_t>(f) * hScale / 65536); };
    const Point pen = port->pnLoc;
    port->pnLoc.h = static_cast<int16_t>(pen.h + Round16(scaleH(width)));
    if (port->pnVis < 0) return;
    FontInfo fi{};
    if (!GetFontMetrics(key, fi)) return;

    // The box: the character cells from ascent to descent, grown to every glyph's mask.
    int32_t left = pen.h, right = pen.h + Round16(scaleH(width));
    int32_t top = pen.v - fi.ascent, bottom = pen.v + fi.descent;
    for (int32_t i = 0; i < byteCount; ++i) {
        const GlyphImage* g = GetGlyph(key, text[i]);
        if (g == nullptr || g->width == 0) continue;
        const int32_t x = pen.h + Round16(scaleH(starts[i])) + g->left;
        left = std::min(left, x);
        right = std::max(right, x + g->width);
        top = std::min(top, pen.v - g->top);
        bottom = std::max(bottom, pen.v - g->top + g->rows);
    }
    if (left >= right || top >= bottom) return;

    const Target t = TargetOf(&port->portBits);
    if (!t.Valid()) return;
    Ink ink = PenInk(port);
    ink.mode = port->txMode;
    TakeHiliteMode(ink);
    if (ink.mode == hilite && !t.Deep()) ink.mode = srcXor;
    const Bands area =
        OnTarget(Bands::Combine(Bands::FromRect(left, top, right, bottom), PortClip(port), Bands::Op::kSect), t);
    if (area.Empty()) return;
    // The mask covers only what can be drawn: a text whose box is far larger than the port
    // (wide extras, a large size) costs no more than the visible part.
    int32_t mLeft, mTop, mRight, mBottom;
    area.Bounds(mLeft, mTop, mRight, mBottom);
    mLeft = std::max(mLeft, left);
    mTop = std::max(mTop, top);
    mRight = std::min(mRight, right);
    mBottom = std::min(mBottom, bottom);
    if (mLeft >= mRight || mTop >= mBottom) return;
    const int32_t w = mRight - mLeft;
    std::vector<uint8_t> mask(static_cast<size_t>(w) * (mBottom - mTop), 0);
    for (int32_t i = 0; i < byteCount; ++i) {
        const GlyphImage* g = GetGlyph(key, text[i]);
        if (g == nullptr || g->width == 0) continue;
        const int32_t gx = pen.h + Round16(scaleH(starts[i])) + g->left;
        const int32_t gy = pen.v - g->top;
        if (gx >= mRight || gx + g->width <= mLeft || gy >= mBottom || gy + g->rows <= mTop) continue;
        for (int32_t y = std::max(0, mTop - gy); y < std::min<int32_t>(g->rows, mBottom - gy); ++y)
            for (int32_t x = std::max(0, mLeft - gx); x < std::min<int32_t>(g->width, mRight - gx); ++x)
                if (g->mask[static_cast<size_t>(y) * g->width + x])
                    mask[static_cast<size_t>(gy + y - mTop) * w + (gx + x - mLeft)] = 1;
    }
    if ((port->txFace & underline) && pen.v + 1 < bottom && pen.v + 1 >= mTop && pen.v + 1 < mBottom) {
        const int32_t y = pen.v + 1 - mTop;
        const int32_t from = std::max<int32_t>(pen.h, mLeft);
        const int32_t to = std::min<int32_t>(pen.h + Round16(scaleH(width)), mRight);
        for (int32_t x = from; x < to; ++x) mask[static_cast<size_t>(y) * w + (x - mLeft)] = 1;
    }

    RowAccess rows(t);
    for (const Bands::Band& band : area.bands()) {
        const int32_t* e = area.edges(band);
        for (int32_t y = band.top; y < band.bottom; ++y) {
            uint32_t* row = rows.Begin(y);
            const uint8_t* m = &mask[static_cast<size_t>(y - mTop) * w];
            for (uint32_t k = 0; k < band.count; k += 2)
                for (int32_t x = e[k]; x < e[k + 1]; ++x) ApplyBit(row[x], m[x - mLeft] != 0, ink);
            rows.End(y);
        }
    }
}

void DrawText(const void* textBuf, int16_t firstByte, int16_t byteCount) {
    GrafPtr p = Port();
    if (p == nullptr || textBuf == nullptr || byteCount <= 0 || firstByte < 0) return;
    ProcsOf(p).textProc(byteCount, static_cast<const unsigned char*>(textBuf) + firstByte, Point{1, 1}, Point{1, 1});
}

void DrawChar(int16_t ch) {
    const unsigned char c = static_cast<unsigned char>(ch);
    DrawText(&c, 0, 1);
}

void DrawString(ConstStr255Param s) {
    if (s != nullptr) DrawText(s + 1, 0, s[0]);
}

int16_t TextWidth(const void* textBuf, int16_t firstByte, int16_t byteCount) {
    GrafPtr p = Port();
    if (p == nullptr || textBuf == nullptr || byteCount <= 0 || firstByte < 0) return 0;
    Point numer{1, 1}, denom{1, 1};
    FontInfo info{};
    const int16_t w = ProcsOf(p).txMeasProc(byteCount, static_cast<const unsigned char*>(textBuf) + firstByte,
                                            &numer, &denom, &info);
    if (denom.h == 0 || numer.h == denom.h) return w;
    return static_cast<int16_t>(w * numer.h / denom.h);
}

int16_t CharWidth(int16_t ch) {
    const unsigned char c = static_cast<unsigned char>(ch);
    return TextWidth(&c, 0, 1);
}

int16_t StringWidth(ConstStr255Param s) { return s ? TextWidth(s + 1, 0, s[0]) : 0; }

// charLocs receives count + 1 16-bit offsets: where each character starts, then the end.
void MeasureText(int16_t count, const void* textAddr, void* charLocs) {
    GrafPtr p = Port();
    if (p == nullptr || textAddr == nullptr || charLocs == nullptr || count < 0) return;
    const FontKey key{p->txFont, ScaledSize(p, Point{1, 1}, Point{1, 1}), p->txFace};
    std::vector<Fixed> starts;
    const Fixed width = Layout(p, key, static_cast<const unsigned char*>(textAddr), count, &starts);
    auto* out = static_cast<int16_t*>(charLocs);
    for (int16_t i = 0; i < count; ++i) out[i] = Round16(starts[static_cast<size_t>(i)]);
    out[count] = Round16(width);
}

void GetFontInfo(FontInfo* info) {
    GrafPtr p = Port();
    if (p == nullptr || info == nullptr) return;
    Point numer{1, 1}, denom{1, 1};
    ProcsOf(p).txMeasProc(0, nullptr, &numer, &denom, info);
}

void GetFNum(ConstStr255Param name, int16_t* familyID) {
    if (familyID == nullptr) return;
    *familyID = name ? FontNumber(name + 1, name[0]) : 0;
}

void GetFontName(int16_t familyID, Str255 name) {
    if (name == nullptr) return;
    const char* n = FontName(familyID);
    const size_t len = n ? std::min<size_t>(std::strlen(n), 255) : 0;
    name[0] = static_cast<unsigned char>(len);
    if (len) std::memcpy(name + 1, n, len);
}

// Every family of the table is an outline font, real at any size.
int16_t CountFontFamilies() { return static_cast<int16_t>(FontFamilies().size()); }

void GetIndFontFamily(int16_t index, Str255 name, int16_t* familyID) {
    const std::vector<int16_t> families = FontFamilies();
    const bool known = index >= 1 && index <= static_cast<int16_t>(families.size());
    if (familyID != nullptr) *familyID = known ? families[static_cast<size_t>(index - 1)] : 0;
    if (name != nullptr) {
        if (known) GetFontName(families[static_cast<size_t>(index - 1)], name);
        else name[0] = 0;
    }
}

Boolean RealFont(int16_t fontNum, int16_t size) { return KnownFont(fontNum) && size > 0; }

void InitFonts() {}

int16_t GetDefFontSize() { return 12; }
