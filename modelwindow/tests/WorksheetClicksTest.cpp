// modelwindow/tests/WorksheetClicksTest.cpp
// Clicks and drags on the tank model's worksheet, scripted as mouse input: moving a
// block, drawing a connection, moving a junction dot with its wires, deleting a block,
// selecting by rubber band. Each change must be undone and redone exactly: the model file
// written afterwards has the same bytes as before the change (or after it).
#include <functional>
#include <vector>

#include "framework/core/CBureaucrat.h"
#include "framework/core/CKorvanArray.h"
#include "framework/views/CView.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CWindow.h"
#include "host/display/HeadlessDisplay.h"
#include "model/libraries/CLibrary.h"
#include "model/libraries/OpenLibraries.h"
#include "model/worksheet/CDotBlock.h"
#include "model/worksheet/CNetList.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CWorkShtObj.h"
#include "model/worksheet/WorksheetView.h"
#include "framework/views/CTextBorder.h"
#include "modelwindow/CHandleTask.h"
#include "modelwindow/CObjectMover.h"
#include "modelwindow/CWire.h"
#include "modelwindow/CWireChangeTask.h"
#include "modelwindow/CWkDelTask.h"
#include "modelwindow/CWorkShtPane.h"
#include "modelwindow/tests/ModelWindowFixture.h"
#include "shell/Grid.h"
#include "toolbox/menus/Menus.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"

namespace {

using FileBytes = std::vector<char>;

// Where two files first differ, for the failure message.
std::string Difference(const FileBytes& a, const FileBytes& b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    if (i == a.size() && i == b.size()) return "the same";
    return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ", first difference at " +
           std::to_string(i);
}

class WorksheetClicks : public ModelWindow {
protected:
    void SetUp() override {
        ModelWindow::SetUp();
        doc_ = OpenTank();
        ASSERT_NE(doc_, nullptr);
        pane_ = doc_->pane;
        ws_ = doc_->worksheet;
        doc_->window->Select();
        doc_->window->Show();
        gDrawTool = 1;
        Pump();
    }
    // Events until the script is used up, and a few more for what they posted.
    void Pump() {
        for (int i = 0; i < 200 && host::Headless().Pending() > 0; ++i) app_->Process1Event();
        for (int i = 0; i < 5; ++i) app_->Process1Event();
    }
    Point Global(Point local) {
        pane_->Prepare();
        LocalToGlobal(&local);
        return local;
    }
    void Drag(Point from, Point to) {
        const Point a = Global(from), b = Global(to);
        host::Headless().PostMouseMove(a.h, a.v);
        host::Headless().PostDrag(a.h, a.v, b.h, b.v, 6);
        Pump();
    }
    void Click(Point at) {
        const Point a = Global(at);
        host::Headless().PostClick(a.h, a.v);
        Pump();
    }
    // The model as its file holds it, with nothing selected (selection is not part of
    // the worksheet's content).
    FileBytes Saved() {
        ws_->UnselectAll();
        EXPECT_TRUE(doc_->DoSave());
        return Bytes(tank_);
    }
    void Undo() { doc_->DoCommand(cmdUndo); }
    // Undo gives back `before`, redo `after`, twice over.
    void ExpectUndoRedo(const FileBytes& before, const FileBytes& after) {
        ASSERT_NE(doc_->lastTask, nullptr);
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            Undo();
            const FileBytes undone = Saved();
            EXPECT_TRUE(undone == before) << "undo gives the worksheet back: " << Difference(undone, before);
            Undo();
            const FileBytes redone = Saved();
            EXPECT_TRUE(redone == after) << "redo makes the change again: " << Difference(redone, after);
        }
    }
    CWorkShtObj* Object(int32_t i) { return static_cast<CWorkShtObj*>(ws_->objects->NthItem(i)); }
    // The first object that `pick` accepts.
    CWorkShtObj* Find(const std::function<bool(CWorkShtObj*)>& pick) {
        for (int32_t i = 1; i <= ws_->objects->GetNumItems(); ++i)
            if (CWorkShtObj* o = Object(i); o != nullptr && pick(o)) return o;
        return nullptr;
    }
    static Point Middle(const Rect& r) {
        return Point{static_cast<int16_t>((r.top + r.bottom) / 2), static_cast<int16_t>((r.left + r.right) / 2)};
    }
    Point ConnectorMiddle(CWorkShtObj* o, uint8_t con) {
        Rect r;
        o->GetConRect(con, &r, false);
        return Middle(r);
    }
    int32_t WireCount() {
        int32_t n = 0;
        for (int32_t i = 1; i <= ws_->nets->GetNumItems(); ++i)
            if (auto* net = static_cast<CNetList*>(ws_->nets->NthItem(i))) n += net->GetNumItems();
        return n;
    }
    // A point of the worksheet where nothing lies, within the window.
    Point EmptyPoint() {
        for (int16_t v = 60; v < 300; v += 10)
            for (int16_t h = 40; h < 400; h += 10) {
                CWorkShtObj* o = nullptr;
                uint8_t con;
                NetRec2 w;
                if (ws_->WhatMod(true, Point{v, h}, &o, &con, &w, nullptr) == 0) {
                    bool clear = true;
                    for (int16_t dv = -30; dv <= 30 && clear; dv += 5)
                        for (int16_t dh = -30; dh <= 30 && clear; dh += 5)
                            clear = ws_->WhatMod(true, Point{int16_t(v + dv), int16_t(h + dh)}, &o, &con, &w, nullptr) == 0;
                    if (clear) return Point{v, h};
                }
            }
        ADD_FAILURE() << "no empty place";
        return Point{0, 0};
    }

