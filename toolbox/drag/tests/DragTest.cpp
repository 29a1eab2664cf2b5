// The Drag Manager: items and flavours, scripted drags between two windows, highlights,
// and text dropped on the frame by other programs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport/HeadlessDesktop.h"
#include "toolbox/drag/Drag.h"
#include "toolbox/quickdraw/Screen.h"

namespace {

// Items come into being through AddDragItemFlavor, keyed by references the caller picks (7 and 9),
// while lookups by position count from 1. The test walks one drag from creation to disposal, so
// later checks rely on the flavors added at the top.
TEST(DragItems, FlavorsKeepTheirDataAndAnswerErrors) {
    DragReference drag;
    ASSERT_EQ(NewDrag(&drag), noErr);
    const char text[] = "Hello";
    // The length is 5 although the array holds 6 bytes: the closing NUL is not part of the flavor,
    // and the size check below expects 5.
    EXPECT_EQ(AddDragItemFlavor(drag, 7, 'TEXT', text, 5, 0), noErr);
    EXPECT_EQ(AddDragItemFlavor(drag, 7, 'STYL', "ab", 2, 0), noErr);
    EXPECT_EQ(AddDragItemFlavor(drag, 7, 'TEXT', text, 5, 0), duplicateFlavorErr);
    // The same type under another reference is no duplicate, as uniqueness holds per item. This
    // call also creates the second item, hence a count of 2 rather than 3.
    EXPECT_EQ(AddDragItemFlavor(drag, 9, 'TEXT', "x", 1, 0), noErr);
    UInt16 n = 0;
    EXPECT_EQ(CountDragItems(drag, &n), noErr);
    EXPECT_EQ(n, 2);
    ItemReference ref = 0;
    EXPECT_EQ(GetDragItemReferenceNumber(drag, 2, &ref), noErr);
    EXPECT_EQ(ref, 9u);
    // With two items the valid positions are 1 and 2, so both 3 and 0 are refused.
    EXPECT_EQ(GetDragItemReferenceNumber(drag, 3, &ref), badDragItemErr);
    EXPECT_EQ(GetDragItemReferenceNumber(drag, 0, &ref), badDragItemErr);
    EXPECT_EQ(CountDragItemFlavors(drag, 7, &n), noErr);
    EXPECT_EQ(n, 2);
    FlavorType type = 0;
    EXPECT_EQ(GetFlavorType(drag, 7, 2, &type), noErr);
    EXPECT_EQ(type, FlavorType{'STYL'});
    EXPECT_EQ(GetFlavorType(drag, 7, 3, &type), badDragFlavorErr);

    Size size = 0;
    EXPECT_EQ(GetFlavorDataSize(drag, 7, 'TEXT', &size), noErr);
    EXPECT_EQ(size, 5);
    EXPECT_EQ(GetFlavorDataSize(drag, 7, 'PICT', &size), badDragFlavorErr);
    // An unknown item and an unknown flavor of a known item give different errors: 8 was never
    // added, while 7 exists but has no 'PICT'.
    EXPECT_EQ(GetFlavorDataSize(drag, 8, 'TEXT', &size), badDragItemErr);
    // Reads are bounded by the room given and by the data from the offset on.
    struct Case { Size room; UInt32 offset; const char* want; };
    // With 5 bytes stored, offset 3 leaves 2 to read whatever the room. An offset at the end (5)
    // or far past it (99) is no error: it gives noErr and zero bytes.
    const Case cases[] = {{100, 0, "Hello"}, {3, 0, "Hel"}, {100, 3, "lo"}, {100, 5, ""}, {100, 99, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "room " << c.room << " offset " << c.offset);
        char buffer[100] = {};
        // The size goes in as the room in the buffer and comes back as the number of bytes copied,
        // so it must be set afresh for each case.
        Size got = c.room;
        EXPECT_EQ(GetFlavorData(drag, 7, 'TEXT', buffer, &got, c.offset), noErr);
        EXPECT_EQ(std::string(buffer, static_cast<size_t>(got)), c.want);
    }
    // Rect lists top, left, bottom, right, so the right edge read back below is 40.
    const Rect bounds{10, 20, 30, 40};
    Rect back{};
    EXPECT_EQ(SetDragItemBounds(drag, 9, &bounds), noErr);
    EXPECT_EQ(GetDragItemBounds(drag, 9, &back), noErr);
    EXPECT_EQ(back.right, 40);
    EXPECT_EQ(SetDragItemBounds(drag, 5, &bounds), badDragItemErr);

    EXPECT_EQ(DisposeDrag(drag), noErr);
    // A disposed reference must be recognized as stale, both by ordinary calls and by a second
    // DisposeDrag.
    EXPECT_EQ(CountDragItems(drag, &n), badDragRefErr);
    EXPECT_EQ(DisposeDrag(drag), badDragRefErr);
}

TEST(DragHandlers, InstallingTwiceOrRemovingWhatIsNotThereIsRefused) {
    auto track = [](DragTrackingMessage, WindowPtr, void*, DragReference) -> OSErr { return noErr; };
    auto receive = [](WindowPtr, void*, DragReference) -> OSErr { return noErr; };
    // No window exists at this address. The test works only as long as installing and removing
    // treat the pointer as a key and do not read through it.
    WindowPtr w = reinterpret_cast<WindowPtr>(intptr_t{0x1000});
    EXPECT_EQ(InstallTrackingHandler(track, w, nullptr), noErr);
    EXPECT_EQ(InstallTrackingHandler(track, w, nullptr), duplicateHandlerErr);
    EXPECT_EQ(InstallReceiveHandler(receive, w, nullptr), noErr);
    EXPECT_EQ(InstallReceiveHandler(receive, w, nullptr), duplicateHandlerErr);
    EXPECT_EQ(RemoveTrackingHandler(track, w), noErr);
    EXPECT_EQ(RemoveTrackingHandler(track, w), handlerNotFoundErr);
    EXPECT_EQ(RemoveReceiveHandler(receive, w), noErr);
    // A null window names the registration for every window, which this test never made.
    EXPECT_EQ(RemoveReceiveHandler(receive, nullptr), handlerNotFoundErr);
}

// What the handlers of the test saw.
struct Seen {
    std::string name;              // "A" or "B", the window's handler reference
    // 1 enters the handler, 2 enters a window, 3 is inside it, 4 leaves the window and 5 leaves
    // the handler.
    int message;                   // 0 for a receive
    Point mouse;
};
// Handlers are plain functions with no access to the fixture, so they report through these
// globals. SetUp empties gSeen and gReceived before each session.
std::vector<Seen> gSeen;
std::string gReceived;
bool gHiliteInB = false;

OSErr Track(DragTrackingMessage message, WindowPtr, void* refCon, DragReference drag) {
    Point mouse{};
    GetDragMouse(drag, &mouse, nullptr);
    gSeen.push_back({static_cast<const char*>(refCon), message, mouse});
    return noErr;
}

OSErr Receive(WindowPtr w, void* refCon, DragReference drag) {
    Point mouse{};
    GetDragMouse(drag, &mouse, nullptr);
    // Recorded before any data is read, so a drop whose data calls fail still shows up in the
    // trace.
    gSeen.push_back({static_cast<const char*>(refCon), 0, mouse});
    ItemReference item;
    // Asks for the first item by position instead of assuming its reference, so the same handler
    // serves the fixture's drag and text dropped by another program.
    if (OSErr err = GetDragItemReferenceNumber(drag, 1, &item)) return err;
    Size size = 0;
    if (OSErr err = GetFlavorDataSize(drag, item, 'TEXT', &size)) return err;
    std::string text(static_cast<size_t>(size), '\0');
    if (OSErr err = GetFlavorData(drag, item, 'TEXT', text.data(), &size, 0)) return err;
    // Reached only when every call succeeded; after an error gReceived keeps its earlier value.
    gReceived = text;
    (void)w;
    return noErr;
}

// Window B highlights its content while the drag is inside it.
OSErr TrackWithHilite(DragTrackingMessage message, WindowPtr w, void* refCon, DragReference drag) {
    Track(message, w, refCon, drag);
    if (message == kDragTrackingEnterWindow) {
        // The highlight goes into the window of the current port, so the port must be set first;
        // with the Window Manager's port ShowDragHilite answers paramErr.
        SetPort(w);
        RgnHandle r = NewRgn();
        Rect inner{20, 20, 60, 100};
        RectRgn(r, &inner);
        // The region is in B's local coordinates, and false asks for the band outside its edge.
        // Hiding later takes only the drag, so the region can be disposed of right away.
        EXPECT_EQ(ShowDragHilite(drag, r, false), noErr);
        DisposeRgn(r);
        gHiliteInB = true;
    } else if (message == kDragTrackingLeaveWindow) {
        EXPECT_EQ(HideDragHilite(drag), noErr);
        gHiliteInB = false;
    }
    return noErr;
}

// Each session has two windows side by side, a tracking and a receive handler on each, and a drag
// with one 'TEXT' item. Only B's tracking handler draws a highlight.
class DragSession : public testing::Test {
protected:
    void SetUp() override {
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::no);
        // As top, left, bottom, right, A spans h 20 to 260 and B h 320 to 600, both v 60 to 220.
        // Points between them or below 220, such as (300, 300), are on the desk.
        a = Make(Rect{60, 20, 220, 260});
        b = Make(Rect{60, 320, 220, 600});
        gSeen.clear();
        gReceived.clear();
        ASSERT_EQ(InstallTrackingHandler(Track, a, const_cast<char*>("A")), noErr);
        ASSERT_EQ(InstallReceiveHandler(Receive, a, const_cast<char*>("A")), noErr);
        ASSERT_EQ(InstallTrackingHandler(TrackWithHilite, b, const_cast<char*>("B")), noErr);
        ASSERT_EQ(InstallReceiveHandler(Receive, b, const_cast<char*>("B")), noErr);
        ASSERT_EQ(NewDrag(&drag), noErr);
        ASSERT_EQ(AddDragItemFlavor(drag, 1, 'TEXT', "moved", 5, 0), noErr);
    }
    void TearDown() override {
        // Results go unchecked because a test may already have removed these handlers itself. The
        // desktop stops last, after the calls that use its windows.
        DisposeDrag(drag);
        RemoveTrackingHandler(Track, a);
        RemoveReceiveHandler(Receive, a);
        RemoveTrackingHandler(TrackWithHilite, b);
        RemoveReceiveHandler(Receive, b);
        testsupport::StopHeadlessDesktop();
    }
    static WindowPtr Make(Rect bounds) {
        // The window pointer of -1 asks for a place in front of all others.
        return NewWindow(nullptr, &bounds, testsupport::P("W"), true, documentProc,
                         reinterpret_cast<WindowPtr>(intptr_t{-1}), true, 0);
    }
    // Presses at `from`, then runs TrackDrag over the script that follows.
    OSErr Drag(Point from, RgnHandle region) {
        // The mouse script must be posted before this call, since TrackDrag follows it up to the
        // release before returning.
        EventRecord e{};
        e.what = mouseDown;
        e.where = from;
        return TrackDrag(drag, &e, region);
    }
    static std::string Messages() {
        std::string s;
        // An entry {"A", 1} becomes "A1 ", so every expected string ends in a space.
        for (const Seen& x : gSeen) s += x.name + std::to_string(x.message) + " ";
        return s;
    }
    WindowPtr a = nullptr, b = nullptr;
    DragReference drag = 0;
    host::HeadlessDisplay& display = host::Headless();
};

