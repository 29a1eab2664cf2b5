// framework/menus/CBartender.cpp
#include "framework/menus/CBartender.h"

#include <cstring>

#include "framework/core/CBureaucrat.h"
#include "framework/core/CMBarChore.h"
#include "framework/core/CanFail.h"
#include "framework/core/Failure.h"
#include "framework/core/ProgramResources.h"
#include "framework/core/UrgentChores.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/text/TextUtils.h"
#include "toolbox/utilities/NumberStrings.h"

// Lets the program address menu items by command number, through a table that pairs each menu with
// the numbers of its items. IBartender fills the table from a menu bar resource, AddMenu and
// RemoveMenu keep it by counting uses, and the command methods go through FindMenuItem. Bar
// redraws are put off: DeleteFromBar queues one chore, and DeferredBarUpdate draws and allows the
// next. UpdateAllMenus dims first, then lets the gopher enable, then settles the items that lead
// to submenus. The table is a relocatable block, so pointers into it must be fetched again after
// memory may have moved.
DEFINE_CLASS_INFO(CBartender, CObject)

CBartender* gBartender = nullptr;

namespace {

constexpr Size kEntrySize = static_cast<Size>(sizeof(MenuEntry));

// Loads a menu of the program's resource file, with the memory reserve held back.
MenuHandle LoadMenu(int16_t menuID) {
    UsingProgramResources programFile;
    // The former setting is put back before the nil check, because a failure leaves the function
    // and would skip the restoring.
    const Boolean saved = SetAllocation(true);
    MenuHandle menu = MacGetMenu(menuID);
    SetAllocation(saved);
    FailNILRes(menu);
    return menu;
}

// Bit 0 of the enable flags stands for the title, bits 1 to 31 for the items.
Boolean TitleEnabled(MenuHandle menu) { return ((*menu)->enableFlags & 1) != 0; }

void ItemCmd(MenuHandle menu, int16_t item, int16_t* cmd) { GetItemCmd(menu, item, cmd); }

// An item that can be chosen: enabled and not a dividing line.
bool ItemEnabledIn(MenuHandle menu, int16_t item) {
    // Only items up to 31 have a bit of their own: item 3 tests the value 8, while item 32 has
    // none and counts as enabled.
    const int32_t flags = (*menu)->enableFlags;
    if (item <= 31 && !(flags & (int32_t{1} << item))) return false;
    // The first byte is the length, so an empty text is never looked into. A text beginning with a
    // hyphen counts as a dividing line.
    Str255 text;
    GetMenuItemText(menu, item, text);
    return !(text[0] >= 1 && text[1] == '-');
}

// The command table of a fresh entry for `menu`, dimmed and held once.
MenuEntry NewEntry(int16_t menuID, MenuHandle menu) {
    MenuEntry e{};
    e.menuID = menuID;
    e.macMenu = menu;
    e.dimOption = dimAll;
    e.useCount = 1;
    // Remembers how the title stands now, so that UpdateMenuBar can tell later whether it has
    // changed.
    if (TitleEnabled(menu)) e.flags |= kShownEnabled;
    return e;
}

}  // namespace

// The pointer goes stale as soon as the table moves, so don't keep it across a call that may
// allocate unless the table is locked. The index is not checked.
MenuEntry* CBartender::Entry(int16_t index) const {
    return reinterpret_cast<MenuEntry*>(*menuTable) + index;
}

// Null for a menu that had no items when it was loaded and has been given no command since. The
// pointer lasts only while the block stays put.
int32_t* CBartender::Commands(const MenuEntry* entry) const {
    return entry->commandTable != nullptr ? reinterpret_cast<int32_t*>(*entry->commandTable) : nullptr;
}

// --- Reading the bar --------------------------------------------------------------------------

