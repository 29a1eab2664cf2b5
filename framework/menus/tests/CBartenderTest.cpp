// The bartender over the program's own menu bar: command numbers read from item texts,
// items and menus by number, the bar's state, submenus and the deferred redraw.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/core/CBureaucrat.h"
#include "framework/core/Failure.h"
#include "framework/core/MenuBarAccess.h"
#include "framework/core/UrgentChores.h"
#include "framework/menus/CBartender.h"
#include "framework/menus/CColorBartender.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/ProgramResources.h"
#include "testsupport/TempPath.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/text/PascalStrings.h"

namespace {

using testsupport::P;

// The menus of the program's 'MBAR' 1: the bar, then the Text menu's submenus.
constexpr int16_t kFile = 2, kEdit = 3, kText = 4, kFont = 10, kSize = 11, kStyle = 12;

std::string ItemText(MenuHandle menu, int16_t item) {
    Str255 text;
    GetMenuItemText(menu, item, text);
    return FromPascal(text);
}

bool ItemOn(MenuHandle menu, int16_t item) { return ((*menu)->enableFlags >> item) & 1; }

int16_t Mark(MenuHandle menu, int16_t item) {
    int16_t mark;
    GetItemMark(menu, item, &mark);
    return mark;
}

class Bartender : public testsupport::ProgramResourcesTest {
protected:
    void SetUp() override {
        ProgramResourcesTest::SetUp();
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::yes);
        PerformUrgentChores();
        bar = new CBartender;
        gBartender = bar;
        bar->IBartender(1);
    }
    void TearDown() override {
        PerformUrgentChores();
        bar->Dispose();
        testsupport::StopHeadlessDesktop();
        ProgramResourcesTest::TearDown();
    }
    CBartender* bar = nullptr;
};

TEST_F(Bartender, ReadsTheBarAndTheCommandsOfItsItems) {
    ASSERT_EQ(bar->numMenus, 7);
    // The bar's menus in order, then the submenus, found from the last item up.
    const int16_t order[] = {1, kFile, kEdit, kText, kStyle, kSize, kFont};
    for (int16_t i = 0; i < 7; ++i) EXPECT_EQ(bar->FindMenuIndex(order[i]), i);
    EXPECT_EQ(bar->FindMenuIndex(77), -1);

    EXPECT_EQ(bar->FindCmdNumber(kFile, 6), 6);
    EXPECT_EQ(ItemText(bar->FindMacMenu(kFile), 6), "Save As\xC9");   // the "#6" is gone
    EXPECT_EQ(bar->FindCmdNumber(kText, 1), -(kText * 65536 + 1));    // "Font#-1"
    EXPECT_EQ(ItemText(bar->FindMacMenu(kText), 1), "Font");
    EXPECT_EQ(bar->FindCmdNumber(1, 1), 256);                          // "About Korvan…#256"
    EXPECT_EQ(bar->FindCmdNumber(kFile, 4), 0);                        // a divider: no number
    EXPECT_EQ(bar->FindCmdNumber(kSize, 8), 3000);
    EXPECT_EQ(bar->FindCmdNumber(77, 1), 0);                           // not a known menu
    EXPECT_EQ(bar->FindCmdNumber(kFile, 0), 0);

    // The menus are in the Menu Manager's bar and hierarchical list.
    EXPECT_EQ(GetMenuHandle(kFile), bar->FindMacMenu(kFile));
    EXPECT_EQ(GetMenuHandle(kStyle), bar->FindMacMenu(kStyle));
    EXPECT_FALSE(bar->barChanged);
    EXPECT_FALSE(bar->barUpdatePending);
    EXPECT_EQ(&TheMenuBar(), static_cast<MenuBarAccess*>(bar));
}

TEST_F(Bartender, ParsesTheNumberAfterTheFirstHash) {
    struct Case { const char* text; const char* shown; int32_t cmd; };
    const Case cases[] = {
        {"Save As\xC9#6", "Save As\xC9", 6},
        {"Tile#", "Tile", 0},
        {"Tile", "Tile", 0},
        {"Font#-1", "Font", -1},
        {"A#12#3", "A", 0},   // everything after the first "#" is the number text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Str255 text;
        std::memcpy(text, P(c.text), std::strlen(c.text) + 1);
        int32_t cmd = 99;
        bar->ParseItemString(text, &cmd);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), c.shown);
        if (std::strcmp(c.text, "A#12#3") != 0) {
            EXPECT_EQ(cmd, c.cmd);
        }
    }
}

