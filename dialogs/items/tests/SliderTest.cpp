// dialogs/items/tests/SliderTest.cpp
// The slider: its parts at 100 %, the thumb for values in and out of range, dragging,
// the arrow and track steps, range editing, and the bound item's commit.
#include <cmath>
#include <limits>

#include "dialogs/items/CSliderKorvan.h"
#include "dialogs/items/CThumbTask.h"
#include "dialogs/items/tests/ItemFixture.h"
#include "framework/text/CEditMax.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/BlockDialogView.h"
#include "model/blocktypes/RunFlags.h"
#include "toolbox/events/EventSources.h"

namespace {

using itemtest::ItemTest;

bool Same(const Rect& a, const Rect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

class SliderTest : public ItemTest {
protected:
    CSliderKorvan* Make(int16_t h = 20, int16_t v = 30) {
        auto* s = new CSliderKorvan;
        s->ISliderKorvan(h, v, root_, root_);
        return s;
    }
    CSliderKorvan* Bound() {
        CSliderKorvan* s = Make();
        s->itsBlock = block_;
        s->dataOffset = 0;
        s->itemMessage = 40;
        s->dmItem1 = 3;
        const double three[3] = {0.0, 10.0, 5.0};
        s->SetPValue(three, false);
        return s;
    }
};

TEST_F(SliderTest, PartsOfTheFrameAt100Percent) {
    CSliderKorvan* s = Make();
    s->SetDValue(0.5, false);   // the thumb at 50 .. 65
    s->SetThumbRect();
    EXPECT_TRUE(Same(s->trackRect, Rect{8, 43, 108, 57}));
    EXPECT_TRUE(Same(s->upRect, Rect{0, 43, 10, 57}));
    EXPECT_TRUE(Same(s->downRect, Rect{105, 43, 115, 57}));
    EXPECT_TRUE(Same(s->maxRect, Rect{5, 2, 15, 44}));
    EXPECT_TRUE(Same(s->minRect, Rect{100, 2, 110, 44}));
    EXPECT_EQ(s->trackRect.bottom - s->trackRect.top, 100);   // one pixel per position

    struct Case { int16_t v, h; int16_t part; };
    const Case cases[] = {
        {55, 30, kSliderThumb},
        {64, 50, kSliderThumb},
        {65, 50, kSliderTrackBelow},
        {49, 50, kSliderTrackAbove},
        {5, 50, kSliderUp},
        {110, 50, kSliderDown},
        {10, 10, kSliderMaxLabel},
        {105, 10, kSliderMinLabel},
        {111, 2, kSliderNoPart},
        {60, 5, kSliderNoPart},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "point v " << c.v << " h " << c.h);
        EXPECT_EQ(s->whereHit(Point{c.v, c.h}), c.part);
    }
    s->SetDValue(0.0, false);   // at the bottom the thumb covers the down box: it is hit first
    s->SetThumbRect();
    EXPECT_EQ(s->whereHit(Point{110, 50}), kSliderThumb);
}

TEST_F(SliderTest, ThumbPositionOfAValue) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case { double value, min, max; int32_t position; int16_t thumbBottom; };
    const Case cases[] = {
        {0.5, 0, 1, 50, 7 + 108 - 50},      // 50 pixels above the track's bottom
        {0, 0, 1, 0, 115},
        {1, 0, 1, 100, 15},
        {0.333, 0, 1, 33, 82},              // truncated
        {-0.005, 0, 1, 0, 115},             // toward zero
        {2, 0, 1, 200, -85},                // outside the range: outside the track, not clamped
        {-1, 0, 1, -100, 215},
        {7, 7, 7, 0, 115},                  // an empty range sits at the bottom
        {nan, 0, 1, 0, 115},
        {1e300, 0, 1, 10000, 7 + 108 - 10000},   // limited before it becomes an integer
        {-1e300, 0, 1, -10000, static_cast<int16_t>(7 + 108 + 10000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " in " << c.min << " .. " << c.max);
        CSliderKorvan* s = Make();
        s->dMin = c.min;
        s->dMax = c.max;
        s->SetDValue(c.value, true);
        EXPECT_EQ(s->thumbPos, c.position);
        s->SetThumbRect();
        EXPECT_EQ(s->thumbRect.bottom, c.thumbBottom);
        EXPECT_EQ(s->thumbRect.bottom - s->thumbRect.top, 15);
        EXPECT_EQ(s->thumbRect.right, 56);
        EXPECT_EQ(s->thumbRect.left, 14);
        s->Dispose();
    }
}

TEST_F(SliderTest, DraggingTracksTheMouseWithinTheTrack) {
    CSliderKorvan* s = Make();
    const double range[3] = {10.0, 20.0, 10.0};
    s->SetPValue(range, false);
    auto* task = new CThumbTask;
    task->IThumbTask(kThumbUndoName, s->thumbPos, s, s->trackRect.top, s->trackRect.bottom);
    // Mouse vertical position -> thumb position and value.
    struct Case { int32_t mouse; int32_t position; double value; };
    const Case cases[] = {
        {58, 50, 15.0},
        {8, 100, 20.0},      // the track's top
        {-40, 100, 20.0},    // above it: pinned
        {108, 0, 10.0},      // the track's bottom
        {300, 0, 10.0},      // below it: at the minimum
        {98, 10, 11.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mouse at " << c.mouse);
        LongPt at{c.mouse, 40}, prev{0, 0}, start{0, 0};
        task->KeepTracking(&at, &prev, &start);
        EXPECT_EQ(s->thumbPos, c.position);
        EXPECT_DOUBLE_EQ(s->GetDValue(), c.value);
    }
    // Undo puts the thumb back where the drag began, and redo moves it again.
    task->Undo();
    EXPECT_EQ(s->thumbPos, 0);
    EXPECT_DOUBLE_EQ(s->GetDValue(), 10.0);
    task->Undo();
    EXPECT_EQ(s->thumbPos, 10);
    task->Dispose();
}

TEST_F(SliderTest, HeldArrowAcceleratesAndTrackStepsByTen) {
    CSliderKorvan* s = Make();
    events::UseFakeClock(1000);
    s->lastTrackTime = 0;
    s->arrowStep = 0;
    s->lastArrowTime = 1000;
    std::vector<int32_t> positions;
    for (int i = 0; i < 6; ++i) {
        s->AutoTrack(kSliderUp);
        positions.push_back(s->thumbPos);
        s->AutoTrack(kSliderUp);      // too soon: no step
        events::AdvanceFakeClock(7);
    }
    EXPECT_EQ(positions, (std::vector<int32_t>{1, 3, 6, 10, 15, 21}));
    events::AdvanceFakeClock(20);         // a pause restarts the steps at 1
    s->AutoTrack(kSliderUp);
    EXPECT_EQ(s->thumbPos, 22);
    for (int i = 0; i < 12; ++i) {
        events::AdvanceFakeClock(7);
        s->AutoTrack(kSliderUp);
    }
    EXPECT_EQ(s->thumbPos, 100);      // never past the top
    events::AdvanceFakeClock(7);
    s->AutoTrack(kSliderTrackBelow);
    EXPECT_EQ(s->thumbPos, 90);
    events::AdvanceFakeClock(7);
    s->AutoTrack(kSliderDown);
    EXPECT_EQ(s->thumbPos, 89);
    s->thumbPos = 5;
    events::AdvanceFakeClock(7);
    s->AutoTrack(kSliderTrackBelow);
    EXPECT_EQ(s->thumbPos, 0);
    events::AdvanceFakeClock(7);
    s->AutoTrack(kSliderTrackAbove);
    EXPECT_EQ(s->thumbPos, 10);
    EXPECT_DOUBLE_EQ(s->GetDValue(), 0.1);
}

// The window erases a slider to its own background (the dialog face colour, not white)
// before the slider draws; when the thumb moves away, its old place must show that face
// again, not the white the thumb itself is erased to.
TEST_F(SliderTest, TheOldThumbsPlaceShowsTheFaceAgain) {
    const RGBColor face{0xD4D4, 0xD0D0, 0xC8C8};
    const auto same = [](const RGBColor& a, const RGBColor& b) {
        return a.red == b.red && a.green == b.green && a.blue == b.blue;
    };
    struct Case { const char* how; void (*move)(CSliderKorvan*); };
    const Case cases[] = {
        {"a click on the track above the thumb",
         [](CSliderKorvan* s) {
             events::AdvanceFakeClock(7);
             s->AutoTrack(kSliderTrackAbove);
         }},
        {"a value pushed with redraw", [](CSliderKorvan* s) { s->SetDValue(1.0, true); }},
    };
    events::UseFakeClock(1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        CSliderKorvan* s = Make();
        s->SetMinAndMaxValues(0.0, 10.0);
        s->SetDValue(0.0, false);
        s->lastTrackTime = 0;
        CView::ForceNextPrepare();
        s->Prepare();
        RGBBackColor(&face);
        Rect area = s->thumbRect;
        s->Draw(&area);
        RGBColor drawnFace{};
        GetCPixel(26, 50, &drawnFace);    // left of the track, clear of the labels
        const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
        ASSERT_FALSE(same(drawnFace, white));
        ASSERT_EQ(s->thumbRect.bottom, 115);   // the thumb at the bottom of the face

        c.move(s);
        ASSERT_EQ(s->thumbPos, 10);
        ASSERT_EQ(s->thumbRect.bottom, 105);
        // Inside the old thumb's outline, below the new one and left of the track.
        int wrong = 0;
        for (int16_t v = 107; v <= 113; v += 2) {
            for (int16_t h = 24; h <= 40; h += 4) {
                RGBColor c2{};
                GetCPixel(h, v, &c2);
                if (!same(c2, drawnFace)) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0);
        s->Dispose();
    }
}

TEST_F(SliderTest, OutOfOrderRangesAreRefused) {
    CSliderKorvan* s = Make();
    const double three[3] = {0.0, 10.0, 5.0};
    s->SetPValue(three, false);

    s->SetDMaxValue(-1.0);
    EXPECT_EQ(AlertsShown(), 1u);
    s->SetDMaxValue(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(AlertsShown(), 2u);
    s->SetDMinValue(11.0);
    EXPECT_EQ(AlertsShown(), 3u);
    s->SetMinAndMaxValues(3.0, 2.0);
    EXPECT_EQ(AlertsShown(), 4u);
    EXPECT_EQ(s->GetDMinValue(), 0.0);
    EXPECT_EQ(s->GetDMaxValue(), 10.0);

    // A maximum below the value takes the value from the thumb's position.
    s->SetDMaxValue(4.0);
    EXPECT_EQ(s->GetDMaxValue(), 4.0);
    EXPECT_DOUBLE_EQ(s->GetDValue(), 2.0);   // position 50 of 0 .. 4
    EXPECT_EQ(AlertsShown(), 4u);
}

TEST_F(SliderTest, ErrorTextsAreInTheProgramsResources) {
    UseResFile(resRef_);
    for (int16_t n : {kSliderMinError, kSliderMaxError}) {
        Str255 text{};
        GetIndString(text, 300, n);
        EXPECT_GT(text[0], 0) << "message " << n;
    }
}

TEST_F(SliderTest, TypingANewMaximumInTheEditBox) {
    CSliderKorvan* s = Bound();
    s->DoGoodClick(kSliderMaxLabel);
    ASSERT_NE(s->itsEditBox, nullptr);
    EXPECT_EQ(s->editing, 1);
    EXPECT_TRUE(block_->messages.empty());   // nothing is sent while the box is open
    EXPECT_EQ(s->itsEditBox->width, 42 - 3);
    EXPECT_EQ(s->itsEditBox->horizEncl, 3);

    s->itsEditBox->SetTextString(testsupport::P("20"));
    s->itsEditBox->typed = true;
    s->itsEditBox->accept(0, 0);
    EXPECT_EQ(s->editing, 0);
    EXPECT_EQ(s->GetDMaxValue(), 20.0);
    EXPECT_EQ(Real(8), 20.0);
    EXPECT_EQ(block_->messages, (std::vector<int16_t>{40}));

    // A maximum below the minimum is refused; the range stays and the value is sent again.
    s->DoGoodClick(kSliderMaxLabel);
    s->itsEditBox->SetTextString(testsupport::P("-3"));
    s->itsEditBox->typed = true;
    s->itsEditBox->accept(0, 0);
    EXPECT_EQ(AlertsShown(), 1u);
    EXPECT_EQ(s->GetDMaxValue(), 20.0);

    // Nothing typed: the number shown goes back unchanged.
    s->DoGoodClick(kSliderMinLabel);
    EXPECT_EQ(s->editing, 2);
    s->itsEditBox->accept(0, 0);
    EXPECT_EQ(s->GetDMinValue(), 0.0);
    EXPECT_EQ(AlertsShown(), 1u);
}

// Keys typed into the open box end the entry once: closing the box hands the gopher role
// back to the dialog, which makes the box resign while its answer is still being applied.
TEST_F(SliderTest, TypedKeysEndTheEntryOnce) {
    struct Case {
        const char* keys;       // the last one ends the entry
        double maximum;
        size_t alerts;
    };
    const Case cases[] = {
        {"15\r", 15.0, 0},
        {"25\t", 25.0, 0},
        {"abc\r", 25.0, 1},    // no number: refused, the range stays
    };
    CSliderKorvan* s = Bound();
    size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        s->DoGoodClick(kSliderMaxLabel);
        ASSERT_EQ(s->editing, 1);
        EventRecord ev{};
        ev.what = keyDown;
        for (const char* k = c.keys; *k != 0; ++k) s->itsEditBox->DoKeyDown(static_cast<unsigned char>(*k), 0, &ev);
        EXPECT_EQ(s->editing, 0);
        EXPECT_EQ(s->GetDMaxValue(), c.maximum);
        EXPECT_EQ(AlertsShown(), c.alerts);
        EXPECT_EQ(block_->messages.size(), ++sent);   // one message for the entry
        s->itsEditBox->accept(0, 0);                  // nothing more once accepted
        EXPECT_EQ(block_->messages.size(), sent);
    }
}

TEST_F(SliderTest, BoundSliderWritesItsNumbersAndSendsItsMessage) {
    CSliderKorvan* s = Bound();
    events::UseFakeClock(1000);
    s->DoGoodClick(kSliderTrackAbove);
    EXPECT_EQ(s->thumbPos, 60);
    EXPECT_EQ(Real(0), 0.0);
    EXPECT_EQ(Real(8), 10.0);
    EXPECT_DOUBLE_EQ(Real(16), 6.0);
    EXPECT_EQ(block_->messages, (std::vector<int16_t>{40}));
    EXPECT_EQ(gActiveClonePane, nullptr);

    // Dragging commits at every move, and an abort is answered with ABORTDIALOGMESSAGE.
    block_->messages.clear();
    block_->abortOn = 40;
    s->DoThumbDragged(8, true);
    EXPECT_EQ(s->thumbPos, 100);
    EXPECT_DOUBLE_EQ(Real(16), 10.0);
    EXPECT_EQ(block_->messages, (std::vector<int16_t>{40, kAbortDialogMessage}));

    // An unbound slider ignores part clicks but its thumb still moves.
    CSliderKorvan* loose = Make(100, 30);
    loose->DoGoodClick(kSliderTrackAbove);
    EXPECT_EQ(loose->thumbPos, 0);
    loose->DoThumbDragged(58, true);
    EXPECT_EQ(loose->thumbPos, 50);
}

TEST_F(SliderTest, DuringARunTheDragResumesTheRun) {
    CSliderKorvan* s = Bound();
    gSimulation = true;
    s->DoThumbDragged(58, true);
    EXPECT_EQ(block_->messages, (std::vector<int16_t>{40, kResumeSimMessage}));
    EXPECT_EQ(block_->resumes, 0);
    block_->messages.clear();
    s->UpdateValues();
    EXPECT_EQ(block_->messages, (std::vector<int16_t>{40}));
    EXPECT_EQ(block_->resumes, 1);
    gSimulation = false;
}

TEST_F(SliderTest, AClickOnTheThumbLeavesAnUndoableMove) {
    CSliderKorvan* s = Bound();
    const Point thumb{static_cast<int16_t>(s->thumbRect.top + 5), static_cast<int16_t>(s->thumbRect.left + 30)};
    s->DoClick(thumb, 0, 0);   // the button is up: the drag ends at once
    ASSERT_EQ(root_->tasks.size(), 1u);
    EXPECT_EQ(root_->tasks[0]->GetNameIndex(), kThumbUndoName);
}

}  // namespace
