// toolbox/dialogs/DialogEditing.cpp
// Cut, copy, paste and clear in a dialog's active edit item, through the scrap.
#include <algorithm>

#include "toolbox/dialogs/DialogItems.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/scrap/Scrap.h"

namespace {

using namespace dialogs;

// The active edit item and its selection, in order; null when there is none.
DialogItem* ActiveEdit(DialogPtr d, int16_t& from, int16_t& to) {
    // editField counts from 0 with a negative value for none, while ItemOf counts from 1, so index
    // 0 becomes item 1. When null comes back, from and to are left unset.
    if (!IsDialog(d) || Peek(d)->editField < 0) return nullptr;
    DialogItem* item = ItemOf(d, static_cast<DialogItemIndex>(Peek(d)->editField + 1));
    if (item == nullptr) return nullptr;
    const DialogItems& data = *Peek(d)->itemData;
    from = std::min(data.selStart, data.selEnd);
    to = std::max(data.selStart, data.selEnd);
    return item;
}

// Expects from <= to within the text, as ActiveEdit gives them. The caret ends up just after the
// inserted text.
void Replace(DialogPtr d, DialogItem& item, int16_t from, int16_t to, const std::string& with) {
    std::string text = TextOf(item);
    // The result is held to 255 characters: 250 with 10 selected leaves 240, so at most 15 go in.
    // The inner min stops the unsigned subtraction from wrapping when the remaining text is
    // already longer than 255.
    std::string put = with.substr(0, 255 - std::min<size_t>(255, text.size() - static_cast<size_t>(to - from)));
    text.replace(static_cast<size_t>(from), static_cast<size_t>(to - from), put);
    SetText(item, text);
    Peek(d)->itemData->selStart = Peek(d)->itemData->selEnd = static_cast<int16_t>(from + put.size());
    DrawItem(d, static_cast<DialogItemIndex>(Peek(d)->editField + 1));
}

}  // namespace

void DialogCopy(DialogPtr theDialog) {
    int16_t from, to;
    DialogItem* item = ActiveEdit(theDialog, from, to);
    // An empty selection must return before ZeroScrap, or copying nothing would wipe the scrap.
    if (item == nullptr || from == to) return;
    const std::string text = TextOf(*item).substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
    ZeroScrap();
    PutScrap(static_cast<int32_t>(text.size()), 'TEXT', text.data());
}

void DialogCut(DialogPtr theDialog) {
    int16_t from, to;
    DialogItem* item = ActiveEdit(theDialog, from, to);
    if (item == nullptr || from == to) return;
    // The copy has to come first: Replace removes the selected text and collapses the selection
    // that DialogCopy looks up again.
    DialogCopy(theDialog);
    Replace(theDialog, *item, from, to, std::string());
}

void DialogDelete(DialogPtr theDialog) {
    int16_t from, to;
    DialogItem* item = ActiveEdit(theDialog, from, to);
    if (item == nullptr || from == to) return;
    Replace(theDialog, *item, from, to, std::string());
}

void DialogPaste(DialogPtr theDialog) {
    int16_t from, to;
    DialogItem* item = ActiveEdit(theDialog, from, to);
    if (item == nullptr) return;
    // Starts empty because GetScrap resizes the handle to fit the data it copies in.
    Handle h = NewHandle(0);
    if (h == nullptr) return;
    int32_t offset;
    const int32_t length = GetScrap(h, 'TEXT', &offset);
    // A negative length is an error or no text in the scrap; then, as with zero, the selection
    // stays as it was.
    if (length > 0) Replace(theDialog, *item, from, to, std::string(*h, static_cast<size_t>(length)));
    DisposeHandle(h);
}