void CBartender::IBartender(int16_t mbarID) {
    Handle mbar = nullptr;
    {
        UsingProgramResources programFile;
        mbar = GetResourceCanFail('MBAR', mbarID);
    }
    FailNILRes(mbar);
    // The count is believed only as far as the resource holds ids.
    const Size size = GetHandleSize(mbar);
    int16_t count = size >= 2 ? *reinterpret_cast<int16_t*>(*mbar) : 0;
    // After the two-byte count come two-byte ids: a resource of 8 bytes has room for (8 - 2) / 2 =
    // 3, so a count of 5 is cut to 3.
    const int16_t room = static_cast<int16_t>(size >= 2 ? (size - 2) / 2 : 0);
    if (count < 0) count = 0;
    if (count > room) count = room;

    const Boolean saved = SetAllocation(true);
    // Cleared memory gives the unfilled slots a null menu, which is what FindMenuIndex skips while
    // submenus are already being looked up.
    menuTable = NewHandleClear(count * kEntrySize);
    SetAllocation(saved);
    FailNIL(menuTable);
    // The bar's menus take the first slots; submenus found on the way are appended after
    // them. A slot not yet filled has no menu and is never found.
    numMenus = count;

    for (int16_t i = 0; i < count; ++i) {
        // The resource is not locked, so its address is taken afresh in each pass; loading the
        // menu before may have moved it.
        const int16_t menuID = reinterpret_cast<int16_t*>(*mbar + 2)[i];
        MenuHandle menu = LoadMenu(menuID);
        MenuEntry e = NewEntry(menuID, menu);
        e.flags |= kInMenuBar;
        // Works on a local copy, since allocating the command table may move the menu table. The
        // finished entry is stored afterwards.
        ExtractCommands(&e);
        *Entry(i) = e;
        // Must follow the storing of the entry: it sets a flag in that slot, and the submenus it
        // adds make the table grow.
        ExtractHierMenus(menu, i);
        // Before-id 0 puts the menu after those already there, so the bar keeps the order of the
        // resource.
        MacInsertMenu(menu, 0);
    }
    ReleaseResource(mbar);
    MacDrawMenuBar();
    barUpdatePending = false;
    barChanged = false;
    SetMenuBarAccess(*this);
}

void CBartender::Dispose() {
    // Withdraws the registration made in IBartender only if it is still this object's, so a
    // bartender registered later keeps its place.
    if (&TheMenuBar() == static_cast<MenuBarAccess*>(this)) ResetMenuBarAccess();
    if (menuTable != nullptr) {
        // The command tables go first, as their handles are kept only in the menu table.
        for (int16_t i = 0; i < numMenus; ++i) __ForgetHandle(Entry(i)->commandTable);
        __ForgetHandle(menuTable);
    }
    if (gBartender == this) gBartender = nullptr;
    CObject::Dispose();
}

// Splits each item text into the visible title, written back to the menu, and the command number,
// kept in slot item - 1. The entry receives the table only once it is filled.
void CBartender::ExtractCommands(MenuEntry* entry) {
    entry->numCommands = CountMItems(entry->macMenu);
    entry->commandTable = nullptr;
    // No table is made for an empty menu; InsertMenuCmd creates one with the first command.
    if (entry->numCommands == 0) return;
    Handle table = NewHandleCanFail(entry->numCommands * static_cast<Size>(sizeof(int32_t)));
    FailNIL(table);
    // ParseItemString gets a bare pointer into the block, and the text calls around it may move
    // memory.
    HLock(table);
    for (int16_t item = 1; item <= entry->numCommands; ++item) {
        Str255 text;
        GetMenuItemText(entry->macMenu, item, text);
        ParseItemString(text, reinterpret_cast<int32_t*>(*table) + (item - 1));
        SetMenuItemText(entry->macMenu, item, text);
    }
    HUnlock(table);
    entry->commandTable = table;
}

// Cuts the text at its first '#' and reads the rest as the number. "Open#23" has length 7 with the
// mark at 5, so 7 - 5 = 2 digits are copied, the text shrinks to length 4, "Open", and the command
// is 23.
void CBartender::ParseItemString(Str255 itemText, int32_t* theCmd) {
    Str255 number{};
    for (int i = 1; i <= itemText[0]; ++i) {
        if (itemText[i] != '#') continue;
        number[0] = static_cast<unsigned char>(itemText[0] - i);
        std::memcpy(number + 1, itemText + i + 1, number[0]);
        itemText[0] = static_cast<unsigned char>(i - 1);
        break;
    }
    StringToNum(number, theCmd);
}

