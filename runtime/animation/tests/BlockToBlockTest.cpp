// runtime/animation/tests/BlockToBlockTest.cpp
// A picture flown from block to block: the route through the nets, the frames that the
// off-screen worlds put on the pane and take off again, and the calls that draw nothing
// or are errors.
#include <cstring>
#include <vector>

#include "blockcall/GlobalsRecord.h"
#include "blockcall/RuntimeErrorHook.h"
#include "draw/CGWorld.h"
#include "framework/app/CApplication.h"
#include "model/blocks/AbortPoll.h"
#include "model/run/RunStatus.h"
#include "model/worksheet/CTextBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CWorkShtObj.h"
#include "model/hblocks/CHBlock.h"
#include "modelwindow/CHWorkShtDoc.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "model/worksheet/NetRec2.h"
#include "runtime/animation/BlockToBlock.h"
#include "runtime/animation/tests/AnimationTestSupport.h"
#include "runtime/simcontrol/SimControl.h"

namespace {

// The source block turns its object 1 into a red rectangle and flies it to the block
// wired to its output, once.
const char* const kBlockToBlockSource =
    "real flown;\r"
    "on simulate\r"
    "{\r"
    "    if (CURRENTSTEP == 1)\r"
    "    {\r"
    "        animationRectangle(1);\r"
    "        animationColor(1, 0, 65535, 65535, 1);\r"
    "        AnimationBlockToBlock(1, 0, 0, 1, 0, 0.0);\r"
    "        flown = flown + 1;\r"
    "    }\r"
    "}\r";

constexpr uint32_t kRed = 0xFF0000, kWhite = 0xFFFFFF;

std::vector<int32_t> gErrors;
void RecordError(int32_t number, const char*) { gErrors.push_back(number); }

class BlockToBlock : public animationtest::AnimatedModel {
protected:
    // Src -> Dst wired; Lone unconnected.
    void SetUp() override {
        AnimatedModel::SetUp();
        AddType("Src", kBlockToBlockSource, {Rect{4, 4, 16, 16}}, {"ConOut"});
        AddType("Dst", "on simulate\r{\r}\r", {Rect{4, 4, 16, 16}}, {"ConIn"});
        CWorkSht* ws = Sheet({{"Src", Point{40, 40}, "src"}, {"Dst", Point{40, 240}, "dst"},
                              {"Dst", Point{140, 40}, "lone"}});
        CBlock* src = sample::FindBlock(ws, "src");
        CBlock* dst = sample::FindBlock(ws, "dst");
        ASSERT_TRUE(sample::Connect(ws, src, 0, dst, 0));
        ASSERT_TRUE(Open(Save(ws, "Flight", true)));
    }
};

TEST_F(BlockToBlock, TheRouteFollowsTheWireFromOutputToInput) {
    CBlock* src = Block("src");
    CBlock* dst = Block("dst");
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        std::vector<runtime::Waypoint> route;
        bool visible = false;
        ASSERT_TRUE(reversed ? runtime::FindAnimationRoute(dst, 0, src, 0, &route, &visible)
                             : runtime::FindAnimationRoute(src, 0, dst, 0, &route, &visible));
        ASSERT_EQ(route.size(), 2u);
        EXPECT_TRUE(visible);
        // From the output to the input when the output is named first.
        EXPECT_EQ(route.front().obj, reversed ? static_cast<CWorkShtObj*>(dst) : static_cast<CWorkShtObj*>(src));
        Rect con;
        src->GetConRect(0, &con, false);
        const runtime::Waypoint& atSrc = reversed ? route.back() : route.front();
        EXPECT_EQ(atSrc.at.h, con.left + (con.right - con.left) / 2);
        EXPECT_EQ(atSrc.at.v, con.top + (con.bottom - con.top) / 2);
    }
    std::vector<runtime::Waypoint> none;
    bool visible = false;
    EXPECT_FALSE(runtime::FindAnimationRoute(src, 0, Block("lone"), 0, &none, &visible));
}