TEST_F(Bartender, ItemsAreReachedByCommandNumber) {
    MenuHandle file = bar->FindMacMenu(kFile);
    bar->DisableCmd(6);
    EXPECT_FALSE(ItemOn(file, 6));
    bar->EnableCmd(6);
    EXPECT_TRUE(ItemOn(file, 6));
    bar->SetCmdText(5, P("Save Model"));
    EXPECT_EQ(ItemText(file, 5), "Save Model");
    Str255 text;
    bar->GetCmdText(5, text);
    EXPECT_EQ(text[0], 10);
    bar->CheckMarkCmd(31, true);
    EXPECT_EQ(Mark(bar->FindMacMenu(kStyle), 2), checkMark);
    bar->CheckMarkCmd(31, false);
    EXPECT_EQ(Mark(bar->FindMacMenu(kStyle), 2), noMark);

    int16_t menuID, item;
    MenuHandle menu;
    bar->FindMenuItem(9, &menuID, &menu, &item);
    EXPECT_EQ(menuID, kFile);
    EXPECT_EQ(item, 10);
    bar->FindMenuItem(424242, &menuID, &menu, &item);   // unknown: all three 0
    EXPECT_EQ(menuID, 0);
    EXPECT_EQ(menu, nullptr);
    EXPECT_EQ(item, 0);
    bar->EnableCmd(424242);                             // and nothing happens
    EXPECT_EQ(bar->FindItemText(kSize, P("12")), 3);
    EXPECT_EQ(bar->FindItemText(kEdit, P("copy")), 0);  // case counts
}

TEST_F(Bartender, AnItemAppendedLaterAnswersANegativeNumberThatReachesIt) {
    MenuHandle font = bar->FindMacMenu(kFont);
    AppendResMenu(font, 'FONT');
    ASSERT_GT(CountMItems(font), 1);                     // the font families
    const int32_t cmd = bar->FindCmdNumber(kFont, 2);
    EXPECT_EQ(cmd, -(kFont * 65536 + 2));
    DisableItem(font, 2);
    bar->EnableCmd(cmd);
    EXPECT_TRUE(ItemOn(font, 2));
    Str255 name;
    bar->GetCmdText(cmd, name);
    EXPECT_GT(name[0], 0);
}

TEST_F(Bartender, MenuBarStateGoesToZeroAndBack) {
    bar->DisableMenu(kEdit);     // a mixed bar: the state must come back exactly
    PerformUrgentChores();
    const int32_t before = bar->SetMenuBarState(0);
    EXPECT_EQ(before, 0b1011);   // menus 1, File, Edit, Text: Edit is off
    for (int16_t id : {int16_t(1), kFile, kEdit, kText})
        EXPECT_FALSE((*GetMenuHandle(id))->enableFlags & 1) << id;
    EXPECT_TRUE((*bar->FindMacMenu(kStyle))->enableFlags & 1);   // submenus are not counted
    EXPECT_EQ(bar->SetMenuBarState(before), 0);
    for (int16_t id : {int16_t(1), kFile, kText}) EXPECT_TRUE((*GetMenuHandle(id))->enableFlags & 1) << id;
    EXPECT_FALSE((*GetMenuHandle(kEdit))->enableFlags & 1);
    EXPECT_EQ(bar->SetMenuBarState(-1), before);
}

TEST_F(Bartender, SeveralBarChangesInOneEventQueueOneRedraw) {
    EXPECT_EQ(CountUrgentChores(), 0);
    bar->DeleteFromBar(0);
    bar->DisableMenu(kFile);
    bar->DeleteFromBar(kEdit);
    bar->DeleteFromBar(0);
    EXPECT_EQ(CountUrgentChores(), 1);
    EXPECT_TRUE(bar->barUpdatePending);
    EXPECT_EQ(GetMenuHandle(kEdit), nullptr);
    PerformUrgentChores();
    EXPECT_FALSE(bar->barUpdatePending);
    EXPECT_FALSE(bar->barChanged);
    bar->EnableMenu(kFile);
    EXPECT_EQ(CountUrgentChores(), 1);
    // Taking a submenu out of the list asks for no redraw of the bar.
    PerformUrgentChores();
    bar->DeleteFromBar(kStyle);
    EXPECT_EQ(CountUrgentChores(), 0);
}

TEST_F(Bartender, MenusAreHeldByUseCountAndTakeTheirSubmenusAlong) {
    bar->AddMenu(kText, true, 0);
    bar->RemoveMenu(kText);
    EXPECT_GE(bar->FindMenuIndex(kText), 0);
    EXPECT_NE(GetMenuHandle(kText), nullptr);
    bar->RemoveMenu(kText);
    EXPECT_EQ(bar->FindMenuIndex(kText), -1);
    for (int16_t id : {kFont, kSize, kStyle}) {
        EXPECT_EQ(bar->FindMenuIndex(id), -1) << id;
        EXPECT_EQ(GetMenuHandle(id), nullptr) << id;
    }
    EXPECT_EQ(bar->numMenus, 3);
    EXPECT_EQ(bar->FindCmdNumber(kFile, 6), 6);   // the entries after it moved up intact
}

