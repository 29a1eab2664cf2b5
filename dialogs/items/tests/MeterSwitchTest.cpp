// dialogs/items/tests/MeterSwitchTest.cpp
// The meter's needle for values in and out of range, what a pushed value redraws, and
// the switch's states, bands and commits.
#include <limits>

#include "dialogs/items/CGaugeKorvan.h"
#include "dialogs/items/CSwitchKorvan.h"
#include "dialogs/items/ItemCommit.h"
#include "dialogs/items/tests/ItemFixture.h"
#include "model/blocktypes/RunFlags.h"
#include "dialogs/items/CSliderKorvan.h"
#include "shell/Preferences.h"
#include "shell/Scaling.h"
#include "shell/tips/CCpChore.h"
#include "testsupport/TempPath.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/sound/Sound.h"

namespace {

using itemtest::ItemTest;

// A meter that counts what it draws.
class CountingGauge : public CGaugeKorvan {
public:
    void DrawWin() override {
        ++readouts;
        CGaugeKorvan::DrawWin();
    }
    void DrawThumb(Boolean erase) override {
        ++(erase ? erasures : needles);
        CGaugeKorvan::DrawThumb(erase);
    }
    int readouts = 0, needles = 0, erasures = 0;
};

class MeterTest : public ItemTest {
protected:
    CountingGauge* Make() {
        auto* g = new CountingGauge;
        g->IGaugeKorvan(30, 40, root_, root_);
        return g;
    }
};

TEST_F(MeterTest, NeedlePositionOfAValue) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case { double value, min, max; int16_t position; double shown; };
    const Case cases[] = {
        {0.5, 0, 1, 56, 0.5},       // straight up
        {0.25, 0, 1, 28, 0.25},
        {2, 0, 1, 112, 1},          // stops at the end, and the value itself is clamped
        {-3, 0, 1, 0, 0},
        {150, 100, 200, 56, 150},
        {5, 3, 3, 56, 5},           // an empty range keeps the needle and the value
        {5, 4, 1, 56, 5},           // so does a reversed one
        {0.5, nan, 1, 0, 0.5},      // a NoValue bound gives position 0, never a wild integer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " in " << c.min << " .. " << c.max);
        CountingGauge* g = Make();
        EXPECT_EQ(g->NeedleRange(), 112);
        g->SetDValue(0.5, false);   // from the middle
        EXPECT_EQ(g->needlePos, 56);
        const double three[3] = {c.min, c.max, c.value};
        g->SetPValue(three, true);
        EXPECT_EQ(g->needlePos, c.position);
        EXPECT_DOUBLE_EQ(g->GetDValue(), c.shown);
        g->Dispose();
    }
}

TEST_F(MeterTest, NeedleEndsForPositions) {
    const Rect gauge{0, 0, 38, 86};
    struct Case { int16_t p; Point tip; };
    const Case cases[] = {
        {56, {-17, 43}},    // straight up from the pivot
        {62, {-16, 49}},    // a pixel lower for every 6 positions off the middle
        {50, {-16, 37}},
        {0, {-7, -13}},
        {112, {-7, 99}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "position " << c.p);
        Point pivot{}, tip{};
        NeedleEnds(gauge, c.p, &pivot, &tip);
        EXPECT_EQ(pivot.h, 43);
        EXPECT_EQ(pivot.v, 63);
        EXPECT_EQ(tip.h, c.tip.h);
        EXPECT_EQ(tip.v, c.tip.v);
    }
    gCurrentScale = 50;    // zoomed: shifted right by S(9) and scaled
    Point pivot{}, tip{};
    NeedleEnds(gauge, 56, &pivot, &tip);
    gCurrentScale = 0;
    EXPECT_EQ(pivot.h, 4 + 22);            // the scaled width is 44
    EXPECT_EQ(tip.h, 4 + 5 - 11 + 28);     // still straight up
}

TEST_F(MeterTest, PushedValuesRedrawOnlyWhatChanged) {
    CountingGauge* g = Make();
    g->Prepare();
    g->Draw(nullptr);
    EXPECT_EQ(g->drawnNeedlePos, 0);
    g->readouts = g->needles = g->erasures = 0;

    g->SetDValue(0.5, true);        // the needle moves: erased, readout, drawn
    EXPECT_EQ(g->erasures, 1);
    EXPECT_EQ(g->readouts, 1);
    EXPECT_EQ(g->needles, 1);
    EXPECT_EQ(g->drawnNeedlePos, 56);

    g->SetDValue(0.5, true);        // the same value: nothing
    EXPECT_EQ(g->readouts, 1);
    EXPECT_EQ(g->needles, 1);

    g->SetDValue(0.501, true);      // the same position: the readout alone
    EXPECT_EQ(g->readouts, 2);
    EXPECT_EQ(g->needles, 1);
    EXPECT_EQ(g->erasures, 1);

    // XOR erasing leaves the dial as it was before the needle was drawn.
    g->Prepare();
    g->DrawThumb(true);
    EXPECT_EQ(g->drawnNeedlePos, -1);
    g->DrawThumb(true);             // none drawn: erasing does not draw one
    EXPECT_EQ(g->drawnNeedlePos, -1);
}

class SwitchTest : public ItemTest {
protected:
    CSwitchKorvan* Bound() {
        auto* s = new CSwitchKorvan;
        s->ISwitchKorvan(30, 40, root_, root_);
        s->itsBlock = block_;
        s->dataOffset = 48;
        s->itemMessage = 44;
        s->dmItem1 = 5;
        return s;
    }
};

