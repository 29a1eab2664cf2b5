// examples/tests/TankDrawingTest.cpp
// The tank model's worksheet drawn at full size into an off-screen port, the way the
// worksheet's pane draws it: every block's icon and label, then the wires in their
// colours. The picture is written as a PNG and checked at the places the model's
// geometry gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Program.h"
#include "examples/SampleModels.h"
#include "framework/core/CKorvanArray.h"
#include "model/blocks/CBlock.h"
#include "model/libraries/OpenLibraries.h"
#include "model/worksheet/CNetList.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/WorksheetView.h"
#include "testsupport/ProgramResources.h"
#include "testsupport/TempPath.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"

namespace {

// The port's size in pixels. SetUp makes the world this size, and Near clips its search to it; Ink
// and BlockInk don't clip, so the rectangles given to them must lie inside.
constexpr int16_t kWidth = 640;
constexpr int16_t kHeight = 300;
constexpr uint32_t kWhite = 0xFFFFFF;

// Colour index k of the palette the wires are drawn with: a distinct pure colour each.
RGBColor PaletteColor(int32_t k) {
    const uint16_t full = 0xFFFF;
    // The colours repeat after six: index 7 gives the red of index 1, and indices 0 and 6 both
    // fall to the default.
    switch (k % 6) {
    case 1: return {full, 0, 0};
    case 2: return {0, 0xC000, 0};
    case 3: return {0, 0, full};
    case 4: return {full, 0, full};
    case 5: return {0, 0xC000, 0xC000};
    default: return {0xC000, 0x8000, 0};
    }
}

uint32_t Rgb(const RGBColor& c) {
    // QuickDraw's channels are 16 bits wide; the high byte of each is kept, so {0, 0xC000, 0}
    // becomes 0x00C000, the form Px returns.
    return (static_cast<uint32_t>(c.red >> 8) << 16) | (static_cast<uint32_t>(c.green >> 8) << 8) | (c.blue >> 8);
}

// The pane of the test: an off-screen world at 100 %, labels shown.
class OffscreenPane : public WorksheetView {
public:
    Boolean PreparePane(CWorkShtPane*) override {
        // Makes the world the current port, which is where Px and EraseRect then work through
        // qd.thePort.
        SetGWorld(world, nullptr);
        return true;
    }
    Boolean GetFrame(CWorkShtPane*, Rect* frame) override {
        *frame = Rect{0, 0, kHeight, kWidth};
        return true;
    }
    RGBColor GetColor(int32_t colorIndex) override { return PaletteColor(colorIndex); }
    // Made in SetUp and disposed in TearDown; the view itself doesn't free it.
    GWorldPtr world = nullptr;
};

// Only its address is used, to give the worksheet a pane pointer that isn't null; OffscreenPane's
// overrides ignore the pane they are passed.
char gPaneStandIn;

class TankDrawing : public testing::Test {
protected:
    void SetUp() override {
        program_ = Program::Start(BuiltProgramFolder(KORVAN_BUILD_DIR));
        ASSERT_NE(program_, nullptr);
        const std::string library = folder_ + "/Sample.lik";
        // The test opens a copy in its own scratch folder, so the built library stays as it is.
        std::filesystem::copy_file(std::string(KORVAN_BUILD_DIR) + "/Sample.lik", library);
        ASSERT_NE(sample::OpenSampleLibrary(library), nullptr);
        const Rect bounds = {0, 0, kHeight, kWidth};
        ASSERT_EQ(NewGWorld(&view_.world, 32, &bounds, nullptr, nullptr, 0), noErr);
        SetWorksheetView(view_);
    }
    void TearDown() override {
        ResetWorksheetView();
        // TearDown runs even when an assertion ended SetUp or the test early, hence the null
        // checks. The pane is cleared before Dispose because it points at a plain char, not at a
        // pane object.
        if (ws_ != nullptr) {
            ws_->pane = nullptr;
            ws_->Dispose();
        }
        if (view_.world != nullptr) DisposeGWorld(view_.world);
        sample::CloseLibraries();
        program_.reset();
    }
    static uint32_t Px(int h, int v) {
        const BitMap& b = qd.thePort->portBits;
        // rowBytes counts bytes, so the row is found before the cast to 32-bit pixels. Its top two
        // bits are flags and are masked off.
        const auto* row = reinterpret_cast<const uint32_t*>(b.baseAddr + (v - b.bounds.top) * (b.rowBytes & 0x3FFF));
        // Drops the pixel's unused high byte, so that white compares equal to kWhite.
        return row[h - b.bounds.left] & 0xFFFFFF;
    }
    // Whether a pixel of the colour lies within `reach` of (h, v).
    static bool Near(int h, int v, uint32_t color, int reach) {
        // Searches a square of 2 * reach + 1 pixels a side, nine pixels for a reach of 1, for an
        // exact match. The bounds are tested before Px reads, so a place near the port's edge is
        // allowed.
        for (int dv = -reach; dv <= reach; ++dv)
            for (int dh = -reach; dh <= reach; ++dh) {
                int x = h + dh, y = v + dv;
                if (x >= 0 && y >= 0 && x < kWidth && y < kHeight && Px(x, y) == color) return true;
            }
        return false;
    }
    static int Ink(const Rect& r) {
        int n = 0;
        for (int v = r.top; v < r.bottom; ++v)
            for (int h = r.left; h < r.right; ++h) n += Px(h, v) != kWhite;
        return n;
    }
    // Pixels other than white and the wires' colours.
    static int BlockInk(const Rect& r) {
        int n = 0;
        for (int v = r.top; v < r.bottom; ++v)
            for (int h = r.left; h < r.right; ++h) {
                uint32_t p = Px(h, v);
                bool wire = false;
                // Black is not among the six colours, so a block's black outline still counts.
                for (int k = 0; k < 6; ++k) wire = wire || p == Rgb(PaletteColor(k));
                n += p != kWhite && !wire;
            }
        return n;
    }
    static Point Centre(const Rect& r) {
        // Point takes v before h. Halves round down: edges 10 and 21 give 15.
        return Point{static_cast<int16_t>(r.top + (r.bottom - r.top) / 2), static_cast<int16_t>(r.left + (r.right - r.left) / 2)};
    }

