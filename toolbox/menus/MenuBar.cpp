// toolbox/menus/MenuBar.cpp
// The menu bar: which menus it holds, where their titles lie, and drawing it.
#include <algorithm>
#include <cstring>
#include <map>

#include "toolbox/memory/Memory.h"
#include "toolbox/menus/MenuData.h"
#include "toolbox/menus/ScreenPort.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/windows/Windows.h"

namespace menus {

namespace {

// Keeps the bar's menus, the hierarchical menus and the highlighted title in one shared MenuState,
// and paints the bar from it. After changing the bar, InsertMenu, DeleteMenu and SetMenuBar call
// LayOutBar, which gives the titles the spans that DrawTitle and mouse tracking rely on. Those
// changes paint nothing, so a caller follows them with DrawMenuBar. The lists hold handles and do
// not own the menus: taking one out leaves its record alive.
constexpr int16_t kFirstTitle = 10;
constexpr int16_t kTitleMargin = 9;

std::map<int16_t, MenuDefUPP>& MenuBarDefinitions() {
    static std::map<int16_t, MenuDefUPP> m;
    return m;
}

}  // namespace

MenuState& State() {
    static MenuState s;
    return s;
}

// The bar is searched first, so its menu wins when the hierarchical list holds the same id.
// Entries are dereferenced unchecked, so neither list may hold a null or disposed handle.
MenuHandle FindMenu(int16_t menuID) {
    for (const BarMenu& b : State().bar)
        if ((*b.menu)->menuID == menuID) return b.menu;
    for (MenuHandle m : State().hier)
        if ((*m)->menuID == menuID) return m;
    return nullptr;
}

MenuDefUPP DefinitionOf(MenuHandle menu) {
    // The definition's id is the high word of menuProc: 0x00050000 gives 5. Id 0, like an id with
    // nothing registered, answers null, and the callers then use the standard definition.
    const int16_t id = menu ? static_cast<int16_t>((*menu)->menuProc >> 16) : 0;
    if (id == 0) return nullptr;
    auto it = MenuBarDefinitions().find(id);
    return it == MenuBarDefinitions().end() ? nullptr : it->second;
}

void LayOutBar() {
    // StringWidth measures in the current port's font, so the port is set up before any title is
    // measured.
    InScreenPort in;
    int16_t h = kFirstTitle;
    for (BarMenu& b : State().bar) {
        MenuContents c;
        Read(b.menu, c);
        Str255 title;
        title[0] = static_cast<unsigned char>(std::min<size_t>(c.title.size(), 255));
        std::memcpy(title + 1, c.title.data(), title[0]);
        b.left = h;
        // The margin counts on both sides and spans touch: a first title 30 pixels wide runs from
        // 10 to 58, and the next starts at 58.
        b.right = static_cast<int16_t>(h + StringWidth(title) + 2 * kTitleMargin);
        h = b.right;
    }
}

void DrawTitle(size_t index, bool hilite) {
    const MenuState& s = State();
    if (index >= s.bar.size()) return;
    const BarMenu& b = s.bar[index];
    InScreenPort in;
    // Stops one row short so that the line DrawMenuBar draws under the bar survives: at a height
    // of 20 this fills rows 0 to 18 and the line is row 19.
    const Rect r{0, b.left, static_cast<int16_t>(GetMBarHeight() - 1), b.right};
    RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF}, gray{0x8888, 0x8888, 0x8888};
    RGBForeColor(hilite ? &black : &white);
    PaintRect(&r);
    MenuContents c;
    Read(b.menu, c);
    Str255 title;
    title[0] = static_cast<unsigned char>(std::min<size_t>(c.title.size(), 255));
    std::memcpy(title + 1, c.title.data(), title[0]);
    // Bit 0 of enableFlags stands for the whole menu. It matters only for a plain title, as a
    // highlighted one is white on black either way.
    const bool enabled = ((*b.menu)->enableFlags & 1) != 0;
    RGBForeColor(hilite ? &white : (enabled ? &black : &gray));
    MoveTo(static_cast<int16_t>(b.left + kTitleMargin), 14);
    DrawString(title);
    RGBForeColor(&black);
}

}  // namespace menus

using namespace menus;

void InitMenus() {
    MenuState& s = menus::State();
    s.bar.clear();
    s.hier.clear();
    s.hilited = 0;
    s.menuDisable = 0;
    DrawMenuBar();
}

