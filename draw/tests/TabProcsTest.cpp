// draw/tests/TabProcsTest.cpp
// Text of a text-edit record drawn and measured with its tabs: a tab moves the pen to the
// next stop and clears the gap; measuring a growing prefix step by step gives the widths
// of measuring each prefix afresh.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw/CustomProcs.h"
#include "draw/TabProcs.h"
#include "framework/text/TabText.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/textedit/TextEdit.h"

namespace {

class TabText : public testing::Test {
protected:
    void SetUp() override {
        static bool started = false;
        if (!started) {
            InitGraf(&qd.thePort);
            started = true;
        }
        GetGWorld(&savedPort_, &savedDevice_);
        const Rect bounds = {0, 0, 60, 200};
        ASSERT_EQ(NewGWorld(&world_, 32, &bounds, nullptr, nullptr, 0), noErr);
        SetGWorld(world_, nullptr);
        InitTabProcs();
        SetTabProcs(&procs_);
        world_->grafProcs = &procs_;
        TextFont(1);
        TextSize(12);
        const Rect dest = {0, 9, 60, 200};   // tab stops count from 10
        te_ = TENew(&dest, &dest);
        gCurTE = te_;
        tabWidth = 32;
        gTabTEAscent = 10;
        gTabTEHeight = 14;
    }
    void TearDown() override {
        gCurTE = nullptr;
        tabWidth = 0;
        TEDispose(te_);
        world_->grafProcs = nullptr;
        SetGWorld(savedPort_, savedDevice_);
        DisposeGWorld(world_);
    }
    bool Black(int16_t h, int16_t v) {
        RGBColor c;
        GetCPixel(h, v, &c);
        return c.red == 0 && c.green == 0 && c.blue == 0;
    }

    GWorldPtr world_ = nullptr;
    CGrafPtr savedPort_ = nullptr;
    GDHandle savedDevice_ = nullptr;
    QDProcs procs_{};
    TEHandle te_ = nullptr;
};

TEST_F(TabText, ATabMovesToTheNextStopAndClearsTheGap) {
    struct Case { int16_t penFromOrigin; int16_t stop; };
    const Case cases[] = {{40, 64}, {64, 96}, {0, 32}};   // right at a stop: on to the next
    for (const Case& c : cases) {
        SCOPED_TRACE(c.penFromOrigin);
        const Rect all = {0, 0, 60, 200};
        PaintRect(&all);   // black everywhere: what the tab clears turns white
        MoveTo(static_cast<int16_t>(10 + c.penFromOrigin), 30);
        DrawText("\t", 0, 1);
        Point pen;
        GetPen(&pen);
        EXPECT_EQ(pen.h, 10 + c.stop);
        EXPECT_EQ(pen.v, 30);
        EXPECT_FALSE(Black(static_cast<int16_t>(10 + c.penFromOrigin), 25)) << "the gap is cleared";
        EXPECT_FALSE(Black(static_cast<int16_t>(10 + c.stop - 1), 33));
        EXPECT_TRUE(Black(static_cast<int16_t>(10 + c.stop), 25)) << "up to the stop only";
        EXPECT_TRUE(Black(static_cast<int16_t>(10 + c.penFromOrigin), 34)) << "the line's height only";
    }
}

TEST_F(TabText, MeasuringAGrowingPrefixMatchesMeasuringAfresh) {
    const char text[] = "ab\tcd\tefghij";
    const int16_t n = static_cast<int16_t>(sizeof text - 1);
    std::vector<int16_t> stepwise;
    for (int16_t i = 1; i <= n; ++i) stepwise.push_back(TextWidth(text, 0, i));
    for (int16_t i = 1; i <= n; ++i) {
        SCOPED_TRACE(i);
        std::string copy(text, static_cast<size_t>(i));   // another address: no cache
        EXPECT_EQ(TextWidth(copy.data(), 0, i), stepwise[static_cast<size_t>(i - 1)]);
    }
    EXPECT_EQ(stepwise[2], 32) << "a tab measures up to the stop";
    EXPECT_EQ(stepwise[5], 64);
    // Without a record being drawn, tabs are plain characters again.
    gCurTE = nullptr;
    EXPECT_NE(TextWidth(text, 0, 3), 32);
}

TEST_F(TabText, TransparentTextErasesNothingButStillPaints) {
    const Rect all = {0, 0, 60, 200};
    PaintRect(&all);
    const Rect r = {10, 10, 20, 20};
    gTransparentTE = te_;
    EraseRect(&r);
    EXPECT_TRUE(Black(15, 15));
    ForeColor(redColor);
    PaintRect(&r);
    RGBColor c;
    GetCPixel(15, 15, &c);
    EXPECT_GT(c.red, c.green) << "painting still paints";
    gTransparentTE = nullptr;
    ForeColor(blackColor);
}

}  // namespace
