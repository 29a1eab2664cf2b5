// toolbox/quickdraw/PictReader.cpp
// Playing pictures back: DrawPicture reads version 1 and 2 opcodes and calls the port's
// bottleneck procedures with coordinates mapped from the picture's frame onto the
// destination rectangle. Every read is checked against the picture's length; a damaged
// picture stops playback with QDError set to paramErr and nothing read out of bounds.
#include <algorithm>
#include <cstring>
#include <memory>

#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/PictFormat.h"
#include "toolbox/quickdraw/QDInternal.h"

namespace qdraw {

namespace {

// Turns a stored opcode stream into calls on the current port. DrawPicture sets a PictReader on
// the stream, checks version and frame, then runs Player::Step until the end opcode or a failure.
// Player keeps what later opcodes refer back to, such as the pen position, last shape, text
// position and origin, and maps coordinates just before drawing. Image opcodes pass through the
// header, colour table and pixel readers in stored order, because none of them can seek. Failure
// is a lasting flag on the reader, so code may read several fields and test ok() once. Port
// settings are saved before the loop and restored after it, whether or not playback succeeded.
constexpr int32_t kMaxPixels = 1 << 26;   // a larger image in a picture counts as damage

// Big-endian reads, from the picture's bytes or, with a port's own getPicProc, from it.
// A read past the end marks the reader failed and answers zeros; playback then stops.
class PictReader {
public:
    // Lets decoders report bad contents the same way as a short read. Nothing clears the flag, so
    // the first failure ends playback.
    void Fail() { bad_ = true; }
    bool ok() const { return !bad_; }

    PictReader(const uint8_t* p, size_t n, QDGetPicProcPtr proc) : p_(p), n_(n), proc_(proc) {}

