// toolbox/menus/MenuTracking.cpp
// The standard menu definition (sizes, drawing, choosing an item), the menus the mouse
// opens on the screen, and choosing with the mouse or a command key.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "host/display/DisplayBackend.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/events/EventState.h"
#include "toolbox/events/Events.h"
#include "toolbox/menus/MenuData.h"
#include "toolbox/menus/ScreenPort.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/text/PascalStrings.h"
#include "toolbox/windows/Windows.h"

namespace menus {

namespace {

constexpr int16_t kItemHeight = 16;
constexpr int16_t kMarkColumn = 14;
constexpr int16_t kRightMargin = 12;
constexpr int16_t kKeyGap = 16;
constexpr int16_t kArrowWidth = 14;
constexpr int16_t kMinWidth = 40;

constexpr RGBColor kBlack{0, 0, 0};
constexpr RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};
constexpr RGBColor kGray{0x8888, 0x8888, 0x8888};

// The command key as this keyboard names it: the command key is Ctrl.
std::string KeyLabel(uint8_t key) { return std::string("Ctrl+") + static_cast<char>(key); }

Rect ItemRect(const Rect& menuRect, int16_t item) {
    const int16_t top = static_cast<int16_t>(menuRect.top + (item - 1) * kItemHeight);
    return Rect{top, menuRect.left, static_cast<int16_t>(top + kItemHeight), menuRect.right};
}

void DrawItem(MenuHandle menu, const Rect& menuRect, int16_t index, const Item& item, bool hilite) {
    const Rect r = ItemRect(menuRect, index);
    RGBForeColor(hilite ? &kBlack : &kWhite);
    PaintRect(&r);
    if (IsDivider(item)) {
        RGBForeColor(&kGray);
        const int16_t v = static_cast<int16_t>(r.top + kItemHeight / 2);
        MoveTo(r.left, v);
        LineTo(static_cast<int16_t>(r.right - 1), v);
        return;
    }
    const bool enabled = ItemEnabled(menu, index);
    const RGBColor& ink = hilite ? kWhite : (enabled ? kBlack : kGray);
    RGBForeColor(&ink);
    const int16_t base = static_cast<int16_t>(r.top + 12);
    if (item.key != hMenuCmd && item.mark == checkMark) {
        MoveTo(static_cast<int16_t>(r.left + 3), static_cast<int16_t>(base - 4));
        LineTo(static_cast<int16_t>(r.left + 5), static_cast<int16_t>(base - 1));
        LineTo(static_cast<int16_t>(r.left + 10), static_cast<int16_t>(base - 9));
    } else if (item.key != hMenuCmd && item.mark != noMark) {
        MoveTo(static_cast<int16_t>(r.left + 3), base);
        DrawChar(item.mark);
    }
    Str255 text;
    ToPascal(item.text, text);
    TextFace(item.style);
    MoveTo(static_cast<int16_t>(r.left + kMarkColumn), base);
    DrawString(text);
    TextFace(normal);
    if (item.key == hMenuCmd) {
        // A small triangle pointing at the submenu.
        const int16_t h = static_cast<int16_t>(r.right - 10), v = static_cast<int16_t>(r.top + 4);
        for (int16_t i = 0; i < 4; ++i) {
            MoveTo(static_cast<int16_t>(h + i), static_cast<int16_t>(v + i));
            LineTo(static_cast<int16_t>(h + i), static_cast<int16_t>(v + 8 - i));
        }
    } else if (item.key != 0) {
        Str255 label;
        ToPascal(KeyLabel(item.key), label);
        MoveTo(static_cast<int16_t>(r.right - kRightMargin - StringWidth(label)), base);
        DrawString(label);
    }
}

void StandardSize(MenuHandle menu) {
    MenuContents c;
    Read(menu, c);
    InScreenPort in;
    int16_t width = kMinWidth;
    for (const Item& item : c.items) {
        Str255 text;
        ToPascal(item.text, text);
        TextFace(item.style);
        int16_t w = static_cast<int16_t>(kMarkColumn + StringWidth(text) + kRightMargin);
        TextFace(normal);
        if (item.key == hMenuCmd) {
            w = static_cast<int16_t>(w + kArrowWidth);
        } else if (item.key != 0) {
            Str255 label;
            ToPascal(KeyLabel(item.key), label);
            w = static_cast<int16_t>(w + kKeyGap + StringWidth(label));
        }
        width = std::max(width, w);
    }
    (*menu)->menuWidth = width;
    (*menu)->menuHeight = static_cast<int16_t>(c.items.size() * kItemHeight);
}

void StandardDraw(MenuHandle menu, const Rect& menuRect) {
    MenuContents c;
    Read(menu, c);
    InScreenPort in;
    RGBForeColor(&kWhite);
    PaintRect(&menuRect);
    for (size_t i = 0; i < c.items.size(); ++i)
        DrawItem(menu, menuRect, static_cast<int16_t>(i + 1), c.items[i], false);
}

// The item under the point (0 when none or when it cannot be chosen); the highlight moves
// from *whichItem to it.
void StandardChoose(MenuHandle menu, const Rect& menuRect, Point pt, int16_t* whichItem) {
    MenuContents c;
    Read(menu, c);
    int16_t hit = 0;
    if (PtInRect(pt, &menuRect)) {
        const int16_t index = static_cast<int16_t>((pt.v - menuRect.top) / kItemHeight + 1);
        if (index >= 1 && index <= static_cast<int16_t>(c.items.size())) {
            State().menuDisable = static_cast<int32_t>((*menu)->menuID) << 16 | index;
            if (!IsDivider(c.items[index - 1]) && ItemEnabled(menu, index)) hit = index;
        }
    } else {
        State().menuDisable = static_cast<int32_t>((*menu)->menuID) << 16;
    }
    if (hit == *whichItem) return;
    InScreenPort in;
    if (*whichItem >= 1 && *whichItem <= static_cast<int16_t>(c.items.size()))
        DrawItem(menu, menuRect, *whichItem, c.items[*whichItem - 1], false);
    if (hit != 0) DrawItem(menu, menuRect, hit, c.items[hit - 1], true);
    *whichItem = hit;
}

void Size(MenuHandle menu) {
    if (MenuDefUPP def = DefinitionOf(menu)) {
        Rect none{};
        int16_t item = 0;
        def(mSizeMsg, menu, &none, Point{}, &item);
    } else {
        StandardSize(menu);
    }
}

// One open menu: where it is, what it covers, the item highlighted in it.
struct OpenMenu {
    MenuHandle menu;
    Rect rect;
    std::vector<uint32_t> under;
    Rect saved;
    int16_t item = 0;
};

Rect Pinned(Rect r) {
    const Rect& s = qd.screenBits.bounds;
    const int16_t top = GetMBarHeight();
    if (r.right > s.right - 2) OffsetRect(&r, static_cast<int16_t>(s.right - 2 - r.right), 0);
    if (r.left < s.left + 1) OffsetRect(&r, static_cast<int16_t>(s.left + 1 - r.left), 0);
    if (r.bottom > s.bottom - 2) OffsetRect(&r, 0, static_cast<int16_t>(s.bottom - 2 - r.bottom));
    if (r.top < top) OffsetRect(&r, 0, static_cast<int16_t>(top - r.top));
    return r;
}

void Open(std::vector<OpenMenu>& stack, MenuHandle menu, Rect rect) {
    OpenMenu m{menu, rect, {}, {}, 0};
    const Rect& s = qd.screenBits.bounds;
    m.saved = Rect{static_cast<int16_t>(std::max<int>(rect.top - 1, s.top)),
                   static_cast<int16_t>(std::max<int>(rect.left - 1, s.left)),
                   static_cast<int16_t>(std::min<int>(rect.bottom + 2, s.bottom)),
                   static_cast<int16_t>(std::min<int>(rect.right + 2, s.right))};
    const uint32_t* pixels = reinterpret_cast<const uint32_t*>(qd.screenBits.baseAddr);
    const int width = s.right - s.left;
    for (int v = m.saved.top; v < m.saved.bottom; ++v)
        for (int h = m.saved.left; h < m.saved.right; ++h) m.under.push_back(pixels[v * width + h]);
    {
        InScreenPort in;
        Rect frame = rect;
        InsetRect(&frame, -1, -1);
        RGBForeColor(&kBlack);
        FrameRect(&frame);
        Rect right{static_cast<int16_t>(frame.top + 2), frame.right, static_cast<int16_t>(frame.bottom + 1),
                   static_cast<int16_t>(frame.right + 1)};
        Rect bottom{frame.bottom, static_cast<int16_t>(frame.left + 2), static_cast<int16_t>(frame.bottom + 1),
                    static_cast<int16_t>(frame.right + 1)};
        PaintRect(&right);
        PaintRect(&bottom);
    }
    if (MenuDefUPP def = DefinitionOf(menu)) {
        int16_t item = 0;
        def(mDrawMsg, menu, &rect, Point{}, &item);
    } else {
        StandardDraw(menu, rect);
    }
    stack.push_back(std::move(m));
}

void CloseFrom(std::vector<OpenMenu>& stack, size_t depth) {
    uint32_t* pixels = reinterpret_cast<uint32_t*>(qd.screenBits.baseAddr);
    const int width = qd.screenBits.bounds.right - qd.screenBits.bounds.left;
    while (stack.size() > depth) {
        const OpenMenu& m = stack.back();
        size_t i = 0;
        for (int v = m.saved.top; v < m.saved.bottom; ++v)
            for (int h = m.saved.left; h < m.saved.right; ++h) pixels[v * width + h] = m.under[i++];
        stack.pop_back();
    }
}

void Choose(OpenMenu& m, Point pt) {
    if (MenuDefUPP def = DefinitionOf(m.menu)) {
        int16_t item = m.item;
        def(mChooseMsg, m.menu, &m.rect, pt, &item);
        m.item = item;
    } else {
        StandardChoose(m.menu, m.rect, pt, &m.item);
    }
}

// The submenu of an item, when it is a hierarchical parent.
MenuHandle SubmenuOf(MenuHandle menu, int16_t item) {
    MenuContents c;
    if (item < 1 || !Read(menu, c) || item > static_cast<int16_t>(c.items.size())) return nullptr;
    const Item& it = c.items[item - 1];
    return it.key == hMenuCmd ? FindMenu(it.mark) : nullptr;
}

void OpenSubmenu(std::vector<OpenMenu>& stack) {
    OpenMenu& parent = stack.back();
    MenuHandle sub = SubmenuOf(parent.menu, parent.item);
    if (sub == nullptr) return;
    Size(sub);
    const Rect itemRect = ItemRect(parent.rect, parent.item);
    Rect r{itemRect.top, static_cast<int16_t>(parent.rect.right + 1),
           static_cast<int16_t>(itemRect.top + (*sub)->menuHeight),
           static_cast<int16_t>(parent.rect.right + 1 + (*sub)->menuWidth)};
    if (r.right > qd.screenBits.bounds.right - 2)
        OffsetRect(&r, static_cast<int16_t>(parent.rect.left - 1 - r.right), 0);
    Open(stack, sub, Pinned(r));
}

// Follows the mouse over the open menus (and, with a bar, over the titles) until the
// button comes up; answers the chosen menu and item.
int32_t Track(std::vector<OpenMenu>& stack, bool withBar, int16_t& barIndex) {
    MenuState& s = State();
    auto step = [&](Point m) {
        if (withBar && m.v < GetMBarHeight() && m.v >= 0) {
            int16_t over = -1;
            for (size_t i = 0; i < s.bar.size(); ++i)
                if (m.h >= s.bar[i].left && m.h < s.bar[i].right) over = static_cast<int16_t>(i);
            if (over >= 0 && over != barIndex) {
                CloseFrom(stack, 0);
                if (barIndex >= 0) DrawTitle(static_cast<size_t>(barIndex), false);
                barIndex = over;
                DrawTitle(static_cast<size_t>(over), true);
                MenuHandle menu = s.bar[over].menu;
                s.hilited = (*menu)->menuID;
                if ((*menu)->enableFlags & 1) {
                    Size(menu);
                    Open(stack, menu, Pinned(Rect{GetMBarHeight(), s.bar[over].left,
                                                  static_cast<int16_t>(GetMBarHeight() + (*menu)->menuHeight),
                                                  static_cast<int16_t>(s.bar[over].left + (*menu)->menuWidth)}));
                }
            }
            if (!stack.empty()) Choose(stack.back(), m);
            return;
        }
        int depth = -1;
        for (int i = static_cast<int>(stack.size()) - 1; i >= 0; --i)
            if (PtInRect(m, &stack[i].rect)) {
                depth = i;
                break;
            }
        if (depth < 0) {
            if (!stack.empty()) Choose(stack.back(), m);
            return;
        }
        const int16_t before = stack[depth].item;
        Choose(stack[depth], m);
        if (stack[depth].item != before || static_cast<size_t>(depth) + 1 < stack.size()) {
            if (stack[depth].item != before) CloseFrom(stack, static_cast<size_t>(depth) + 1);
        }
        if (static_cast<size_t>(depth) + 1 == stack.size() && stack[depth].item != 0) OpenSubmenu(stack);
    };
    do {
        step(events::MouseGlobal());
        events::PresentScreen();
    } while (WaitMouseUp());
    step(events::MouseGlobal());

    int32_t result = 0;
    for (int i = static_cast<int>(stack.size()) - 1; i >= 0; --i) {
        if (stack[i].item == 0) continue;
        if (SubmenuOf(stack[i].menu, stack[i].item) == nullptr)
            result = static_cast<int32_t>((*stack[i].menu)->menuID) << 16 | stack[i].item;
        break;
    }
    CloseFrom(stack, 0);
    events::PresentScreen();
    return result;
}

// The menu in the bar that holds `menu`, directly or through hierarchical parents.
int16_t BarAncestor(MenuHandle menu, int depth = 0) {
    const int16_t id = (*menu)->menuID;
    for (const BarMenu& b : State().bar)
        if (b.menu == menu) return id;
    if (depth > 8) return 0;
    for (MenuHandle parent : State().hier) {
        MenuContents c;
        Read(parent, c);
        for (const Item& it : c.items)
            if (it.key == hMenuCmd && it.mark == id) return BarAncestor(parent, depth + 1);
    }
    for (const BarMenu& b : State().bar) {
        MenuContents c;
        Read(b.menu, c);
        for (const Item& it : c.items)
            if (it.key == hMenuCmd && it.mark == id) return (*b.menu)->menuID;
    }
    return 0;
}

}  // namespace

}  // namespace menus