    CWorkShtDoc* doc_ = nullptr;
    CWorkShtPane* pane_ = nullptr;
    CWorkSht* ws_ = nullptr;
};

TEST_F(WorksheetClicks, ABlockDraggedMovesAndItsUndoAndRedoGiveTheFileBack) {
    CWorkShtObj* block = Find([](CWorkShtObj* o) { return o->objKind == kObjLibraryBlock; });
    ASSERT_NE(block, nullptr);
    const FileBytes before = Saved();
    const Rect was = block->modWhere;

    // A click that does not move leaves the undo task as it was.
    CTask* last = doc_->lastTask;
    Click(Point{static_cast<int16_t>(was.top + 3), static_cast<int16_t>(was.left + 3)});
    EXPECT_EQ(doc_->lastTask, last);
    EXPECT_TRUE(block->selected) << "the click selected the block";

    Drag(Point{static_cast<int16_t>(was.top + 3), static_cast<int16_t>(was.left + 3)},
         Point{static_cast<int16_t>(was.top + 3 + 41), static_cast<int16_t>(was.left + 3 + 62)});
    ASSERT_NE(doc_->lastTask, last);
    EXPECT_TRUE(member(doc_->lastTask, CObjectMover));
    const int dh = block->modWhere.left - was.left, dv = block->modWhere.top - was.top;
    // The outline's corner snaps to the grid: the move is the mouse's, give or take a step.
    EXPECT_NEAR(dh, 62, 6);
    EXPECT_NEAR(dv, 41, 6);
    if (TheGridWindows().SnapWanted()) {
        Rect box;
        block->GetModWhere(&box, true, false);
        EXPECT_EQ(((box.left % 4) + 4) % 4, 2);
        EXPECT_EQ(((box.top % 4) + 4) % 4, 2);
    }
    const FileBytes after = Saved();
    EXPECT_FALSE(after == before);
    ExpectUndoRedo(before, after);
}

TEST_F(WorksheetClicks, AConnectionClearedAndDrawnAgainFromTheOutputToTheInput) {
    // A connection from a block's output to another block's input.
    NetRec2 w{};
    bool found = false;
    for (int32_t n = 1; n <= ws_->nets->GetNumItems() && !found; ++n)
        if (auto* net = static_cast<CNetList*>(ws_->nets->NthItem(n)))
            for (int32_t i = 1; i <= net->GetNumItems() && !found; ++i) {
                net->GetNet(i, &w);
                found = w.objA->objKind == kObjLibraryBlock && w.objB->objKind == kObjLibraryBlock &&
                        (w.objA->GetConInOut(w.conA) != 0) != (w.objB->GetConInOut(w.conB) != 0);
            }
    ASSERT_TRUE(found);
    const bool aFeeds = w.objA->GetConInOut(w.conA) != 0;
    CWorkShtObj* from = aFeeds ? w.objA : w.objB;
    CWorkShtObj* to = aFeeds ? w.objB : w.objA;
    const uint8_t fromCon = aFeeds ? w.conA : w.conB, toCon = aFeeds ? w.conB : w.conA;
    Point a, b;
    ASSERT_TRUE(ws_->GetWirePts(&w, &a, &b, false));
    const FileBytes original = Saved();
    const int32_t wires = WireCount();

    // A click on the line selects it; Clear cuts it, and its undo brings it back selected.
    Click(Point{static_cast<int16_t>((a.v + b.v) / 2), static_cast<int16_t>((a.h + b.h) / 2)});
    ASSERT_TRUE(ws_->IsWireSelected(&w));
    pane_->DoCommand(21);
    EXPECT_EQ(WireCount(), wires - 1);
    EXPECT_NE(from->GetNetList(fromCon), to->GetNetList(toCon));
    const FileBytes cut = Saved();
    ExpectUndoRedo(original, cut);
    Undo();
    EXPECT_TRUE(ws_->IsWireSelected(&w)) << "the connection comes back selected";
    Undo();

    // Drawn again from the output to the input, the two nets become one.
    Drag(ConnectorMiddle(from, fromCon), ConnectorMiddle(to, toCon));
    ASSERT_TRUE(doc_->lastTask != nullptr && member(doc_->lastTask, CWire));
    EXPECT_EQ(WireCount(), wires);
    ASSERT_NE(from->GetNetList(fromCon), nullptr);
    EXPECT_EQ(from->GetNetList(fromCon), to->GetNetList(toCon)) << "one net joins them";
    const FileBytes joined = Saved();
    ExpectUndoRedo(cut, joined);
    EXPECT_EQ(from->GetNetList(fromCon), to->GetNetList(toCon));
}

