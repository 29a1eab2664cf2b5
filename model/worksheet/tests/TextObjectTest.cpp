// model/worksheet/tests/TextObjectTest.cpp
// Text objects as names: texts whose names match join into one net without drawn wires,
// the joins go when a text is deleted and the other texts stay joined, and editing cuts
// only the joins, never the wires drawn by hand.
#include <algorithm>
#include <cstring>
#include <string>

#include "framework/core/CList.h"
#include "model/worksheet/CNetList.h"
#include "model/worksheet/CTextBlock.h"
#include "model/worksheet/tests/WorksheetTestSupport.h"
#include "shell/Scaling.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/textedit/TextEdit.h"

namespace {

using namespace modeltest;

class TextObjects : public WorksheetTest {
protected:
    // Texts are laid out and drawn in a white 200 x 120 off-screen port.
    void SetUp() override {
        WorksheetTest::SetUp();
        static bool started = false;
        if (!started) {
            InitGraf(&qd.thePort);
            started = true;
        }
        const Rect bounds{0, 0, 120, 200};
        ASSERT_EQ(NewGWorld(&world_, 32, &bounds, nullptr, nullptr, 0), noErr);
        SetGWorld(world_, nullptr);
        EraseRect(&bounds);
    }
    void TearDown() override {
        DisposeGWorld(world_);
        WorksheetTest::TearDown();
    }
    int Ink(const Rect& r) {
        PixMapHandle pm = GetGWorldPixMap(world_);
        const auto* base = reinterpret_cast<const uint8_t*>((**pm).baseAddr);
        const int32_t row = (**pm).rowBytes & 0x3FFF;
        int n = 0;
        for (int v = r.top; v < r.bottom; ++v)
            for (int h = r.left; h < r.right; ++h) {
                uint32_t px;
                std::memcpy(&px, base + v * row + 4 * h, 4);
                n += (px & 0xFFFFFF) == 0;
            }
        return n;
    }
    uint32_t Px(int h, int v) {
        PixMapHandle pm = GetGWorldPixMap(world_);
        const auto* base = reinterpret_cast<const uint8_t*>((**pm).baseAddr);
        uint32_t px;
        std::memcpy(&px, base + v * ((**pm).rowBytes & 0x3FFF) + 4 * h, 4);
        return px & 0xFFFFFF;
    }
    static bool Red(uint32_t px) { return (px >> 16) >= 0xC0 && ((px >> 8) & 0xFF) < 0x20 && (px & 0xFF) < 0x20; }
    GWorldPtr world_ = nullptr;
    CTextBlock* Text(const std::string& chars, int16_t top = 0) {
        Rect frame = {top, 100, static_cast<int16_t>(top + 16), 160};
        CTextBlock* t = new CTextBlock;
        t->ITextBlock(&frame, ws_);
        t->text = NewHandle(static_cast<int32_t>(chars.size()));
        std::memcpy(*t->text, chars.data(), chars.size());
        t->PutInBlockLists(false);
        return t;
    }
    static bool Joined(CWorkShtObj* a, CWorkShtObj* b) { return a->GetNode(0) > 0 && a->GetNode(0) == b->GetNode(0); }
    static int32_t Matches(CTextBlock* t) {
        CList* found = t->TextSearch();
        const int32_t n = found != nullptr ? found->GetNumItems() : 0;
        if (found != nullptr) found->Dispose();
        return n;
    }
};

TEST_F(TextObjects, NamesMatchIgnoringWhitespaceAndCaseWithinTheFirst32Characters) {
    CTextBlock* flow = Text("Flow In", 0);
    CTextBlock* spaced = Text("flow\r in\t", 20);
    CTextBlock* shouted = Text("FLOWIN", 40);
    CTextBlock* other = Text("Flow Out", 60);
    // 32 characters alike, then different: the rest is not compared.
    const std::string head(32, 'x');
    CTextBlock* longA = Text(head + "A", 80);
    CTextBlock* longB = Text(head + "B", 100);
    CTextBlock* empty = Text("", 120);

    EXPECT_EQ(Matches(flow), 2);
    EXPECT_EQ(Matches(other), 0);
    EXPECT_EQ(Matches(longA), 1);
    EXPECT_EQ(Matches(empty), 0) << "an empty text has no name";

    flow->TextConnect();
    EXPECT_TRUE(Joined(flow, spaced));
    EXPECT_TRUE(Joined(flow, shouted));
    EXPECT_FALSE(Joined(flow, other));
    // The joins are wires of kind 0, width 1, colour 5 that are not drawn.
    CNetList* net = flow->GetNetList(0);
    ASSERT_NE(net, nullptr);
    for (int32_t i = 1; i <= net->GetNumItems(); ++i) {
        NetRec2 w;
        net->GetNet(i, &w);
        EXPECT_EQ(w.attributes & netattr::kVisible, 0u);
        EXPECT_EQ(netattr::Width(w.attributes), 1);
        EXPECT_EQ(netattr::ColorIndex(w.attributes), 5);
    }
    longB->TextConnect();
    EXPECT_TRUE(Joined(longA, longB));
}

TEST_F(TextObjects, DeletingOneOfThreeKeepsTheOtherTwoJoined) {
    CTextBlock* a = Text("Level", 0);
    CTextBlock* b = Text("level", 20);
    CTextBlock* c = Text("LEVEL", 40);
    a->TextConnect();
    ASSERT_TRUE(Joined(b, c));
    a->ClearCmd();
    EXPECT_FALSE(Joined(a, b)) << "the deleted text keeps no wire";
    EXPECT_FALSE(Joined(a, c));
    EXPECT_TRUE(Joined(b, c));
    a->Dispose();
}

TEST_F(TextObjects, EditingCutsTheJoinsButKeepsTheWiresDrawnByHand) {
    CTextBlock* a = Text("Signal", 0);
    CTextBlock* b = Text("signal", 20);
    TestBlock* source = Block({{1, 15}});
    NetRec2 drawn = {kPlainConnection, source, a, 0, 0, 0};
    ASSERT_EQ(ws_->MakeCon(&drawn, false), 1);
    a->TextConnect();
    ASSERT_TRUE(Joined(b, source));

    CNetList* kept = new CNetList;
    kept->INetList(ws_, 0, 0, 0);
    a->Disconnect(false, kept);
    EXPECT_TRUE(Joined(a, source)) << "the drawn wire stays";
    EXPECT_FALSE(Joined(a, b));
    ASSERT_EQ(kept->GetNumItems(), 1);
    NetRec2 w;
    kept->GetNet(1, &w);
    EXPECT_TRUE(SameWire(w, drawn));
    kept->Dispose();

    a->Disconnect(true, nullptr);
    EXPECT_FALSE(Joined(a, source)) << "all wires go";
}

TEST_F(TextObjects, LayoutFitsTheFrameToTheTextAndDropsADamagedStyle) {
    CTextBlock* one = Text("One", 0);
    CTextBlock* three = Text("One\rTwo\rThree", 40);
    one->OpenText(false);
    three->OpenText(false);
    const int lineHeight = one->modWhere.bottom - one->modWhere.top;
    ASSERT_GT(lineHeight, 4);
    EXPECT_EQ(three->modWhere.bottom - three->modWhere.top, 3 * lineHeight) << "the frame fits three lines";
    EXPECT_NE(three->itsPicture, nullptr);
    three->CloseTextAnimation();
    EXPECT_EQ(three->itsPicture, nullptr);

    // A style whose run count is out of range is dropped; the text shows in the default style.
    one->style = NewHandleClear(StScrpSize(1));
    reinterpret_cast<StScrpPtr>(*one->style)->scrpNStyles = 20000;
    one->CloseTextAnimation();
    one->OpenText(false);
    EXPECT_EQ(one->style, nullptr);

    // Drawn: ink inside the frame; bordered, a frame and its shadow around it.
    three->border = 1;
    three->shadowSize = three->borderWidth = 1;
    three->CloseTextAnimation();
    three->DrawBlockText(nullptr, false);
    const Rect f = three->modWhere;
    EXPECT_GT(Ink(Rect{static_cast<int16_t>(f.top + 3), static_cast<int16_t>(f.left + 3),
                       static_cast<int16_t>(f.bottom - 4), static_cast<int16_t>(f.right - 4)}), 10);
    EXPECT_EQ(Ink(Rect{f.top, static_cast<int16_t>(f.left + 5), static_cast<int16_t>(f.top + 1),
                       static_cast<int16_t>(f.left + 25)}), 20) << "the border's top edge";
    EXPECT_EQ(Ink(Rect{static_cast<int16_t>(f.bottom - 1), static_cast<int16_t>(f.left + 5), f.bottom,
                       static_cast<int16_t>(f.left + 25)}), 20) << "the shadow under it";
}

// A connector's name never wraps: in a frame too narrow for it (as a label of an older
// model may have), a connector text lays it out on one line and fits the frame's width to
// it, where a plain text of the same frame breaks it over several lines.
TEST_F(TextObjects, AConnectorNameStaysOnOneLineAndTheFrameFitsIt) {
    const unsigned char name[] = "\x0c" "FlowValueOut";
    auto narrow = [&](CTextBlock* t, int16_t top) {
        const Rect frame{top, 10, top, 10};
        t->ITextBlock(&frame, ws_);
        t->MakeStringBlock(name, 3, 9, bold, true);
        t->modWhere.right = static_cast<int16_t>(t->modWhere.left + 24);
        t->OpenText(false);
        return t->modWhere;
    };
    const Rect plain = narrow(new CTextBlock, 0);
    const Rect con = narrow(new CConTextBlock, 60);

    TextFont(3);
    TextSize(9);
    TextFace(bold);
    FontInfo info;
    GetFontInfo(&info);
    const int lineHeight = info.ascent + info.descent + info.leading;
    const int width = TextWidth(name, 1, name[0]);
    TextFont(1);
    TextSize(12);
    TextFace(0);
    // Border and shadow: 2 pixels on the top and left, 4 on the bottom and right.
    EXPECT_GT(plain.bottom - plain.top, 2 * lineHeight + 6) << "a plain text wraps";
    EXPECT_EQ(con.bottom - con.top, lineHeight + 6) << "one line";
    EXPECT_EQ(con.right - con.left, 2 + width + 3 + 4) << "the frame ends 3 pixels after the name";
}

// A connector text is framed in red, on a colour screen, with a square pen as wide as its
// border and shadow together (scaled by the zoom, at least a pixel), and casts no shadow:
// the outline ends that wide above the frame's bottom, and its right edge two pixels further
// right than that.
TEST_F(TextObjects, AConnectorTextIsFramedInRedWithThePenOfItsBorderAndShadow) {
    struct Case {
        int16_t scale, pen;
    };
    const Case cases[] = {{0, 2}, {50, 1}, {200, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.scale);
        const Rect all{0, 0, 120, 200};
        EraseRect(&all);
        ws_->SetScale(c.scale);
        gCurrentScale = c.scale;   // as the worksheet's pane sets it to draw
        auto* t = new CConTextBlock;
        const Rect frame{10, 10, 10, 10};
        t->ITextBlock(&frame, ws_);
        t->MakeStringBlock(reinterpret_cast<const unsigned char*>("\x06" "FlowIn"), 3, 9, bold, true);
        t->DrawBlockText(nullptr, false);
        Rect r;
        t->GetModWhere(&r, true, false);
        ASSERT_LT(r.bottom, 120);
        ASSERT_LT(r.right, 199);
        const int p = c.pen, across = (r.left + r.right) / 2, down = (r.top + r.bottom - p) / 2;
        const int right = r.right - p + 2, bottom = r.bottom - p;
        for (int i = 0; i < p; ++i) {
            EXPECT_TRUE(Red(Px(across, r.top + i))) << "top, row " << i;
            EXPECT_TRUE(Red(Px(r.left + i, down))) << "left, column " << i;
            EXPECT_TRUE(Red(Px(right - 1 - i, down))) << "right, column " << i;
            EXPECT_TRUE(Red(Px(across, bottom - 1 - i))) << "bottom, row " << i;
            EXPECT_EQ(Px(right - 1, bottom + i), 0xFFFFFFu) << "no shadow below the corner, row " << i;
        }
        EXPECT_FALSE(Red(Px(across, r.top + p))) << "the pen is " << p << " high";
        EXPECT_FALSE(Red(Px(r.left + p, down))) << "the pen is " << p << " wide";
        EXPECT_FALSE(Red(Px(right, down))) << "nothing right of the outline";
        t->Dispose();
    }
    ws_->SetScale(0);
    gCurrentScale = 0;
}

TEST_F(TextObjects, ThePlaceholderOfAMissingBlockJoinsNothingAndNamesTheType) {
    Rect frame = {10, 10, 50, 60};
    CTextBlock* t = new CTextBlock;
    t->ITextBlock(&frame, ws_);
    const int32_t slot = -t->node;
    ASSERT_GT(slot, 0);
    t->MakeBadBlock(reinterpret_cast<const unsigned char*>("\x04Gone"));
    EXPECT_EQ(t->node, 0);
    EXPECT_EQ(ws_->GetNewStorageNode(), -slot) << "its value slot was given back";
    EXPECT_EQ(t->justification, 1);
    EXPECT_EQ(t->transparentText, 0);
    EXPECT_NE(t->border, 0);
    EXPECT_EQ(t->shadowSize, 1);
    EXPECT_EQ(t->borderWidth, 1);
    const std::string chars(*t->text, static_cast<size_t>(GetHandleSize(t->text)));
    EXPECT_EQ(std::count(chars.begin(), chars.end(), '\r'), 2) << "three lines";
    EXPECT_EQ(chars.substr(chars.size() - 4), "Gone");
    ASSERT_EQ(GetHandleSize(t->style), StScrpSize(1));
    const ScrpSTElement& run = reinterpret_cast<StScrpPtr>(*t->style)->scrpStyleTab[0];
    EXPECT_EQ(run.scrpFont, 1);
    EXPECT_EQ(run.scrpSize, 9);
    EXPECT_EQ(run.scrpFace, 1);
    // Left without a node, it stays as it is.
    t->MakeBadBlock(reinterpret_cast<const unsigned char*>("\x05Other"));
    EXPECT_EQ(std::string(*t->text + GetHandleSize(t->text) - 4, 4), "Gone");
    t->Dispose();
}

// A placeholder standing where a connector text joined a net lets that net go with its
// slot: nothing of it stays behind.
int gNetsDisposed = 0;
class WatchedNet : public CNetList {
public:
    void Dispose() override {
        ++gNetsDisposed;
        CNetList::Dispose();
    }
};

TEST_F(TextObjects, ThePlaceholderDisposesTheNetItHeld) {
    Rect frame = {10, 10, 50, 60};
    CTextBlock* t = new CTextBlock;
    t->ITextBlock(&frame, ws_);
    ws_->ReleaseNode(t->node);
    auto* net = new WatchedNet;
    net->INetList(ws_, 0, 0, 0);
    t->node = ws_->nets->PutInArray(net);
    ASSERT_GT(t->node, 0);
    const int32_t slot = t->node;
    gNetsDisposed = 0;
    t->MakeBadBlock(reinterpret_cast<const unsigned char*>("\x04Gone"));
    EXPECT_EQ(t->node, 0);
    EXPECT_EQ(ws_->NetAt(slot), nullptr) << "the slot is empty";
    EXPECT_EQ(gNetsDisposed, 1) << "the net was disposed, not only forgotten";
    t->Dispose();
}

}  // namespace
