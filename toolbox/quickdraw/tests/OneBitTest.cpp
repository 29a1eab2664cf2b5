// Drawing into one-bit bitmaps: shapes, text, XOR and copies, and one-bit sources
// colourised into 32-bit pixels.
#include <vector>

#include "toolbox/quickdraw/tests/QDFixture.h"

namespace {

// A white one-bit bitmap of 32 x 16 pixels with a guard after its rows.
struct OneBit {
    static constexpr int kRowBytes = 4;
    std::vector<uint8_t> bytes = std::vector<uint8_t>(kRowBytes * 16 + 8, 0);
    BitMap bm{};
    explicit OneBit(int left = 0, int top = 0) {
        bm.baseAddr = reinterpret_cast<Ptr>(bytes.data());
        bm.rowBytes = kRowBytes;
        bm.bounds = R(left, top, left + 32, top + 16);
    }
    bool Bit(int h, int v) const {
        const int x = h - bm.bounds.left, y = v - bm.bounds.top;
        return (bytes[static_cast<size_t>(y * kRowBytes + (x >> 3))] >> (7 - (x & 7))) & 1;
    }
    int Count() const {
        int n = 0;
        for (int v = bm.bounds.top; v < bm.bounds.bottom; ++v)
            for (int h = bm.bounds.left; h < bm.bounds.right; ++h) n += Bit(h, v);
        return n;
    }
    std::string Rows(int left, int top, int right, int bottom) const {
        std::string s;
        for (int v = top; v < bottom; ++v) {
            for (int h = left; h < right; ++h) s += Bit(h, v) ? '#' : '.';
            s += '\n';
        }
        return s;
    }
    bool GuardIntact() const {
        for (size_t i = kRowBytes * 16; i < bytes.size(); ++i)
            if (bytes[i] != 0) return false;
        return true;
    }
};

// A port drawing into a one-bit bitmap.
class OneBitPort : public QDTest {
protected:
    void SetUp() override {
        QDTest::SetUp();
        GetPort(&saved_);
        OpenPort(&port_);
        SetPortBits(&bits_.bm);
    }
    void TearDown() override {
        ClosePort(&port_);
        SetPort(saved_);
        QDTest::TearDown();
    }
    GrafPort port_{};
    GrafPtr saved_ = nullptr;
    OneBit bits_;
};

}  // namespace

TEST_F(OneBitPort, ShapesSetTheirBits) {
    struct Case {
        const char* name;
        void (*draw)();
        int count;                                      // bits set within the bitmap
    };
    const Case cases[] = {
        {"paint rect", [] { const Rect r = R(2, 1, 6, 4); PaintRect(&r); }, 12},
        {"frame rect", [] { const Rect r = R(0, 0, 5, 5); FrameRect(&r); }, 16},
        {"line", [] { MoveTo(0, 3); LineTo(9, 3); }, 10},
        {"paint oval", [] { const Rect r = R(0, 0, 8, 8); PaintOval(&r); }, 0},   // checked below by symmetry
        {"fill gray", [] { const Rect r = R(0, 0, 8, 2); FillRect(&r, &qd.gray); }, 8},
        {"beyond the bitmap", [] { const Rect r = R(-10, -10, 100, 100); PaintRect(&r); }, 32 * 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Rect all = R(0, 0, 32, 16);
        EraseRect(&all);
        EXPECT_EQ(bits_.Count(), 0);
        c.draw();
        if (c.count > 0) {
            EXPECT_EQ(bits_.Count(), c.count);
        }
        EXPECT_TRUE(bits_.GuardIntact());
    }
    // The oval: symmetric left-right and top-bottom, corners clear, centre set.
    const Rect all = R(0, 0, 32, 16), oval = R(0, 0, 8, 8);
    EraseRect(&all);
    PaintOval(&oval);
    for (int v = 0; v < 8; ++v)
        for (int h = 0; h < 8; ++h) {
            EXPECT_EQ(bits_.Bit(h, v), bits_.Bit(7 - h, v));
            EXPECT_EQ(bits_.Bit(h, v), bits_.Bit(h, 7 - v));
        }
    EXPECT_FALSE(bits_.Bit(0, 0));
    EXPECT_TRUE(bits_.Bit(4, 4));
}

TEST_F(OneBitPort, XorTwiceRestoresAndInvertFlips) {
    const Rect r = R(1, 1, 9, 5), s = R(5, 3, 13, 9);
    PaintRect(&r);
    const std::string before = bits_.Rows(0, 0, 16, 10);
    PenMode(patXor);
    PaintRect(&s);
    EXPECT_FALSE(bits_.Bit(6, 4));                      // ink over ink turns white
    EXPECT_TRUE(bits_.Bit(10, 7));
    PaintRect(&s);
    EXPECT_EQ(bits_.Rows(0, 0, 16, 10), before);
    InvertRect(&r);
    EXPECT_EQ(bits_.Count(), 0);
}

TEST_F(OneBitPort, ColoursWriteByLightness) {
    struct Case {
        RGBColor fg;
        bool bit;
    };
    const Case cases[] = {
        {{0, 0, 0}, true},
        {{0xFFFF, 0, 0}, true},                         // red is dark
        {{0x2000, 0x2000, 0xFFFF}, true},               // so is blue
        {{0xFFFF, 0xFFFF, 0}, false},                   // yellow is light
        {{0xFFFF, 0xFFFF, 0xFFFF}, false},
    };
    const Rect r = R(0, 0, 4, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fg.red << " " << c.fg.green << " " << c.fg.blue);
        EraseRect(&r);
        RGBForeColor(&c.fg);
        PaintRect(&r);
        EXPECT_EQ(bits_.Bit(1, 1), c.bit);
    }
}

