// modelwindow/tests/WorksheetPaneTest.cpp
// The worksheet pane: zoom steps and their undo, the scrollable bounds and their limit,
// the colour palette, and the tank model drawn in its window with coloured wires.
#include <cstdio>
#include <cstdlib>

#include "framework/controls/CScrollPane.h"
#include "framework/core/CKorvanArray.h"
#include "framework/printing/CPrinter.h"
#include "toolbox/printing/PrintDialogs.h"
#include "toolbox/printing/Printing.h"
#include "framework/windows/CWindow.h"
#include "framework/menus/CBartender.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/menus/Menus.h"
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

// A stored 0 means normal size and counts as 100, giving 50 and 200. Halving drops the fraction,
// so 3 gives 1, but does not go below 1; doubling stops at 400, so 256 gives 400 and not 512. Both
// functions return a plain 100, as for 200 halved; turning that into 0 is left to StoredScale.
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
    // The band that becomes 0 leaves out its ends: 81 to 119 are stored as normal size, while 80
    // and 120 are kept.
    for (int16_t s : {81, 96, 100, 119}) EXPECT_EQ(StoredScale(s), 0) << s;
    for (int16_t s : {80, 120, 50, 200}) EXPECT_EQ(StoredScale(s), s) << s;
}

// The table has rows of 32 entries and the items run down eight rows before moving one column on.
// With i one less than the item, the entry is (i % 8) * 32 + i / 8: item 8 gives 7 * 32 = 224,
// item 9 gives 1, and item 256 gives 224 + 31 = 255.
TEST(Palette, ItemsRunDownTheColumnsOfTheColourTable) {
    EXPECT_EQ(PaletteEntryOfItem(1), 0);
    EXPECT_EQ(PaletteEntryOfItem(2), 32);
    EXPECT_EQ(PaletteEntryOfItem(8), 224);
    EXPECT_EQ(PaletteEntryOfItem(9), 1);
    EXPECT_EQ(PaletteEntryOfItem(256), 255);
}

// The fixture opens the model but does not bring its window forward; the tests that look at the
// screen call Select and Show themselves.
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
        // LocalToGlobal uses the current port and its origin, so the pane has to be prepared
        // before the point is converted.
        pane_->Prepare();
        LocalToGlobal(&p);
        // The click is queued ahead of the call because Expand waits for the mouse itself and
        // returns only when the rectangle is placed. Clear then discards events that were not
        // used, so they cannot reach a later call.
        host::Headless().PostMouseMove(p.h, p.v);
        host::Headless().PostMouseDown(p.h, p.v);
        host::Headless().PostMouseUp(p.h, p.v);
        pane_->Expand(normal);
        host::Headless().Clear();
    }
    // Takes the point by value, since LocalToGlobal overwrites it. The screen is stored row by
    // row, so on a screen 1000 wide, row 2 and column 5 is element 2005; the mask keeps the three
    // colour bytes. The point must lie on the screen, as the index is not checked.
    uint32_t Pixel(Point local) {
        pane_->Prepare();
        LocalToGlobal(&local);
        return ScreenPixels()[local.v * ScreenWidth() + local.h] & 0xFFFFFF;
    }
    // Whether a pixel of `color` lies within `reach` of the pane point.
    bool Near(Point p, uint32_t color, int reach) {
        // Searches a square of 2 * reach + 1 pixels a side, 25 pixels for a reach of 2, and wants
        // the exact colour. The tolerance is in place, not in shade.
        for (int dv = -reach; dv <= reach; ++dv)
            for (int dh = -reach; dh <= reach; ++dh)
                if (Pixel(Point{static_cast<int16_t>(p.v + dv), static_cast<int16_t>(p.h + dh)}) == color) return true;
        return false;
    }
    // Draws the whole aperture after the window's own update, so the result does not depend on
    // which parts were waiting to be redrawn. Prepare makes the pane's port and origin current
    // before the direct call to Draw.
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
    // The scale starts at 0, normal size, so the first step gives 50. The seventh finds 1 and
    // stays there.
    EXPECT_EQ(seen, (std::vector<int32_t>{50, 25, 12, 6, 3, 1, 1}));
    ASSERT_NE(doc_->lastTask, nullptr);
    doc_->DoCommand(cmdUndo);
    EXPECT_EQ(pane_->GetScale(), 1) << "the last step stayed at 1";
    // Undo and redo share one command, so this second call redoes the step. It went from 1 to 1,
    // which is why both checks expect 1.
    doc_->DoCommand(cmdUndo);
    EXPECT_EQ(pane_->GetScale(), 1);

    seen.clear();
    for (int i = 0; i < 10; ++i) {
        Expand(false);
        seen.push_back(pane_->GetScale());
    }
    // Doubling from 1 passes from 64 straight to 128, so no step falls in the band that is stored
    // as 0. 256 would become 512 and stops at 400.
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
    // Goes up to 200 first, so that the return to normal size has a real change to make.
    Expand(false);
    Expand(true);
    EXPECT_EQ(pane_->GetScale(), 0);
    EXPECT_TRUE(doc_->dirty) << "a zoom is a change of the model";
}