TEST_F(SwitchTest, ClicksOnEachSideStoreTheStateAndSendTheMessage) {
    CSwitchKorvan* s = Bound();
    const int32_t beeps = SysBeepCount();
    struct Case { int16_t h; uint8_t on; int beeps; };
    const Case cases[] = {
        {30, 1, 1},    // right half of an off switch: on, with a beep
        {30, 1, 0},    // again: the message again, no beep
        {3, 0, 1},     // left half: off
        {14, 0, 0},
        {21, 1, 1},    // the first pixel of the right band
    };
    int32_t before = beeps;
    size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "click at " << c.h);
        s->DoClick(Point{10, c.h}, 0, 0);
        EXPECT_EQ(s->GetValue(), c.on);
        EXPECT_EQ(Word(48), c.on);
        EXPECT_EQ(SysBeepCount() - before, c.beeps);
        before = SysBeepCount();
        EXPECT_EQ(block_->messages.size(), ++sent);
        EXPECT_EQ(block_->messages.back(), 44);
    }
}

TEST_F(SwitchTest, TheMiddleBandBelongsToTheCanvasOutsideARun) {
    CSwitchKorvan* s = Bound();
    for (int16_t h : {15, 17, 20}) {
        SCOPED_TRACE(testing::Message() << "click at " << h);
        s->DoClick(Point{10, h}, 0, 0);
        EXPECT_TRUE(block_->messages.empty());
    }
    EXPECT_EQ(root_->clicks, 3);
    EXPECT_EQ(root_->lastHit.h, 30 + 20);   // in the canvas's coordinates

    gSimulation = true;                      // during a run the whole switch is live
    s->DoClick(Point{10, 18}, 0, 0);
    gSimulation = false;
    EXPECT_EQ(s->GetValue(), 1);
    EXPECT_EQ(block_->messages, (std::vector<int16_t>{44}));
    EXPECT_EQ(block_->resumes, 1);
}

TEST_F(SwitchTest, AnAbortIsAnsweredAndAnUnboundSwitchIgnoresClicks) {
    CSwitchKorvan* s = Bound();
    block_->abortOn = 44;
    s->DoClick(Point{10, 30}, 0, 0);
    EXPECT_EQ(block_->messages, (std::vector<int16_t>{44, kAbortDialogMessage}));

    auto* loose = new CSwitchKorvan;
    loose->ISwitchKorvan(100, 40, root_, root_);
    loose->DoClick(Point{10, 30}, 0, 0);
    EXPECT_EQ(loose->GetValue(), 0);

    auto* plain = new CSwitchPane;     // the plain control flips without a block
    plain->ISwitchPane(root_, root_, Point{40, 200});
    plain->DoClick(Point{10, 30}, 0, 0);
    EXPECT_EQ(plain->GetValue(), 1);
    plain->SetValue(0x0100);            // the low byte counts
    EXPECT_EQ(plain->GetValue(), 0);
}

}  // namespace

namespace {

// Each instrument names itself in a tip (the slider, the switch, the meter), but not
// while tool tips are turned off.
class InstrumentTips : public ItemTest {
protected:
    void SetUp() override {
        ItemTest::SetUp();
        SetPreferencesFolder(config_.Path());
        initializePreferences();
        chore_ = new CCpChore;
        chore_->ICpChore();
        gCpChore = chore_;
    }
    void TearDown() override {
        chore_->Dispose();   // forgets itself
        DisposePreferences();
        ItemTest::TearDown();
    }
    // The mouse put at the item's middle, then the two cursor adjustments that ask.
    std::string TipOf(CPane* item) {
        const LongPt mid = {(item->frame.top + item->frame.bottom) / 2, (item->frame.left + item->frame.right) / 2};
        Point wind;
        item->Prepare();
        item->FrameToWind(&mid, &wind);
        Point global = wind;
        LocalToGlobal(&global);
        host::Headless().PostMouseMove(global.h, global.v);
        Point ignored;
        GetMouse(&ignored);
        RgnHandle rgn = NewRgn();
        item->AdjustCursor(wind, rgn);
        item->AdjustCursor(wind, rgn);
        DisposeRgn(rgn);
        if (!chore_->wanted) return "(none)";
        return std::string(reinterpret_cast<const char*>(chore_->captionText + 1), chore_->captionText[0]);
    }

    testsupport::TempFolder config_{"itemtips"};
    CCpChore* chore_ = nullptr;
};

TEST_F(InstrumentTips, EachKindNamesItself) {
    auto* slider = new CSliderKorvan;
    slider->ISliderKorvan(20, 30, root_, root_);
    auto* sw = new CSwitchKorvan;
    sw->ISwitchKorvan(200, 40, root_, root_);
    auto* meter = new CGaugeKorvan;
    meter->IGaugeKorvan(300, 40, root_, root_);
    EXPECT_EQ(TipOf(slider), "Slider");
    EXPECT_EQ(TipOf(sw), "Switch");
    EXPECT_EQ(TipOf(meter), "Meter");
    EXPECT_EQ(chore_->strListID, 200);

    ChangePreference(21, 1);
    chore_->CancelCaption();
    EXPECT_EQ(TipOf(slider), "(none)");
}

}  // namespace