TEST_F(BlockToBlock, EachFrameShowsThePictureAndPutsThePaneBack) {
    CBlock* src = Block("src");
    CDrawObj* o = Object(src, 1);
    o->kind = kDrawRect;
    o = MorphForKind(kDrawRect)(o);
    o->color = RGBColor{0xFFFF, 0, 0};
    o->patternNum = 1;
    CPane* pane = gActiveModelDoc->pane;
    const Point first = {100, 100}, second = {104, 103};   // one step: the frames overlap
    ASSERT_EQ(ScreenAtPane(first), kWhite);
    ASSERT_EQ(ScreenAtPane(second), kWhite);

    CGWorld* world = new CGWorld;
    world->IGWorld(o, 0, 4);
    EXPECT_EQ(world->frame.right, 12 + 8) << "the object plus the margin on both sides";
    world->InitBackgroundGWorld(pane, first.h, first.v);
    world->CopyPictGWorldToPane(pane, first.h, first.v);
    EXPECT_EQ(ScreenAtPane(first), kRed);
    world->AddToToBackgroundGWorld(pane, second.h, second.v);
    world->CopyPictGWorldToPane(pane, second.h, second.v);
    EXPECT_EQ(ScreenAtPane(second), kRed);
    const Point left = {first.v, static_cast<int16_t>(first.h - 5)};
    EXPECT_EQ(ScreenAtPane(left), kWhite) << "the frame's old place shows the pane again";
    world->RestoreBackgroundGWorldToPane();
    EXPECT_EQ(ScreenAtPane(second), kWhite);
    world->Dispose();

    // Zoom 200 with 4 pixels per draw: margin 8 pixels.
    EXPECT_EQ(CGWorld::ScaledMargin(4, 200), 8);
    EXPECT_EQ(CGWorld::ScaledMargin(4, 0), 4);
}

TEST_F(BlockToBlock, BlockCodeFliesItsObjectAndLeavesThePaneAsItWas) {
    CBlock* src = Block("src");
    CBlock* dst = Block("dst");
    Rect from, to;
    src->GetConRect(0, &from, false);
    dst->GetConRect(0, &to, false);
    // Halfway, a little above the wire: inside the frames of the flight, off the wire.
    const Point middle = {static_cast<int16_t>((from.top + from.bottom) / 2 - 6),
                          static_cast<int16_t>((from.left + to.right) / 2)};
    ASSERT_EQ(ScreenAtPane(middle), kWhite);
    gRecentAnimation = false;
    EXPECT_EQ(vorlRunSimulation(0), 1);
    EXPECT_TRUE(dialogs::AlertLog().empty()) << LastAlertText();
    EXPECT_EQ(sample::StaticReal(src, "flown"), 1);
    EXPECT_TRUE(gRecentAnimation);
    EXPECT_EQ(Object(src, 1)->visible, 0) << "hidden before the flight, and after it";
    EXPECT_EQ(ScreenAtPane(middle), kWhite);
}

TEST_F(BlockToBlock, TheModelsSwitchTurnsTheFlightsOff) {
    app_->DoCommand(2081);   // Run > Block to Block Animation: off
    EXPECT_EQ(gActiveModelDoc->document.doc.flag2081, 1) << "kept in the model's settings, saved with it";
    gRecentAnimation = false;
    EXPECT_EQ(vorlRunSimulation(0), 1);
    EXPECT_EQ(sample::StaticReal(Block("src"), "flown"), 1);
    EXPECT_FALSE(gRecentAnimation) << "nothing flew";
    app_->DoCommand(2081);
    app_->DoCommand(2080);   // the picture may travel between text objects
    EXPECT_EQ(gActiveModelDoc->document.doc.flag2081, 0);
    EXPECT_EQ(gActiveModelDoc->document.doc.flag2080, 1);
    EXPECT_TRUE(gActiveModelDoc->dirty);
}

TEST_F(BlockToBlock, CallsThatDrawNothingAndCallsThatAreErrors) {
    const auto saved = runtime::SetRuntimeErrorHandler(RecordError);
    struct Case { bool animation; int32_t b1, c1, b2, c2; int32_t error; };
    const Case cases[] = {
        {true, 0, 0, 0, 0, 0},       // the same block and connector twice
        {true, 0, 0, 2, 0, 185},     // nothing joins them
        {true, 0, 0, 9, 0, 185},     // no such block
        {true, 0, 3, 1, 0, 185},     // no such connector
        {false, 0, 0, 9, 0, 0},      // animation off: no check at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.b1 << "," << c.c1 << " -> " << c.b2 << "," << c.c2);
        gErrors.clear();
        gAnimationOn = c.animation;
        globals.ANIMATIONON = 0;
        runtime::AnimationBlockToBlock(1, c.b1, c.c1, c.b2, c.c2, 0.0);
        EXPECT_EQ(gErrors, c.error != 0 ? std::vector<int32_t>{c.error} : std::vector<int32_t>{});
    }
    gAnimationOn = true;
    runtime::SetRuntimeErrorHandler(saved);
}