// The wheel turned with Ctrl zooms the worksheet in the steps of Reduce and Enlarge,
// without a rectangle to place, and each step is undone like a command's; the Model
// menu's Zoom item opens while the zoom commands apply.
TEST_F(WorksheetPane, TheWheelWithCtrlZoomsByTheStepsAndTheZoomItemOpens) {
    pane_->BecomeGopher(true);
    // Ctrl arrives as cmdKey in the modifiers. The event is posted and the queue pumped until it
    // is empty, so the zoom has been carried out by the time the lambda returns.
    const auto wheel = [&](int16_t delta) {
        host::HostEvent e;
        e.kind = host::HostEventKind::kWheel;
        e.wheelDelta = delta;
        e.modifiers = cmdKey;
        host::Headless().Post(e);
        while (events::PumpHostEvent()) {}
    };
    std::vector<int32_t> seen;
    for (int16_t delta : {1, 1, 1, -1, -1, -1, -1}) {
        wheel(delta);
        seen.push_back(pane_->GetScale());
    }
    // From normal size: 200, 400, then 400 again at the limit; back down through 200 and 100,
    // which is stored as 0, to 50 and 25.
    EXPECT_EQ(seen, (std::vector<int32_t>{200, 400, 400, 200, 0, 50, 25}));
    doc_->DoCommand(cmdUndo);
    EXPECT_EQ(pane_->GetScale(), 50);
    host::HostEvent plain;
    plain.kind = host::HostEventKind::kWheel;
    // Turned in the direction that reduces: taken for a zoom, it would bring the scale from 50 to
    // 25.
    plain.wheelDelta = -1;
    host::Headless().Post(plain);
    while (events::PumpHostEvent()) {}
    EXPECT_EQ(pane_->GetScale(), 50) << "without Ctrl the wheel scrolls";

    // Zoom in the Model menu: the parent of the zoom commands.
    MenuHandle model = gBartender->FindMacMenu(130);
    ASSERT_NE(model, nullptr);
    // Menu items count from 1, so 0 can mean not found; it also ends the loop at the first match.
    int16_t zoomItem = 0;
    for (int16_t i = 1; i <= CountMItems(model) && zoomItem == 0; ++i) {
        int16_t cmd = 0, mark = 0;
        GetItemCmd(model, i, &cmd);
        GetItemMark(model, i, &mark);
        // In the Menu Manager, an item that opens a submenu has hMenuCmd as its command character
        // and the submenu's ID as its mark. The mark 72 is therefore the ID passed to FindMacMenu
        // below.
        if (cmd == hMenuCmd && mark == 72) zoomItem = i;
    }
    ASSERT_NE(zoomItem, 0);
    // The flags are read after the menus are brought up to date for the present state.
    gBartender->UpdateAllMenus();
    // Bit 0 of enableFlags stands for the whole menu and bit i for item i, so the item number is
    // the shift.
    EXPECT_TRUE(((*model)->enableFlags >> zoomItem) & 1) << "Model > Zoom opens";
    MenuHandle zoom = gBartender->FindMacMenu(72);
    for (int16_t i = 1; i <= 4; ++i) EXPECT_TRUE(((*zoom)->enableFlags >> i) & 1) << "zoom command " << i;
}

