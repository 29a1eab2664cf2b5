// toolbox/printing/PrintCanvas.cpp
// QuickDraw's bottlenecks on a cairo context. Shapes keep QuickDraw's geometry (the pen
// hanging below and right of its path, frames inside their rectangles); patterns print
// as patterns, one point to a bit; XOR and invert, which only mark the screen, draw
// nothing.
#include "toolbox/printing/PrintCanvas.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "toolbox/quickdraw/Fonts.h"
#include "toolbox/quickdraw/Polygons.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/text/MacRoman.h"

namespace printing {
namespace {

std::map<GrafPtr, cairo_t*>& Canvases() {
    static std::map<GrafPtr, cairo_t*> canvases;
    return canvases;
}

// The canvas of the current port; null when it draws as the standard procedures do (no
// page open, or a picture, region or polygon being recorded, which only they record).
cairo_t* CanvasOf(GrafPtr port) {
    if (port == nullptr || port->picSave != nullptr || port->rgnSave != nullptr || port->polySave != nullptr)
        return nullptr;
    auto it = Canvases().find(port);
    return it == Canvases().end() ? nullptr : it->second;
}

struct Ink {
    bool draws = false;
    double r = 0, g = 0, b = 0, alpha = 1;
    // A pattern with set and clear bits tiles the page with its 8 x 8 bits: set bits in
    // `set`, clear bits in `clear`, each an ARGB pixel (0: nothing painted there).
    bool tiled = false;
    Pattern bits{};
    uint32_t set = 0, clear = 0;
};

uint32_t Opaque(const RGBColor& c) {
    return 0xFF000000u | static_cast<uint32_t>(c.red >> 8) << 16 | static_cast<uint32_t>(c.green >> 8) << 8 |
           static_cast<uint32_t>(c.blue >> 8);
}

double Channel(uint16_t c) { return c / 65535.0; }

// The ink of a pattern in a transfer mode: the pattern's share of set bits mixes the
// foreground and background colours (copy modes) or sets the foreground's coverage (or
// modes); the Bic modes paint the background where the pattern is set.
Ink PatternInk(GrafPtr port, const Pattern& pat, int16_t mode) {
    int bits = 0;
    for (uint8_t row : pat.pat) bits += std::popcount(row);
    double share = bits / 64.0;
    const int16_t base = mode & 0x07;            // src and pat modes alike
    if (base >= 4) share = 1.0 - share;          // the not modes
    const RGBColor& fg = port->rgbFgColor;
    const RGBColor& bk = port->rgbBkColor;
    Ink ink;
    switch (base & 0x03) {
    case 0:                                      // copy
        ink = Ink{true, Channel(fg.red) * share + Channel(bk.red) * (1 - share),
                  Channel(fg.green) * share + Channel(bk.green) * (1 - share),
                  Channel(fg.blue) * share + Channel(bk.blue) * (1 - share), 1};
        break;
    case 1: ink = Ink{share > 0, Channel(fg.red), Channel(fg.green), Channel(fg.blue), share}; break;   // or
    case 3: ink = Ink{share > 0, Channel(bk.red), Channel(bk.green), Channel(bk.blue), share}; break;   // bic
    default: break;                              // xor: nothing on paper
    }
    if (ink.draws && bits > 0 && bits < 64) {
        ink.tiled = true;
        ink.bits = pat;
        if (base >= 4)
            for (uint8_t& row : ink.bits.pat) row = static_cast<uint8_t>(~row);
        switch (base & 0x03) {
        case 0: ink.set = Opaque(fg), ink.clear = Opaque(bk); break;
        case 1: ink.set = Opaque(fg); break;
        case 3: ink.set = Opaque(bk); break;
        default: break;
        }
    }
    return ink;
}

// The 8 x 8 tile of a patterned ink as the source, repeated from the port's origin. The
// tile is drawn, not an image, so that each bit is a sharp square on paper.
void SetTiledSource(cairo_t* cr, const Ink& ink) {
    const cairo_rectangle_t extents{0, 0, 8, 8};
    cairo_surface_t* tile = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
    cairo_t* t = cairo_create(tile);
    auto paint = [&](uint32_t argb, bool setBits) {
        if (argb == 0) return;
        cairo_set_source_rgb(t, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                if ((((ink.bits.pat[y] >> (7 - x)) & 1) != 0) == setBits) cairo_rectangle(t, x, y, 1, 1);
        cairo_fill(t);
    };
    paint(ink.clear, false);
    paint(ink.set, true);
    cairo_destroy(t);
    cairo_pattern_t* source = cairo_pattern_create_for_surface(tile);
    cairo_pattern_set_extend(source, CAIRO_EXTEND_REPEAT);
    cairo_set_source(cr, source);
    cairo_pattern_destroy(source);
    cairo_surface_destroy(tile);
}

// What a verb paints with; invert draws nothing.
Ink VerbInk(GrafPtr port, GrafVerb verb) {
    switch (verb) {
    case kQDGrafVerbFrame:
    case kQDGrafVerbPaint:
        if (port->pnPixPat != nullptr) return PatternInk(port, qd.black, port->pnMode);
        return PatternInk(port, port->pnPat, port->pnMode);
    case kQDGrafVerbErase: {
        const RGBColor& bk = port->rgbBkColor;
        return Ink{true, Channel(bk.red), Channel(bk.green), Channel(bk.blue), 1};
    }
    case kQDGrafVerbFill: return PatternInk(port, port->fillPat, patCopy);
    default: return Ink{};
    }
}

// Sets up the context for one call: the port's clip (its clip and visible regions) in
// page coordinates, and the ink. False when nothing is to be drawn.
bool Begin(cairo_t* cr, GrafPtr port, const Ink& ink) {
    if (!ink.draws || port->pnVis < 0) return false;
    cairo_save(cr);
    const double dx = -port->portBits.bounds.left, dy = -port->portBits.bounds.top;
    cairo_translate(cr, dx, dy);
    RgnHandle clip = NewRgn();
    SectRgn(port->clipRgn, port->visRgn, clip);
    for (const Rect& r : RegionRects(clip)) cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    DisposeRgn(clip);
    cairo_clip(cr);
    if (ink.tiled)
        SetTiledSource(cr, ink);
    else
        cairo_set_source_rgba(cr, ink.r, ink.g, ink.b, ink.alpha);
    return true;
}

void End(cairo_t* cr) { cairo_restore(cr); }

void RectPath(cairo_t* cr, const Rect& r) { cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top); }

void OvalPath(cairo_t* cr, const Rect& r) {
    const double w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, r.left + w / 2, r.top + h / 2);
    cairo_scale(cr, w / 2, h / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr);
    cairo_restore(cr);
}

void RRectPath(cairo_t* cr, const Rect& r, int16_t ow, int16_t oh) {
    const double w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return;
    const double rx = std::min<double>(std::max<int16_t>(ow, 0), w) / 2;
    const double ry = std::min<double>(std::max<int16_t>(oh, 0), h) / 2;
    if (rx <= 0 || ry <= 0) return RectPath(cr, r);
    const double corners[4][3] = {{r.right - rx, r.top + ry, -M_PI / 2}, {r.right - rx, r.bottom - ry, 0},
                                  {r.left + rx, r.bottom - ry, M_PI / 2}, {r.left + rx, r.top + ry, M_PI}};
    cairo_new_sub_path(cr);
    for (const auto& c : corners) {
        cairo_save(cr);
        cairo_translate(cr, c[0], c[1]);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, c[2], c[2] + M_PI / 2);
        cairo_restore(cr);
    }
    cairo_close_path(cr);
}