    void Read(void* dst, size_t n) {
        if (proc_ != nullptr) {
            auto* d = static_cast<uint8_t*>(dst);
            while (n > 0) {
                // The procedure takes a signed 16-bit count, so long reads are split: 40000 bytes
                // are asked for as 32766 and then 7234.
                const auto chunk = static_cast<int16_t>(std::min<size_t>(n, 0x7FFE));
                proc_(d, chunk);
                d += chunk;
                n -= static_cast<size_t>(chunk);
                pos_ += static_cast<size_t>(chunk);
            }
            return;
        }
        // pos_ never passes n_ here, so the subtraction cannot wrap, whereas pos_ + n could for a
        // huge n. The zero fill gives callers defined values until they test ok().
        if (bad_ || n > n_ - pos_) {
            bad_ = true;
            std::memset(dst, 0, n);
            return;
        }
        std::memcpy(dst, p_ + pos_, n);
        pos_ += n;
    }
    // With a procedure, bytes can only be passed over by fetching them, so they are read into a
    // scratch buffer and dropped.
    void Skip(size_t n) {
        if (proc_ == nullptr) {
            if (n > n_ - pos_) bad_ = true;
            else pos_ += n;
            return;
        }
        uint8_t buf[256];
        while (n > 0 && !bad_) {
            const size_t k = std::min(n, sizeof buf);
            Read(buf, k);
            n -= k;
        }
    }
    uint8_t Byte() {
        uint8_t b;
        Read(&b, 1);
        return b;
    }
    int16_t Word() {
        uint8_t b[2];
        Read(b, 2);
        return static_cast<int16_t>(b[0] << 8 | b[1]);
    }
    // Both halves go through uint16_t so that a low half with its top bit set does not spread its
    // sign into the high half: 0001 8000 gives 0x00018000.
    int32_t Long() {
        const auto hi = static_cast<uint16_t>(Word());
        const auto lo = static_cast<uint16_t>(Word());
        return static_cast<int32_t>(uint32_t{hi} << 16 | lo);
    }
    Point PointField() {
        // Separate statements fix the order of the two reads; as arguments of one call their order
        // would be unspecified.
        const int16_t v = Word();
        const int16_t h = Word();
        return Point{v, h};
    }
    Rect RectField() {
        Rect r;
        r.top = Word();
        r.left = Word();
        r.bottom = Word();
        r.right = Word();
        return r;
    }
    // Parity is counted from where pos_ began. The 10-byte picture header is even, so the result
    // is the same whether counting starts before it or, with a procedure, after it.
    void Align() {
        if (pos_ & 1) Skip(1);
    }
    size_t pos() const { return pos_; }
    // Bytes left in the picture; unknown (as much as asked) when a procedure delivers them.
    size_t Remaining(size_t asked) const { return proc_ ? asked : n_ - pos_; }

private:
    const uint8_t* p_;
    size_t n_;
    size_t pos_ = 0;
    QDGetPicProcPtr proc_;
    bool bad_ = false;
};

// The stored region's words, checked by decoding.
std::vector<int16_t> ReadRgnWords(PictReader& r) {
    // The size counts its own two bytes, and 10 is the least: the size word and four words of
    // bounds. It is read unsigned, so regions beyond 32767 bytes keep their length.
    const auto size = static_cast<uint16_t>(r.Word());
    if (size < 10 || size % 2 != 0) {
        r.Fail();
        return {};
    }
    std::vector<int16_t> w(size / 2u);
    w[0] = static_cast<int16_t>(size);
    for (size_t i = 1; i < w.size(); ++i) w[i] = r.Word();
    // The decoded bands are thrown away; only the verdict matters here. MapRgnWords decodes the
    // same words again and relies on this check.
    Bands check;
    if (!r.ok() || !DecodeRgnWords(w.data(), w.size(), check)) {
        r.Fail();
        return {};
    }
    return w;
}

// Unpacks one PackBits row into out (exactly `size` bytes); wordUnits repeats 2-byte units.
void UnpackBits(PictReader& r, size_t packed, std::vector<uint8_t>& out, size_t size, bool wordUnits) {
    out.clear();
    size_t used = 0;
    const size_t unit = wordUnits ? 2 : 1;
    while (used < packed && r.ok()) {
        // As a signed byte, 0 to 127 introduces literal units, -1 to -127 a repeated unit, and
        // -128 nothing at all.
        const auto flag = static_cast<int8_t>(r.Byte());
        ++used;
        if (flag >= 0) {
            // Flag 2 copies 3 units: 3 bytes, or 6 with wordUnits.
            const size_t n = (static_cast<size_t>(flag) + 1) * unit;
            for (size_t i = 0; i < n; ++i) out.push_back(r.Byte());
            used += n;
        } else if (flag != -128) {
            uint8_t v[2];
            for (size_t i = 0; i < unit; ++i) v[i] = r.Byte();
            used += unit;
            // Flag -2 writes the unit 1 - (-2) = 3 times; -127 gives the longest run, 128.
            for (int i = 0; i < 1 - flag; ++i)
                for (size_t k = 0; k < unit; ++k) out.push_back(v[k]);
        }
        // One run adds at most 128 units of 2 bytes, so a run that starts inside the row can
        // overshoot by no more than 256. Such excess is trimmed below; anything beyond it is
        // damage, and stopping here keeps the buffer from growing without limit.
        if (out.size() > size + 256) {
            r.Fail();
            return;
        }
    }
    // A short row is filled with zeros and a long one cut, so ReadImage can index the whole row
    // without further checks.
    out.resize(size, 0);
}

// A decoded image: 32-bit pixels, or one bit per pixel (kept so that colours apply).
struct Image {
    // baseAddr points into data. Moving an Image keeps that pointer good, because the vector's
    // buffer moves along; a copy would still point at the original's buffer.
    BitMap bm{};
    std::vector<uint8_t> data;
};

// What the pixel decoder needs from a stored header. rowBytes still carries its flag bits, and
// clut stays empty when the picture supplies no table.
struct PixHeader {
    int16_t rowBytes;
    Rect bounds;
    int16_t packType;
    int16_t pixelSize;
    int16_t cmpCount;
    std::vector<uint32_t> clut;
};

// rowBytes is passed in because the caller has to read it first to tell a pixel map from a plain
// bitmap. The remaining 44 bytes are consumed here, unused fields included, which leaves the
// reader at the colour table or at whatever follows.
PixHeader ReadPixMapFields(PictReader& r, int16_t rowBytes) {
    PixHeader h;
    h.rowBytes = rowBytes;
    h.bounds = r.RectField();
    r.Word();                                   // pmVersion
    h.packType = r.Word();
    r.Long();                                   // packSize
    r.Long();
    r.Long();                                   // resolutions
    r.Word();                                   // pixelType
    h.pixelSize = r.Word();
    h.cmpCount = r.Word();
    r.Word();                                   // cmpSize
    r.Long();                                   // planeBytes
    r.Long();                                   // pmTable
    r.Long();                                   // pmReserved
    return h;
}

void ReadClut(PictReader& r, PixHeader& h) {
    r.Long();                                   // ctSeed
    const int16_t flags = r.Word();
    const int16_t size = r.Word();
    // The stored size is the entry count less one: -1 is an empty table and 255 a full one.
    if (size < -1 || size > 255) {
        r.Fail();
        return;
    }
    // All 256 slots exist however few entries are stored, so an index of up to 8 bits is within
    // the table. Slots without an entry stay 0.
    h.clut.assign(256, 0);
    for (int i = 0; i <= size; ++i) {
        int16_t value = r.Word();
        const auto red = static_cast<uint16_t>(r.Word());
        const auto green = static_cast<uint16_t>(r.Word());
        const auto blue = static_cast<uint16_t>(r.Word());
        if (flags & 0x8000) value = static_cast<int16_t>(i);     // device table: entries in order
        // The mask keeps a stray index inside the table. If two entries name the same slot, the
        // later one wins.
        h.clut[static_cast<size_t>(value & 0xFF)] = ToPixel(RGBColor{red, green, blue});
    }
}

// Reads the image data that follows a bits opcode.
Image ReadImage(PictReader& r, const PixHeader& h, bool packed, bool direct) {
    Image img;
    const int32_t width = h.bounds.right - h.bounds.left, height = h.bounds.bottom - h.bounds.top;
    const int32_t rowBytes = h.rowBytes & kRowBytesMask;
    const bool pixmap = (h.rowBytes & kPixMapFlag) != 0;
    const int32_t depth = pixmap ? h.pixelSize : 1;
    const bool depthOk = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16 || depth == 32;
    // The product is taken in 64 bits, since two 16-bit extents can overflow 32. Output rows use 4
    // bytes per pixel, so width * 4 must fit the rowBytes field too. The stored row must cover
    // width * depth bits, or the loops below would read past it; 32-bit images of packType 2 or 4
    // are exempt because their row size is worked out from the width instead.
    if (width <= 0 || height <= 0 || rowBytes <= 0 || static_cast<int64_t>(width) * height > kMaxPixels ||
        !depthOk || width * 4 > kRowBytesMask ||
        (rowBytes * 8 < width * depth && !(depth == 32 && (h.packType == 2 || h.packType == 4)))) {
        r.Fail();
        return img;
    }
    // Bytes of one unpacked row.
    int32_t rowSize = rowBytes;
    bool wordUnits = false;
    // These two layouts do not use rowBytes for the row length. A row 100 pixels wide takes 300
    // bytes with packType 2, and 300 or 400 with packType 4, by the number of planes.
    if (depth == 32 && h.packType == 2) rowSize = width * 3;
    else if (depth == 32 && h.packType == 4) rowSize = width * std::clamp<int16_t>(h.cmpCount, 3, 4);
    else if (depth == 16) wordUnits = true;
    // Rows of fewer than 8 bytes are stored raw even under a packed opcode, as are direct images
    // of packType 1 and 32-bit images of packType 2.
    const bool rowsPacked = packed && rowBytes >= 8 && !(direct && h.packType == 1) && !(depth == 32 && h.packType == 2);

    // Each row takes at least a byte of the picture: no image larger than its data allows.
    const size_t minRow = rowsPacked ? 1 : static_cast<size_t>(rowSize);
    // Done before the allocation, so a short picture cannot claim a large buffer. With a procedure
    // the length is unknown and this test passes; the pixel limit above is then what bounds the
    // size.
    if (r.Remaining(minRow * height) < minRow * height) {
        r.Fail();
        return img;
    }
    // Only a plain bitmap keeps its bits. A pixel map of depth 1 has its own colours and is
    // expanded to 32-bit pixels like the other depths.
    if (depth == 1 && !pixmap) {
        img.data.assign(static_cast<size_t>(rowBytes) * height, 0);
        img.bm.rowBytes = static_cast<int16_t>(rowBytes);
    } else {
        img.data.assign(static_cast<size_t>(width) * height * 4, 0);
        img.bm.rowBytes = static_cast<int16_t>(kPixMapFlag | (width * 4));
    }
    img.bm.bounds = h.bounds;
    std::vector<uint8_t> row;
    for (int32_t y = 0; y < height && r.ok(); ++y) {
        if (rowsPacked) {
            // Each packed row is preceded by its packed length, in a word when rowBytes exceeds
            // 250 and otherwise in a byte. Choosing the wrong width would put every later read out
            // of step.
            const size_t count = rowBytes > 250 ? static_cast<uint16_t>(r.Word()) : r.Byte();
            UnpackBits(r, count, row, static_cast<size_t>(rowSize), wordUnits);
        } else {
            row.resize(static_cast<size_t>(rowSize));
            r.Read(row.data(), row.size());
        }
        if (depth == 1 && !pixmap) {
            std::memcpy(&img.data[static_cast<size_t>(y) * rowBytes], row.data(), static_cast<size_t>(rowBytes));
            continue;
        }
        auto* out = reinterpret_cast<uint32_t*>(img.data.data()) + static_cast<size_t>(y) * width;
        for (int32_t x = 0; x < width; ++x) {
            uint32_t p = 0;
            if (depth == 32) {
                if (h.packType == 2) p = uint32_t{row[x * 3]} << 16 | uint32_t{row[x * 3 + 1]} << 8 | row[x * 3 + 2];
                else if (h.packType == 4) {
                    // Each plane is width bytes long. With four components and a width of 100, red
                    // starts at 100, green at 200 and blue at 300; with three components they
                    // start at 0, 100 and 200.
                    const int32_t off = h.cmpCount == 4 ? width : 0;           // planes: [alpha] red green blue
                    p = uint32_t{row[off + x]} << 16 | uint32_t{row[off + width + x]} << 8 | row[off + 2 * width + x];
                } else {
                    // The first of the four bytes is passed over; red, green and blue follow.
                    p = uint32_t{row[x * 4 + 1]} << 16 | uint32_t{row[x * 4 + 2]} << 8 | row[x * 4 + 3];
                }
            } else if (depth == 16) {
                const uint32_t v = uint32_t{row[x * 2]} << 8 | row[x * 2 + 1];
                // Repeats the top three bits below the five, so the range reaches both ends: 0
                // stays 0, 16 becomes 132 and 31 becomes 255.
                const auto five = [](uint32_t c) { return (c << 3) | (c >> 2); };
                p = five((v >> 10) & 31) << 16 | five((v >> 5) & 31) << 8 | five(v & 31);
            } else {
                const int32_t bit = x * depth;
                // The leftmost pixel sits in the highest bits. At depth 4, x = 3 gives bit 12, so
                // byte 1 is shifted by 8 - 4 - 4 = 0 and its low half is taken.
                const uint32_t idx = (row[bit >> 3] >> (8 - depth - (bit & 7))) & ((1u << depth) - 1);
                // Without a table, index 0 is white and any other index black.
                p = h.clut.empty() ? (idx ? kBlackPixel : kWhitePixel) : h.clut[idx];
            }
            out[x] = p;
        }
    }
    // Set once data has its final size. An image that failed may be partly filled or have no base
    // address, so callers test the reader before using it.
    img.bm.baseAddr = reinterpret_cast<Ptr>(img.data.data());
    return img;
}

// Playback state. Positions and shapes are kept in picture coordinates and mapped afresh at each
// use, so relative opcodes add up without rounding errors. The reader and the clip region belong
// to DrawPicture, which also disposes the patterns in made; there is no destructor to do it.
struct Player {
    Player(GrafPtr p, PictReader& r, const Rect& f, const Rect& d, RgnHandle clip)
        : port(p), in(r), frame(f), dst(d), portClip(clip) {}

