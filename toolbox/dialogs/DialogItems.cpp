// toolbox/dialogs/DialogItems.cpp
// Making dialogs and their items, and the item calls.
#include "toolbox/dialogs/DialogItems.h"

#include <algorithm>
#include <cstring>

#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/text/PascalStrings.h"

namespace dialogs {

namespace {

// The list that decides what counts as a dialog: NewDialog adds to it, CloseDialog removes from
// it, and IsDialog searches it. As a function static it is built on first use.
std::vector<DialogPtr>& OpenDialogs() {
    static std::vector<DialogPtr> open;
    return open;
}

// Copies the bytes, so p need not be aligned; the caller must already have checked that two bytes
// are there.
int16_t Read16(const unsigned char* p) {
    int16_t v;
    std::memcpy(&v, p, sizeof v);   // 'DITL' and 'DLOG' come in this machine's order
    return v;
}

// The handle's size is the text's length, with no length byte or terminator. Empty text gives a
// handle of size zero, not null.
Handle TextHandle(const std::string& text) {
    Handle h = NewHandle(static_cast<Size>(text.size()));
    if (h != nullptr && !text.empty()) std::memcpy(*h, text.data(), text.size());
    return h;
}

// Makes the item's handle: a control, a text handle, an icon or a picture.
void MakeItem(DialogPtr d, DialogItem& item, const std::string& text) {
    const DialogItemType base = BaseType(item.type);
    if (base >= ctrlItem && base <= ctrlItem + resCtrl) {
        // Control types run from ctrlItem to ctrlItem + resCtrl, and the offset tells the kind:
        // ctrlItem + 1 gives kind 1, which picks checkBoxProc below.
        const int16_t kind = static_cast<int16_t>(base - ctrlItem);
        ControlHandle c = nullptr;
        if (kind == resCtrl) {
            c = GetNewControl(item.resourceID, d);
            if (c != nullptr) {
                MoveControl(c, item.box.left, item.box.top);
                // The resource sets the control's size and the item only its top left corner, so
                // the box is taken back from the control to keep hit testing in step with it.
                item.box = (*c)->contrlRect;
            }
        } else {
            constexpr int16_t kProcs[] = {pushButProc, checkBoxProc, radioButProc};
            Str255 title;
            title[0] = static_cast<unsigned char>(std::min<size_t>(text.size(), 255));
            std::memcpy(title + 1, text.data(), title[0]);
            c = NewControl(d, &item.box, title, false, 0, 0, 1, kProcs[kind], 0);
        }
        if (c != nullptr) (*c)->contrlVis = 255;   // drawn with the dialog
        // Controls share this field with text, icons and pictures, so the item's type must be
        // checked before the handle is cast or freed. It is null if the control could not be made.
        item.handle = reinterpret_cast<Handle>(c);
    } else if (base == statText || base == editText) {
        item.handle = TextHandle(text);
    } else if (base == iconItem) {
        item.handle = GetIcon(item.resourceID);
    } else if (base == picItem) {
        item.handle = reinterpret_cast<Handle>(GetPicture(item.resourceID));
    }
}

// 'DITL': count - 1, then per item: placeholder (0), box (4), type (12), data length
// (13), data (14), padded to even. False when the list runs past its handle.
bool ReadItems(DialogPtr d, Handle ditl) {
    const Size size = GetHandleSize(ditl);
    if (size < 2) return false;
    const unsigned char* base = reinterpret_cast<const unsigned char*>(*ditl);
    // The stored word is one less than the count: 4 means five items, and -1 is a valid empty
    // list. Anything lower is refused.
    const int32_t count = Read16(base) + 1;
    if (count < 0) return false;
    struct Entry { DialogItem item; std::string text; };
    std::vector<Entry> entries;
    Size at = 2;
    for (int32_t i = 0; i < count; ++i) {
        // The fixed 14 bytes are checked before the length byte at 13 is read, and the data that
        // length promises is checked after it.
        if (at + 14 > size) return false;
        const unsigned char* p = base + at;
        const uint8_t length = p[13];
        if (at + 14 + length > size) return false;
        Entry e;
        e.item.box = Rect{Read16(p + 4), Read16(p + 6), Read16(p + 8), Read16(p + 10)};
        e.item.type = p[12];
        const DialogItemType t = BaseType(e.item.type);
        if (t == iconItem || t == picItem || t == ctrlItem + resCtrl) {
            // These items carry a resource ID as their data instead of text; with fewer than two
            // bytes of data, resourceID keeps its initial value.
            if (length >= 2) e.item.resourceID = Read16(p + 14);
        } else if (t != userItem) {
            e.text.assign(reinterpret_cast<const char*>(p + 14), length);
        }
        entries.push_back(std::move(e));
        // An odd length takes one pad byte: 5 bytes of data advance by 14 + 5 + 1 = 20, so entries
        // start at even offsets.
        at += 14 + length + (length & 1);
    }
    // Items are made only once the whole list has been read, so a damaged list makes none.
    for (Entry& e : entries) {
        // MakeItem allocates memory, and base points straight into the list's handle, so the list
        // must not be read through base from here on. List order becomes item number.
        MakeItem(d, e.item, e.text);
        Peek(d)->itemData->items.push_back(e.item);
    }
    return true;
}

}  // namespace

// Only compares the pointer and never reads through it, so it can be asked about null, a plain
// window or a dialog already closed.
bool IsDialog(WindowPtr w) {
    return w != nullptr && std::find(OpenDialogs().begin(), OpenDialogs().end(), w) != OpenDialogs().end();
}

// Item numbers start at 1, so item 3 is items[2]; any number out of range gives null. The pointer
// leads into the vector, and AppendItem may move its contents, so don't keep it across an append.
DialogItem* ItemOf(DialogPtr d, DialogItemIndex itemNo) {
    if (!IsDialog(d)) return nullptr;
    auto& items = Peek(d)->itemData->items;
    if (itemNo < 1 || itemNo > static_cast<DialogItemIndex>(items.size())) return nullptr;
    return &items[itemNo - 1];
}

bool IsTextItem(const DialogItem& item) {
    const DialogItemType t = BaseType(item.type);
    return t == statText || t == editText;
}

std::string TextOf(const DialogItem& item) {
    if (!IsTextItem(item) || item.handle == nullptr || *item.handle == nullptr) return {};
    return std::string(*item.handle, static_cast<size_t>(GetHandleSize(item.handle)));
}

// Changes only the handle's contents: the caller adjusts the selection and redraws. If the handle
// cannot be resized, nothing is copied.
void SetText(DialogItem& item, const std::string& text) {
    if (item.handle == nullptr) return;
    SetHandleSize(item.handle, static_cast<Size>(text.size()));
    if (MemError() == noErr && !text.empty()) std::memcpy(*item.handle, text.data(), text.size());
}

void AppendItem(DialogPtr d, DialogItemType type, const Rect& box, const std::string& text, int16_t resourceID,
                bool substituted) {
    if (!IsDialog(d)) return;
    DialogItem item;
    item.substituted = substituted;
    item.type = type;
    item.box = box;
    item.resourceID = resourceID;
    MakeItem(d, item, text);
    Peek(d)->itemData->items.push_back(item);
    // The first edit item added becomes the active one with all its text selected; later ones
    // leave the keyboard where it is.
    if (BaseType(type) == editText && Peek(d)->editField < 0) {
        Peek(d)->editField = static_cast<int16_t>(Peek(d)->itemData->items.size() - 1);
        Peek(d)->itemData->selStart = 0;
        Peek(d)->itemData->selEnd = static_cast<int16_t>(text.size());
    }
}

}  // namespace dialogs