TEST_F(Bartender, InsertedCommandsShiftTheTableAndClampTheirPlace) {
    MenuHandle edit = bar->FindMacMenu(kEdit);
    const int16_t before = CountMItems(edit);
    bar->InsertMenuCmd(500, P("First"), kEdit, -5);
    EXPECT_EQ(ItemText(edit, 1), "First");
    EXPECT_EQ(bar->FindCmdNumber(kEdit, 1), 500);
    EXPECT_EQ(bar->FindCmdNumber(kEdit, 2), 16);
    bar->InsertMenuCmd(501, P("Last"), kEdit, 200);
    EXPECT_EQ(ItemText(edit, before + 2), "Last");
    EXPECT_EQ(bar->FindCmdNumber(kEdit, before + 2), 501);
    bar->RemoveMenuCmd(500);
    EXPECT_EQ(bar->FindCmdNumber(kEdit, 1), 16);
    EXPECT_EQ(CountMItems(edit), before + 1);

    bar->InsertHierMenu(kSize, 600, kEdit, 1);      // the Size menu once more, under Edit
    EXPECT_EQ(ItemText(edit, 2), "Size");
    int16_t cmd;
    GetItemCmd(edit, 2, &cmd);
    EXPECT_EQ(cmd, kHierItemCmd);
    EXPECT_EQ(Mark(edit, 2), kSize);
    EXPECT_EQ(bar->FindCmdNumber(kEdit, 2), 600);
}

// A gopher that enables what it handles, as the chain of command does.
class SaveGopher : public CBureaucrat {
public:
    void UpdateMenus() override {
        ++updates;
        gBartender->EnableCmd(5);
    }
    int updates = 0;
};

TEST_F(Bartender, UpdateAllMenusDimsUnchecksAndAsksTheGopher) {
    SaveGopher* gopher = new SaveGopher;
    gopher->IBureaucrat(nullptr);
    gGopher = gopher;
    MenuHandle text = bar->FindMacMenu(kText);
    CheckItem(bar->FindMacMenu(kStyle), 2, true);
    bar->SetUnchecking(kText, true);
    bar->SetUnchecking(kStyle, true);
    bar->SetDimOption(kEdit, dimNone);
    bar->UpdateAllMenus();
    EXPECT_EQ(gopher->updates, 1);
    MenuHandle file = bar->FindMacMenu(kFile);
    EXPECT_TRUE(ItemOn(file, 5));        // enabled by the gopher
    EXPECT_FALSE(ItemOn(file, 6));       // dimmed
    EXPECT_TRUE(ItemOn(file, 0));        // the title stays
    EXPECT_TRUE(ItemOn(bar->FindMacMenu(kEdit), 1));   // not dimmed at all
    EXPECT_EQ(Mark(bar->FindMacMenu(kStyle), 2), noMark);
    for (int16_t item = 1; item <= 3; ++item) EXPECT_EQ(Mark(text, item), kFont + item - 1) << item;   // submenu ids stay
    gGopher = nullptr;
    gopher->Dispose();
}

// An item that leads to a submenu can be opened exactly when its submenu has an item that
// can be chosen: Style (Bold enabled by the gopher) opens; Font (no items) and Size (all
// dimmed) do not.
class BoldGopher : public CBureaucrat {
public:
    void UpdateMenus() override {
        if (bold) gBartender->EnableCmd(31);
    }
    bool bold = true;
};

TEST_F(Bartender, ParentItemsFollowWhetherTheirSubmenusOfferAnything) {
    BoldGopher* gopher = new BoldGopher;
    gopher->IBureaucrat(nullptr);
    gGopher = gopher;
    MenuHandle text = bar->FindMacMenu(kText);
    bar->UpdateAllMenus();
    EXPECT_FALSE(ItemOn(text, 1)) << "Font: an empty submenu";
    EXPECT_FALSE(ItemOn(text, 2)) << "Size: every item dimmed";
    EXPECT_TRUE(ItemOn(text, 3)) << "Style: Bold can be chosen";
    gopher->bold = false;
    bar->UpdateAllMenus();
    EXPECT_FALSE(ItemOn(text, 3)) << "Style, once nothing in it can be chosen";
    for (int16_t item = 1; item <= 3; ++item) EXPECT_EQ(Mark(text, item), kFont + item - 1) << item;
    gGopher = nullptr;
    gopher->Dispose();
}

// A file of the test's own, standing where the program's file stands (the first one
// opened) or opened later like a library.
class ScratchFile {
public:
    explicit ScratchFile(const char* name) : path_(testsupport::TempPath(name)) {
        CreateResFileAtPath(path_);
        ref_ = OpenResFileAtPath(path_, 3);
    }
    ~ScratchFile() {
        CloseResFile(ref_);
        std::remove(path_.c_str());
    }
    void Add(ResType type, int16_t id, const std::vector<unsigned char>& nativeBytes) {
        Handle h = NewHandle(static_cast<Size>(nativeBytes.size()));
        std::memcpy(*h, nativeBytes.data(), nativeBytes.size());
        UseResFile(ref_);
        AddResource(h, type, id, nullptr);
    }
    int16_t ref() const { return ref_; }

private:
    std::string path_;
    int16_t ref_;
};