// Src -> text "A" -> text "B" -> Dst: the two texts joined only by their hidden link.
TEST_F(BlockToBlock, AHiddenLinkBetweenTextsIsJumpedUnlessTheModelLetsThePictureGlide) {
    CWorkSht* ws = Sheet({{"Src", Point{40, 40}, "src"}, {"Dst", Point{40, 420}, "dst"}});
    CBlock* src = sample::FindBlock(ws, "src");
    CBlock* dst = sample::FindBlock(ws, "dst");
    auto text = [&](int16_t left, const char* name) {
        CTextBlock* t = new CTextBlock;
        Rect r = {40, left, 60, static_cast<int16_t>(left + 40)};
        t->ITextBlock(&r, ws);
        t->PutInBlockLists(false);
        Str255 s;
        s[0] = static_cast<unsigned char>(std::strlen(name));
        std::memcpy(s + 1, name, s[0]);
        t->MakeStringBlock(s, 1, 9, 0, false);
        return t;
    };
    CTextBlock* a = text(120, "A");
    CTextBlock* b = text(320, "B");
    auto wire = [&](CWorkShtObj* from, CWorkShtObj* to) {
        NetRec2 w = {kPlainConnection, from, to, 0, 0, 0};
        return ws->MakeCon(&w, false) != 0;
    };
    ASSERT_TRUE(wire(src, a));
    ASSERT_TRUE(wire(a, b));
    ASSERT_TRUE(wire(b, dst));
    ASSERT_TRUE(Open(Save(ws, "Linked", true)));

    src = Block("src");
    dst = Block("dst");
    std::vector<runtime::Waypoint> route;
    bool visible = false;
    ASSERT_TRUE(runtime::FindAnimationRoute(src, 0, dst, 0, &route, &visible));
    ASSERT_EQ(route.size(), 4u) << "block, both texts, block";
    EXPECT_TRUE(member(route[1].obj, CTextBlock));
    EXPECT_TRUE(member(route[2].obj, CTextBlock));
    const int32_t link = route[2].at.h - route[1].at.h;
    ASSERT_GT(link, 120);

    // One tick per drawing step: gliding over the link takes about link / 4 ticks more.
    auto flightTicks = [&]() {
        const uint32_t before = TickCount();
        EXPECT_EQ(vorlRunSimulation(0), 1);
        EXPECT_TRUE(dialogs::AlertLog().empty()) << LastAlertText();
        return static_cast<int32_t>(TickCount() - before);
    };
    ASSERT_EQ(gActiveModelDoc->document.doc.flag2080, 0);
    const int32_t jumped = flightTicks();
    app_->DoCommand(2080);
    ASSERT_EQ(gActiveModelDoc->document.doc.flag2080, 1);
    const int32_t glided = flightTicks();
    EXPECT_GE(glided - jumped, link / gAnimationPixelsPerDraw / 2) << "jumped " << jumped << ", glided " << glided;
    EXPECT_EQ(sample::StaticReal(Block("src"), "flown"), 2) << "one flight in each run";
    gActiveModelDoc->dirty = false;
}

// Every frame that a flight puts on a window: the port it went to and the frame's centre,
// caught at the port's bits procedure as the composed picture reaches the pane.
struct FlightFrame {
    GrafPtr port;
    Point centre;
};
std::vector<FlightFrame> gFrames;

void RecordFrame(const BitMap* src, const Rect* srcRect, const Rect* dstRect, int16_t mode, RgnHandle mask) {
    CGWorld* world = runtime::gAnimationWorld;
    if (world != nullptr && world->compWorld != nullptr &&
        src->baseAddr == GetPixBaseAddr(GetGWorldPixMap(world->compWorld)))
        gFrames.push_back(FlightFrame{qd.thePort, Point{static_cast<int16_t>((dstRect->top + dstRect->bottom) / 2),
                                                       static_cast<int16_t>((dstRect->left + dstRect->right) / 2)}});
    StdBits(src, srcRect, dstRect, mode, mask);
}

