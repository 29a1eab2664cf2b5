// toolbox/dialogs/DialogItems.h
#pragma once
// A dialog's items as the Dialog Manager keeps them, shared by its files.
#include <string>
#include <vector>

#include "toolbox/dialogs/DialogManager.h"

namespace dialogs {

struct DialogItem {
    DialogItemType type = userItem;   // with itemDisable for disabled items
    Rect box{};
    Handle handle = nullptr;
    bool hidden = false;
    int16_t resourceID = 0;
    bool substituted = false;         // the text has its ^0..^3 in place already
};

struct DialogItems {
    std::vector<DialogItem> items;
    int16_t selStart = 0;             // the selection in the active edit item
    int16_t selEnd = 0;
};

inline DialogPeek Peek(DialogPtr d) { return reinterpret_cast<DialogPeek>(d); }
bool IsDialog(WindowPtr w);
// The item (from 1), or null.
DialogItem* ItemOf(DialogPtr d, DialogItemIndex itemNo);
inline DialogItemType BaseType(DialogItemType t) { return static_cast<DialogItemType>(t & ~itemDisable); }
bool IsTextItem(const DialogItem& item);
std::string TextOf(const DialogItem& item);
void SetText(DialogItem& item, const std::string& text);

// Drawing, in the dialog's port.
void DrawItem(DialogPtr d, DialogItemIndex itemNo);
void DrawDefaultRing(DialogPtr d);
// The edit item's frame area that is erased and drawn again.
Rect EditFrame(const DialogItem& item);

// Adds an item made in memory (the alert presenter builds its dialogs this way).
void AppendItem(DialogPtr d, DialogItemType type, const Rect& box, const std::string& text, int16_t resourceID,
                bool substituted);

}  // namespace dialogs