    std::unique_ptr<Program> program_;
    const testsupport::TempFolder temp_{"drawing"};
    // Initialised from temp_, so it must stay declared after it.
    const std::string folder_ = temp_.Path();
    OffscreenPane view_;
    CWorkSht* ws_ = nullptr;
};

TEST_F(TankDrawing, BlocksConnectorsAndColouredWiresLieWhereTheModelPutsThem) {
    ws_ = sample::BuildTankModel({});
    ASSERT_NE(ws_, nullptr);
    ws_->pane = reinterpret_cast<CWorkShtPane*>(&gPaneStandIn);
    // Each net's wires in a colour of their own.
    for (int32_t n = 1, k = 1; n <= ws_->nets->GetNumItems(); ++n)
        if (auto* net = static_cast<CNetList*>(ws_->nets->NthItem(n))) {
            for (int32_t i = 1; i <= net->GetNumItems(); ++i) {
                NetAttributes& a = net->WireAt(i)->attributes;
                // Replaces the colour bits alone; the wire's other attributes stay as the model
                // set them.
                a = (a & ~netattr::kColorMask) | (static_cast<NetAttributes>(k) << netattr::kColorShift);
            }
            ++k;
        }

    // Must come before EraseRect and the drawing, which go to the current port.
    view_.PreparePane(nullptr);
    Rect all = {0, 0, kHeight, kWidth};
    EraseRect(&all);
    std::vector<CBlock*> blocks;
    for (int32_t i = 1; i <= ws_->objects->GetNumItems(); ++i)
        if (auto* b = static_cast<CBlock*>(ws_->objects->NthItem(i))) {
            b->DrawBlock(nullptr, false);
            blocks.push_back(b);
        }
    // Wires are drawn after the blocks, so at a connector the wire's colour is what remains for
    // the checks below.
    for (int32_t n = 1; n <= ws_->nets->GetNumItems(); ++n)
        ws_->DrawNetList(nullptr, static_cast<CNetList*>(ws_->nets->NthItem(n)), kWireDraw, false);

    const std::string png = std::string(KORVAN_BUILD_DIR) + "/examples/TankWorksheet.png";
    // Written before the geometry is checked, so the picture is there to look at when a check
    // fails.
    ASSERT_EQ(WritePortPNG(qd.thePort, png.c_str()), noErr);
    ASSERT_TRUE(std::filesystem::exists(png));

    ASSERT_EQ(blocks.size(), 13u);
    for (CBlock* b : blocks) {
        // The label is a Pascal string: its length is in byte 0 and its text starts at byte 1.
        SCOPED_TRACE(std::string(reinterpret_cast<char*>(b->label + 1), b->label[0]));
        Rect frame;
        b->GetModWhere(&frame, false, false);
        ASSERT_FALSE(EmptyRect(&frame));
        // The icon lies inside the frame; its label below it.
        EXPECT_GT(Ink(frame), (frame.right - frame.left) * (frame.bottom - frame.top) / 20);
        // The 11 rows under the frame, 10 pixels wider on each side: a frame ending at row 52
        // gives rows 52 to 62.
        Rect label = {frame.bottom, static_cast<int16_t>(frame.left - 10), static_cast<int16_t>(frame.bottom + 11),
                      static_cast<int16_t>(frame.right + 10)};
        EXPECT_GT(Ink(label), 10);
        // Nothing but wires above the block; its icon's frame is black at its edges.
        Rect above = {static_cast<int16_t>(frame.top - 6), frame.left, static_cast<int16_t>(frame.top - 1), frame.right};
        // The strip stops short of the row next to the frame: for a top of 40 it covers rows 34 to
        // 38.
        EXPECT_EQ(BlockInk(above), 0);
        const int mid = frame.left + (frame.right - frame.left) / 2;
        // With a reach of 1 this looks at the frame's first three rows, and the next check at its
        // last three, since bottom itself lies outside the frame.
        EXPECT_TRUE(Near(mid, frame.top + 1, 0, 1));
        EXPECT_TRUE(Near(mid, frame.bottom - 2, 0, 1));
    }
    // Every wire leaves its connector in its net's colour and reaches the other end.
    int wires = 0;
    for (int32_t n = 1; n <= ws_->nets->GetNumItems(); ++n) {
        auto* net = static_cast<CNetList*>(ws_->nets->NthItem(n));
        if (net == nullptr) continue;
        for (int32_t i = 1; i <= net->GetNumItems(); ++i) {
            NetRec2 w;
            net->GetNet(i, &w);
            // The colour is taken from the attributes read back, so it is the one assigned to this
            // net above.
            const uint32_t color = Rgb(PaletteColor(netattr::ColorIndex(w.attributes)));
            Rect ra, rb;
            w.objA->GetConRect(w.conA, &ra, false);
            w.objB->GetConRect(w.conB, &rb, false);
            Point a = Centre(ra), b = Centre(rb);
            SCOPED_TRACE(testing::Message() << "wire " << a.h << "," << a.v << " to " << b.h << "," << b.v);
            EXPECT_TRUE(Near(a.h, a.v, color, 1));
            EXPECT_TRUE(Near(b.h, b.v, color, 1));
            // The midpoint lies on the wire only if it runs straight between the two centres; the
            // reach of 1 takes up the rounding of the halves.
            EXPECT_TRUE(Near((a.h + b.h) / 2, (a.v + b.v) / 2, color, 1));
            ++wires;
        }
    }
    // Without the count, a model with missing wires would pass the loop with fewer checks.
    EXPECT_EQ(wires, 15);
}

}  // namespace