TEST_F(DragSession, ADragFromOneWindowToAnotherTellsBothHandlersInOrderAndDropsTheData) {
    RgnHandle region = NewRgn();
    Rect r{100, 100, 112, 130};
    RectRgn(region, &r);
    display.PostMouseDown(100, 100);
    // The scripted points are (h, v). The press and this move each give an A3; the jump to h 400
    // closes A with A4 A5 and opens B with B1 B2 B3, and the move to 420 adds the second B3.
    display.PostMouseMove(150, 110);
    display.PostMouseMove(400, 120);
    display.PostMouseMove(420, 130);
    display.PostMouseUp(420, 130);
    EXPECT_EQ(Drag(Point{100, 100}, region), noErr);
    // Enter A at the press; in A; leave A for B; in B twice; the drop; leave B.
    EXPECT_EQ(Messages(), "A1 A2 A3 A3 A4 A5 B1 B2 B3 B3 B0 B4 B5 ");
    EXPECT_EQ(gReceived, "moved");
    ASSERT_GE(gSeen.size(), 11u);
    // Six entries for A and four for B come first, which puts the receive, B0, at index 10.
    EXPECT_EQ(gSeen[10].mouse.h, 420);      // the receiver sees where the drop is
    EXPECT_EQ(gSeen[10].mouse.v, 130);
    Point origin{};
    EXPECT_EQ(GetDragOrigin(drag, &origin), noErr);
    EXPECT_EQ(origin.h, 100);
    DragAttributes attributes = 0;
    EXPECT_EQ(GetDragAttributes(drag, &attributes), noErr);
    // Both bits are masked but only one is expected: the drag has left A, where it began, and is
    // not back inside it at the end.
    EXPECT_EQ(attributes & (kDragHasLeftSenderWindow | kDragInsideSenderWindow), kDragHasLeftSenderWindow);
    DisposeRgn(region);
}