TEST_F(OneBitPort, TextDrawsWithinItsWidth) {
    TextFont(geneva);
    TextSize(12);
    MoveTo(1, 12);
    const unsigned char text[] = "\x02Hi";
    DrawString(text);
    const int w = StringWidth(text);
    EXPECT_GT(bits_.Count(), 5);
    for (int v = 0; v < 16; ++v)
        for (int h = 1 + w + 1; h < 32; ++h) EXPECT_FALSE(bits_.Bit(h, v)) << h << "," << v;
    EXPECT_TRUE(bits_.GuardIntact());
}

TEST_F(OneBitPort, ScrollRectMovesBits) {
    const Rect dot = R(2, 2, 4, 4), all = R(0, 0, 32, 16);
    PaintRect(&dot);
    RgnHandle update = NewRgn();
    ScrollRect(&all, 3, 1, update);
    EXPECT_EQ(bits_.Rows(0, 0, 8, 6), "........\n........\n........\n.....##.\n.....##.\n........\n");
    EXPECT_TRUE(PtInRgn(Point{0, 0}, update));
    DisposeRgn(update);
}

using OneBitCopy = QDTest;

TEST_F(OneBitCopy, CopiesIntoOneBitBitmaps) {
    // 32-bit source: dark colours become 1-bits; the copy scales and keeps to the bitmap.
    RGBColor red{0xFFFF, 0, 0}, yellow{0xFFFF, 0xFFFF, 0};
    const Rect a = R(0, 0, 4, 4), b = R(4, 0, 8, 4);
    RGBForeColor(&red);
    PaintRect(&a);
    RGBForeColor(&yellow);
    PaintRect(&b);
    ForeColor(blackColor);
    OneBit dst(100, 50);                                // local coordinates need not start at 0
    const Rect src = R(0, 0, 8, 4), to = R(100, 50, 116, 58);
    CopyBits(&qd.thePort->portBits, &dst.bm, &src, &to, srcCopy, nullptr);
    EXPECT_EQ(dst.Count(), 8 * 8);
    EXPECT_TRUE(dst.Bit(107, 57));
    EXPECT_FALSE(dst.Bit(108, 50));

    // One-bit to one-bit, overlapping: the copy reads the bits as they were.
    OneBit self;
    self.bytes[0] = 0xF0;                               // bits 0-3 of row 0
    const Rect from = R(0, 0, 8, 1), shifted = R(2, 0, 10, 1);
    CopyBits(&self.bm, &self.bm, &from, &shifted, srcCopy, nullptr);
    EXPECT_EQ(self.Rows(0, 0, 10, 1), "######....\n");

    // CopyMask into one bit: only under the mask.
    OneBit mask, out;
    mask.bytes[0] = 0x0F;
    std::fill(self.bytes.begin(), self.bytes.begin() + 4, 0xFF);
    const Rect row = R(0, 0, 8, 1);
    CopyMask(&self.bm, &mask.bm, &out.bm, &row, &row, &row);
    EXPECT_EQ(out.Rows(0, 0, 8, 1), "....####\n");

    // A rowBytes too short for the bounds is drawn only as far as its bytes go.
    std::vector<uint8_t> narrow(2 * 4 + 4, 0);
    BitMap thin{reinterpret_cast<Ptr>(narrow.data()), 2, R(0, 0, 32, 4)};
    const Rect wide = R(0, 0, 32, 4);
    PaintRect(&a);
    CopyBits(&qd.thePort->portBits, &thin, &wide, &wide, notSrcCopy, nullptr);
    for (size_t i = 8; i < narrow.size(); ++i) EXPECT_EQ(narrow[i], 0) << i;
}

