// The keyboard, event-queue, window and capability utilities over the headless display.
#include <gtest/gtest.h>

#include <cstring>

#include "framework/core/AppHooks.h"
#include "framework/core/CSpinner.h"
#include "framework/core/ToolboxUtils.h"
#include "framework/core/tests/TestSupport.h"
#include "host/display/HeadlessDisplay.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/windows/Windows.h"
#include "testsupport/HeadlessDesktop.h"

namespace {

class HeadlessDesk : public testing::Test {
protected:
    void SetUp() override {
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::no);
        gInBackground = false;
    }
    void TearDown() override {
        testsupport::StopHeadlessDesktop();
        gInBackground = false;
    }
    static void PumpAll() {
        while (events::PumpHostEvent()) {
        }
    }
    static WindowPtr Make(Rect bounds) {
        return NewWindow(nullptr, &bounds, reinterpret_cast<const unsigned char*>("\x01W"), true, documentProc,
                         reinterpret_cast<WindowPtr>(intptr_t{-1}), true, 0);
    }
    static uint32_t Pixel(int h, int v) { return ScreenPixels()[v * ScreenWidth() + h]; }
};

TEST_F(HeadlessDesk, KeyIsDownReadsTheKeyMap) {
    host::HostEvent down;
    down.kind = host::HostEventKind::kKeyDown;
    down.keyCode = kVKSpace;
    down.charCode = ' ';
    host::Headless().Post(down);
    PumpAll();
    EXPECT_TRUE(KeyIsDown(kVKSpace));
    EXPECT_FALSE(KeyIsDown(kVKReturn));
    host::HostEvent up = down;
    up.kind = host::HostEventKind::kKeyUp;
    host::Headless().Post(up);
    PumpAll();
    EXPECT_FALSE(KeyIsDown(kVKSpace));
}

