// Text: the font table, widths, faces, and what is drawn against what is measured.
#include <cstring>

#include "toolbox/quickdraw/tests/QDFixture.h"
#include "testsupport/PascalStrings.h"

namespace {
// A length-prefixed copy of a C string.
using P = testsupport::PName;
}  // namespace

class TextTest : public QDTest {
protected:
    void SetUp() override { Open(400, 80); }
};

TEST_F(TextTest, FontTable) {
    struct Case {
        const char* name;
        int16_t number;
    };
    const Case cases[] = {{"Chicago", 0}, {"Geneva", 3}, {"monaco", 4}, {"Times", 20},
                          {"Helvetica", 21}, {"COURIER", 22}, {"New York", 2}, {"Nothing Such", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int16_t n = -1;
        GetFNum(P(c.name).s, &n);
        EXPECT_EQ(n, c.number);
    }
    Str255 name;
    GetFontName(applFont, name);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "Geneva");
    GetFontName(courier, name);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "Courier");
    GetFontName(999, name);
    EXPECT_EQ(name[0], 0);
    EXPECT_TRUE(RealFont(monaco, 9));
    EXPECT_FALSE(RealFont(999, 9));
}

TEST_F(TextTest, WidthsAreStableAndAddUp) {
    TextFont(geneva);
    TextSize(12);
    TextFace(normal);
    const P hello("Hello, world");
    // DejaVu Sans at 12 pixels, hinted advances: a change here moves every text layout.
    EXPECT_EQ(StringWidth(hello.s), 72);
    int sum = 0;
    for (int i = 1; i <= hello.s[0]; ++i) sum += CharWidth(hello.s[i]);
    EXPECT_EQ(sum, StringWidth(hello.s));
    EXPECT_EQ(TextWidth(hello.s + 1, 7, 5), StringWidth(P("world").s));
    // Monospaced fonts give every character the same width.
    TextFont(monaco);
    EXPECT_EQ(CharWidth('i'), CharWidth('W'));
    EXPECT_EQ(StringWidth(P("iiii").s), 4 * CharWidth('m'));
    // Faces.
    TextFont(geneva);
    const int16_t plain = StringWidth(hello.s);
    TextFace(extend);
    EXPECT_EQ(StringWidth(hello.s), plain + 12);
    TextFace(condense);
    EXPECT_EQ(StringWidth(hello.s), plain - 12);
    TextFace(bold);
    EXPECT_GT(StringWidth(hello.s), plain);
    TextFace(normal);
    SpaceExtra(2 << 16);
    EXPECT_EQ(StringWidth(hello.s), plain + 2);
    SpaceExtra(0);
    // Control characters take no room; Mac Roman letters have their glyphs.
    EXPECT_EQ(CharWidth('\t'), 0);
    EXPECT_GT(CharWidth(0x8E), 0);                   // e acute
    FontInfo info;
    GetFontInfo(&info);
    EXPECT_GT(info.ascent, 8);
    EXPECT_GT(info.descent, 1);
    EXPECT_LE(info.ascent + info.descent, 16);
    EXPECT_GE(info.widMax, CharWidth('W'));
}

TEST_F(TextTest, DrawnTextFitsTheMeasuredWidth) {
    struct Case {
        int16_t font;
        int16_t size;
        Style face;
    };
    const Case cases[] = {{geneva, 12, normal}, {systemFont, 12, normal}, {times, 18, normal},
                          {monaco, 9, normal},  {geneva, 12, bold},      {courier, 10, underline},
                          {geneva, 14, outline}};
    const P text("Time 12:45 \x8E\x8A");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "font " << c.font << " size " << c.size << " face " << int{c.face});
        const Rect all = R(0, 0, 400, 80);
        EraseRect(&all);
        TextFont(c.font);
        TextSize(c.size);
        TextFace(c.face);
        FontInfo fi;
        GetFontInfo(&fi);
        const int16_t width = StringWidth(text.s);
        MoveTo(20, 40);
        DrawString(text.s);
        Point pen;
        GetPen(&pen);
        EXPECT_EQ(pen.h, 20 + width);
        EXPECT_EQ(pen.v, 40);
        const int ink = CountInk(all);
        EXPECT_GT(ink, 20);
        // Everything lies within the measured width (one pixel of overhang allowed for
        // italic-like faces) and between ascent and descent.
        EXPECT_EQ(CountInk(R(19 + width + 1 + ((c.face & outline) ? 1 : 0), 0, 400, 80)), 0);
        EXPECT_EQ(CountInk(R(0, 0, 19, 80)), 0);
        EXPECT_EQ(CountInk(R(0, 0, 400, 40 - fi.ascent - 1)), 0);
        EXPECT_EQ(CountInk(R(0, 40 + fi.descent + 1, 400, 80)), 0);
    }
    TextFace(normal);
}