// An item with the hierarchical command character carries its submenu's id in its mark. AddMenu
// searches the submenu in turn, so nested levels are loaded too, and a submenu named by two items
// gains two uses.
void CBartender::ExtractHierMenus(MenuHandle macMenu, int16_t index) {
    for (int16_t item = CountMItems(macMenu); item >= 1; --item) {
        int16_t cmd;
        ItemCmd(macMenu, item, &cmd);
        if (cmd != kHierItemCmd) continue;
        Entry(index)->flags |= kHasHierItems;   // the table may have moved: index again
        int16_t mark;
        GetItemMark(macMenu, item, &mark);
        if (mark != 0) AddMenu(mark, true, hierMenu);
    }
}

// --- Menus coming and going ---------------------------------------------------------------------

void CBartender::AddMenu(int16_t menuID, Boolean install, int16_t beforeID) {
    // A menu already held is not loaded twice; it gains a use, to be given back by one RemoveMenu.
    int16_t index = FindMenuIndex(menuID);
    if (index >= 0) {
        ++Entry(index)->useCount;
    } else {
        MenuHandle menu = LoadMenu(menuID);
        MenuEntry e = NewEntry(menuID, menu);
        if (beforeID == hierMenu) e.flags |= kIsSubmenu;
        ExtractCommands(&e);
        // Growing may move the table, so the new entry waits in a local until there is a slot for
        // it.
        SetHandleSize(menuTable, (numMenus + 1) * kEntrySize);
        if (MemError() != noErr) {
            __ForgetHandle(e.commandTable);
            Failure(MemError(), 0);
        }
        // Counted only once filled.
        index = numMenus;
        *Entry(index) = e;
        ++numMenus;
        // The entry is already counted here, so a submenu that leads back to this menu finds it
        // and adds a use instead of loading it without end.
        ExtractHierMenus(menu, index);
    }
    // Fetched only now, because the submenus just added may have moved the table.
    MenuEntry* entry = Entry(index);
    // A menu that is already installed stays where it is, whatever position this call asks for.
    if (install && !(entry->flags & kInMenuBar)) {
        entry->flags |= kInMenuBar;
        MacInsertMenu(entry->macMenu, beforeID);
        // Submenus show no title in the bar, so they need no redraw. With id 0, DeleteFromBar
        // removes nothing and just queues the drawing.
        if (beforeID != hierMenu) {
            barChanged = true;
            DeleteFromBar(0);
        }
    }
}

void CBartender::InsertInBar(int16_t menuID, int16_t beforeID) { AddMenu(menuID, true, beforeID); }

void CBartender::RemoveMenu(int16_t menuID) {
    int16_t index = FindMenuIndex(menuID);
    // While uses remain, nothing else happens: a submenu shared by two items goes from 2 to 1 and
    // stays.
    if (index >= 0 && --Entry(index)->useCount > 0) return;
    // Comes before the entry is dropped, whose flags tell whether a title disappears. An id not in
    // the table is still taken off the Menu Manager's list.
    DeleteFromBar(menuID);
    if (index < 0) return;
    MenuHandle menu = Entry(index)->macMenu;
    // Gives back the use that each hierarchical item gave its submenu when this menu was added.
    for (int16_t item = CountMItems(menu); item >= 1; --item) {
        int16_t cmd, mark;
        ItemCmd(menu, item, &cmd);
        GetItemMark(menu, item, &mark);
        if (cmd == kHierItemCmd && mark != 0) RemoveMenu(mark);
    }
    // Removing submenus closes gaps in the table, so the index found earlier may now point to
    // another menu.
    index = FindMenuIndex(menuID);
    if (index < 0) return;
    ReleaseResource(reinterpret_cast<Handle>(menu));
    __ForgetHandle(Entry(index)->commandTable);
    const int16_t after = static_cast<int16_t>(numMenus - index - 1);
    // Closes the gap; BlockMove copes with overlapping ranges. With 5 menus and index 1, the 5 - 1
    // - 1 = 3 entries behind it move down one place.
    if (after > 0) BlockMove(Entry(index + 1), Entry(index), after * kEntrySize);
    --numMenus;
    SetHandleSize(menuTable, numMenus * kEntrySize);
}