OSErr Refuse(WindowPtr, void* refCon, DragReference drag) {
    Point mouse{};
    GetDragMouse(drag, &mouse, nullptr);
    gSeen.push_back({static_cast<const char*>(refCon), 0, mouse});
    return dragNotAcceptedErr;
}

// A handler for every window is entered once and left once however many windows the
// drag crosses; a drop that the receiver refuses is canceled.
TEST_F(DragSession, AHandlerForEveryWindowIsEnteredOnceAndARefusedDropIsCanceled) {
    // The fixture's own handlers go first, so that the trace holds only what the handler for every
    // window sees.
    RemoveTrackingHandler(Track, a);
    RemoveReceiveHandler(Receive, a);
    RemoveTrackingHandler(TrackWithHilite, b);
    RemoveReceiveHandler(Receive, b);
    ASSERT_EQ(InstallTrackingHandler(Track, nullptr, const_cast<char*>("D")), noErr);
    ASSERT_EQ(InstallReceiveHandler(Refuse, nullptr, const_cast<char*>("D")), noErr);
    RgnHandle region = NewRgn();
    Rect r{100, 100, 112, 130};
    RectRgn(region, &r);
    display.PostMouseDown(100, 100);
    display.PostMouseMove(400, 120);
    display.PostMouseUp(400, 120);
    EXPECT_EQ(Drag(Point{100, 100}, region), userCanceledErr);
    // Crossing from A to B gives D4 D2 with no D5 D1 between them. D0 is the refused drop, and the
    // leave messages still follow it.
    EXPECT_EQ(Messages(), "D1 D2 D3 D4 D2 D3 D0 D4 D5 ");
    // TearDown knows only the handlers tied to a and b, so these two must be removed here.
    EXPECT_EQ(RemoveTrackingHandler(Track, nullptr), noErr);
    EXPECT_EQ(RemoveReceiveHandler(Refuse, nullptr), noErr);
    DisposeRgn(region);
}

