// Region algebra against a brute-force bitmap, the stored form, and damaged handles.
#include <array>
#include <bitset>
#include <cstring>
#include <random>

#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/tests/QDFixture.h"

namespace {

// Checks region operations by carrying out the same steps on a region and on a bit grid of 40 by
// 40, then comparing the two point by point. RandomRgn builds such a pair, GridOf turns any region
// back into a grid through PtInRgn, and BoxOf gives the bounding box to expect. The comparison
// sees only points inside the grid, so the random shapes stay within it. The remaining tests look
// at the stored words directly, at handles with damaged contents, and at regions built from
// outlines or bitmaps.
constexpr int kN = 40;                    // the reference grid: coordinates 0..39
using Grid = std::bitset<kN * kN>;

Grid GridOf(RgnHandle rgn) {
    Grid g;
    // A point is at v * kN + h, so v 2, h 5 is bit 85. Point takes v before h.
    for (int v = 0; v < kN; ++v)
        for (int h = 0; h < kN; ++h) g[v * kN + h] = PtInRgn(Point{static_cast<int16_t>(v), static_cast<int16_t>(h)}, rgn);
    return g;
}

Grid GridOfRect(const Rect& r) {
    Grid g;
    // Right and bottom are exclusive. The rectangle must lie within the grid, since the bitset's
    // index is not checked.
    for (int v = r.top; v < r.bottom; ++v)
        for (int h = r.left; h < r.right; ++h) g[v * kN + h] = true;
    return g;
}

// A region made of a few random rectangles, and its reference bitmap.
RgnHandle RandomRgn(std::mt19937& rng, Grid& ref) {
    RgnHandle rgn = NewRgn();
    RgnHandle one = NewRgn();
    // The caller's grid may hold old bits, while the region starts empty; both must start alike.
    ref.reset();
    std::uniform_int_distribution<int> coord(0, kN - 1), count(1, 4), op(0, 2);
    for (int i = count(rng); i > 0; --i) {
        // Equal coordinates are allowed and give an empty rectangle, so operations with nothing in
        // them are covered too.
        int l = coord(rng), r = coord(rng), t = coord(rng), b = coord(rng);
        if (l > r) std::swap(l, r);
        if (t > b) std::swap(t, b);
        const Rect rect{static_cast<int16_t>(t), static_cast<int16_t>(l), static_cast<int16_t>(b), static_cast<int16_t>(r)};
        RectRgn(one, &rect);
        const Grid g = GridOfRect(rect);
        // Each case applies one operation to both forms. A difference taken first leaves both
        // empty, so empty regions also turn up as operands.
        switch (op(rng)) {
            case 0: UnionRgn(rgn, one, rgn); ref |= g; break;
            case 1: XorRgn(rgn, one, rgn); ref ^= g; break;
            default: DiffRgn(rgn, one, rgn); ref &= ~g; break;
        }
    }
    DisposeRgn(one);
    return rgn;
}

// The bounding box of a reference bitmap, as the Toolbox answers it (zero when empty).
Rect BoxOf(const Grid& g) {
    // The minimums start above any coordinate and the maximums below, so the first set bit
    // replaces all four. A single bit at v 3, h 7 gives top 3, left 7, bottom 4, right 8.
    int l = kN, t = kN, r = -1, b = -1;
    for (int v = 0; v < kN; ++v)
        for (int h = 0; h < kN; ++h)
            if (g[v * kN + h]) {
                l = std::min(l, h);
                r = std::max(r, h + 1);
                t = std::min(t, v);
                b = std::max(b, v + 1);
            }
    if (r < 0) return Rect{0, 0, 0, 0};
    return Rect{static_cast<int16_t>(t), static_cast<int16_t>(l), static_cast<int16_t>(b), static_cast<int16_t>(r)};
}

}  // namespace

using RegionTest = QDTest;

