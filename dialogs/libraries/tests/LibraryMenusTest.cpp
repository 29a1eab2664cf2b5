// The Library menu's items for the open libraries and each library's menu of block types,
// grouped in submenus by block type; a block type chosen there lands on the front
// worksheet.
#include "dialogs/libraries/tests/LibraryFixture.h"

#include <map>

#include "framework/core/CKorvanArray.h"
#include "framework/menus/CBartender.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CWindow.h"
#include "model/blocktypes/BlockHeader.h"
#include "model/blocktypes/BlockTypeNames.h"
#include "model/libraries/LibraryMenus.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CWorkShtObj.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/menus/Menus.h"
#include "toolbox/text/TextUtils.h"

namespace {

using namespace libwindowtest;

std::string ItemText(MenuHandle menu, int16_t item) {
    Str255 text;
    GetMenuItemText(menu, item, text);
    return Text(text);
}

// The submenu an item leads to, 0 for a plain item.
int16_t SubmenuOf(MenuHandle menu, int16_t item) {
    int16_t command = 0, mark = 0;
    GetItemCmd(menu, item, &command);
    GetItemMark(menu, item, &mark);
    return command == kHierItemCmd ? mark : 0;
}

class LibraryMenus : public ProgramWithSample {
protected:
    CLibrary* OpenCopy(const char* name) {
        if (!std::filesystem::exists(folder_.Path() + "/" + name))
            std::filesystem::copy_file(folder_.Path() + "/Sample.lik", folder_.Path() + "/" + name);
        FSSpec fileSpec;
        EXPECT_EQ(PathToFSSpec(folder_.Path() + "/" + name, &fileSpec), noErr);
        fileGet where{};
        where.vRefNum = fileSpec.vRefNum;
        where.dirID = fileSpec.parID;
        ToP(where.fileName, name);
        return gLibsHandler->OpenLibrary(&where, nullptr, nullptr, false);
    }
    // Gives the block type the type string `type` (string 0 of its header), in memory, and
    // enters it in the program's type names as reading the library does.
    void SetType(const std::string& name, const std::string& type) {
        CVocab* v = Vocab(library_, name);
        ASSERT_NE(v, nullptr) << name;
        const int32_t start = parm::kHeaderSize + parm::kConnectorSize * v->NumConnectors();
        const int32_t length = static_cast<int32_t>(type.size());
        SetHandleSize(v->blockHeader, start + ((length + 2) & ~1));
        unsigned char* p = reinterpret_cast<unsigned char*>(*v->blockHeader) + start;
        p[0] = static_cast<unsigned char>(length);
        std::memcpy(p + 1, type.data(), type.size());
        Str255 typeName;
        Boolean ungrouped = false;
        v->GetBlockTypeString(typeName, &ungrouped);
        AddBlockTypeString(typeName);
    }
    static MenuHandle LibraryMenu() { return gBartender->FindMacMenu(kLibraryMenuID); }
    static void Close(CLibrary* library) {
        gLibs->Remove(library);
        library->Dispose();
    }
    static void SetGrouping(bool on) {
        uint8_t* bytes = reinterpret_cast<uint8_t*>(*prefs);
        bytes[prefsfield::kFlags6] = static_cast<uint8_t>(on ? bytes[prefsfield::kFlags6] | kGroupLibraryMenusBit
                                                              : bytes[prefsfield::kFlags6] & ~kGroupLibraryMenusBit);
    }
    // Every block type of the library once, read from its menu and submenus: name to the
    // submenu's title ("" for a direct item).
    static std::map<std::string, std::string> BlocksInMenu(CLibrary* library) {
        std::map<std::string, std::string> found;
        MenuHandle menu = reinterpret_cast<MenuHandle>(library->menu);
        auto take = [&](const std::string& text, const std::string& type) {
            const size_t drop = text.rfind("> ", 0) == 0 ? 2 : 3;
            EXPECT_TRUE(found.emplace(text.substr(drop), type).second) << text << " twice";
        };
        for (int16_t i = 3; i <= CountMItems(menu); ++i) {
            if (int16_t sub = SubmenuOf(menu, i)) {
                MenuHandle submenu = gBartender->FindMacMenu(sub);
                EXPECT_NE(submenu, nullptr);
                if (submenu == nullptr) continue;
                for (int16_t k = 1; k <= CountMItems(submenu); ++k) take(ItemText(submenu, k), ItemText(menu, i));
            } else {
                take(ItemText(menu, i), "");
            }
        }
        return found;
    }
};

TEST_F(LibraryMenus, OpenLibrariesAreItemsOfTheLibraryMenuInNameOrder) {
    CLibrary* zulu = OpenCopy("Zulu.lik");
    CLibrary* alpha = OpenCopy("Alpha.lik");
    ASSERT_NE(zulu, nullptr);
    ASSERT_NE(alpha, nullptr);
    MenuHandle menu = LibraryMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(CountMItems(menu), kFixedLibraryItems + 3);
    const CLibrary* order[] = {alpha, library_, zulu};
    for (int16_t i = 0; i < 3; ++i) {
        const int16_t item = static_cast<int16_t>(kFixedLibraryItems + 1 + i);
        EXPECT_EQ(ItemText(menu, item), Text(order[i]->fileName));
        EXPECT_EQ(order[i]->menuItem, item);
        EXPECT_EQ(SubmenuOf(menu, item), order[i]->menuNumber) << "the item leads to the library's menu";
        MenuHandle own = reinterpret_cast<MenuHandle>(order[i]->menu);
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(own, gBartender->FindMacMenu(order[i]->menuNumber));
        EXPECT_EQ(ItemText(own, 1), "Open Library Window");
        EXPECT_EQ(ItemText(own, 2), "-");
    }
    // Item 1 of a library's menu opens its window.
    app_->DoCommand(gBartender->FindCmdNumber(zulu->menuNumber, 1));
    EXPECT_NE(zulu->itsDoc, nullptr);

    // Closing the first: its item goes, the others move up, and its menus are given back.
    const int16_t alphaMenu = alpha->menuNumber;
    Close(alpha);
    ASSERT_EQ(CountMItems(menu), kFixedLibraryItems + 2);
    EXPECT_EQ(ItemText(menu, 6), "SAMPLE.LIK");
    EXPECT_EQ(ItemText(menu, 7), "ZULU.LIK");
    EXPECT_EQ(library_->menuItem, 6);
    EXPECT_EQ(zulu->menuItem, 7);
    EXPECT_EQ(GetMenuHandle(alphaMenu), nullptr) << "out of the menu list";
    // Opened again, it takes a menu and its submenus afresh, with nothing left over.
    CLibrary* again = OpenCopy("Alpha.lik");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(BlocksInMenu(again), BlocksInMenu(library_));
}

TEST_F(LibraryMenus, BlockTypesAreGroupedInSubmenusByTypeOrListedWhenGroupingIsOff) {
    SetType("Multiply", "Math");
    SetType("Add", "math");          // the same type, whatever the case
    SetType("RandomInput", "Inputs");
    SetType("Constant", "Inputs");
    SetType("Plotter", "*Output");   // a type, but not grouped
    const std::vector<std::string> names = Names(library_);
    MenuHandle menu = reinterpret_cast<MenuHandle>(library_->menu);
    ASSERT_NE(menu, nullptr);
    auto items = [](MenuHandle m) {
        std::vector<std::string> texts;
        for (int16_t i = 1; i <= CountMItems(m); ++i) texts.push_back(ItemText(m, i));
        return texts;
    };

    SetGrouping(true);
    library_->MakeHierMenu();
    library_->MakeHierMenu();   // a rebuild leaves nothing of the first
    // The type submenus in name order after the separator, then the other block types in
    // the library's order.
    std::vector<std::string> expected{"Open Library Window", "-", "Inputs", "Math"};
    for (const std::string& name : names)
        if (name != "Multiply" && name != "Add" && name != "RandomInput" && name != "Constant")
            expected.push_back("   " + name);
    EXPECT_EQ(items(menu), expected);
    const int16_t inputs = SubmenuOf(menu, 3), math = SubmenuOf(menu, 4);
    ASSERT_GE(inputs, kFirstTypeSubmenu);
    ASSERT_GE(math, kFirstTypeSubmenu);
    EXPECT_NE(inputs, math);
    EXPECT_EQ(items(gBartender->FindMacMenu(inputs)), (std::vector<std::string>{"   Constant", "   RandomInput"}));
    EXPECT_EQ(items(gBartender->FindMacMenu(math)), (std::vector<std::string>{"   Add", "   Multiply"}));
    EXPECT_EQ(GetMenuHandle(inputs), gBartender->FindMacMenu(inputs)) << "the submenu hangs in the menu list";

    SetGrouping(false);
    library_->MakeHierMenu();
    expected = {"Open Library Window", "-"};
    for (const std::string& name : names) expected.push_back("   " + name);
    EXPECT_EQ(items(menu), expected);
    EXPECT_EQ(GetMenuHandle(inputs), nullptr) << "the submenus are given back";
    EXPECT_EQ(GetMenuHandle(math), nullptr);
}

TEST_F(LibraryMenus, ABlockTypeChosenFromTheMenusLandsOnTheFrontWorksheet) {
    SetType("Tank", "Holding");
    SetGrouping(true);
    library_->MakeHierMenu();
    MenuHandle menu = reinterpret_cast<MenuHandle>(library_->menu);
    model_->window->Select();
    // The first type submenu's first block type, and the first block type listed directly.
    int16_t submenu = 0, direct = 0;
    for (int16_t i = 3; i <= CountMItems(menu); ++i) {
        if (SubmenuOf(menu, i) != 0 && submenu == 0) submenu = SubmenuOf(menu, i);
        if (SubmenuOf(menu, i) == 0 && direct == 0) direct = i;
    }
    ASSERT_NE(submenu, 0) << CountMItems(menu) << " " << ItemText(menu, 3) << " " << ItemText(menu, 4);
    struct Choice {
        int16_t menuID, item;
        std::string text;
    };
    // With the model in front the block types can be chosen, in the submenus too.
    gBartender->UpdateAllMenus();
    auto enabled = [](MenuHandle m, int16_t item) { return (((*m)->enableFlags >> item) & 1) != 0; };
    EXPECT_TRUE(enabled(gBartender->FindMacMenu(submenu), 1));
    if (direct != 0) {
        EXPECT_TRUE(enabled(menu, direct));
    }
    EXPECT_TRUE(enabled(LibraryMenu(), kFixedLibraryItems + 1)) << "the library's item";
    std::vector<Choice> choices{{submenu, 1, ItemText(gBartender->FindMacMenu(submenu), 1)}};
    if (direct != 0) choices.push_back({library_->menuNumber, direct, ItemText(menu, direct)});
    for (const Choice& c : choices) {
        SCOPED_TRACE(c.text);
        const int32_t before = model_->worksheet->objects->GetNumItems();
        // As the menu bar hands a choice on.
        gMenuID = c.menuID;
        gMenuItem = c.item;
        gGopher->DoCommand(gBartender->FindCmdNumber(c.menuID, c.item));
        ASSERT_EQ(model_->worksheet->objects->GetNumItems(), before + 1);
        Str255 name;
        static_cast<CWorkShtObj*>(model_->worksheet->objects->LastItem())->GetName(name);
        EXPECT_NE(c.text.find(Text(name)), std::string::npos) << Text(name);
    }
}

}  // namespace
