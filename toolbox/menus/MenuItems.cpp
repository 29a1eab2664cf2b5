// toolbox/menus/MenuItems.cpp
// Menus as records: making them, their items and the items' attributes.
#include <algorithm>
#include <cstring>

#include "toolbox/memory/Memory.h"
#include "toolbox/menus/MenuData.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/text/PascalStrings.h"
#include "toolbox/text/TextUtils.h"

namespace menus {

namespace {

// Stores each menu as one resizable block: a fixed header, the title, then packed variable-length
// items closed by a zero byte. Read unpacks the block into a MenuContents and Write packs it
// again, so the item calls read everything, change one part and write everything back. Enable
// flags live in the header, outside that cycle, so code that adds or removes items must also shift
// them. AppendMenu and InsertMenuItem pass their text through Parse, while the resource and
// set-text calls take text literally.
constexpr size_t kHeader = offsetof(MenuInfo, menuData);   // 14

// A null buffer is ignored, so a caller may pass one.
void CopyOut(const std::string& text, Str255 out) {
    if (out != nullptr) ToPascal(text, out);
}

// Item flags shift when items come and go: bit i is item i.
void ShiftFlagsForInsert(MenuHandle menu, int16_t at) {
    uint32_t flags = static_cast<uint32_t>((*menu)->enableFlags);
    // Only items 1 to 31 have a flag, and shifting a 32-bit value by 32 or more is undefined.
    if (at >= 32) return;
    // With at = 2, flags 01011 become 10111: bits 0 and 1 stay, the old bits 2 and 3 move to 3 and
    // 4, and the new item's bit 2 starts enabled.
    const uint32_t low = flags & ((1u << at) - 1);
    // At 31 nothing lies above, and at + 1 would be a shift by 32. The old bit 31 drops off, as
    // its item becomes number 32, which has no flag.
    const uint32_t high = at >= 31 ? 0 : (flags >> at) << (at + 1);
    (*menu)->enableFlags = static_cast<int32_t>(low | high | (1u << at));
}

void ShiftFlagsForDelete(MenuHandle menu, int16_t at) {
    uint32_t flags = static_cast<uint32_t>((*menu)->enableFlags);
    if (at >= 32) return;
    // The reverse of inserting: with at = 2, 10111 gives 01011 in the low bits. Bit 31 is then set
    // because the item moving down into it was number 32, which had no flag and counted as
    // enabled.
    const uint32_t low = flags & ((1u << at) - 1);
    const uint32_t high = at >= 31 ? 0 : (flags >> (at + 1)) << at;
    (*menu)->enableFlags = static_cast<int32_t>(low | high | 0x80000000u);
}

Item* ItemAt(MenuContents& c, int16_t item) {
    // Items count from 1 and the vector from 0. The pointer returned goes stale once the vector
    // changes.
    if (item < 1 || item > static_cast<int16_t>(c.items.size())) return nullptr;
    return &c.items[item - 1];
}

// Applies a change to one item and writes the menu back.
template <typename Change>
void ChangeItem(MenuHandle menu, int16_t item, Change change) {
    MenuContents c;
    // A menu that cannot be read, or an item number out of range, leaves the record and its
    // computed size untouched.
    if (!Read(menu, c)) return;
    Item* it = ItemAt(c, item);
    if (it == nullptr) return;
    change(*it);
    Write(menu, c);
}

// Reads one field of an item into *out; 0 when there is no such item.
template <typename T, typename Field>
void ReadItem(MenuHandle menu, int16_t item, T* out, Field field) {
    MenuContents c;
    // The result can be ignored: a null menu leaves the contents empty, ItemAt then finds nothing,
    // and the caller gets 0.
    Read(menu, c);
    Item* it = ItemAt(c, item);
    if (out) *out = it ? static_cast<T>(field(*it)) : 0;
}

// Parses AppendMenu's text into items; meta-characters do not become part of the text.
std::vector<std::pair<Item, bool>> Parse(ConstStr255Param data) {
    // The bool is the item's enabled state, which has no place in Item. "Open/O;(Save" gives
    // "Open" with key O, enabled, and "Save", disabled.
    std::vector<std::pair<Item, bool>> out;
    if (data == nullptr) return out;
    const unsigned char* p = data + 1;
    const unsigned char* end = p + data[0];
    // p may equal end, after a closing separator or for an empty string; that pass adds nothing
    // and moves p past end, which stops the loop.
    while (p <= end) {
        const unsigned char* stop = p;
        while (stop < end && *stop != ';' && *stop != '\r') ++stop;
        Item item;
        bool enabled = true;
        for (const unsigned char* q = p; q < stop; ++q) {
            const unsigned char ch = *q;
            // A meta-character that needs an argument but ends its entry is kept as plain text:
            // "A/" stays "A/".
            const bool hasArg = q + 1 < stop;
            if (ch == '(') {
                enabled = false;
            } else if (ch == '^' && hasArg) {
                // The icon is given as a digit: "^3" stores 3.
                item.icon = static_cast<uint8_t>(*++q - '0');
            } else if (ch == '!' && hasArg) {
                item.mark = *++q;
            } else if (ch == '/' && hasArg) {
                // With hMenuCmd as the key the item becomes a submenu's parent, and the character
                // after '!' is that submenu's id.
                item.key = *++q;
            } else if (ch == '<' && hasArg) {
                constexpr struct { char code; uint8_t face; } kFaces[] = {
                    {'B', bold}, {'I', italic}, {'U', underline}, {'O', outline}, {'S', shadow}};
                // The letter is used up even when it names no style. Repeated codes add up, so
                // "<B<I" is bold and italic.
                const unsigned char code = *++q;
                for (const auto& f : kFaces)
                    if (f.code == code) item.style |= f.face;
            } else {
                item.text.push_back(static_cast<char>(ch));
            }
        }
        if (item.text.empty() && stop == p) {
            // An empty entry (";;") still makes an item, as the Toolbox does, but only
            // between separators, never at the end.
            if (stop < end) out.push_back({item, enabled});
        } else {
            // A lone dash is a dividing line, so it starts disabled even without '('.
            if (item.text == "-") enabled = false;
            out.push_back({item, enabled});
        }
        p = stop + 1;
    }
    return out;
}

void Insert(MenuHandle menu, ConstStr255Param data, int16_t afterItem) {
    MenuContents c;
    if (!Read(menu, c)) return;
    // AppendMenu's 32767 clamps to the item count, which means after the last; a negative position
    // means the front.
    int16_t at = static_cast<int16_t>(std::clamp<int>(afterItem, 0, static_cast<int>(c.items.size())));
    for (auto& [item, enabled] : Parse(data)) {
        c.items.insert(c.items.begin() + at, item);
        // First the vector index to insert at, now the new item's number: after item 2, index 2
        // becomes item 3. It also puts the next parsed item behind this one.
        ++at;
        Write(menu, c);
        // Write does not touch the flags, so they are shifted once for each item added. The shift
        // enables the new item, and only after it can a disabled one have its bit cleared.
        ShiftFlagsForInsert(menu, at);
        if (!enabled && at < 32) (*menu)->enableFlags &= ~(1 << at);
    }
}

}  // namespace

bool Read(MenuHandle menu, MenuContents& out) {
    out = MenuContents{};
    if (menu == nullptr || *menu == nullptr) return false;
    const Size size = GetHandleSize(reinterpret_cast<Handle>(menu));
    // The smallest readable record is the header and the title's length byte.
    if (size < static_cast<Size>(kHeader + 1)) return false;
    const unsigned char* data = (*menu)->menuData;
    const size_t room = static_cast<size_t>(size) - kHeader;
    size_t at = 0;
    if (data[0] + 1u > room) return false;
    out.title.assign(reinterpret_cast<const char*>(data + 1), data[0]);
    at = data[0] + 1u;
    // A zero length ends the list; so does running exactly to the end of the block, which is not
    // treated as damage.
    while (at < room && data[at] != 0) {
        const size_t length = data[at];
        // An item takes its length byte, its text and four attribute bytes, so "Open" needs 9. A
        // failure here leaves the title and the items before it in out.
        if (at + 1 + length + 4 > room) return false;
        Item item;
        item.text.assign(reinterpret_cast<const char*>(data + at + 1), length);
        item.icon = data[at + 1 + length];
        item.key = data[at + 2 + length];
        item.mark = data[at + 3 + length];
        item.style = data[at + 4 + length];
        out.items.push_back(item);
        at += 5 + length;
    }
    return true;
}

void Write(MenuHandle menu, const MenuContents& c) {
    std::vector<unsigned char> data;
    auto put = [&](const std::string& s) {
        // Lengths are stored in one byte, so longer text is cut at 255.
        const size_t n = std::min<size_t>(s.size(), 255);
        data.push_back(static_cast<unsigned char>(n));
        data.insert(data.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
    };
    put(c.title);
    for (const Item& item : c.items) {
        put(item.text);
        data.push_back(item.icon);
        data.push_back(item.key);
        data.push_back(item.mark);
        data.push_back(item.style);
    }
    data.push_back(0);
    // Resizing may move the block, so the data is built apart and *menu is read again afterwards.
    // If growing fails, the old record stays as it was.
    SetHandleSize(reinterpret_cast<Handle>(menu), static_cast<Size>(kHeader + data.size()));
    if (MemError() != noErr) return;
    std::memcpy((*menu)->menuData, data.data(), data.size());
    // The size is worked out again when the menu is next shown.
    (*menu)->menuWidth = (*menu)->menuHeight = 0;
}

bool ItemEnabled(MenuHandle menu, int16_t item) {
    if (menu == nullptr || *menu == nullptr) return false;
    const uint32_t flags = static_cast<uint32_t>((*menu)->enableFlags);
    // Bit 0 switches off the whole menu, whatever the item bits say. Items above 31 have no bit
    // and follow the menu alone.
    if (!(flags & 1)) return false;
    return item > 31 || (flags & (1u << item)) != 0;
}

// Only the first character counts, so text that merely starts with a dash is a divider too.
bool IsDivider(const Item& item) { return !item.text.empty() && item.text[0] == '-'; }

}  // namespace menus

using namespace menus;

MenuHandle NewMenu(int16_t menuID, ConstStr255Param menuTitle) {
    // The two extra bytes are an empty title and the end byte, so the cleared block already reads
    // as a valid menu if Write cannot enlarge it. A zero menuProc selects the standard definition.
    MenuHandle menu = reinterpret_cast<MenuHandle>(NewHandleClear(static_cast<Size>(offsetof(MenuInfo, menuData) + 2)));
    if (menu == nullptr) return nullptr;
    (*menu)->menuID = menuID;
    (*menu)->enableFlags = -1;
    MenuContents c;
    c.title = menuTitle ? FromPascal(menuTitle) : std::string();
    Write(menu, c);
    return menu;
}

// The resource is checked (its items must lie inside it) and given its end byte when the
// stored menu lacks it.
MenuHandle GetMenu(int16_t resourceID) {
    // The resource's own handle becomes the menu, so item changes alter the loaded resource rather
    // than a copy.
    Handle h = GetResource('MENU', resourceID);
    if (h == nullptr || *h == nullptr) return nullptr;
    const Size size = GetHandleSize(h);
    if (size < static_cast<Size>(offsetof(MenuInfo, menuData) + 1)) return nullptr;
    MenuHandle menu = reinterpret_cast<MenuHandle>(h);
    MenuContents c;
    // One added zero can complete an item whose last attribute byte is missing; if the menu still
    // cannot be read, the block gets its old size back.
    if (!Read(menu, c)) {
        // A list that runs to the very end without its zero is taken with one added.
        SetHandleSize(h, size + 1);
        if (MemError() != noErr) return nullptr;
        (*h)[size] = 0;
        if (!Read(menu, c)) {
            SetHandleSize(h, size);
            return nullptr;
        }
    }
    return menu;
}

void DisposeMenu(MenuHandle theMenu) {
    if (theMenu == nullptr) return;
    MenuState& s = menus::State();
    // Taken off both lists before the memory goes, because the bar code dereferences its entries
    // unchecked. The match is by handle, so another menu with the same id stays.
    std::erase_if(s.bar, [&](const BarMenu& b) { return b.menu == theMenu; });
    std::erase(s.hier, theMenu);
    // A menu from GetMenu belongs to the Resource Manager and is released through it; one from
    // NewMenu is disposed directly.
    if (HGetState(reinterpret_cast<Handle>(theMenu)) & kHandleResourceBit)
        ReleaseResource(reinterpret_cast<Handle>(theMenu));
    else
        DisposeHandle(reinterpret_cast<Handle>(theMenu));
}

int16_t CountMItems(MenuHandle theMenu) {
    MenuContents c;
    Read(theMenu, c);
    return static_cast<int16_t>(c.items.size());
}
int16_t CountMenuItems(MenuHandle theMenu) { return CountMItems(theMenu); }

void AppendMenu(MenuHandle menu, ConstStr255Param data) { Insert(menu, data, 32767); }
void MacAppendMenu(MenuHandle menu, ConstStr255Param data) { AppendMenu(menu, data); }
void InsertMenuItem(MenuHandle theMenu, ConstStr255Param itemString, int16_t afterItem) {
    Insert(theMenu, itemString, afterItem);
}
void MacInsertMenuItem(MenuHandle theMenu, ConstStr255Param itemString, int16_t afterItem) {
    Insert(theMenu, itemString, afterItem);
}

void DeleteMenuItem(MenuHandle theMenu, int16_t item) {
    MenuContents c;
    if (!Read(theMenu, c) || item < 1 || item > static_cast<int16_t>(c.items.size())) return;
    // The vector index is item - 1, but the flag to remove is bit number item.
    c.items.erase(c.items.begin() + (item - 1));
    Write(theMenu, c);
    ShiftFlagsForDelete(theMenu, item);
}

void InsertResMenu(MenuHandle theMenu, ResType theType, int16_t afterItem) {
    std::vector<std::string> names;
    // Fonts are not resources here: a Font menu lists the font families, already in
    // the Font Manager's alphabetical order.
    const int16_t count = theType == 'FONT' ? 0 : CountResources(theType);
    // Only one of the two loops runs: for 'FONT' count is 0, and for other types this condition
    // fails at once.
    for (int16_t i = 1; theType == 'FONT' && i <= CountFontFamilies(); ++i) {
        Str255 name{};
        GetIndFontFamily(i, name, nullptr);
        if (name[0] != 0) names.emplace_back(reinterpret_cast<const char*>(name + 1), name[0]);
    }
    for (int16_t i = 1; i <= count; ++i) {
        Handle h = GetIndResource(theType, i);
        if (h == nullptr) continue;
        int16_t id;
        ResType type;
        Str255 name{};
        GetResInfo(h, &id, &type, name);
        // Unnamed resources and names starting with '.' or '%' are left out. The length is tested
        // first, as name[1] means nothing in an empty name.
        if (name[0] == 0 || name[1] == '.' || name[1] == '%') continue;
        names.emplace_back(reinterpret_cast<const char*>(name + 1), name[0]);
    }
    // RelString ignores case here but tells accents apart; the font names pass through this sort
    // as well.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        Str255 pa, pb;
        CopyOut(a, pa);
        CopyOut(b, pb);
        return RelString(pa, pb, false, true) < 0;
    });
    MenuContents c;
    if (!Read(theMenu, c)) return;
    int16_t at = static_cast<int16_t>(std::clamp<int>(afterItem, 0, static_cast<int>(c.items.size())));
    for (const std::string& n : names) {
        Item item;
        item.text = n;   // resource names are taken as they are, meta-characters included
        c.items.insert(c.items.begin() + at, item);
        ++at;
        Write(theMenu, c);
        ShiftFlagsForInsert(theMenu, at);
    }
}