void CBartender::DeleteFromBar(int16_t menuID) {
    Boolean wantRedraw = true;
    if (menuID != 0) {
        MacDeleteMenu(menuID);
        barChanged = true;
        const int16_t index = FindMenuIndex(menuID);
        if (index >= 0) {
            MenuEntry* e = Entry(index);
            // Only a menu that stood in the bar with a title of its own leaves something to
            // redraw.
            wantRedraw = (e->flags & kInMenuBar) && !(e->flags & kIsSubmenu);
            e->flags &= static_cast<uint8_t>(~kInMenuBar);
            barChanged = wantRedraw;
        }
    }
    // One chore serves every change made until DeferredBarUpdate clears the flag.
    if (wantRedraw && !barUpdatePending) {
        barUpdatePending = true;
        CMBarChore* chore = new CMBarChore;
        AssignUrgentChore(chore);
    }
}

void CBartender::InsertHierMenu(int16_t hierMenuID, int32_t theCmd, int16_t parentID, int16_t afterItem) {
    // Checked before the submenu is added, so an unknown parent leaves no use behind that nobody
    // would give back.
    int16_t parent = FindMenuIndex(parentID);
    if (parent < 0) return;
    AddMenu(hierMenuID, true, hierMenu);
    parent = FindMenuIndex(parentID);
    const int16_t numCommands = Entry(parent)->numCommands;
    // The same limits as in InsertMenuCmd. The mark and command below go to item afterItem + 1,
    // which must be the item that was really inserted.
    if (afterItem < 0) afterItem = 0;
    if (afterItem > numCommands) afterItem = numCommands;
    Str255 title{};
    MenuHandle sub = FindMacMenu(hierMenuID);
    // The menu data starts with the title, a length byte followed by the characters, hence length
    // plus one bytes.
    std::memcpy(title, (*sub)->menuData, (*sub)->menuData[0] + 1u);
    InsertMenuCmd(theCmd, title, parentID, afterItem);
    MenuHandle parentMenu = FindMacMenu(parentID);
    // The pair that ExtractHierMenus reads: the mark names the submenu and the command character
    // makes the item hierarchical.
    SetItemMark(parentMenu, static_cast<int16_t>(afterItem + 1), hierMenuID);
    SetItemCmd(parentMenu, static_cast<int16_t>(afterItem + 1), kHierItemCmd);
    // Without this flag, EnableSubmenuParents would pass over the parent, and an unchecking update
    // would wipe the mark that holds the submenu's id.
    Entry(FindMenuIndex(parentID))->flags |= kHasHierItems;
}

void CBartender::InsertMenuCmd(int32_t theCmd, ConstStr255Param text, int16_t menuID, int16_t afterItem) {
    const int16_t index = FindMenuIndex(menuID);
    if (index < 0) return;
    // The entry pointer is used across calls that allocate, so the table stays locked meanwhile.
    // Its former state is restored instead of simply unlocking it, and on failure too, because a
    // failure does not return here.
    const SignedByte tableState = HGetState(menuTable);
    HLock(menuTable);
    MenuEntry* e = Entry(index);
    if (afterItem < 0) afterItem = 0;
    if (afterItem > e->numCommands) afterItem = e->numCommands;
    MacInsertMenuItem(e->macMenu, text, afterItem);
    const Size bytes = (e->numCommands + 1) * static_cast<Size>(sizeof(int32_t));
    if (e->commandTable == nullptr) {
        e->commandTable = NewHandle(bytes);
        if (e->commandTable == nullptr) {
            HSetState(menuTable, tableState);
            FailNIL(nullptr);
        }
    } else {
        SetHandleSize(e->commandTable, bytes);
        if (MemError() != noErr) {
            HSetState(menuTable, tableState);
            Failure(MemError(), 0);
        }
    }
    // Raised only after the memory is there, so the count never exceeds the table's room.
    ++e->numCommands;
    int32_t* cmds = Commands(e);
    // With 4 commands and afterItem 1, the count is now 5 and 5 - 1 - 1 = 3 numbers move up one
    // slot; the new one lands in slot 1, which is item 2.
    std::memmove(cmds + afterItem + 1, cmds + afterItem, (e->numCommands - 1 - afterItem) * sizeof(int32_t));
    cmds[afterItem] = theCmd;
    HSetState(menuTable, tableState);
}

