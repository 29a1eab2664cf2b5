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
// How long an open menu waits for input at a time; input ends the wait at once.
constexpr uint32_t kMenuWaitMs = 250;

constexpr RGBColor kBlack{0, 0, 0};
constexpr RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};
constexpr RGBColor kGray{0x8888, 0x8888, 0x8888};

// The command key as this keyboard names it: the command key is Ctrl.
std::string KeyLabel(uint8_t key) { return std::string("Ctrl+") + static_cast<char>(key); }

// The text of an item shown at its left, and the function key it names after a tab (empty
// when none), which is shown at the right.
std::string ItemTitle(const std::string& text) { return text.substr(0, text.find('\t')); }
std::string FunctionKeyLabel(const std::string& text) {
    const size_t tab = text.find('\t');
    return tab == std::string::npos ? std::string() : text.substr(tab + 1);
}

struct FunctionKey {
    uint8_t keyCode;
    const char* name;
};
constexpr FunctionKey kFunctionKeys[] = {
    {0x7A, "F1"}, {0x78, "F2"}, {0x63, "F3"}, {0x76, "F4"},  {0x60, "F5"},  {0x61, "F6"},
    {0x62, "F7"}, {0x64, "F8"}, {0x65, "F9"}, {0x6D, "F10"}, {0x67, "F11"}, {0x6F, "F12"},
};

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
    ToPascal(ItemTitle(item.text), text);
    TextFace(item.style);
    MoveTo(static_cast<int16_t>(r.left + kMarkColumn), base);
    DrawString(text);
    TextFace(normal);
    if (const std::string named = FunctionKeyLabel(item.text); !named.empty() && item.key != hMenuCmd) {
        Str255 label;
        ToPascal(named, label);
        MoveTo(static_cast<int16_t>(r.right - kRightMargin - StringWidth(label)), base);
        DrawString(label);
    }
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
        ToPascal(ItemTitle(item.text), text);
        TextFace(item.style);
        int16_t w = static_cast<int16_t>(kMarkColumn + StringWidth(text) + kRightMargin);
        TextFace(normal);
        if (const std::string named = FunctionKeyLabel(item.text); !named.empty()) {
            Str255 label;
            ToPascal(named, label);
            w = static_cast<int16_t>(w + kKeyGap + StringWidth(label));
        }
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

void MenuTrackingSize(MenuHandle menu) {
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
        // A definition draws on its place erased, as the standard menu paints its own: what
        // lay on the screen must not show between a palette's cells.
        {
            InScreenPort in;
            RGBForeColor(&kWhite);
            PaintRect(&rect);
        }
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
    MenuTrackingSize(sub);
    const Rect itemRect = ItemRect(parent.rect, parent.item);
    Rect r{itemRect.top, static_cast<int16_t>(parent.rect.right + 1),
           static_cast<int16_t>(itemRect.top + (*sub)->menuHeight),
           static_cast<int16_t>(parent.rect.right + 1 + (*sub)->menuWidth)};
    if (r.right > qd.screenBits.bounds.right - 2)
        OffsetRect(&r, static_cast<int16_t>(parent.rect.left - 1 - r.right), 0);
    Open(stack, sub, Pinned(r));
}

// One pull-down: the menus open, and the bar title they hang from (-1 for none, and for a
// pop-up menu).
struct Session {
    std::vector<OpenMenu> stack;
    bool withBar = false;
    int16_t barIndex = -1;
};

// Opens the bar's menu `index` in place of whatever was open.
void OpenBarMenu(Session& s, int16_t index) {
    MenuState& state = State();
    CloseFrom(s.stack, 0);
    if (s.barIndex >= 0) DrawTitle(static_cast<size_t>(s.barIndex), false);
    s.barIndex = index;
    DrawTitle(static_cast<size_t>(index), true);
    MenuHandle menu = state.bar[index].menu;
    state.hilited = (*menu)->menuID;
    if ((*menu)->enableFlags & 1) {
        MenuTrackingSize(menu);
        Open(s.stack, menu,
             Pinned(Rect{GetMBarHeight(), state.bar[index].left,
                         static_cast<int16_t>(GetMBarHeight() + (*menu)->menuHeight),
                         static_cast<int16_t>(state.bar[index].left + (*menu)->menuWidth)}));
    }
}