void AppendResMenu(MenuHandle theMenu, ResType theType) { InsertResMenu(theMenu, theType, 32767); }

void SetMenuItemText(MenuHandle theMenu, int16_t item, ConstStr255Param itemString) {
    // The text is stored as given, without Parse, so "A/B" sets no command key.
    ChangeItem(theMenu, item, [&](Item& it) { it.text = FromPascal(itemString); });
}
void GetMenuItemText(MenuHandle theMenu, int16_t item, Str255 itemString) {
    MenuContents c;
    Read(theMenu, c);
    Item* it = ItemAt(c, item);
    // An item that does not exist gives an empty string, so the caller's buffer is written either
    // way.
    CopyOut(it ? it->text : std::string(), itemString);
}
void SetItem(MenuHandle theMenu, int16_t item, ConstStr255Param itemString) {
    SetMenuItemText(theMenu, item, itemString);
}
void GetItem(MenuHandle theMenu, int16_t item, Str255 itemString) { GetMenuItemText(theMenu, item, itemString); }

void EnableItem(MenuHandle theMenu, int16_t item) {
    // Item 0 is the menu itself, through bit 0. Numbers above 31 are ignored, so those items
    // cannot be disabled one by one.
    if (theMenu == nullptr || *theMenu == nullptr || item < 0 || item > 31) return;
    (*theMenu)->enableFlags |= static_cast<int32_t>(1u << item);
}
void DisableItem(MenuHandle theMenu, int16_t item) {
    if (theMenu == nullptr || *theMenu == nullptr || item < 0 || item > 31) return;
    (*theMenu)->enableFlags &= ~static_cast<int32_t>(1u << item);
}
void EnableMenuItem(MenuHandle theMenu, int16_t item) { EnableItem(theMenu, item); }
void DisableMenuItem(MenuHandle theMenu, int16_t item) { DisableItem(theMenu, item); }

