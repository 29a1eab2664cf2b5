// model/libraries/LibraryMenus.cpp
// The Library menu's items for the open libraries, and each library's own menu: item 1
// opens the library's window, a separator, then the block types, grouped in submenus by
// block type when the preferences say so.
#include "model/libraries/LibraryMenus.h"

#include <array>
#include <cstring>

#include "framework/core/CList.h"
#include "framework/core/ProgramResources.h"
#include "framework/menus/CBartender.h"
#include "model/blocktypes/BlockHeader.h"
#include "model/blocktypes/BlockTypeNames.h"
#include "model/blocktypes/CVocab.h"
#include "model/libraries/CLibrary.h"
#include "model/libraries/OpenLibraries.h"
#include "shell/Preferences.h"
#include "toolbox/menus/Menus.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/sound/Sound.h"
#include "toolbox/text/TextUtils.h"

namespace {

constexpr int32_t kNoCommand = -1;
constexpr unsigned char kPlaceholder[] = "\005blank";
constexpr unsigned char kSeparator[] = "\001-";

Boolean GroupByType() {
    return prefs != nullptr && (PrefsByte(prefsfield::kFlags6) & kGroupLibraryMenusBit) != 0;
}

// Whether the menu bar keeps a command table for the menu, which must then follow every
// item inserted or deleted.
Boolean InBartender(int16_t menuID) { return gBartender != nullptr && gBartender->FindMenuIndex(menuID) >= 0; }

// Appends an item whose text is `text` as it stands: the placeholder first, so that no
// character of the text is read as a menu meta-character.
void AppendLiteral(MenuHandle menu, int16_t menuID, ConstStr255Param text) {
    if (InBartender(menuID))
        gBartender->InsertMenuCmd(kNoCommand, kPlaceholder, menuID, CountMItems(menu));
    else
        AppendMenu(menu, kPlaceholder);
    SetMenuItemText(menu, CountMItems(menu), text);
}

void AppendSeparator(MenuHandle menu, int16_t menuID) {
    if (InBartender(menuID))
        gBartender->InsertMenuCmd(kNoCommand, kSeparator, menuID, CountMItems(menu));
    else
        AppendMenu(menu, kSeparator);
}

// Empties the library's menu, giving back the submenus its items lead to.
void ClearLibraryMenu(MenuHandle menu, int16_t menuID) {
    for (int16_t n = CountMItems(menu); n > 0; --n) {
        int16_t command = 0, mark = 0;
        GetItemCmd(menu, 1, &command);
        GetItemMark(menu, 1, &mark);
        if (command == kHierItemCmd && mark != 0 && gBartender != nullptr) gBartender->RemoveMenu(mark);
        if (InBartender(menuID))
            gBartender->RemoveMenuCmd(gBartender->FindCmdNumber(menuID, 1));
        else
            DeleteMenuItem(menu, 1);
    }
}

// The lowest submenu id that no menu holds, or 0 when every id below the limit is taken.
int16_t FreeSubmenuID() {
    for (int16_t id = kFirstTypeSubmenu; id < kTypeSubmenuLimit; ++id)
        if (GetMenuHandle(id) == nullptr && gBartender->FindMacMenu(id) == nullptr) return id;
    return 0;
}

}  // namespace

bool IsBlockTypeSubmenu(int16_t menuID) {
    if (menuID < kFirstTypeSubmenu || menuID >= kTypeSubmenuLimit || gLibs == nullptr) return false;
    for (int32_t i = 1; i <= gLibs->GetNumItems(); ++i) {
        auto* lib = static_cast<CLibrary*>(gLibs->NthItem(i));
        if (lib == nullptr || lib->menu == nullptr) continue;
        MenuHandle menu = reinterpret_cast<MenuHandle>(lib->menu);
        for (int16_t k = 1; k <= CountMItems(menu); ++k) {
            int16_t command = 0, mark = 0;
            GetItemCmd(menu, k, &command);
            GetItemMark(menu, k, &mark);
            if (command == kHierItemCmd && mark == menuID) return true;
        }
    }
    return false;
}