using namespace dialogs;

void InitDialogs(void*) {}

// Returns null on failure. The caller keeps its item list, since the dialog holds a copy, and
// keeps any storage it passed in.
DialogPtr NewDialog(void* dStorage, const Rect* boundsRect, ConstStr255Param title, Boolean visible, int16_t procID,
                    WindowPtr behind, Boolean goAwayFlag, intptr_t refCon, Handle itmLstHndl) {
    if (boundsRect == nullptr) return nullptr;
    DialogPeek d = static_cast<DialogPeek>(dStorage);
    const bool own = d == nullptr;
    if (own) {
        d = reinterpret_cast<DialogPeek>(NewPtrClear(sizeof(DialogRecord)));
        if (d == nullptr) return nullptr;
    }
    // Made hidden, so that it shows only once its items are there.
    WindowPtr w = NewWindow(d, boundsRect, title, false, procID, behind, goAwayFlag, refCon);
    if (w == nullptr) {
        if (own) DisposePtr(reinterpret_cast<Ptr>(d));
        return nullptr;
    }
    // Remembered so that DisposeDialog frees the record only when it was allocated here.
    d->window.ownStorage = own;
    d->window.windowKind = dialogKind;
    d->itemData = new DialogItems;
    d->editField = -1;
    d->aDefItem = 1;
    d->cancelItem = 0;
    d->textH = nullptr;
    d->items = nullptr;
    // Must come before the items are read: the failure path calls DisposeDialog, which ignores a
    // window that is not in this list and would leave it open.
    OpenDialogs().push_back(w);
    if (itmLstHndl != nullptr && *itmLstHndl != nullptr) {
        d->items = itmLstHndl;
        if (HandToHand(&d->items) != noErr || !ReadItems(w, itmLstHndl)) {
            DisposeDialog(w);
            return nullptr;
        }
    }
    // The first edit item takes the keyboard with its text selected.
    auto& items = d->itemData->items;
    // ReadItems adds items without choosing an active one, so it is done here; without an edit
    // item, editField stays -1.
    for (size_t i = 0; i < items.size(); ++i)
        if (BaseType(items[i].type) == editText) {
            d->editField = static_cast<int16_t>(i);
            d->itemData->selStart = 0;
            d->itemData->selEnd = static_cast<int16_t>(TextOf(items[i]).size());
            break;
        }
    if (visible) ShowWindow(w);
    return w;
}

