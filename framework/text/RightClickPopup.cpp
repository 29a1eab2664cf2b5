// framework/text/RightClickPopup.cpp
#include "framework/text/RightClickPopup.h"

#include <cstring>

#include "toolbox/events/Events.h"
#include "toolbox/menus/Menus.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace {

constexpr int16_t kPopupMenuID = 16;
constexpr int16_t kMouseOffset = 3;
const unsigned char kEmpty[1] = {0};
const unsigned char kPlaceholder[2] = {1, 'x'};

const unsigned char* At(const unsigned char* const strings[kLabelStrings], int i) {
    // Null entries read as empty strings, so callers may fill just the first few.
    return strings[i] != nullptr ? strings[i] : kEmpty;
}

// The menu of the strings' labels shown at the mouse; `literal` sets each label's text
// after appending a placeholder, so that its metacharacters show as characters.
int32_t ShowLabels(const unsigned char* const strings[kLabelStrings], int32_t current, bool literal) {
    MenuHandle menu = NewMenu(kPopupMenuID, kEmpty);
    if (menu == nullptr) return current;
    Str255 label;
    int16_t items = 0;
    // The parser answers nonzero past the last label, which ends the menu.
    for (int32_t n = 1; flyingParseLabels(n, label, strings) == 0; ++n) {
        if (literal) {
            MacAppendMenu(menu, kPlaceholder);
            SetMenuItemText(menu, ++items, label);
        } else {
            MacAppendMenu(menu, label);
            ++items;
        }
    }
    // PopUpMenuSelect needs the menu in the menu list; hierMenu puts it there without a title in
    // the menu bar. It is taken out again before it is disposed of.
    InsertMenu(menu, hierMenu);
    Point mouse;
    GetMouse(&mouse);
    // GetMouse answers in the port's coordinates, while the popup wants global ones, top before
    // left.
    LocalToGlobal(&mouse);
    const int32_t chosen = PopUpMenuSelect(menu, static_cast<int16_t>(mouse.v - kMouseOffset),
                                           static_cast<int16_t>(mouse.h - kMouseOffset), static_cast<int16_t>(current));
    DeleteMenu(kPopupMenuID);
    DisposeMenu(menu);
    // The low word is the item and the high word the menu ID: 16 * 65536 + 2 means item 2. It is 0
    // when nothing was chosen.
    const int32_t item = chosen & 0xFFFF;
    return item != 0 ? item : current;
}

}  // namespace

uint8_t flyingParseLabels(int32_t n, Str255 label, const unsigned char* const strings[kLabelStrings]) {
    label[0] = 0;
    int s = 0;
    int p = 0;   // the position in string s, from 0; its length is its end
    for (int32_t k = 1; k < n; ++k) {
        const unsigned char* str = At(strings, s);
        const int length = str[0];
        int semi = -1;
        // The search starts after p, because p may rest on the semicolon that opens the current
        // label.
        for (int i = p + 1; i < length; ++i)
            if (str[1 + i] == ';') {
                semi = i;
                break;
            }
        // A semicolon in last place opens no further label, so "A;" holds one label.
        if (semi < 0 || semi == length - 1) {
            // The label ended with its string: the next one starts in the next string.
            do ++s; while (s < kLabelStrings && At(strings, s)[0] == 0);
            if (s >= kLabelStrings) return 1;
            p = 0;
        } else {
            p = semi;
        }
    }
    const unsigned char* str = At(strings, s);
    const int length = str[0];
    if (p > length) return 1;
    label[0] = 1;
    label[1] = ' ';   // an empty label shows as a space
    if (p == length) return 0;
    // In "A;B" label 2 has p at 1, on the semicolon, so its text starts at 2. In "A;;B" the second
    // label has no text and keeps the space.
    const int first = str[1 + p] == ';' ? p + 1 : p;
    int end = p + 1;
    while (end < length && str[1 + end] != ';') ++end;
    if (end > first) {
        label[0] = static_cast<unsigned char>(end - first);
        std::memcpy(label + 1, str + 1 + first, static_cast<size_t>(end - first));
    }
    return 0;
}

int32_t rightClickPopup(ConstStr255Param s0, ConstStr255Param s1, int32_t current) {
    const unsigned char* strings[kLabelStrings] = {s0, s1};
    return ShowLabels(strings, current, false);
}

int32_t LiteralLabelsPopup(const unsigned char* const strings[kLabelStrings], int32_t current) {
    return ShowLabels(strings, current, true);
}

int16_t RightClickPopup(ConstStr255Param labels) {
    // For an empty first string flyingParseLabels gives a space as label 1, so without this test
    // an empty text would still show a menu.
    if (labels[0] == 0) return 0;
    return static_cast<int16_t>(rightClickPopup(labels, kEmpty, 0));
}