// A wedge of the oval in r: QuickDraw's angles start at twelve o'clock and turn clockwise.
void WedgePath(cairo_t* cr, const Rect& r, int16_t start, int16_t extent) {
    const double w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0 || extent == 0) return;
    double a0 = (start - 90) * M_PI / 180, a1 = (start + extent - 90) * M_PI / 180;
    if (extent < 0) std::swap(a0, a1);
    cairo_save(cr);
    cairo_translate(cr, r.left + w / 2, r.top + h / 2);
    cairo_scale(cr, w / 2, h / 2);
    cairo_new_sub_path(cr);
    cairo_move_to(cr, 0, 0);
    cairo_arc(cr, 0, 0, 1, a0, a1);
    cairo_close_path(cr);
    cairo_restore(cr);
}

Rect Inset(const Rect& r, GrafPtr port) {
    Rect in = r;
    InsetRect(&in, port->pnSize.h, port->pnSize.v);
    return in;
}

bool PenDraws(GrafPtr port) { return port->pnSize.h > 0 && port->pnSize.v > 0; }

// Fills the path made so far; frames are the outer path less the inner one.
void FillEvenOdd(cairo_t* cr) {
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(cr);
}

// The pen's rectangle swept from `from` to `to`: the hull of its corners at both ends.
void PenLinePath(cairo_t* cr, Point from, Point to, Point size) {
    struct P {
        double x, y;
    };
    std::vector<P> pts;
    for (Point at : {from, to})
        for (int corner = 0; corner < 4; ++corner)
            pts.push_back(P{double(at.h + ((corner & 1) ? size.h : 0)), double(at.v + ((corner & 2) ? size.v : 0))});
    std::sort(pts.begin(), pts.end(), [](P a, P b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    auto cross = [](P o, P a, P b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
    std::vector<P> hull(2 * pts.size());
    size_t k = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
        hull[k++] = pts[i];
    }
    for (size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(hull[k - 2], hull[k - 1], pts[i - 1]) <= 0) --k;
        hull[k++] = pts[i - 1];
    }
    hull.resize(k > 0 ? k - 1 : 0);
    if (hull.empty()) return;
    cairo_move_to(cr, hull[0].x, hull[0].y);
    for (size_t i = 1; i < hull.size(); ++i) cairo_line_to(cr, hull[i].x, hull[i].y);
    cairo_close_path(cr);
}

// --- The procedures --------------------------------------------------------------------------

void PrintLine(Point newPt) {
    GrafPtr port = nullptr;
    GetPort(&port);
    cairo_t* cr = CanvasOf(port);
    if (cr == nullptr) return StdLine(newPt);
    if (PenDraws(port) && Begin(cr, port, VerbInk(port, kQDGrafVerbPaint))) {
        PenLinePath(cr, port->pnLoc, newPt, port->pnSize);
        cairo_fill(cr);
        End(cr);
    }
    // The standard procedure moves the pen; hidden, it draws nothing more.
    const int16_t vis = port->pnVis;
    port->pnVis = -1;
    StdLine(newPt);
    port->pnVis = vis;
}

void PrintRect(GrafVerb verb, const Rect* r) {
    GrafPtr port = nullptr;
    GetPort(&port);
    cairo_t* cr = CanvasOf(port);
    if (cr == nullptr || r == nullptr) return StdRect(verb, r);
    if (verb == kQDGrafVerbFrame && !PenDraws(port)) return;
    if (!Begin(cr, port, VerbInk(port, verb))) return;
    RectPath(cr, *r);
    if (verb == kQDGrafVerbFrame) RectPath(cr, Inset(*r, port));
    FillEvenOdd(cr);
    End(cr);
}

void PrintRRect(GrafVerb verb, const Rect* r, int16_t ow, int16_t oh) {
    GrafPtr port = nullptr;
    GetPort(&port);
    cairo_t* cr = CanvasOf(port);
    if (cr == nullptr || r == nullptr) return StdRRect(verb, r, ow, oh);
    if (verb == kQDGrafVerbFrame && !PenDraws(port)) return;
    if (!Begin(cr, port, VerbInk(port, verb))) return;
    RRectPath(cr, *r, ow, oh);
    if (verb == kQDGrafVerbFrame)
        RRectPath(cr, Inset(*r, port), static_cast<int16_t>(ow - 2 * port->pnSize.h),
                  static_cast<int16_t>(oh - 2 * port->pnSize.v));
    FillEvenOdd(cr);
    End(cr);
}

void PrintOval(GrafVerb verb, const Rect* r) {
    GrafPtr port = nullptr;
    GetPort(&port);
    cairo_t* cr = CanvasOf(port);
    if (cr == nullptr || r == nullptr) return StdOval(verb, r);
    if (verb == kQDGrafVerbFrame && !PenDraws(port)) return;
    if (!Begin(cr, port, VerbInk(port, verb))) return;
    OvalPath(cr, *r);
    if (verb == kQDGrafVerbFrame) OvalPath(cr, Inset(*r, port));
    FillEvenOdd(cr);
    End(cr);
}

void PrintArc(GrafVerb verb, const Rect* r, int16_t start, int16_t extent) {
    GrafPtr port = nullptr;
    GetPort(&port);
    cairo_t* cr = CanvasOf(port);
    if (cr == nullptr || r == nullptr) return StdArc(verb, r, start, extent);
    if (verb == kQDGrafVerbFrame && !PenDraws(port)) return;
    if (!Begin(cr, port, VerbInk(port, verb))) return;
    WedgePath(cr, *r, start, extent);
    if (verb == kQDGrafVerbFrame) WedgePath(cr, Inset(*r, port), start, extent);   // the curved band
    FillEvenOdd(cr);
    End(cr);
}

void PrintPoly(GrafVerb verb, PolyHandle poly) {
    GrafPtr port = nullptr;
    GetPort(&port);
    cairo_t* cr = CanvasOf(port);
    if (cr == nullptr || poly == nullptr || *poly == nullptr) return StdPoly(verb, poly);
    const int count = PolyPointCount(poly);
    if (count < 2) return;
    const Point* pts = (**poly).polyPoints;
    if (verb == kQDGrafVerbFrame) {
        if (!PenDraws(port) || !Begin(cr, port, VerbInk(port, verb))) return;
        for (int i = 1; i < count; ++i) {
            PenLinePath(cr, pts[i - 1], pts[i], port->pnSize);
            cairo_fill(cr);
        }
        End(cr);
        return;
    }
    if (!Begin(cr, port, VerbInk(port, verb))) return;
    cairo_move_to(cr, pts[0].h, pts[0].v);
    for (int i = 1; i < count; ++i) cairo_line_to(cr, pts[i].h, pts[i].v);
    cairo_close_path(cr);
    FillEvenOdd(cr);
    End(cr);
}

void PrintRgn(GrafVerb verb, RgnHandle rgn) {
    GrafPtr port = nullptr;
    GetPort(&port);
    cairo_t* cr = CanvasOf(port);
    if (cr == nullptr || rgn == nullptr) return StdRgn(verb, rgn);
    if (verb == kQDGrafVerbFrame && !PenDraws(port)) return;
    if (!Begin(cr, port, VerbInk(port, verb))) return;
    for (const Rect& r : RegionRects(rgn)) RectPath(cr, r);
    if (verb == kQDGrafVerbFrame) {
        RgnHandle inner = NewRgn();
        CopyRgn(rgn, inner);
        InsetRgn(inner, port->pnSize.h, port->pnSize.v);
        for (const Rect& r : RegionRects(inner)) RectPath(cr, r);
        DisposeRgn(inner);
    }
    FillEvenOdd(cr);
    End(cr);
}

// A bit image as an image of the page at its own resolution, scaled onto dstRect. One-bit
// images print their set bits in the foreground colour, clear ones in the background's
// (copy modes) or not at all (the others).
void PrintBits(const BitMap* srcBits, const Rect* srcRect, const Rect* dstRect, int16_t mode, RgnHandle maskRgn) {
    GrafPtr port = nullptr;
    GetPort(&port);
    cairo_t* cr = CanvasOf(port);
    if (cr == nullptr || srcBits == nullptr || srcRect == nullptr || dstRect == nullptr)
        return StdBits(srcBits, srcRect, dstRect, mode, maskRgn);
    Rect src = *srcRect;
    if (!SectRect(&src, &srcBits->bounds, &src)) return;
    const int w = src.right - src.left, h = src.bottom - src.top;
    const int dw = dstRect->right - dstRect->left, dh = dstRect->bottom - dstRect->top;
    if (w <= 0 || h <= 0 || dw <= 0 || dh <= 0) return;
    const int16_t base = mode & 0x07;
    if ((base & 0x03) == 2) return;                     // xor
    const Ink ink{true, 0, 0, 0, 1};
    if (!Begin(cr, port, ink)) return;
    if (maskRgn != nullptr) {
        for (const Rect& r : RegionRects(maskRgn)) RectPath(cr, r);
        cairo_clip(cr);
    }
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    unsigned char* out = cairo_image_surface_get_data(image);
    const int outStride = cairo_image_surface_get_stride(image);
    const bool deep = (srcBits->rowBytes & kPixMapFlag) != 0;
    const int rowBytes = srcBits->rowBytes & kRowBytesMask;
    const auto* in = reinterpret_cast<const unsigned char*>(srcBits->baseAddr);
    const RGBColor& fg = port->rgbFgColor;
    const RGBColor& bk = port->rgbBkColor;
    const uint32_t fgPixel = 0xFF000000u | (fg.red >> 8) << 16 | (fg.green >> 8) << 8 | (fg.blue >> 8);
    const uint32_t bkPixel = 0xFF000000u | (bk.red >> 8) << 16 | (bk.green >> 8) << 8 | (bk.blue >> 8);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(out + y * outStride);
        const int sy = src.top - srcBits->bounds.top + y;
        for (int x = 0; x < w; ++x) {
            const int sx = src.left - srcBits->bounds.left + x;
            if (deep) {
                row[x] = 0xFF000000u | (reinterpret_cast<const uint32_t*>(in + sy * rowBytes)[sx] & 0xFFFFFF);
            } else {
                bool set = (in[sy * rowBytes + sx / 8] >> (7 - sx % 8)) & 1;
                if (base >= 4) set = !set;
                row[x] = set ? (base == 3 ? bkPixel : fgPixel) : (base == 0 ? bkPixel : 0);
            }
        }
    }
    cairo_surface_mark_dirty(image);
    cairo_translate(cr, dstRect->left, dstRect->top);
    cairo_scale(cr, double(dw) / w, double(dh) / h);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_surface_destroy(image);
    End(cr);
}