// Colour dialogs are made just like plain ones.
DialogPtr NewColorDialog(void* dStorage, const Rect* boundsRect, ConstStr255Param title, Boolean visible,
                         int16_t procID, WindowPtr behind, Boolean goAwayFlag, intptr_t refCon, Handle items) {
    return NewDialog(dStorage, boundsRect, title, visible, procID, behind, goAwayFlag, refCon, items);
}

// 'DLOG' in this machine's order: bounds (0), procID (8), visible (10), goAwayFlag (12),
// refCon (14), item list id (18), title (20).
DialogPtr GetNewDialog(int16_t dialogID, void* dStorage, WindowPtr behind) {
    Handle h = GetResource('DLOG', dialogID);
    if (h == nullptr || *h == nullptr) return nullptr;
    const Size size = GetHandleSize(h);
    // 20 bytes of fixed fields and the title's length byte are the least that can be read.
    if (size < 21) return nullptr;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(*h);
    const Rect bounds{Read16(p), Read16(p + 2), Read16(p + 4), Read16(p + 6)};
    const int16_t procID = Read16(p + 8), visible = Read16(p + 10), goAway = Read16(p + 12);
    int32_t refCon;
    std::memcpy(&refCon, p + 14, 4);
    const int16_t itemsID = Read16(p + 18);
    Str255 title{};
    // The title is cut to what the resource holds: a length byte of 10 in a 26-byte resource gives
    // 26 - 21 = 5 characters.
    title[0] = static_cast<unsigned char>(std::min<Size>(p[20], size - 21));
    std::memcpy(title + 1, p + 21, title[0]);
    // The item list is fetched before any window is made, so a missing one fails with nothing to
    // undo.
    Handle ditl = GetResource('DITL', itemsID);
    if (ditl == nullptr || *ditl == nullptr) return nullptr;
    return NewDialog(dStorage, &bounds, title, visible != 0, procID, behind, goAway != 0, refCon, ditl);
}