    GrafPtr port;
    PictReader& in;
    Rect frame;
    Rect dst;
    bool v2 = true;
    RgnHandle portClip;                   // the port's own clip, restored afterwards
    Point origin{0, 0};                   // origin moves recorded in the picture
    Point penPic{0, 0};                   // the pen in picture coordinates
    // Start of the last text drawn, not its end: the short text opcodes store offsets from this
    // point.
    Point textLoc{0, 0};
    Point ovSize{0, 0};
    Point txNumer{1, 1}, txDenom{1, 1};
    // Shared by rectangles, round rectangles, ovals and arcs, so a "same" opcode may reuse a
    // rectangle that another kind of shape stored.
    Rect lastRect{0, 0, 0, 0};
    // The whole polygon record in stored byte order, size word included, so offsets are those of
    // the record.
    std::vector<uint8_t> lastPoly;
    std::vector<int16_t> lastRgn;
    Point penSizePic{1, 1};
    std::vector<PixPatHandle> made;       // colour patterns of the picture, disposed at the end

    // The origin is taken off first, because the frame is expressed without the recorded moves.
    // With origin.h 10, a frame from 0 to 100 and a destination from 0 to 200, h = 60 becomes 50
    // and then 100.
    Point Map(Point p) const {
        p.h = static_cast<int16_t>(p.h - origin.h);
        p.v = static_cast<int16_t>(p.v - origin.v);
        MapPt(&p, &frame, &dst);
        return p;
    }
    Rect MapR(Rect r) const {
        // Corners are mapped one by one rather than as a corner plus a scaled size, so rectangles
        // that share an edge in the picture still share it when scaled.
        const Point a = Map(Point{r.top, r.left}), b = Map(Point{r.bottom, r.right});
        return Rect{a.v, a.h, b.v, b.h};
    }
    // Answers a new region that the caller must dispose, or nullptr if none could be made. The
    // words must already have passed ReadRgnWords.
    RgnHandle MapRgnWords(const std::vector<int16_t>& w) const {
        RgnHandle rgn = NewRgn();
        if (rgn == nullptr) return nullptr;
        Bands b;
        DecodeRgnWords(w.data(), w.size(), b);
        b.Offset(-origin.h, -origin.v);
        StoreRgn(rgn, b);
        MapRgn(rgn, &frame, &dst);
        return rgn;
    }
    uint16_t Op() {
        if (v2) {
            // Padding is dropped here, before the next opcode, so the code that reads an opcode's
            // data need not care whether its length was odd.
            in.Align();
            return static_cast<uint16_t>(in.Word());
        }
        return in.Byte();
    }
    Pattern Pat() {
        Pattern p;
        in.Read(p.pat, 8);
        return p;
    }
    void SetPenSize(Point p) {
        penSizePic = p;
        Point s{p.v, p.h};
        // A 0 by 0 pen draws nothing, so it bypasses the scaling and stays zero.
        if (!(s.h == 0 && s.v == 0)) ScalePt(&s, &frame, &dst);
        port->pnSize = s;
    }
    void SetClip(const std::vector<int16_t>& w) {
        RgnHandle rgn = MapRgnWords(w);
        if (rgn == nullptr) return;
        // Intersects with the port's original clip, not the current one. A later clip in the
        // picture can therefore be wider than an earlier one, yet never reach outside what the
        // port allowed.
        SectRgn(rgn, portClip, rgn);
        CopyRgn(rgn, port->clipRgn);
        DisposeRgn(rgn);
    }