void Put16(std::vector<unsigned char>& b, int16_t v) {
    unsigned char raw[2];
    std::memcpy(raw, &v, 2);
    b.insert(b.end(), raw, raw + 2);
}

// A 'MENU' in this machine's order with one item.
std::vector<unsigned char> OneItemMenu(int16_t id, const char* title, const char* item) {
    std::vector<unsigned char> b;
    Put16(b, id);
    Put16(b, 0);
    Put16(b, 0);
    Put16(b, 0);
    Put16(b, 0);
    b.insert(b.end(), {0xFF, 0xFF, 0xFF, 0xFF});
    for (const char* s : {title, item}) {
        b.push_back(static_cast<unsigned char>(std::strlen(s)));
        b.insert(b.end(), s, s + std::strlen(s));
    }
    b.insert(b.end(), {0, 0, 0, 0, 0});
    return b;
}

TEST_F(Bartender, MenusComeFromTheProgramsFileWhateverFileIsCurrent) {
    bar->RemoveMenu(kFile);
    ScratchFile library("library-menus.rsrc");   // now the current file
    library.Add('MENU', kFile, OneItemMenu(kFile, "Library", "Not ours#77"));
    ASSERT_EQ(CurResFile(), library.ref());
    bar->InsertInBar(kFile, 0);
    EXPECT_EQ(bar->FindCmdNumber(kFile, 6), 6);
    EXPECT_EQ(ItemText(bar->FindMacMenu(kFile), 1), "New");
    EXPECT_EQ(CurResFile(), library.ref());       // and the library stays current
}

TEST(BartenderOnItsOwnFile, AMenuBarCountBeyondItsIdsIsBoundedAndAMissingMenuFails) {
    testsupport::StartHeadlessDesktop(testsupport::WithMenus::yes);
    {
        ScratchFile program("program-menus.rsrc");   // the first file: the program's
        std::vector<unsigned char> mbar;
        Put16(mbar, 40);                              // claims 40 menus, holds 2
        Put16(mbar, 5);
        Put16(mbar, 6);
        program.Add('MBAR', 1, mbar);
        program.Add('MENU', 5, OneItemMenu(5, "Five", "Go#5"));
        program.Add('MENU', 6, OneItemMenu(6, "Six", "Stop#6"));
        std::vector<unsigned char> missing;
        Put16(missing, 1);
        Put16(missing, 9);
        program.Add('MBAR', 2, missing);

        CBartender* bar = new CBartender;
        bar->IBartender(1);
        EXPECT_EQ(bar->numMenus, 2);
        EXPECT_EQ(bar->FindCmdNumber(6, 1), 6);
        bar->Dispose();

        CBartender* broken = new CBartender;
        int16_t error = 0;
        TRY {
            broken->IBartender(2);
        } CATCH {
            error = gLastError;
            NO_PROPAGATE;
        } ENDTRY
        EXPECT_NE(error, 0);
        EXPECT_EQ(broken->FindMenuIndex(9), -1);
        broken->Dispose();
    }
    PerformUrgentChores();
    testsupport::StopHeadlessDesktop();
}

}  // namespace

namespace {

// A colour bartender reads the bar as the plain one does, and its commands have no
// colours of their own: whatever is asked for, every command stays black.
class ColorBartender : public testsupport::ProgramResourcesTest {
protected:
    void SetUp() override {
        ProgramResourcesTest::SetUp();
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::yes);
        PerformUrgentChores();
        bar = new CColorBartender;
        gBartender = bar;
        bar->IColorBartender(1);
    }
    void TearDown() override {
        PerformUrgentChores();
        bar->Dispose();
        testsupport::StopHeadlessDesktop();
        ProgramResourcesTest::TearDown();
    }
    CColorBartender* bar = nullptr;
};

TEST_F(ColorBartender, ReadsTheBarAndAnswersBlackForEveryCommand) {
    EXPECT_EQ(TheColorBartender(), bar);
    EXPECT_NE(bar->FindMacMenu(kFile), nullptr);
    const RGBColor red{0xFFFF, 0, 0};
    bar->SetCmdColor(7008, red);
    for (int32_t command : {0, 1, 7008, 7009, -5}) {
        const RGBColor c = bar->GetCmdColor(command, 0);
        EXPECT_EQ(c.red | c.green | c.blue, 0) << command;
    }
    EXPECT_EQ(bar->FindMatchingColorCmd(red, 0), 0);
}

}  // namespace
