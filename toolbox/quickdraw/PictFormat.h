// toolbox/quickdraw/PictFormat.h
#pragma once
// The version 2 picture format: opcodes, and big-endian writing and bounds-checked
// reading of its fields. A picture in memory is the stream exactly as stored: a 2-byte
// size, the 8-byte frame, then opcodes (2 bytes each, data padded to even length).
#include <cstdint>
#include <cstring>
#include <vector>

#include "toolbox/quickdraw/QDTypes.h"

namespace qdraw {

// Names the opcodes and appends fields in their stored byte order. A shape opcode is built from
// parts: the base gives the kind, bit 3 asks for the previous shape again, and the low three bits
// hold the verb, so 0x0039 is kOpSameRect with verb 1. PictWriter knows nothing of opcodes; its
// caller appends each element's fields in stored order and calls Align where an element may end on
// an odd byte.
enum PictOp : uint16_t {
    kOpNOP = 0x0000,
    kOpClip = 0x0001,
    kOpBkPat = 0x0002,
    kOpTxFont = 0x0003,
    kOpTxFace = 0x0004,
    kOpTxMode = 0x0005,
    kOpSpExtra = 0x0006,
    kOpPnSize = 0x0007,
    kOpPnMode = 0x0008,
    kOpPnPat = 0x0009,
    kOpFillPat = 0x000A,
    kOpOvSize = 0x000B,
    kOpOrigin = 0x000C,
    kOpTxSize = 0x000D,
    kOpFgColor = 0x000E,
    kOpBkColor = 0x000F,
    kOpTxRatio = 0x0010,
    kOpVersion = 0x0011,
    kOpBkPixPat = 0x0012,
    kOpPnPixPat = 0x0013,
    kOpFillPixPat = 0x0014,
    kOpPnLocHFrac = 0x0015,
    kOpChExtra = 0x0016,
    kOpRGBFgCol = 0x001A,
    kOpRGBBkCol = 0x001B,
    kOpHiliteMode = 0x001C,
    kOpHiliteColor = 0x001D,
    kOpDefHilite = 0x001E,
    kOpOpColor = 0x001F,
    kOpLine = 0x0020,
    kOpLineFrom = 0x0021,
    kOpShortLine = 0x0022,
    kOpShortLineFrom = 0x0023,
    kOpLongText = 0x0028,
    kOpDHText = 0x0029,
    kOpDVText = 0x002A,
    kOpDHDVText = 0x002B,
    kOpFontName = 0x002C,
    kOpRect = 0x0030,                     // + verb
    kOpSameRect = 0x0038,
    kOpRRect = 0x0040,
    kOpSameRRect = 0x0048,
    kOpOval = 0x0050,
    kOpSameOval = 0x0058,
    kOpArc = 0x0060,
    kOpSameArc = 0x0068,
    kOpPoly = 0x0070,
    kOpSamePoly = 0x0078,
    kOpRgn = 0x0080,
    kOpSameRgn = 0x0088,
    kOpBitsRect = 0x0090,
    kOpBitsRgn = 0x0091,
    kOpPackBitsRect = 0x0098,
    kOpPackBitsRgn = 0x0099,
    kOpDirectBitsRect = 0x009A,
    kOpDirectBitsRgn = 0x009B,
    kOpShortComment = 0x00A0,
    kOpLongComment = 0x00A1,
    kOpEndPic = 0x00FF,
    kOpHeader = 0x0C00,
};

// Appends big-endian fields.
class PictWriter {
public:
    void Byte(uint8_t b) { bytes_.push_back(b); }
    // Keeps the low 16 bits only, so signed coordinates and unsigned opcodes go through the same
    // call: -1 is stored as FF FF.
    void Word(int32_t w) {
        bytes_.push_back(static_cast<uint8_t>(w >> 8));
        bytes_.push_back(static_cast<uint8_t>(w));
    }
    void Long(int32_t l) {
        Word(static_cast<int16_t>(l >> 16));
        Word(static_cast<int16_t>(l));
    }
    // Vertical comes before horizontal, as PictReader::PointField expects.
    void PointField(Point p) {
        Word(p.v);
        Word(p.h);
    }
    void RectField(const Rect& r) {
        Word(r.top);
        Word(r.left);
        Word(r.bottom);
        Word(r.right);
    }
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        bytes_.insert(bytes_.end(), b, b + n);
    }
    // Evenness is judged by the whole buffer's length, so the buffer has to start at an even
    // offset of the picture.
    void Align() {
        if (bytes_.size() & 1) bytes_.push_back(0);
    }
    // The writer's own buffer, not a copy. Pointers into it may go stale at the next append.
    std::vector<uint8_t>& bytes() { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace qdraw
