// toolbox/quickdraw/Pictures.cpp
// Recording pictures: OpenPicture hides the pen and the standard procedures write their
// opcodes, each preceded by the port state it depends on that changed since the last
// one, through the port's putPicProc (by default appended to the picture's handle).
#include <algorithm>
#include <cstring>
#include <map>
#include <optional>

#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/PictFormat.h"
#include "toolbox/quickdraw/Polygons.h"
#include "toolbox/quickdraw/QDInternal.h"

namespace qdraw {

namespace {

// The state last written to the picture; empty slots have not been written yet.
struct Recorder {
    std::optional<Point> pnSize, ovSize;
    std::optional<int16_t> pnMode, txFont, txMode, txSize, chExtra;
    std::optional<Style> txFace;
    std::optional<Fixed> spExtra;
    // The whole opcode is kept, not the handle, so a pattern whose pixels were edited under the
    // same handle still counts as changed and is written again.
    std::optional<std::vector<uint8_t>> pnPat, fillPat, bkPat;     // the pattern opcodes last written
    // Colours are held as ToPixel values, so two RGB colours that give the same pixel count as
    // equal and the second is not written.
    std::optional<uint32_t> fg, bk, op;
    std::optional<std::vector<int16_t>> clip;
};

// One entry per port, created by the first lookup. OpenPicture resets it, while ClosePicture and
// ForgetPicRecording erase it. An entry left behind would make SyncState skip state that a later
// picture on the same port address has never been given.
std::map<GrafPtr, Recorder>& Recorders() {
    static std::map<GrafPtr, Recorder> m;
    return m;
}

GrafPtr gPutPort = nullptr;               // the port whose picture StdPutPic extends

// Every recorder ends here with one finished group of opcodes. The bytes go to the port's
// putPicProc in pieces because its count is an int16_t: 0x7FFE is the largest even value that
// fits, so 40000 bytes go out as 32766 and then 7234. The writer is left empty.
void Put(GrafPtr port, PictWriter& w) {
    w.Align();
    GrafPtr saved = gPutPort;
    // The procedure receives only bytes and a count, so StdPutPic learns the port from this
    // variable, which may differ from the current port. The old value is put back afterwards so
    // that a nested Put leaves the outer one's port in place.
    gPutPort = port;
    const auto& b = w.bytes();
    for (size_t at = 0; at < b.size(); at += 0x7FFE) {
        const size_t n = std::min<size_t>(0x7FFE, b.size() - at);
        ProcsOf(port).putPicProc(b.data() + at, static_cast<int16_t>(n));
    }
    gPutPort = saved;
    w.bytes().clear();
}

// PackBits of one row as literal runs, with its byte count first (a word past 250 bytes).
void PackRowLiterally(PictWriter& w, const uint8_t* row, int32_t rowBytes) {
    // The row is packed into a writer of its own because the byte count has to come before the
    // data and is known only at the end.
    PictWriter packed;
    for (int32_t at = 0; at < rowBytes; at += 128) {
        const int32_t n = std::min<int32_t>(128, rowBytes - at);
        // In PackBits a flag byte of n - 1 announces n literal bytes, 128 at most. A row of 256
        // bytes becomes two runs of 1 + 128 bytes, so its count is 258.
        packed.Byte(static_cast<uint8_t>(n - 1));
        packed.Bytes(row + at, static_cast<size_t>(n));
    }
    // The test is on the unpacked width, as a reader knows only that. A row of 250 bytes packs to
    // 252, which still fits the single count byte.
    if (rowBytes > 250) w.Word(static_cast<int32_t>(packed.bytes().size()));
    else w.Byte(static_cast<uint8_t>(packed.bytes().size()));
    w.Bytes(packed.bytes().data(), packed.bytes().size());
}

// The opcode of a pattern: a colour pattern as type 1 (8-bit pixels and their colour
// table), a classic one (or a colour one of more than 256 colours) as its 8 bytes.
std::vector<uint8_t> PatOpcode(const Pattern& pat, PixPatHandle pp, uint16_t classicOp, uint16_t pixOp) {
    PictWriter w;
    const uint32_t* pixels = nullptr;
    int32_t width = 0, height = 0;
    std::vector<uint32_t> colours;
    std::vector<uint8_t> indexes;
    // When there is no drawable image the colour list stays empty, and that is what selects the
    // classic form below.
    if (PixPatImage(pp, pixels, width, height)) {
        indexes.resize(static_cast<size_t>(width) * height);
        // The scan gives up as soon as a 257th colour turns up. The index stored for that one does
        // not fit a byte, but the whole index array is then left unused.
        for (size_t i = 0; i < indexes.size() && colours.size() <= 256; ++i) {
            const uint32_t c = pixels[i] & kRGBMask;
            auto it = std::find(colours.begin(), colours.end(), c);
            // insert returns the place of the new element, so the index computed next stays right
            // even if the vector has moved its storage.
            if (it == colours.end()) it = colours.insert(colours.end(), c);
            indexes[i] = static_cast<uint8_t>(it - colours.begin());
        }
    }
    if (colours.empty() || colours.size() > 256) {
        w.Word(classicOp);
        w.Bytes(pat.pat, 8);
        return std::move(w.bytes());
    }
    // Rows are padded to an even length: a width of 5 gives 6 bytes, a width of 8 stays 8.
    const int32_t rowBytes = (width + 1) & ~1;
    w.Word(pixOp);
    w.Word(kPixPatColor);
    // The one-bit form goes in ahead of the pixel map, for readers that cannot draw the colour
    // image.
    w.Bytes((**pp).pat1Data.pat, 8);
    w.Word(kPixMapFlag | rowBytes);
    w.RectField(Rect{0, 0, static_cast<int16_t>(height), static_cast<int16_t>(width)});
    w.Word(0);                                           // pmVersion
    w.Word(0);                                           // packType: PackBits rows
    w.Long(0);                                           // packSize
    // Horizontal and vertical resolution as 16.16 fixed-point numbers, 72.0 pixels per inch each.
    w.Long(72 << 16);
    w.Long(72 << 16);
    w.Word(0);                                           // chunky pixels
    w.Word(8);                                           // pixelSize
    w.Word(1);                                           // cmpCount
    w.Word(8);                                           // cmpSize
    // planeBytes, pmTable and pmReserved; the table itself follows inline, so no handle value is
    // needed.
    w.Long(0);
    w.Long(0);
    w.Long(0);
    w.Long(0);                                           // ctSeed
    w.Word(0);                                           // ctFlags
    // The field holds the last index rather than the number of entries: 3 colours are written as
    // 2.
    w.Word(static_cast<int32_t>(colours.size()) - 1);    // ctSize
    for (size_t i = 0; i < colours.size(); ++i) {
        const RGBColor c = ToRGB(colours[i]);
        w.Word(static_cast<int32_t>(i));
        w.Word(c.red);
        w.Word(c.green);
        w.Word(c.blue);
    }
    // Only the first width bytes are overwritten for each row, so the pad byte of an odd width
    // stays zero. This matters because SyncState compares opcodes byte by byte.
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes), 0);
    for (int32_t y = 0; y < height; ++y) {
        std::copy_n(&indexes[static_cast<size_t>(y) * width], width, row.begin());
        // Rows shorter than 8 bytes are stored raw with no count, as the PICT format has it;
        // packing them would put a reader out of step.
        if (rowBytes < 8) w.Bytes(row.data(), row.size());
        else PackRowLiterally(w, row.data(), rowBytes);
    }
    // bytes() yields a reference, so without the move the buffer would be copied; the writer is
    // local and ends here.
    return std::move(w.bytes());
}

