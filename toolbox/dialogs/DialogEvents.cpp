// toolbox/dialogs/DialogEvents.cpp
// Events in dialogs: clicks on items, typing into edit items, updates and activation, and
// the modal loop.
#include <algorithm>

#include "host/display/DisplayBackend.h"
#include "toolbox/dialogs/DialogItems.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/sound/Sound.h"

namespace dialogs {

namespace {

constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kTab = 0x09;
constexpr uint8_t kReturn = 0x0D;
constexpr uint8_t kEnter = 0x03;
constexpr uint8_t kEscape = 0x1B;
constexpr uint8_t kLeftArrow = 0x1C;
constexpr uint8_t kRightArrow = 0x1D;
constexpr uint8_t kDelete = 0x7F;
constexpr uint32_t kModalSleep = 6;   // ticks

BehindUpdateProcPtr sBehindUpdate = nullptr;
bool sDrawingBehind = false;

// Hands another window's update to the program while a modal dialog is up; true when the
// window's update region was emptied. A window drawn from here that puts up a dialog of
// its own has its updates wait, so drawing never nests.
bool DrawBehind(EventRecord* e) {
    if (sBehindUpdate == nullptr || sDrawingBehind) return false;
    struct Drawing {
        Drawing() { sDrawingBehind = true; }
        ~Drawing() { sDrawingBehind = false; }
    } drawing;
    GrafPtr saved;
    GetPort(&saved);
    sBehindUpdate(e);
    SetPort(saved);
    WindowPeek w = reinterpret_cast<WindowPeek>(e->message);
    return w->updateRgn == nullptr || EmptyRgn(w->updateRgn);
}

bool Enabled(const DialogItem& item) { return (item.type & itemDisable) == 0 && !item.hidden; }

bool IsControlItem(const DialogItem& item) {
    const DialogItemType t = BaseType(item.type);
    return t >= ctrlItem && t <= ctrlItem + resCtrl;
}

// The dialog an event is about, or null.
DialogPtr DialogOf(const EventRecord& e) {
    switch (e.what) {
        case updateEvt:
        case activateEvt: {
            WindowPtr w = reinterpret_cast<WindowPtr>(e.message);
            return IsDialog(w) ? w : nullptr;
        }
        case mouseDown: {
            WindowPtr w;
            const int16_t part = FindWindow(e.where, &w);
            return part == inContent && IsDialog(w) ? w : nullptr;
        }
        default: {
            WindowPtr front = FrontWindow();
            return IsDialog(front) ? front : nullptr;
        }
    }
}

// Typing into the active edit item: characters replace the selection, Backspace and Delete
// remove it (or the character before or after), the arrows move the caret, Tab goes on
// to the next edit item with its text selected.
bool Type(DialogPtr d, uint8_t ch) {
    DialogPeek p = Peek(d);
    DialogItem* item = ItemOf(d, static_cast<DialogItemIndex>(p->editField + 1));
    if (item == nullptr) return false;
    DialogItems& data = *p->itemData;
    if (ch == kTab) {
        const auto& items = data.items;
        const size_t n = items.size();
        for (size_t step = 1; step <= n; ++step) {
            const size_t i = (static_cast<size_t>(p->editField) + step) % n;
            if (BaseType(items[i].type) == editText && !items[i].hidden) {
                SelectDialogItemText(d, static_cast<DialogItemIndex>(i + 1), 0, 32767);
                break;
            }
        }
        return true;
    }
    std::string text = TextOf(*item);
    int16_t a = std::min(data.selStart, data.selEnd), b = std::max(data.selStart, data.selEnd);
    if (ch == kLeftArrow || ch == kRightArrow) {
        int16_t at = a == b ? static_cast<int16_t>(a + (ch == kLeftArrow ? -1 : 1)) : (ch == kLeftArrow ? a : b);
        at = std::clamp<int16_t>(at, 0, static_cast<int16_t>(text.size()));
        data.selStart = data.selEnd = at;
    } else if (ch == kBackspace || ch == kDelete) {
        if (a == b) {
            if (ch == kBackspace && a > 0) --a;
            else if (ch == kDelete && b < static_cast<int16_t>(text.size())) ++b;
        }
        text.erase(static_cast<size_t>(a), static_cast<size_t>(b - a));
        data.selStart = data.selEnd = a;
    } else if (ch >= 0x20 && text.size() - static_cast<size_t>(b - a) < 255) {
        text.replace(static_cast<size_t>(a), static_cast<size_t>(b - a), 1, static_cast<char>(ch));
        data.selStart = data.selEnd = static_cast<int16_t>(a + 1);
    } else {
        return false;
    }
    SetText(*item, text);
    DrawItem(d, static_cast<DialogItemIndex>(p->editField + 1));
    return true;
}

// A click on an item: controls are tracked, an edit item takes the caret where it was
// clicked; answers the item when it is enabled and the click counted.
DialogItemIndex Click(DialogPtr d, Point global) {
    GrafPtr saved;
    GetPort(&saved);
    SetPort(d);
    Point local = global;
    GlobalToLocal(&local);
    DialogItemIndex hit = 0;
    auto& items = Peek(d)->itemData->items;
    for (size_t i = 0; i < items.size() && hit == 0; ++i) {
        DialogItem& item = items[i];
        const Rect area = BaseType(item.type) == editText ? EditFrame(item) : item.box;
        if (item.hidden || !PtInRect(local, &area)) continue;
        const DialogItemIndex no = static_cast<DialogItemIndex>(i + 1);
        if (IsControlItem(item)) {
            ControlHandle c = reinterpret_cast<ControlHandle>(item.handle);
            if (c == nullptr || TestControl(c, local) == kControlNoPart) continue;
            if (TrackControl(c, local, kControlOwnAction) != kControlNoPart && Enabled(item)) hit = no;
            else break;
        } else if (BaseType(item.type) == editText) {
            // The caret goes to the character boundary nearest the click.
            const std::string text = TextOf(item);
            int16_t at = 0;
            while (at < static_cast<int16_t>(text.size()) &&
                   item.box.left + TextWidth(text.data(), 0, static_cast<int16_t>(at + 1)) -
                           CharWidth(static_cast<unsigned char>(text[at])) / 2 <= local.h)
                ++at;
            SelectDialogItemText(d, no, at, at);
            while (WaitMouseUp()) {
            }
            if (Enabled(item)) hit = no;
        } else {
            while (WaitMouseUp()) {
            }
            if (Enabled(item)) hit = no;
        }
        if (hit == 0) break;
    }
    SetPort(saved);
    return hit;
}

// Shows a button as pressed for a moment, as a key that stands for it does.
void Flash(DialogPtr d, DialogItemIndex itemNo) {
    DialogItem* item = ItemOf(d, itemNo);
    if (item == nullptr || !IsControlItem(*item)) return;
    ControlHandle c = reinterpret_cast<ControlHandle>(item->handle);
    HiliteControl(c, inButton);
    uint32_t ticks;
    Delay(8, &ticks);
    HiliteControl(c, kControlNoPart);
}

bool ItemUsable(DialogPtr d, DialogItemIndex itemNo) {
    DialogItem* item = ItemOf(d, itemNo);
    if (item == nullptr || !Enabled(*item)) return false;
    if (IsControlItem(*item)) {
        ControlHandle c = reinterpret_cast<ControlHandle>(item->handle);
        return c != nullptr && (*c)->contrlHilite != kControlInactivePart;
    }
    return true;
}

// The keys a modal dialog answers itself: Return and Enter for the default item, Escape
// and command-period for the cancel item.
bool StandardKey(DialogPtr d, const EventRecord& e, DialogItemIndex* itemHit) {
    if (e.what != keyDown && e.what != autoKey) return false;
    const uint8_t ch = static_cast<uint8_t>(e.message & charCodeMask);
    DialogItemIndex item = 0;
    if (ch == kReturn || ch == kEnter)
        item = Peek(d)->aDefItem;
    else if (ch == kEscape || ((e.modifiers & cmdKey) && ch == '.'))
        item = Peek(d)->cancelItem;
    if (item <= 0 || !ItemUsable(d, item)) return false;
    Flash(d, item);
    *itemHit = item;
    return true;
}

}  // namespace

}  // namespace dialogs