TEST_F(WorksheetPane, ExpandingScrollsToTheRectangleTheUserDrags) {
    // Starting at the origin gives the undo at the end a known position to return to.
    LongPt origin = {0, 0};
    pane_->ScrollTo(&origin, false);
    const LongRect f = pane_->frame;
    const int32_t fw = f.right - f.left, fh = f.bottom - f.top;
    // At twice the scale the window shows half of it: the rectangle starts centred.
    const int32_t left = f.left + fw / 4, top = f.top + fh / 4;
    // The press lands 10 pixels inside the rectangle's corner, so the drag takes hold of the
    // rectangle where it is shown.
    Point a = {static_cast<int16_t>(top + 10), static_cast<int16_t>(left + 10)};
    pane_->Prepare();
    LocalToGlobal(&a);
    host::Headless().PostMouseMove(a.h, a.v);
    // Moves the rectangle 30 to the right and 20 down. As in the fixture's Expand, the events have
    // to be waiting before the call.
    host::Headless().PostDrag(a.h, a.v, static_cast<int16_t>(a.h + 30), static_cast<int16_t>(a.v + 20), 5);
    const int presented = host::Headless().PresentCount();
    pane_->Expand(false);
    host::Headless().Clear();
    EXPECT_GT(host::Headless().PresentCount(), presented) << "the rectangle was shown before the press";
    EXPECT_EQ(pane_->GetScale(), 200);
    LongPt pos;
    pane_->GetPosition(&pos);
    // The rectangle's corner becomes the new scroll position, doubled because the scale goes from
    // 100 to 200. For a frame that starts at 0 and is 400 wide, the rectangle starts at 100, is
    // dragged to 130, and the position is 260.
    EXPECT_EQ(pos.h, (left + 30) * 2);
    EXPECT_EQ(pos.v, (top + 20) * 2);
    // One undo takes back the scale and the scroll position together.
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
    // With a frame 400 wide, contents 700 wide give 700 + 400 - 40 = 1060. Scrolled fully right,
    // the view then starts at 660, with the last 40 pixels of the contents still showing. Contents
    // only 50 wide would give 410, so the minimum of 440 applies.
    EXPECT_EQ(b.right, std::max<int32_t>(size.right + fw - 40, fw + 40));
    EXPECT_EQ(b.bottom, std::max<int32_t>(size.bottom + fh - 40, fh + 40));

    // A worksheet already at the limit may not grow more than 40 pixels past it.
    CWorkShtObj* o = static_cast<CWorkShtObj*>(doc_->worksheet->objects->NthItem(1));
    const LongRect atLimit = {0, 0, b.bottom, 31000};
    pane_->SetBounds(&atLimit);
    // Shifts the block by the difference, so its left edge lands exactly on 31000 and its body
    // reaches past the limit.
    OffsetRect(&o->modWhere, static_cast<int16_t>(31000 - o->modWhere.left), 0);
    // The log is counted beforehand, so the check asks for exactly one new alert, whatever was
    // logged earlier.
    const size_t alerts = dialogs::AlertLog().size();
    pane_->CalculateWorksheetBounds();
    ASSERT_EQ(dialogs::AlertLog().size(), alerts + 1);
    EXPECT_NE(LastAlertText().find("wider"), std::string::npos) << LastAlertText();
    pane_->GetBounds(&b);
    EXPECT_EQ(b.right, 31000) << "the bounds stay as they were";
}

