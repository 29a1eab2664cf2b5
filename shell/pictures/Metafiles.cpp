// shell/pictures/Metafiles.cpp
#include "shell/pictures/Metafiles.h"

#include <uemf.h>
#include <uemf_safe.h>
#include <uwmf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <tuple>
#include <vector>

#include "shell/ByteOrder.h"
#include "shell/dll/DLLs.h"
#include "shell/scrap/OffscreenWorld.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Turns plain and enhanced Windows metafiles into QuickDraw pictures, and pictures into metafiles.
// Reading goes from MetafileKindOf to PlayPlain or PlayEnhanced, which check the records, work out
// a frame, and replay the list through a Player while Record has a picture open. The filter hands
// pictures over in stored byte order, and ConvertWMFToPict swaps them back for use. Writing draws
// the picture offscreen and sends it out as one stretched bitmap. ConvertWMFToPict reaches the
// reader through exportFunc, which it has ReadWMFProcs fill in when still null.
MetafileFilter exportFunc = nullptr;

namespace {

// A recorded picture holds at most this many pixels a side; larger drawings are scaled
// down to it. A row of direct pixels in a picture holds at most 4,095 of them.
constexpr int kMaxSide = 4095;
// Pictures are measured at 72 pixels an inch: a placeable metafile's inches become that.
constexpr double kPictureDpi = 72.0;
// A file that begins with this key has a placeable header of kPlaceableSize bytes in front of the
// plain one.
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr int kPlaceableSize = 22;
// Stored bitmaps are kept at about 72 dots an inch.
constexpr int32_t kPixelsPerMetre = 2835;

// Copies the value out because fields in a metafile need not be aligned for their type. It checks
// no bounds, so the caller must know that sizeof(T) bytes are there, and it reads in the host's
// byte order.
template <typename T>
T Field(const char* at) {
    T v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

// --- Playing a metafile ------------------------------------------------------------------------

struct Pen {
    // These defaults, a black pen one unit wide, are what a drawing gets until it selects a pen.
    bool visible = true;
    double width = 1;
    RGBColor colour{0, 0, 0};
};
// White and visible by default, so a shape drawn before a brush is selected is filled with white.
struct Brush {
    bool visible = true;
    RGBColor colour{0xFFFF, 0xFFFF, 0xFFFF};
};
// An object of the metafile's table: a pen, a brush, or anything else (fonts, palettes,
// regions), which takes a place but draws nothing here.
struct GdiObject {
    // kNone marks a free slot, which PlayPlain may hand out again. The kind also decides whether
    // pen or brush is the member that counts.
    enum Kind { kNone, kPen, kBrush, kOther } kind = kNone;
    Pen pen;
    Brush brush;
};

// Multiplying by 257 repeats the byte in both halves: 0xE1 becomes 0xE1E1, and 255 becomes 65535,
// so full white stays full white.
RGBColor ColourOf(U_COLORREF c) {
    return RGBColor{static_cast<uint16_t>(c.Red * 257), static_cast<uint16_t>(c.Green * 257),
                    static_cast<uint16_t>(c.Blue * 257)};
}

// Logical coordinates to the picture's: window to viewport (when the metafile sets both
// extents), then the frame's origin and scale.
class Mapping {
public:
    // An extent of 0 means that it has not been set.
    double winOrgX = 0, winOrgY = 0, winExtX = 0, winExtY = 0;
    double vpOrgX = 0, vpOrgY = 0, vpExtX = 0, vpExtY = 0;
    double originX = 0, originY = 0, scale = 1;

    // With a window extent of 1000, a viewport extent of 500, both origins 0, originX 20 and scale
    // 0.5, x = 200 goes to 100 in device units, then to 80, then to 40.
    double X(double x) const { return (Device(x, winOrgX, winExtX, vpOrgX, vpExtX) - originX) * scale; }
    double Y(double y) const { return (Device(y, winOrgY, winExtY, vpOrgY, vpExtY) - originY) * scale; }
    // A Point holds v before h, hence Y first.
    Point At(double x, double y) const { return Point{Clamp(Y(y)), Clamp(X(x))}; }
    // Widths scale by the horizontal extents alone. The absolute value keeps a pen's width
    // positive when the axis is mirrored by extents of opposite sign.
    double Length(double w) const {
        const double s = winExtX != 0 && vpExtX != 0 ? std::fabs(vpExtX / winExtX) : 1;
        return w * s * scale;
    }
    // The clamp comes before the rounding and the cast, so a far-off coordinate lands at 32000 or
    // -32000 instead of wrapping round to the other side in 16 bits.
    static int16_t Clamp(double v) { return static_cast<int16_t>(std::lround(std::clamp(v, -32000.0, 32000.0))); }

private:
    // With either extent missing there is no ratio to apply, and none to divide by, so the point
    // is just shifted from one origin to the other.
    static double Device(double v, double wOrg, double wExt, double vOrg, double vExt) {
        if (wExt == 0 || vExt == 0) return v - wOrg + vOrg;
        return (v - wOrg) * vExt / wExt + vOrg;
    }
};

// The drawing of one metafile into the picture being recorded.
class Player {
public:
    Mapping map;
    Pen pen;
    Brush brush;
    // Kept in picture coordinates, already mapped. Line sets the port's own pen location from it
    // before drawing, because shapes and polygons drawn in between may have moved that.
    Point position{0, 0};

    void Line(double x, double y) {
        const Point to = map.At(x, y);
        if (pen.visible) {
            UsePen();
            ::MoveTo(position.h, position.v);
            LineTo(to.h, to.v);
        }
        // The position moves on even under an invisible pen, so that a following line starts from
        // the right point.
        position = to;
    }
    void MoveTo(double x, double y) { position = map.At(x, y); }
    // The fill goes first and the outline second, so the brush can't cover the inner part of the
    // frame. Box puts the corners in order, so they may come in either way round.
    void Shape(bool oval, double left, double top, double right, double bottom) {
        Rect r = Box(left, top, right, bottom);
        if (brush.visible) {
            UseBrush();
            oval ? PaintOval(&r) : PaintRect(&r);
        }
        if (pen.visible) {
            UsePen();
            oval ? FrameOval(&r) : FrameRect(&r);
        }
    }
    // The points must already be mapped with map.At, unlike the coordinates given to Line and
    // Shape. Fewer than two points draw nothing. An open run takes the pen alone; a closed one is
    // built as a polygon, then filled and outlined.
    void Poly(const std::vector<Point>& points, bool closed) {
        if (points.size() < 2) return;
        if (!closed) {
            if (!pen.visible) return;
            UsePen();
            ::MoveTo(points[0].h, points[0].v);
            for (size_t i = 1; i < points.size(); ++i) LineTo(points[i].h, points[i].v);
            return;
        }
        // Until ClosePoly, the lines below are collected into the polygon instead of being drawn.
        PolyHandle poly = OpenPoly();
        ::MoveTo(points[0].h, points[0].v);
        for (size_t i = 1; i < points.size(); ++i) LineTo(points[i].h, points[i].v);
        // The line back to the first point gives FramePoly the last side to draw.
        LineTo(points[0].h, points[0].v);
        ClosePoly();
        if (poly == nullptr) return;
        if (brush.visible) {
            UseBrush();
            PaintPoly(poly);
        }
        if (pen.visible) {
            UsePen();
            FramePoly(poly);
        }
        // The polygon is a handle owned here, and it is needed until both the fill and the outline
        // are done.
        KillPoly(poly);
    }
    // A device-independent bitmap (its header and colour table at `dib`, its pixels right
    // after them or at `pixelsAt`, all within `limit`) stretched over the logical rectangle.
    void Bitmap(const char* dib, const char* limit, double x, double y, double w, double h,
                const char* pixelsAt = nullptr) {
        // Forty bytes cover the fixed header fields read below; a null or shorter bitmap is passed
        // over without drawing.
        if (dib == nullptr || limit - dib < 40) return;
        const uint32_t headerSize = Field<uint32_t>(dib);
        if (headerSize < 40 || headerSize > static_cast<uint32_t>(limit - dib)) return;
        const int32_t width = Field<int32_t>(dib + 4);
        const int32_t rawHeight = Field<int32_t>(dib + 8);
        const uint16_t bits = Field<uint16_t>(dib + 14);
        const uint32_t compression = Field<uint32_t>(dib + 16);
        uint32_t colours = Field<uint32_t>(dib + 32);
        // INT32_MIN is refused because its absolute value does not fit in 32 bits. Compressed
        // pixels are left undrawn.
        if (compression != U_BI_RGB || width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN) return;
        const int32_t height = std::abs(rawHeight);
        // This bound also keeps the sides within the 16-bit Rect made below and the size of the
        // pixel data small enough to multiply out.
        if (width > kMaxSide || height > kMaxSide) return;
        if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return;
        // A count of 0 stands for the full table, so 8 bits give 256 entries and 4 bits give 16. A
        // count too large for the depth is cut to the same number.
        if (bits <= 8 && (colours == 0 || colours > (1u << bits))) colours = 1u << bits;
        if (bits > 8) colours = 0;
        const char* table = dib + headerSize;
        const char* pixels = pixelsAt != nullptr ? pixelsAt : table + 4u * colours;
        // The table is checked even when the pixels lie elsewhere, since the lookup below reads
        // from it.
        if (table + 4u * colours > limit) return;
        // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 120 bits, rounded up
        // to 128, which makes 16 bytes.
        const size_t rowBytes = ((static_cast<size_t>(bits) * width + 31) & ~size_t{31}) / 8;
        // The pointer is compared first, because a negative difference would turn into a huge size
        // in the cast.
        if (pixels > limit || static_cast<size_t>(limit - pixels) < rowBytes * height) return;

        const Rect source{0, 0, static_cast<int16_t>(height), static_cast<int16_t>(width)};
        GWorldPtr world = nullptr;
        if (NewGWorld(&world, 32, &source, nullptr, nullptr, 0) != noErr || world == nullptr) return;
        PixMapHandle pm = GetGWorldPixMap(world);
        // The top two bits of a pixmap's rowBytes are flags, not part of the length.
        const int32_t worldRow = (**pm).rowBytes & 0x3FFF;
        for (int32_t row = 0; row < height; ++row) {
            const auto* line = reinterpret_cast<const unsigned char*>(pixels + rowBytes * row);
            const int32_t v = rawHeight > 0 ? height - 1 - row : row;
            auto* out = reinterpret_cast<uint32_t*>(GetPixBaseAddr(pm) + static_cast<ptrdiff_t>(v) * worldRow);
            for (int32_t px = 0; px < width; ++px) {
                uint32_t r = 0, g = 0, b = 0;
                if (bits >= 24) {
                    const unsigned char* p = line + px * (bits / 8);
                    b = p[0], g = p[1], r = p[2];
                } else {
                    // The leftmost pixel sits in the high bits of its byte. At 4 bits, pixel 2
                    // starts at bit 8, so byte 1 is shifted by 4; pixel 3 starts at bit 12, so the
                    // same byte is shifted by 0.
                    const uint32_t at = static_cast<uint32_t>(px) * bits;
                    uint32_t index = (line[at / 8] >> (8 - bits - at % 8)) & ((1u << bits) - 1);
                    // A pixel may name an entry past a short table; the first colour is used then,
                    // which keeps the read inside the table.
                    if (index >= colours) index = 0;
                    const auto* q = reinterpret_cast<const unsigned char*>(table + 4 * index);
                    b = q[0], g = q[1], r = q[2];
                }
                // The offscreen pixel is red, green and blue from bit 16 down, while the bitmap
                // keeps blue first.
                out[px] = r << 16 | g << 8 | b;
            }
        }
        // Box orders the corners, so a negative width or height still gives a proper rectangle.
        Rect dest = Box(x, y, x + w, y + h);
        GrafPtr port = nullptr;
        GetPort(&port);
        // Copying into the current port while Record has its picture open is what puts the bitmap
        // into the recording.
        CopyBits(GetPortBitMapForCopyBits(world), GetPortBitMapForCopyBits(reinterpret_cast<CGrafPtr>(port)), &source,
                 &dest, srcCopy, nullptr);
        DisposeGWorld(world);
    }

private:
    Rect Box(double left, double top, double right, double bottom) const {
        const Point a = map.At(left, top), b = map.At(right, bottom);
        return Rect{std::min(a.v, b.v), std::min(a.h, b.h), std::max(a.v, b.v), std::max(a.h, b.h)};
    }
    void UsePen() {
        // A pen scaled below one pixel would vanish: a width of 0.3 rounds to 0 and is raised to
        // 1.
        const int16_t w = static_cast<int16_t>(std::max(1L, std::lround(map.Length(pen.width))));
        PenSize(w, w);
        PenPat(&qd.black);
        PenMode(patCopy);
        RGBForeColor(&pen.colour);
    }
    // Painting a shape uses the port's pen pattern and mode, so the brush is set through the same
    // calls as the pen. The two replace each other's colour, so each is set right before it is
    // used.
    void UseBrush() {
        PenPat(&qd.black);
        PenMode(patCopy);
        RGBForeColor(&brush.colour);
    }
};

// The frame of a drawing given in device units, scaled to fit a picture.
void FitFrame(Mapping& map, double left, double top, double right, double bottom, Rect* frame) {
    // The caller sets map.scale beforehand; here it can only shrink. At scale 1, a drawing of 8190
    // by 2000 has 8190 as its longer side, so the scale becomes 0.5 and the frame 4095 by 1000.
    map.originX = left;
    map.originY = top;
    const double side = std::max(right - left, bottom - top);
    map.scale *= side * map.scale > kMaxSide ? kMaxSide / (side * map.scale) : 1;
    *frame = Rect{0, 0, Mapping::Clamp((bottom - top) * map.scale), Mapping::Clamp((right - left) * map.scale)};
}

// Records the drawing that `play` makes inside `frame` as a picture, in stored form.
template <typename Play>
int16_t Record(const Rect& frame, Play play, std::string& stored) {
    // An empty frame ends here, before a world or a picture is made.
    if (frame.right <= 0 || frame.bottom <= 0) return kFilterNotAMetafile;
    OffscreenWorld recorder(frame);
    if (recorder.World() == nullptr) return kFilterNoPicture;
    PicHandle picture = OpenPicture(&frame);
    if (picture == nullptr) return kFilterNoPicture;
    // Setting the clip first thing puts the frame into the recording as its clip, ahead of the
    // drawing.
    ClipRect(&frame);
    const bool played = play();
    // The recording is closed before the result is looked at, so that a failed one is finished too
    // before it is thrown away.
    ClosePicture();
    if (!played) {
        KillPicture(picture);
        return kFilterNotAMetafile;
    }
    const auto h = reinterpret_cast<Handle>(picture);
    // The bytes are copied out before the picture is killed, and the swap below works on that
    // copy.
    stored.assign(*h, static_cast<size_t>(GetHandleSize(h)));
    KillPicture(picture);
    ByteSwapPict(stored.data());   // the filter gives pictures as stored
    return kFilterDone;
}

// --- The plain kind ----------------------------------------------------------------------------

int16_t PlayPlain(const std::string& bytes, std::string& stored) {
    const char* start = bytes.data();
    const char* limit = start + bytes.size();
    U_WMRPLACEABLE placeable{};
    U_WMRHEADER header{};
    // The result counts the bytes of the headers, placeable one included, so it is also where the
    // first record starts.
    const int headerSize = wmfheader_get(start, limit, &placeable, &header);
    if (headerSize <= 0) return kFilterNotAMetafile;

    // The frame: a placeable metafile names its box and its units an inch; otherwise the
    // window the drawing sets up is taken, found by a first walk.
    Mapping map;
    double left = 0, top = 0, right = 0, bottom = 0;
    const bool isPlaceable = Field<uint32_t>(start) == kPlaceableKey;
    // A placeable file with 0 units an inch would divide by zero. Its box stays empty instead, the
    // window records are not consulted, and Record turns it down.
    if (isPlaceable && placeable.Inch > 0) {
        left = placeable.Dst.left, top = placeable.Dst.top, right = placeable.Dst.right, bottom = placeable.Dst.bottom;
        // At 1440 units an inch the scale is 0.05, so a box 2880 units wide becomes 144 pixels.
        map.scale = kPictureDpi / placeable.Inch;
    }
    std::vector<std::pair<const char*, size_t>> records;
    for (const char* at = start + headerSize; at < limit;) {
        const size_t size = U_WMRRECSAFE_get(at, limit);
        // A size of 0 means that no whole record fits here. Going on would also leave the loop
        // standing on the same spot.
        if (size == 0) return kFilterNotAMetafile;
        records.emplace_back(at, size);
        // The low byte of the function word tells the records apart, which is why the constants
        // are masked in the same way.
        const uint8_t type = static_cast<uint8_t>(at[4]);
        if (type == (U_WMR_EOF & 0xFF)) break;
        if (!isPlaceable && type == (U_WMR_SETWINDOWORG & 0xFF)) {
            U_POINT16 p;
            U_WMRSETWINDOWORG_get(at, &p);
            left = p.x, top = p.y;
        } else if (!isPlaceable && type == (U_WMR_SETWINDOWEXT & 0xFF)) {
            U_POINT16 p;
            U_WMRSETWINDOWEXT_get(at, &p);
            // The extent counts from the origin seen so far: origin 100 and extent 500 give a
            // frame from 100 to 600. When the window is set several times, the last extent
            // decides.
            right = left + p.x, bottom = top + p.y;
        }
        at += size;
    }
    // Extents may be negative, for drawings whose axis runs the other way; the frame needs its
    // sides in order.
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    Rect frame;
    FitFrame(map, left, top, right, bottom, &frame);

    return Record(frame, [&] {
        Player player;
        // Window records are not replayed in this kind, so the extents in the map stay 0 and the
        // frame's origin and scale alone place the drawing.
        player.map = map;
        std::vector<GdiObject> objects(header.nObjects + 1u);
        // A plain metafile does not say which slot a new object gets: it is the lowest free one,
        // and later records count on that. After a pen, a font and a brush in slots 0, 1 and 2,
        // deleting 0 makes the next object take 0 again.
        auto place = [&objects](const GdiObject& o) {
            for (GdiObject& slot : objects)
                if (slot.kind == GdiObject::kNone) {
                    slot = o;
                    return;
                }
            objects.push_back(o);
        };
        for (const auto& [at, size] : records) {
            const char* end = at + size;
            switch (static_cast<uint8_t>(at[4])) {
            case U_WMR_MOVETO & 0xFF: {
                U_POINT16 p;
                U_WMRMOVETO_get(at, &p);
                player.MoveTo(p.x, p.y);
                break;
            }
            case U_WMR_LINETO & 0xFF: {
                U_POINT16 p;
                U_WMRLINETO_get(at, &p);
                player.Line(p.x, p.y);
                break;
            }
            case U_WMR_RECTANGLE & 0xFF:
            case U_WMR_ELLIPSE & 0xFF: {
                U_RECT16 r;
                const bool oval = static_cast<uint8_t>(at[4]) == (U_WMR_ELLIPSE & 0xFF);
                oval ? U_WMRELLIPSE_get(at, &r) : U_WMRRECTANGLE_get(at, &r);
                player.Shape(oval, r.left, r.top, r.right, r.bottom);
                break;
            }
            case U_WMR_POLYGON & 0xFF:
            case U_WMR_POLYLINE & 0xFF: {
                uint16_t count = 0;
                const char* data = nullptr;
                const bool closed = static_cast<uint8_t>(at[4]) == (U_WMR_POLYGON & 0xFF);
                closed ? U_WMRPOLYGON_get(at, &count, &data) : U_WMRPOLYLINE_get(at, &count, &data);
                // The count comes from the file, so the points are checked against the end of the
                // record before they are read.
                if (data == nullptr || data + 4u * count > end) break;
                std::vector<Point> points;
                for (uint16_t i = 0; i < count; ++i)
                    points.push_back(player.map.At(Field<int16_t>(data + 4 * i), Field<int16_t>(data + 4 * i + 2)));
                player.Poly(points, closed);
                break;
            }
            case U_WMR_CREATEPENINDIRECT & 0xFF: {
                U_PEN p;
                U_WMRCREATEPENINDIRECT_get(at, &p);
                GdiObject o;
                o.kind = GdiObject::kPen;
                // The line style is in the low byte; higher bits can carry other pen flags, so
                // they are masked off before comparing.
                o.pen.visible = (p.Style & 0xFF) != U_PS_NULL;
                o.pen.width = std::max<int>(1, p.Widthw[0]);
                o.pen.colour = ColourOf(p.Color);
                place(o);
                break;
            }
            case U_WMR_CREATEBRUSHINDIRECT & 0xFF: {
                const char* b = nullptr;
                U_WMRCREATEBRUSHINDIRECT_get(at, &b);
                // Style, colour and hatch take 8 bytes together, with the colour 2 bytes in.
                if (b == nullptr || b + 8 > end) break;
                GdiObject o;
                o.kind = GdiObject::kBrush;
                o.brush.visible = Field<uint16_t>(b) != U_BS_NULL;
                o.brush.colour = ColourOf(Field<U_COLORREF>(b + 2));
                place(o);
                break;
            }
            // These must take a slot although they draw nothing, or the indices of the objects
            // made after them would be off. Selecting one leaves the current pen and brush as they
            // are.
            case U_WMR_CREATEFONTINDIRECT & 0xFF:
            case U_WMR_CREATEPALETTE & 0xFF:
            case U_WMR_CREATEPATTERNBRUSH & 0xFF:
            case U_WMR_DIBCREATEPATTERNBRUSH & 0xFF:
            case U_WMR_CREATEREGION & 0xFF: {
                GdiObject o;
                o.kind = GdiObject::kOther;
                place(o);
                break;
            }
            case U_WMR_SELECTOBJECT & 0xFF: {
                uint16_t index = 0;
                U_WMRSELECTOBJECT_get(at, &index);
                if (index >= objects.size()) break;
                // The player gets a copy, so deleting the object later does not change what is in
                // use.
                if (objects[index].kind == GdiObject::kPen) player.pen = objects[index].pen;
                if (objects[index].kind == GdiObject::kBrush) player.brush = objects[index].brush;
                break;
            }
            case U_WMR_DELETEOBJECT & 0xFF: {
                uint16_t index = 0;
                U_WMRDELETEOBJECT_get(at, &index);
                // Resetting the slot to kNone makes it free for place to fill again.
                if (index < objects.size()) objects[index] = GdiObject{};
                break;
            }
            case U_WMR_STRETCHDIB & 0xFF:
            case U_WMR_DIBSTRETCHBLT & 0xFF: {
                U_POINT16 dst{}, cDst{}, src{}, cSrc{};
                uint16_t usage = 0;
                uint32_t rop = 0;
                const char* dib = nullptr;
                if (static_cast<uint8_t>(at[4]) == (U_WMR_STRETCHDIB & 0xFF))
                    U_WMRSTRETCHDIB_get(at, &dst, &cDst, &src, &cSrc, &usage, &rop, &dib);
                else
                    U_WMRDIBSTRETCHBLT_get(at, &dst, &cDst, &src, &cSrc, &rop, &dib);
                // The end of the record is the limit, so a bitmap that claims more pixels than its
                // record holds is not drawn.
                player.Bitmap(dib, end, dst.x, dst.y, cDst.x, cDst.y);
                break;
            }
            default:
                break;   // state the drawing does not need here (modes, fonts, clipping)
            }
        }
        return true;
    }, stored);
}

// --- The enhanced kind -------------------------------------------------------------------------

int16_t PlayEnhanced(const std::string& bytes, std::string& stored) {
    const char* start = bytes.data();
    const char* limit = start + bytes.size();
    // The smallest header reaches past the fields read at fixed offsets below, the last of them at
    // 56.
    if (bytes.size() < U_SIZE_EMRHEADER_MIN) return kFilterNotAMetafile;
    if (Field<uint32_t>(start) != U_EMR_HEADER || Field<uint32_t>(start + 40) != U_ENHMETA_SIGNATURE)
        return kFilterNotAMetafile;
    // Every record is checked whole before any is played.
    std::vector<std::pair<const char*, uint32_t>> records;
    for (const char* at = start; at + 8 <= limit;) {
        const uint32_t size = Field<uint32_t>(at + 4);
        // A size under 8 would not even cover the type and size fields, and 0 would keep the loop
        // from moving. The comparison with the bytes left is made without adding to the pointer.
        if (size < 8 || size % 4 != 0 || size > static_cast<size_t>(limit - at)) return kFilterNotAMetafile;
        // This check is given no limit, so the record's size must have been tested against the
        // file before it.
        if (!U_emf_record_safe(at)) return kFilterNotAMetafile;
        records.emplace_back(at, size);
        if (Field<uint32_t>(at) == U_EMR_EOF) break;
        at += size;
    }
    const auto bounds = Field<U_RECTL>(start + 8);
    Mapping map;
    Rect frame;
    // The bounds include their last pixel, hence the 1 added: 0 to 99 is 100 pixels wide.
    FitFrame(map, bounds.left, bounds.top, bounds.right + 1.0, bounds.bottom + 1.0, &frame);

    return Record(frame, [&] {
        Player player;
        player.map = map;
        std::vector<GdiObject> objects(Field<uint16_t>(start + 56) + 1u);
        // Enhanced records name their slot themselves, so the table grows to fit. Indices from
        // 65536 up are refused, to keep a damaged one from asking for a huge table. Growing may
        // move the objects, so a returned pointer holds only until the next call.
        auto slot = [&objects](uint32_t index) -> GdiObject* {
            if (index >= 0x10000) return nullptr;
            if (index >= objects.size()) objects.resize(index + 1);
            return &objects[index];
        };
        for (const auto& [at, size] : records) {
            const char* end = at + size;
            const char* body = at + 8;
            auto point = [&](const char* p) { return std::pair<double, double>(Field<int32_t>(p), Field<int32_t>(p + 4)); };
            switch (Field<uint32_t>(at)) {
            // Window and viewport are replayed here, unlike in PlayPlain, so a point is mapped by
            // the settings in force when its record comes up.
            case U_EMR_SETWINDOWORGEX:
                std::tie(player.map.winOrgX, player.map.winOrgY) = point(body);
                break;
            case U_EMR_SETWINDOWEXTEX:
                std::tie(player.map.winExtX, player.map.winExtY) = point(body);
                break;
            case U_EMR_SETVIEWPORTORGEX:
                std::tie(player.map.vpOrgX, player.map.vpOrgY) = point(body);
                break;
            case U_EMR_SETVIEWPORTEXTEX:
                std::tie(player.map.vpExtX, player.map.vpExtY) = point(body);
                break;
            case U_EMR_MOVETOEX: {
                const auto [x, y] = point(body);
                player.MoveTo(x, y);
                break;
            }
            case U_EMR_LINETO: {
                const auto [x, y] = point(body);
                player.Line(x, y);
                break;
            }
            case U_EMR_RECTANGLE:
            case U_EMR_ELLIPSE: {
                const auto r = Field<U_RECTL>(body);
                player.Shape(Field<uint32_t>(at) == U_EMR_ELLIPSE, r.left, r.top, r.right, r.bottom);
                break;
            }
            case U_EMR_POLYGON:
            case U_EMR_POLYLINE:
            case U_EMR_POLYGON16:
            case U_EMR_POLYLINE16: {
                const uint32_t type = Field<uint32_t>(at);
                const bool wide = type == U_EMR_POLYGON || type == U_EMR_POLYLINE;
                // The record's own bounds fill the first 16 bytes of the body; the count follows
                // at 16 and the points at 20, in both widths.
                const uint32_t count = Field<uint32_t>(body + 16);
                const char* data = body + 20;
                const size_t each = wide ? 8 : 4;
                // Dividing the room left avoids the overflow that multiplying a count from the
                // file could bring.
                if (count > static_cast<size_t>(end - data) / each) break;
                std::vector<Point> points;
                for (uint32_t i = 0; i < count; ++i) {
                    const char* p = data + each * i;
                    points.push_back(wide ? player.map.At(Field<int32_t>(p), Field<int32_t>(p + 4))
                                          : player.map.At(Field<int16_t>(p), Field<int16_t>(p + 2)));
                }
                player.Poly(points, type == U_EMR_POLYGON || type == U_EMR_POLYGON16);
                break;
            }
            case U_EMR_CREATEPEN: {
                GdiObject* o = slot(Field<uint32_t>(body));
                // An index that slot refuses drops this record alone; the rest of the drawing goes
                // on.
                if (o == nullptr) break;
                const auto pen = Field<U_LOGPEN>(body + 4);
                o->kind = GdiObject::kPen;
                o->pen.visible = (pen.lopnStyle & 0xFF) != U_PS_NULL;
                o->pen.width = std::max<int32_t>(1, pen.lopnWidth.x);
                o->pen.colour = ColourOf(pen.lopnColor);
                break;
            }
            case U_EMR_CREATEBRUSHINDIRECT: {
                GdiObject* o = slot(Field<uint32_t>(body));
                if (o == nullptr) break;
                const auto brush = Field<U_LOGBRUSH>(body + 4);
                o->kind = GdiObject::kBrush;
                o->brush.visible = brush.lbStyle != U_BS_NULL;
                o->brush.colour = ColourOf(brush.lbColor);
                break;
            }
            case U_EMR_SELECTOBJECT: {
                const uint32_t index = Field<uint32_t>(body);
                // This bit marks an object that the system provides, so the index must not be
                // looked up in the table.
                if (index & U_STOCK_OBJECT) {
                    // The stock objects: brushes 0 to 5 (white to null), pens 6 to 8.
                    const uint32_t stock = index & 0xFF;
                    static const uint16_t kGreys[] = {0xFFFF, 0xC0C0, 0x8080, 0x4040, 0};
                    if (stock <= 4) player.brush = Brush{true, {kGreys[stock], kGreys[stock], kGreys[stock]}};
                    // Hiding just clears the flag and keeps the colour; a brush selected later
                    // replaces both.
                    if (stock == 5) player.brush.visible = false;
                    if (stock == 6) player.pen = Pen{true, 1, {0xFFFF, 0xFFFF, 0xFFFF}};
                    if (stock == 7) player.pen = Pen{};
                    if (stock == 8) player.pen.visible = false;
                    break;
                }
                if (index >= objects.size()) break;
                if (objects[index].kind == GdiObject::kPen) player.pen = objects[index].pen;
                if (objects[index].kind == GdiObject::kBrush) player.brush = objects[index].brush;
                break;
            }
            case U_EMR_DELETEOBJECT:
                if (GdiObject* o = slot(Field<uint32_t>(body))) *o = GdiObject{};
                break;
            case U_EMR_STRETCHDIBITS: {
                // Offsets of the bitmap's header and pixels from the record's start.
                const auto destX = Field<int32_t>(body + 16), destY = Field<int32_t>(body + 20);
                const auto offBmi = Field<uint32_t>(body + 40), offBits = Field<uint32_t>(body + 48);
                const auto cx = Field<int32_t>(body + 64), cy = Field<int32_t>(body + 68);
                // An offset of 0 means that the record carries no bitmap. Both must fall inside
                // the record; Bitmap then checks how far the data reaches.
                if (offBmi == 0 || offBmi >= size || offBits == 0 || offBits >= size) break;
                player.Bitmap(at + offBmi, end, destX, destY, cx, cy, at + offBits);
                break;
            }
            default:
                break;   // state the drawing does not need here (modes, fonts, clipping)
            }
        }
        return true;
    }, stored);
}

// --- Writing -----------------------------------------------------------------------------------

// The picture drawn on white into 24-bit bottom-up rows, as a bitmap's pixels are kept.
bool PictureRows(const void* picture, int32_t length, int* width, int* height, std::string& rows) {
    // The picture has to be in the host's byte order already, since the frame is read straight
    // from its header. The copy into a local header avoids relying on the caller's alignment.
    if (picture == nullptr || length < kPictHeaderSize) return false;
    Picture header;
    std::memcpy(&header, picture, sizeof header);
    const Rect frame = header.picFrame;
    *width = frame.right - frame.left;
    *height = frame.bottom - frame.top;
    if (*width <= 0 || *height <= 0 || *width > kMaxSide || *height > kMaxSide) return false;
    // DrawPicture wants a handle, so the caller's bytes are copied into one, which is released on
    // each way out from here.
    Handle pic = NewHandle(length);
    if (pic == nullptr) return false;
    std::memcpy(*pic, picture, static_cast<size_t>(length));
    const Rect bounds{0, 0, static_cast<int16_t>(*height), static_cast<int16_t>(*width)};
    // 5 pixels take 15 bytes, rounded up to 16. The padding bytes stay 0 from the assign below.
    const size_t rowBytes = (static_cast<size_t>(*width) * 3 + 3) & ~size_t{3};
    rows.assign(rowBytes * *height, '\0');
    {
        // The inner block ends the offscreen world before the picture's handle is disposed of.
        OffscreenWorld offscreen(bounds);
        if (offscreen.World() == nullptr) {
            DisposeHandle(pic);
            return false;
        }
        EraseRect(&bounds);
        DrawPicture(reinterpret_cast<PicHandle>(pic), &bounds);
        for (int v = 0; v < *height; ++v) {
            const uint32_t* row = offscreen.Row(v);
            char* out = rows.data() + rowBytes * (*height - 1 - v);
            for (int h = 0; h < *width; ++h) {
                // The low byte of an offscreen pixel is blue, so the bytes come out blue, green,
                // red.
                out[3 * h] = static_cast<char>(row[h]);
                out[3 * h + 1] = static_cast<char>(row[h] >> 8);
                out[3 * h + 2] = static_cast<char>(row[h] >> 16);
            }
        }
    }
    DisposeHandle(pic);
    return true;
}

// The placeable header's box in whole units (the header maker works in inches), with its
// checksum: the exclusive or of the ten words before it.
void SetPlaceableBox(std::string& out, int16_t width, int16_t height) {
    // The box starts at byte 6 and the checksum is at byte 20. The box has to be written first,
    // because the sum covers it.
    const int16_t box[4] = {0, 0, width, height};
    std::memcpy(out.data() + 6, box, sizeof box);
    uint16_t sum = 0;
    for (int i = 0; i < 10; ++i) sum ^= Field<uint16_t>(out.data() + 2 * i);
    std::memcpy(out.data() + 20, &sum, 2);
}

// Takes over the record and frees it after copying. An enhanced record states its length in bytes
// at offset 4. False means that the library could not make the record, and nothing is added.
bool AppendEnhanced(std::string& out, char* record) {
    if (record == nullptr) return false;
    out.append(record, Field<uint32_t>(record + 4));
    std::free(record);
    return true;
}

// Takes over the record as AppendEnhanced does. The largest size is kept in 16-bit words, the unit
// that the file's header uses, so a record of 10 bytes counts as 5.
bool AppendPlain(std::string& out, char* record, uint32_t* largest) {
    if (record == nullptr) return false;
    const uint32_t size = U_wmr_size(reinterpret_cast<U_METARECORD*>(record));
    out.append(record, size);
    *largest = std::max(*largest, size / 2);
    std::free(record);
    return true;
}

}  // namespace

// Looks at the opening bytes alone; the records are checked when the file is played. The 44 bytes
// asked for reach to the end of the signature at 40, and a placeable file needs 22 + 18 = 40. When
// the answer is false, kind is left unset.
bool MetafileKindOf(const std::string& bytes, MetafileKind* kind) {
    if (bytes.size() >= 44 && Field<uint32_t>(bytes.data()) == U_EMR_HEADER &&
        Field<uint32_t>(bytes.data() + 40) == U_ENHMETA_SIGNATURE) {
        *kind = MetafileKind::kEnhanced;
        return true;
    }
    const bool placeable = bytes.size() >= 4 && Field<uint32_t>(bytes.data()) == kPlaceableKey;
    const size_t h = placeable ? kPlaceableSize : 0;
    // A plain metafile's header: type 1 (memory) or 2 (disk), 9 words long.
    if (bytes.size() >= h + 18 && (Field<uint16_t>(bytes.data() + h) == 1 || Field<uint16_t>(bytes.data() + h) == 2) &&
        Field<uint16_t>(bytes.data() + h + 2) == 9) {
        *kind = MetafileKind::kPlain;
        return true;
    }
    return false;
}

int16_t MetafileToStoredPicture(const std::string& metafile, std::string& storedPicture) {
    MetafileKind kind;
    if (!MetafileKindOf(metafile, &kind)) return kFilterNotAMetafile;
    return kind == MetafileKind::kEnhanced ? PlayEnhanced(metafile, storedPicture) : PlayPlain(metafile, storedPicture);
}

Boolean ReadWMFProcs() {
    exportFunc = MetafileToStoredPicture;
    return true;
}

// Reads the metafile from memory when inMemory is set, else from a file. On the way in, size is
// the length of the bytes in memory; on success it becomes the length of the picture. The caller
// owns the new handle, and picture is left untouched on failure.
int16_t ConvertWMFToPict(ConstStr255Param fileName, PicHandle* picture, const void* bits, Boolean inMemory,
                         int32_t* size, Boolean noSuffix) {
    if (exportFunc == nullptr) ReadWMFProcs();
    std::string metafile;
    if (!inMemory) {
        if (fileName == nullptr) return kFilterNoFile;
        // The first byte of the name is its length, and the characters follow it.
        std::string name(reinterpret_cast<const char*>(fileName + 1), fileName[0]);
        if (!noSuffix) name += ".wmf";
        // A name starting with a slash is taken as a full path. Any other is looked for in the
        // extensions folder, so "logo" becomes logo.wmf there unless noSuffix is set.
        const std::string path = !name.empty() && name[0] == '/' ? name : ExtensionsFolder() + "/" + name;
        std::ifstream in(path, std::ios::binary);
        if (!in) return kFilterNoFile;
        std::ostringstream all;
        all << in.rdbuf();
        metafile = all.str();
    } else {
        if (bits == nullptr || size == nullptr || *size <= 0) return kFilterNotAMetafile;
        try {
            metafile.assign(static_cast<const char*>(bits), static_cast<size_t>(*size));
        } catch (const std::bad_alloc&) {
            return kFilterNoMemory;
        }
    }
    std::string stored;
    const int16_t result = exportFunc(metafile, stored);
    if (result != kFilterDone) return result;
    Handle h = NewHandle(static_cast<Size>(stored.size()));
    if (h == nullptr) return kFilterNoMemory;
    std::memcpy(*h, stored.data(), stored.size());
    // The filter's result is in stored byte order, and a picture in use needs the host's.
    ByteSwapPict(*h);
    *picture = reinterpret_cast<PicHandle>(h);
    if (size != nullptr) *size = static_cast<int32_t>(stored.size());
    return kFilterDone;
}

// Builds the file in a separate string and swaps it into metafile at the end, so a failure leaves
// the caller's string as it was.
bool PictureToMetafile(const void* picture, int32_t length, MetafileKind kind, std::string& metafile) {
    int width = 0, height = 0;
    std::string rows;
    if (!PictureRows(picture, length, &width, &height, rows)) return false;
    // The positive height says that the rows run bottom up, which is how PictureRows lays them
    // out.
    const U_BITMAPINFOHEADER bmih = bitmapinfoheader_set(width, height, 1, 24, U_BI_RGB, static_cast<uint32_t>(rows.size()),
                                                         kPixelsPerMetre, kPixelsPerMetre, 0, 0);
    PU_BITMAPINFO bmi = bitmapinfo_set(bmih, nullptr);
    if (bmi == nullptr) return false;
    std::string out;
    bool whole = true;   // every record could be made
    if (kind == MetafileKind::kEnhanced) {
        // Device units are the picture's pixels; the frame is in hundredths of a millimetre.
        const U_RECTL bounds{0, 0, width - 1, height - 1};
        // 720 pixels at 72 an inch are 10 inches, or 25400 hundredths of a millimetre.
        const U_RECTL frameMm{0, 0, static_cast<int32_t>(width * 2540.0 / kPictureDpi),
                              static_cast<int32_t>(height * 2540.0 / kPictureDpi)};
        const U_SIZEL device{width, height};
        // The 1 added keeps the size above zero for tiny pictures: a single pixel is 0.35 mm,
        // which would be cut to 0.
        const U_SIZEL millimetres{static_cast<int32_t>(width * 25.4 / kPictureDpi) + 1,
                                  static_cast<int32_t>(height * 25.4 / kPictureDpi) + 1};
        // With &= the call on the right is made even after an earlier failure, so the failure is
        // remembered and tested once at the end.
        whole &= AppendEnhanced(out, U_EMRHEADER_set(bounds, frameMm, nullptr, 0, nullptr, device, millimetres, 0));
        whole &= AppendEnhanced(out, U_EMRSTRETCHDIBITS_set(bounds, U_POINTL{0, 0}, U_POINTL{width, height}, U_POINTL{0, 0},
                                                   U_POINTL{width, height}, U_DIB_RGB_COLORS, U_SRCCOPY, bmi,
                                                   static_cast<uint32_t>(rows.size()), rows.data()));
        EMFTRACK track{};   // the end record reads the palette count from it
        whole &= AppendEnhanced(out, U_EMREOF_set(0, nullptr, &track));
        // The header counts the file's bytes and records; no objects are made.
        if (whole && out.size() >= U_SIZE_EMRHEADER_MIN) {
            const uint32_t bytes = static_cast<uint32_t>(out.size()), records = 3;
            // These totals are known only now that the records are in place, so they are written
            // over the header's bytes at 48, 52 and 56.
            std::memcpy(out.data() + 48, &bytes, 4);
            std::memcpy(out.data() + 52, &records, 4);
            // The count includes slot 0, which is reserved for the metafile itself, so it is 1
            // even without objects.
            const uint16_t handles = 1;
            std::memcpy(out.data() + 56, &handles, 2);
        }
    } else {
        U_PAIRF inches{static_cast<float>(width / kPictureDpi), static_cast<float>(height / kPictureDpi)};
        char* header = U_WMRHEADER_set(&inches, static_cast<unsigned int>(kPictureDpi));
        if (header == nullptr) {
            std::free(bmi);
            return false;
        }
        out.append(header, U_SIZE_WMRPLACEABLE + U_SIZE_WMRHEADER);   // the stored sizes, without padding
        std::free(header);
        SetPlaceableBox(out, static_cast<int16_t>(width), static_cast<int16_t>(height));
        uint32_t largest = 0;
        // Origin 0 and an extent equal to the box make one logical unit one pixel, so the bitmap
        // below fills the whole box.
        whole &= AppendPlain(out, U_WMRSETWINDOWORG_set(U_POINT16{0, 0}), &largest);
        whole &= AppendPlain(out, U_WMRSETWINDOWEXT_set(U_POINT16{static_cast<int16_t>(width), static_cast<int16_t>(height)}),
                    &largest);
        whole &= AppendPlain(out,
                    U_WMRSTRETCHDIB_set(U_POINT16{0, 0}, U_POINT16{static_cast<int16_t>(width), static_cast<int16_t>(height)},
                                        U_POINT16{0, 0}, U_POINT16{static_cast<int16_t>(width), static_cast<int16_t>(height)},
                                        U_DIB_RGB_COLORS, U_SRCCOPY, bmi, static_cast<uint32_t>(rows.size()), rows.data()),
                    &largest);
        whole &= AppendPlain(out, U_WMREOF_set(), &largest);
        // The header after the placeable one: the file's size in words and its largest record.
        const uint32_t words = static_cast<uint32_t>((out.size() - kPlaceableSize) / 2);
        // The size is stored as two 16-bit words, the low one first: 70000 words become 4464 and
        // 1.
        const uint16_t sizew[2] = {static_cast<uint16_t>(words & 0xFFFF), static_cast<uint16_t>(words >> 16)};
        std::memcpy(out.data() + kPlaceableSize + 6, sizew, 4);
        const uint16_t objects = 0;
        std::memcpy(out.data() + kPlaceableSize + 10, &objects, 2);
        std::memcpy(out.data() + kPlaceableSize + 12, &largest, 4);
    }
    // The bitmap header was needed until its record had been made, and it is freed before the
    // result is judged so that both ways out release it.
    std::free(bmi);
    if (!whole || out.size() < 48) return false;
    metafile.swap(out);
    return true;
}