// The bar title under the point, or -1.
int16_t TitleAt(Point m) {
    if (m.v < 0 || m.v >= GetMBarHeight()) return -1;
    const MenuState& state = State();
    for (size_t i = 0; i < state.bar.size(); ++i)
        if (m.h >= state.bar[i].left && m.h < state.bar[i].right) return static_cast<int16_t>(i);
    return -1;
}

// The open menu under the point (its depth in the stack), or -1.
int MenuAt(const Session& s, Point m) {
    for (int i = static_cast<int>(s.stack.size()) - 1; i >= 0; --i)
        if (PtInRect(m, &s.stack[i].rect)) return i;
    return -1;
}

// The mouse at `m`: over a title it opens that title's menu; over an open menu it
// highlights the item there and opens its submenu.
void Step(Session& s, Point m) {
    if (s.withBar && m.v < GetMBarHeight() && m.v >= 0) {
        const int16_t over = TitleAt(m);
        if (over >= 0 && over != s.barIndex) OpenBarMenu(s, over);
        if (!s.stack.empty()) Choose(s.stack.back(), m);
        return;
    }
    const int depth = MenuAt(s, m);
    if (depth < 0) {
        if (!s.stack.empty()) Choose(s.stack.back(), m);
        return;
    }
    const int16_t before = s.stack[depth].item;
    Choose(s.stack[depth], m);
    if (s.stack[depth].item != before) CloseFrom(s.stack, static_cast<size_t>(depth) + 1);
    if (static_cast<size_t>(depth) + 1 == s.stack.size() && s.stack[depth].item != 0) OpenSubmenu(s.stack);
}

// The item chosen: the deepest highlighted item that is not a submenu's parent.
int32_t Chosen(const Session& s) {
    for (int i = static_cast<int>(s.stack.size()) - 1; i >= 0; --i) {
        if (s.stack[i].item == 0) continue;
        if (SubmenuOf(s.stack[i].menu, s.stack[i].item) == nullptr)
            return static_cast<int32_t>((*s.stack[i].menu)->menuID) << 16 | s.stack[i].item;
        break;
    }
    return 0;
}

// Follows the mouse while the button is held, and once more where it comes up.
void FollowPress(Session& s) {
    do {
        Step(s, events::MouseGlobal());
        events::PresentScreen();
    } while (WaitMouseUp());
    Step(s, events::MouseGlobal());
}

// Whether the item can be highlighted from the keyboard.
bool Selectable(MenuHandle menu, const MenuContents& c, int16_t item) {
    return !IsDivider(c.items[item - 1]) && ItemEnabled(menu, item);
}

// Highlights `item` of the menu on top as the mouse would, at the middle of its row.
void Highlight(Session& s, int16_t item) {
    OpenMenu& m = s.stack.back();
    const int16_t count = CountMItems(m.menu);
    if (count < 1) return;
    const int16_t rowHeight = DefinitionOf(m.menu) != nullptr
                                  ? static_cast<int16_t>(std::max(1, (m.rect.bottom - m.rect.top) / count))
                                  : kItemHeight;
    const Point pt{static_cast<int16_t>(m.rect.top + (item - 1) * rowHeight + rowHeight / 2),
                   static_cast<int16_t>((m.rect.left + m.rect.right) / 2)};
    Choose(m, pt);
}

// Moves the highlight of the menu on top to the next selectable item in `direction`
// (1 down, -1 up), round the end; from none, to the first or the last.
void MoveHighlight(Session& s, int direction) {
    if (s.stack.empty()) return;
    OpenMenu& m = s.stack.back();
    MenuContents c;
    if (!Read(m.menu, c) || c.items.empty()) return;
    const int n = static_cast<int>(c.items.size());
    int item = m.item != 0 ? m.item : (direction > 0 ? 0 : n + 1);
    for (int tries = 0; tries < n; ++tries) {
        item += direction;
        if (item < 1) item = n;
        if (item > n) item = 1;
        if (Selectable(m.menu, c, static_cast<int16_t>(item))) {
            Highlight(s, static_cast<int16_t>(item));
            return;
        }
    }
}