    // Callers pass a count read from one byte, so it is at most 255 and fits the 16-bit parameter.
    // With a count of 0 the pen still moves but no text is drawn.
    void Text(int32_t count) {
        std::vector<unsigned char> text(static_cast<size_t>(count));
        if (count > 0) in.Read(text.data(), text.size());
        const Point at = Map(textLoc);
        MoveTo(at.h, at.v);
        // Scale text by the frame mapping, on top of any ratio the picture recorded.
        const Point numer{static_cast<int16_t>((dst.bottom - dst.top) * txNumer.v),
                          static_cast<int16_t>((dst.right - dst.left) * txNumer.h)};
        // With a frame 100 high, a destination 200 high and no recorded ratio, the vertical ratio
        // is 200 to 100, which asks for text at twice its height.
        const Point denom{static_cast<int16_t>((frame.bottom - frame.top) * txDenom.v),
                          static_cast<int16_t>((frame.right - frame.left) * txDenom.h)};
        if (count > 0) ProcsOf(port).textProc(static_cast<int16_t>(count), text.data(), numer, denom);
    }

    // Reads one image element in its stored order: header, colour table for indexed pixel maps,
    // source and destination rectangles, mode, mask region, and last the pixels.
    void Bits(uint16_t op) {
        const bool withRgn = op & 1;
        const bool direct = op >= kOpDirectBitsRect;
        const bool packed = op >= kOpPackBitsRect;
        if (direct) in.Long();                           // baseAddr
        const int16_t rowBytes = in.Word();
        PixHeader h;
        // A direct opcode always carries pixel map fields; for the others the flag in rowBytes
        // decides. Direct images have no colour table, so reading one would eat pixel data.
        if (direct || (rowBytes & kPixMapFlag)) {
            h = ReadPixMapFields(in, rowBytes);
            if (!direct) ReadClut(in, h);
        } else {
            h.rowBytes = rowBytes;
            h.bounds = in.RectField();
            h.packType = 0;
            h.pixelSize = 1;
            h.cmpCount = 1;
        }
        const Rect srcRect = in.RectField();
        const Rect dstRect = in.RectField();
        const int16_t mode = in.Word();
        RgnHandle mask = nullptr;
        // The mask is stored in the same coordinates as the destination rectangle, so it gets the
        // same mapping. The source rectangle stays as it is, in the image's own coordinates.
        if (withRgn) mask = MapRgnWords(ReadRgnWords(in));
        const Image img = ReadImage(in, h, packed, direct);
        const Rect d = MapR(dstRect);
        // One test covers every read above, so an image with any damaged part is not drawn at all.
        if (in.ok()) ProcsOf(port).bitsProc(&img.bm, &srcRect, &d, mode, mask);
        DisposeRgn(mask);
    }