TEST_F(RegionTest, AlgebraMatchesBitmapReference) {
    std::mt19937 rng(12345);
    RgnHandle d = NewRgn();
    for (int trial = 0; trial < 300; ++trial) {
        SCOPED_TRACE(testing::Message() << "trial " << trial);
        Grid ga, gb;
        RgnHandle a = RandomRgn(rng, ga);
        RgnHandle b = RandomRgn(rng, gb);
        // The operands must agree with their grids first; otherwise the comparisons that follow
        // would mean nothing.
        ASSERT_EQ(GridOf(a), ga);
        // BoxOf returns a temporary, whose address cannot be taken directly; the cast to a const
        // reference allows it, and the temporary lasts until the call is done.
        EXPECT_TRUE(EqualRect(&(**a).rgnBBox, &(static_cast<const Rect&>(BoxOf(ga)))));
        SectRgn(a, b, d);
        EXPECT_EQ(GridOf(d), ga & gb);
        UnionRgn(a, b, d);
        EXPECT_EQ(GridOf(d), ga | gb);
        DiffRgn(a, b, d);
        EXPECT_EQ(GridOf(d), ga & ~gb);
        XorRgn(a, b, d);
        EXPECT_EQ(GridOf(d), ga ^ gb);
        EXPECT_EQ(EmptyRgn(a), ga.none());
        EXPECT_EQ(EqualRgn(a, b), ga == gb);
        // Results share the operands' handles without harm.
        CopyRgn(a, d);
        // The destination is also an operand here, so the union must not overwrite its input
        // before reading it.
        UnionRgn(d, b, d);
        EXPECT_EQ(GridOf(d), ga | gb);

        const Rect probe{5, 7, 17, 21};
        // True as soon as one pixel is shared; the rectangle need not lie wholly inside the
        // region.
        EXPECT_EQ(RectInRgn(&probe, a), (ga & GridOfRect(probe)).any());

        // Offset and inset: a pixel stays when the pen-sized neighbourhood is inside.
        CopyRgn(a, d);
        // Insetting by 2 across and 1 down keeps a pixel only if the block 5 wide and 3 high
        // around it is in the region.
        InsetRgn(d, 2, 1);
        Grid inset;
        for (int v = 0; v < kN; ++v)
            for (int h = 0; h < kN; ++h) {
                bool all = true;
                for (int dv = -1; dv <= 1 && all; ++dv)
                    for (int dh = -2; dh <= 2 && all; ++dh) {
                        const int y = v + dv, x = h + dh;
                        // Neighbours off the grid count as outside, matching a region that has
                        // nothing there.
                        all = y >= 0 && x >= 0 && y < kN && x < kN && ga[y * kN + x];
                    }
                inset[v * kN + h] = all;
            }
        EXPECT_EQ(GridOf(d), inset);
        CopyRgn(a, d);
        OffsetRgn(d, 3, -2);
        OffsetRgn(d, -3, 2);
        // Moving there and back must restore the region exactly, even though the first move can
        // take parts of it above v 0.
        EXPECT_TRUE(EqualRgn(a, d));
        DisposeRgn(a);
        DisposeRgn(b);
    }
    DisposeRgn(d);
}

TEST_F(RegionTest, OutsetGrowsEveryWay) {
    RgnHandle r = NewRgn();
    SetRectRgn(r, 10, 10, 20, 20);
    // Negative amounts grow the region: h 10 to 20 becomes 7 to 23, and v 10 to 20 becomes 8 to
    // 22.
    InsetRgn(r, -3, -2);
    const Rect want{8, 7, 22, 23};
    EXPECT_TRUE(EqualRect(&(**r).rgnBBox, &want));
    // Ten bytes are the size word and the four words of the box, with no lines after them.
    EXPECT_EQ((**r).rgnSize, 10);                // still a rectangle
    DisposeRgn(r);
}

TEST_F(RegionTest, StoredFormOfAnLShape) {
    // Rows 0-1 span h 0-4, rows 2-3 span h 0-2: lines at 0, 2 and 4.
    RgnHandle a = NewRgn(), b = NewRgn();
    SetRectRgn(a, 0, 0, 4, 2);
    SetRectRgn(b, 0, 2, 2, 4);
    UnionRgn(a, b, a);
    // Each line is a v, the edges where the row differs from the one above, and 0x7FFF; one more
    // 0x7FFF ends the list. At v 2 the edges 2 and 4 switch off the right half, and at v 4 the
    // edges 0 and 2 switch off the rest.
    const int16_t want[] = {0, 0, 4, 0x7FFF, 2, 2, 4, 0x7FFF, 4, 0, 2, 0x7FFF, 0x7FFF};
    ASSERT_EQ((**a).rgnSize, 10 + sizeof want);
    EXPECT_EQ(0, std::memcmp(reinterpret_cast<const char*>(*a) + 10, want, sizeof want));
    DisposeRgn(a);
    DisposeRgn(b);
}