// Opens the submenu of the highlighted item from the keyboard, its first item highlighted.
bool EnterSubmenu(Session& s) {
    if (s.stack.empty() || SubmenuOf(s.stack.back().menu, s.stack.back().item) == nullptr) return false;
    CloseFrom(s.stack, s.stack.size());
    const size_t depth = s.stack.size();
    OpenSubmenu(s.stack);
    if (s.stack.size() > depth) MoveHighlight(s, 1);
    return true;
}

// The next or previous bar menu, opened with its first item highlighted.
void NextBarMenu(Session& s, int direction) {
    const int n = static_cast<int>(State().bar.size());
    if (!s.withBar || n == 0) return;
    const int16_t index = static_cast<int16_t>(((s.barIndex < 0 ? 0 : s.barIndex) + direction + n) % n);
    OpenBarMenu(s, index);
    MoveHighlight(s, 1);
}

enum class KeyAnswer { goOn, chosen, closed };

// A key while the menus stay open: the arrows move through items and menus, Return
// chooses, Escape closes one level, F10 (or Alt alone) closes them all.
KeyAnswer MenuKeyDown(Session& s, const EventRecord& e) {
    const uint8_t key = static_cast<uint8_t>((e.message & keyCodeMask) >> 8);
    const uint8_t ch = static_cast<uint8_t>(e.message & charCodeMask);
    switch (key) {
    case kVKDownArrow: MoveHighlight(s, 1); return KeyAnswer::goOn;
    case kVKUpArrow: MoveHighlight(s, -1); return KeyAnswer::goOn;
    case kVKRightArrow:
        if (!EnterSubmenu(s)) NextBarMenu(s, 1);
        return KeyAnswer::goOn;
    case kVKLeftArrow:
        if (s.stack.size() > 1) CloseFrom(s.stack, s.stack.size() - 1);
        else NextBarMenu(s, -1);
        return KeyAnswer::goOn;
    case kVKReturn:
    case kVKEnter:
        if (EnterSubmenu(s)) return KeyAnswer::goOn;
        return Chosen(s) != 0 ? KeyAnswer::chosen : KeyAnswer::goOn;
    case kVKEscape:
        if (s.stack.size() > 1) {
            CloseFrom(s.stack, s.stack.size() - 1);
            return KeyAnswer::goOn;
        }
        return KeyAnswer::closed;
    case kVKF10: return KeyAnswer::closed;
    default: break;
    }
    if (ch == '\r' || ch == 3) return Chosen(s) != 0 ? KeyAnswer::chosen : KeyAnswer::goOn;
    if (ch == 0x1B) return KeyAnswer::closed;
    return KeyAnswer::goOn;
}

// The menus stay open after a click until the next one, following the mouse and the keys,
// as the host's menus do. Answers the item chosen, or 0 when the menus closed without one.
int32_t KeepOpen(Session& s) {
    host::DisplayBackend& display = host::Display();
    Point last = events::MouseGlobal();
    for (;;) {
        const Point m = events::MouseGlobal();
        if (m.h != last.h || m.v != last.v) {
            Step(s, m);
            last = m;
        }
        EventRecord e;
        if (GetOSEvent(mDownMask | mUpMask | keyDownMask | autoKeyMask, &e)) {
            // The mouse as it was when the event came, so that moves and keys act in order.
            if (e.where.h != last.h || e.where.v != last.v) {
                Step(s, e.where);
                last = e.where;
            }
            if (e.what == mouseUp) continue;
            if (e.what == keyDown || e.what == autoKey) {
                switch (MenuKeyDown(s, e)) {
                case KeyAnswer::chosen: return Chosen(s);
                case KeyAnswer::closed: return 0;
                case KeyAnswer::goOn: break;
                }
                continue;
            }
            // A press in an open menu or on a title is followed as any press; let go on the
            // open menu's own title (a click there) it closes the menus. A click anywhere
            // else only closes them, and goes no further.
            const int16_t title = s.withBar ? TitleAt(e.where) : static_cast<int16_t>(-1);
            const bool inBar = s.withBar && e.where.v >= 0 && e.where.v < GetMBarHeight();
            if (title < 0 && (inBar || MenuAt(s, e.where) < 0)) {
                while (WaitMouseUp()) {}
                return 0;
            }
            const bool onOpenTitle = title >= 0 && title == s.barIndex;
            FollowPress(s);
            last = events::MouseGlobal();
            if (const int32_t chosen = Chosen(s)) return chosen;
            if (onOpenTitle && TitleAt(last) == s.barIndex) return 0;   // a click on its title
            if (TitleAt(last) < 0 && MenuAt(s, last) < 0) return 0;     // dragged off and let go
            continue;
        }
        if (!display.Live()) return 0;   // a script that ended without a choice
        events::PresentScreen(true);
        display.WaitForEvent(kMenuWaitMs);
    }
}