    // Takes the opcode apart: 0x0039 gives verb 1, the "same" bit 0x08, and kind 0x30, a
    // rectangle.
    void Shape(uint16_t op) {
        const uint16_t kind = op & 0xF8;
        const auto verb = static_cast<GrafVerb>(op & 7);
        if (verb > kQDGrafVerbFill) {                    // reserved opcodes of the range
            SkipReserved(op);
            return;
        }
        const bool same = (op & 8) != 0;
        switch (kind & 0xF0) {
            case kOpRect:
            case kOpRRect:
            case kOpOval: {
                if (!same) lastRect = in.RectField();
                const Rect r = MapR(lastRect);
                if ((kind & 0xF0) == kOpRect) ProcsOf(port).rectProc(verb, &r);
                else if ((kind & 0xF0) == kOpOval) ProcsOf(port).ovalProc(verb, &r);
                else {
                    // Scales a copy, because ovSize must stay in picture units for the next round
                    // rectangle.
                    Point ov{ovSize.v, ovSize.h};
                    ScalePt(&ov, &frame, &dst);
                    ProcsOf(port).rRectProc(verb, &r, ov.h, ov.v);
                }
                break;
            }
            case kOpArc: {
                if (!same) lastRect = in.RectField();
                // The angles are stored in the "same" form too; only the rectangle is left out.
                const int16_t start = in.Word(), arc = in.Word();
                const Rect r = MapR(lastRect);
                ProcsOf(port).arcProc(verb, &r, start, arc);
                break;
            }
            case kOpPoly: {
                if (!same) {
                    const auto size = static_cast<uint16_t>(in.Word());
                    // The size counts itself and the 8-byte bounding box, then 4 bytes per point:
                    // 18 means two points.
                    if (size < 10 || (size - 10) % 4 != 0) {
                        in.Fail();
                        break;
                    }
                    lastPoly.assign(size, 0);
                    // The size has already been read, so it is put back to keep the box at offset
                    // 2 and the points at offset 10.
                    lastPoly[0] = static_cast<uint8_t>(size >> 8);
                    lastPoly[1] = static_cast<uint8_t>(size);
                    in.Read(lastPoly.data() + 2, size - 2u);
                }
                // A "same" opcode before any polygon has nothing to repeat and draws nothing.
                if (lastPoly.empty()) break;
                const size_t n = (lastPoly.size() - 10) / 4;
                Handle hnd = NewHandle(static_cast<Size>(10 + 4 * n));
                if (hnd == nullptr) break;
                auto poly = reinterpret_cast<PolyHandle>(hnd);
                // Joins two stored bytes into a native word, so the record built in the handle is
                // in machine order.
                const auto word = [&](size_t at) { return static_cast<int16_t>(lastPoly[at] << 8 | lastPoly[at + 1]); };
                (**poly).polySize = static_cast<int16_t>(10 + 4 * n);
                (**poly).polyBBox = MapR(Rect{word(2), word(4), word(6), word(8)});
                for (size_t i = 0; i < n; ++i)
                    (**poly).polyPoints[i] = Map(Point{word(10 + 4 * i), word(12 + 4 * i)});
                ProcsOf(port).polyProc(verb, poly);
                DisposeHandle(hnd);
                break;
            }
            case kOpRgn: {
                // A region that fails its check leaves lastRgn empty, which the next line treats
                // like a missing one.
                if (!same) lastRgn = ReadRgnWords(in);
                if (lastRgn.empty()) break;
                RgnHandle rgn = MapRgnWords(lastRgn);
                if (rgn == nullptr) break;
                ProcsOf(port).rgnProc(verb, rgn);
                DisposeRgn(rgn);
                break;
            }
        }
    }