void WriteRgn(PictWriter& w, const std::vector<int16_t>& words) {
    for (int16_t x : words) w.Word(x);
}

// Writes the state ops that differ from what the picture holds.
void SyncState(GrafPtr port, PictWriter& w) {
    // Callers run this on the same writer before adding their drawing opcode, so state and drawing
    // reach the picture together and in order. The recorder is updated as the ops are written, on
    // the understanding that the writer will then be passed to Put.
    Recorder& r = Recorders()[port];
    // An empty slot always writes, which is how the first drawing op of a picture brings out the
    // complete state.
    const auto word = [&](std::optional<int16_t>& slot, int16_t v, uint16_t op) {
        if (slot && *slot == v) return;
        w.Word(op);
        w.Word(v);
        slot = v;
    };
    const auto pat = [&](std::optional<std::vector<uint8_t>>& slot, const Pattern& p, PixPatHandle pp,
                         uint16_t op, uint16_t pixOp) {
        // The opcode is built on each call, even for an unchanged pattern, since its bytes are the
        // only thing there is to compare.
        std::vector<uint8_t> bytes = PatOpcode(p, pp, op, pixOp);
        if (slot && *slot == bytes) return;
        w.Bytes(bytes.data(), bytes.size());
        w.Align();                                       // the next opcode starts on a word
        slot = std::move(bytes);
    };
    const auto rgb = [&](std::optional<uint32_t>& slot, const RGBColor& c, uint16_t op) {
        // The comparison uses the reduced pixel, but the full 16-bit components are what goes into
        // the picture.
        const uint32_t key = ToPixel(c);
        if (slot && *slot == key) return;
        w.Word(op);
        w.Word(c.red);
        w.Word(c.green);
        w.Word(c.blue);
        slot = key;
    };
    // The clip is compared in its encoded form, so a region rebuilt with the same shape, or
    // changed and set back, costs nothing in the picture.
    std::vector<int16_t> clip = EncodeRgnWords(RgnBands(port->clipRgn));
    if (!r.clip || *r.clip != clip) {
        w.Word(kOpClip);
        WriteRgn(w, clip);
        r.clip = clip;
    }
    if (!r.pnSize || r.pnSize->h != port->pnSize.h || r.pnSize->v != port->pnSize.v) {
        w.Word(kOpPnSize);
        w.PointField(port->pnSize);
        r.pnSize = port->pnSize;
    }
    word(r.pnMode, port->pnMode, kOpPnMode);
    pat(r.pnPat, port->pnPat, port->pnPixPat, kOpPnPat, kOpPnPixPat);
    pat(r.fillPat, port->fillPat, port->fillPixPat, kOpFillPat, kOpFillPixPat);
    pat(r.bkPat, port->bkPat, port->bkPixPat, kOpBkPat, kOpBkPixPat);
    word(r.txFont, port->txFont, kOpTxFont);
    if (!r.txFace || *r.txFace != port->txFace) {
        w.Word(kOpTxFace);
        w.Byte(port->txFace);
        // The style is one byte; this second one keeps the next opcode on a word boundary.
        w.Byte(0);
        r.txFace = port->txFace;
    }
    word(r.txMode, port->txMode, kOpTxMode);
    word(r.txSize, port->txSize, kOpTxSize);
    word(r.chExtra, port->chExtra, kOpChExtra);
    if (!r.spExtra || *r.spExtra != port->spExtra) {
        w.Word(kOpSpExtra);
        w.Long(port->spExtra);
        r.spExtra = port->spExtra;
    }
    rgb(r.fg, port->rgbFgColor, kOpRGBFgCol);
    rgb(r.bk, port->rgbBkColor, kOpRGBBkCol);
    rgb(r.op, port->rgbOpColor, kOpOpColor);
}