void CheckItem(MenuHandle theMenu, int16_t item, Boolean checked) {
    ChangeItem(theMenu, item, [&](Item& it) {
        // On a parent item the mark byte is the submenu's id, and a check mark would point it at
        // another menu.
        if (it.key != hMenuCmd) it.mark = checked ? checkMark : noMark;
    });
}
void CheckMenuItem(MenuHandle theMenu, int16_t item, Boolean checked) { CheckItem(theMenu, item, checked); }

// A parent item's mark byte holds its submenu's id, so marks and keys leave it alone.
void SetItemMark(MenuHandle theMenu, int16_t item, int16_t markChar) {
    ChangeItem(theMenu, item, [&](Item& it) {
        if (it.key != hMenuCmd) it.mark = static_cast<uint8_t>(markChar);
    });
}
void GetItemMark(MenuHandle theMenu, int16_t item, int16_t* markChar) {
    // A hierarchical item's mark is its submenu's id, answered as it stands.
    ReadItem(theMenu, item, markChar, [](const Item& it) { return it.mark; });
}
void SetItemCmd(MenuHandle theMenu, int16_t item, int16_t cmdChar) {
    // Setting hMenuCmd here turns the item into a parent, and its present mark is from then on
    // taken as a submenu id.
    ChangeItem(theMenu, item, [&](Item& it) { it.key = static_cast<uint8_t>(cmdChar); });
}
void GetItemCmd(MenuHandle theMenu, int16_t item, int16_t* cmdChar) {
    ReadItem(theMenu, item, cmdChar, [](const Item& it) { return it.key; });
}
void SetItemStyle(MenuHandle theMenu, int16_t item, int16_t chStyle) {
    ChangeItem(theMenu, item, [&](Item& it) { it.style = static_cast<uint8_t>(chStyle); });
}
void GetItemStyle(MenuHandle theMenu, int16_t item, Style* chStyle) {
    ReadItem(theMenu, item, chStyle, [](const Item& it) { return it.style; });
}
void SetItemIcon(MenuHandle theMenu, int16_t item, int16_t iconIndex) {
    ChangeItem(theMenu, item, [&](Item& it) { it.icon = static_cast<uint8_t>(iconIndex); });
}
void GetItemIcon(MenuHandle theMenu, int16_t item, int16_t* iconIndex) {
    ReadItem(theMenu, item, iconIndex, [](const Item& it) { return it.icon; });
}

void SetMenuTitle(MenuHandle theMenu, ConstStr255Param title) {
    MenuContents c;
    if (!Read(theMenu, c)) return;
    c.title = FromPascal(title);
    // The title's span in the bar is not measured again here; the next LayOutBar or DrawMenuBar
    // does that.
    Write(theMenu, c);
}

void SetMenuDefID(MenuHandle theMenu, int16_t mdefID) {
    // Going through uint16_t keeps a negative id from spreading its sign bits: -1 is stored as
    // 0xFFFF0000, and DefinitionOf reads -1 back. The low word is cleared.
    if (theMenu && *theMenu) (*theMenu)->menuProc = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(mdefID)) << 16);
}