using namespace menus;

void CalcMenuSize(MenuHandle theMenu) {
    if (theMenu != nullptr && *theMenu != nullptr) menus::Size(theMenu);
}

int32_t MenuSelect(Point startPt) {
    (void)startPt;
    std::vector<OpenMenu> stack;
    int16_t barIndex = -1;
    HiliteMenu(0);
    const int32_t result = Track(stack, true, barIndex);
    MenuState& s = menus::State();
    if (result == 0 && barIndex >= 0) {
        DrawTitle(static_cast<size_t>(barIndex), false);
        s.hilited = 0;
    } else if (result != 0) {
        // The title stays highlighted until the program calls HiliteMenu(0); it belongs to
        // the bar menu the chosen item descends from.
        const int16_t owner = BarAncestor(FindMenu(static_cast<int16_t>(result >> 16)));
        if (barIndex >= 0 && (*s.bar[barIndex].menu)->menuID != owner) DrawTitle(static_cast<size_t>(barIndex), false);
        s.hilited = 0;
        HiliteMenu(owner);
    }
    return result;
}

int32_t PopUpMenuSelect(MenuHandle menu, int16_t top, int16_t left, int16_t popUpItem) {
    if (menu == nullptr || *menu == nullptr) return 0;
    menus::Size(menu);
    Rect r{static_cast<int16_t>(top - (std::max<int16_t>(popUpItem, 1) - 1) * 16), left, 0, 0};
    if (MenuDefUPP def = DefinitionOf(menu)) {
        // The Menu Manager hands the place over with its coordinates crossed: the top in the
        // point's horizontal field and the left in its vertical one. Definitions rely on it.
        Point where{left, top};
        int16_t item = popUpItem;
        def(mPopUpMsg, menu, &r, where, &item);
    } else {
        r.bottom = static_cast<int16_t>(r.top + (*menu)->menuHeight);
        r.right = static_cast<int16_t>(r.left + (*menu)->menuWidth);
    }
    std::vector<OpenMenu> stack;
    Open(stack, menu, Pinned(r));
    int16_t none = -1;
    if (Button()) return Track(stack, false, none);
    // Opened with the button already up (a right click released): the menu stays until
    // the next click, which chooses the item under it or, outside the menu, nothing.
    for (;;) {
        Choose(stack.back(), events::MouseGlobal());
        events::PresentScreen(true);
        if (events::Input().button) break;
        if (events::PumpHostEvent()) continue;
        if (!host::Display().Live()) {
            CloseFrom(stack, 0);   // a script that ended without the click
            events::PresentScreen();
            return 0;
        }
        host::Display().WaitForEvent(20);
    }
    const int32_t result = Track(stack, false, none);
    FlushEvents(mDownMask | mUpMask, 0);   // the click belonged to the menu
    return result;
}

int32_t MenuKey(int16_t ch) {
    const unsigned char key = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(ch)));
    auto search = [&](MenuHandle menu) -> int32_t {
        if (!((*menu)->enableFlags & 1)) return 0;
        MenuContents c;
        Read(menu, c);
        for (size_t i = 0; i < c.items.size(); ++i) {
            const Item& it = c.items[i];
            if (it.key == 0 || it.key == hMenuCmd || it.key < 0x20) continue;
            if (static_cast<unsigned char>(std::toupper(it.key)) != key) continue;
            if (!ItemEnabled(menu, static_cast<int16_t>(i + 1))) continue;
            return static_cast<int32_t>((*menu)->menuID) << 16 | static_cast<int32_t>(i + 1);
        }
        return 0;
    };
    int32_t found = 0;
    for (const BarMenu& b : menus::State().bar)
        if ((found = search(b.menu)) != 0) break;
    if (found == 0)
        for (MenuHandle m : menus::State().hier)
            if ((found = search(m)) != 0) break;
    if (found != 0) HiliteMenu(BarAncestor(FindMenu(static_cast<int16_t>(found >> 16))));
    return found;
}