    // A colour pattern: type 1 carries a pixel image, type 2 one colour. Either becomes a
    // colour pattern of the port for the rest of the playback; the player owns it.
    void PixPat(uint16_t op) {
        const int16_t type = in.Word();
        // The 8-byte pattern precedes the typed data in every variant. It goes into the port as
        // well, and stands alone when no colour pattern is made.
        const Pattern pat = Pat();
        PixPatHandle pp = nullptr;
        if (type == kPixPatColor) {
            PixHeader h = ReadPixMapFields(in, in.Word());
            ReadClut(in, h);
            const Image img = ReadImage(in, h, true, false);
            // Leaves before the port is touched, so a damaged image does not replace the current
            // pattern.
            if (!in.ok()) return;
            const int32_t width = img.bm.bounds.right - img.bm.bounds.left;
            const int32_t height = img.bm.bounds.bottom - img.bm.bounds.top;
            if (img.bm.rowBytes & kPixMapFlag) {
                pp = MakePixPat(width, height, reinterpret_cast<const uint32_t*>(img.data.data()), &pat);
            }
        } else if (type == kPixPatRGB) {
            RGBColor c;
            c.red = static_cast<uint16_t>(in.Word());
            c.green = static_cast<uint16_t>(in.Word());
            c.blue = static_cast<uint16_t>(in.Word());
            const uint32_t pixel = ToPixel(c);
            pp = MakePixPat(1, 1, &pixel, &pat);
        } else if (type != kPixPatOld) {
            in.Fail();
            return;
        }
        // Kept until playback ends, even when a later opcode replaces it. Disposing on replacement
        // could free a pattern that the port had before playback.
        if (pp != nullptr) made.push_back(pp);
        if (op == kOpBkPixPat) {
            port->bkPat = pat;
            port->bkPixPat = pp;
        } else if (op == kOpPnPixPat) {
            port->pnPat = pat;
            port->pnPixPat = pp;
        } else {
            port->fillPat = pat;
            port->fillPixPat = pp;
        }
    }

    // Skips an opcode this player does not draw, by the format's size rules.
    void SkipReserved(uint16_t op) {
        if (!v2) {                                       // version 1 has no reserved sizes
            in.Fail();
            return;
        }
        // Reserved shape opcodes carry the same data as drawn ones of their kind: 8 bytes for a
        // rectangle, 12 for an arc with its two angles, 4 for the angles alone.
        if (op >= 0x0035 && op <= 0x0037) in.Skip(8);
        else if (op >= 0x0045 && op <= 0x0047) in.Skip(8);
        else if (op >= 0x0055 && op <= 0x0057) in.Skip(8);
        else if (op >= 0x0065 && op <= 0x0067) in.Skip(12);
        else if (op >= 0x006D && op <= 0x006F) in.Skip(4);
        else if ((op >= 0x003D && op <= 0x003F) || (op >= 0x004D && op <= 0x004F) ||
                 (op >= 0x005D && op <= 0x005F) || (op >= 0x007D && op <= 0x007F) ||
                 (op >= 0x008D && op <= 0x008F)) {
        } else if ((op >= 0x0075 && op <= 0x0077) || (op >= 0x0085 && op <= 0x0087)) {
            // The size includes its own word, which has already been read, hence the minus 2 and
            // the lower limit.
            const auto size = static_cast<uint16_t>(in.Word());
            if (size < 2) in.Fail();
            else in.Skip(size - 2u);
        } else if (op >= 0x00B0 && op <= 0x00CF) {
        } else if (op >= 0x00D0 && op <= 0x00FE) {
            // The length is taken as unsigned, so a negative value becomes a very long skip that
            // fails against the picture's end instead of a step backwards.
            in.Skip(static_cast<uint32_t>(in.Long()));
        } else if (op >= 0x0100 && op <= 0x7FFF) {
            // The high byte gives the length in words: 0x0200 is followed by 4 bytes.
            in.Skip(static_cast<size_t>(op >> 8) * 2);
        } else if (op >= 0x8000 && op <= 0x80FF) {
        } else if (op >= 0x8100) {
            in.Skip(static_cast<uint32_t>(in.Long()));
        } else {
            // 0x0017-0x0019, 0x0024-0x0027, 0x002D-0x002F, 0x0092-0x0097, 0x009C-0x009F, 0x00A2-0x00AF
            const uint16_t zeroData[] = {0x0017, 0x0018, 0x0019, 0x001E};
            // These opcodes have no data; the others that reach this branch store a word with
            // their length first.
            if (std::find(std::begin(zeroData), std::end(zeroData), op) != std::end(zeroData)) return;
            in.Skip(static_cast<uint16_t>(in.Word()));
        }
    }