TEST_F(OneBitCopy, OneBitSourcesTakeTheColoursOfThePort) {
    // srcCopy paints 1-bits in the foreground colour and 0-bits in the background colour;
    // srcOr only the 1-bits; srcBic paints the 1-bits in the background colour.
    OneBit src;
    src.bytes[0] = 0xC0;                                // two 1-bits then 0-bits
    const RGBColor red{0xFFFF, 0, 0}, yellow{0xFFFF, 0xFFFF, 0};
    struct Case {
        int16_t mode;
        uint32_t one, zero;                             // results over a green destination
    };
    const Case cases[] = {
        {srcCopy, 0xFF0000, 0xFFFF00},
        {srcOr, 0xFF0000, 0x00FF00},
        {srcBic, 0xFFFF00, 0x00FF00},
        {notSrcCopy, 0xFFFF00, 0xFF0000},
    };
    const Rect area = R(0, 0, 8, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const RGBColor green{0, 0xFFFF, 0};
        RGBForeColor(&green);
        PaintRect(&area);
        RGBForeColor(&red);
        RGBBackColor(&yellow);
        CopyBits(&src.bm, &qd.thePort->portBits, &area, &area, c.mode, nullptr);
        EXPECT_EQ(Px(0, 0), c.one);
        EXPECT_EQ(Px(1, 0), c.one);
        EXPECT_EQ(Px(5, 0), c.zero);
        ForeColor(blackColor);
        BackColor(whiteColor);
    }
}

TEST_F(OneBitCopy, APortOnAShortRowDrawsOnlyWhereItsBytesReach) {
    // Bounds 32 pixels wide, rows of 2 bytes: only 16 pixels per row exist.
    std::vector<uint8_t> bytes(2 * 4 + 4, 0);
    BitMap thin{reinterpret_cast<Ptr>(bytes.data()), 2, R(0, 0, 32, 4)};
    GrafPtr saved = nullptr;
    GetPort(&saved);
    GrafPort port{};
    OpenPort(&port);
    SetPortBits(&thin);
    const Rect all = R(0, 0, 32, 4);
    PaintRect(&all);
    MoveTo(0, 3);
    TextFont(monaco);
    const unsigned char text[] = "\x08WWWWWWWW";
    DrawString(text);
    RgnHandle update = NewRgn();
    ScrollRect(&all, 5, 0, update);
    DisposeRgn(update);
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(bytes[i], i % 2 == 0 ? 0x07 : 0xFF) << i;   // erased where scrolled from
    for (size_t i = 8; i < bytes.size(); ++i) EXPECT_EQ(bytes[i], 0) << i;
    ClosePort(&port);
    SetPort(saved);
}

TEST_F(OneBitCopy, SrcCopyColourisesPixelSourcesToo) {
    // Black source pixels take the foreground colour, white ones the background colour,
    // greys lie between.
    const Rect dot = R(0, 0, 1, 1), grey = R(2, 0, 3, 1);
    PaintRect(&dot);
    const RGBColor mid{0x8080, 0x8080, 0x8080};
    RGBForeColor(&mid);
    PaintRect(&grey);
    const RGBColor red{0xFFFF, 0, 0}, blue{0, 0, 0xFFFF};
    RGBForeColor(&red);
    RGBBackColor(&blue);
    const Rect src = R(0, 0, 3, 1), dst = R(0, 10, 3, 11);
    CopyBits(&qd.thePort->portBits, &qd.thePort->portBits, &src, &dst, srcCopy, nullptr);
    ForeColor(blackColor);
    BackColor(whiteColor);
    EXPECT_EQ(Px(0, 10), 0xFF0000u);
    EXPECT_EQ(Px(1, 10), 0x0000FFu);
    EXPECT_EQ(Px(2, 10), 0x7F0080u);                    // 0x80 of the way from red to blue
}