TEST_F(WorksheetClicks, AWireEndsAtANewDotThatDragsTheWireAlong) {
    CWorkShtObj* from = nullptr;
    uint8_t fromCon = 0;
    from = Find([&](CWorkShtObj* o) {
        for (uint8_t c = 0; c < o->numCons; ++c)
            if (o->objKind == kObjLibraryBlock && o->GetConInOut(c) != 0) {
                fromCon = c;
                return true;
            }
        return false;
    });
    ASSERT_NE(from, nullptr);
    const Point empty = EmptyPoint();
    const FileBytes before = Saved();
    Drag(ConnectorMiddle(from, fromCon), empty);
    CWorkShtObj* dot = Find([](CWorkShtObj* o) { return member(o, CDotBlock); });
    ASSERT_NE(dot, nullptr) << "dropped on empty space, the wire ends at a new dot";
    EXPECT_EQ(dot->GetNetList(0), from->GetNetList(fromCon));
    const FileBytes connected = Saved();
    ExpectUndoRedo(before, connected);

    // The dot is the handle of the wire's end: dragging it moves the end. (The
    // worksheet's hit test answers the wire over a dot, so the drag a click on a
    // draggable dot starts is run here on the selected dot.)
    NetRec2 w{};
    CNetList* net = dot->GetNetList(0);
    for (int32_t i = 1; i <= net->GetNumItems(); ++i)
        if (net->GetNet(i, &w); w.objA == dot || w.objB == dot) break;
    ASSERT_TRUE(w.objA == dot || w.objB == dot);
    Point a0, b0;
    ASSERT_TRUE(ws_->GetWirePts(&w, &a0, &b0, false));
    const Point at = Middle(dot->modWhere);
    ws_->UnselectAll();
    dot->SelectWkObj(false, false);
    const Point g = Global(at), g2 = Global(Point{static_cast<int16_t>(at.v + 20), static_cast<int16_t>(at.h + 32)});
    host::Headless().PostMouseMove(g.h, g.v);
    host::Headless().PostDrag(g.h, g.v, g2.h, g2.v, 6);
    EventRecord down;
    while (!GetNextEvent(mDownMask, &down)) {
    }
    CObjectMover* mover = new CObjectMover;
    Rect limit;
    mover->IObjectMover(kUndoMove, at, pane_, &limit);
    const LongRect pin = {limit.top, limit.left, limit.bottom, limit.right};
    const LongPt start = {at.v, at.h};
    pane_->TrackMouse(mover, &start, &pin);
    ASSERT_TRUE(mover->Moved());
    doc_->Notify(mover);
    ASSERT_TRUE(member(doc_->lastTask, CObjectMover));
    Point a1, b1;
    ASSERT_TRUE(ws_->GetWirePts(&w, &a1, &b1, false));
    const Point dotEnd0 = w.objA == dot ? a0 : b0, dotEnd1 = w.objA == dot ? a1 : b1;
    EXPECT_NEAR(dotEnd1.h - dotEnd0.h, 32, 4);
    EXPECT_NEAR(dotEnd1.v - dotEnd0.v, 20, 4);
    ExpectUndoRedo(connected, Saved());
}

