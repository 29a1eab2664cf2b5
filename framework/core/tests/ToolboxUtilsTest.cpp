/*
 * Checks the toolbox helpers that centre dialogs, look up font numbers and draw small icons, and
 * the environment object that resets the pen. The fixture sets the screen to 640 by 480 before
 * each test, and the expected dialog positions are worked out from that size. The drawing and pen
 * tests make an offscreen world current and read the result back through qd.thePort.
 */
#include "framework/core/ToolboxUtils.h"

#include <gtest/gtest.h>

#include "framework/core/CEnvironment.h"
#include "framework/core/Failure.h"
#include "framework/core/tests/TestSupport.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "testsupport/Failures.h"

using coretest::PStr;
using coretest::ScratchResources;

namespace {

class ToolboxUtils : public testing::Test {
protected:
    void SetUp() override {
        SetScreenSize(640, 480);
        InitGraf(&qd.thePort);
    }
    void TearDown() override {
        SetScreenSize(1024, 768);
        InitGraf(&qd.thePort);
    }
    // Only the bounds rectangle at the start is filled in; the 16 bytes after it stay zero. 'DLOG'
    // and 'ALRT' both begin with that rectangle, so one helper serves both types.
    static void AddDialog(ScratchResources& res, ResType type, int16_t id, Rect r) {
        std::vector<unsigned char> b(sizeof(Rect) + 16, 0);
        std::memcpy(b.data(), &r, sizeof r);   // resources added in memory order
        res.Add(type, id, b);
    }
};

TEST_F(ToolboxUtils, DialogsAreCentredAtAThirdOfTheFreeHeight) {
    ScratchResources res;
    struct Case { ResType type; int16_t id; Rect r; };
    const Case cases[] = {
        {'DLOG', 300, {0, 0, 400, 200}},     // (480 - 400) / 3 = 26: kept at 46
        {'ALRT', 301, {10, 10, 130, 311}},   // odd width: the division truncates
    };
    for (const Case& c : cases) AddDialog(res, c.type, c.id, c.r);
    res.Reopen();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Point where;
        // Asked before PositionDialog changes the stored rectangle, so both work from the same
        // original bounds and must agree on the corner. The second case is 301 wide and 120 high:
        // left is 339 / 2 = 169 and top is 360 / 3 = 120.
        FindDlogPosition(c.type, c.id, &where);
        PositionDialog(c.type, c.id);
        const Rect* r = reinterpret_cast<Rect*>(*GetResource(c.type, c.id));
        const int width = c.r.right - c.r.left, height = c.r.bottom - c.r.top;
        EXPECT_EQ(r->left, (640 - width) / 2);
        EXPECT_EQ(r->top, std::max((480 - height) / 3, 46));
        EXPECT_EQ(r->right - r->left, width);
        EXPECT_EQ(r->bottom - r->top, height);
        EXPECT_EQ(where.h, r->left);
        EXPECT_EQ(where.v, r->top);
    }
    const Rect* first = reinterpret_cast<Rect*>(*GetResource('DLOG', 300));
    EXPECT_EQ(first->top, 46);
    EXPECT_EQ(first->left, 220);
}

TEST_F(ToolboxUtils, StandardFileDialogsHaveFixedSizes) {
    Point open, save;
    FindDlogPosition('DLOG', -4000, &open);
    FindDlogPosition('DLOG', -3999, &save);
    EXPECT_EQ(open.h, (640 - 348) / 2);
    EXPECT_EQ(open.v, (480 - 200) / 3);
    EXPECT_EQ(save.h, (640 - 304) / 2);
    EXPECT_EQ(save.v, (480 - 184) / 3);
}

TEST_F(ToolboxUtils, MissingDialogRaisesFailure) {
    ScratchResources res;
    EXPECT_EQ(testsupport::FailureOf([] { PositionDialog('DLOG', 999); }), resNotFound);
}

TEST_F(ToolboxUtils, FontNumbersByName) {
    struct Case { const char* name; int16_t number; };
    const Case cases[] = {{"Chicago", 0}, {"chicago", 0}, {"Geneva", 3}, {"No Such Font", -1}, {"", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at a value no case expects, so a lookup that leaves n unset is caught.
        int16_t n = 99;
        GetFontNumber(PStr(c.name), &n);
        EXPECT_EQ(n, c.number);
    }
}

TEST_F(ToolboxUtils, SmallIconDrawnAtItsPlace) {
    ScratchResources res;
    std::vector<unsigned char> icons(64, 0);
    // A small icon is 16 by 16 at one bit a pixel, 32 bytes, so the second icon starts at byte 32
    // and ends at byte 63.
    icons[32] = 0x80;                  // icon 2: only its top-left pixel
    icons[63] = 0x01;                  // and its bottom-right one
    res.Add('SICN', 200, icons);
    res.Reopen();
    GWorldPtr world;
    const Rect bounds{0, 0, 40, 40};
    ASSERT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
    SetGWorld(world, nullptr);
    EraseRect(&bounds);
    DrawSICN(200, 2, Point{10, 5});
    DrawSICN(200, 3, Point{0, 0});     // past the resource: nothing
    auto ink = [](int h, int v) {
        const BitMap& b = qd.thePort->portBits;
        // The top two bits of rowBytes are flags, not length, so the mask drops them.
        const auto* row = reinterpret_cast<const uint32_t*>(b.baseAddr + v * (b.rowBytes & 0x3FFF));
        return (row[h] & 0xFFFFFF) != 0xFFFFFF;
    };
    int inked = 0;
    for (int v = 0; v < 40; ++v)
        for (int h = 0; h < 40; ++h) inked += ink(h, v);
    // Counting over the whole world shows that icon 3 drew nothing. Point takes v first, so the
    // corner pixels land at h 5, v 10 and at h 20, v 25.
    EXPECT_EQ(inked, 2);
    EXPECT_TRUE(ink(5, 10));
    EXPECT_TRUE(ink(20, 25));
    DisposeGWorld(world);
}

TEST_F(ToolboxUtils, EnvironmentRestoresThePen) {
    GWorldPtr world;
    const Rect bounds{0, 0, 8, 8};
    ASSERT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
    SetGWorld(world, nullptr);
    // Unlike the values expected after Restore, so the checks fail if it leaves the pen alone.
    PenSize(3, 4);
    PenMode(patXor);
    CEnvironment* env = new CEnvironment;
    env->Restore();
    EXPECT_EQ(qd.thePort->pnSize.h, 1);
    EXPECT_EQ(qd.thePort->pnSize.v, 1);
    EXPECT_EQ(qd.thePort->pnMode, patCopy);
    EXPECT_TRUE(member(env, CEnvironment));
    env->Dispose();
    DisposeGWorld(world);
}

}  // namespace
