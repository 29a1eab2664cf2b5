// dialogs/datatables/CEditBox.cpp
#include "dialogs/datatables/CEditBox.h"

#include <algorithm>
#include <cstring>

#include "blockcall/NumberFormat.h"
#include "dialogs/datatables/CDataTable.h"
#include "toolbox/memory/Memory.h"

// Edits one table cell as text and hands the result back to the table. SetCell loads the text and
// the value behind it, DoKeyDown picks out the keys that end the edit, and Accept passes the
// outcome to newLabel in text mode or to Adapt for numbers. Losing the keyboard also accepts.
DEFINE_CLASS_INFO(CEditBox, CEditText)

namespace {
// Mac character codes of the keys that end an edit.
constexpr unsigned char kCharEnter = 3, kCharTab = 9, kCharReturn = 13;
constexpr unsigned char kCharLeft = 28, kCharRight = 29, kCharUp = 30, kCharDown = 31;
}  // namespace

void CEditBox::IEditBox(CDataTable* aTable, int16_t aWidth, int16_t aHeight, Boolean isText, int16_t limit) {
    IEditText(aTable, aTable, aWidth, aHeight, 0, 0, sizFIXEDLEFT, sizFIXEDTOP, -1);
    table = aTable;
    textMode = isText;
    charLimit = limit;
    SetFontNumber(applFont);
    SetFontSize(9);
    wantsClicks = true;
    canBeGopher = true;
}

void CEditBox::Dispose() {
    table = nullptr;   // a box being disposed accepts nothing
    CEditText::Dispose();
}

void CEditBox::SetCell(ConstStr255Param text, double value) {
    SetTextString(text);
    SelectAll(false);
    openValue = value;
    changed = false;
}

void CEditBox::Accept(uint8_t how, int16_t key) {
    // The accepting flag stops a nested call: if the table takes the keyboard away while handling
    // the result, BecomeGopher comes back here.
    if (table == nullptr || !table->isEditing || accepting) return;
    struct Guard {
        Boolean& flag;
        explicit Guard(Boolean& f) : flag(f) { flag = true; }
        ~Guard() { flag = false; }
    } guard(accepting);
    Str255 text{};
    const int32_t length = std::min<int32_t>(GetLength(), 255);
    if (Handle h = GetTextHandle(); h != nullptr && *h != nullptr && length > 0) std::memcpy(text + 1, *h, length);
    text[0] = static_cast<unsigned char>(length);
    if (textMode) {
        // The limit counts the length byte, so 32 leaves 31 characters; zero or less sets no
        // limit.
        if (charLimit > 0 && text[0] > charLimit - 1) text[0] = static_cast<unsigned char>(charLimit - 1);
        table->newLabel(text, how, key);
        return;
    }
    // An untouched cell returns its opening value, not its displayed text: 3.14159 shown as 3.14
    // keeps all its digits.
    double value = openValue;
    if (changed) {
        double typed = 0.0;
        value = testNoValueAndConvert(text, &typed, nullptr) ? CellCode(kCellBlank) : typed;
    }
    table->Adapt(value, how, key);
}

void CEditBox::DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) {
    switch (theChar) {
    case kCharReturn: case kCharEnter: Accept(kAcceptMove, 0); return;
    case kCharTab: Accept(kAcceptTab, 0); return;
    // Arrow keys leave the cell in their direction instead of moving the caret.
    case kCharLeft: Accept(kAcceptMove, kKeyLeft); return;
    case kCharRight: Accept(kAcceptMove, kKeyRight); return;
    case kCharDown: Accept(kAcceptMove, kKeyDown); return;
    case kCharUp: Accept(kAcceptMove, kKeyUp); return;
    default: break;
    }
    changed = true;
    CEditText::DoKeyDown(theChar, keyCode, macEvent);
}

Boolean CEditBox::BecomeGopher(Boolean becoming) {
    // Accepting comes before the inherited call, while the box still has the keyboard.
    if (!becoming) Accept(kAcceptQuiet, 0);
    return CEditText::BecomeGopher(becoming);
}