TEST_F(WorksheetClicks, ADeletedBlockComesBackWithItsConnections) {
    // The block with the most connections.
    CWorkShtObj* block = nullptr;
    int16_t most = -1;
    for (int32_t i = 1; i <= ws_->objects->GetNumItems(); ++i)
        if (CWorkShtObj* o = Object(i); o != nullptr && o->objKind == kObjLibraryBlock && o->wireCount > most) {
            block = o;
            most = o->wireCount;
        }
    ASSERT_NE(block, nullptr);
    ASSERT_GT(most, 0);
    const FileBytes before = Saved();
    pane_->DoCommand(21);
    EXPECT_EQ(doc_->lastTask, nullptr) << "with nothing selected Clear leaves nothing to undo";
    const int32_t wires = WireCount(), index = block->objIndex;
    Click(Middle(block->modWhere));
    ASSERT_TRUE(block->selected);
    pane_->DoCommand(21);
    EXPECT_EQ(ws_->objects->NthItem(index), nullptr);
    EXPECT_EQ(WireCount(), wires - most);
    const FileBytes after = Saved();
    ExpectUndoRedo(before, after);
    Undo();
    EXPECT_EQ(ws_->objects->NthItem(index), block) << "back in its own slot";
    EXPECT_EQ(WireCount(), wires);
}

TEST_F(WorksheetClicks, ARubberBandSelectsWhatItEnclosesAndNothingElse) {
    // A band around the first two library blocks' frames, from empty space.
    Rect band = {0, 0, 0, 0};
    std::vector<CWorkShtObj*> inside;
    for (int32_t i = 1; i <= ws_->objects->GetNumItems() && inside.size() < 1; ++i)
        if (CWorkShtObj* o = Object(i); o != nullptr && o->objKind == kObjLibraryBlock) {
            band = o->modWhere;
            inside.push_back(o);
        }
    ASSERT_EQ(inside.size(), 1u);
    InsetRect(&band, -6, -6);
    const FileBytes before = Saved();
    Drag(Point{band.top, band.left}, Point{band.bottom, band.right});
    for (int32_t i = 1; i <= ws_->objects->GetNumItems(); ++i)
        if (CWorkShtObj* o = Object(i)) {
            Rect both;
            const bool enclosed = SectRect(&o->modWhere, &band, &both) && EqualRect(&both, &o->modWhere);
            EXPECT_EQ(o->selected != 0, enclosed) << "object " << i;
        }
    EXPECT_TRUE(inside[0]->selected);
    EXPECT_TRUE(Saved() == before) << "selecting changes nothing of the model";
}

