// modelwindow/tests/WorksheetPaneTest.cpp
// The worksheet pane: zoom steps and their undo, the scrollable bounds and their limit,
// the colour palette, and the tank model drawn in its window with coloured wires.
#include "framework/core/CKorvanArray.h"
#include "framework/windows/CWindow.h"
#include "host/display/HeadlessDisplay.h"
#include "model/worksheet/CNetList.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CWorkShtObj.h"
#include "model/worksheet/NetRec2.h"
#include "modelwindow/CWorkShtPane.h"
#include "modelwindow/ColorTable.h"
#include "modelwindow/tests/ModelWindowFixture.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/windows/Windows.h"

namespace {

TEST(ZoomSteps, HalvingDoublingAndTheNormalBand) {
    struct Case {
        int16_t stored, reduced, expanded;
    };
    const Case cases[] = {{0, 50, 200}, {50, 25, 100}, {3, 1, 6}, {1, 1, 2}, {256, 128, 400}, {400, 200, 400},
                          {48, 24, 96}, {200, 100, 400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(ReducedScale(c.stored), c.reduced);
        EXPECT_EQ(ExpandedScale(c.stored), c.expanded);
    }
    for (int16_t s : {81, 96, 100, 119}) EXPECT_EQ(StoredScale(s), 0) << s;
    for (int16_t s : {80, 120, 50, 200}) EXPECT_EQ(StoredScale(s), s) << s;
}

TEST(Palette, ItemsRunDownTheColumnsOfTheColourTable) {
    EXPECT_EQ(PaletteEntryOfItem(1), 0);
    EXPECT_EQ(PaletteEntryOfItem(2), 32);
    EXPECT_EQ(PaletteEntryOfItem(8), 224);
    EXPECT_EQ(PaletteEntryOfItem(9), 1);
    EXPECT_EQ(PaletteEntryOfItem(256), 255);
}

class WorksheetPane : public ModelWindow {
protected:
    void SetUp() override {
        ModelWindow::SetUp();
        doc_ = OpenTank();
        ASSERT_NE(doc_, nullptr);
        pane_ = doc_->pane;
        ASSERT_NE(pane_, nullptr);
    }
    // Expanding waits for the user to place the zoom rectangle: a click where the
    // mouse is leaves it where it is shown.
    void Expand(Boolean normal) {
        Point p = {static_cast<int16_t>((pane_->frame.top + pane_->frame.bottom) / 2),
                   static_cast<int16_t>((pane_->frame.left + pane_->frame.right) / 2)};
        pane_->Prepare();
        LocalToGlobal(&p);
        host::Headless().PostMouseMove(p.h, p.v);
        host::Headless().PostMouseDown(p.h, p.v);
        host::Headless().PostMouseUp(p.h, p.v);
        pane_->Expand(normal);
        host::Headless().Clear();
    }
    uint32_t Pixel(Point local) {
        pane_->Prepare();
        LocalToGlobal(&local);
        return ScreenPixels()[local.v * ScreenWidth() + local.h] & 0xFFFFFF;
    }
    // Whether a pixel of `color` lies within `reach` of the pane point.
    bool Near(Point p, uint32_t color, int reach) {
        for (int dv = -reach; dv <= reach; ++dv)
            for (int dh = -reach; dh <= reach; ++dh)
                if (Pixel(Point{static_cast<int16_t>(p.v + dv), static_cast<int16_t>(p.h + dh)}) == color) return true;
        return false;
    }
    void DrawNow() {
        doc_->window->Update();
        pane_->Prepare();
        Rect all;
        LongRect f = pane_->aperture;
        pane_->FrameToQDR(&f, &all);
        pane_->Draw(&all);
    }
    CWorkShtDoc* doc_ = nullptr;
    CWorkShtPane* pane_ = nullptr;
};

TEST_F(WorksheetPane, ReduceHalvesDownToOneAndUndoGivesTheScaleBack) {
    std::vector<int32_t> seen;
    for (int i = 0; i < 7; ++i) {
        pane_->Reduce();
        seen.push_back(pane_->GetScale());
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{50, 25, 12, 6, 3, 1, 1}));
    ASSERT_NE(doc_->lastTask, nullptr);
    doc_->DoCommand(cmdUndo);
    EXPECT_EQ(pane_->GetScale(), 1) << "the last step stayed at 1";
    doc_->DoCommand(cmdUndo);
    EXPECT_EQ(pane_->GetScale(), 1);

    seen.clear();
    for (int i = 0; i < 10; ++i) {
        Expand(false);
        seen.push_back(pane_->GetScale());
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{2, 4, 8, 16, 32, 64, 128, 256, 400, 400}));
    doc_->DoCommand(cmdUndo);   // the last one did not change the scale
    pane_->Reduce();
    EXPECT_EQ(pane_->GetScale(), 200);
    doc_->DoCommand(cmdUndo);
    EXPECT_EQ(pane_->GetScale(), 400);
    doc_->DoCommand(cmdUndo);   // redo
    EXPECT_EQ(pane_->GetScale(), 200);
    pane_->Reduce();
    EXPECT_EQ(pane_->GetScale(), 0) << "200 halves to 100, stored as normal size";
    Expand(false);
    Expand(true);
    EXPECT_EQ(pane_->GetScale(), 0);
    EXPECT_TRUE(doc_->dirty) << "a zoom is a change of the model";
}