// Follows the mouse over the open menus of a pop-up until the button comes up; answers
// the chosen menu and item.
int32_t Track(std::vector<OpenMenu>& stack) {
    Session s;
    s.stack = std::move(stack);
    FollowPress(s);
    const int32_t result = Chosen(s);
    CloseFrom(s.stack, 0);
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
    if (theMenu != nullptr && *theMenu != nullptr) menus::MenuTrackingSize(theMenu);
}

namespace menus {
namespace {

// Ends a pull-down from the bar: the menus close, and the title stays highlighted when an
// item was chosen (until the program calls HiliteMenu(0)); it is the title of the bar menu
// the item descends from.
int32_t EndBarSession(Session& s, int32_t result) {
    CloseFrom(s.stack, 0);
    MenuState& state = State();
    if (result == 0 && s.barIndex >= 0) {
        DrawTitle(static_cast<size_t>(s.barIndex), false);
        state.hilited = 0;
    } else if (result != 0) {
        const int16_t owner = BarAncestor(FindMenu(static_cast<int16_t>(result >> 16)));
        if (s.barIndex >= 0 && (*state.bar[s.barIndex].menu)->menuID != owner)
            DrawTitle(static_cast<size_t>(s.barIndex), false);
        state.hilited = 0;
        HiliteMenu(owner);
    }
    events::PresentScreen();
    return result;
}

}  // namespace
}  // namespace menus

int32_t MenuSelect(Point startPt) {
    Session s;
    s.withBar = true;
    HiliteMenu(0);
    FollowPress(s);
    (void)startPt;
    int32_t result = Chosen(s);
    // Let go on the title (a click) or on an item that cannot be chosen: the menu stays
    // open until the next click or key.
    const Point up = events::MouseGlobal();
    if (result == 0 && s.barIndex >= 0 && (TitleAt(up) == s.barIndex || MenuAt(s, up) >= 0)) result = KeepOpen(s);
    return EndBarSession(s, result);
}

int32_t MenuSelectFromKeyboard(char titleLetter) {
    Session s;
    s.withBar = true;
    HiliteMenu(0);
    const auto& bar = menus::State().bar;
    if (bar.empty()) return 0;
    int16_t index = 0;
    if (titleLetter != 0) {
        // The first menu whose title begins with the letter, case aside; none, no menu.
        index = -1;
        const int wanted = std::tolower(static_cast<unsigned char>(titleLetter));
        for (size_t i = 0; i < bar.size() && index < 0; ++i) {
            const unsigned char* title = (*bar[i].menu)->menuData;
            if (title[0] > 0 && std::tolower(title[1]) == wanted) index = static_cast<int16_t>(i);
        }
        if (index < 0) return 0;
    }
    OpenBarMenu(s, index);
    MoveHighlight(s, 1);
    return EndBarSession(s, KeepOpen(s));
}

int32_t PopUpMenuSelect(MenuHandle menu, int16_t top, int16_t left, int16_t popUpItem) {
    if (menu == nullptr || *menu == nullptr) return 0;
    menus::MenuTrackingSize(menu);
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
    if (Button()) return Track(stack);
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
    const int32_t result = Track(stack);
    FlushEvents(mDownMask | mUpMask, 0);   // the click belonged to the menu
    return result;
}

int32_t MenuFunctionKey(uint8_t keyCode, uint16_t modifiers) {
    std::string name;
    for (const FunctionKey& k : kFunctionKeys)
        if (k.keyCode == keyCode) name = k.name;
    if (name.empty()) return 0;
    if (modifiers & shiftKey) name = "Shift+" + name;
    auto search = [&](MenuHandle menu) -> int32_t {
        if (!((*menu)->enableFlags & 1)) return 0;
        MenuContents c;
        Read(menu, c);
        for (size_t i = 0; i < c.items.size(); ++i) {
            if (c.items[i].key == hMenuCmd || FunctionKeyLabel(c.items[i].text) != name) continue;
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