TEST_F(DragSession, ADropOnTheDeskIsCanceledAndTheScreenIsLeftAsItWas) {
    RgnHandle region = NewRgn();
    Rect r{100, 100, 112, 130};
    RectRgn(region, &r);
    std::vector<uint32_t> before(ScreenPixels(), ScreenPixels() + ScreenWidth() * ScreenHeight());
    display.PostMouseDown(100, 100);
    display.PostMouseMove(300, 300);
    // A second point on the desk: it adds no message, as A was already left at the first.
    display.PostMouseMove(300, 400);
    display.PostMouseUp(300, 400);
    EXPECT_EQ(Drag(Point{100, 100}, region), userCanceledErr);
    EXPECT_EQ(Messages(), "A1 A2 A3 A4 A5 ");
    EXPECT_TRUE(gReceived.empty());
    std::vector<uint32_t> after(ScreenPixels(), ScreenPixels() + ScreenWidth() * ScreenHeight());
    EXPECT_TRUE(before == after) << "the outline or a highlight was left on the screen";
    DisposeRgn(region);
}

// The screen as the test's hook saw it at the scripted pause in the middle of a drag.
std::vector<uint32_t> gAtPause;
events::HostEventHook gDragHook = nullptr;

bool CaptureAtPause(const host::HostEvent& e) {
    // The hook runs before the event is applied, so at the pause the screen still shows the result
    // of the preceding move.
    if (e.kind == host::HostEventKind::kNothing)
        gAtPause.assign(ScreenPixels(), ScreenPixels() + ScreenWidth() * ScreenHeight());
    // Returning true would swallow the event. The earlier hook therefore keeps its say, and
    // without one the event goes on to the normal input handling.
    return gDragHook ? gDragHook(e) : false;
}