void InsertMenu(MenuHandle theMenu, int16_t beforeID) {
    if (theMenu == nullptr || *theMenu == nullptr) return;
    MenuState& s = menus::State();
    const int16_t id = (*theMenu)->menuID;
    // Hierarchical menus have no title, so they need no layout. Duplicate ids are refused within
    // each list, not across the two.
    if (beforeID == hierMenu) {
        for (MenuHandle m : s.hier)
            if ((*m)->menuID == id) return;
        s.hier.push_back(theMenu);
        return;
    }
    for (const BarMenu& b : s.bar)
        if ((*b.menu)->menuID == id) return;     // already in the bar
    // With no match this is the end of the bar, so a beforeID of 0 or an unknown id appends.
    auto at = std::find_if(s.bar.begin(), s.bar.end(), [&](const BarMenu& b) { return (*b.menu)->menuID == beforeID; });
    s.bar.insert(at, BarMenu{theMenu, 0, 0});
    LayOutBar();
}

void MacInsertMenu(MenuHandle theMenu, int16_t beforeID) { InsertMenu(theMenu, beforeID); }

void DeleteMenu(int16_t menuID) {
    MenuState& s = menus::State();
    // The highlight is dropped with its menu, so hilited does not go on naming an id that has left
    // the lists.
    if (s.hilited == menuID) s.hilited = 0;
    std::erase_if(s.bar, [&](const BarMenu& b) { return (*b.menu)->menuID == menuID; });
    std::erase_if(s.hier, [&](MenuHandle m) { return (*m)->menuID == menuID; });
    LayOutBar();
}

// Unlike InitMenus, this leaves menuDisable as it was and does not redraw.
void ClearMenuBar() {
    MenuState& s = menus::State();
    s.bar.clear();
    s.hier.clear();
    s.hilited = 0;
}

MenuHandle GetMenuHandle(int16_t menuID) { return FindMenu(menuID); }
MenuHandle GetMHandle(int16_t menuID) { return FindMenu(menuID); }

void DrawMenuBar() {
    // Without screen memory there is nothing to paint; this lets InitMenus run before a screen
    // exists.
    if (qd.screenBits.baseAddr == nullptr) return;
    LayOutBar();
    {
        InScreenPort in;
        const Rect bar{0, qd.screenBits.bounds.left, GetMBarHeight(), qd.screenBits.bounds.right};
        RGBColor white{0xFFFF, 0xFFFF, 0xFFFF}, black{0, 0, 0};
        RGBForeColor(&white);
        PaintRect(&bar);
        RGBForeColor(&black);
        MoveTo(bar.left, static_cast<int16_t>(bar.bottom - 1));
        // The pen marks its end point too, so the last column is right - 1.
        LineTo(static_cast<int16_t>(bar.right - 1), static_cast<int16_t>(bar.bottom - 1));
    }
    const MenuState& s = menus::State();
    for (size_t i = 0; i < s.bar.size(); ++i) DrawTitle(i, (*s.bar[i].menu)->menuID == s.hilited);
}

void InvalMenuBar() { DrawMenuBar(); }

void HiliteMenu(int16_t menuID) {
    MenuState& s = menus::State();
    // Asking for the current highlight draws nothing. EndBarSession therefore sets hilited to 0
    // before it calls here, to have the title painted again.
    if (s.hilited == menuID) return;
    for (size_t i = 0; i < s.bar.size(); ++i) {
        const int16_t id = (*s.bar[i].menu)->menuID;
        if (id == s.hilited) DrawTitle(i, false);
        if (id == menuID) DrawTitle(i, true);
    }
    // Set after the loop, which still needs the old id to find the title to restore. An id found
    // in neither list becomes 0.
    s.hilited = FindMenu(menuID) != nullptr ? menuID : 0;
}

int16_t LMGetTheMenu() { return menus::State().hilited; }

void FlashMenuBar(int16_t menuID) {
    MenuState& s = menus::State();
    for (size_t i = 0; i < s.bar.size(); ++i)
        if (menuID == 0 || (*s.bar[i].menu)->menuID == menuID) {
            // Each title is drawn inverted and then back in its own state, and hilited stays
            // unchanged. Id 0 flashes them all.
            const bool on = (*s.bar[i].menu)->menuID == s.hilited;
            DrawTitle(i, !on);
            DrawTitle(i, on);
        }
}

