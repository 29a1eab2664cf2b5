// Event Manager over the headless display: scripted input arrives as Toolbox events.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "host/display/HeadlessDisplay.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace {

// Feeds scripted host input through the headless display and checks what the Event Manager makes
// of it: event records, the polled mouse and key map, and the tick clock. A test posts its script
// first; calls such as GetNextEvent, StillDown and GetMouse then pump it into the input state and
// the queue, so each check sees only what has been pumped so far. That state, the two window
// sources and the clock belong to the process, so SetUp resets them and starts a fake clock at
// tick 1000, and TearDown returns to real time. The cursor test at the end stands outside the
// fixture and does its own reset.
class EventsTest : public testing::Test {
protected:
    void SetUp() override {
        host::Headless().Clear();
        events::ResetEvents();
        events::SetActivateSource(nullptr);
        events::SetUpdateSource(nullptr);
        events::UseFakeClock(1000);
    }
    void TearDown() override { events::UseRealClock(); }
    host::HeadlessDisplay& display = host::Headless();
};

TEST_F(EventsTest, ClickArrivesAsDownThenUpWithPositionAndButtonState) {
    display.PostClick(40, 30, cmdKey);
    EventRecord e;
    ASSERT_TRUE(GetNextEvent(everyEvent, &e));
    EXPECT_EQ(e.what, mouseDown);
    EXPECT_EQ(e.where.h, 40);
    EXPECT_EQ(e.where.v, 30);
    EXPECT_EQ(e.when, 1000u);
    // Testing both bits at once passes only if cmdKey is set and btnState is clear.
    EXPECT_EQ(e.modifiers & (cmdKey | btnState), cmdKey);   // button down: btnState clear
    ASSERT_TRUE(GetNextEvent(everyEvent, &e));
    EXPECT_EQ(e.what, mouseUp);
    EXPECT_EQ(e.modifiers & btnState, btnState);
    // A false answer still fills in the record, here with a null event.
    EXPECT_FALSE(GetNextEvent(everyEvent, &e));
    EXPECT_EQ(e.what, nullEvent);
}

TEST_F(EventsTest, KeysCarryCodeCharacterAndModifiersAndSetTheKeyMap) {
    display.PostKey(kVKReturn, 13, shiftKey);
    EventRecord e;
    ASSERT_TRUE(GetNextEvent(everyEvent, &e));
    EXPECT_EQ(e.what, keyDown);
    EXPECT_EQ(e.message & charCodeMask, 13u);
    EXPECT_EQ((e.message & keyCodeMask) >> 8, kVKReturn);
    EXPECT_EQ(e.modifiers & shiftKey, shiftKey);

    // GetKeys copies the map without pumping, so Return still reads as down: its key-up waits in
    // the display's script until the next GetNextEvent.
    KeyMap keys;
    GetKeys(keys);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(keys);
    // Return is 0x24 = 36, so byte 4, bit 4; Shift is 0x38 = 56, so byte 7, bit 0.
    EXPECT_TRUE(bytes[kVKReturn / 8] & (1 << (kVKReturn % 8)));
    EXPECT_TRUE(bytes[kVKShift / 8] & (1 << (kVKShift % 8)));

    // Key-ups are not posted unless asked for; the key map still follows them.
    EXPECT_FALSE(GetNextEvent(everyEvent, &e));
    // The map must be copied again, since the array is a snapshot; bytes still points into it.
    GetKeys(keys);
    EXPECT_FALSE(bytes[kVKReturn / 8] & (1 << (kVKReturn % 8)));

    SetEventMask(everyEvent);
    display.PostKey(0x00, 'a');
    ASSERT_TRUE(GetNextEvent(everyEvent, &e));
    // The first call took the key-down; this one takes the key-up that the widened mask now lets
    // through.
    ASSERT_TRUE(GetNextEvent(everyEvent, &e));
    EXPECT_EQ(e.what, keyUp);
}