// Shared by the shapes whose opcode is followed by nothing but a rectangle.
void ShapeOp(GrafPtr port, uint16_t op, const Rect& r) {
    PictWriter w;
    SyncState(port, w);
    w.Word(op);
    w.RectField(r);
    Put(port, w);
}

}  // namespace

// Drops the memory of what was written for this port; the bytes already in a picture are
// untouched.
void ForgetPicRecording(GrafPtr port) { Recorders().erase(port); }

// Both end points are stored, so the line does not depend on where a reader's pen happens to be.
void PicRecordLine(GrafPtr port, Point from, Point to) {
    PictWriter w;
    SyncState(port, w);
    w.Word(kOpLine);
    w.PointField(from);
    w.PointField(to);
    Put(port, w);
}

// The verb is added to the base opcode, here and for the other shapes, so the numeric order of
// GrafVerb has to match the order of the opcodes in the picture format.
void PicRecordRect(GrafPtr port, GrafVerb verb, const Rect& r) { ShapeOp(port, kOpRect + verb, r); }
void PicRecordOval(GrafPtr port, GrafVerb verb, const Rect& r) { ShapeOp(port, kOpOval + verb, r); }

void PicRecordRRect(GrafPtr port, GrafVerb verb, const Rect& r, int16_t ow, int16_t oh) {
    // SyncState looks up the same entry further on; std::map does not move its elements, so this
    // reference stays good.
    Recorder& rec = Recorders()[port];
    PictWriter w;
    // The oval size is handled here and not in SyncState because round rectangles alone depend on
    // it. Point takes v before h, hence the height comes first.
    if (!rec.ovSize || rec.ovSize->h != ow || rec.ovSize->v != oh) {
        w.Word(kOpOvSize);
        w.PointField(Point{oh, ow});
        rec.ovSize = Point{oh, ow};
    }
    SyncState(port, w);
    w.Word(kOpRRect + verb);
    w.RectField(r);
    Put(port, w);
}