using namespace dialogs;

BehindUpdateProcPtr SetBehindUpdateProc(BehindUpdateProcPtr proc) {
    BehindUpdateProcPtr previous = sBehindUpdate;
    sBehindUpdate = proc;
    return previous;
}

Boolean IsDialogEvent(const EventRecord* theEvent) {
    if (theEvent == nullptr) return false;
    if (theEvent->what == nullEvent) return IsDialog(FrontWindow());
    return DialogOf(*theEvent) != nullptr;
}

Boolean DialogSelect(const EventRecord* theEvent, DialogPtr* theDialog, DialogItemIndex* itemHit) {
    if (theEvent == nullptr) return false;
    DialogPtr d = DialogOf(*theEvent);
    if (theDialog) *theDialog = d;
    if (itemHit) *itemHit = 0;
    if (d == nullptr) return false;
    switch (theEvent->what) {
        case updateEvt: {
            BeginUpdate(d);
            UpdateDialog(d, d->visRgn);
            EndUpdate(d);
            return false;
        }
        case activateEvt: {
            const bool active = (theEvent->modifiers & activeFlag) != 0;
            for (DialogItem& item : Peek(d)->itemData->items)
                if (IsControlItem(item) && item.handle)
                    HiliteControl(reinterpret_cast<ControlHandle>(item.handle), active ? 0 : kControlInactivePart);
            if (Peek(d)->editField >= 0) DrawItem(d, static_cast<DialogItemIndex>(Peek(d)->editField + 1));
            DrawDefaultRing(d);
            return false;
        }
        case mouseDown: {
            const DialogItemIndex hit = Click(d, theEvent->where);
            if (itemHit) *itemHit = hit;
            return hit != 0;
        }
        case keyDown:
        case autoKey: {
            if (theEvent->modifiers & cmdKey) return false;
            if (Peek(d)->editField < 0) return false;
            const uint8_t ch = static_cast<uint8_t>(theEvent->message & charCodeMask);
            if (!Type(d, ch)) return false;
            const DialogItemIndex field = static_cast<DialogItemIndex>(Peek(d)->editField + 1);
            DialogItem* item = ItemOf(d, field);
            if (item == nullptr || (item->type & itemDisable)) return false;
            if (itemHit) *itemHit = field;
            return true;
        }
        default:
            return false;
    }
}