// Shift, Control and the rest pressed alone type nothing (a capital is one key-down, not a
// NUL before it); they still show in the modifiers and the key map, and Alt alone still
// opens the menu bar.
TEST_F(EventsTest, AModifierKeyAlonePostsNoKeyEvent) {
    struct Case { uint8_t keyCode; uint16_t modifiers; };
    // 0x3C has no constant in Events.h but must behave like the named modifier keys. Option is
    // left out because pressing and releasing it alone does give a key event, checked at the end.
    const Case cases[] = {{kVKShift, shiftKey}, {kVKCommand, cmdKey}, {kVKCapsLock, alphaLock},
                          {kVKControl, controlKey}, {0x3C, shiftKey}};
    // With key-ups enabled, the false answers below show that neither the press nor the release
    // was queued, not that a mask held one back.
    SetEventMask(everyEvent);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyCode);
        host::HostEvent k;
        k.kind = host::HostEventKind::kKeyDown;
        k.keyCode = c.keyCode;
        k.modifiers = c.modifiers;
        display.Post(k);
        EventRecord e;
        EXPECT_FALSE(GetNextEvent(everyEvent, &e));
        // The null event carries the current modifiers, so the press shows here although no key
        // event came.
        EXPECT_EQ(e.modifiers & c.modifiers, c.modifiers);
        k.kind = host::HostEventKind::kKeyUp;
        k.modifiers = 0;
        display.Post(k);
        EXPECT_FALSE(GetNextEvent(everyEvent, &e));
    }
    display.PostKey(0x00, 'A', shiftKey);
    EventRecord e;
    ASSERT_TRUE(GetNextEvent(keyDownMask, &e));
    EXPECT_EQ(e.message & charCodeMask, uint32_t{'A'});

    // Alt pressed and released with nothing in between arrives as a key-down of F10.
    host::HostEvent alt;
    alt.kind = host::HostEventKind::kKeyDown;
    alt.keyCode = kVKOption;
    alt.modifiers = optionKey;
    display.Post(alt);
    alt.kind = host::HostEventKind::kKeyUp;
    alt.modifiers = 0;
    display.Post(alt);
    ASSERT_TRUE(GetNextEvent(keyDownMask, &e));
    EXPECT_EQ((e.message & keyCodeMask) >> 8, uint32_t{kVKF10});
}

TEST_F(EventsTest, TypedUnicodeCharactersArriveInMacRoman) {
    struct Case { uint32_t codePoint; uint8_t mac; };
    // The accented e is 0xE9 in Unicode and 0x8E in MacRoman. The last two have no MacRoman
    // character and become '?', one of them lying above 0xFFFF.
    const Case cases[] = {{'q', 'q'}, {0xE9, 0x8E}, {0x20AC, 0xDB}, {0x4E2D, '?'}, {0x1F600, '?'}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePoint);
        host::HostEvent k;
        k.kind = host::HostEventKind::kKeyDown;
        k.keyCode = 0x0E;
        k.codePoint = c.codePoint;
        display.Post(k);
        EventRecord e;
        ASSERT_TRUE(GetNextEvent(keyDownMask, &e));
        EXPECT_EQ(e.message & charCodeMask, c.mac);
        EXPECT_EQ((e.message & keyCodeMask) >> 8, 0x0Eu);
    }
}