void CBartender::RemoveMenuCmd(int32_t theCmd) {
    int16_t menuID, item;
    MenuHandle menu;
    FindMenuItem(theCmd, &menuID, &menu, &item);
    if (menu == nullptr) return;
    // A negative number can lead to a menu that the table does not hold; such a menu is left
    // alone.
    const int16_t index = FindMenuIndex(menuID);
    if (index < 0) return;
    const SignedByte tableState = HGetState(menuTable);
    HLock(menuTable);
    MenuEntry* e = Entry(index);
    DeleteMenuItem(e->macMenu, item);
    // An item past the command table (a negative number) has no entry to remove.
    if (item <= e->numCommands) {
        int32_t* cmds = Commands(e);
        // Removing item 2 of 5 moves the last 5 - 2 = 3 numbers down over its slot.
        std::memmove(cmds + item - 1, cmds + item, (e->numCommands - item) * sizeof(int32_t));
        --e->numCommands;
        SetHandleSize(e->commandTable, e->numCommands * static_cast<Size>(sizeof(int32_t)));
    }
    HSetState(menuTable, tableState);
}

// --- By command number ------------------------------------------------------------------------------

void CBartender::EnableCmd(int32_t theCmd) {
    int16_t menuID, item;
    MenuHandle menu;
    // An unknown command leaves the menu null, and the request is dropped without an error, here
    // and in the methods that follow.
    FindMenuItem(theCmd, &menuID, &menu, &item);
    if (menu != nullptr) EnableItem(menu, item);
}

void CBartender::DisableCmd(int32_t theCmd) {
    int16_t menuID, item;
    MenuHandle menu;
    FindMenuItem(theCmd, &menuID, &menu, &item);
    if (menu != nullptr) DisableItem(menu, item);
}

void CBartender::SetCmdText(int32_t theCmd, ConstStr255Param text) {
    int16_t menuID, item;
    MenuHandle menu;
    FindMenuItem(theCmd, &menuID, &menu, &item);
    if (menu != nullptr) SetMenuItemText(menu, item, text);
}

void CBartender::GetCmdText(int32_t theCmd, Str255 text) {
    int16_t menuID, item;
    MenuHandle menu;
    FindMenuItem(theCmd, &menuID, &menu, &item);
    // For an unknown command the text is left untouched, so the caller must give it a value
    // beforehand.
    if (menu != nullptr) GetMenuItemText(menu, item, text);
}

void CBartender::CheckMarkCmd(int32_t theCmd, Boolean checked) {
    int16_t menuID, item;
    MenuHandle menu;
    FindMenuItem(theCmd, &menuID, &menu, &item);
    if (menu != nullptr) CheckItem(menu, item, checked);
}

// --- Menus as a whole ---------------------------------------------------------------------------

void CBartender::EnableMenu(int16_t menuID) {
    MenuHandle menu = FindMacMenu(menuID);
    // Leaving early when the state already fits avoids queuing a redraw for nothing.
    if (menu == nullptr || TitleEnabled(menu)) return;
    // Item 0 stands for the menu as a whole, its title included.
    EnableItem(menu, 0);
    DeleteFromBar(0);
}

void CBartender::DisableMenu(int16_t menuID) {
    // Asks the Menu Manager, so an installed menu outside the table can be dimmed too, whereas
    // EnableMenu looks only in the table.
    MenuHandle menu = GetMenuHandle(menuID);
    if (menu == nullptr || !TitleEnabled(menu)) return;
    DisableItem(menu, 0);
    DeleteFromBar(0);
}

void CBartender::EnableMenuBar() {
    // Installed submenus carry the same flag and are therefore switched along with the titles.
    for (int16_t i = 0; i < numMenus; ++i)
        if (Entry(i)->flags & kInMenuBar) EnableMenu(Entry(i)->menuID);
}

void CBartender::DisableMenuBar() {
    for (int16_t i = 0; i < numMenus; ++i)
        if (Entry(i)->flags & kInMenuBar) DisableMenu(Entry(i)->menuID);
}