namespace {

// "> name" for a hierarchical block type, "   name" for a code block type.
void ItemText(CVocab* vocab, Str255 text) {
    static const unsigned char kHierPrefix[] = "\002> ";
    static const unsigned char kCodePrefix[] = "\003   ";
    const unsigned char* prefix = vocab->BlockKind() == parm::kHierarchical ? kHierPrefix : kCodePrefix;
    std::memcpy(text, prefix, prefix[0] + 1u);
    const int n = vocab->vocabName[0] > 255 - text[0] ? 255 - text[0] : vocab->vocabName[0];
    std::memcpy(text + 1 + text[0], vocab->vocabName + 1, static_cast<size_t>(n));
    text[0] = static_cast<unsigned char>(text[0] + n);
}

// The item after which a new type's submenu goes: the type items stand in name order
// after the separator, before the blocks that are not grouped.
int16_t TypeItemPlace(MenuHandle menu, ConstStr255Param typeName) {
    int16_t after = CountMItems(menu);
    while (after > 2) {
        Str255 text;
        GetMenuItemText(menu, after, text);
        const Boolean block = text[0] > 0 && (text[1] == ' ' || text[1] == '>');
        if (!block && RelString(text, typeName, false, false) <= 0) break;
        --after;
    }
    return after;
}

}  // namespace

void CLibrary::MakeHierMenu() {
    MenuHandle libraryMenu = reinterpret_cast<MenuHandle>(menu);
    if (libraryMenu == nullptr) return;
    std::array<int16_t, kBlockTypeSlots> submenus{};
    UsingProgramResources programFile;
    ClearLibraryMenu(libraryMenu, menuNumber);
    Str255 text;
    GetIndString(text, kLibraryMenuTexts, kOpenWindowItemText);
    AppendLiteral(libraryMenu, menuNumber, text);
    AppendSeparator(libraryMenu, menuNumber);

    const Boolean grouping = GroupByType() && gBartender != nullptr;
    for (int32_t i = 1; i <= blockList->GetNumItems(); ++i) {
        CVocab* vocab = static_cast<CVocab*>(blockList->NthItem(i));
        Str255 typeName;
        Boolean ungrouped = false;
        vocab->GetBlockTypeString(typeName, &ungrouped);
        const int16_t index = GetBlockTypeIndex(typeName);
        ItemText(vocab, text);
        if (!grouping || ungrouped || index < 0 || BlockTypeNames[index][0] == 0) {
            AppendLiteral(libraryMenu, menuNumber, text);
            continue;
        }
        if (submenus[index] == 0) {
            const int16_t id = FreeSubmenuID();
            if (id == 0) {
                // Every submenu id is taken: the menu stays as far as it got.
                SysBeep(1);
                SysBeep(1);
                return;
            }
            submenus[index] = id;
            const int16_t after = TypeItemPlace(libraryMenu, BlockTypeNames[index]);
            gBartender->InsertHierMenu(id, kNoCommand, menuNumber, after);
            SetMenuItemText(libraryMenu, static_cast<int16_t>(after + 1), BlockTypeNames[index]);
            gBartender->EnableMenu(id);
        }
        if (MenuHandle submenu = gBartender->FindMacMenu(submenus[index])) AppendLiteral(submenu, submenus[index], text);
    }
}

void EnterInLibraryMenu(CLibrary* library, int32_t position) {
    if (gBartender != nullptr && library->menu != nullptr && gBartender->FindMacMenu(kLibraryMenuID) != nullptr) {
        const int16_t after = static_cast<int16_t>(position - 1 + kFixedLibraryItems);
        gBartender->InsertHierMenu(library->menuNumber, kNoCommand, kLibraryMenuID, after);
        library->MakeHierMenu();
        gBartender->EnableMenu(library->menuNumber);
        SetMenuItemText(gBartender->FindMacMenu(kLibraryMenuID), static_cast<int16_t>(after + 1), library->fileName);
    } else {
        library->MakeHierMenu();
    }
    for (int32_t i = 1; i <= gLibs->GetNumItems(); ++i)
        static_cast<CLibrary*>(gLibs->NthItem(i))->menuItem = static_cast<int16_t>(i + kFixedLibraryItems);
}

void RemoveFromLibraryMenu(CLibrary* library) {
    if (library->menu != nullptr) ClearLibraryMenu(reinterpret_cast<MenuHandle>(library->menu), library->menuNumber);
    if (gBartender != nullptr && library->menuNumber != 0) {
        // Out of the bar, and back to the one hold the start-up gave it.
        gBartender->DeleteFromBar(library->menuNumber);
        gBartender->RemoveMenu(library->menuNumber);
    }
    if (library->menuItem != 0) {
        if (gBartender != nullptr) gBartender->RemoveMenuCmd(gBartender->FindCmdNumber(kLibraryMenuID, library->menuItem));
        for (int32_t i = 1; gLibs != nullptr && i <= gLibs->GetNumItems(); ++i) {
            CLibrary* other = static_cast<CLibrary*>(gLibs->NthItem(i));
            if (other != library && other->menuItem > library->menuItem) --other->menuItem;
        }
    }
    library->menu = nullptr;
    library->menuNumber = 0;
    library->menuItem = 0;
}