TEST(WireStyle, EachCommandChangesItsOwnBits) {
    constexpr uint32_t kRightAngle = 1u << 30, kDashed = 1u << 29, kHollow = 1u << 28;
    const uint32_t plain = 0x80051000u;   // visible, colour 5, width 1
    struct Case {
        uint32_t before;
        int32_t command;
        uint32_t after;
    };
    const Case cases[] = {
        {plain, 1202, 0x80052000u},
        {plain | kHollow, 1203, 0x80054000u},
        {plain, 1204, 0x80053000u | kHollow},
        {plain, 1206, plain | kDashed},
        {plain | kDashed, 1205, plain},
        {plain, 1207, plain},
        {plain, 1208, plain},                                   // arrows only on right-angle connections
        {plain | kRightAngle, 1208, plain | kRightAngle | 0x40},
        {plain | kRightAngle | 0x40, 1208, plain | kRightAngle},
        {plain | kRightAngle | 0x40, 1209, plain | kRightAngle | 0x80},
        {plain, -(3100 * 65536 + 9), 0x80091000u},
        {plain, -(3101 * 65536 + 9), plain},                    // another menu's item
        {plain, 1300, plain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(ChangedWireStyle(c.before, c.command), c.after);
    }
}

TEST_F(WorksheetClicks, AColourGivenToTwoConnectionsIsUndoneForEachOnItsOwn) {
    std::vector<NetRec2> picked;
    for (int32_t n = 1; n <= ws_->nets->GetNumItems() && picked.size() < 2; ++n)
        if (auto* net = static_cast<CNetList*>(ws_->nets->NthItem(n)); net != nullptr && net->GetNumItems() > 0) {
            NetRec2 w;
            net->GetNet(1, &w);
            picked.push_back(w);
        }
    ASSERT_EQ(picked.size(), 2u);
    // Different styles to start with, so that undo must give each its own back.
    {
        int32_t index = 0;
        CNetList* net = ws_->FindNetList(&picked[1], &index);
        picked[1].attributes = ChangedWireStyle(picked[1].attributes, 1203);
        net->SetNet(index, &picked[1]);
    }
    const FileBytes before = Saved();
    for (const NetRec2& w : picked) ws_->SelectWire(&w);
    pane_->DoCommand(-(3100 * 65536 + 5 + 7));
    ASSERT_TRUE(member(doc_->lastTask, CWireChangeTask));
    for (const NetRec2& w : picked) {
        int32_t index = 0;
        NetRec2 now;
        ws_->FindNetList(&w, &index)->GetNet(index, &now);
        EXPECT_EQ(netattr::ColorIndex(now.attributes), 12);
        EXPECT_EQ(now.attributes & ~netattr::kColorMask, w.attributes & ~netattr::kColorMask);
    }
    const FileBytes after = Saved();
    ExpectUndoRedo(before, after);
}

// A command chosen from the menu bar while the mouse rested away from the worksheet finds
// the event loop's own port current, the whole screen's. Clearing a block erases its
// connections in its window, and nothing drawn outside the window changes.
TEST_F(WorksheetClicks, ABlockClearedFromTheMenuBarErasesItsWiresOnlyInItsWindow) {
    CWorkShtObj* block = nullptr;
    for (int32_t i = 1; i <= ws_->objects->GetNumItems() && block == nullptr; ++i)
        if (CWorkShtObj* o = Object(i); o != nullptr && o->objKind == kObjLibraryBlock && o->wireCount > 0) block = o;
    ASSERT_NE(block, nullptr);
    Click(Middle(block->modWhere));
    ASSERT_TRUE(block->selected);
    // The window far to the right and down: the wires' pane coordinates, taken as the
    // screen's, fall on the empty desktop.
    doc_->window->Move(360, 260);
    host::Headless().PostMouseMove(20, 400);
    Pump();
    const RgnHandle window = reinterpret_cast<WindowPeek>(doc_->window->GetMacPort())->strucRgn;
    const std::vector<uint32_t> before(ScreenPixels(), ScreenPixels() + ScreenWidth() * ScreenHeight());
    const int32_t wires = WireCount();

    gGopher->DoCommand(21);   // as the menu bar hands over Clear

    EXPECT_LT(WireCount(), wires);
    int changed = 0;
    Point first{0, 0};
    for (int16_t v = 20; v < ScreenHeight(); ++v)   // below the menu bar, which a command may redraw
        for (int16_t h = 0; h < ScreenWidth(); ++h) {
            if (PtInRgn(Point{v, h}, window)) continue;
            const size_t at = static_cast<size_t>(v) * ScreenWidth() + h;
            if ((ScreenPixels()[at] & 0xFFFFFF) == (before[at] & 0xFFFFFF)) continue;
            if (changed++ == 0) first = Point{v, h};
        }
    EXPECT_EQ(changed, 0) << "pixels outside the window changed, the first at " << first.h << "," << first.v;
}

TEST_F(WorksheetClicks, ClearChosenFromAConnectionsRightClickMenuCutsIt) {
    NetRec2 w{};
    for (int32_t n = 1; n <= ws_->nets->GetNumItems(); ++n)
        if (auto* net = static_cast<CNetList*>(ws_->nets->NthItem(n)); net != nullptr && net->GetNumItems() > 0) {
            net->GetNet(1, &w);
            break;
        }
    Point a, b;
    ASSERT_TRUE(ws_->GetWirePts(&w, &a, &b, false));
    const FileBytes before = Saved();
    const int32_t wires = WireCount();
    // A right click (the control bit) on the line; the menu opens under the mouse and
    // the button comes up on its first item, Clear.
    const Point g = Global(Point{static_cast<int16_t>((a.v + b.v) / 2), static_cast<int16_t>((a.h + b.h) / 2)});
    host::Headless().PostMouseMove(g.h, g.v);
    host::Headless().PostMouseDown(g.h, g.v, 0x1000);
    for (int i = 0; i < 3; ++i) host::Headless().PostMouseMove(static_cast<int16_t>(g.h + 12), static_cast<int16_t>(g.v + 6));
    host::Headless().PostMouseUp(static_cast<int16_t>(g.h + 12), static_cast<int16_t>(g.v + 6), 0x1000);
    Pump();
    EXPECT_EQ(WireCount(), wires - 1);
    ASSERT_TRUE(member(doc_->lastTask, CWkDelTask));
    ExpectUndoRedo(before, Saved());
}

// A text border on the worksheet pane and its frame in the pane's coordinates.
LongRect BorderInPane(CTextBorder* tb) {
    LongRect r = tb->frame;
    tb->FrameToEnclR(&r);
    return r;
}

TEST_F(WorksheetClicks, ATextBorderDraggedByItsFrameOrHandleIsUndoneAndRedone) {
    CTextBorder* tb = new CTextBorder;
    tb->ITextBorder(pane_, doc_, 60, 40, 300, 300, sizFIXEDLEFT, sizFIXEDTOP, false);
    tb->SetMyBorder(12, true);
    // The pane shows the whole border, below the Tools window, so that the drag does not
    // scroll it.
    doc_->window->Move(8, 70);
    doc_->window->ChangeSize(600, 400);
    const LongRect was = BorderInPane(tb);

    // Dragged by its frame line, the whole border moves.
    tb->Prepare();
    Point hit = {static_cast<int16_t>(tb->frame.top + 1), static_cast<int16_t>(tb->frame.left + 30)};
    Point g = hit;
    LocalToGlobal(&g);
    host::Headless().PostMouseMove(g.h, g.v);
    host::Headless().PostDrag(g.h, g.v, static_cast<int16_t>(g.h + 40), static_cast<int16_t>(g.v + 24), 4);
    EventRecord down;
    while (!GetNextEvent(mDownMask, &down)) {
    }
    tb->DoClick(hit, 0, 0);
    ASSERT_TRUE(member(doc_->lastTask, CHandleTask)) << "the model window's task moves text borders";
    LongRect now = BorderInPane(tb);
    EXPECT_EQ(now.left - was.left, 40);
    EXPECT_EQ(now.top - was.top, 24);
    EXPECT_EQ(now.right - now.left, was.right - was.left);
    Undo();
    now = BorderInPane(tb);
    EXPECT_EQ(now.left, was.left);
    EXPECT_EQ(now.top, was.top);
    Undo();
    EXPECT_EQ(BorderInPane(tb).left, was.left + 40);
    Undo();

    // The right handle narrows the border no closer than 4 pixels to the text's left edge,
    // and never changes its height.
    tb->grabbedHandle = kHandleBottomRight;
    CHandleTask* task = new CHandleTask;
    task->IHandleTask(18, tb);
    LongRect interior;
    tb->GetInterior(&interior);
    tb->FrameToEnclR(&interior);
    LongPt prev = {was.bottom, was.right}, curr = {was.bottom, was.left - 50}, start = prev;
    task->KeepTracking(&curr, &prev, &start);
    EXPECT_EQ(curr.h, interior.left + 4) << "the mouse is held back";
    now = BorderInPane(tb);
    EXPECT_EQ(now.right, interior.left + 4);
    EXPECT_EQ(now.left, was.left);
    EXPECT_EQ(now.bottom - now.top, was.bottom - was.top);
    task->Undo();
    now = BorderInPane(tb);
    EXPECT_EQ(now.right, was.right);
    task->Dispose();
}

TEST_F(WorksheetClicks, ALockedModelIsNeitherMovedNorConnected) {
    doc_->document.doc.locked = 1;
    CWorkShtObj* block = Find([](CWorkShtObj* o) { return o->objKind == kObjLibraryBlock; });
    ASSERT_NE(block, nullptr);
    const FileBytes before = Saved();
    CTask* last = doc_->lastTask;
    const Rect was = block->modWhere;
    Drag(Point{static_cast<int16_t>(was.top + 3), static_cast<int16_t>(was.left + 3)},
         Point{static_cast<int16_t>(was.top + 43), static_cast<int16_t>(was.left + 63)});
    EXPECT_TRUE(EqualRect(&block->modWhere, &was));
    for (uint8_t c = 0; c < block->numCons; ++c)
        Drag(ConnectorMiddle(block, c), EmptyPoint());
    EXPECT_EQ(doc_->lastTask, last);
    EXPECT_TRUE(Saved() == before);
}

TEST_F(WorksheetClicks, ARightAngleConnectionMakesTwoCornerDotsThatUndoTakesAway) {
    doc_->document.doc.connectionAttributes =
        static_cast<int32_t>(static_cast<uint32_t>(doc_->document.doc.connectionAttributes) | kRightAngleConnections);
    // Free an input by clearing its connection, then connect it again.
    NetRec2 w{};
    bool found = false;
    for (int32_t n = 1; n <= ws_->nets->GetNumItems() && !found; ++n)
        if (auto* net = static_cast<CNetList*>(ws_->nets->NthItem(n)))
            for (int32_t i = 1; i <= net->GetNumItems() && !found; ++i) {
                net->GetNet(i, &w);
                found = w.objA->objKind == kObjLibraryBlock && w.objB->objKind == kObjLibraryBlock &&
                        w.objA->GetConInOut(w.conA) != 0 && w.objB->GetConInOut(w.conB) == 0;
            }
    ASSERT_TRUE(found);
    ws_->SelectWire(&w);
    pane_->DoCommand(21);
    const FileBytes cut = Saved();
    const int32_t wires = WireCount();
    auto dots = [&] {
        int n = 0;
        for (int32_t i = 1; i <= ws_->objects->GetNumItems(); ++i) n += Object(i) != nullptr && member(Object(i), CDotBlock);
        return n;
    };
    const int dotsBefore = dots();
    Drag(ConnectorMiddle(w.objA, w.conA), ConnectorMiddle(w.objB, w.conB));
    ASSERT_TRUE(member(doc_->lastTask, CWire));
    EXPECT_EQ(dots(), dotsBefore + 2);
    EXPECT_EQ(WireCount(), wires + 3);
    EXPECT_EQ(w.objA->GetNetList(w.conA), w.objB->GetNetList(w.conB));
    const FileBytes joined = Saved();
    ExpectUndoRedo(cut, joined);
    Undo();
    EXPECT_EQ(dots(), dotsBefore);
    EXPECT_EQ(WireCount(), wires);
}

TEST_F(WorksheetClicks, AShiftDragOnASelectedBlockUnselectsItAndMovesTheRest) {
    std::vector<CWorkShtObj*> blocks;
    for (int32_t i = 1; i <= ws_->objects->GetNumItems() && blocks.size() < 2; ++i)
        if (CWorkShtObj* o = Object(i); o != nullptr && o->objKind == kObjLibraryBlock) blocks.push_back(o);
    ASSERT_EQ(blocks.size(), 2u);
    for (CWorkShtObj* o : blocks) o->SelectWkObj(false, false);
    const Rect wasA = blocks[0]->modWhere, wasB = blocks[1]->modWhere;
    const Point g = Global(Point{static_cast<int16_t>(wasA.top + 3), static_cast<int16_t>(wasA.left + 3)});
    constexpr uint16_t kShift = 0x0200;
    host::Headless().PostMouseMove(g.h, g.v);
    host::Headless().PostMouseDown(g.h, g.v, kShift);
    for (int step = 1; step <= 4; ++step)
        host::Headless().PostMouseMove(static_cast<int16_t>(g.h + 10 * step), static_cast<int16_t>(g.v + 10 * step));
    host::Headless().PostMouseUp(static_cast<int16_t>(g.h + 40), static_cast<int16_t>(g.v + 40), kShift);
    Pump();
    EXPECT_FALSE(blocks[0]->selected);
    EXPECT_TRUE(EqualRect(&blocks[0]->modWhere, &wasA)) << "the block shift-clicked stays";
    EXPECT_NEAR(blocks[1]->modWhere.left - wasB.left, 40, 6) << "the rest of the selection moves";
    EXPECT_NEAR(blocks[1]->modWhere.top - wasB.top, 40, 6);
}

// Pasted blocks and blocks from a library menu go where the user last clicked in the
// pane, each further one 8 pixels on; a block clicked, copied and pasted comes down and
// right of itself. Without a click they go from the worksheet's corner while it is in view
// (less 72 at the right and bottom), else 20 pixels inside the visible area.
TEST_F(WorksheetClicks, PastedAndInsertedBlocksGoToTheLastClick) {
    CWorkShtObj* block = Find([](CWorkShtObj* o) { return o->objKind == kObjLibraryBlock; });
    ASSERT_NE(block, nullptr);
    auto pasted = [this] {
        CWorkShtObj* found = nullptr;
        int selected = 0;
        for (int32_t i = 1; i <= ws_->objects->GetNumItems(); ++i)
            if (CWorkShtObj* o = Object(i); o != nullptr && o->selected) {
                found = o;
                ++selected;
            }
        EXPECT_EQ(selected, 1);
        Rect r{};
        if (found != nullptr) found->GetModWhere(&r, true, false);
        return Point{r.top, r.left};
    };
    auto expectAt = [](Point got, Point want) {
        EXPECT_EQ(got.h, want.h);
        EXPECT_EQ(got.v, want.v);
    };
    ws_->UnselectAll();
    block->SelectWkObj(false, true);
    pane_->DoCommand(19);
    {
        SCOPED_TRACE("no click yet");
        pane_->DoCommand(20);
        Rect visible{};
        TheWorksheetView().GetFrame(pane_, &visible);
        const Rect area{visible.top, visible.left, static_cast<int16_t>(visible.bottom - 72),
                        static_cast<int16_t>(visible.right - 72)};
        const Point corner{0, 0};
        expectAt(pasted(), PtInRect(corner, &area) ? corner
                                                   : Point{static_cast<int16_t>(visible.top + 20),
                                                           static_cast<int16_t>(visible.left + 20)});
    }
    const Point empty = EmptyPoint();
    Click(empty);
    for (int16_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(testing::Message() << "paste " << k << " after a click on empty ground");
        pane_->DoCommand(20);
        expectAt(pasted(), Point{static_cast<int16_t>(empty.v + 8 * k), static_cast<int16_t>(empty.h + 8 * k)});
    }
    {
        SCOPED_TRACE("a clicked block copied and pasted");
        const Point on = Middle(block->modWhere);   // the body, away from the connectors
        Click(on);
        CWorkShtObj* hit = Find([](CWorkShtObj* o) { return o->selected != 0; });
        ASSERT_NE(hit, nullptr) << "the click selected the block there";
        Rect r{};
        hit->GetModWhere(&r, true, false);
        pane_->DoCommand(19);
        pane_->DoCommand(20);
        expectAt(pasted(), on);
        EXPECT_TRUE(on.h > r.left && on.v > r.top) << "down and right of the copied block";
    }
    {
        SCOPED_TRACE("the place a library menu's block takes");
        Click(empty);
        Point place{};
        ws_->GetPlacePt(&place);
        expectAt(place, empty);
    }
}

TEST_F(WorksheetClicks, AClickThatOnlyBringsTheWindowForwardStillSetsWhereTheNextBlockGoes) {
    CWorkShtObj* block = Find([](CWorkShtObj* o) { return o->objKind == kObjLibraryBlock; });
    ASSERT_NE(block, nullptr);
    ws_->UnselectAll();
    block->SelectWkObj(false, true);
    const Point empty = EmptyPoint();
    // Another window in front, away from the point about to be clicked.
    app_->DoCommand(1601);
    Pump();
    CWindow* other = gDesktop->topWindow;
    ASSERT_NE(other, nullptr);
    ASSERT_NE(other, doc_->window) << "a text window came in front";
    const Point at = Global(empty);
    other->Move(static_cast<int16_t>(at.h + 60), static_cast<int16_t>(at.v + 60));
    Pump();

    Click(empty);
    EXPECT_EQ(gDesktop->topWindow, doc_->window) << "the click brought the model forward";
    EXPECT_NE(block->selected, 0) << "and did nothing else on the worksheet";
    Point place{};
    ws_->GetPlacePt(&place);
    EXPECT_EQ(place.h, empty.h);
    EXPECT_EQ(place.v, empty.v);
}

// Blocks chosen one after another from a library menu before any click land 8 apart
// diagonally from the worksheet's corner, until that point leaves the view less 72 at the
// right and bottom; then each lands 20, 20 in from the view's corner.
TEST_F(WorksheetClicks, BlocksFromALibraryMenuStepFromTheCornerUntilTheyLeaveTheView) {
    ASSERT_NE(gLibs, nullptr);
    ASSERT_GT(gLibs->GetNumItems(), 0);
    auto* library = static_cast<CLibrary*>(gLibs->NthItem(1));
    auto* menu = reinterpret_cast<MenuHandle>(library->menu);
    ASSERT_NE(menu, nullptr);
    int16_t item = 0;
    for (int16_t k = 1; k <= CountMItems(menu) && item == 0; ++k) {
        Str255 text;
        GetMenuItemText(menu, k, text);
        if (text[0] > 3 && text[1] == ' ' && text[2] == ' ' && text[3] == ' ') item = k;
    }
    ASSERT_NE(item, 0) << "a block type in the library's menu";
    const int32_t command = -(library->menuNumber * 65536 + item);
    const LongPt home{0, 0};
    pane_->ScrollTo(&home, false);
    const Rect area{static_cast<int16_t>(pane_->frame.top), static_cast<int16_t>(pane_->frame.left),
                    static_cast<int16_t>(pane_->frame.bottom - 72), static_cast<int16_t>(pane_->frame.right - 72)};
    Point expected{0, 0};
    int outside = 0;
    for (int i = 0; outside < 2 && i < 200; ++i) {
        SCOPED_TRACE(i);
        CWorkShtObj* placed = ws_->NewMenuBlock(command);
        ASSERT_NE(placed, nullptr);
        const bool inView = PtInRect(expected, &area);
        const Point at = inView ? expected
                                : Point{static_cast<int16_t>(area.top + 20), static_cast<int16_t>(area.left + 20)};
        EXPECT_EQ(placed->modWhere.top, at.v);
        EXPECT_EQ(placed->modWhere.left, at.h);
        if (inView) expected = Point{static_cast<int16_t>(expected.v + 8), static_cast<int16_t>(expected.h + 8)};
        else ++outside;
    }
    EXPECT_EQ(outside, 2) << "the steps left the view";
}

}  // namespace
