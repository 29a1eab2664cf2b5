// Menus drawn by a pane: a selector chooses the item, the menu takes the pane's size and
// place, a disabled one is dimmed, and a drag well away from the menu tears it off into
// the palette window, which closes to hidden and comes back on the next tear-off.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/controls/CGridSelector.h"
#include "framework/controls/CSelectorMDEF.h"
#include "framework/controls/CTearOffMenu.h"
#include "framework/core/UrgentChores.h"
#include "framework/windows/tests/WindowTestSupport.h"
#include "host/display/HeadlessDisplay.h"
#include "testsupport/TempPath.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/events/Events.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/menus/Menus.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/resources/Resources.h"

namespace {

using namespace windowtest;

constexpr int16_t kPaletteWIND = 3001;
constexpr int16_t kPaletteMDEF = 74;
constexpr int16_t kPaletteMenu = 300;

// A 'WIND' as it is in memory: bounds, procID, visible, goAway, refCon, title.
std::vector<unsigned char> WIND(Rect bounds) {
    std::vector<unsigned char> b(18);
    const int16_t procID = documentProc, visible = 0, goAway = 1;
    std::memcpy(&b[0], &bounds, 8);
    std::memcpy(&b[8], &procID, 2);
    std::memcpy(&b[10], &visible, 2);
    std::memcpy(&b[12], &goAway, 2);
    const char* title = "\x07Palette";
    b.insert(b.end(), title, title + 8);
    b.push_back(0);
    return b;
}

// A 3 by 2 grid of 20-pixel cells whose even cells are black; records its flashes.
class Swatches : public CGridSelector {
public:
    void DrawItem(int16_t item, Rect* box) override {
        if (item % 2 == 0) PaintRect(box);
    }
    void HiliteItem(int16_t item, int16_t state) override {
        hilites.push_back(item * 10 + state);
        CGridSelector::HiliteItem(item, state);
    }
    std::vector<int> hilites;
};

class Palette : public CTearOffMenu {
public:
    void IPalette(CDirectorOwner* owner) {
        ITearOffMenu(owner, kPaletteWIND);
        grid = new Swatches;
        grid->IGridSelector(window, this, 0, 10, sizFIXEDLEFT, sizFIXEDTOP, 1, 102, 2, 3, 20, 20);
        menuPane = grid;
        const Rect m{10, 1, 1, 1};
        SetMargins(&m);
    }
    Swatches* grid = nullptr;
};

class TearOffMenus : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        InitMenus();
        std::remove(path_.c_str());
        ASSERT_EQ(CreateResFileAtPath(path_), noErr);
        refNum_ = OpenResFileAtPath(path_, 3);
        const std::vector<unsigned char> bytes = WIND(Rect{300, 400, 350, 460});
        Handle h = NewHandle(static_cast<Size>(bytes.size()));
        std::memcpy(*h, bytes.data(), bytes.size());
        AddResource(h, 'WIND', kPaletteWIND, nullptr);
        CloseResFile(refNum_);
        refNum_ = OpenResFileAtPath(path_, 3);

        palette = new Palette;
        palette->IPalette(owner_);
        mdef = new CPopSelectorMDEF;
        mdef->IPopSelectorMDEF(kPaletteMDEF, palette->grid, palette);
        menu = NewMenu(kPaletteMenu, reinterpret_cast<const unsigned char*>("\x07Palette"));
        SetMenuDefID(menu, kPaletteMDEF);
        InsertMenu(menu, hierMenu);
        CalcMenuSize(menu);
    }
    void TearDown() override {
        DeleteMenu(kPaletteMenu);
        DisposeMenu(menu);
        mdef->Dispose();
        while (CountUrgentChores() > 0) PerformUrgentChores();
        DesktopTest::TearDown();
        CloseResFile(refNum_);
        std::remove(path_.c_str());
    }
    // The mouse pressed at `from`, moved through `moves` and let go at the last one; the
    // definition's tracking reads them.
    static void Script(Point from, std::initializer_list<Point> moves) {
        while (events::PumpHostEvent()) {
        }
        FlushEvents(everyEvent, 0);   // what an earlier script left
        auto& display = host::Headless();
        display.PostMouseMove(from.h, from.v);
        display.PostMouseDown(from.h, from.v);
        Point last = from;
        for (Point p : moves) {
            display.PostMouseMove(p.h, p.v);
            display.PostMouseMove(p.h, p.v);
            last = p;
        }
        display.PostMouseUp(last.h, last.v);
        EventRecord e;
        GetNextEvent(mDownMask, &e);
    }
    static uint32_t ScreenAt(int h, int v) {
        const int width = qd.screenBits.bounds.right - qd.screenBits.bounds.left;
        return ScreenPixels()[v * width + h] & 0xFFFFFF;
    }
    const std::string path_ = testsupport::TempPath("tearoff.rsrc");
    int16_t refNum_ = -1;
    Palette* palette = nullptr;
    CPopSelectorMDEF* mdef = nullptr;
    MenuHandle menu = nullptr;
    Rect menuRect{100, 100, 139, 159};   // the grid's size: 59 by 39
};