void PicRecordArc(GrafPtr port, GrafVerb verb, const Rect& r, int16_t start, int16_t arc) {
    PictWriter w;
    SyncState(port, w);
    w.Word(kOpArc + verb);
    w.RectField(r);
    w.Word(start);
    w.Word(arc);
    Put(port, w);
}

void PicRecordPoly(GrafPtr port, GrafVerb verb, PolyHandle poly) {
    // The edges serve only as a test: a polygon without any leaves no trace in the picture, not
    // even state ops. The return has to come before SyncState, which would otherwise mark state as
    // written that never was.
    const std::vector<Edge> edges = PolyEdges(poly, false);
    if (edges.empty()) return;
    PictWriter w;
    SyncState(port, w);
    w.Word(kOpPoly + verb);
    const Polygon& pg = **poly;
    const int32_t n = PolyPointCount(poly);
    // The polygon's size in bytes: 2 for this word, 8 for the bounding box and 4 for each point.
    // Four points give 26.
    w.Word(10 + 4 * n);
    w.RectField(pg.polyBBox);
    for (int32_t i = 0; i < n; ++i) w.PointField(pg.polyPoints[i]);
    Put(port, w);
}

void PicRecordRgn(GrafPtr port, GrafVerb verb, RgnHandle rgn) {
    PictWriter w;
    SyncState(port, w);
    w.Word(kOpRgn + verb);
    // The region is encoded afresh from its bands, the same way as the clip, rather than copied
    // from the handle's memory.
    WriteRgn(w, EncodeRgnWords(RgnBands(rgn)));
    Put(port, w);
}

void PicRecordText(GrafPtr port, const unsigned char* text, int16_t count, Point numer, Point denom) {
    PictWriter w;
    SyncState(port, w);
    // The ratio is written only when the text is scaled. It is not tracked in the Recorder, so it
    // has to be set and undone within this one call.
    if (numer.h != denom.h || numer.v != denom.v) {
        w.Word(kOpTxRatio);
        w.PointField(numer);
        w.PointField(denom);
    }
    // LongText holds at most 255 characters; a longer run continues with DHText.
    int32_t done = 0;
    // The count byte caps a run at 255 characters: 600 are split into 255, 255 and 90. A count of
    // zero or less writes no text opcode.
    while (done < count) {
        const int32_t n = std::min<int32_t>(255, count - done);
        if (done == 0) {
            w.Word(kOpLongText);
            w.PointField(port->pnLoc);
        } else {
            FontInfo info{};
            Point one{1, 1}, alsoOne{1, 1};
            const int16_t dh = StdTxMeas(static_cast<int16_t>(done), text, &one, &alsoOne, &info);
            w.Word(kOpDHText);
            w.Byte(static_cast<uint8_t>(std::min<int16_t>(dh, 255)));
        }
        w.Byte(static_cast<uint8_t>(n));
        w.Bytes(text + done, static_cast<size_t>(n));
        // A run of odd length would leave the following opcode on an odd byte.
        w.Align();
        done += n;
    }
    // Back to 1:1, since a reader would otherwise go on scaling the text that follows.
    if (numer.h != denom.h || numer.v != denom.v) {
        w.Word(kOpTxRatio);
        w.PointField(Point{1, 1});
        w.PointField(Point{1, 1});
    }
    Put(port, w);
}

