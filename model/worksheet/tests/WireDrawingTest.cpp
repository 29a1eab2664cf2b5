// model/worksheet/tests/WireDrawingTest.cpp
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/worksheet/CDotBlock.h"
#include "model/worksheet/WorksheetView.h"
#include "model/worksheet/tests/WorksheetTestSupport.h"
#include "toolbox/quickdraw/tests/QDFixture.h"

namespace {

using namespace modeltest;

// The log is a function static, so it outlives each view and each test. SetUp empties it,
// otherwise the size checks would also count rectangles from earlier tests.
std::vector<Rect>& Refreshed() {
    static std::vector<Rect> rects;
    return rects;
}

// Unlike the rectangle log, this one is not emptied by SetUp, so a test that reads it has to clear
// it first.
std::vector<std::string>& ViewCalls() {
    static std::vector<std::string> calls;
    return calls;
}

// The model window as the worksheet sees it: refreshed rectangles and colour 3 red; with
// `showsPane` also a 100 x 60 frame and the calls that prepare, draw, scroll and activate.
class RecordingView : public WorksheetView {
public:
    void RefreshRect(CWorkShtPane*, const Rect* r) override { Refreshed().push_back(*r); }
    RGBColor GetColor(int32_t index) override { return index == 3 ? RGBColor{0xFFFF, 0, 0} : RGBColor{0, 0, 0}; }
    // A false answer also leaves the call unlogged, so "prepare" appears in the log just for a
    // pane that shows.
    Boolean PreparePane(CWorkShtPane*) override {
        if (showsPane) ViewCalls().push_back("prepare");
        return showsPane;
    }
    Boolean GetFrame(CWorkShtPane*, Rect* r) override {
        *r = Rect{0, 0, 60, 100};
        // The rectangle is filled in either way. The return value alone tells the caller whether
        // there is a frame to use.
        return showsPane;
    }
    void DrawArea(CWorkShtPane*, const Rect*) override { ViewCalls().push_back("draw"); }
    void ScrollToSelection(CWorkShtPane*) override { ViewCalls().push_back("scroll"); }
    void ActivateWindow(CWorkShtDoc*) override { ViewCalls().push_back("activate"); }
    bool showsPane = false;
};

// A connector that is a single point.
class Pin : public CWorkShtObj {
public:
    static const __StatClassStruct classPin;
    const __StatClassStruct* KorvanGetClassInfo() const override { return &classPin; }
    // Rect is ordered top, left, bottom, right, so v comes before h. Equal opposite sides give the
    // pin no extent, which puts a wire's end exactly at (h, v). Entering the block lists hands the
    // pin to the worksheet, which disposes of it in TearDown.
    void IPin(CWorkSht* ws, int16_t h, int16_t v) {
        Rect r = {v, h, v, h};
        IWorkShtObj(&r, ws);
        numCons = 1;
        PutInBlockLists(false);
    }
};
const __StatClassStruct Pin::classPin = {&CWorkShtObj::classCWorkShtObj, "Pin"};

// A worksheet shown in a white 100 x 60 off-screen port.
class WireDrawing : public WorksheetTest {
protected:
    void SetUp() override {
        WorksheetTest::SetUp();
        // InitGraf sets up state for the whole process, so the static flag lets the first test run
        // it and the later ones skip it.
        static bool started = false;
        if (!started) {
            InitGraf(&qd.thePort);
            started = true;
        }
        const Rect bounds{0, 0, 60, 100};
        ASSERT_EQ(NewGWorld(&world_, 32, &bounds, nullptr, nullptr, 0), noErr);
        SetGWorld(world_, nullptr);
        // The pane is just a non-null marker made from the address of an int and must never be
        // dereferenced. RecordingView ignores the pane argument in all its overrides.
        ws_->pane = reinterpret_cast<CWorkShtPane*>(&paneStandIn_);
        SetWorksheetView(view_);
        Refreshed().clear();
    }
    void TearDown() override {
        ResetWorksheetView();
        ws_->pane = nullptr;
        DisposeGWorld(world_);
        WorksheetTest::TearDown();
    }
    // Each call puts two new pins on the worksheet and joins connector 0 of one to connector 0 of
    // the other. Coordinates are given h first, the reverse of the order inside Rect and Point.
    NetRec2 Wire(NetAttributes attrs, int16_t h1, int16_t v1, int16_t h2, int16_t v2) {
        Pin* a = new Pin;
        a->IPin(ws_, h1, v1);
        Pin* b = new Pin;
        b->IPin(ws_, h2, v2);
        return NetRec2{attrs, a, b, 0, 0, 0};
    }
    // Bottom and right are exclusive, as in QuickDraw rectangles. Anything that is not pure white
    // counts as ink.
    static int CountInk(const Rect& r) {
        int n = 0;
        for (int v = r.top; v < r.bottom; ++v)
            for (int h = r.left; h < r.right; ++h) n += QDTest::Px(h, v) != kWhite;
        return n;
    }
    // Character i of the result stands for the pixel at v = top + i, and bottom is exclusive.
    // Column(30, 17, 24) thus gives seven characters for v 17 to 23.
    static std::string Column(int h, int top, int bottom) {
        std::string s;
        for (int v = top; v < bottom; ++v) s += QDTest::Px(h, v) == kWhite ? '.' : '#';
        return s;
    }