TEST_F(DragSession, TheOutlineFollowsTheMouseAndTheHighlightComesAndGoes) {
    RgnHandle region = NewRgn();
    Rect r{100, 100, 112, 130};
    RectRgn(region, &r);
    const std::vector<uint32_t> before(ScreenPixels(), ScreenPixels() + ScreenWidth() * ScreenHeight());
    gAtPause.clear();
    // Kept both for CaptureAtPause to pass events on to and for putting back after the drag.
    gDragHook = events::SetHostEventHook(CaptureAtPause);
    display.PostMouseDown(100, 100);
    display.PostMouseMove(400, 120);
    display.PostPause(1);
    display.PostMouseUp(400, 120);
    EXPECT_EQ(Drag(Point{100, 100}, region), noErr);
    events::SetHostEventHook(gDragHook);
    ASSERT_FALSE(gAtPause.empty());
    auto changed = [&](int h, int v) { return gAtPause[v * ScreenWidth() + h] != before[v * ScreenWidth() + h]; };
    // The outline moved by (300, 20) with the mouse, drawn in gray, and left its start.
    int inverted = 0, atStart = 0;
    // The dragged region now covers h 400 to 430 and v 120 to 132. Row 125 lies below B's band,
    // whose last row is 121, so only the outline can change it. A gray pattern alters some of the
    // 30 pixels: a solid fill would change all, two bare edges too few.
    for (int h = 400; h < 430; ++h) inverted += changed(h, 125) ? 1 : 0;
    for (int h = 100; h < 130; ++h) atStart += changed(h, 105) ? 1 : 0;
    EXPECT_GT(inverted, 5);
    EXPECT_LT(inverted, 30);
    EXPECT_EQ(atStart, 0);
    // B (content from (320, 60)) shows a 2-pixel band just outside (20, 20)-(60, 100).
    struct Case { int h; bool band; };
    // Columns are local to B, on local row 40, halfway down the region. The band takes 18 and 19
    // on the left and 100 and 101 on the right; its neighbors must stay untouched.
    const Case cases[] = {{99, false}, {100, true}, {101, true}, {102, false}, {17, false}, {18, true}, {19, true}, {20, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.h);
        EXPECT_EQ(changed(320 + c.h, 60 + 40), c.band);
    }
    // Afterwards nothing of either is left.
    const std::vector<uint32_t> after(ScreenPixels(), ScreenPixels() + ScreenWidth() * ScreenHeight());
    EXPECT_TRUE(before == after);
    // The leave message that follows the drop is what clears the flag.
    EXPECT_FALSE(gHiliteInB);
    DisposeRgn(region);
}