// Text cut by the clip region draws exactly the ink of its visible part, and extras too
// large for the coordinate range hold at its end instead of wrapping round.
TEST_F(TextTest, ClippedTextAndWildExtras) {
    const Rect all = R(0, 0, 400, 80);
    const P text("Wide text, clipped");
    TextFont(geneva);
    TextSize(24);
    EraseRect(&all);
    MoveTo(20, 40);
    DrawString(text.s);
    const Rect visible = R(60, 30, 400, 80);
    const int expected = CountInk(visible);
    ASSERT_GT(expected, 20);
    EraseRect(&all);
    RgnHandle clip = NewRgn();
    RectRgn(clip, &visible);
    SetClip(clip);
    MoveTo(20, 40);
    DrawString(text.s);
    EXPECT_EQ(CountInk(all), expected);
    ClipRect(&all);
    DisposeRgn(clip);

    SpaceExtra(0x7FFF0000);
    const P spaces("  a  ");
    EXPECT_EQ(StringWidth(spaces.s), 32767);
    SpaceExtra(0);
    TextSize(12);
}

TEST_F(TextTest, TextModes) {
    TextFont(geneva);
    TextSize(12);
    const Rect all = R(0, 0, 400, 80);
    PaintRect(&all);                                 // black ground
    TextMode(srcBic);
    MoveTo(10, 30);
    DrawString(P("Mode").s);
    const int cleared = CountInk(all);
    EXPECT_LT(cleared, 400 * 80);                    // glyph pixels became white
    EraseRect(&all);
    TextMode(srcCopy);
    BackColor(blueColor);
    MoveTo(10, 30);
    DrawString(P("Mode").s);
    FontInfo fi;
    GetFontInfo(&fi);
    EXPECT_EQ(Px(11, 30 - fi.ascent), 0x0000D4u);    // the text's cell takes the background colour
    EXPECT_EQ(Px(11, 30 - fi.ascent - 1), kWhite);
    BackColor(whiteColor);
    EraseRect(&all);
    TextMode(srcXor);
    MoveTo(10, 30);
    DrawString(P("Mode").s);
    EXPECT_GT(CountInk(all), 0);
    MoveTo(10, 30);
    DrawString(P("Mode").s);
    EXPECT_EQ(CountInk(all), 0);
    TextMode(srcOr);
}

TEST(FontFamilies, ListsEveryFamilyOnceInAlphabeticalOrder) {
    const int16_t count = CountFontFamilies();
    ASSERT_EQ(count, 16);                                // the seventeen numbers less the application font's alias
    std::string previous;
    bool sawGeneva = false;
    for (int16_t i = 1; i <= count; ++i) {
        Str255 name{};
        int16_t number = -1;
        GetIndFontFamily(i, name, &number);
        const std::string n(reinterpret_cast<const char*>(name + 1), name[0]);
        SCOPED_TRACE(n);
        ASSERT_FALSE(n.empty());
        EXPECT_LT(previous, n);                          // the table's names all start with a capital
        previous = n;
        int16_t back = -1;
        GetFNum(name, &back);
        EXPECT_EQ(back, number);                         // the number the name stands for
        if (n == "Geneva") {
            sawGeneva = true;
            EXPECT_EQ(number, geneva);
        }
    }
    EXPECT_TRUE(sawGeneva);
    Str255 name{};
    name[0] = 5;
    int16_t number = -1;
    GetIndFontFamily(0, name, &number);
    EXPECT_EQ(name[0], 0);
    EXPECT_EQ(number, 0);
    GetIndFontFamily(count + 1, name, &number);
    EXPECT_EQ(name[0], 0);
}