// Fonts for the page: the same files the screen's text is drawn with.
struct PageFonts {
    FT_Library lib = nullptr;
    std::map<std::string, cairo_font_face_t*> faces;
    PageFonts() {
        if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
    }
    cairo_font_face_t* Face(const std::string& path) {
        auto it = faces.find(path);
        if (it != faces.end()) return it->second;
        FT_Face face = nullptr;
        cairo_font_face_t* cf = nullptr;
        if (lib != nullptr && FT_New_Face(lib, path.c_str(), 0, &face) == 0) {
            cf = cairo_ft_font_face_create_for_ft_face(face, 0);
            // The face lives as long as cairo's font face does.
            static const cairo_user_data_key_t key{};
            cairo_font_face_set_user_data(cf, &key, face, [](void* f) { FT_Done_Face(static_cast<FT_Face>(f)); });
        }
        faces.emplace(path, cf);
        return cf;
    }
};

PageFonts& Fonts() {
    static PageFonts fonts;
    return fonts;
}

void PrintText(int16_t byteCount, const void* textBuf, Point numer, Point denom) {
    GrafPtr port = nullptr;
    GetPort(&port);
    cairo_t* cr = CanvasOf(port);
    if (cr == nullptr || textBuf == nullptr || byteCount <= 0) return StdText(byteCount, textBuf, numer, denom);
    const Point pen = port->pnLoc;
    // The standard procedure moves the pen by QuickDraw's own measure; hidden, it draws nothing.
    const int16_t vis = port->pnVis;
    port->pnVis = -1;
    StdText(byteCount, textBuf, numer, denom);
    port->pnVis = vis;
    const int32_t advance = port->pnLoc.h - pen.h;

    const int16_t mode = (port->txMode == srcCopy || port->txMode == srcOr || port->txMode == srcBic) ? port->txMode
                                                                                                   : int16_t{srcOr};
    Ink ink = PatternInk(port, qd.black, mode == srcCopy ? int16_t{srcOr} : mode);
    if (!Begin(cr, port, ink)) return;
    const qdraw::FontKey key{port->txFont, port->txSize, port->txFace};
    bool synthBold = false;
    cairo_font_face_t* face = Fonts().Face(qdraw::FontFilePath(key, &synthBold));
    if (face != nullptr) {
        cairo_set_font_face(cr, face);
        const double size = port->txSize > 0 ? port->txSize : 12;
        double hScale = 1, vScale = 1;
        if (numer.h > 0 && denom.h > 0 && numer.v > 0 && denom.v > 0) {
            hScale = double(numer.h) / denom.h;
            vScale = double(numer.v) / denom.v;
        }
        cairo_matrix_t m;
        cairo_matrix_init_scale(&m, size * hScale, size * vScale);
        cairo_set_font_matrix(cr, &m);
        const std::string utf8 = MacRomanToUtf8(
            std::string_view(static_cast<const char*>(textBuf), static_cast<size_t>(byteCount)));
        const int passes = synthBold ? 2 : 1;
        for (int pass = 0; pass < passes; ++pass) {
            cairo_move_to(cr, pen.h + pass, pen.v);
            cairo_show_text(cr, utf8.c_str());
        }
    }
    if ((port->txFace & underline) != 0 && advance > 0) {
        cairo_rectangle(cr, pen.h, pen.v + 1, advance, 1);
        cairo_fill(cr);
    }
    End(cr);
}

}  // namespace

void SetPrintProcs(QDProcs* procs) {
    SetStdProcs(procs);
    procs->textProc = PrintText;
    procs->lineProc = PrintLine;
    procs->rectProc = PrintRect;
    procs->rRectProc = PrintRRect;
    procs->ovalProc = PrintOval;
    procs->arcProc = PrintArc;
    procs->polyProc = PrintPoly;
    procs->rgnProc = PrintRgn;
    procs->bitsProc = PrintBits;
}

void BeginCanvas(GrafPtr port, cairo_t* cr) { Canvases()[port] = cr; }

void EndCanvas(GrafPtr port) { Canvases().erase(port); }

}  // namespace printing