TEST_F(EventsTest, MasksSelectEventsAndFlushStopsAtTheStopMask) {
    ASSERT_EQ(PostEvent(keyDown, 'a'), noErr);
    ASSERT_EQ(PostEvent(mouseDown, 0), noErr);
    ASSERT_EQ(PostEvent(keyDown, 'b'), noErr);
    ASSERT_EQ(PostEvent(diskEvt, 0), noErr);
    ASSERT_EQ(PostEvent(keyDown, 'c'), noErr);
    // Refused because key-ups are off by default; a mask widened by an earlier test must be back
    // at its default by now.
    EXPECT_EQ(PostEvent(keyUp, 'c'), evtNotEnb);

    EventRecord e;
    // The mask looks past 'a', which is older, and leaves the queue's order as it was.
    ASSERT_TRUE(EventAvail(mDownMask, &e));     // looks without taking
    EXPECT_EQ(e.what, mouseDown);
    ASSERT_TRUE(OSEventAvail(keyDownMask, &e));
    EXPECT_EQ(e.message, uintptr_t{'a'});

    // The mouse-down between 'a' and 'b' is not in whichMask, so the flush passes over it and it
    // stays.
    FlushEvents(keyDownMask, diskMask);         // 'a' and 'b' go, 'c' lies past the disk event
    ASSERT_TRUE(GetNextEvent(everyEvent, &e));
    EXPECT_EQ(e.what, mouseDown);
    ASSERT_TRUE(GetNextEvent(everyEvent, &e));
    EXPECT_EQ(e.what, diskEvt);
    ASSERT_TRUE(GetNextEvent(keyDownMask, &e));
    EXPECT_EQ(e.message, uintptr_t{'c'});
}

TEST_F(EventsTest, HighLevelEventsAnswerTheirOwnMaskBit) {
    // The frame's close box asks for quit as the required Apple event does.
    host::HostEvent close;
    close.kind = host::HostEventKind::kQuit;
    display.Post(close);
    EventRecord e{};
    // Kind 23 has no bit of its own in a 16-bit mask, so bit 10 stands for it. An event masked out
    // here stays queued for the next call.
    EXPECT_FALSE(GetNextEvent(everyEvent & ~highLevelEventMask, &e));
    ASSERT_TRUE(GetNextEvent(highLevelEventMask, &e));
    EXPECT_EQ(e.what, kHighLevelEvent);
    EXPECT_EQ(e.message, static_cast<uintptr_t>('aevt'));
    // The id is split over where, high half in v and low half in h. The casts to uint16_t keep a
    // negative half from spreading its sign into the other.
    EXPECT_EQ(static_cast<uint32_t>(static_cast<uint16_t>(e.where.v)) << 16 | static_cast<uint16_t>(e.where.h),
              static_cast<uint32_t>('quit'));
    events::PostHighLevelEvent('KORV', 'scpt');
    FlushEvents(everyEvent, 0);   // each stands for a waiting Apple event: a flush keeps it
    EXPECT_TRUE(WaitNextEvent(everyEvent, &e, 0, nullptr));
    EXPECT_EQ(e.message, static_cast<uintptr_t>('KORV'));
}

TEST_F(EventsTest, FullQueueDropsTheOldestEvent) {
    for (int i = 0; i < 25; ++i) PostEvent(keyDown, static_cast<uintptr_t>(i));
    // Messages 0 to 24 were posted and 5 is the oldest left, so the queue holds 20 events and
    // dropped 0 to 4.
    EventRecord e;
    ASSERT_TRUE(GetNextEvent(everyEvent, &e));
    EXPECT_EQ(e.message, 5u);
}

TEST_F(EventsTest, TrackingSeesEveryStepUntilTheButtonComesUp) {
    display.PostMouseDown(10, 10);
    display.PostPause(2);
    display.PostMouseMove(20, 15);
    display.PostMouseUp(20, 15);
    EventRecord e;
    ASSERT_TRUE(GetNextEvent(everyEvent, &e));
    ASSERT_EQ(e.what, mouseDown);
    int held = 0;
    while (StillDown()) ++held;
    EXPECT_EQ(held, 3);   // two pauses and the move
    Point p;
    GetMouse(&p);
    EXPECT_EQ(p.h, 20);
    EXPECT_EQ(p.v, 15);
    EXPECT_FALSE(WaitMouseUp());               // takes the queued mouse-up
    EXPECT_FALSE(GetNextEvent(everyEvent, &e));
}

TEST_F(EventsTest, ScriptEndingWithTheButtonHeldReleasesIt) {
    display.PostMouseDown(5, 5);
    EventRecord e;
    ASSERT_TRUE(GetNextEvent(everyEvent, &e));
    // The script has no mouse-up, so the release must come once it runs out; otherwise a loop on
    // StillDown would never end.
    EXPECT_FALSE(StillDown());
    EXPECT_FALSE(Button());
}