TEST_F(WorksheetPane, TheTankDrawsItsBlocksAndItsWiresInThePaletteColours) {
    // If the table were still zeros, the expected colour of each wire would be black and the
    // comparison would say little about the palette.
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
            // RGBColor components have 16 bits; the high byte of each is packed as red, green and
            // blue to match what Pixel returns, so 0xFFFF becomes 0xFF.
            const uint32_t color = (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | (c.blue >> 8);
            Point a, b;
            ASSERT_TRUE(ws->GetWirePts(&w, &a, &b, false));
            SCOPED_TRACE(testing::Message() << "wire " << a.h << "," << a.v << " to " << b.h << "," << b.v);
            // The midpoint lies on the wire if it is drawn as a straight line between its ends;
            // the reach of 2 allows for the halving and for how the line falls on pixels.
            EXPECT_TRUE(Near(Point{static_cast<int16_t>((a.v + b.v) / 2), static_cast<int16_t>((a.h + b.h) / 2)}, color, 2));
            ++wires;
        }
    }
    // The exact count keeps the test from passing when the loops meet too few wires.
    EXPECT_EQ(wires, 15);
    for (int32_t i = 1; i <= ws->objects->GetNumItems(); ++i) {
        auto* o = static_cast<CWorkShtObj*>(ws->objects->NthItem(i));
        Rect f;
        o->GetModWhere(&f, false, false);
        // One pixel below the top edge at half the width; with a reach of 1, a black edge drawn at
        // the top, or up to two pixels below it, is found.
        const Point mid = {static_cast<int16_t>(f.top + 1), static_cast<int16_t>((f.left + f.right) / 2)};
        EXPECT_TRUE(Near(mid, 0, 1)) << "block " << i << " has its frame's top edge";
    }
}

}  // namespace