// Bit n stands for the nth installed menu that is not a submenu, in table order. With three menus
// and the second dimmed, the result is 1 + 4 = 5; passing it back restores them, as long as no
// such menu has come or gone meanwhile.
int32_t CBartender::SetMenuBarState(int32_t state) {
    uint32_t previous = 0;
    int n = 0;
    for (int16_t i = 0; i < numMenus; ++i) {
        const MenuEntry* e = Entry(i);
        if (!(e->flags & kInMenuBar) || (e->flags & kIsSubmenu)) continue;
        // A bar of more than 32 menus keeps the state of those past the 32nd.
        if (n < 32) {
            const int16_t menuID = e->menuID;
            if (TitleEnabled(e->macMenu)) previous |= 1u << n;
            if (static_cast<uint32_t>(state) & (1u << n)) EnableMenu(menuID);
            else DisableMenu(menuID);
        }
        ++n;
    }
    return static_cast<int32_t>(previous);
}

void CBartender::SetDimOption(int16_t menuID, DimOption option) {
    const int16_t index = FindMenuIndex(menuID);
    // Only recorded here; the dimming itself happens at the next UpdateAllMenus.
    if (index >= 0) Entry(index)->dimOption = option;
}

void CBartender::SetUnchecking(int16_t menuID, Boolean unchecking) {
    const int16_t index = FindMenuIndex(menuID);
    if (index < 0) return;
    if (unchecking) Entry(index)->flags |= kUnchecking;
    else Entry(index)->flags &= static_cast<uint8_t>(~kUnchecking);
}

// --- Look-ups ----------------------------------------------------------------------------------------------

int16_t CBartender::FindMenuIndex(int16_t menuID) {
    // The index stays right when menus are appended, but RemoveMenu may shift it.
    for (int16_t i = 0; i < numMenus; ++i)
        if (Entry(i)->menuID == menuID && Entry(i)->macMenu != nullptr) return i;
    return -1;
}

MenuHandle CBartender::FindMacMenu(int16_t menuID) {
    const int16_t index = FindMenuIndex(menuID);
    return index >= 0 ? Entry(index)->macMenu : nullptr;
}

int32_t CBartender::FindCmdNumber(int16_t menuID, int16_t item) {
    const int16_t index = FindMenuIndex(menuID);
    if (index < 0 || item < 1) return 0;
    const MenuEntry* e = Entry(index);
    // A slot with a negative number is treated like an item past the table and gets the number
    // made from its menu and position.
    if (item <= e->numCommands && Commands(e)[item - 1] >= 0) return Commands(e)[item - 1];
    // Item 3 of menu 128 becomes -(128 * 65536 + 3) = -8388611, which FindMenuItem takes apart
    // again.
    return -(static_cast<int32_t>(menuID) * 65536 + item);
}

void CBartender::FindMenuItem(int32_t theCmd, int16_t* menuID, MenuHandle* macMenu, int16_t* item) {
    *menuID = 0;
    *macMenu = nullptr;
    *item = 0;
    if (theCmd < 0) {
        // Negated as unsigned, which is defined even for the lowest value. From -8388611 the upper
        // half gives menu 128 and the lower half item 3.
        const uint32_t n = 0u - static_cast<uint32_t>(theCmd);
        const int16_t id = static_cast<int16_t>(n >> 16);
        // The menu as the bartender or the Menu Manager holds it (a 'MENU' resource is
        // the menu itself once loaded); else the program's resource.
        MenuHandle menu = FindMacMenu(id);
        if (menu == nullptr) menu = GetMenuHandle(id);
        if (menu == nullptr) {
            UsingProgramResources programFile;
            menu = reinterpret_cast<MenuHandle>(GetResourceCanFail('MENU', id));
        }
        if (menu == nullptr) return;
        *menuID = id;
        *macMenu = menu;
        *item = static_cast<int16_t>(n & 0xFFFF);
        return;
    }
    // The first match in table order wins, so a command that appears in two menus acts only on the
    // earlier one. Without a match the outputs keep their zeros.
    for (int16_t i = 0; i < numMenus; ++i) {
        const MenuEntry* e = Entry(i);
        for (int16_t k = 0; k < e->numCommands; ++k)
            if (Commands(e)[k] == theCmd) {
                *menuID = e->menuID;
                *macMenu = e->macMenu;
                *item = static_cast<int16_t>(k + 1);
                return;
            }
    }
}

int16_t CBartender::FindItemText(int16_t menuID, ConstStr255Param text) {
    MenuHandle menu = FindMacMenu(menuID);
    if (menu == nullptr) return 0;
    const int16_t count = CountMItems(menu);
    for (int16_t item = 1; item <= count; ++item) {
        Str255 itemText;
        GetMenuItemText(menu, item, itemText);
        // Case and diacritical marks must both agree. Items count from 1, which leaves 0 free to
        // mean not found.
        if (EqualString(itemText, text, true, true)) return item;
    }
    return 0;
}