TEST_F(WorksheetPane, ExpandingScrollsToTheRectangleTheUserDrags) {
    LongPt origin = {0, 0};
    pane_->ScrollTo(&origin, false);
    const LongRect f = pane_->frame;
    const int32_t fw = f.right - f.left, fh = f.bottom - f.top;
    // At twice the scale the window shows half of it: the rectangle starts centred.
    const int32_t left = f.left + fw / 4, top = f.top + fh / 4;
    Point a = {static_cast<int16_t>(top + 10), static_cast<int16_t>(left + 10)};
    pane_->Prepare();
    LocalToGlobal(&a);
    host::Headless().PostMouseMove(a.h, a.v);
    host::Headless().PostDrag(a.h, a.v, static_cast<int16_t>(a.h + 30), static_cast<int16_t>(a.v + 20), 5);
    pane_->Expand(false);
    host::Headless().Clear();
    EXPECT_EQ(pane_->GetScale(), 200);
    LongPt pos;
    pane_->GetPosition(&pos);
    EXPECT_EQ(pos.h, (left + 30) * 2);
    EXPECT_EQ(pos.v, (top + 20) * 2);
    doc_->DoCommand(cmdUndo);
    pane_->GetPosition(&pos);
    EXPECT_EQ(pane_->GetScale(), 0);
    EXPECT_EQ(pos.h, 0);
    EXPECT_EQ(pos.v, 0);
}

TEST_F(WorksheetPane, BoundsReachFortyPixelsPastTheContentsAndStopAtTheLimit) {
    LongRect b;
    pane_->GetBounds(&b);
    const int32_t fw = pane_->frame.right - pane_->frame.left, fh = pane_->frame.bottom - pane_->frame.top;
    Rect size;
    pane_->GetWorkShtSize(&size);
    EXPECT_EQ(b.right, std::max<int32_t>(size.right + fw - 40, fw + 40));
    EXPECT_EQ(b.bottom, std::max<int32_t>(size.bottom + fh - 40, fh + 40));

    // A worksheet already at the limit may not grow more than 40 pixels past it.
    CWorkShtObj* o = static_cast<CWorkShtObj*>(doc_->worksheet->objects->NthItem(1));
    const LongRect atLimit = {0, 0, b.bottom, 31000};
    pane_->SetBounds(&atLimit);
    OffsetRect(&o->modWhere, static_cast<int16_t>(31000 - o->modWhere.left), 0);
    const size_t alerts = dialogs::AlertLog().size();
    pane_->CalculateWorksheetBounds();
    ASSERT_EQ(dialogs::AlertLog().size(), alerts + 1);
    EXPECT_NE(LastAlertText().find("wider"), std::string::npos) << LastAlertText();
    pane_->GetBounds(&b);
    EXPECT_EQ(b.right, 31000) << "the bounds stay as they were";
}

TEST_F(WorksheetPane, TheTankDrawsItsBlocksAndItsWiresInThePaletteColours) {
    ASSERT_NE(gRGBColors[5].red | gRGBColors[5].green | gRGBColors[5].blue, 0) << "the palette is loaded";
    doc_->window->Select();
    doc_->window->Show();
    DrawNow();
    CWorkSht* ws = doc_->worksheet;
    int wires = 0;
    for (int32_t n = 1; n <= ws->nets->GetNumItems(); ++n) {
        auto* net = static_cast<CNetList*>(ws->nets->NthItem(n));
        if (net == nullptr) continue;
        for (int32_t i = 1; i <= net->GetNumItems(); ++i) {
            NetRec2 w;
            net->GetNet(i, &w);
            const RGBColor c = gRGBColors[netattr::ColorIndex(w.attributes)];
            const uint32_t color = (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | (c.blue >> 8);
            Point a, b;
            ASSERT_TRUE(ws->GetWirePts(&w, &a, &b, false));
            SCOPED_TRACE(testing::Message() << "wire " << a.h << "," << a.v << " to " << b.h << "," << b.v);
            EXPECT_TRUE(Near(Point{static_cast<int16_t>((a.v + b.v) / 2), static_cast<int16_t>((a.h + b.h) / 2)}, color, 2));
            ++wires;
        }
    }
    EXPECT_EQ(wires, 15);
    for (int32_t i = 1; i <= ws->objects->GetNumItems(); ++i) {
        auto* o = static_cast<CWorkShtObj*>(ws->objects->NthItem(i));
        Rect f;
        o->GetModWhere(&f, false, false);
        const Point mid = {static_cast<int16_t>(f.top + 1), static_cast<int16_t>((f.left + f.right) / 2)};
        EXPECT_TRUE(Near(mid, 0, 1)) << "block " << i << " has its frame's top edge";
    }
}

}  // namespace