TEST_F(EventsTest, WaitMouseMovedNeedsMoreThanTheSlop) {
    struct Case { int16_t toH, toV; bool moved; };
    // The slop is 2 on each axis and must be exceeded: from (10,10), a move of 1 and 1 is no drag,
    // 3 to the right is one, and so is 3 upward.
    const Case cases[] = {{11, 11, false}, {13, 10, true}, {10, 7, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.toH << "," << c.toV);
        events::ResetEvents();
        display.PostMouseDown(10, 10);
        display.PostMouseMove(c.toH, c.toV);
        display.PostMouseUp(c.toH, c.toV);
        EventRecord e;
        ASSERT_TRUE(GetNextEvent(mDownMask, &e));
        // The first comparison sees the press position itself; StillDown then pumps the move,
        // which is compared on the next turn. For (11,11) the mouse-up follows and the answer is
        // false.
        EXPECT_EQ(WaitMouseMoved(e.where), c.moved);
        // A drag is reported before the mouse-up is pumped, so the rest of the script must not
        // leak into the next case.
        display.Clear();
    }
}

TEST_F(EventsTest, FakeClockMovesWithDelayAndEmptyWaits) {
    EXPECT_EQ(TickCount(), 1000u);
    uint32_t final = 0;
    Delay(30, &final);
    EXPECT_EQ(final, 1030u);
    EventRecord e;
    // On the fake clock an empty wait returns at once and adds its whole sleep: 1030 + 20 = 1050.
    EXPECT_FALSE(WaitNextEvent(everyEvent, &e, 20, nullptr));
    EXPECT_EQ(TickCount(), 1050u);
}

TEST_F(EventsTest, RealClockCountsSixtiethsFromAMonotonicClock) {
    events::UseRealClock();
    const uint32_t before = TickCount();
    uint32_t final = 0;
    Delay(3, &final);
    EXPECT_GE(final, before + 3);
    // The wait may overshoot on a busy machine, so the upper bound leaves half a second.
    EXPECT_LT(final, before + 30);
}

// The ticks run from the system's start, as the system's uptime reads them, not from
// the program's: clock seeds of two starts differ.
TEST_F(EventsTest, RealClockCountsFromTheSystemsStart) {
    events::UseRealClock();
    double uptime = 0;
    std::ifstream("/proc/uptime") >> uptime;
    // A file that can't be read leaves uptime at 0, and there is nothing to compare with.
    if (uptime <= 0) GTEST_SKIP() << "no /proc/uptime";
    const double ticks = TickCount();
    EXPECT_NEAR(ticks / 60.0, uptime, 2.0);
}

TEST_F(EventsTest, MouseOutsideTheRegionGivesMouseMoved) {
    RgnHandle rgn = NewRgn();
    SetRectRgn(rgn, 0, 0, 50, 50);
    display.PostMouseMove(10, 10);
    EventRecord e;
    EXPECT_FALSE(WaitNextEvent(everyEvent, &e, 0, rgn));
    display.PostMouseMove(60, 10);
    ASSERT_TRUE(WaitNextEvent(everyEvent, &e, 0, rgn));
    EXPECT_EQ(e.what, osEvt);
    EXPECT_EQ(e.message >> 24, mouseMovedMessage);
    // Mouse-moved events are not queued but made anew while the mouse is outside the region, so
    // only leaving out osMask silences them here.
    EXPECT_FALSE(WaitNextEvent(everyEvent & ~osMask, &e, 0, rgn));
    DisposeRgn(rgn);
}

TEST_F(EventsTest, SuspendAndResumeAreOperatingSystemEvents) {
    display.Post({host::HostEventKind::kSuspend});
    display.Post({host::HostEventKind::kResume});
    EventRecord e;
    ASSERT_TRUE(GetNextEvent(everyEvent, &e));
    EXPECT_EQ(e.what, osEvt);
    // Comparing the whole message also shows that resumeFlag is clear on a suspend.
    EXPECT_EQ(e.message, uintptr_t{suspendResumeMessage} << 24);
    ASSERT_TRUE(GetNextEvent(everyEvent, &e));
    EXPECT_EQ(e.message & resumeFlag, resumeFlag);
}