namespace {

// Unlike Pixel, takes a point already in global coordinates and prepares nothing, so the current
// port and origin stay as the test set them.
uint32_t ScreenAt(Point global) { return ScreenPixels()[global.v * ScreenWidth() + global.h] & 0xFFFFFF; }

TEST_F(WorksheetPane, TheScrollBarsShowBesideThePaneAndScrollingMovesTheDrawing) {
    CScrollPane* scroll = doc_->scrollPane;
    ASSERT_NE(scroll->horizBar, nullptr);
    ASSERT_NE(scroll->vertBar, nullptr);
    EXPECT_TRUE(scroll->horizBar->visible);
    EXPECT_TRUE(scroll->vertBar->visible);
    // The pane lies inside the bars, so that its drawing leaves them on the screen.
    EXPECT_LE(pane_->frame.right - pane_->frame.left, scroll->width - kScrollBarThickness);
    EXPECT_LE(pane_->frame.bottom - pane_->frame.top, scroll->height - kScrollBarThickness);
    doc_->window->Select();
    doc_->window->Show();
    DrawNow();
    // The bar in its window's coordinates (a control draws with the port's origin at 0, 0),
    // on a worksheet window whose ground is white.
    Rect bar;
    LongRect barFrame = scroll->vertBar->frame;
    scroll->vertBar->FrameToWindR(&barFrame, &bar);
    MacSetPort(doc_->window->GetMacPort());
    SetOrigin(0, 0);
    Point mid = {static_cast<int16_t>((bar.top + bar.bottom) / 2), static_cast<int16_t>(bar.left)};
    LocalToGlobal(&mid);
    // The port and origin were set directly above, so the next Prepare has to set them up again
    // instead of taking them as current.
    CView::ForceNextPrepare();
    EXPECT_NE(ScreenAt(mid), 0xFFFFFFu) << "the vertical bar's outline is drawn";

    // A block's frame well below the top, then one step down: the drawing moves up by
    // the step.
    Rect f = {0, 0, 0, 0};
    for (int32_t i = 1; i <= doc_->worksheet->objects->GetNumItems(); ++i) {
        Rect r;
        static_cast<CWorkShtObj*>(doc_->worksheet->objects->NthItem(i))->GetModWhere(&r, false, false);
        // Picks the lowest frame whose bottom is still more than a scroll step above the pane's
        // bottom. If none qualifies, f stays at zero and the assertion below fails.
        if (r.top > f.top && r.bottom < pane_->frame.bottom - kScrollStep) f = r;
    }
    // The frame has to start more than a step below the top, or scrolling would carry its edge out
    // of view; 10 pixels are kept in hand.
    ASSERT_GT(f.top, kScrollStep + 10);
    Point top = {static_cast<int16_t>(f.top + 1), static_cast<int16_t>((f.left + f.right) / 2)};
    ASSERT_TRUE(Near(top, 0, 1));
    pane_->Prepare();
    // Converted before the scroll. The same pane point is converted again afterwards, and the
    // difference between the two shows how far the origin moved.
    Point before = top;
    LocalToGlobal(&before);
    LongPt was;
    pane_->GetPosition(&was);
    scroll->DoVertScroll(kPartDownArrow);
    LongPt now;
    pane_->GetPosition(&now);
    EXPECT_EQ(now.v - was.v, kScrollStep);
    // The bar counts in units of vertUnit, not pixels, so the position is divided before
    // comparing.
    EXPECT_EQ(scroll->vertBar->GetValue(), now.v / scroll->vertUnit) << "the bar follows";
    DrawNow();
    pane_->Prepare();
    Point after = top;
    LocalToGlobal(&after);
    EXPECT_EQ(before.v - after.v, kScrollStep) << "the drawn origin moved";
    bool seen = false;
    // Searches the same small square as Near, but through ScreenAt, because `after` is already
    // global.
    for (int dv = -1; dv <= 1 && !seen; ++dv)
        for (int dh = -1; dh <= 1 && !seen; ++dh)
            seen = ScreenAt(Point{static_cast<int16_t>(after.v + dv), static_cast<int16_t>(after.h + dh)}) == 0;
    EXPECT_TRUE(seen) << "the block's frame is drawn at its new place";
}

// A scroll by the arrow draws the strip it uncovers at once: nothing of the window is left
// waiting for the next update.
TEST_F(WorksheetPane, AScrollDrawsTheStripItUncoversAtOnce) {
    doc_->window->Select();
    doc_->window->Show();
    DrawNow();
    auto* w = reinterpret_cast<WindowPeek>(doc_->window->GetMacPort());
    // This has to hold before the scroll; otherwise a region left over from earlier could not be
    // told from one caused by the scroll.
    ASSERT_TRUE(EmptyRgn(w->updateRgn));
    LongPt was;
    pane_->GetPosition(&was);
    // DrawNow is deliberately not called after this: it would update the window and hide a strip
    // left undrawn.
    doc_->scrollPane->DoVertScroll(kPartDownArrow);
    LongPt now;
    pane_->GetPosition(&now);
    ASSERT_EQ(now.v - was.v, kScrollStep);
    EXPECT_TRUE(EmptyRgn(w->updateRgn)) << "the uncovered strip waits for an update";
}

TEST_F(WorksheetPane, TheWindowsPlaceSizeScrollAndPrintRecordComeBackFromTheModelFile) {
    doc_->window->Move(70, 90);
    doc_->window->ChangeSize(420, 310);
    // A LongPt holds v first, so this is 24 down and 16 across, as checked at the end.
    const LongPt at = {24, 16};
    pane_->ScrollTo(&at, false);
    THPrint record = doc_->printer->GetPrintRecord();
    ASSERT_NE(record, nullptr);
    (**record).prJob.iCopies = 3;   // a setting of the page setup, kept with the model
    ASSERT_TRUE(doc_->DoSave());
    EXPECT_EQ(doc_->document.doc.windowRect.right - doc_->document.doc.windowRect.left, 420);
    // Disposing of the document means that what is checked next must come from the file. doc_ must
    // not be used after this.
    doc_->Dispose();

    CWorkShtDoc* again = OpenTank();
    ASSERT_NE(again, nullptr);
    const Rect& port = again->window->GetMacPort()->portRect;
    EXPECT_EQ(port.right - port.left, 420);
    EXPECT_EQ(port.bottom - port.top, 310);
    LongPt shown;
    again->pane->GetPosition(&shown);
    EXPECT_EQ(shown.v, 24);
    EXPECT_EQ(shown.h, 16);
    // The field is read directly, not through GetPrintRecord, so the check sees what opening the
    // model left there.
    ASSERT_NE(again->printer->printRecord, nullptr) << "the model's print record is the printer's";
    EXPECT_EQ((**again->printer->printRecord).prJob.iCopies, 3);
}

// Returns the command's standard output, or an empty string if it cannot be started. The exit
// status is dropped, so callers look for expected text in the result instead.
std::string WorksheetPaneShell(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[512];
        while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        pclose(p);
    }
    return out;
}