// Pixel maps are stored unpacked (packType 1), bitmaps as BitsRect; only the source
// rectangle's pixels are kept.
void PicRecordBits(GrafPtr port, const BitMap* src, const Rect& srcRect, const Rect& dstRect, int16_t mode,
                   RgnHandle mask) {
    if (src == nullptr || src->baseAddr == nullptr) return;
    Rect r;
    // Clips the source rectangle to the image. If they do not meet there are no pixels to keep,
    // and nothing is recorded.
    if (!SectRect(&srcRect, &src->bounds, &r)) return;
    // The top bit of rowBytes tells a pixel map from a one-bit map, and must be masked off before
    // the value is used as a stride.
    const bool deep = (src->rowBytes & kPixMapFlag) != 0;
    const int32_t width = r.right - r.left;
    const int32_t srcRowBytes = src->rowBytes & kRowBytesMask;
    PictWriter w;
    SyncState(port, w);
    if (deep) {
        if (width * 4 > kRowBytesMask) return;
        const int32_t rowBytes = width * 4;
        w.Word(mask ? kOpDirectBitsRgn : kOpDirectBitsRect);
        w.Long(0x000000FF);                              // baseAddr placeholder
        w.Word(kPixMapFlag | rowBytes);
        // The bounds are the clipped rectangle in the source's own coordinates, so srcRect can be
        // stored unchanged and still refers to the right pixels.
        w.RectField(r);
        w.Word(0);                                       // pmVersion
        w.Word(1);                                       // packType: unpacked
        w.Long(0);                                       // packSize
        w.Long(72 << 16);
        w.Long(72 << 16);
        w.Word(16);                                      // RGBDirect
        // pixelSize, then cmpCount and cmpSize: 32 bits to a pixel, holding three components of 8
        // bits.
        w.Word(32);
        w.Word(3);
        w.Word(8);
        w.Long(0);
        w.Long(0);
        w.Long(0);
    } else {
        // One-bit rows are rounded up to whole 16-bit words: 17 pixels take (17 + 15) / 16 * 2 = 4
        // bytes.
        const int32_t rowBytes = (width + 15) / 16 * 2;
        w.Word(mask ? kOpBitsRgn : kOpBitsRect);
        w.Word(rowBytes);
        w.RectField(r);
    }
    // The stored pixels cover the part of srcRect inside the source, as drawing reads them.
    w.RectField(srcRect);
    w.RectField(dstRect);
    w.Word(mode);
    if (mask) WriteRgn(w, EncodeRgnWords(RgnBands(mask)));
    const auto* base = reinterpret_cast<const uint8_t*>(src->baseAddr);
    for (int32_t v = r.top; v < r.bottom; ++v) {
        const uint8_t* row = base + static_cast<intptr_t>(v - src->bounds.top) * srcRowBytes;
        if (deep) {
            const auto* px = reinterpret_cast<const uint32_t*>(row) + (r.left - src->bounds.left);
            for (int32_t i = 0; i < width; ++i) {
                // Each pixel is written as an unused byte, then red, green and blue. Taking the
                // bytes out by shifts keeps that order whatever the machine's byte order is.
                w.Byte(0);
                w.Byte(static_cast<uint8_t>(px[i] >> 16));
                w.Byte(static_cast<uint8_t>(px[i] >> 8));
                w.Byte(static_cast<uint8_t>(px[i]));
            }
        } else {
            const int32_t rowBytes = (width + 15) / 16 * 2;
            std::vector<uint8_t> out(static_cast<size_t>(rowBytes), 0);
            for (int32_t i = 0; i < width; ++i) {
                // The wanted bits may start in the middle of a source byte and are moved to start
                // at bit 7. With r.left 3 pixels inside the bounds, pixel 0 is read from bit 4 of
                // row[0] and stored as 0x80 in out[0].
                const int32_t x = r.left - src->bounds.left + i;
                if ((row[x >> 3] >> (7 - (x & 7))) & 1) out[static_cast<size_t>(i >> 3)] |= static_cast<uint8_t>(0x80 >> (i & 7));
            }
            w.Bytes(out.data(), out.size());
        }
    }
    Put(port, w);
}

void PicRecordComment(GrafPtr port, int16_t kind, int16_t size, Handle data) {
    PictWriter w;
    // Without data only the kind is stored, in the short form that has no size field.
    if (size <= 0 || data == nullptr || *data == nullptr) {
        w.Word(kOpShortComment);
        w.Word(kind);
    } else {
        // The size claimed by the caller is cut to what the handle really holds, so the copy
        // cannot run past its block.
        size = static_cast<int16_t>(std::min<Size>(size, GetHandleSize(data)));
        w.Word(kOpLongComment);
        w.Word(kind);
        w.Word(size);
        w.Bytes(*data, static_cast<size_t>(size));
    }
    Put(port, w);
}