// Activate events come before the queue, update events after it.
int gActivates = 0;
int gUpdates = 0;
// The count drops only when the event is removed, so a caller that just looks finds it again.
bool ActivateSource(EventRecord* e, bool remove) {
    if (gActivates == 0) return false;
    if (remove) --gActivates;
    *e = EventRecord{};
    e->what = activateEvt;
    return true;
}
bool UpdateSource(EventRecord* e, bool remove) {
    if (gUpdates == 0) return false;
    if (remove) --gUpdates;
    *e = EventRecord{};
    e->what = updateEvt;
    return true;
}

TEST_F(EventsTest, WindowEventsTakeTheirPlacesAroundTheQueue) {
    gActivates = 1;
    gUpdates = 1;
    events::SetActivateSource(ActivateSource);
    events::SetUpdateSource(UpdateSource);
    PostEvent(keyDown, 'x');
    // The key was posted after both sources had an event ready, yet it comes between them: the
    // order goes by kind of source, not by time. The closing null event shows each gave its event
    // once.
    const EventKind expected[] = {activateEvt, keyDown, updateEvt, nullEvent};
    for (EventKind kind : expected) {
        EventRecord e;
        GetNextEvent(everyEvent, &e);
        EXPECT_EQ(e.what, kind);
    }
    events::SetActivateSource(nullptr);
    events::SetUpdateSource(nullptr);
}

TEST_F(EventsTest, GetMouseAnswersTheCurrentPortsCoordinates) {
    InitGraf(&qd.thePort);
    GrafPort port;
    OpenPort(&port);
    // The port's corner now lies at global (100,50), so the mouse at (130,70) is local (30,20).
    MovePortTo(100, 50);
    display.PostMouseMove(130, 70);
    Point p;
    GetMouse(&p);
    EXPECT_EQ(p.h, 30);
    EXPECT_EQ(p.v, 20);
    ClosePort(&port);
}

}  // namespace

namespace {

TEST(EventsCursor, TheDisplayShowsTheCursorAsItChanges) {
    InitGraf(&qd.thePort);
    host::Headless().Clear();
    events::ResetEvents();
    InitCursor();
    Cursor cross{};
    for (int i = 0; i < 16; ++i) {
        // Row 7 is solid and the other rows set only 0x0100, the eighth pixel from the left, which
        // makes a cross.
        cross.data[i] = static_cast<int16_t>(i == 7 ? 0xFFFF : 0x0100);
        cross.mask[i] = cross.data[i];
    }
    // Point takes v before h, so the hot spot is row 7, column 8.
    cross.hotSpot = Point{7, 8};
    MacSetCursor(&cross);
    EventRecord e;
    GetNextEvent(everyEvent, &e);
    const host::CursorImage& shown = host::Headless().Cursor();
    EXPECT_EQ(std::memcmp(shown.data, cross.data, 32), 0);
    EXPECT_EQ(shown.hotH, 8);
    EXPECT_EQ(shown.hotV, 7);
    EXPECT_TRUE(shown.visible);

    struct Step { void (*act)(); bool visible; };
    // The steps build on one another: ShowCursor undoes the hide before ObscureCursor is tried.
    const Step steps[] = {
        {[] { HideCursor(); }, false},
        {[] { ShowCursor(); }, true},
        {[] { ObscureCursor(); }, false},
        {[] { host::Headless().PostMouseMove(50, 60); }, true},   // moving ends the obscuring
    };
    for (const Step& s : steps) {
        s.act();
        // This call pumps the posted move, without which the last step would leave the cursor
        // obscured.
        GetNextEvent(everyEvent, &e);
        EXPECT_EQ(host::Headless().Cursor().visible, s.visible);
    }
}

}  // namespace