    // Answers false at the end of the picture.
    bool Step() {
        // A failed read yields 0, which is kOpNOP, so Step answers true and it is the ok() test in
        // DrawPicture's loop that ends playback.
        const uint16_t op = Op();
        switch (op) {
            case kOpNOP: return true;
            case kOpEndPic: return false;
            case kOpClip: SetClip(ReadRgnWords(in)); return true;
            // A plain pattern displaces a colour one. The old handle is only dropped, not
            // disposed, since it belongs either to made or to the port's earlier state.
            case kOpBkPat: { const Pattern p = Pat(); port->bkPat = p; port->bkPixPat = nullptr; return true; }
            case kOpTxFont: port->txFont = in.Word(); return true;
            case kOpTxFace: port->txFace = in.Byte(); return true;
            case kOpTxMode: port->txMode = in.Word(); return true;
            case kOpSpExtra: port->spExtra = in.Long(); return true;
            case kOpPnSize: SetPenSize(in.PointField()); return true;
            case kOpPnMode: port->pnMode = in.Word(); return true;
            case kOpPnPat: { const Pattern p = Pat(); port->pnPat = p; port->pnPixPat = nullptr; return true; }
            case kOpFillPat: { const Pattern p = Pat(); port->fillPat = p; port->fillPixPat = nullptr; return true; }
            case kOpOvSize: ovSize = in.PointField(); return true;
            case kOpOrigin: {
                // The horizontal move is stored first here, unlike in a point. Moves accumulate:
                // 10 and then 5 shift everything that follows by 15.
                const int16_t dh = in.Word(), dv = in.Word();
                origin.h = static_cast<int16_t>(origin.h + dh);
                origin.v = static_cast<int16_t>(origin.v + dv);
                return true;
            }
            case kOpTxSize: port->txSize = in.Word(); return true;
            case kOpFgColor: ForeColor(in.Long()); return true;
            case kOpBkColor: BackColor(in.Long()); return true;
            case kOpTxRatio: {
                txNumer = in.PointField();
                txDenom = in.PointField();
                // Any zero or negative part resets the whole ratio to 1 to 1, which keeps zero out
                // of the denominators that Text passes on.
                if (txNumer.h <= 0 || txNumer.v <= 0 || txDenom.h <= 0 || txDenom.v <= 0)
                    txNumer = txDenom = Point{1, 1};
                return true;
            }
            // DrawPicture has consumed the opening version already; this handles one met later,
            // whose argument is as wide as an opcode.
            case kOpVersion: {
                if (v2) in.Word();
                else in.Byte();
                return true;
            }
            case kOpPnLocHFrac: in.Word(); return true;
            case kOpBkPixPat:
            case kOpPnPixPat:
            case kOpFillPixPat: PixPat(op); return true;
            case kOpChExtra: port->chExtra = in.Word(); return true;
            case kOpRGBFgCol:
            case kOpRGBBkCol:
            case kOpOpColor:
            case kOpHiliteColor: {
                RGBColor c;
                c.red = static_cast<uint16_t>(in.Word());
                c.green = static_cast<uint16_t>(in.Word());
                c.blue = static_cast<uint16_t>(in.Word());
                // A hilite colour matches none of these branches: its 6 bytes are read to keep the
                // stream in step and then dropped.
                if (op == kOpRGBFgCol) RGBForeColor(&c);
                else if (op == kOpRGBBkCol) RGBBackColor(&c);
                else if (op == kOpOpColor) port->rgbOpColor = c;
                return true;
            }
            case kOpHiliteMode:
            case kOpDefHilite: return true;
            case kOpLine: {
                penPic = in.PointField();
                const Point to = in.PointField();
                const Point a = Map(penPic), b = Map(to);
                // lineProc receives only the end point and starts from the port's pen, so the pen
                // must be put at the start first.
                MoveTo(a.h, a.v);
                ProcsOf(port).lineProc(b);
                penPic = to;
                return true;
            }
            case kOpLineFrom: {
                const Point to = in.PointField();
                // Starts from penPic rather than the port's pen, which text drawn in between has
                // moved.
                const Point a = Map(penPic), b = Map(to);
                MoveTo(a.h, a.v);
                ProcsOf(port).lineProc(b);
                penPic = to;
                return true;
            }
            case kOpShortLine:
            case kOpShortLineFrom: {
                if (op == kOpShortLine) penPic = in.PointField();
                // Offsets are signed bytes, horizontal first, so a short line spans -128 to 127
                // each way.
                const auto dh = static_cast<int8_t>(in.Byte());
                const auto dv = static_cast<int8_t>(in.Byte());
                const Point to{static_cast<int16_t>(penPic.v + dv), static_cast<int16_t>(penPic.h + dh)};
                const Point a = Map(penPic), b = Map(to);
                MoveTo(a.h, a.v);
                ProcsOf(port).lineProc(b);
                penPic = to;
                return true;
            }
            case kOpLongText: textLoc = in.PointField(); Text(in.Byte()); return true;
            // Text offsets are unsigned, 0 to 255, so these forms only move right or down. A move
            // up or left needs kOpLongText.
            case kOpDHText: textLoc.h = static_cast<int16_t>(textLoc.h + in.Byte()); Text(in.Byte()); return true;
            case kOpDVText: textLoc.v = static_cast<int16_t>(textLoc.v + in.Byte()); Text(in.Byte()); return true;
            case kOpDHDVText: {
                textLoc.h = static_cast<int16_t>(textLoc.h + in.Byte());
                textLoc.v = static_cast<int16_t>(textLoc.v + in.Byte());
                Text(in.Byte());
                return true;
            }
            case kOpFontName: in.Skip(static_cast<uint16_t>(in.Word())); return true;
            case kOpBitsRect:
            case kOpBitsRgn:
            case kOpPackBitsRect:
            case kOpPackBitsRgn:
            case kOpDirectBitsRect:
            case kOpDirectBitsRgn: Bits(op); return true;
            case kOpShortComment: {
                const int16_t kind = in.Word();
                ProcsOf(port).commentProc(kind, 0, nullptr);
                return true;
            }
            case kOpLongComment: {
                const int16_t kind = in.Word();
                const auto size = static_cast<uint16_t>(in.Word());
                Handle h = NewHandle(size);
                // Without memory the comment is lost, but its bytes are still passed over so that
                // the next opcode is found.
                if (h == nullptr) {
                    in.Skip(size);
                    return true;
                }
                in.Read(*h, size);
                // The procedure's count is a signed word, so it is capped at 32767; the handle
                // still holds all the data.
                ProcsOf(port).commentProc(kind, static_cast<int16_t>(std::min<uint16_t>(size, 0x7FFF)), h);
                DisposeHandle(h);
                return true;
            }
            case kOpHeader: in.Skip(24); return true;
            default: break;
        }
        // Shape opcodes are not listed one by one in the switch, so this whole range goes to
        // Shape, which passes the reserved verbs on to SkipReserved.
        if (op >= 0x0030 && op <= 0x008F) Shape(op);
        else SkipReserved(op);
        return true;
    }
};

}  // namespace

}  // namespace qdraw

