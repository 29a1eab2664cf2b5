// The fast text view: the line table through insertion and deletion, its limits, tab
// stops, measuring long lines, and comments of block source drawn in their colour.
#include <string>

#include "framework/fastedit/BFastText.h"
#include "FastEditTestSupport.h"
#include "testsupport/Failures.h"
#include "toolbox/memory/Arena.h"

namespace {

using namespace fastedittest;

class FastText : public EditorWindow {
protected:
    BFastText* NewText(int16_t w = 300, int16_t h = 200) {
        auto* t = new BFastText;
        t->IFastText(root, root, w, h, 10, 10, sizFIXEDLEFT, sizFIXEDTOP, 0);
        return t;
    }
    static std::vector<int32_t> Starts(BFastText* t) {
        std::vector<int32_t> s;
        for (int32_t i = 0; i < t->numLines; ++i) s.push_back(t->LineStart(i));
        return s;
    }
};

TEST_F(FastText, InsertingKeepsTheLineTableAndMovesTheInsertionPoint) {
    BFastText* t = NewText();
    EXPECT_EQ(t->numLines, 0);
    EXPECT_EQ(t->FindLine(5), 0);   // an empty view
    Insert(t, "a\rb");
    EXPECT_EQ(Starts(t), (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(t->textLength, 3);
    EXPECT_EQ(t->selStart, 3);
    EXPECT_EQ(t->selEnd, 3);

    t->SetSelect(1, 1);   // in the middle: later starts move up
    Insert(t, "xy\r\rz");
    EXPECT_EQ(TextOf(t), "axy\r\rz\rb");
    EXPECT_EQ(Starts(t), (std::vector<int32_t>{0, 4, 5, 7}));
    EXPECT_EQ(t->selStart, 6);

    t->SelectEnd();
    Insert(t, "\r");   // a text ending in a carriage return has an empty last line
    EXPECT_EQ(t->numLines, 5);
    EXPECT_EQ(t->LineStart(4), t->textLength);
    EXPECT_EQ(t->FindLine(t->textLength), 4);

    struct Case { int32_t offset; int16_t line; };
    for (const Case c : {Case{0, 0}, Case{3, 0}, Case{4, 1}, Case{5, 2}, Case{6, 2}, Case{7, 3}, Case{9, 4}})
        EXPECT_EQ(t->FindLine(c.offset), c.line) << c.offset;
}

TEST_F(FastText, DeletingJoinsLinesAndNeverLeavesNone) {
    BFastText* t = NewText();
    Insert(t, "one\rtwo\rthree");
    t->SelectSilent(2, 9);   // "e\rtwo\rt"
    t->FastTextDelete(true);
    EXPECT_EQ(TextOf(t), "onhree");
    EXPECT_EQ(Starts(t), (std::vector<int32_t>{0}));
    EXPECT_EQ(t->selStart, 2);
    t->SelectAllSilent();
    t->FastTextDelete(true);
    EXPECT_EQ(t->textLength, 0);
    EXPECT_EQ(t->numLines, 1);
    for (auto [s, e] : {std::pair{-1, 2}, std::pair{3, 3}, std::pair{0, 99}}) {   // outside the text: ignored
        Insert(t, "abc");
        t->SelectSilent(s, e);
        t->FastTextDelete(false);
        EXPECT_EQ(t->textLength, 3);
        t->SelectAllSilent();
        t->FastTextDelete(false);
    }
}

TEST_F(FastText, TakesAtMost32766LinesAndFailsTheNextWithoutChange) {
    BFastText* t = NewText();
    const std::string lines(32765, '\r');   // 32766 lines
    EXPECT_EQ(t->InsertTextPtr(const_cast<char*>(lines.data()), static_cast<int32_t>(lines.size()), false), noErr);
    EXPECT_EQ(t->numLines, 32766);
    const int32_t length = t->textLength;
    EXPECT_EQ(t->InsertTextPtr(const_cast<char*>("\r"), 1, false), memFullErr);
    EXPECT_EQ(t->numLines, 32766);
    EXPECT_EQ(t->textLength, length);
    EXPECT_EQ(t->selStart, length);
    EXPECT_EQ(t->InsertTextPtr(const_cast<char*>("no new line"), 11, false), noErr);   // bytes still fit
}

// Lowers the heap budget to what is in use plus `spare` bytes while it lives.
class TightMemory {
public:
    explicit TightMemory(size_t spare) : saved_(arena::Budget()) { arena::SetBudget(arena::BytesInUse() + spare); }
    ~TightMemory() { arena::SetBudget(saved_); }

private:
    size_t saved_;
};

TEST_F(FastText, WithoutMemoryForItsBuffersTheViewRaisesMemFull) {
    auto* t = new BFastText;
    const int16_t error = testsupport::FailureOf([&] {
        TightMemory tight(200);
        t->IFastText(root, root, 300, 200, 10, 10, sizFIXEDLEFT, sizFIXEDTOP, 0);
    });
    EXPECT_EQ(error, memFullErr);   // and the half-made view is gone, not handed back as made
}

TEST_F(FastText, AnInsertionThatCannotGrowTheBufferChangesNothing) {
    BFastText* t = NewText();
    Insert(t, "keep\rthis");
    const std::string big(200000, 'x');
    {
        TightMemory tight(10000);
        EXPECT_EQ(t->InsertTextPtr(const_cast<char*>(big.data()), static_cast<int32_t>(big.size()), true),
                  memFullErr);
    }
    EXPECT_EQ(TextOf(t), "keep\rthis");
    EXPECT_EQ(t->numLines, 2);
    EXPECT_EQ(t->selStart, 9);
}

TEST_F(FastText, GetTextHandleTrimsTheBufferAndTheNextInsertionGrowsIt) {
    BFastText* t = NewText();
    Insert(t, "abc");
    Handle h = t->GetTextHandle();
    EXPECT_EQ(GetHandleSize(h), 3);
    EXPECT_EQ(t->textBufSize, 3);
    Insert(t, "d");
    EXPECT_GT(t->textBufSize, t->textLength);
    EXPECT_EQ(TextOf(t), "abcd");
}

TEST_F(FastText, TabsAdvanceToTheNextStop) {
    BFastText* t = NewText();
    t->tabPixels = 24;
    struct Case { std::string before; int32_t width; };
    const int16_t x = CharWidthOf(t, 'x');
    const Case cases[] = {
        {"", 24},                               // from 0 a whole tab
        {std::string(1, 'x'), 24},              // inside the first stop
        {std::string(24 / x, 'x'), 48},         // at a stop: a whole tab more
    };
    for (const Case& c : cases) {
        const std::string s = c.before + "\t";
        EXPECT_EQ(t->MeasureTextPtr(reinterpret_cast<const unsigned char*>(s.data()), static_cast<int32_t>(s.size())),
                  c.width)
            << c.before.size();
    }
}

TEST_F(FastText, LinesLongerThan32KMeasureAndDraw) {
    BFastText* t = NewText();
    const std::string line(40000, 'm');
    const int16_t m = CharWidthOf(t, 'm');
    EXPECT_EQ(t->MeasureTextPtr(reinterpret_cast<const unsigned char*>(line.data()), 40000), 40000 * m);
    Insert(t, line + "\rnext");
    Redraw(t);
    EXPECT_TRUE(InkIn(t, 0, 0, 290, t->LineHeight()));   // the first line shows
}

TEST_F(FastText, ALineThatGetsShorterLeavesNoOldText) {
    BFastText* t = NewText();
    Insert(t, "WWWWWWWW\rnext");
    t->SelectSilent(1, 8);
    t->FastTextDelete(false);
    const int16_t w = CharWidthOf(t, 'W');
    EXPECT_TRUE(InkIn(t, 0, 0, w, t->LineHeight()));
    EXPECT_FALSE(InkIn(t, w + 1, 0, 9 * w, t->LineHeight()));
}

// An area uncovered wholly below the last line (a closed window's place) is painted in
// the view's own background, not left as the window's erase left it.
TEST_F(FastText, AnAreaBelowTheLastLineIsErased) {
    BFastText* t = NewText();
    Insert(t, "one\rtwo");
    const int16_t lh = t->LineHeight();
    CView::ForceNextPrepare();
    t->Prepare();
    Rect below{static_cast<int16_t>(4 * lh), 0, static_cast<int16_t>(6 * lh), 200};
    PaintRect(&below);   // what a window's own erase or a dialog left there
    ASSERT_TRUE(InkIn(t, 0, 4 * lh, 200, 6 * lh));
    t->Draw(&below);
    EXPECT_FALSE(InkIn(t, 0, 4 * lh, 200, 6 * lh));
}

TEST_F(FastText, CommentsOfBlockSourceAreRed) {
    BFastText* t = NewText();
    Insert(t, "x = 1; // remark\ry = 2; ** note\rz = 3;");
    Redraw(t);
    EXPECT_FALSE(ColourIn(t, 0, 0, 290, 3 * t->LineHeight(), kRed));   // all black without block source
    t->ShowVorlCode(true);
    Redraw(t);
    const int16_t x = CharWidthOf(t, 'x');
    const int16_t lh = t->LineHeight();
    // "x = 1; " is 7 characters: black; from the slashes on: red.
    EXPECT_TRUE(ColourIn(t, 0, 0, 7 * x, lh, kBlack));
    EXPECT_FALSE(ColourIn(t, 0, 0, 7 * x, lh, kRed));
    EXPECT_TRUE(ColourIn(t, 7 * x, 0, 17 * x, lh, kRed));
    EXPECT_FALSE(ColourIn(t, 7 * x, 0, 17 * x, lh, kBlack));
    EXPECT_TRUE(ColourIn(t, 7 * x, lh, 15 * x, 2 * lh, kRed));   // two asterisks too
    EXPECT_FALSE(ColourIn(t, 0, 2 * lh, 290, 3 * lh, kRed));     // a line without a comment
}

TEST_F(FastText, FontSizeZeroMeansTwelveAndLinesFollowTheFont) {
    BFastText* t = NewText();
    EXPECT_EQ(t->Environs()->textSize, 10);
    const int16_t small = t->LineHeight();
    t->SetFontSize(0);
    EXPECT_EQ(t->Environs()->textSize, 12);
    EXPECT_GT(t->LineHeight(), small);
    EXPECT_EQ((t->frame.bottom - t->frame.top) % t->LineHeight(), 0);   // whole lines
}

TEST_F(FastText, HorizontalBoundsFollowTheLineWidth) {
    BFastText* t = NewText(300, 200);
    EXPECT_EQ(t->bounds.right, 300 / t->horizScale + 1);
    t->lineWidth = 2000;
    t->AdjustBounds();
    EXPECT_EQ(t->bounds.right, 2000 / t->horizScale + 1);
}

}  // namespace