// Releases what the dialog owns but not the record itself, which is left to DisposeDialog or to
// whoever supplied the storage. A second call does nothing, as the dialog is no longer in the
// list.
void CloseDialog(DialogPtr theDialog) {
    if (!IsDialog(theDialog)) return;
    DialogPeek d = Peek(theDialog);
    for (DialogItem& item : d->itemData->items)
        if (IsTextItem(item) && item.handle) DisposeHandle(item.handle);
    // Controls go with the window; icons and pictures are resources and stay loaded.
    delete d->itemData;
    d->itemData = nullptr;
    if (d->items) DisposeHandle(d->items);
    d->items = nullptr;
    // Taken off the list before CloseWindow, so that IsDialog already answers false while the
    // window closes and nobody follows the null itemData.
    std::erase(OpenDialogs(), theDialog);
    CloseWindow(theDialog);
}

void DisposeDialog(DialogPtr theDialog) {
    if (!IsDialog(theDialog)) return;
    const bool own = Peek(theDialog)->window.ownStorage;
    CloseDialog(theDialog);
    if (own) DisposePtr(reinterpret_cast<Ptr>(theDialog));
}

// For a bad item number the type is 0 and the handle null, but box is left untouched. The handle
// is the item's own, not a copy.
void GetDialogItem(DialogPtr theDialog, DialogItemIndex itemNo, DialogItemType* itemType, Handle* item, Rect* box) {
    DialogItem* it = ItemOf(theDialog, itemNo);
    if (itemType) *itemType = it ? it->type : 0;
    if (item) *item = it ? it->handle : nullptr;
    if (box && it) *box = it->box;
}

// The previous handle is neither freed nor kept, and nothing is redrawn. A handle given to a text
// item becomes the dialog's, as CloseDialog disposes of it.
void SetDialogItem(DialogPtr theDialog, DialogItemIndex itemNo, DialogItemType itemType, Handle item, const Rect* box) {
    DialogItem* it = ItemOf(theDialog, itemNo);
    if (it == nullptr) return;
    it->type = itemType;
    it->handle = item;
    if (box) it->box = *box;
}

void GetDialogItemText(Handle item, Str255 text) {
    if (text == nullptr) return;
    text[0] = 0;
    if (item == nullptr || *item == nullptr) return;
    // A Pascal string holds 255 characters at most, so a 300-character text gives its first 255.
    const Size n = std::min<Size>(GetHandleSize(item), 255);
    text[0] = static_cast<unsigned char>(n);
    std::memcpy(text + 1, *item, static_cast<size_t>(n));
}

void SetDialogItemText(Handle item, ConstStr255Param text) {
    if (item == nullptr) return;
    const std::string s = FromPascal(text);
    // The caller passes only a handle, so every open dialog is searched for the item that holds
    // it; the first match is changed and redrawn.
    for (DialogPtr d : OpenDialogs()) {
        auto& items = Peek(d)->itemData->items;
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i].handle != item || !IsTextItem(items[i])) continue;
            SetText(items[i], s);
            // The old selection may lie past the end of the new text, so in the active item the
            // caret goes to the end.
            if (Peek(d)->editField == static_cast<int16_t>(i))
                Peek(d)->itemData->selStart = Peek(d)->itemData->selEnd = static_cast<int16_t>(s.size());
            DrawItem(d, static_cast<DialogItemIndex>(i + 1));
            return;
        }
    }
    // A handle no dialog holds is simply filled.
    SetHandleSize(item, static_cast<Size>(s.size()));
    if (MemError() == noErr && !s.empty()) std::memcpy(*item, s.data(), s.size());
}