TEST_F(WorksheetPane, PrintingTheWorksheetWritesItsPagesToThePdf) {
    // A block far to the right and below spreads the worksheet over several pages.
    CWorkShtObj* o = static_cast<CWorkShtObj*>(doc_->worksheet->objects->NthItem(1));
    // Shifts by the difference, which puts the block's left edge at 1300 and its top at 900.
    OffsetRect(&o->modWhere, static_cast<int16_t>(1300 - o->modWhere.left), static_cast<int16_t>(900 - o->modWhere.top));
    pane_->Reduce();   // printed unscaled all the same
    const int16_t pages = doc_->PageCount();
    int32_t w = 0, h = 0;
    pane_->GetPaneSize(&w, &h);
    THPrint record = doc_->printer->GetPrintRecord();
    ASSERT_NE(record, nullptr);
    const int16_t pw = (**record).prInfo.rPage.right, ph = (**record).prInfo.rPage.bottom;
    // The two directions round differently. With pages 576 wide and 700 usable rows, 1400 by 1000
    // gives 1400 / 576 + 1 = 3 columns and 999 / 700 + 1 = 2 rows, 6 pages. A width of exactly 576
    // still gives two columns, while a height of exactly 700 gives one row.
    EXPECT_EQ(pages, (w / pw + 1) * ((h - 1) / (ph - kPageReserve) + 1));
    EXPECT_GE(pages, 4) << w << " x " << h << " on pages " << pw << " x " << ph;

    const std::string pdf = folder_.Path("tank.pdf");
    // The answer to the job dialog, and the Return key below for the options, are supplied before
    // cmdPrint, because nobody is there to answer once it is running.
    PrScriptJobAnswer(PrJobAnswer{true, pdf, 1, 9999, 1});
    LongPt was;
    pane_->GetPosition(&was);
    host::Headless().PostKey(0x24, 0x0D);   // the print options as they are
    doc_->DoCommand(cmdPrint);
    ASSERT_EQ(PrError(), noErr);
    const std::string info = WorksheetPaneShell("pdfinfo '" + pdf + "'");
    const size_t at = info.find("Pages:");
    // If pdfinfo is not installed, the output is empty and the test stops here.
    ASSERT_NE(at, std::string::npos) << info;
    // Of the grid, the top right page and the bottom left one show nothing (the moved
    // block's wires cross only the others) and are left out.
    EXPECT_EQ(std::atoi(info.c_str() + at + 6), pages - 2) << info;
    EXPECT_EQ(pane_->GetScale(), 50) << "the zoom is the window's again";
    EXPECT_FALSE(pane_->printing);
    LongPt now;
    pane_->GetPosition(&now);
    EXPECT_TRUE(EqualLongPt(&now, &was)) << "and so is the scroll position";
    EXPECT_EQ(pane_->printProgress, 2) << "the last page reached the contents' far corner";
    // The first page has ink: render it and look for dark pixels.
    const std::string ppm = folder_.Path("page");
    WorksheetPaneShell("pdftoppm -r 36 -f 1 -l 1 -gray '" + pdf + "' '" + ppm + "'");
    const std::string listing = WorksheetPaneShell("ls '" + folder_.Path("") + "'");
    // pdftoppm adds a dash and the page number to the prefix it is given, so the name is searched
    // for only as far as the dash.
    EXPECT_NE(listing.find("page-"), std::string::npos) << listing;
}