void ModalDialog(ModalFilterUPP modalFilter, DialogItemIndex* itemHit) {
    DialogItemIndex scratch = 0;
    if (itemHit == nullptr) itemHit = &scratch;
    *itemHit = 0;
    DialogPtr d = FrontWindow();
    if (!IsDialog(d)) return;
    HideFloatingWindowsWhile(d);   // until the dialog is hidden or disposed
    // A high-level event stands for an Apple event (a document to open, the quit asked by
    // the frame's close box or a signal): the dialog leaves it queued for the event loop,
    // which carries it out once the dialog is gone, instead of taking it and losing it.
    constexpr EventMask kDialogEvents = everyEvent & ~highLevelEventMask;
    for (;;) {
        EventRecord e;
        // A short wait, so that a dialog waiting for the user leaves the processor alone.
        const Boolean got = WaitNextEvent(kDialogEvents, &e, kModalSleep, nullptr);
        if (!got && !host::Display().Live()) {
            // A script played to its end: the dialog closes as a user pressing Return would.
            *itemHit = Peek(d)->aDefItem > 0 ? Peek(d)->aDefItem : 1;
            return;
        }
        if (modalFilter != nullptr && modalFilter(d, &e, itemHit)) return;
        if (StandardKey(d, e, itemHit)) return;
        if (e.what == mouseDown) {
            WindowPtr w;
            const int16_t part = FindWindow(e.where, &w);
            if (w != d || part != inContent) {
                // Nothing outside the dialog can be reached while it is up.
                if (part != inDrag || w != d) SysBeep(1);
                else {
                    Rect limit = (*GetGrayRgn())->rgnBBox;
                    DragWindow(d, e.where, &limit);
                }
                continue;
            }
        }
        // Another dialog's update is drawn below, as this one's is; other windows are
        // drawn by the program.
        if (e.what == updateEvt && reinterpret_cast<WindowPtr>(e.message) != d &&
            !IsDialog(reinterpret_cast<WindowPtr>(e.message)) && !DrawBehind(&e)) {
            // Nobody draws them now: they are drawn once the dialog is gone; until then
            // their update waits, and the loop does not spin on it.
            EventRecord next;
            if (!GetNextEvent(kDialogEvents & ~updateMask, &next) && !host::Display().Live()) {
                *itemHit = Peek(d)->aDefItem > 0 ? Peek(d)->aDefItem : 1;
                return;
            }
            if (next.what == nullEvent) continue;
            e = next;
            if (modalFilter != nullptr && modalFilter(d, &e, itemHit)) return;
            if (StandardKey(d, e, itemHit)) return;
        }
        DialogPtr which = nullptr;
        if (DialogSelect(&e, &which, itemHit) && which == d) return;
    }
}
