// model/blocks/tests/BlockWorksheetTest.cpp
// Blocks on the worksheet: which part a point hits, how a block is connected, the hit
// passes of the worksheet, the selection's region, moving a selection with its dots,
// where new blocks go and which block types are refused, column widths and clients.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/windows/CDesktop.h"
#include "model/blocks/BlockDialogView.h"
#include "model/blocks/PlaceBlocks.h"
#include "model/blocks/tests/ImageTestSupport.h"
#include "model/blocktypes/RunFlags.h"
#include "framework/core/LongCoords.h"
#include "model/worksheet/CDotBlock.h"
#include "model/worksheet/CNotebook.h"
#include "model/worksheet/CloneClientList.h"
#include "model/worksheet/CTextBlock.h"
#include "model/worksheet/CNetList.h"
#include "model/worksheet/DebuggerWindows.h"
#include "model/worksheet/WorksheetView.h"
#include "shell/Preferences.h"
#include "shell/Scaling.h"
#include "toolbox/dialogs/AlertLog.h"
#include "toolbox/menus/Menus.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/sound/Sound.h"

namespace {

using namespace imagetest;

// An object that answers a fixed part code inside its frame.
class PartObj : public CWorkShtObj {
public:
    // Tests set `part` directly, so a hit gives whatever they choose, and the connector argument
    // is left unwritten. PtInRect takes the top and left edges as inside and the bottom and right
    // edges as outside, so a frame from 0 to 50 is hit at 49 but not at 50.
    int32_t GetPartHit(Point pt, uint8_t*) override {
        Rect r;
        GetModWhere(&r, false, false);
        return PtInRect(pt, &r) ? part : 0;
    }
    // May be changed after the object is placed: the next hit query reads the new value, which
    // lets one object act as text and then as body within a test.
    int32_t part = kPartBody;
};

// A pane that is only a frame and a place point.
class PlaceView : public WorksheetView {
public:
    // Ignores the pane, so the pane pointer may be a mere token. The answer is `visible`, which a
    // test can change between two calls.
    Boolean GetFrame(CWorkShtPane*, Rect* frame) override {
        *frame = visible;
        return true;
    }
    Boolean GetPlacePoint(CWorkShtPane*, Point* where) override {
        *where = place;
        return true;
    }
    // Keeps the point handed back by the worksheet, so the next GetPlacePoint returns the advanced
    // one. A run of placements depends on this round trip.
    void SetPlacePoint(CWorkShtPane*, Point where) override { place = where; }
    Rect visible = {0, 0, 300, 400};
    Point place = {0, 0};
};

// Its address serves as a pane pointer that is not null. No CWorkShtPane object stands behind it,
// so it must not be dereferenced, and a view that ignores its pane argument has to be installed
// while it is in use.
char gPaneStandIn;
CWorkShtPane* FakePane() { return reinterpret_cast<CWorkShtPane*>(&gPaneStandIn); }

// Places fixed-part objects and dots on the fixture's worksheet and undoes the global state that
// its tests change. Tests may set the draw tool, the running flag, the worksheet view and the pane
// freely, but any other global hook they set has to be cleared by the test itself.
class BlocksOnSheet : public ImageFixture {
protected:
    void TearDown() override {
        gDrawTool = 1;
        gSimulation = false;
        ResetWorksheetView();
        ws_->pane = nullptr;
        ImageFixture::TearDown();
    }
    // The object is initialized with its frame and worksheet before it goes into the worksheet's
    // lists. Objects added later lie above earlier ones, so the order of the AddPart calls decides
    // which one is on top.
    PartObj* AddPart(Rect frame, int32_t part) {
        PartObj* o = new PartObj;
        o->IWorkShtObj(&frame, ws_);
        o->part = part;
        o->PutInBlockLists(false);
        return o;
    }
    CDotBlock* AddDot(Point where) {
        CDotBlock* d = new CDotBlock;
        d->IDotBlock(ws_, where);
        d->PutInBlockLists(false);
        return d;
    }
};

// Walks the edges of the hit rectangles, where an error of one pixel would show, then checks a
// connector of negative type and a zoomed worksheet.
TEST_F(BlocksOnSheet, GetPartHitTellsConnectorsBodyAndMisses) {
    // Calc's frame: (v 10, h 20) to (40, 60); connector 0 at (10..18, 20..28), connector
    // 1 at (20..28, 20..28); each hit grown by one pixel.
    CBlock* b = Place("Calc", Point{10, 20});
    struct Case { int16_t v, h; int32_t part; int con; };
    // Grown by one, connector 0 covers rows 9 to 18 and connector 1 rows 19 to 28, both in columns
    // 19 to 28. So row 18 still belongs to connector 0, row 19 already to connector 1, and row 29
    // falls through to the body. Row 40 and column 60 are the frame's excluded bottom and right
    // edges.
    const Case cases[] = {
        {10, 20, kPartConn, 0}, {18, 28, kPartConn, 0}, {19, 22, kPartConn, 1},
        {29, 28, kPartBody, -1}, {30, 40, kPartBody, -1}, {39, 59, kPartBody, -1},
        {9, 22, 0, -1},    // in connector 0's grown rectangle, outside the frame
        {10, 60, 0, -1}, {40, 30, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.v << "," << c.h);
        // 99 is no connector of this block, so a hit that failed to write the index would be
        // noticed. For body hits and misses the value left in `con` is not checked.
        uint8_t con = 99;
        EXPECT_EQ(b->GetPartHit(Point{c.v, c.h}, &con), c.part);
        if (c.con >= 0) {
            EXPECT_EQ(con, c.con);
        }
    }
    BlockTypeDescription hidden;
    hidden.name = "Hidden";
    hidden.cons = {{0, -1}};
    hidden.icon = {0, 0, 20, 20};
    // A type has to be added before Read, which reopens the file as a new library, and looked up
    // after it, because Type searches the library read last.
    AddType(hidden);
    Read();
    CBlock* h = Place("Hidden", Point{100, 100});
    uint8_t con = 99;
    EXPECT_EQ(h->GetPartHit(Point{101, 101}, &con), kPartBody);   // a negative type is body
    // Zoomed to 200 %, the connector lies at twice the coordinates.
    ws_->SetScale(200);
    // At 200 % the frame runs from (20, 40) to (80, 120) and connector 0 from (20, 40) to (36,
    // 56). The point (21, 41) is thus on the connector, while (11, 21), a hit at normal size, now
    // lies outside the frame.
    EXPECT_EQ(b->GetPartHit(Point{21, 41}, &con), kPartConn);
    EXPECT_EQ(con, 0);
    EXPECT_EQ(b->GetPartHit(Point{11, 21}, &con), 0);
}

TEST_F(BlocksOnSheet, HowConnectedFollowsOutputsAndInputsThroughTheNet) {
    CBlock* source = PlaceCalc(Point{0, 0}, 1, "source");
    CBlock* middle = PlaceCalc(Point{0, 100}, 2, "middle");
    CBlock* sink = PlaceCalc(Point{0, 200}, 3, "sink");
    CBlock* alone = PlaceCalc(Point{100, 0}, 4, "alone");
    CBlock* toDot = PlaceCalc(Point{100, 100}, 5, "to a dot");
    ASSERT_TRUE(Connect(source, 1, middle, 0));
    // middle's output reaches sink through a dot.
    CDotBlock* dot = AddDot(Point{20, 180});
    ASSERT_TRUE(Connect(middle, 1, dot, 0));
    ASSERT_TRUE(Connect(dot, 0, sink, 0));
    ASSERT_TRUE(Connect(toDot, 0, AddDot(Point{150, 150}), 0));
    struct Case { CBlock* block; int16_t state; };
    const Case cases[] = {{source, 2}, {middle, 4}, {sink, 3}, {alone, 1}, {toDot, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.block->HowConnected(), c.state) << c.block->label + 1;
        // The result is also stored in the block, so both the return value and `conState` must
        // agree after the call.
        EXPECT_EQ(c.block->conState, c.state);
    }
    // With the feedback flag set, a block with a connected output reports 3, whether its input is
    // connected (`middle`, 4 before) or not (`source`, 2 before).
    source->feedback = 1;
    middle->feedback = 1;
    EXPECT_EQ(source->HowConnected(), 3);
    EXPECT_EQ(middle->HowConnected(), 3);
}

// Three objects share one frame, so the same point hits them all and the order of the search alone
// decides which is found. Each step below takes away the reason for the previous winner: first the
// text part, then the selection, then the skip flags of the upper two.
TEST_F(BlocksOnSheet, WhatModPassesTextThenSelectedThenAnyFromTheTop) {
    const Rect r = {0, 0, 50, 50};
    struct Step { const char* what; int tool; int32_t want; int index; };
    // Index 1: text part, lowest; 2: plain body, selected; 3: body on top.
    PartObj* text = AddPart(r, kPartText);
    PartObj* selected = AddPart(r, kPartBody);
    PartObj* top = AddPart(r, kPartBody);
    CWorkShtObj* found = nullptr;
    uint8_t con;
    EXPECT_EQ(ws_->WhatMod(false, Point{10, 10}, &found, &con, nullptr, nullptr), kPartText);
    EXPECT_EQ(found, text);   // a text wins over bodies drawn above it
    text->part = kPartBody;
    selected->SelectWkObj(false, false);
    EXPECT_EQ(ws_->WhatMod(false, Point{10, 10}, &found, &con, nullptr, nullptr), kPartBody);
    EXPECT_EQ(found, selected);   // a selected object wins over one above it
    selected->UnselectWkObj(false);
    EXPECT_EQ(ws_->WhatMod(false, Point{10, 10}, &found, &con, nullptr, nullptr), kPartBody);
    EXPECT_EQ(found, top);
    top->skip = 1;
    selected->skip = 1;
    EXPECT_EQ(ws_->WhatMod(false, Point{10, 10}, &found, &con, nullptr, nullptr), kPartBody);
    EXPECT_EQ(found, text);   // skipped objects are passed over
    // The lowest object is now skipped as well, but it is a text part again. The search for texts
    // does not heed `skip`, so it is still found, whereas a body in its place would have been
    // passed over like the other two.
    text->skip = 1;
    text->part = kPartText;
    EXPECT_EQ(ws_->WhatMod(false, Point{10, 10}, &found, &con, nullptr, nullptr), kPartText);
    EXPECT_EQ(found, text);   // ... but not for their text
    // On a miss the object pointer is set to null and does not keep the previous hit, so callers
    // may test it instead of the part code.
    EXPECT_EQ(ws_->WhatMod(false, Point{80, 80}, &found, &con, nullptr, nullptr), 0);
    EXPECT_EQ(found, nullptr);
}

// WhatMod first finds what lies under the point, then adapts it to the current draw tool. The same
// connector is a connector for tool 1 but a body for tools 3, 4 and 17, and a body is nothing at
// all for tools 2 and 5.
TEST_F(BlocksOnSheet, WhatModTurnsPartsIntoWhatTheToolWants) {
    CBlock* a = Place("Calc", Point{10, 20});
    CBlock* b = Place("Calc", Point{10, 200});
    ASSERT_TRUE(Connect(a, 1, b, 0));
    struct Case { int16_t tool; Point pt; Boolean wires; int32_t want; };
    // The wire leaves connector 1 of the left block, whose rows 20 to 28 have their middle at 24,
    // so (24, 100) lies on its level stretch between the two blocks. The connector point is the
    // block's corner (10, 20), inside connector 0.
    const Point onCon = {10, 20}, onBody = {30, 40}, onWire = {24, 100}, nowhere = {200, 300};
    const Case cases[] = {
        {1, onCon, true, kPartConn}, {3, onCon, true, kPartBody}, {4, onCon, true, kPartBody},
        {17, onCon, true, kPartBody}, {17, onWire, true, 0}, {1, onBody, true, kPartBody},
        {1, onWire, true, kPartWire}, {1, onWire, false, 0}, {2, onBody, true, 0},
        {5, onBody, true, 0}, {1, nowhere, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tool " << c.tool << " at " << c.pt.v << "," << c.pt.h);
        gDrawTool = c.tool;
        CWorkShtObj* found = nullptr;
        uint8_t con = 0;
        // Fresh for each case, so the ends compared below can only come from this call. They are
        // checked when a wire is expected and otherwise left alone.
        NetRec2 wire{};
        EXPECT_EQ(ws_->WhatMod(c.wires, c.pt, &found, &con, &wire, nullptr), c.want);
        if (c.want == kPartWire) {
            EXPECT_TRUE(wire.objA == a && wire.objB == b);
        }
    }
    gDrawTool = 1;
    // The same point and tool gave a wire in the table above. With this flag set it must give
    // nothing, although the wire still exists and the caller asks for wires.
    ws_->displayRecord[0] = 1;   // connections hidden
    CWorkShtObj* found = nullptr;
    NetRec2 wire{};
    EXPECT_EQ(ws_->WhatMod(true, Point{24, 100}, &found, nullptr, &wire, nullptr), 0);
}

// Builds 10 rows of 15 squares, each 10 wide at a step of 20, so the last one ends at (190, 290).
// With 150 objects selected the region is the plain rectangle from (0, 0) to (190, 290), gaps
// included, while a small selection keeps its exact shape. The caller owns the returned region and
// has to dispose of it.
TEST_F(BlocksOnSheet, ManySelectedObjectsGiveTheirBoundingRectangleAsRegion) {
    Rect bounds = {0, 0, 0, 0};
    for (int i = 0; i < 150; ++i) {
        int16_t top = static_cast<int16_t>(20 * (i / 15)), left = static_cast<int16_t>(20 * (i % 15));
        Rect r = {top, left, static_cast<int16_t>(top + 10), static_cast<int16_t>(left + 10)};
        AddPart(r, kPartBody)->SelectWkObj(false, false);
        if (i == 0) bounds = r; else UnionRect(&bounds, &r, &bounds);
    }
    RgnHandle rgn = ws_->GetSelectedRgn(Point{0, 0});
    EXPECT_EQ(ws_->selectionCount, 150);
    RgnHandle rect = NewRgn();
    RectRgn(rect, &bounds);
    EXPECT_TRUE(EqualRgn(rgn, rect));
    DisposeRgn(rgn);
    // A few: the gaps between them stay outside.
    ws_->UnselectAllBlocks();
    EXPECT_EQ(ws_->selectionCount, 0);
    // Squares 1 and 3 cover columns 0 to 9 and 40 to 49. Column 25 lies in square 2, which is not
    // selected, so a bounding rectangle would wrongly contain it.
    static_cast<CWorkShtObj*>(ws_->objects->NthItem(1))->SelectWkObj(false, false);
    static_cast<CWorkShtObj*>(ws_->objects->NthItem(3))->SelectWkObj(false, false);
    rgn = ws_->GetSelectedRgn(Point{0, 0});
    EXPECT_TRUE(PtInRgn(Point{5, 5}, rgn));
    EXPECT_TRUE(PtInRgn(Point{5, 45}, rgn));
    EXPECT_FALSE(PtInRgn(Point{5, 25}, rgn));
    DisposeRgn(rgn);
    DisposeRgn(rect);
}

// The chain of three wires runs from block `a` through two dots to block `b`. A dot joins the
// selection when the blocks at both ends of its chain are selected, since otherwise a move would
// pull the dots away from the end that stays.
TEST_F(BlocksOnSheet, DotChainsBetweenSelectedBlocksJoinTheSelectionAndMoveWithIt) {
    CBlock* a = Place("Calc", Point{10, 20});
    CBlock* b = Place("Calc", Point{100, 200});
    CDotBlock* d1 = AddDot(Point{24, 100});
    CDotBlock* d2 = AddDot(Point{104, 100});
    ASSERT_TRUE(Connect(a, 1, d1, 0));
    ASSERT_TRUE(Connect(d1, 0, d2, 0));
    ASSERT_TRUE(Connect(d2, 0, b, 0));
    a->SelectWkObj(false, false);
    ws_->SelectConsAdd();
    EXPECT_FALSE(d1->selected);   // the chain ends at an unselected block
    EXPECT_FALSE(d2->selected);
    b->SelectWkObj(false, false);
    ws_->SelectConsAdd();
    EXPECT_TRUE(d1->selected);
    EXPECT_TRUE(d2->selected);

    std::vector<Rect> before;
    for (CWorkShtObj* o : std::vector<CWorkShtObj*>{a, b, d1, d2}) before.push_back(o->modWhere);
    // A Point is written v first, so the move from (0, 0) to (7, 30) is 7 down and 30 to the
    // right. OffsetRect below takes the horizontal distance first, hence its 30, 7.
    ws_->MoveSelectedObjs(Point{0, 0}, Point{7, 30});
    int i = 0;
    for (CWorkShtObj* o : std::vector<CWorkShtObj*>{a, b, d1, d2}) {
        Rect want = before[static_cast<size_t>(i++)];
        OffsetRect(&want, 30, 7);
        EXPECT_TRUE(EqualRect(&o->modWhere, &want)) << "object " << i;
    }
    // The list used for the move must be gone afterwards, and the move leaves the worksheet marked
    // dirty. The net of the three wires stays whole, as the ends moved together.
    EXPECT_EQ(ws_->moveList, nullptr);
    EXPECT_TRUE(ws_->dirty);
    EXPECT_EQ(a->GetNetList(1)->GetNumItems(), 3);

    // One wire of the chain selected grows to all three; whole nets too.
    ws_->UnselectAll();
    NetRec2 middle;
    int32_t index = 0;
    CNetList* net = a->GetNetList(1);
    net->GetNet(2, &middle);
    ws_->SelectWire(&middle);
    ws_->SelectAllBlocks(false);
    // Fatal on failure, because the next line goes through the pointer. It is null whenever no
    // wire is selected, as the check after the next UnselectAll shows.
    ASSERT_NE(ws_->selectedWires, nullptr);
    EXPECT_EQ(ws_->selectedWires->GetNumItems(), 3);
    EXPECT_EQ(ws_->GetSize(true), 0);   // with wires selected a copy of the selection is empty
    (void)index;

    ws_->UnselectAll();
    EXPECT_EQ(ws_->selectedWires, nullptr);
    d1->SelectWkObj(false, false);
    EXPECT_FALSE(ws_->SelectConsForDelete());   // only a dot: no connector texts
}

// Each call hands out the stored point and stores it moved by (8, 8), as long as it lies in the
// visible area less 72. From (200, 300) that gives four points, the last at (224, 324). The stored
// 232 is then past the bottom limit of 228, so each further call answers 20 in from the visible
// area's corner.
TEST_F(BlocksOnSheet, GetPlacePtStepsUntilTheVisibleAreaEnds) {
    PlaceView view;
    SetWorksheetView(view);
    ws_->pane = FakePane();
    view.place = Point{200, 300};
    // The visible area less 72: right 328, bottom 228.
    const Point want[] = {{200, 300}, {208, 308}, {216, 316}, {224, 324}, {20, 20}, {20, 20}};
    for (const Point& w : want) {
        Point got;
        ws_->GetPlacePt(&got);
        EXPECT_EQ(got.v, w.v);
        EXPECT_EQ(got.h, w.h);
    }
    EXPECT_EQ(view.place.v, 232);   // unchanged once outside
    // The fallback follows the visible corner and not the worksheet's origin: a frame starting at
    // (100, 50) gives (120, 70). Here the stored point lies above and to the left of the area
    // instead of past its end.
    view.visible = Rect{100, 50, 400, 500};
    view.place = Point{10, 10};
    Point got;
    ws_->GetPlacePt(&got);
    EXPECT_EQ(got.v, 120);
    EXPECT_EQ(got.h, 70);
}

// One description is changed step by step and added several times, so each type inherits what the
// previous one set. Machine flags are written straight into the header in memory after Read, since
// looking up a type needs the library to be read first.
TEST_F(BlocksOnSheet, PlaceNewBlockRefusesWhatCannotBePlaced) {
    BlockTypeDescription s;
    s.icon = {0, 0, 20, 20};
    s.cons = {{0, 15}};
    s.name = "NoIcon";
    s.icon = {0, 0, 0, 0};
    AddType(s);
    s.icon = {0, 0, 20, 20};
    s.name = "*BAD* Broken";
    AddType(s);
    s.name = "NoCode";
    AddType(s);
    s.name = "Coded";
    // Code without any handler is enough: AddType writes an 'MCOD' resource as soon as the bytes
    // are not empty. The setting carries over to "OtherMachine", which is therefore refused for
    // its flags and not for lack of code.
    s.code = RecordingCode(84, {}, 0);
    AddType(s);
    s.name = "OtherMachine";
    AddType(s);
    Read();
    (*Type("OtherMachine")->blockHeader)[parm::kMachineFlags] = 1;   // 68K only
    (*Type("Coded")->blockHeader)[parm::kMachineFlags] = 2;
    (*Type("NoCode")->blockHeader)[parm::kMachineFlags] = 2;
    struct Case { const char* what; CVocab* vocab; bool running; bool placed; size_t alerts; int beeps; };
    const Case cases[] = {
        {"no block type", nullptr, false, false, 0, 0},
        {"no icon", Type("NoIcon"), false, false, 0, 0},
        {"another machine's code", Type("OtherMachine"), false, false, 1, 1},
        {"a bad block type", Type("*BAD* Broken"), false, false, 0, 0},
        {"during a run", Type("Coded"), true, false, 0, 0},
        {"without compiled code (a warning)", Type("NoCode"), false, true, 1, 0},
        {"a coded block type", Type("Coded"), false, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs::ClearAlertLog();
        gSimulation = c.running;
        // A tool other than 1, so that the check after a successful placement proves the tool was
        // set back. After a refusal the tool is not checked.
        gDrawTool = 3;
        // The beep counter runs on through the whole program, so the difference is compared. The
        // alert log is cleared for each case and can be compared directly.
        int beeps = SysBeepCount();
        int32_t objects = ws_->objects->GetNumItems();
        CWorkShtObj* placed = ws_->PlaceNewBlock(c.vocab, Point{40, 50});
        gSimulation = false;
        EXPECT_EQ(placed != nullptr, c.placed);
        EXPECT_EQ(dialogs::AlertLog().size(), c.alerts);
        EXPECT_EQ(SysBeepCount() - beeps, c.beeps);
        if (!c.placed) {
            EXPECT_EQ(ws_->objects->GetNumItems(), objects);
            continue;
        }
        EXPECT_EQ(gDrawTool, 1);
        EXPECT_TRUE(placed->selected);
        // Two of the cases place a block on the same worksheet. The count is 1 after the second as
        // well, so a new block becomes the sole selection and does not add to the earlier one.
        EXPECT_EQ(ws_->selectionCount, 1);
        EXPECT_EQ(placed->modWhere.top, 40);
        EXPECT_EQ(placed->modWhere.left, 50);
        EXPECT_EQ(ws_->objects->NthItem(placed->objIndex), placed);
    }
}

// A width record is keyed by the table's name, with the number of columns at offset 32 and the
// widths from offset 40, two bytes each and starting with column 0. For 3 columns the widths 0 to
// 3 end at 40 + 2 * 4 = 48, the size checked here.
TEST_F(BlocksOnSheet, ColumnWidthsAreKeptPerTableName) {
    CBlock* b = Place("Calc");
    // Without a pane, the named item's columns + 1; a name no item has changes nothing.
    b->SetDTColumnWidth(nullptr, PStr("T"), 2, 50, false);
    ASSERT_NE(b->columnWidths, nullptr);
    ASSERT_EQ(GetHandleSize(b->columnWidths), 42 + 2 * 3);
    // Reads through the handle afresh at each call. A pointer kept across SetDTColumnWidth could
    // go stale, because a handle's block may move when it is resized.
    auto width = [&](int32_t record, int c) { return parm::Get16(*b->columnWidths + record, 40 + 2 * c); };
    EXPECT_EQ(parm::Get16(*b->columnWidths, 32), 3);
    EXPECT_EQ(width(0, 1), 33);
    EXPECT_EQ(width(0, 2), 50);
    EXPECT_EQ(width(0, 3), 76);   // the last column keeps a width, or the table would not draw it
    b->SetDTColumnWidth(nullptr, PStr("t"), 1, 40, false);   // the name ignores case
    EXPECT_EQ(width(0, 1), 40);
    b->SetDTColumnWidth(nullptr, PStr("t"), 4, 99, false);   // outside 0..n: nothing
    EXPECT_EQ(GetHandleSize(b->columnWidths), 48);
    b->SetDTColumnWidth(nullptr, PStr("Nope"), 1, 10, false);
    EXPECT_EQ(GetHandleSize(b->columnWidths), 48);

    // The block's old index is translated to its current one. An index that the block did not have
    // before gives 0 and not a neighbouring value.
    EXPECT_EQ(b->GetCorrectPaneIndex(b->oldGlobalIndex), b->globalIndex);
    EXPECT_EQ(b->GetCorrectPaneIndex(b->oldGlobalIndex + 7), 0);
}

// The addresses of three chars stand for panes and are compared as mere identities. Indexes count
// from 0 and close up on removal: pane 1 falls to index 0 once pane 0 has gone. Adding null leaves
// no entry behind, or the list could not vanish with pane 1. The next addition starts a new list.
TEST_F(BlocksOnSheet, TheClientListEndsWhenItsLastPaneGoes) {
    CBlock* b = Place("Calc");
    char panes[3];
    b->AddServerItem(reinterpret_cast<CObject*>(&panes[0]), nullptr);
    b->AddServerItem(reinterpret_cast<CObject*>(&panes[1]), nullptr);
    b->AddServerItem(nullptr, nullptr);
    EXPECT_EQ(b->GetServerIndex(reinterpret_cast<CObject*>(&panes[1])), 1);
    EXPECT_EQ(b->GetServerIndex(reinterpret_cast<CObject*>(&panes[2])), -1);
    b->RemoveServerItem(reinterpret_cast<CObject*>(&panes[0]));
    EXPECT_EQ(b->GetServerIndex(reinterpret_cast<CObject*>(&panes[1])), 0);
    b->RemoveServerItem(reinterpret_cast<CObject*>(&panes[1]));
    EXPECT_EQ(b->serverList, nullptr);
    b->AddServerItem(reinterpret_cast<CObject*>(&panes[2]), nullptr);
    EXPECT_EQ(b->GetServerIndex(reinterpret_cast<CObject*>(&panes[2])), 0);
}

}  // namespace

namespace {

// A dot that counts the moves it is told of.
class CountingDot : public CDotBlock {
public:
    // Does not call the inherited method, so the dot neither moves nor reroutes its wire. What
    // remains is the record of who moved, through which connector and how far.
    void MoveRightAngle(CWorkShtObj* mover, uint8_t con, int16_t h, int16_t v, Boolean) override {
        calls.push_back({mover, con, h, v});
    }
    struct Call { CWorkShtObj* mover; int con; int h, v; };
    std::vector<Call> calls;
};

// The block dialog windows as calls recorded.
class RecordingDialogs : public BlockDialogView {
public:
    // The state is set by the test and does not follow the recorded calls: after "show" the dialog
    // still counts as closed unless `open` is changed.
    Boolean DialogOpen(CBlock*) override { return open; }
    void OpenStructure(CBlock*) override { calls.push_back("structure"); }
    void BringDialogToFront(CBlock*) override { calls.push_back("front"); }
    void CreateDialog(CBlock*) override { calls.push_back("create"); }
    void ShowDialog(CBlock*, Boolean animate) override { calls.push_back(animate ? "show zoomed" : "show"); }
    void CloseDialog(CBlock*) override { calls.push_back("close"); }
    TablePaneState TableState(void*) override { return table; }
    // Stores the record number in the state that TableState hands out, so a number assigned by one
    // call of the block is seen by its next call, as with a real table.
    void SetTableRecord(void*, int16_t record) override { table.record = record; }
    bool open = false;
    TablePaneState table;
    std::vector<std::string> calls;
};

// Adds recorded dialog windows and counting dots to the worksheet fixture, for tests that follow
// the effects of a user's edit.
class Editing : public BlocksOnSheet {
protected:
    // The recording view is a local of the test body and has ended by now, so it is taken out
    // before the worksheet and its blocks go.
    void TearDown() override {
        ResetBlockDialogView();
        BlocksOnSheet::TearDown();
    }
    CountingDot* AddCounting(Point where) {
        CountingDot* d = new CountingDot;
        d->IDotBlock(ws_, where);
        d->PutInBlockLists(false);
        return d;
    }
};

// Two wires leave connector 1 and one enters connector 0. Each far end gets one call that carries
// the moving block's connector, not its own: the outgoing dots are wired at their connector 0 yet
// are told 1. Move takes the horizontal distance first, so left goes from 20 to 25 and top from 10
// to 17.
TEST_F(Editing, MovingABlockTellsEachFarEndOnceAndDisconnectCutsEveryWire) {
    CBlock* a = Place("Calc", Point{10, 20});
    CountingDot* out1 = AddCounting(Point{24, 100});
    CountingDot* out2 = AddCounting(Point{60, 100});
    CountingDot* in = AddCounting(Point{14, 0});
    ASSERT_TRUE(Connect(a, 1, out1, 0));
    ASSERT_TRUE(Connect(a, 1, out2, 0));
    ASSERT_TRUE(Connect(in, 0, a, 0));
    a->Move(5, 7, false);
    EXPECT_EQ(a->modWhere.left, 25);
    EXPECT_EQ(a->modWhere.top, 17);
    struct Want { CountingDot* dot; int con; };
    for (const Want& w : {Want{out1, 1}, Want{out2, 1}, Want{in, 0}}) {
        ASSERT_EQ(w.dot->calls.size(), 1u);
        EXPECT_EQ(w.dot->calls[0].mover, a);
        EXPECT_EQ(w.dot->calls[0].con, w.con);
        EXPECT_EQ(w.dot->calls[0].h, 5);
        EXPECT_EQ(w.dot->calls[0].v, 7);
    }
    CNetList* cut = new CNetList;
    // The list has to be initialized before Disconnect can collect the cut wires in it. Afterwards
    // the wires are gone at both ends, and the list, which belongs to the caller, holds all three.
    cut->INetList(nullptr, 0, 0, 0);
    a->Disconnect(cut);
    EXPECT_EQ(cut->GetNumItems(), 3);
    EXPECT_EQ(a->wireCount, 0);
    EXPECT_EQ(out1->wireCount + out2->wireCount + in->wireCount, 0);
    EXPECT_EQ(a->HowConnected(), 1);
    cut->Dispose();
}

// Follows the order of decisions: a hidden block does nothing unless forced, the option key leads
// to the structure window, an open dialog comes to the front, and otherwise a dialog is created
// and then shown. The warning about missing code also comes when the dialog is already open, but
// not on the way to the structure window.
TEST_F(Editing, DoubleClickOpensTheDialogOnceOrTheStructureWindow) {
    RecordingDialogs dialogs;
    SetBlockDialogView(dialogs);
    CBlock* b = Place("Calc", Point{10, 20});
    struct Case { const char* what; bool open; int16_t modifiers; int32_t animate; std::vector<std::string> calls; };
    const Case cases[] = {
        {"closed", false, 0, 1, {"create", "show zoomed"}},
        {"closed, not animated", false, 0, 0, {"create", "show"}},
        {"already open: only to the front", true, 0, 1, {"front"}},
        {"option key on a coded block type", false, 0x0800, 1, {"structure"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.calls.clear();
        dialogs.open = c.open;
        dialogs::ClearAlertLog();
        b->DoubleClick(Point{0, 0}, c.modifiers, c.animate, false);
        EXPECT_EQ(dialogs.calls, c.calls);
        // Calc has no compiled code: message 39 comes before the dialog.
        EXPECT_EQ(dialogs::AlertLog().size(), c.calls[0] == "structure" ? 0u : 1u);
    }
    b->invisible = 1;
    dialogs.calls.clear();
    b->DoubleClick(Point{0, 0}, 0, 1, false);
    EXPECT_TRUE(dialogs.calls.empty());   // a hidden block, unless forced
    b->DoubleClick(Point{0, 0}, 0, 1, true);
    EXPECT_FALSE(dialogs.calls.empty());

    // Without an 'MSTA' resource the type has no dialog to create. The double-click then ends in a
    // single message, with no window call before it.
    BlockTypeDescription plain;
    plain.name = "NoDialog";
    plain.hasMsta = false;
    plain.icon = {0, 0, 20, 20};
    AddType(plain);
    Read();
    CBlock* n = Place("NoDialog");
    dialogs.calls.clear();
    dialogs::ClearAlertLog();
    n->DoubleClick(Point{0, 0}, 0, 1, false);
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_EQ(dialogs::AlertLog().size(), 1u);   // message 6
}

// Widths are found by the record number held in the table's state. A record is trusted while its
// column count equals the table's; when they differ, the defaults apply (20 for column 1, 30 for
// the others), the table's record number returns to 0 and the stored name is emptied so the record
// no longer matches it.
TEST_F(Editing, AStaleWidthRecordFallsBackToTheDefaultsAndLosesItsName) {
    RecordingDialogs dialogs;
    SetBlockDialogView(dialogs);
    CBlock* b = Place("Calc");
    char pane;
    dialogs.table = {3, 20, 30, 0};
    EXPECT_EQ(b->GetDTColumnWidth(reinterpret_cast<CObject*>(&pane), 0, 1), 20);   // no widths yet
    EXPECT_EQ(b->GetDTColumnWidth(reinterpret_cast<CObject*>(&pane), 0, 2), 30);
    b->SetDTColumnWidth(reinterpret_cast<CObject*>(&pane), PStr("Table"), 2, 55, true);
    EXPECT_EQ(dialogs.table.record, 1);
    EXPECT_EQ(parm::Get16(*b->columnWidths, 40 + 2), 76);   // the flag widens column 1
    EXPECT_EQ(b->GetDTColumnWidth(reinterpret_cast<CObject*>(&pane), 0, 2), 55);
    parm::Put16(*b->columnWidths, 40 + 2 * 3, 0);   // the last column of a record saved with no width
    EXPECT_EQ(b->GetDTColumnWidth(reinterpret_cast<CObject*>(&pane), 0, 3), 30);
    // The stored record still says 3 columns, so the 55 kept for column 2 is no longer used and
    // the answer is the default 30.
    dialogs.table.columns = 4;   // the table grew a column
    EXPECT_EQ(b->GetDTColumnWidth(reinterpret_cast<CObject*>(&pane), 0, 2), 30);
    EXPECT_EQ(dialogs.table.record, 0);
    EXPECT_EQ((*b->columnWidths)[0], 0);   // nameless
}

// Both blocks are of one type, so the header flag that lets a block take a dropped clone holds for
// both, and the position alone decides which is framed. The second half checks when a selection
// counts as connector texts alone.
TEST_F(Editing, FramingDropTargetsAndCompletingADeleteSelection) {
    CBlock* takes = Place("Calc", Point{10, 20});
    CBlock* other = Place("Calc", Point{100, 20});
    (*Type("Calc")->blockHeader)[parm::kHasDragCloneMsg] = 1;
    PlaceView view;
    SetWorksheetView(view);
    ws_->pane = FakePane();
    LongPt on = {30, 40};
    ws_->FrameBlock(&on);
    EXPECT_EQ(takes->highlight, 1);
    EXPECT_EQ(other->highlight, 0);
    LongPt onOther = {120, 40};   // straight from one block onto the next
    ws_->FrameBlock(&onOther);
    EXPECT_EQ(takes->highlight, 0);
    EXPECT_EQ(other->highlight, 1);
    // Set by hand so that two blocks are highlighted at once. A null point has to clear both, not
    // just the block framed last.
    takes->highlight = 1;
    ws_->FrameBlock(nullptr);
    EXPECT_EQ(takes->highlight, 0);
    EXPECT_EQ(other->highlight, 0);
    ws_->pane = nullptr;

    CConTextBlock* named = new CConTextBlock;
    Rect r = {200, 0, 220, 60};
    named->ITextBlock(&r, ws_);
    named->PutInBlockLists(false);
    named->SelectWkObj(false, false);
    // True while the selection consists of the connector text alone; selecting a block beside it
    // turns the answer to false.
    EXPECT_TRUE(ws_->SelectConsForDelete());
    takes->SelectWkObj(false, false);
    EXPECT_FALSE(ws_->SelectConsForDelete());
}

// `parent` stands on the top worksheet and encloses `inner`, and queries and changes travel upward
// along `parentBlock`. HBlockInParent looks at enclosing blocks, so the top worksheet answers
// false even though it holds a Calc itself.
TEST_F(Editing, InnerWorksheetsReachTheirEnclosingBlocks) {
    CBlock* parent = Place("Calc", Point{10, 20});
    CWorkSht* inner = NewWorkSht();
    inner->parentBlock = reinterpret_cast<CHBlock*>(parent);
    CBlock* b = new CBlock;
    b->IBlock(Type("Calc"), inner, Point{0, 0});
    b->PutInBlockLists(false);
    EXPECT_TRUE(inner->HBlockInParent(Type("Calc")));
    EXPECT_FALSE(ws_->HBlockInParent(Type("Calc")));
    EXPECT_FALSE(b->BlockOrParentSelected(ws_));
    // Selecting the parent counts for the worksheet on which the parent stands. Asked about
    // `inner`, the answer stays false, since there the block itself is not selected.
    parent->SelectWkObj(false, false);
    EXPECT_TRUE(b->BlockOrParentSelected(ws_));
    EXPECT_FALSE(b->BlockOrParentSelected(inner));
    // Both marks are cleared first, so the checks prove that SetDirty on the inner worksheet
    // reached the enclosing block and the worksheet above it.
    parent->modifiedStamp = 0;
    ws_->dirty = 0;
    inner->SetDirty();
    EXPECT_TRUE(inner->dirty);
    EXPECT_TRUE(ws_->dirty);
    EXPECT_NE(parent->modifiedStamp, 0u);
    inner->parentBlock = nullptr;
}

// The blocks span (10, 20) to (130, 240), and the area is grown by one pixel on every side, giving
// 9, 19, 131 and 241. With the clone ending at (190, 360) it reaches 191 and 361. Counting the
// clone above the top would have given a top of -51 and a right of 501.
TEST_F(Editing, SizeRectCoversTheObjectsAndStructuresHaveALimit) {
    CBlock* a = Place("Calc", Point{10, 20});
    CBlock* b = Place("Calc", Point{100, 200});
    Rect r;
    ws_->GetSizeRect(&r, false, true);
    EXPECT_EQ(r.top, 9);
    EXPECT_EQ(r.left, 19);
    EXPECT_EQ(r.bottom, 131);
    EXPECT_EQ(r.right, 241);
    // The clones count in the whole worksheet's area; one whose top is negative does not.
    CloneClientRec clone;
    clone.rect = Rect{150, 300, 190, 360};
    AppendClientRecord(&ws_->cloneList, clone, nullptr);
    CloneClientRec above;
    above.rect = Rect{-50, 400, -10, 500};
    AppendClientRecord(&ws_->cloneList, above, nullptr);
    ws_->GetSizeRect(&r, false, true);
    EXPECT_EQ(r.top, 9);
    EXPECT_EQ(r.left, 19);
    EXPECT_EQ(r.bottom, 191);
    EXPECT_EQ(r.right, 361);
    b->SelectWkObj(false, false);
    ws_->GetSizeRect(&r, true, true);
    EXPECT_EQ(r.top, 99);
    (void)a;
    // `b` is still selected from above, so these 70 make 71. The limit ends the command in one
    // alert instead of a window for each block.
    for (int i = 0; i < 70; ++i) Place("Calc", Point{0, 0})->SelectWkObj(false, false);
    dialogs::ClearAlertLog();
    ws_->OpenSelectedStructures();   // 71 selected blocks: error 151
    EXPECT_EQ(dialogs::AlertLog().size(), 1u);
}

}  // namespace

namespace {

// Reads the current port, which must be the fixture's 32-bit world, and does not check the range.
// The mask on rowBytes removes QuickDraw's flag bits, and the one on the result drops the unused
// top byte, so white reads as 0xFFFFFF and black as 0.
uint32_t Pixel(int h, int v) {
    const BitMap& b = qd.thePort->portBits;
    const auto* row = reinterpret_cast<const uint32_t*>(b.baseAddr + (v - b.bounds.top) * (b.rowBytes & 0x3FFF));
    return row[h - b.bounds.left] & 0xFFFFFF;
}

// Counts the pixels that are not white, with the bottom and right edges excluded. A white frame of
// 30 by 40 therefore gives 1200 once it is inverted.
int InkIn(const Rect& r) {
    int n = 0;
    for (int v = r.top; v < r.bottom; ++v)
        for (int h = r.left; h < r.right; ++h) n += Pixel(h, v) != 0xFFFFFF;
    return n;
}

// Draws into an off-screen world 200 wide and 120 high that is the current port for the length of
// the test, so that results can be read back pixel by pixel.
class Drawing : public BlocksOnSheet {
protected:
    void SetUp() override {
        BlocksOnSheet::SetUp();
        static bool started = false;
        // QuickDraw's globals belong to the whole program, so they are set up for the first
        // drawing test and not again for the later ones.
        if (!started) {
            InitGraf(&qd.thePort);
            started = true;
        }
        const Rect bounds = {0, 0, 120, 200};
        ASSERT_EQ(NewGWorld(&world_, 32, &bounds, nullptr, nullptr, 0), noErr);
        SetGWorld(world_, nullptr);
        // The pixels of a new world are not defined. Without erasing, the counts of inked pixels
        // would start from chance values.
        EraseRect(&bounds);
    }
    void TearDown() override {
        gCurrentScale = 0;
        // The test for null is needed because a failed assertion in SetUp skips the test body but
        // still comes here, possibly without a world.
        if (world_ != nullptr) DisposeGWorld(world_);
        BlocksOnSheet::TearDown();
    }
    void Clear() {
        const Rect bounds = {0, 0, 120, 200};
        EraseRect(&bounds);
    }
    GWorldPtr world_ = nullptr;
};

TEST_F(Drawing, SelectionInvertsTheFrameAndDebuggingCodeGetsARedBorder) {
    CBlock* b = Place("Calc", Point{10, 20});   // frame (10, 20) to (40, 60); its icon draws nothing
    const Rect frame = {10, 20, 40, 60};
    b->DrawBlock(nullptr, false);
    EXPECT_EQ(InkIn(frame), 0);
    b->selected = 1;
    b->DrawBlock(nullptr, false);
    EXPECT_EQ(InkIn(frame), 30 * 40);
    Clear();
    b->DrawBlock(nullptr, true);   // plain: no inversion
    EXPECT_EQ(InkIn(frame), 0);
    const Rect elsewhere = {100, 150, 110, 160};
    b->DrawBlock(&elsewhere, false);   // a clip that misses the block draws nothing
    EXPECT_EQ(InkIn(frame), 0);
    b->invisible = 1;
    b->DrawBlock(nullptr, false);
    EXPECT_EQ(InkIn(frame), 0);
    b->invisible = 0;
    b->selected = 0;

    (*Type("Calc")->blockHeader)[parm::kDebugCode] = 1;
    b->DrawBlock(nullptr, false);
    // The frame grown by 3 runs from (7, 17) to (43, 63), so its top row is 7 and its last column
    // 62. Both are red while row 8 is white: the border is one pixel thick and lies outside the
    // block.
    const uint32_t red = 0xDD0806;   // QuickDraw's red
    EXPECT_EQ(Pixel(30, 7), red);   // the frame grown by 3
    EXPECT_EQ(Pixel(62, 20), red);
    EXPECT_EQ(Pixel(30, 8), 0xFFFFFFu);
    (*Type("Calc")->blockHeader)[parm::kDebugCode] = 0;

    // At a small zoom only the frame: no inversion even when selected.
    Clear();
    // Both the worksheet's scale and the global drawing scale have to be set, as drawing takes
    // place outside a pane. Equal counts for the whole world and the small frame show that nothing
    // was drawn beside it.
    ws_->SetScale(5);
    gCurrentScale = 5;
    b->selected = 1;
    b->DrawBlock(nullptr, false);
    Rect small;
    b->GetModWhere(&small, false, false);
    EXPECT_EQ(Pixel(small.left, small.top), 0u);
    EXPECT_EQ(InkIn(Rect{0, 0, 120, 200}), InkIn(small));
}

// A block type whose icon is only a picture (no icon objects) casts the shadow of what the
// picture draws: an oval 30 by 40 framed, so grey 1 and 2 pixels right of the oval's middle
// and none at the frame's corners, which an oval leaves empty. With the drop-shadow
// preference off (its bit stored set) no shadow is built.
TEST_F(Drawing, APictureIconCastsTheShadowOfItsShapeWhileThePreferenceIsOn) {
    CVocab* type = Type("Calc");
    const Rect face = {0, 0, 30, 40};
    PicHandle oval = OpenPicture(&face);
    FrameOval(&face);
    ClosePicture();
    ASSERT_NE(oval, nullptr);
    // The block type's own resources are kept aside while the oval stands in for its picture. They
    // must be back in place before the picture is disposed of, or the type would hold a dead
    // handle.
    Handle savedPicture = type->res[kVocabPICT], savedObjects = type->res[kVocabMOBJ];
    type->res[kVocabPICT] = reinterpret_cast<Handle>(oval);
    type->res[kVocabMOBJ] = nullptr;
    Handle savedPrefs = prefs;
    // A cleared record sets every other preference to zero, so the one flag byte changed in the
    // loop decides the outcome. The former handle is put back at the end.
    prefs = NewHandleClear(kPrefsSize);
    CBlock* b = Place("Calc", Point{10, 20});   // frame (10, 20) to (40, 60)
    auto shadowAt = [&](int h, int v) {
        // The grey pattern inks one of two pixels: either of a pair of neighbours.
        return Pixel(h, v) != 0xFFFFFFu || Pixel(h, v + 1) != 0xFFFFFFu;
    };
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "shadows on" : "shadows off");
        (*prefs)[prefsfield::kFlags6] = on ? 0 : 1;
        // Throws away the image built for the previous setting. Without it the second turn could
        // show the first turn's shadow again.
        b->DisposeBitPic();
        Clear();
        b->DrawBlock(nullptr, false);
        EXPECT_EQ(type->iconRegion != nullptr, on);
        // The picture's last column is 59 and its middle row 25, so columns 60 and 61 at rows 24
        // and 25 lie one and two pixels to the right of the oval's edge. Column 63 is beyond the
        // shadow, and row 40 at column 59 is just below the empty corner.
        EXPECT_EQ(shadowAt(60, 24), on) << "right of the oval's middle";
        EXPECT_EQ(shadowAt(61, 24), on);
        EXPECT_FALSE(shadowAt(63, 24)) << "no farther than 2 pixels";
        EXPECT_FALSE(shadowAt(59, 40)) << "the frame's corner lies outside the oval";
        EXPECT_EQ(Pixel(20, 25), 0u) << "the picture itself is drawn";
    }
    b->DisposeBitPic();
    DisposeHandle(prefs);
    prefs = savedPrefs;
    type->res[kVocabPICT] = savedPicture;
    type->res[kVocabMOBJ] = savedObjects;
    KillPicture(oval);
}

}  // namespace

namespace {

TEST_F(BlocksOnSheet, DeletingTheNotebookOnlyUnselectsAndBeeps) {
    CBlock* b = Place("Calc");
    b->SelectWkObj(false, false);
    int beeps = SysBeepCount();
    ws_->DeleteNotebook(0);
    EXPECT_FALSE(b->selected);
    EXPECT_EQ(SysBeepCount(), beeps + 1);
}

}  // namespace

namespace {

// An animation list that is only its object count.
class CountList : public CObject {
public:
    int32_t count = 0;
    // Counts how often this list, as the one being kept, took over changed rectangles from a newer
    // list.
    int rectsTaken = 0;
};

// Makes the lists for the worksheet and counts how many it gets back for disposal, so the
// ownership of each list can be followed from MakeAnimationList to DisposeDrawList.
class AnimationLists : public WorksheetView {
public:
    CObject* MakeAnimationList(CWorkShtObj*, Handle objects, const Point* iconCorner) override {
        // (-1, -1) records that no corner was given, which keeps that case apart from a real
        // corner at (0, 0).
        corner = iconCorner != nullptr ? *iconCorner : Point{-1, -1};
        CountList* list = new CountList;
        list->count = GetHandleSize(objects);   // one byte per object in this test
        return list;
    }
    int32_t DrawListCount(CObject* list) override { return static_cast<CountList*>(list)->count; }
    void TakeChangedRects(CObject* old, CObject*) override { ++static_cast<CountList*>(old)->rectsTaken; }
    void DisposeDrawList(CObject* list) override {
        ++disposed;
        list->Dispose();
    }
    Point corner = {0, 0};
    int disposed = 0;
};

// A rebuild always makes a new list first and then compares counts: with equal counts the old list
// takes the changed rectangles and the new one is disposed of, otherwise the new one replaces the
// old. The view has to be installed before the block is placed, because placing already builds a
// list.
TEST_F(BlocksOnSheet, TheAnimationListIsKeptWhileItsObjectCountStaysTheSame) {
    BlockTypeDescription s;
    s.name = "Anim";
    s.cons = {{0, 15}};
    s.icon = {5, 7, 25, 37};
    AddType(s);
    lib_.Add('MOBJ', "Anim", Bytes{1, 2});
    Read();
    (*Type("Anim")->blockHeader)[parm::kHasAnimation] = 1;
    AnimationLists view;
    SetWorksheetView(view);
    CBlock* b = Place("Anim");   // placing the block builds its list
    ASSERT_NE(b->drawList, nullptr);
    CountList* first = static_cast<CountList*>(b->drawList);
    EXPECT_EQ(first->count, 2);
    EXPECT_EQ(view.corner.v, 5);   // objects count from the icon's corner
    EXPECT_EQ(view.corner.h, 7);

    b->BuildAnimationList();   // the same number of objects: the old list stays
    EXPECT_EQ(b->drawList, first);
    EXPECT_EQ(first->rectsTaken, 1);
    EXPECT_EQ(view.disposed, 1);

    Handle mobj = Type("Anim")->Res(kVocabMOBJ);
    // Growing the resource in memory from 2 to 3 bytes means 3 objects here, as the view counts
    // one object per byte. The disposals go from 1 to 2, this time for the old list.
    SetHandleSize(mobj, 3);
    b->BuildAnimationList();   // another number: the new list replaces it
    ASSERT_NE(b->drawList, nullptr);
    EXPECT_EQ(static_cast<CountList*>(b->drawList)->count, 3);
    EXPECT_EQ(view.disposed, 2);

    (*Type("Anim")->blockHeader)[parm::kHasAnimation] = 0;
    // With the animation flag off, the block gives up its list and makes no other, so the third
    // disposal is the list of 3 objects.
    b->BuildAnimationList();
    EXPECT_EQ(b->drawList, nullptr);
    EXPECT_EQ(view.disposed, 3);
}

}  // namespace

namespace {

// A menu choice is turned back into a block type by the item's text. The leading blanks or the ">
// " mark are dropped and case is ignored, so both items 1 and 2 lead to "Calc". An item that names
// no type, or a running simulation, places nothing.
TEST_F(BlocksOnSheet, ALibraryMenuCommandPlacesItsBlockTypeAtThePlacePoint) {
    MenuHandle menu = NewMenu(20, PStr("Blocks"));
    AppendMenu(menu, PStr("   Calc"));
    AppendMenu(menu, PStr("> calc"));
    AppendMenu(menu, PStr("   Missing"));
    library_->menuNumber = 20;
    library_->menu = reinterpret_cast<Handle>(menu);
    struct Case { int16_t item; bool running; bool placed; };
    const Case cases[] = {{1, false, true}, {2, false, true}, {3, false, false}, {1, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "item " << c.item);
        gSimulation = c.running;
        // The command packs the menu number into the high part and the item into the low part, and
        // negates the whole: menu 20, item 1 gives -(1310720 + 1) = -1310721.
        CWorkShtObj* placed = ws_->NewMenuBlock(-(20 * 65536 + c.item));
        gSimulation = false;
        ASSERT_EQ(placed != nullptr, c.placed);
        if (!c.placed) continue;
        Str255 name;
        placed->GetName(name);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "Calc");
        EXPECT_EQ(placed->modWhere.top, 20);   // no pane: 20 in from the corner
        EXPECT_EQ(placed->modWhere.left, 20);
    }
    // The library must let go of the menu before it is disposed of, since the fixture takes the
    // library down later.
    library_->menu = nullptr;
    DisposeMenu(menu);
}

}  // namespace

namespace {

CBlock* gMadeControl = nullptr;
int32_t gControlCommand = 0;

// Stands for the maker of controls. It leaves the object out of the worksheet's lists, as
// NewControl is expected to put it there and select it. The noted command shows whether the maker
// was called at all, 0 meaning it was not.
CWorkShtObj* MakeTestControl(int32_t command, CWorkSht* ws, Point where) {
    gControlCommand = command;
    gMadeControl = new CBlock;
    gMadeControl->IBlock(nullptr, ws, where);
    gMadeControl->objKind = kObjControl;
    return gMadeControl;
}

// The cases mark both ends of the accepted range: 1301 and 1303 make a control, 1300 and 1304 are
// refused without calling the maker. The draw tool goes back to 1 in either case.
TEST_F(BlocksOnSheet, ControlsArePlacedSelectedAtThePlacePoint) {
    gControlMaker = MakeTestControl;
    struct Case { int32_t command; bool placed; };
    for (const Case& c : {Case{1301, true}, Case{1303, true}, Case{1304, false}, Case{1300, false}}) {
        SCOPED_TRACE(c.command);
        gControlCommand = 0;
        gDrawTool = 3;
        CWorkShtObj* made = ws_->NewControl(c.command);
        EXPECT_EQ(made != nullptr, c.placed);
        EXPECT_EQ(gControlCommand, c.placed ? c.command : 0);
        EXPECT_EQ(gDrawTool, 1);
        if (!c.placed) continue;
        EXPECT_TRUE(made->selected);
        EXPECT_EQ(ws_->selectionCount, 1);
        EXPECT_EQ(ws_->objects->NthItem(made->objIndex), made);
        EXPECT_EQ(made->modWhere.top, 20);
    }
    // The hook is global and would outlive this test, so it is cleared here; the fixture does not
    // do so.
    gControlMaker = nullptr;
}

// The choice names menu 120, but the library knows itself as menu 20. The way back goes through
// the item whose mark equals the submenu's number. The choice is cleared once it is used, so a
// second call finds nothing and does not place the block again.
TEST_F(BlocksOnSheet, TheLastMenuChoiceFindsItsLibraryThroughTheSubmenuMark) {
    MenuHandle libraryMenu = NewMenu(20, PStr("Blocks"));
    AppendMenu(libraryMenu, PStr("Sub"));
    SetItemMark(libraryMenu, 1, 120);   // the submenu 120 hangs from item 1
    MenuHandle submenu = NewMenu(120, PStr("Sub"));
    AppendMenu(submenu, PStr("   Calc"));
    // Puts the submenu into the menu list, where it can be found by its number. DeleteMenu takes
    // it out again before the menu itself is disposed of.
    InsertMenu(submenu, hierMenu);
    library_->menuNumber = 20;
    library_->menu = reinterpret_cast<Handle>(libraryMenu);
    gMenuID = 120;
    gMenuItem = 1;
    CWorkShtObj* placed = ws_->NewMenuBlockByMenu();
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(static_cast<CBlock*>(placed)->itsVocab, Type("Calc"));
    EXPECT_EQ(gMenuID, 0);
    EXPECT_EQ(gMenuItem, 0);
    EXPECT_EQ(ws_->NewMenuBlockByMenu(), nullptr);   // no choice left
    DeleteMenu(120);
    library_->menu = nullptr;
    DisposeMenu(submenu);
    DisposeMenu(libraryMenu);
}

}  // namespace

namespace {

int gHBlocksMade = 0;

CWorkShtObj* PlaceTestHBlock(CVocab* vocab, CWorkSht* ws, Point where) {
    ++gHBlocksMade;
    CBlock* b = new CBlock;
    b->IBlock(vocab, ws, where);
    b->objKind = kObjHBlock;
    return b;
}

// On the top worksheet the type goes to the placer hook and raises no alert, although it has no
// compiled code. Inside a block of the same type the placement is refused before the hook is
// called, since the count stays at 1, and nothing is added to the inner worksheet.
TEST_F(BlocksOnSheet, AHierarchicalBlockTypeIsNotPlacedInsideItself) {
    BlockTypeDescription s;
    s.name = "Hier";
    s.icon = {0, 0, 20, 20};
    AddType(s);
    Read();
    (*Type("Hier")->blockHeader)[parm::kBlockKind] = parm::kHierarchical;
    (*Type("Hier")->blockHeader)[parm::kMachineFlags] = 0;   // no code of its own is needed
    gHBlockPlacer = PlaceTestHBlock;
    gHBlocksMade = 0;
    dialogs::ClearAlertLog();
    CWorkShtObj* outer = ws_->PlaceNewBlock(Type("Hier"), Point{10, 10});
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(gHBlocksMade, 1);
    EXPECT_EQ(dialogs::AlertLog().size(), 0u);

    CWorkSht* inner = NewWorkSht();
    inner->parentBlock = reinterpret_cast<CHBlock*>(outer);
    EXPECT_EQ(inner->PlaceNewBlock(Type("Hier"), Point{10, 10}), nullptr);
    EXPECT_EQ(gHBlocksMade, 1);
    EXPECT_EQ(dialogs::AlertLog().size(), 1u);   // error 106
    EXPECT_EQ(inner->objects->GetNumItems(), 0);
    // Undoes the link made by hand, so that the inner worksheet does not point to a block that
    // goes with the top worksheet.
    inner->parentBlock = nullptr;
    gHBlockPlacer = nullptr;
}

}  // namespace

namespace {

// Records the windows made and those brought forward. Its `made` list is shared with the debugger
// log, which keeps the order of creation across both.
class ModelWindows : public WorksheetView {
public:
    CObject* NewBreakPointWindow(CWorkSht*) override {
        made.push_back("breakpoints");
        return new CountList;
    }
    void SelectWindow(CObject* window) override { selected.push_back(window); }
    std::vector<std::string> made;
    std::vector<CObject*> selected;
};
// Holds a reference to another object's list, so that object has to live longer; in the test the
// view is therefore declared first.
class DebuggerWindowLog : public DebuggerWindows {
public:
    explicit DebuggerWindowLog(std::vector<std::string>& made) : made(made) {}
    CObject* NewDebuggerWindow(CWorkSht*) override {
        made.push_back("debugger");
        return new CountList;
    }
    std::vector<std::string>& made;
};

// The notebook's window as the notebook asks for it; no window is made.
class NotebookWindowLog : public NotebookWindows {
public:
    // Returning null leaves the notebook without a window, so the next opening asks again. Which
    // worksheet the notebook belongs to is noted on each call.
    CDocHdFt* NewNotebookDoc(CNotebook* notebook) override {
        made.push_back("notebook window");
        madeFor = notebook->itsWorkSht;
        return nullptr;
    }
    std::vector<std::string> made;
    CWorkSht* madeFor = nullptr;
};

// Every request is made through the inner worksheet at least once, and the results are looked for
// on the top one: it gets the notebook, the clone list and the debugger's windows, while the inner
// worksheet keeps no notebook of its own.
TEST_F(BlocksOnSheet, TheNotebookAndTheDebuggerBelongToTheTopLevelWorksheet) {
    ModelWindows view;
    SetWorksheetView(view);
    DebuggerWindowLog debuggers(view.made);
    SetDebuggerWindows(debuggers);
    NotebookWindowLog windows;
    SetNotebookWindows(windows);
    CBlock* parent = Place("Calc");
    CWorkSht* inner = NewWorkSht();
    inner->parentBlock = reinterpret_cast<CHBlock*>(parent);
    inner->OpenNotebook(1401, false);
    ws_->OpenNotebook(1401, true);
    // Without a window each opening asks for one again.
    EXPECT_EQ(windows.made, (std::vector<std::string>{"notebook window", "notebook window"}));
    EXPECT_EQ(windows.madeFor, ws_);
    ASSERT_NE(ws_->notebook, nullptr);
    EXPECT_EQ(inner->notebook, nullptr);
    EXPECT_FALSE(inner->NotebookMenuUpdate());
    CloneClientRec clone;
    clone.blockIndex = 1;
    // The notebook menu's state depends on whether the notebook holds a clone. The inner
    // worksheet's answer turns to true though the record was added to the top worksheet's
    // notebook.
    AppendClientRecord(&static_cast<CNotebook*>(ws_->notebook)->cloneList, clone, nullptr);
    EXPECT_TRUE(inner->NotebookMenuUpdate());
    ResetNotebookWindows();

    view.made.clear();
    // The two calls make each window once, then reuse them. Over both there are three selections,
    // and the breakpoint window comes last, so it ends up in front.
    inner->ShowDebugger(true);
    inner->ShowDebugger(false);
    EXPECT_EQ(view.made, (std::vector<std::string>{"breakpoints", "debugger"}));
    ASSERT_NE(ws_->debuggerWindow, nullptr);
    EXPECT_EQ(view.selected, (std::vector<CObject*>{ws_->breakpointWindow, ws_->debuggerWindow, ws_->breakpointWindow}));
    inner->HideDebugger();
    EXPECT_EQ(ws_->debuggerWindow, nullptr);
    inner->parentBlock = nullptr;
    ResetDebuggerWindows();
}

}  // namespace