void SelectDialogItemText(DialogPtr theDialog, DialogItemIndex itemNo, int16_t strtSel, int16_t endSel) {
    DialogItem* it = ItemOf(theDialog, itemNo);
    if (it == nullptr || BaseType(it->type) != editText) return;
    DialogPeek d = Peek(theDialog);
    const int16_t old = d->editField;
    const int16_t length = static_cast<int16_t>(TextOf(*it).size());
    d->editField = static_cast<int16_t>(itemNo - 1);
    // Ends are clamped to the text: 0 to 32767 on 12 characters selects 0 to 12. A reversed pair
    // collapses at its start, so 8 and 3 give a caret at 8.
    d->itemData->selStart = std::clamp<int16_t>(strtSel, 0, length);
    d->itemData->selEnd = std::clamp<int16_t>(endSel, d->itemData->selStart, length);
    // The item that lost the keyboard is redrawn only after editField has moved, so that it is
    // drawn as inactive.
    if (old >= 0 && old != d->editField) DrawItem(theDialog, static_cast<DialogItemIndex>(old + 1));
    DrawItem(theDialog, itemNo);
}

void HideDialogItem(DialogPtr theDialog, DialogItemIndex itemNo) {
    DialogItem* it = ItemOf(theDialog, itemNo);
    if (it == nullptr || it->hidden) return;
    it->hidden = true;
    if (BaseType(it->type) >= ctrlItem && BaseType(it->type) <= ctrlItem + resCtrl)
        HideControl(reinterpret_cast<ControlHandle>(it->handle));
    GrafPtr saved;
    GetPort(&saved);
    // EraseRect and InvalRect work on the current port, so the dialog must be set first and the
    // caller's port put back afterwards.
    SetPort(theDialog);
    // An edit item is cleared by its EditFrame, the same area Click tests, and other items by
    // their box.
    Rect r = BaseType(it->type) == editText ? EditFrame(*it) : it->box;
    EraseRect(&r);
    InvalRect(&r);
    SetPort(saved);
}

void ShowDialogItem(DialogPtr theDialog, DialogItemIndex itemNo) {
    DialogItem* it = ItemOf(theDialog, itemNo);
    if (it == nullptr || !it->hidden) return;
    it->hidden = false;
    if (BaseType(it->type) >= ctrlItem && BaseType(it->type) <= ctrlItem + resCtrl)
        ShowControl(reinterpret_cast<ControlHandle>(it->handle));
    DrawItem(theDialog, itemNo);
}

DialogItemIndex CountDITL(DialogPtr theDialog) {
    return IsDialog(theDialog) ? static_cast<DialogItemIndex>(Peek(theDialog)->itemData->items.size()) : 0;
}

// Answers a zero-based index, one less than the number ItemOf takes, or -1 for none. The point is
// in the dialog's local coordinates, and where items overlap the earliest wins.
DialogItemIndex FindDialogItem(DialogPtr theDialog, Point thePt) {
    if (!IsDialog(theDialog)) return -1;
    const auto& items = Peek(theDialog)->itemData->items;
    for (size_t i = 0; i < items.size(); ++i)
        if (!items[i].hidden && PtInRect(thePt, &items[i].box)) return static_cast<DialogItemIndex>(i);
    return -1;
}

OSErr SetDialogDefaultItem(DialogPtr theDialog, DialogItemIndex newItem) {
    if (!IsDialog(theDialog)) return paramErr;
    Peek(theDialog)->aDefItem = newItem;
    // Zero or less turns the outline off. The number is not checked against the list here;
    // StandardKey tests that the item is usable before answering with it.
    Peek(theDialog)->outlineDefault = newItem > 0;
    DrawDefaultRing(theDialog);
    return noErr;
}

OSErr SetDialogCancelItem(DialogPtr theDialog, DialogItemIndex newItem) {
    if (!IsDialog(theDialog)) return paramErr;
    // Zero means no cancel item, and StandardKey then passes Escape and command-period on.
    Peek(theDialog)->cancelItem = newItem;
    return noErr;
}

DialogItemIndex GetDialogDefaultItem(DialogPtr theDialog) { return IsDialog(theDialog) ? Peek(theDialog)->aDefItem : 0; }

DialogItemIndex GetDialogKeyboardFocusItem(DialogPtr theDialog) {
    // Turns the zero-based field into an item number: 2 becomes 3. With no active edit item the
    // answer is -1, not 0.
    return IsDialog(theDialog) && Peek(theDialog)->editField >= 0 ? static_cast<DialogItemIndex>(Peek(theDialog)->editField + 1) : -1;
}