    GWorldPtr world_ = nullptr;
    RecordingView view_;
    int paneStandIn_ = 0;
};

constexpr NetAttributes kVisible = netattr::kVisible;
// The visible bit is always included, so a test that wants an invisible wire has to take it out
// again.
NetAttributes Width(int w) { return kVisible | (static_cast<NetAttributes>(w) << netattr::kWidthShift); }

TEST_F(WireDrawing, WidthsAndThePenCentredOnTheLine) {
    // The wire runs along v = 20, which is index 3 of a column starting at 17. Width 3 therefore
    // inks v 19, 20 and 21, and the hollow wire keeps 19 and 21 with white at 20.
    const struct { const char* what; NetAttributes attrs; bool selected; const char* column; } cases[] = {
        {"1 pixel", Width(1), false, "...#..."},
        {"3 pixels", Width(3), false, "..###.."},
        {"selected 1 pixel is 3 wide", Width(1), true, "..###.."},
        {"hollow: white inside", Width(3) | netattr::kHollow, false, "..#.#.."},
        {"invisible", Width(1), false, "......."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rect all = {0, 0, 60, 100};
        // All cases share one port, so the previous wire has to be wiped before the next column is
        // read.
        EraseRect(&all);
        NetAttributes attrs = c.attrs;
        if (std::string(c.what) == "invisible") attrs &= ~netattr::kVisible;
        NetRec2 w = Wire(attrs, 10, 20, 50, 20);
        // The selected case calls DrawWire directly, because the selected state is passed as an
        // argument there. The other cases go through DrawNetList, which leaves no hollow list
        // behind in gHollowWires.
        if (c.selected) {
            ws_->DrawWire(nullptr, &w, kWireDraw, true, false);
        } else {
            CNetList* net = new CNetList;
            net->INetList(nullptr, 0, 0, 0);
            net->AppendNet(&w);
            ws_->DrawNetList(nullptr, net, kWireDraw, false);   // with the hollow pass
            net->Dispose();
        }
        EXPECT_EQ(Column(30, 17, 24), c.column);
        EXPECT_EQ(gHollowWires, nullptr);
    }
}

TEST_F(WireDrawing, ColourArrowheadAndErasing) {
    // Colour index 3 is the one the view answers with red, and arrow value 1 puts a head at end B,
    // here (60, 30).
    NetRec2 w = Wire(Width(1) | (3u << netattr::kColorShift) | (1u << netattr::kArrowShift), 10, 30, 60, 30);
    ws_->DrawWire(nullptr, &w, kWireDraw, false, false);
    EXPECT_EQ(QDTest::Px(30, 30), 0xFF0000u);
    // The head at end B: from (57, 30) back by 6 and sideways by 3.
    EXPECT_NE(QDTest::Px(51, 27), kWhite);
    EXPECT_NE(QDTest::Px(51, 33), kWhite);
    // This point is 6 pixels off the line, twice the head's sideways reach, so it shows that the
    // head is no wider than expected.
    EXPECT_EQ(QDTest::Px(51, 24), kWhite);

    ws_->DrawWire(nullptr, &w, kWireErase, false, false);
    EXPECT_EQ(QDTest::Px(30, 30), kWhite);
    // One entry after both calls shows that drawing asks for no refresh and erasing asks for one.
    // The rectangle is the wire's extent, h 10 to 60 at v 30, grown by 10 on each side: (0, 20) to
    // (70, 40).
    ASSERT_EQ(Refreshed().size(), 1u);
    EXPECT_EQ(Refreshed()[0].left, 0);
    EXPECT_EQ(Refreshed()[0].top, 20);
    EXPECT_EQ(Refreshed()[0].right, 70);
    EXPECT_EQ(Refreshed()[0].bottom, 40);
}

TEST_F(WireDrawing, ShortVerticalWireHasNoHead) {
    NetRec2 w = Wire(Width(1) | (1u << netattr::kArrowShift), 40, 10, 40, 20);
    ws_->DrawWire(nullptr, &w, kWireDraw, false, false);
    // The strip starts 2 pixels right of the wire at h 40. A head would reach 3 pixels sideways to
    // h 43 and leave ink here, while the 1 pixel line itself stays outside.
    Rect beside = {0, 42, 60, 100};
    EXPECT_EQ(CountInk(beside), 0);
    NetRec2 longer = Wire(Width(1) | (1u << netattr::kArrowShift), 70, 10, 70, 40);
    ws_->DrawWire(nullptr, &longer, kWireDraw, false, false);
    EXPECT_NE(QDTest::Px(73, 31), kWhite);   // pointing down: (+3, -6) from (70, 37)
    EXPECT_NE(QDTest::Px(67, 31), kWhite);
}

TEST_F(WireDrawing, NothingWithoutAPaneOrWithConnectionsHidden) {
    NetRec2 w = Wire(Width(1), 10, 20, 50, 20);
    ws_->displayRecord[0] = 1;
    ws_->DrawWire(nullptr, &w, kWireDraw, false, false);
    // Connections are shown again before the pane is taken away, so the next call tests the
    // missing pane alone. The pane is likewise put back before the clipping case.
    ws_->displayRecord[0] = 0;
    ws_->pane = nullptr;
    ws_->DrawWire(nullptr, &w, kWireDraw, false, false);
    Rect clip = {40, 70, 60, 100};   // far from the wire: clipped away
    ws_->pane = reinterpret_cast<CWorkShtPane*>(&paneStandIn_);
    ws_->DrawWire(&clip, &w, kWireDraw, false, false);
    Rect all = {0, 0, 60, 100};
    // A single count covers all three calls, since nothing is erased between them and ink from any
    // one would remain.
    EXPECT_EQ(CountInk(all), 0);
}

TEST_F(WireDrawing, CopiedWiresAreDrawnOnce) {
    NetRec2 w = Wire(Width(1), 10, 20, 50, 20);
    CNetList* copied = new CNetList;
    copied->INetList(nullptr, 0, 0, 0);
    copied->AppendNet(&w);
    // The test gives the list up to the global here and does not dispose of it. After
    // DrawCopiedWires the global must be null, so a second call would find no list to draw.
    gCopiedWires = copied;
    ws_->DrawCopiedWires(false);
    EXPECT_EQ(gCopiedWires, nullptr);
    EXPECT_NE(QDTest::Px(30, 20), kWhite);
}

}  // namespace

namespace {

using namespace modeltest;

TEST_F(WireDrawing, MovingConvertsScreenOffsetsAndRefreshesBothFrames) {
    Pin* p = new Pin;
    p->IPin(ws_, 0, 0);
    // The frame is set directly, replacing the pin's single point with one 40 wide and 20 high. At
    // 50 percent, 10 screen pixels across become 20 units and 5 down become 10, so left goes from
    // 20 to 40 and top from 10 to 20.
    p->modWhere = Rect{10, 20, 30, 60};
    ws_->SetScale(50);
    p->Move(10, 5, true);   // screen pixels at 50 percent
    EXPECT_EQ(p->modWhere.top, 20);
    EXPECT_EQ(p->modWhere.left, 40);
    EXPECT_EQ(p->modWhere.bottom, 40);
    EXPECT_EQ(p->modWhere.right, 80);
    ASSERT_EQ(Refreshed().size(), 2u);
    EXPECT_EQ(Refreshed()[0].left, 10);   // the old frame at the view's scale
    EXPECT_EQ(Refreshed()[1].left, 20);
    // With the last argument false the pin moves without a refresh, so the count stays at two.
    p->Move(4, 4, false);
    EXPECT_EQ(Refreshed().size(), 2u);
    ws_->SetScale(0);
}

}  // namespace

namespace {

using namespace modeltest;

TEST_F(WireDrawing, SelectionRedrawsWhatThePaneShows) {
    // Without this the view reports no frame and refuses to prepare the pane, and the visibility
    // and redraw checks below could not pass.
    view_.showsPane = true;
    ViewCalls().clear();

    Pin* shown = new Pin;
    shown->IPin(ws_, 0, 0);
    shown->modWhere = Rect{10, 10, 30, 30};
    Pin* away = new Pin;
    away->IPin(ws_, 0, 0);
    // The frame starts at h 300 and v 200, well outside the 100 x 60 pane.
    away->modWhere = Rect{200, 300, 220, 320};
    EXPECT_TRUE(shown->ObjectReallyVisible());
    EXPECT_FALSE(away->ObjectReallyVisible());

    shown->SelectWkObj(true, false);
    EXPECT_EQ(ViewCalls(), (std::vector<std::string>{"prepare", "draw"}));
    ASSERT_EQ(Refreshed().size(), 1u);
    EXPECT_EQ(Refreshed()[0].top, -10);     // grown by 20
    EXPECT_EQ(Refreshed()[0].right, 50);
    shown->UnselectWkObj(false);
    ASSERT_EQ(Refreshed().size(), 2u);
    EXPECT_EQ(Refreshed()[1].top, 10);      // not grown
    // Asking for a redraw of an object outside the pane adds no refresh, yet the selected flag
    // must still be set.
    away->SelectWkObj(true, false);
    EXPECT_EQ(Refreshed().size(), 2u);
    EXPECT_EQ(away->selected, 1);

    // Clearing here means the last two entries can come only from SelectAndScrollTo, which must
    // scroll before it activates the window and must unselect the other pin.
    ViewCalls().clear();
    shown->SelectAndScrollTo(false, false);
    EXPECT_EQ(shown->selected, 1);
    EXPECT_EQ(away->selected, 0);
    EXPECT_EQ(ViewCalls().back(), "activate");
    EXPECT_EQ(ViewCalls()[ViewCalls().size() - 2], "scroll");
}

}  // namespace