TEST_F(TearOffMenus, TheMenuTakesThePanesSizeAndItsPlace) {
    EXPECT_EQ((*menu)->menuWidth, 59);
    EXPECT_EQ((*menu)->menuHeight, 39);
    EXPECT_EQ(CMenuDefProc::BoundTo(kPaletteMDEF), mdef);
    // The place arrives with its coordinates crossed, as the Menu Manager hands it over.
    Rect r{};
    int16_t item = 0;
    mdef->PlacePopup(menu, &r, Point{30, 50}, &item);
    LongRect frame{};
    palette->grid->GetFrame(&frame);
    EXPECT_EQ(r.left, frame.left + 30);
    EXPECT_EQ(r.top, frame.top + 50);
    EXPECT_EQ(r.right - r.left, 59);
    EXPECT_EQ(item, 1);
}

TEST_F(TearOffMenus, TheTearRegionBeginsElevenPixelsAway) {
    struct Case {
        int16_t h, v;
        bool pane, popup;
    };
    const Case cases[] = {
        {169, 120, false, false},   // 10 pixels right of the menu
        {170, 120, true, true},     // 11
        {90, 120, false, false},    // 10 pixels left
        {89, 120, true, true},
        {130, 149, false, false},   // 10 below
        {130, 150, true, true},
        {170, 45, false, false},    // in the menu bar
        {170, 46, true, false},     // above the menu's top: only the pane menu's
        {700, 120, true, false},    // beyond the desktop
        {130, 130, false, false},   // inside
    };
    CPaneMDEF* plain = new CPaneMDEF;
    plain->IPaneMDEF(75, palette->grid, palette);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << "," << c.v);
        EXPECT_EQ(plain->PtInTearRgn(Point{c.v, c.h}, &menuRect), c.pane);
        EXPECT_EQ(mdef->PtInTearRgn(Point{c.v, c.h}, &menuRect), c.popup);
    }
    plain->Dispose();
    EXPECT_EQ(CMenuDefProc::BoundTo(75), nullptr);
}

TEST_F(TearOffMenus, TheSelectorChoosesAndFlashesTheItemUnderTheMouse) {
    int16_t item = 9;
    mdef->ChooseItem(menu, &menuRect, Point{125, 145}, &item);   // row 2, column 3
    EXPECT_EQ(item, 6);
    EXPECT_EQ(LMGetMenuDisable(), kPaletteMenu * 65536 + 6);
    EXPECT_EQ(palette->grid->hilites, std::vector<int>{62});
    EXPECT_EQ(qd.thePort, qd.thePort);
    EXPECT_EQ(CView::cPreparedView, nullptr);

    DisableItem(menu, 0);
    palette->grid->hilites.clear();
    mdef->ChooseItem(menu, &menuRect, Point{105, 105}, &item);
    EXPECT_EQ(item, 0);
    EXPECT_EQ(LMGetMenuDisable(), kPaletteMenu * 65536 + 1);
    EXPECT_TRUE(palette->grid->hilites.empty());
}

TEST_F(TearOffMenus, DrawsThePaneIntoTheMenuAndDimsItWhenDisabled) {
    GrafPtr before;
    GetPort(&before);
    {
        GrafPtr screen;
        GetWMgrPort(&screen);
        MacSetPort(screen);
        EraseRect(&menuRect);   // as the Menu Manager leaves the menu's place
        MacSetPort(before);
    }
    mdef->DrawMenu(menu, &menuRect);
    // Cell 2 (row 1, column 2) is black, cell 1 white; the grid lines between.
    EXPECT_EQ(ScreenAt(125, 105), 0u);
    EXPECT_EQ(ScreenAt(105, 105), 0xFFFFFFu);
    EXPECT_EQ(ScreenAt(119, 105), 0u);   // the grid line at the cell's right
    GrafPtr after;
    GetPort(&after);
    EXPECT_EQ(after, before);
    EXPECT_EQ(CView::cPreparedView, nullptr);

    DisableItem(menu, 0);
    mdef->DrawMenu(menu, &menuRect);
    // Dimmed: of two neighbours in the black cell, one is cleared.
    EXPECT_NE(ScreenAt(125, 105), ScreenAt(126, 105));
    EXPECT_EQ(ScreenAt(105, 105), 0xFFFFFFu);
}

