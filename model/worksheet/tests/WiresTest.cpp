// model/worksheet/tests/WiresTest.cpp
#include <gtest/gtest.h>

#include "model/worksheet/CTextBlock.h"
#include "model/worksheet/tests/WorksheetTestSupport.h"

namespace {

using namespace modeltest;

// An object whose one connector is a single point: the wire's end lies exactly there.
class PointObj : public CWorkShtObj {
public:
    static const __StatClassStruct classPointObj;
    const __StatClassStruct* KorvanGetClassInfo() const override { return &classPointObj; }
    // The rectangle takes v before h, and equal opposite sides shrink it to a point. Unlike At,
    // this does not enter the object in the block lists.
    void IPointObj(CWorkSht* ws, int16_t h, int16_t v) {
        Rect r = {v, h, v, h};
        IWorkShtObj(&r, ws);
        numCons = 1;
    }
};
const __StatClassStruct PointObj::classPointObj = {&CWorkShtObj::classCWorkShtObj, "PointObj"};

class Wires : public WorksheetTest {
protected:
    // Entering the object in the block lists makes the worksheet its owner, so tests never dispose
    // of it themselves.
    PointObj* At(int16_t h, int16_t v) {
        PointObj* p = new PointObj;
        p->IPointObj(ws_, h, v);
        p->PutInBlockLists(false);
        return p;
    }
    // The list is kept in net_ so that TearDown can release it. A second call overwrites net_, so
    // a test that needs several lists has to forget the previous one first.
    CNetList* NetOf(NetRec2 w) {
        net_ = new CNetList;
        net_->INetList(nullptr, 0, 0, 0);
        net_->AppendNet(&w);
        return net_;
    }
    // This also runs after tests that never called NetOf, where net_ is still null. The list goes
    // before the worksheet whose objects its wires name.
    void TearDown() override {
        __ForgetObject(net_);
        WorksheetTest::TearDown();
    }
    CNetList* net_ = nullptr;
};

constexpr NetAttributes kOnePixel = netattr::kVisible | (1u << netattr::kWidthShift);

TEST_F(Wires, HitTesting) {
    struct Case {
        const char* what;
        Point a, b;        // (v, h)
        Point pt;
        NetAttributes attrs;
        int16_t scale;
        bool hit;
    };
    // For a 1 pixel wire along v 10 the band takes in v 8 to 11 and leaves out 7 and 12, so it is
    // not symmetric about the line. At scale 50 the ends (10, 10) and (10, 110) become (5, 5) and
    // (5, 55), which is why a click at v 5, h 30 hits.
    const Case cases[] = {
        {"diagonal, above the band's low side", {0, 0}, {100, 100}, {45, 50}, kOnePixel, 0, true},
        {"diagonal, outside the band's high side", {0, 0}, {100, 100}, {50, 45}, kOnePixel, 0, false},
        {"horizontal v 7", {10, 10}, {10, 110}, {7, 50}, kOnePixel, 0, false},
        {"horizontal v 8", {10, 10}, {10, 110}, {8, 50}, kOnePixel, 0, true},
        {"horizontal v 11", {10, 10}, {10, 110}, {11, 50}, kOnePixel, 0, true},
        {"horizontal v 12", {10, 10}, {10, 110}, {12, 50}, kOnePixel, 0, false},
        {"beyond the end", {10, 10}, {10, 110}, {10, 113}, kOnePixel, 0, false},
        {"zero length, near", {20, 20}, {20, 20}, {21, 21}, kOnePixel, 0, true},
        {"zero length, far", {20, 20}, {20, 20}, {23, 22}, kOnePixel, 0, false},
        {"invisible wire", {10, 10}, {10, 110}, {10, 50}, 1u << netattr::kWidthShift, 0, false},
        {"wide wire widens the band", {10, 10}, {10, 110}, {14, 50}, netattr::kVisible | (4u << 12), 0, true},
        {"scaled ends", {10, 10}, {10, 110}, {5, 30}, kOnePixel, 50, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ws_->SetScale(c.scale);
        // Point stores v first while At takes h first, hence the swapped order here.
        NetRec2 w = {c.attrs, At(c.a.h, c.a.v), At(c.b.h, c.b.v), 0, 0, 0};
        // The record is zeroed for each case, so a match cannot come from the wire found in the
        // case before.
        NetRec2 found = {};
        EXPECT_EQ(ws_->GetWireHit(c.pt, NetOf(w), &found) != 0, c.hit);
        if (c.hit) {
            EXPECT_TRUE(SameWire(found, w));
        }
        // The list is released inside the loop because the next NetOf call would overwrite the
        // pointer.
        __ForgetObject(net_);
    }
    ws_->SetScale(0);
}

TEST_F(Wires, HiddenConnectionsAndNamedSignals) {
    // The visible bit is left out on purpose: such a wire can be hit only while gShowNamedSigs is
    // true. Hiding connections overrides even that.
    NetRec2 w = {1u << netattr::kWidthShift, At(10, 10), At(110, 10), 0, 0, 0};
    CNetList* net = NetOf(w);
    NetRec2 found;
    gShowNamedSigs = true;
    EXPECT_TRUE(ws_->GetWireHit(Point{10, 50}, net, &found));
    ws_->displayRecord[0] = 1;   // connections hidden
    EXPECT_FALSE(ws_->GetWireHit(Point{10, 50}, net, &found));
    ws_->displayRecord[0] = 0;
    gShowNamedSigs = false;
    // Connections are shown again by now, so the miss comes from the null list and not from the
    // display setting.
    EXPECT_FALSE(ws_->GetWireHit(Point{10, 50}, nullptr, &found));
}

TEST_F(Wires, EndPoints) {
    TestBlock* block = Block({{1, 15}}, {0, 0, 40, 40});   // connector (0, 32, 8, 40)
    CTextBlock* text = new CTextBlock;
    // The wire meets the text one unit outside its left edge, 200 - 1 = 199, at half its height:
    // (100 + 121) / 2 = 110 in whole numbers. The block's end is the centre of its connector, v 4
    // and h 36.
    Rect r = {100, 200, 121, 260};
    text->ITextBlock(&r, ws_);
    text->PutInBlockLists(false);
    NetRec2 w = {kOnePixel, block, text, 0, 0, 0};
    Point a, b;
    EXPECT_TRUE(ws_->GetWirePts(&w, &a, &b, true));
    EXPECT_EQ(a.v, 4);
    EXPECT_EQ(a.h, 36);
    EXPECT_EQ(b.v, 110);
    EXPECT_EQ(b.h, 199);   // the text's left side faces the block
    // Swapping the ends must not change which side of the text is used, only which point receives
    // it.
    NetRec2 back = {kOnePixel, text, block, 0, 0, 0};
    EXPECT_TRUE(ws_->GetWirePts(&back, &a, &b, true));
    EXPECT_EQ(a.h, 199);   // the text's centre lies right of the block's connector
    // A wire with a missing end gives false and sets both points to zero, so values from the
    // previous call do not survive.
    NetRec2 none = {kOnePixel, nullptr, block, 0, 0, 0};
    EXPECT_FALSE(ws_->GetWirePts(&none, &a, &b, true));
    EXPECT_EQ(a.h, 0);
    EXPECT_EQ(b.v, 0);
}

TEST_F(Wires, Selection) {
    NetRec2 w1 = {kOnePixel, At(0, 0), At(10, 10), 0, 0, 0};
    NetRec2 w2 = {kOnePixel, At(20, 0), At(30, 10), 0, 0, 0};
    EXPECT_FALSE(ws_->IsWireSelected(&w1));
    ws_->SelectWire(&w1);
    // Selecting the same wire twice must leave one entry, so the count below is 2 and not 3.
    ws_->SelectWire(&w1);
    ws_->SelectWire(&w2);
    EXPECT_EQ(ws_->selectedWires->GetNumItems(), 2);
    EXPECT_TRUE(ws_->IsWireSelected(&w2));
    ws_->UnselectWire(&w1);
    EXPECT_FALSE(ws_->IsWireSelected(&w1));
    ws_->UnselectWire(&w2);
    EXPECT_EQ(ws_->selectedWires, nullptr);   // gone with the last one
    // The list was dropped with its last wire, so this selection has to create a new one, which
    // UnselectWires then drops in a single call.
    ws_->SelectWire(&w1);
    ws_->UnselectWires();
    EXPECT_EQ(ws_->selectedWires, nullptr);
}

}  // namespace