using namespace qdraw;

// Plays a picture into the current port, scaled so that its frame fills dstRect. What was drawn
// before a failure stays in the port.
void DrawPicture(PicHandle myPicture, const Rect* dstRect) {
    GrafPtr port = Port();
    const auto h = reinterpret_cast<Handle>(myPicture);
    if (port == nullptr || dstRect == nullptr || h == nullptr || !IsValidHandle(h) || *h == nullptr) {
        SetError(paramErr);
        return;
    }
    SetError(noErr);
    const Size size = GetHandleSize(h);
    // A null proc stands for direct reading from the handle and is used whenever the port still
    // has the standard procedure.
    QDGetPicProcPtr proc = ProcsOf(port).getPicProc == StdGetPic ? nullptr : ProcsOf(port).getPicProc;
    // A port's own getPicProc delivers everything after the picture's header. The
    // header (size and frame) is in this machine's order; the opcodes stay as stored.
    PictReader body(reinterpret_cast<const uint8_t*>(*h), static_cast<size_t>(size), proc);

    // What the picture may change is put back afterwards.
    PenState pen;
    GetPenState(&pen);
    // This copies the clip handle, not the region behind it, and SetClip changes that region in
    // place. That is why a separate region is filled below.
    const GrafPort saved = *port;
    RgnHandle portClip = NewRgn();
    if (portClip == nullptr) {
        SetError(memFullErr);
        return;
    }
    CopyRgn(port->clipRgn, portClip);
    // Taken before locking, so that a handle the caller had locked is still locked after
    // HSetState.
    const SignedByte state = HGetState(h);
    HLock(h);
    const bool hasHeader = size >= kPictHeaderSize;
    Rect frame{};
    if (hasHeader) frame = reinterpret_cast<const Picture*>(*h)->picFrame;
    // Passes over the size word and frame, 2 + 8 bytes. A procedure's stream begins after them, so
    // nothing is skipped there.
    if (proc == nullptr) body.Skip(10);
    Player player(port, body, frame, *dstRect, portClip);
    // Version 1 opens with 0x11 0x01, version 2 with 0x0011 0x02FF.
    const uint8_t first = body.Byte();
    const uint8_t second = body.Byte();
    if (first == 0x11 && second == 0x01) player.v2 = false;
    else if (!(first == 0x00 && second == 0x11 && body.Word() == 0x02FF)) body.Fail();
    // An empty frame has no width or height to scale from.
    if (!hasHeader || EmptyRect(&frame)) body.Fail();
    // Pictures record only changes from these defaults, so playback must not inherit the port's
    // own pen or text settings.
    PenNormal();
    port->txFont = 0;
    port->txFace = normal;
    port->txMode = srcOr;
    port->txSize = 0;
    port->spExtra = 0;
    port->chExtra = 0;
    while (body.ok() && player.Step()) {
    }
    // Captured before the clean-up, whose calls may set an error of their own, and reported as the
    // last step.
    const OSErr result = body.ok() ? noErr : paramErr;
    HSetState(h, state);
    port->txFont = saved.txFont;
    port->txFace = saved.txFace;
    port->txMode = saved.txMode;
    port->txSize = saved.txSize;
    port->spExtra = saved.spExtra;
    port->chExtra = saved.chExtra;
    port->fgColor = saved.fgColor;
    port->bkColor = saved.bkColor;
    port->rgbFgColor = saved.rgbFgColor;
    port->rgbBkColor = saved.rgbBkColor;
    port->rgbOpColor = saved.rgbOpColor;
    port->bkPat = saved.bkPat;
    port->fillPat = saved.fillPat;
    // Restored by hand because PenState holds only the plain pen pattern, which returns with
    // SetPenState below.
    port->pnPixPat = saved.pnPixPat;
    port->bkPixPat = saved.bkPixPat;
    port->fillPixPat = saved.fillPixPat;
    // Comes after the port's pattern handles are restored, so the port never refers to a disposed
    // pattern.
    for (PixPatHandle pp : player.made) DisposePixPat(pp);
    SetPenState(&pen);
    // Copies the contents back into the port's own region, so the port's clip handle stays the
    // same throughout.
    CopyRgn(portClip, port->clipRgn);
    DisposeRgn(portClip);
    SetError(result);
}

// Its address also serves as a marker: DrawPicture compares getPicProc with it to choose direct
// reading.
void StdGetPic(void* dataPtr, int16_t byteCount) {
    // Without a spooling procedure of its own, DrawPicture reads the handle directly;
    // a caller of this procedure outside playback gets zeros.
    if (dataPtr != nullptr && byteCount > 0) std::memset(dataPtr, 0, static_cast<size_t>(byteCount));
}

// Answers an empty rectangle for anything that is not a usable picture, and leaves QDError alone.
void QDGetPictureBounds(PicHandle picH, Rect* outRect) {
    if (outRect == nullptr) return;
    *outRect = Rect{0, 0, 0, 0};
    const auto h = reinterpret_cast<Handle>(picH);
    // The last condition requires the full 10 bytes of size and frame, so picFrame is not read
    // beyond the block.
    if (h == nullptr || !IsValidHandle(h) || *h == nullptr || GetHandleSize(h) < 10) return;
    *outRect = reinterpret_cast<const Picture*>(*h)->picFrame;
}