// 'MBAR' in this machine's order: the count, then the menu ids.
Handle GetNewMBar(int16_t menuBarID) {
    Handle h = GetResource('MBAR', menuBarID);
    if (h == nullptr || *h == nullptr) return nullptr;
    const Size size = GetHandleSize(h);
    if (size < 2) return nullptr;
    int16_t count;
    std::memcpy(&count, *h, 2);
    // Three ids need 2 + 2 * 3 = 8 bytes; a resource too short for its count is refused before the
    // live bar is touched.
    if (count < 0 || 2 + 2 * static_cast<Size>(count) > size) return nullptr;
    // The list is built in the live bar itself: save it, clear it, insert the new menus, capture
    // the result, then put the old menus back. A highlight is not part of a menu list, so it is 0
    // afterwards.
    Handle saved = GetMenuBar();
    ClearMenuBar();
    for (int16_t i = 0; i < count; ++i) {
        int16_t id;
        std::memcpy(&id, *h + 2 + 2 * i, 2);
        // Ids whose menu cannot be loaded are passed over, and 0 appends, which keeps the
        // resource's order.
        if (MenuHandle m = GetMenu(id)) InsertMenu(m, 0);
    }
    Handle list = GetMenuBar();
    SetMenuBar(saved);
    DisposeHandle(saved);
    return list;
}

// A menu list: the count of bar menus, then the bar's handles, then the hierarchical ones
// after their own count.
Handle GetMenuBar() {
    const MenuState& s = menus::State();
    const size_t n = s.bar.size(), k = s.hier.size();
    // Both counts come first, then all the handles: two bar menus and one hierarchical menu with
    // 8-byte handles take 8 + 24 = 32 bytes. The caller owns the block, but the menus in it are
    // shared, not copied.
    Handle h = NewHandle(static_cast<Size>(2 * sizeof(int32_t) + (n + k) * sizeof(MenuHandle)));
    if (h == nullptr) return nullptr;
    int32_t counts[2] = {static_cast<int32_t>(n), static_cast<int32_t>(k)};
    std::memcpy(*h, counts, sizeof counts);
    MenuHandle* list = reinterpret_cast<MenuHandle*>(*h + sizeof counts);
    for (size_t i = 0; i < n; ++i) list[i] = s.bar[i].menu;
    for (size_t i = 0; i < k; ++i) list[n + i] = s.hier[i];
    return h;
}

void SetMenuBar(Handle menuList) {
    if (menuList == nullptr || *menuList == nullptr) return;
    const Size size = GetHandleSize(menuList);
    int32_t counts[2];
    if (size < static_cast<Size>(sizeof counts)) return;
    std::memcpy(counts, *menuList, sizeof counts);
    // Checked before the lists are cleared, so a list that is refused leaves the present bar as it
    // was.
    if (counts[0] < 0 || counts[1] < 0 ||
        static_cast<Size>(sizeof counts + (counts[0] + counts[1]) * sizeof(MenuHandle)) > size)
        return;
    MenuState& s = menus::State();
    s.bar.clear();
    s.hier.clear();
    const MenuHandle* list = reinterpret_cast<const MenuHandle*>(*menuList + sizeof counts);
    for (int32_t i = 0; i < counts[0]; ++i) s.bar.push_back(BarMenu{list[i], 0, 0});
    for (int32_t i = 0; i < counts[1]; ++i) s.hier.push_back(list[counts[0] + i]);
    // The spans were entered as 0 and are not stored in a menu list, so they are measured anew.
    LayOutBar();
}

// StandardChoose stores the menu id in the high word and the item under the mouse in the low one,
// disabled items included: item 3 of menu 129 is 0x00810003.
int32_t LMGetMenuDisable() { return menus::State().menuDisable; }
void LMSetMenuDisable(int32_t value) { menus::State().menuDisable = value; }

// A null proc removes the entry, and menus with that id go back to the standard definition.
// DefinitionOf looks the id up at each use, so registering may come before or after SetMenuDefID.
void SetMenuDefinition(int16_t mdefID, MenuDefUPP proc) {
    if (proc)
        menus::MenuBarDefinitions()[mdefID] = proc;
    else
        menus::MenuBarDefinitions().erase(mdefID);
}