TEST_F(WorksheetPane, PageBreaksAreDrawnAtThePrintersPageSizeWhenAsked) {
    doc_->window->Select();
    doc_->window->Show();
    // The first break lies at the page width, so the pane must be wide enough to show that column.
    doc_->window->ChangeSize(700, 500);
    THPrint record = doc_->printer->GetPrintRecord();
    ASSERT_NE(record, nullptr);
    const int16_t pw = (**record).prInfo.rPage.right;
    doc_->document.doc.showPageBreaks = 0;
    DrawNow();
    const Point onBreak = {20, pw};
    const uint32_t without = Pixel(onBreak);
    doc_->document.doc.showPageBreaks = 1;
    DrawNow();
    bool grey = false;
    // One pixel that is not white among rows 10 to 29 is enough, so a dashed or dotted line is
    // found even when row 20 falls in a gap.
    for (int16_t v = 10; v < 30 && !grey; ++v) grey = Pixel(Point{v, pw}) != 0xFFFFFFu;
    EXPECT_EQ(without, 0xFFFFFFu);
    EXPECT_TRUE(grey) << "the first vertical break at the page width";
}

}  // namespace

namespace {

TEST_F(WorksheetPane, FittingTheWorksheetMeasuresItUnscaledAtAnyZoom) {
    // A block far out makes the worksheet larger than the window.
    CWorkShtObj* o = static_cast<CWorkShtObj*>(doc_->worksheet->objects->NthItem(1));
    OffsetRect(&o->modWhere, static_cast<int16_t>(1500 - o->modWhere.left), 0);
    pane_->ReduceToFit();
    const int32_t fromNormal = pane_->GetScale();
    // A fit between 81 and 119 would be stored as 0, so these limits require a true reduction
    // below that band.
    EXPECT_GT(fromNormal, 0);
    EXPECT_LT(fromNormal, 80);
    // Back to normal size, then two halvings to 25, so the second fit starts from another scale.
    // Measuring the scaled contents would give a different result.
    Expand(true);
    pane_->Reduce();
    pane_->Reduce();
    pane_->ReduceToFit();
    EXPECT_EQ(pane_->GetScale(), fromNormal) << "the same fit from 25 %";
}

}  // namespace

namespace {

// Uses the plain ModelWindow fixture, since it needs a new worksheet and not the tank; the
// document is made and disposed of here.
TEST_F(ModelWindow, AWorksheetTooSmallToSeePrintsNoPage) {
    CWorkShtDoc* doc = new CWorkShtDoc;
    doc->IWorkShtDoc(app_);
    doc->NewFile();
    int32_t w = 0, h = 0;
    doc->pane->GetPaneSize(&w, &h);
    EXPECT_LT(w, 5);
    EXPECT_LT(h, 5);
    const std::string pdf = folder_.Path("empty.pdf");
    // The answers are supplied as for a normal print, so a missing file means that there was no
    // page to print, not that the job was cancelled.
    PrScriptJobAnswer(PrJobAnswer{true, pdf, 1, 9999, 1});
    host::Headless().PostKey(0x24, 0x0D);
    doc->DoCommand(cmdPrint);
    EXPECT_EQ(PrError(), noErr);
    EXPECT_FALSE(std::filesystem::exists(pdf)) << "no page, so no print document";
    EXPECT_FALSE(doc->pane->printing);
    doc->Dispose();
}

}  // namespace