TEST_F(DragSession, TextDroppedByAnotherProgramReachesTheWindowUnderTheMouse) {
    struct Case { int16_t h, v; const char* utf8; const char* name; const char* mac; };
    const Case cases[] = {
        {400, 150, "caf\xC3\xA9\nbar", "B", "caf\x8E\rbar"},     // Mac Roman, CR line ends
        {100, 150, "/home/u/a b.txt", "A", "/home/u/a b.txt"},
        {300, 400, "lost", "", ""},                              // on the desk: nobody
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        // All cases share one session, so leftovers from the previous drop would otherwise count
        // for the next.
        gSeen.clear();
        gReceived.clear();
        display.PostDropText(c.h, c.v, c.utf8);
        EventRecord ev;
        // Fetching an event pumps the host's input, and the handlers have run by the time it
        // returns. The event itself does not matter here.
        GetNextEvent(everyEvent, &ev);
        EXPECT_EQ(gReceived, c.mac);
        // An outside drop runs the whole sequence at a single point, for B "B1 B2 B3 B0 B4 B5 ".
        // An empty name means no handler is called.
        const std::string want = *c.name ? std::string(c.name) + "1 " + c.name + "2 " + c.name + "3 " + c.name +
                                               "0 " + c.name + "4 " + c.name + "5 "
                                         : "";
        EXPECT_EQ(Messages(), want);
    }
}

// A drop from another program while the program's own drag is followed waits for its end.
TEST_F(DragSession, AHostDropDuringADragIsDeliveredAfterIt) {
    RgnHandle region = NewRgn();
    Rect r{100, 100, 112, 130};
    RectRgn(region, &r);
    display.PostMouseDown(100, 100);
    display.PostMouseMove(400, 120);
    display.PostDropText(100, 150, "later");
    display.PostMouseUp(400, 120);
    EXPECT_EQ(Drag(Point{100, 100}, region), noErr);
    // The foreign text is posted before the release, yet A's second sequence starts only after B5.
    // No event is fetched in between, so it is delivered before TrackDrag returns.
    EXPECT_EQ(Messages(), "A1 A2 A3 A4 A5 B1 B2 B3 B0 B4 B5 A1 A2 A3 A0 A4 A5 ");
    // B's receive stored "moved" first; the later drop on A replaced it.
    EXPECT_EQ(gReceived, "later");
    DisposeRgn(region);
}

// A highlight belongs to a window: none outside one, and a closed window takes its own along.
TEST_F(DragSession, HighlightsAreDrawnOnlyInOpenWindows) {
    RgnHandle r = NewRgn();
    Rect inner{20, 20, 60, 100};
    RectRgn(r, &inner);
    GrafPtr wm;
    GetWMgrPort(&wm);
    SetPort(wm);
    // The Window Manager's port belongs to no window, so there is nothing to highlight.
    EXPECT_EQ(ShowDragHilite(drag, r, true), paramErr);
    SetPort(b);
    EXPECT_EQ(ShowDragHilite(drag, r, true), noErr);
    // True puts the band inside the region's edge, so local column 20 is part of it while column
    // 30 is plain content on the same row.
    EXPECT_NE(ScreenPixels()[(60 + 40) * ScreenWidth() + 320 + 20], ScreenPixels()[(60 + 40) * ScreenWidth() + 320 + 30]);
    DisposeWindow(b);
    // The window went away with its highlight still showing, and hiding it afterwards must still
    // succeed.
    EXPECT_EQ(HideDragHilite(drag), noErr);
    EXPECT_EQ(ShowDragHilite(0xFFFF, r, true), badDragRefErr);
    DisposeRgn(r);
}

}  // namespace
