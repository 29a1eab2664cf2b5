// Menu Manager: menus as records, the bar, choosing by mouse and by command key.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "host/display/HeadlessDisplay.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/menus/Menus.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/windows/Windows.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/TempPath.h"

namespace {

std::vector<unsigned char> P(const std::string& s) {
    std::vector<unsigned char> p;
    p.reserve(s.size() + 1);
    p.push_back(static_cast<unsigned char>(s.size()));
    for (char ch : s) p.push_back(static_cast<unsigned char>(ch));
    return p;
}

std::string Text(MenuHandle m, int16_t item) {
    Str255 s;
    GetMenuItemText(m, item, s);
    return std::string(reinterpret_cast<char*>(s + 1), s[0]);
}

// A desktop with a File menu (128), an Edit menu (129) whose item 5 opens submenu 200.
class MenuSession : public testing::Test {
protected:
    void SetUp() override {
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::yes);
        file = NewMenu(128, P("File").data());
        AppendMenu(file, P("New/N;Open\xC9/O;(Print/P;-;Quit/Q").data());
        edit = NewMenu(129, P("Edit").data());
        AppendMenu(edit, P("Undo/Z;-;Cut/X;Copy/C;Size").data());
        SetItemCmd(edit, 5, hMenuCmd);
        SetItemMark(edit, 5, 0);   // a parent's mark byte holds its submenu id: set below
        sizes = NewMenu(200, P("Size").data());
        AppendMenu(sizes, P("Small;Medium;Large/L").data());
        InsertMenu(file, 0);
        InsertMenu(edit, 0);
        InsertMenu(sizes, hierMenu);
        // The parent's mark byte names the submenu.
        MenuContentsSetSubmenu(edit, 5, 200);
        DrawMenuBar();
    }
    void TearDown() override {
        ClearMenuBar();
        DisposeMenu(file);
        DisposeMenu(edit);
        DisposeMenu(sizes);
        events::UseRealClock();
    }
    static void MenuContentsSetSubmenu(MenuHandle m, int16_t item, uint8_t id) {
        SetItemCmd(m, item, 0);
        SetItemMark(m, item, id);
        SetItemCmd(m, item, hMenuCmd);
    }
    // Presses on a title, moves through the points, releases at the last one.
    int32_t Choose(std::initializer_list<Point> path, int16_t titleH) {
        display.PostMouseDown(titleH, 10);
        for (Point p : path) display.PostMouseMove(p.h, p.v);
        const Point last = path.size() ? *(path.end() - 1) : Point{10, titleH};
        display.PostMouseUp(last.h, last.v);
        EventRecord e;
        if (!GetNextEvent(mDownMask, &e)) return -1;
        return MenuSelect(e.where);
    }
    host::HeadlessDisplay& display = host::Headless();
    MenuHandle file = nullptr, edit = nullptr, sizes = nullptr;
};

TEST_F(MenuSession, AppendMenuReadsItsMetaCharacters) {
    MenuHandle m = NewMenu(300, P("Test").data());
    AppendMenu(m, P("Plain;(Dimmed;Bold<B<I;Checked!\x12/K;(-;^3Icon").data());
    ASSERT_EQ(CountMItems(m), 6);
    struct Case { int16_t item; const char* text; bool enabled; int16_t key, mark, icon; Style style; };
    const Case cases[] = {
        {1, "Plain", true, 0, 0, 0, normal},
        {2, "Dimmed", false, 0, 0, 0, normal},
        {3, "Bold", true, 0, 0, 0, bold | italic},
        {4, "Checked", true, 'K', checkMark, 0, normal},
        {5, "-", false, 0, 0, 0, normal},
        {6, "Icon", true, 0, 0, 3, normal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Text(m, c.item), c.text);
        EXPECT_EQ(((*m)->enableFlags >> c.item) & 1, c.enabled ? 1 : 0);
        int16_t key, mark, icon;
        Style style;
        GetItemCmd(m, c.item, &key);
        GetItemMark(m, c.item, &mark);
        GetItemIcon(m, c.item, &icon);
        GetItemStyle(m, c.item, &style);
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(mark, c.mark);
        EXPECT_EQ(icon, c.icon);
        EXPECT_EQ(style, c.style);
    }
    DisposeMenu(m);
}