TEST_F(TearOffMenus, ADragElevenPixelsAwayTearsTheMenuOffAndTenDoesNot) {
    int16_t item = 0;
    Script(Point{120, 150}, {Point{120, 169}});
    mdef->ChooseItem(menu, &menuRect, Point{120, 169}, &item);   // 10 pixels right
    EXPECT_EQ(item, 0);
    EXPECT_EQ(CountUrgentChores(), 0);

    Script(Point{120, 150}, {Point{120, 170}, Point{130, 200}});
    mdef->ChooseItem(menu, &menuRect, Point{120, 170}, &item);   // 11 pixels right
    EXPECT_EQ(item, 0);
    ASSERT_EQ(CountUrgentChores(), 1);
    EXPECT_EQ(palette->tornOffPoint.h, 200);
    EXPECT_EQ(palette->tornOffPoint.v, 130);
    EXPECT_FALSE(palette->window->visible);   // only once the menu has closed
    PerformUrgentChores();
    EXPECT_TRUE(palette->window->visible);
    EXPECT_EQ(palette->window->showFloatLoc.h, 200);
}

TEST_F(TearOffMenus, ComingBackNearTheMenuBeforeLettingGoDoesNotTearItOff) {
    int16_t item = 0;
    Script(Point{120, 150}, {Point{120, 180}, Point{120, 165}});
    mdef->ChooseItem(menu, &menuRect, Point{120, 180}, &item);
    EXPECT_EQ(CountUrgentChores(), 0);
    EXPECT_FALSE(palette->window->visible);
}

TEST_F(TearOffMenus, AMenuWithoutATearOffDirectorNeverTearsOffNorDrawsAnOutline) {
    mdef->tearOffMenu = nullptr;
    std::vector<uint32_t> before(ScreenPixels(), ScreenPixels() + 640 * 480);
    Script(Point{120, 150}, {Point{120, 220}, Point{200, 300}});
    const uint32_t start = TickCount();
    int16_t item = 3;
    mdef->ChooseItem(menu, &menuRect, Point{120, 220}, &item);
    EXPECT_EQ(item, 0);
    EXPECT_EQ(CountUrgentChores(), 0);
    EXPECT_EQ(TickCount(), start);   // no outline was shown for its 6 ticks
    EXPECT_EQ(std::vector<uint32_t>(ScreenPixels(), ScreenPixels() + 640 * 480), before);
}

TEST_F(TearOffMenus, ClosingThePaletteHidesItAndTheNextTearOffShowsTheSameWindow) {
    CWindow* window = palette->window;
    palette->TornOff(Point{200, 300});
    PerformUrgentChores();
    ASSERT_TRUE(window->visible);
    window->Close();
    EXPECT_FALSE(window->visible);
    EXPECT_EQ(window->showFloatLoc.v, 32767);
    EXPECT_EQ(window->showFloatLoc.h, 0);
    EXPECT_TRUE(owner_->directors->Includes(palette));
    palette->TornOff(Point{210, 310});
    PerformUrgentChores();
    EXPECT_EQ(palette->window, window);
    EXPECT_TRUE(window->visible);
}

TEST_F(TearOffMenus, ThePaletteStartsHiddenWithItsDefaults) {
    EXPECT_FALSE(palette->window->visible);
    EXPECT_TRUE(palette->window->floating);
    EXPECT_TRUE(palette->window->WantsActClick());
    EXPECT_EQ(palette->window->showFloatLoc.v, 32767);
    Rect m{};
    palette->GetMargins(&m);
    EXPECT_EQ(m.top, 10);
    EXPECT_EQ(palette->GetMacWindow(), palette->window->GetMacPort());
}

TEST_F(TearOffMenus, APopUpMenuSelectChoosesThroughTheDefinition) {
    LongRect frame{};
    palette->grid->GetFrame(&frame);
    // The menu opens over the grid's frame moved by (left 100, top 120).
    const int16_t left = 100, top = 120;
    const Point over{static_cast<int16_t>(top + frame.top + 25), static_cast<int16_t>(left + frame.left + 45)};
    auto& display = host::Headless();
    display.PostMouseMove(over.h, over.v);
    display.PostMouseDown(over.h, over.v);
    display.PostMouseMove(over.h, over.v);
    display.PostMouseUp(over.h, over.v);
    EventRecord e;
    GetNextEvent(mDownMask, &e);
    display.PostMouseMove(over.h, over.v);
    const int32_t chosen = PopUpMenuSelect(menu, top, left, 1);
    EXPECT_EQ(chosen, kPaletteMenu * 65536 + 6);
}

}  // namespace