// --- Updates ---------------------------------------------------------------------------------------------------

void CBartender::UpdateAllMenus() {
    for (int16_t i = 0; i < numMenus; ++i) {
        MenuEntry* e = Entry(i);
        MenuHandle menu = e->macMenu;
        if (menu == nullptr) continue;
        const int16_t count = CountMItems(menu);
        // Dimming everything keeps just bit 0, the title's own state, and clears the item bits.
        if (e->dimOption == dimAll) {
            (*menu)->enableFlags &= 1;
            for (int16_t item = 1; item <= count; ++item) DisableItem(menu, item);
        } else if (e->dimOption == dimSome) {
            // Only items with a slot in the command table are dimmed; those appended past it keep
            // their state.
            for (int16_t item = 1; item <= e->numCommands; ++item) DisableItem(menu, item);
        }
        if (e->flags & kUnchecking) {
            const Boolean hier = (e->flags & kHasHierItems) != 0;
            for (int16_t item = 1; item <= count; ++item) {
                int16_t cmd;
                ItemCmd(menu, item, &cmd);
                if (hier && cmd == kHierItemCmd) continue;   // its mark is the submenu's id
                CheckItem(menu, item, false);
            }
        }
    }
    // Must come after the dimming, which would otherwise undo what the chain enables. With no
    // gopher the dimmed items simply stay so.
    if (gGopher != nullptr) gGopher->UpdateMenus();
    EnableSubmenuParents();
}

// The chain of command enables commands, not the items that lead to submenus: such an item
// can be opened when its submenu has an item that can be chosen. Submenus come after their
// parents in the table, so from the end each submenu is settled before its parent.
void CBartender::EnableSubmenuParents() {
    for (int16_t i = static_cast<int16_t>(numMenus - 1); i >= 0; --i) {
        MenuEntry* e = Entry(i);
        MenuHandle menu = e->macMenu;
        if (menu == nullptr || !(e->flags & kHasHierItems)) continue;
        const int16_t count = CountMItems(menu);
        for (int16_t item = 1; item <= count; ++item) {
            int16_t cmd = 0, mark = 0;
            ItemCmd(menu, item, &cmd);
            GetItemMark(menu, item, &mark);
            if (cmd != kHierItemCmd || mark == 0) continue;
            MenuHandle sub = FindMacMenu(mark);
            // A submenu that is unknown, dimmed as a whole or without a choosable item leaves its
            // parent item dimmed. Where A leads to B and B to C, an enabled item in C first
            // enables B's item and through it A's.
            bool any = false;
            if (sub != nullptr && TitleEnabled(sub)) {
                const int16_t n = CountMItems(sub);
                for (int16_t k = 1; k <= n && !any; ++k) any = ItemEnabledIn(sub, k);
            }
            if (any)
                EnableItem(menu, item);
            else
                DisableItem(menu, item);
        }
    }
}

void CBartender::UpdateMenuBar() {
    // Titles have come or gone, so the bar is drawn without comparing their states.
    if (barChanged) {
        barChanged = false;
        MacDrawMenuBar();
        return;
    }
    // Otherwise it is drawn only if a title differs from its noted state; a menu dimmed and
    // enabled again before the chore runs causes no drawing.
    Boolean changed = false;
    for (int16_t i = 0; i < numMenus; ++i) {
        MenuEntry* e = Entry(i);
        if (e->macMenu == nullptr) continue;
        const Boolean shown = (e->flags & kShownEnabled) != 0;
        const Boolean now = TitleEnabled(e->macMenu);
        if (shown == now) continue;
        if (now) e->flags |= kShownEnabled;
        else e->flags &= static_cast<uint8_t>(~kShownEnabled);
        changed = true;
    }
    if (changed) MacDrawMenuBar();
}

// Id 0 names no menu, which takes the highlight off whichever title has it.
void CBartender::HiliteMenuOff() { HiliteMenu(0); }

void CBartender::DeferredBarUpdate() {
    UpdateMenuBar();
    // From here on the next change may queue a chore again.
    barUpdatePending = false;
}