// The origin op goes out at once, ahead of any state, and the next SyncState writes the clip again
// in the new coordinates.
void PicRecordOrigin(GrafPtr port, int16_t dh, int16_t dv) {
    PictWriter w;
    w.Word(kOpOrigin);
    w.Word(dh);
    w.Word(dv);
    Put(port, w);
    Recorders()[port].clip.reset();                      // the clip moved relative to the origin
}

}  // namespace qdraw

using namespace qdraw;

// Builds the picture header in a new handle, makes that handle the port's picSave and returns it.
// From then on drawing in the port appends to the same handle until ClosePicture, so the caller
// must not dispose of it before that.
PicHandle OpenPicture(const Rect* picFrame) {
    GrafPtr port = Port();
    if (port == nullptr || picFrame == nullptr || port->picSave != nullptr) {   // one picture at a time
        SetError(paramErr);
        return nullptr;
    }
    PictWriter w;
    w.Word(0);                                           // size, set when closed
    w.RectField(*picFrame);
    w.Word(kOpVersion);
    w.Word(0x02FF);
    w.Word(kOpHeader);
    w.Word(-2);                                          // extended version 2 header
    w.Word(0);
    w.Long(72 << 16);
    w.Long(72 << 16);
    w.RectField(*picFrame);
    w.Long(0);
    // Nothing in the port has been changed yet, so a failed allocation leaves it as it was, with
    // no picture open and the pen still visible.
    Handle h = NewHandle(static_cast<Size>(w.bytes().size()));
    if (h == nullptr) {
        SetError(MemError());
        return nullptr;
    }
    std::memcpy(*h, w.bytes().data(), w.bytes().size());
    // The writer stored the frame big-endian. This overwrites the record's own copy, which is read
    // as a struct; the opcodes after it stay big-endian.
    reinterpret_cast<Picture*>(*h)->picFrame = *picFrame;   // the header in this machine's order
    // A new picture holds no state yet, so the empty slots force all of it out before the first
    // drawing op.
    Recorders()[port] = Recorder{};
    port->picSave = h;
    // Balanced by the ShowPen in ClosePicture.
    HidePen();
    SetError(noErr);
    return reinterpret_cast<PicHandle>(h);
}

void ClosePicture() {
    GrafPtr port = Port();
    if (port == nullptr || port->picSave == nullptr) return;
    PictWriter w;
    w.Word(kOpEndPic);
    // Must come before picSave is cleared, because StdPutPic drops bytes for a port with no open
    // picture.
    Put(port, w);
    Handle h = port->picSave;
    const Size size = GetHandleSize(h);
    // picSize keeps just the low 16 bits: a picture of 70000 bytes shows 4464. The handle's size
    // gives the true length.
    if (size >= kPictHeaderSize) reinterpret_cast<Picture*>(*h)->picSize = static_cast<int16_t>(size);
    // The port only lets go of the handle; it belongs to the caller, who got it from OpenPicture.
    port->picSave = nullptr;
    Recorders().erase(port);
    ShowPen();
}

void KillPicture(PicHandle myPicture) {
    if (myPicture != nullptr) DisposeHandle(reinterpret_cast<Handle>(myPicture));
}

// Goes through the port's commentProc, so a program that installs its own procedure sees comments
// even when no picture is open.
void PicComment(int16_t kind, int16_t dataSize, Handle dataHandle) {
    if (GrafPtr p = Port()) ProcsOf(p).commentProc(kind, dataSize, dataHandle);
}

void StdComment(int16_t kind, int16_t dataSize, Handle dataHandle) {
    GrafPtr p = Port();
    if (p != nullptr && p->picSave != nullptr) PicRecordComment(p, kind, dataSize, dataHandle);
}

void StdPutPic(const void* dataPtr, int16_t byteCount) {
    // Put names the port during recording; a direct call from outside falls back to the current
    // port.
    GrafPtr port = gPutPort ? gPutPort : Port();
    if (port == nullptr || port->picSave == nullptr || dataPtr == nullptr || byteCount <= 0) return;
    Handle h = port->picSave;
    const Size old = GetHandleSize(h);
    SetHandleSize(h, old + byteCount);
    if (MemError() != noErr) {
        SetError(MemError());
        return;
    }
    // The handle is dereferenced only now, since SetHandleSize may have moved the block.
    std::memcpy(*h + old, dataPtr, static_cast<size_t>(byteCount));
}