bool SamePoint(Point a, Point b) { return a.h == b.h && a.v == b.v; }

// The source block made into a hierarchical block: its flight to the block outside starts
// inside, leaves through the connector text and goes on from the hierarchical block's
// connector on the model worksheet.
TEST_F(BlockToBlock, AFlightOutOfAHierarchicalBlockCrossesWorksheetsWhereTheyAreShown) {
    CBlock* src = Block("src");
    CBlock* dst = Block("dst");
    gActiveModelWorkSht->UnselectAll();
    src->SelectWkObj(false, true);
    const unsigned char name[] = "\x06" "Holder";
    CHBlock* holder = gActiveModelDoc->pane->MakeIntoHBlock(name);
    ASSERT_NE(holder, nullptr);
    ASSERT_EQ(src->itsWorkSht, holder->Inner());
    // The block code names blocks 0 and 1: the model's numbers, inner blocks included.
    ASSERT_EQ(src->globalIndex, 1);
    ASSERT_EQ(dst->globalIndex, 2);

    auto route = [&]() {
        std::vector<runtime::Waypoint> r;
        bool visible = false;
        EXPECT_TRUE(runtime::FindAnimationRoute(src, 0, dst, 0, &r, &visible));
        EXPECT_TRUE(visible);
        return r;
    };
    std::vector<runtime::Waypoint> closed = route();
    ASSERT_EQ(closed.size(), 4u) << "the block, the connector text, the hierarchical block, the block outside";
    EXPECT_EQ(closed[0].obj, src);
    EXPECT_TRUE(member(closed[1].obj, CConTextBlock));
    EXPECT_EQ(closed[1].obj->itsWorkSht, holder->Inner());
    EXPECT_EQ(closed[2].obj, holder);
    EXPECT_EQ(closed[2].con, 0);
    EXPECT_EQ(closed[3].obj, dst);

    QDProcs procs{};
    procs.bitsProc = RecordFrame;
    GrafPtr modelPort = gActiveModelDoc->window->GetMacPort();
    modelPort->grafProcs = &procs;
    auto fly = [&]() {
        gFrames.clear();
        EXPECT_EQ(vorlRunSimulation(0), 1);
        EXPECT_TRUE(dialogs::AlertLog().empty()) << LastAlertText();
    };

    // Window closed: nothing inside is drawn; the picture appears at the hierarchical
    // block's connector and travels to the block outside.
    fly();
    ASSERT_GE(gFrames.size(), 3u);
    for (const FlightFrame& f : gFrames) EXPECT_EQ(f.port, modelPort);
    EXPECT_TRUE(SamePoint(gFrames.front().centre, closed[2].at));
    EXPECT_TRUE(SamePoint(gFrames.back().centre, closed[3].at));

    // Window open: the flight starts on the inner pane and starts again, in a world of its
    // own, on the model worksheet.
    holder->DoubleClick(Point{0, 0}, 0, 0, false);
    auto* window = dynamic_cast<CHWorkShtDoc*>(holder->itsWindow);
    ASSERT_NE(window, nullptr);
    GrafPtr innerPort = window->window->GetMacPort();
    ASSERT_NE(innerPort, modelPort);
    innerPort->grafProcs = &procs;
    std::vector<runtime::Waypoint> open = route();
    ASSERT_EQ(open.size(), 4u);
    fly();
    size_t inside = 0;
    while (inside < gFrames.size() && gFrames[inside].port == innerPort) ++inside;
    ASSERT_GE(inside, 2u);
    ASSERT_GE(gFrames.size() - inside, 2u);
    for (size_t i = inside; i < gFrames.size(); ++i) EXPECT_EQ(gFrames[i].port, modelPort) << i;
    EXPECT_TRUE(SamePoint(gFrames.front().centre, open[0].at));
    EXPECT_TRUE(SamePoint(gFrames[inside - 1].centre, open[1].at));
    EXPECT_TRUE(SamePoint(gFrames[inside].centre, open[2].at));
    EXPECT_TRUE(SamePoint(gFrames.back().centre, open[3].at));

    innerPort->grafProcs = nullptr;
    modelPort->grafProcs = nullptr;
    gHBlockWindows.close(window);
    gActiveModelDoc->dirty = false;
}

}  // namespace
