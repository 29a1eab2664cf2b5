// toolbox/quickdraw/Bands.h
#pragma once
// The exact working form of a set of pixels: horizontal bands of equal rows, each with
// its sorted, disjoint spans [x0, x1). Regions are decoded into it for algebra and
// clipping, and every shape is rasterised into it before it is painted.
#include <cstdint>
#include <vector>

#include "toolbox/MacTypes.h"

namespace qdraw {

class Bands {
public:
    struct Band {
        int32_t top;
        int32_t bottom;
        uint32_t first;                   // index of the band's first edge in xs
        uint32_t count;                   // edges: twice the number of spans
    };
    enum class Op { kUnion, kSect, kDiff, kXor };

    static Bands FromRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    static Bands FromRect(const Rect& r) { return FromRect(r.left, r.top, r.right, r.bottom); }
    static Bands Combine(const Bands& a, const Bands& b, Op op);

    // Appends rows [top, bottom) with the given sorted edges below every band so far,
    // merging with the last band when it continues it unchanged.
    void AddBand(int32_t top, int32_t bottom, const int32_t* edges, uint32_t count);
    void AddSpanRow(int32_t y, int32_t x0, int32_t x1) {
        const int32_t e[2] = {x0, x1};
        if (x0 < x1) AddBand(y, y + 1, e, 2);
    }

    bool Empty() const { return bands_.empty(); }
    bool IsRect() const { return bands_.size() == 1 && bands_[0].count == 2; }
    // The bounding box; all zero when empty.
    void Bounds(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const;
    bool Contains(int32_t x, int32_t y) const;
    bool IntersectsRect(int32_t left, int32_t top, int32_t right, int32_t bottom) const;
    bool operator==(const Bands& o) const;

    void Offset(int32_t dx, int32_t dy);
    // Shrinks by dx on the left and right and dy at the top and bottom (grows when negative).
    Bands Inset(int32_t dx, int32_t dy) const;

    const std::vector<Band>& bands() const { return bands_; }
    const int32_t* edges(const Band& b) const { return xs_.data() + b.first; }

private:
    Bands InsetHorizontal(int32_t dx) const;
    Bands GrowVertical(int32_t dy) const;

    std::vector<Band> bands_;
    std::vector<int32_t> xs_;
};

}  // namespace qdraw