TEST_F(HeadlessDesk, CancelEvents) {
    struct Case { uint16_t modifiers; uint32_t message; bool cancel; };
    const Case cases[] = {
        {cmdKey, '.', true},
        {cmdKey | shiftKey, 0x2F00 | '.', true},   // the key code byte is not looked at
        {0, '.', false},
        {cmdKey, ',', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EventRecord e{};
        e.what = nullEvent;   // the kind is not tested
        e.modifiers = c.modifiers;
        e.message = c.message;
        EXPECT_EQ(IsCancelEvent(&e), c.cancel);
    }
}

TEST_F(HeadlessDesk, CommandPeriodInTheQueueAbortsAndFlushesKeys) {
    host::Headless().PostKey(kVKSpace, 'a', 0);
    PumpAll();
    EXPECT_FALSE(AbortInQueueTCL());                       // the next key is not a cancel
    FlushEvents(everyEvent, 0);

    host::Headless().PostKey(0x2F, '.', cmdKey);
    host::Headless().PostKey(kVKSpace, 'b', 0);
    PumpAll();
    gInBackground = true;
    EXPECT_FALSE(AbortInQueueTCL());                       // never in the background
    gInBackground = false;
    EXPECT_TRUE(AbortInQueueTCL());
    EventRecord e;
    EXPECT_FALSE(EventAvail(keyDownMask, &e));             // every key-down removed
}

TEST_F(HeadlessDesk, SystemWindows) {
    WindowPtr w = Make(Rect{60, 40, 200, 300});
    EXPECT_FALSE(IsSystemWindow(w));
    SetWindowKind(w, -3);
    EXPECT_TRUE(IsSystemWindow(w));
    EXPECT_FALSE(IsSystemWindow(nullptr));
}

TEST_F(HeadlessDesk, BringBehindRepaintsWhatCameIntoView) {
    WindowPtr back = Make(Rect{60, 40, 260, 300});
    WindowPtr front = Make(Rect{100, 100, 300, 400});
    ASSERT_EQ(FrontWindow(), front);
    BringBehind(front, back);
    EXPECT_EQ(FrontWindow(), back);
    // The part of the old front window now covered by `back` belongs to `back`, and the
    // part that was always visible stays the old front's: both are marked for update.
    EXPECT_FALSE(EmptyRgn(reinterpret_cast<WindowPeek>(back)->updateRgn));
    RgnHandle frontVisible = NewRgn();
    CopyRgn(front->visRgn, frontVisible);
    const Rect overlap{100, 100, 260, 300};   // global; `back` now covers it
    Point local{overlap.top, overlap.left};
    SetPort(front);
    GlobalToLocal(&local);
    EXPECT_FALSE(PtInRgn(local, frontVisible));
    DisposeRgn(frontVisible);
}

TEST_F(HeadlessDesk, TrapsOfThisToolbox) {
    EXPECT_TRUE(TrapAvailable(0xA860));        // WaitNextEvent
    EXPECT_TRUE(TrapAvailable(0xA1AD));        // Gestalt, an operating-system trap
    EXPECT_FALSE(TrapAvailable(0xA89F));       // the unimplemented trap itself
    EXPECT_TRUE(WNEIsImplemented());
    FlushCache();
}

// A scratch file with an 'acur' of two frames and their cursors.
void AddSpinnerResources(coretest::ScratchResources& res, int16_t frames = 2) {
    std::vector<unsigned char> acur(4 + 4 * 2, 0);
    std::memcpy(acur.data(), &frames, 2);
    const int16_t ids[] = {300, 301};
    for (int i = 0; i < 2; ++i) std::memcpy(&acur[4 + 4 * i], &ids[i], 2);
    res.Add('acur', 128, acur);
    for (int i = 0; i < 2; ++i) {
        std::vector<unsigned char> curs(68, 0);
        curs[0] = static_cast<unsigned char>(0x10 * (i + 1));   // tell the frames apart
        res.Add('CURS', ids[i], curs);
    }
    res.Reopen();
}

TEST_F(HeadlessDesk, SpinnerWaitsItsDelayThenTurnsEachInterval) {
    coretest::ScratchResources res;
    AddSpinnerResources(res);
    CSpinner* spinner = new CSpinner;
    spinner->ISpinner(128, 15, 5);
    // The first byte of the cursor image as stored.
    auto shownFirstByte = [] { return reinterpret_cast<const uint8_t*>(CurrentCursor().data)[0]; };
    const uint8_t before = shownFirstByte();
    spinner->Spin();                                  // starts the delay, shows nothing
    EXPECT_EQ(spinner->nextTick, 115);
    events::AdvanceFakeClock(14);
    spinner->Spin();
    EXPECT_EQ(shownFirstByte(), before);
    EXPECT_EQ(spinner->frame, 0);
    events::AdvanceFakeClock(1);
    spinner->Spin();                                  // 15 ticks: frame 0
    EXPECT_EQ(shownFirstByte(), 0x10);
    EXPECT_EQ(spinner->frame, 1);
    events::AdvanceFakeClock(5);
    spinner->Spin();
    EXPECT_EQ(shownFirstByte(), 0x20);
    EXPECT_EQ(spinner->frame, 0);                     // back to the first after the last
    spinner->Reset();
    EXPECT_EQ(spinner->nextTick, 0);
    spinner->Dispose();
}

TEST_F(HeadlessDesk, SpinningLongerTurnsAsFastAsItCan) {
    coretest::ScratchResources res;
    AddSpinnerResources(res);
    events::UseRealClock();
    CSpinner* spinner = new CSpinner;
    spinner->ISpinner(128, 600, 600);                 // delays that plain spinning would wait out
    const uint32_t before = CursorChangeCount();
    const uint32_t start = TickCount();
    spinner->SpinImmediatelyLonger(2);
    EXPECT_GE(TickCount() - start, 2u);
    EXPECT_GT(CursorChangeCount() - before, 2u);
    spinner->Dispose();
}

TEST_F(HeadlessDesk, SpinnerCountPastItsEntriesIsCut) {
    coretest::ScratchResources res;
    AddSpinnerResources(res, 40);                     // claims 40 frames, holds 2
    CSpinner* spinner = new CSpinner;
    spinner->ISpinner(128, 0, 1);
    for (int i = 0; i < 6; ++i) {
        spinner->Spin();
        events::AdvanceFakeClock(1);
    }
    EXPECT_LT(spinner->frame, 2);
    spinner->Dispose();
}

}  // namespace