TEST_F(MenuSession, InsertingAndDeletingItemsMovesTheirEnableBits) {
    MenuHandle m = NewMenu(301, P("T").data());
    AppendMenu(m, P("A;(B;C").data());
    InsertMenuItem(m, P("X").data(), 1);           // A X B C
    EXPECT_EQ(Text(m, 2), "X");
    EXPECT_EQ(((*m)->enableFlags >> 2) & 1, 1);
    EXPECT_EQ(((*m)->enableFlags >> 3) & 1, 0);    // B moved along, still disabled
    DeleteMenuItem(m, 1);                          // X B C
    EXPECT_EQ(Text(m, 1), "X");
    EXPECT_EQ(((*m)->enableFlags >> 2) & 1, 0);
    EXPECT_EQ(CountMItems(m), 3);
    SetMenuItemText(m, 3, P("Changed").data());
    EXPECT_EQ(Text(m, 3), "Changed");
    CheckItem(m, 3, true);
    int16_t mark;
    GetItemMark(m, 3, &mark);
    EXPECT_EQ(mark, checkMark);
    DeleteMenuItem(m, 9);                          // no such item: nothing happens
    EXPECT_EQ(CountMItems(m), 3);
    DisposeMenu(m);
}

TEST_F(MenuSession, ChoosingByMouseAnswersMenuAndItemAndKeepsTheTitleLit) {
    CalcMenuSize(edit);
    ASSERT_GT((*edit)->menuWidth, 40);
    ASSERT_EQ((*edit)->menuHeight, 5 * 16);
    // Titles: File from 10, Edit right after it.
    const int16_t fileH = 20;
    struct Case { const char* what; int16_t titleH; std::vector<Point> path; int32_t result; };
    const int16_t editH = 70;   // past "File"
    const Case cases[] = {
        {"File, Open", fileH, {{22 + 16 + 8, fileH}}, 128 << 16 | 2},
        {"File, Print is disabled", fileH, {{22 + 32 + 8, fileH}}, 0},
        {"File, the divider", fileH, {{22 + 48 + 8, fileH}}, 0},
        {"released outside", fileH, {{300, 400}}, 0},
        {"Edit, Copy", editH, {{22 + 48 + 8, static_cast<int16_t>(editH + 4)}}, 129 << 16 | 4},
        {"over to Edit, Cut", fileH, {{10, editH}, {22 + 32 + 8, static_cast<int16_t>(editH + 4)}}, 129 << 16 | 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        display.PostMouseDown(c.titleH, 10);
        for (Point p : c.path) display.PostMouseMove(p.h, p.v);
        display.PostMouseUp(c.path.back().h, c.path.back().v);
        EventRecord e;
        ASSERT_TRUE(GetNextEvent(mDownMask, &e));
        WindowPtr w;
        ASSERT_EQ(FindWindow(e.where, &w), inMenuBar);
        EXPECT_EQ(MenuSelect(e.where), c.result);
        EXPECT_EQ(LMGetTheMenu(), c.result >> 16);
        HiliteMenu(0);
        EXPECT_EQ(LMGetTheMenu(), 0);
    }
}

TEST_F(MenuSession, HierarchicalMenusOpenBesideTheirParentItem) {
    const int16_t editH = 70;
    const int16_t parentV = 22 + 64 + 8;                 // Edit's item 5
    display.PostMouseDown(editH, 10);
    display.PostMouseMove(editH + 10, parentV);
    display.PostMouseMove(editH + 10, parentV);          // the submenu opens
    CalcMenuSize(edit);
    const int16_t subH = static_cast<int16_t>(editH + (*edit)->menuWidth + 20);
    display.PostMouseMove(subH, parentV + 16 + 4);       // its item 2, one row lower
    display.PostMouseUp(subH, parentV + 16 + 4);
    EventRecord e;
    ASSERT_TRUE(GetNextEvent(mDownMask, &e));
    EXPECT_EQ(MenuSelect(e.where), 200 << 16 | 2);
    EXPECT_EQ(LMGetTheMenu(), 129);                      // the bar menu it hangs from
    HiliteMenu(0);

    // Releasing on the parent item itself chooses nothing.
    display.PostMouseDown(editH, 10);
    display.PostMouseMove(editH + 10, parentV);
    display.PostMouseUp(editH + 10, parentV);
    ASSERT_TRUE(GetNextEvent(mDownMask, &e));
    EXPECT_EQ(MenuSelect(e.where), 0);
}

// A click on a title (pressed and let go there) leaves its menu open, as the host's menus
// do; the next click or the keys choose in it or close it. File holds New, Open, Print
// (disabled), a divider and Quit; Edit holds Undo, a divider, Cut, Copy and Size, which
// opens submenu 200 (Small, Medium, Large).
TEST_F(MenuSession, AClickOnATitleKeepsItsMenuOpenForTheMouseAndTheKeys) {
    const int16_t fileH = 20, editH = 70;
    const auto down = [&] { display.PostKey(kVKDownArrow, 0x1F); };
    const auto up = [&] { display.PostKey(kVKUpArrow, 0x1E); };
    const auto right = [&] { display.PostKey(kVKRightArrow, 0x1D); };
    const auto left = [&] { display.PostKey(kVKLeftArrow, 0x1C); };
    const auto enter = [&] { display.PostKey(kVKReturn, 0x0D); };
    const auto escape = [&] { display.PostKey(kVKEscape, 0x1B); };
    const auto click = [&](int16_t h, int16_t v) {
        display.PostMouseMove(h, v);
        display.PostClick(h, v);
    };
    struct Case {
        const char* what;
        int16_t titleH;
        std::function<void()> then;
        int32_t result;
    };
    const Case cases[] = {
        {"a click on Open", fileH, [&] { click(fileH, 22 + 16 + 8); }, 128 << 16 | 2},
        {"Down twice and Return", fileH, [&] { down(); down(); enter(); }, 128 << 16 | 2},
        {"Down skips the disabled item and the divider", fileH, [&] { down(); down(); down(); enter(); }, 128 << 16 | 5},
        {"Up from none is the last item", fileH, [&] { up(); enter(); }, 128 << 16 | 5},
        {"Down past the last comes round", fileH, [&] { up(); down(); enter(); }, 128 << 16 | 1},
        {"Return with nothing highlighted waits", fileH, [&] { enter(); down(); enter(); }, 128 << 16 | 1},
        {"Escape closes it", fileH, [&] { down(); escape(); }, 0},
        {"a click outside closes it", fileH, [&] { click(300, 400); }, 0},
        {"a click on its title closes it", fileH, [&] { click(fileH, 10); }, 0},
        {"the script ends: nothing chosen", fileH, [&] { down(); }, 0},
        {"Right goes on to Edit", fileH, [&] { right(); down(); enter(); }, 129 << 16 | 3},
        {"Left from File comes round to Edit", fileH, [&] { left(); enter(); }, 129 << 16 | 1},
        {"Right opens a submenu", editH, [&] { up(); right(); down(); enter(); }, 200 << 16 | 2},
        {"Return opens it too; Escape closes only it", editH,
         [&] { up(); enter(); escape(); up(); enter(); }, 129 << 16 | 4},
        {"Left closes a submenu", editH, [&] { up(); right(); left(); up(); enter(); }, 129 << 16 | 4},
        {"a press on Edit dragged to Copy", fileH,
         [&] {
             display.PostMouseMove(editH, 10);
             display.PostMouseDown(editH, 10);
             display.PostMouseMove(editH + 4, 22 + 48 + 8);
             display.PostMouseUp(editH + 4, 22 + 48 + 8);
         },
         129 << 16 | 4},
        {"moving onto Edit opens it; Down and Return", fileH,
         [&] { display.PostMouseMove(editH, 10); down(); enter(); }, 129 << 16 | 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        display.Clear();
        display.PostMouseDown(c.titleH, 10);
        display.PostMouseUp(c.titleH, 10);
        c.then();
        EventRecord e;
        ASSERT_TRUE(GetNextEvent(mDownMask, &e));
        EXPECT_EQ(MenuSelect(e.where), c.result);
        EXPECT_EQ(LMGetTheMenu(), c.result == 0 ? 0 : (c.result >> 16 == 200 ? 129 : c.result >> 16));
        HiliteMenu(0);
    }
}

// F10 opens the bar's first menu with its first item lit; Alt pressed and let go alone
// comes to the program as F10, and not when anything happened between.
TEST_F(MenuSession, FTenAndAltAloneOpenTheBarFromTheKeyboard) {
    display.Clear();
    display.PostKey(kVKDownArrow, 0x1F);
    display.PostKey(kVKReturn, 0x0D);
    EXPECT_EQ(MenuSelectFromKeyboard(), 128 << 16 | 2);
    HiliteMenu(0);
    display.PostKey(kVKEscape, 0x1B);
    EXPECT_EQ(MenuSelectFromKeyboard(), 0);
    EXPECT_EQ(LMGetTheMenu(), 0);

    struct Case {
        const char* what;
        std::function<void()> script;
        bool f10;
    };
    const auto altDown = [&] {
        host::HostEvent e;
        e.kind = host::HostEventKind::kKeyDown;
        e.keyCode = kVKOption;
        e.modifiers = optionKey;
        display.Post(e);
    };
    const auto altUp = [&] {
        host::HostEvent e;
        e.kind = host::HostEventKind::kKeyUp;
        e.keyCode = kVKOption;
        display.Post(e);
    };
    const Case cases[] = {
        {"Alt alone", [&] { altDown(); altUp(); }, true},
        {"Alt with a key", [&] { altDown(); display.PostKey(0x07, 'x', optionKey); altUp(); }, false},
        {"Alt with a click", [&] { altDown(); display.PostClick(300, 300, optionKey); altUp(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        display.Clear();
        FlushEvents(everyEvent, 0);
        c.script();
        bool f10 = false;
        EventRecord e;
        while (GetNextEvent(keyDownMask | mDownMask | mUpMask, &e))
            if (e.what == keyDown && ((e.message & keyCodeMask) >> 8) == kVKF10) f10 = true;
        EXPECT_EQ(f10, c.f10);
    }
}

// Alt with a letter opens the menu whose title begins with it, in either case, its first
// item lit; a letter no title begins with opens nothing.
TEST_F(MenuSession, AltWithALetterOpensTheMenuOfThatTitle) {
    struct Case { char letter; int32_t result; };
    const Case cases[] = {
        {'e', 129 << 16 | 1},
        {'E', 129 << 16 | 1},
        {'f', 128 << 16 | 1},
        {'q', 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letter);
        display.Clear();
        FlushEvents(everyEvent, 0);
        display.PostKey(kVKReturn, 0x0D);   // chooses the lit item of the menu opened
        EXPECT_EQ(MenuSelectFromKeyboard(c.letter), c.result);
        HiliteMenu(0);
    }
}

TEST_F(MenuSession, CommandKeysFindEnabledItemsInEitherCase) {
    struct Case { int16_t ch; int32_t result; int16_t lit; };
    const Case cases[] = {
        {'o', 128 << 16 | 2, 128},
        {'O', 128 << 16 | 2, 128},
        {'p', 0, 0},                  // Print is disabled
        {'c', 129 << 16 | 4, 129},
        {'l', 200 << 16 | 3, 129},    // in the submenu; Edit's title lights
        {'k', 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<char>(c.ch));
        EXPECT_EQ(MenuKey(c.ch), c.result);
        EXPECT_EQ(LMGetTheMenu(), c.lit);
        HiliteMenu(0);
    }
    DisableItem(file, 0);             // the whole menu
    EXPECT_EQ(MenuKey('n'), 0);
}

TEST_F(MenuSession, PopUpMenuPutsTheCurrentItemUnderThePoint) {
    MenuHandle pop = NewMenu(400, P("").data());
    AppendMenu(pop, P("One;Two;Three").data());
    InsertMenu(pop, hierMenu);
    display.PostMouseMove(200, 300);
    display.PostMouseDown(200, 300);
    display.PostMouseMove(205, 300 + 16);        // the item below item 2
    display.PostMouseUp(205, 300 + 16);
    EventRecord e;
    ASSERT_TRUE(GetNextEvent(mDownMask, &e));
    EXPECT_EQ(PopUpMenuSelect(pop, 300 - 8, 190, 2), 400 << 16 | 3);
    DeleteMenu(400);
    DisposeMenu(pop);
}

TEST_F(MenuSession, APopUpOpenedWithTheButtonUpWaitsForTheNextClick) {
    MenuHandle pop = NewMenu(400, P("").data());
    AppendMenu(pop, P("One;Two;Three").data());
    InsertMenu(pop, hierMenu);
    // The right click that opened the menu is over: the mouse rests on item 1 and moves
    // on before the user clicks item 3.
    display.PostMouseMove(200, 300);
    display.PostMouseMove(205, 300 + 32);
    display.PostMouseDown(205, 300 + 32);
    display.PostMouseUp(205, 300 + 32);
    display.PostKey(0x07, 'x');
    EXPECT_EQ(PopUpMenuSelect(pop, 300 - 8, 190, 1), 400 << 16 | 3);
    EventRecord e;
    EXPECT_FALSE(GetNextEvent(mDownMask | mUpMask, &e)) << "the click belonged to the menu";
    EXPECT_TRUE(GetNextEvent(keyDownMask, &e)) << "later input stays";

    // A click outside chooses nothing; so does a script that ends without a click.
    display.PostMouseDown(20, 20);
    display.PostMouseUp(20, 20);
    EXPECT_EQ(PopUpMenuSelect(pop, 300 - 8, 190, 1), 0);
    EXPECT_EQ(PopUpMenuSelect(pop, 300 - 8, 190, 1), 0);
    DeleteMenu(400);
    DisposeMenu(pop);
}

// A definition procedure that makes every menu one 50 x 20 cell and answers item 7.
std::vector<int16_t> gMessages;
void CellDef(int16_t message, MenuHandle menu, Rect* menuRect, Point hitPt, int16_t* whichItem) {
    gMessages.push_back(message);
    if (message == mSizeMsg) {
        (*menu)->menuWidth = 50;
        (*menu)->menuHeight = 20;
    } else if (message == mChooseMsg) {
        *whichItem = PtInRect(hitPt, menuRect) ? 7 : 0;
    }
}

TEST_F(MenuSession, MenuDefinitionProceduresServeTheirIds) {
    SetMenuDefinition(74, CellDef);
    MenuHandle palette = NewMenu(130, P("Palette").data());
    SetMenuDefID(palette, 74);
    InsertMenu(palette, 0);
    DrawMenuBar();
    CalcMenuSize(palette);
    EXPECT_EQ((*palette)->menuWidth, 50);
    gMessages.clear();
    // Palette's title lies after File and Edit.
    display.PostMouseDown(130, 10);
    display.PostMouseMove(140, 30);
    display.PostMouseUp(140, 30);
    EventRecord e;
    ASSERT_TRUE(GetNextEvent(mDownMask, &e));
    EXPECT_EQ(MenuSelect(e.where), 130 << 16 | 7);
    ASSERT_GE(gMessages.size(), 3u);
    EXPECT_EQ(gMessages[0], mSizeMsg);
    EXPECT_EQ(gMessages[1], mDrawMsg);
    EXPECT_EQ(gMessages[2], mChooseMsg);
    HiliteMenu(0);
    DeleteMenu(130);
    DisposeMenu(palette);
    SetMenuDefinition(74, nullptr);
}

// A definition that draws nothing and notes what the screen holds in the middle of its
// place when it is asked to draw.
uint32_t gUnderDraw = 0;
void SparseDef(int16_t message, MenuHandle menu, Rect* menuRect, Point, int16_t* whichItem) {
    if (message == mSizeMsg) {
        (*menu)->menuWidth = 50;
        (*menu)->menuHeight = 20;
    } else if (message == mDrawMsg) {
        const int width = qd.screenBits.bounds.right - qd.screenBits.bounds.left;
        gUnderDraw = ScreenPixels()[(menuRect->top + 10) * width + menuRect->left + 25] & 0xFFFFFF;
    } else if (message == mChooseMsg) {
        *whichItem = 0;
    }
}

TEST_F(MenuSession, ADefinitionDrawsOnItsPlaceErasedNotOnWhatWasOnTheScreen) {
    // A palette's cells leave gaps between them: what lay under the menu must not show there.
    SetMenuDefinition(74, SparseDef);
    MenuHandle palette = NewMenu(130, P("Palette").data());
    SetMenuDefID(palette, 74);
    InsertMenu(palette, 0);
    DrawMenuBar();
    CalcMenuSize(palette);
    {
        GrafPtr before, screen;
        GetPort(&before);
        GetWMgrPort(&screen);
        SetPort(screen);
        Rect under{30, 0, 200, 400};
        PaintRect(&under);   // black where the menu will open
        SetPort(before);
    }
    gUnderDraw = 0x123456;
    display.PostMouseDown(130, 10);
    display.PostMouseMove(300, 300);
    display.PostMouseUp(300, 300);
    EventRecord e;
    ASSERT_TRUE(GetNextEvent(mDownMask, &e));
    EXPECT_EQ(MenuSelect(e.where), 0);
    EXPECT_EQ(gUnderDraw, 0xFFFFFFu);
    HiliteMenu(0);
    DeleteMenu(130);
    DisposeMenu(palette);
    SetMenuDefinition(74, nullptr);
}

// Writes the screen when the release is the only input left, while the menu is open.
class SnapshotDisplay : public host::HeadlessDisplay {
public:
    void Present(const uint32_t* pixels, int width, int height) override {
        HeadlessDisplay::Present(pixels, width, height);
        if (Pending() == 1 && !written) written = WriteScreenPNG(path) == noErr;
    }
    const char* path = nullptr;
    bool written = false;
};

TEST_F(MenuSession, ScreenshotOfAPulledDownMenuOverAWindow) {
    SnapshotDisplay snap;
    snap.path = KORVAN_BUILD_DIR "/menus-pulled-down.png";
    host::SetDisplay(&snap);
    Rect bounds{60, 40, 300, 400};
    WindowPtr w = NewWindow(nullptr, &bounds, P("Model").data(), true, zoomDocProc,
                            reinterpret_cast<WindowPtr>(intptr_t{-1}), true, 0);
    CheckItem(sizes, 2, true);
    snap.PostMouseDown(70, 10);
    snap.PostMouseMove(80, 22 + 64 + 8);
    snap.PostMouseMove(80, 22 + 64 + 8);
    snap.PostMouseUp(80, 22 + 64 + 8);
    EventRecord e;
    ASSERT_TRUE(GetNextEvent(mDownMask, &e));
    const uint32_t before = ScreenPixels()[100 * 640 + 100];
    MenuSelect(e.where);
    host::SetDisplay(nullptr);
    EXPECT_TRUE(snap.written);
    EXPECT_EQ(ScreenPixels()[100 * 640 + 100], before);   // what the menu covered is back
    DisposeWindow(w);
}

// 'MENU' and 'MBAR' read from a resource file as the program's are.
TEST_F(MenuSession, MenusAndMenuBarsFromResources) {
    const testsupport::TempFolder folder("menus");
    const std::string name = folder.Path("menus.rsr");
    CreateResFileAtPath(name);
    int16_t ref = OpenResFileAtPath(name, 3);
    SetResByteSwapping(false);
    auto add = [&](ResType type, int16_t id, const std::vector<unsigned char>& bytes) {
        Handle h = NewHandle(static_cast<Size>(bytes.size()));
        std::memcpy(*h, bytes.data(), bytes.size());
        UseResFile(ref);
        AddResource(h, type, id, nullptr);
    };
    // id, width, height, definition id and spare word, enable flags (items 1 and 3), title, items.
    std::vector<unsigned char> menu = {0x01, 0x2C, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0B};
    auto append = [&](const std::vector<unsigned char>& b) {
        for (unsigned char ch : b) menu.push_back(ch);
    };
    append(P("Model"));
    append(P("Run"));
    append({0, 'R', 0, 0});
    append(P("Stop"));
    append({0, '.', 0, 0});
    append(P("Step"));
    append({0, 0, 0, 0});
    menu.push_back(0);
    add('MENU', 300, menu);
    add('MBAR', 128, {0, 1, 0x01, 0x2C});
    auto addNamed = [&](int16_t id, const char* name) {
        Handle h = NewHandle(2);
        UseResFile(ref);
        AddResource(h, 'DRVR', id, P(name).data());
    };
    addNamed(1, "Zeta");
    addNamed(2, "alpha");
    addNamed(3, ".Hidden");
    addNamed(4, "%Private");
    CloseResFile(ref);
    SetResByteSwapping(true);
    ref = OpenResFileAtPath(name, 1);

    Handle bar = GetNewMBar(128);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(GetMenuHandle(300), nullptr);       // GetNewMBar leaves the current bar alone
    SetMenuBar(bar);
    MenuHandle m = GetMenuHandle(300);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(CountMItems(m), 3);
    EXPECT_EQ(Text(m, 2), "Stop");
    EXPECT_EQ(GetMenu(300), m);                    // the menu is its resource
    EXPECT_EQ(MenuKey('r'), 300 << 16 | 1);
    EXPECT_EQ(MenuKey('.'), 0);                    // item 2 is disabled
    HiliteMenu(0);
    EXPECT_EQ(GetMenu(999), nullptr);
    // Resource names come in alphabetical order, without those of drivers and private ones.
    AppendResMenu(m, 'DRVR');
    ASSERT_EQ(CountMItems(m), 5);
    EXPECT_EQ(Text(m, 4), "alpha");
    EXPECT_EQ(Text(m, 5), "Zeta");
    ClearMenuBar();
    DisposeMenu(m);
    DisposeHandle(bar);
    CloseResFile(ref);
}

}  // namespace

namespace {

TEST_F(MenuSession, AParentItemsMarkAnswersItsSubmenu) {
    int16_t cmd, mark;
    GetItemCmd(edit, 5, &cmd);
    GetItemMark(edit, 5, &mark);
    EXPECT_EQ(cmd, hMenuCmd);
    EXPECT_EQ(mark, 200);
}

TEST_F(MenuSession, AFontMenuListsTheFontFamilies) {
    MenuHandle fonts = NewMenu(10, P("Font").data());
    AppendResMenu(fonts, 'FONT');
    ASSERT_EQ(CountMItems(fonts), CountFontFamilies());
    ASSERT_GT(CountMItems(fonts), 1);
    for (int16_t i = 1; i <= CountMItems(fonts); ++i) {
        Str255 name;
        int16_t family;
        GetIndFontFamily(i, name, &family);
        EXPECT_EQ(Text(fonts, i), std::string(reinterpret_cast<char*>(name + 1), name[0]));
        int16_t number;
        GetFNum(name, &number);
        EXPECT_EQ(number, family);
    }
    DisposeMenu(fonts);
}

}  // namespace