TEST_F(RegionTest, DamagedHandlesAreRefused) {
    struct Case {
        const char* name;
        // The words as they lie in the handle: size in bytes, top, left, bottom, right, then the
        // lines.
        std::vector<int16_t> words;
    };
    const Case cases[] = {
        {"size beyond the handle", {40, 0, 0, 4, 4, 0, 0, 4, 0x7FFF}},
        {"odd number of edges", {20, 0, 0, 4, 4, 0, 1, 0x7FFF, 0x7FFF, 0x7FFF}},
        {"lines out of order", {30, 0, 0, 4, 4, 2, 0, 4, 0x7FFF, 1, 0, 4, 0x7FFF, 0x7FFF, 0}},
        {"no terminator", {18, 0, 0, 4, 4, 0, 0, 4, 0}},
        {"edges not sorted", {24, 0, 0, 4, 4, 0, 4, 0, 0x7FFF, 4, 4, 0, 0x7FFF}},
        {"size below the header", {4, 0, 0, 4, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sized by the words really present, so the first case claims 40 bytes in a handle of 18.
        Handle h = NewHandle(static_cast<Size>(c.words.size() * 2));
        std::memcpy(*h, c.words.data(), c.words.size() * 2);
        auto rgn = reinterpret_cast<RgnHandle>(h);
        EXPECT_TRUE(EmptyRgn(rgn));
        EXPECT_EQ(QDError(), paramErr);
        PaintRgn(rgn);                                   // draws nothing
        EXPECT_EQ(CountInk(Rect{0, 0, 64, 64}), 0);
        DisposeHandle(h);
    }
    EXPECT_TRUE(EmptyRgn(nullptr));
}

TEST_F(RegionTest, OpenRgnCollectsFramesAndLines) {
    RgnHandle r = NewRgn();
    OpenRgn();
    const Rect outer{0, 0, 20, 20}, inner{5, 5, 15, 15};
    FrameRect(&outer);
    FrameRect(&inner);                                   // frames combine by exclusive or
    MoveTo(30, 0);
    LineTo(40, 0);
    LineTo(40, 10);
    LineTo(30, 10);
    LineTo(30, 0);                                       // a closed outline of lines
    CloseRgn(r);
    EXPECT_EQ(CountInk(Rect{0, 0, 64, 64}), 0);          // nothing drawn while open
    // Points are v, then h, so box is at h 35, within the square drawn with lines.
    const Point in{2, 2}, hole{10, 10}, box{5, 35}, outside{15, 45};
    EXPECT_TRUE(PtInRgn(in, r));
    EXPECT_FALSE(PtInRgn(hole, r));
    EXPECT_TRUE(PtInRgn(box, r));
    EXPECT_FALSE(PtInRgn(outside, r));
    // Covers both shapes: the frame reaches down to 20 and the square of lines reaches right to
    // 40.
    const Rect bbox{0, 0, 20, 40};
    EXPECT_TRUE(EqualRect(&(**r).rgnBBox, &bbox));
    DisposeRgn(r);
}

TEST_F(RegionTest, BitMapToRegionTakesTheSetBits) {
    uint8_t bits[4] = {0xF0, 0x0F, 0x80, 0x01};          // rows of 16 bits, 2 rows
    const BitMap bm{reinterpret_cast<Ptr>(bits), 2, Rect{0, 0, 2, 16}};
    RgnHandle r = NewRgn();
    ASSERT_EQ(BitMapToRegion(r, &bm), noErr);
    for (int h = 0; h < 16; ++h) {
        SCOPED_TRACE(h);
        // The high bit of a byte is the leftmost pixel, so the first row sets h 0 to 3 and 12 to
        // 15, and the second only its two ends.
        EXPECT_EQ(PtInRgn(Point{0, static_cast<int16_t>(h)}, r), h < 4 || h >= 12);
        EXPECT_EQ(PtInRgn(Point{1, static_cast<int16_t>(h)}, r), h == 0 || h == 15);
    }
    DisposeRgn(r);
}

TEST_F(RegionTest, TooBigARegionIsRefused) {
    // Random bits change at about every other pixel from row to row: far beyond the
    // 16-bit size of a region.
    std::mt19937 rng(3);
    std::vector<uint8_t> bits(64 * 256);
    for (uint8_t& b : bits) b = static_cast<uint8_t>(rng());
    // 64 bytes a row make 512 pixels. Around 256 changes a row over 256 rows, at 2 bytes each,
    // come to some 131000 bytes.
    const BitMap bm{reinterpret_cast<Ptr>(bits.data()), 64, Rect{0, 0, 256, 512}};
    RgnHandle r = NewRgn();
    // Starts with something in it, so that finding it empty afterwards shows the failed call
    // cleared it.
    SetRectRgn(r, 0, 0, 5, 5);
    BitMapToRegion(r, &bm);
    EXPECT_EQ(QDError(), rgnTooBigErr);
    EXPECT_TRUE(EmptyRgn(r));                       // left valid and empty
    DisposeRgn(r);
}
