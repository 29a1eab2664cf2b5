// toolbox/dialogs/DialogDraw.cpp
// Drawing a dialog's items in its port.
#include <algorithm>
#include <cstring>
#include <vector>

#include "toolbox/dialogs/DialogItems.h"
#include "toolbox/dialogs/ParamTexts.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace dialogs {

namespace {

constexpr RGBColor kBlack{0, 0, 0};
constexpr RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};
constexpr RGBColor kGray{0x8888, 0x8888, 0x8888};
constexpr RGBColor kSelection{0xAAAA, 0xCCCC, 0xFFFF};
constexpr int16_t kLineHeight = 16;

// Makes the dialog's port current for one scope with known pen, font and colours, so no drawing
// routine depends on what the last one left. Only the choice of port is undone at the end; the
// settings stay in the dialog's port. Scopes may nest, as when DrawItem calls DrawDefaultRing.
class InDialog {
public:
    explicit InDialog(DialogPtr d) {
        GetPort(&saved_);
        SetPort(d);
        PenNormal();
        TextFont(systemFont);
        TextSize(12);
        TextFace(normal);
        RGBForeColor(&kBlack);
        RGBBackColor(&kWhite);
    }
    ~InDialog() { SetPort(saved_); }

private:
    GrafPtr saved_ = nullptr;
};

int16_t Width(const std::string& s, size_t from, size_t count) {
    return TextWidth(s.data(), static_cast<int16_t>(from), static_cast<int16_t>(count));
}

// Breaks text into lines that fit the width, at spaces where it can; returns the start of
// each line. A carriage return always ends a line.
std::vector<std::pair<size_t, size_t>> Lines(const std::string& s, int16_t width) {
    std::vector<std::pair<size_t, size_t>> lines;
    size_t start = 0;
    // An empty string still passes this test once and yields the single line (0, 0).
    while (start <= s.size()) {
        size_t end = start;
        size_t lastBreak = std::string::npos;
        while (end < s.size() && s[end] != '\r') {
            // The end > start test keeps at least one character on each line, so a box narrower
            // than one character cannot stall the loop.
            if (Width(s, start, end - start + 1) > width && end > start) break;
            if (s[end] == ' ') lastBreak = end;
            ++end;
        }
        // On overflow the line is cut after its last space, which stays on the upper line; a word
        // with no space before it is cut where it overflows. At 10 pixels a character and width
        // 50, "ab cdef" overflows at index 5 and gives (0, 3) and (3, 7).
        if (end < s.size() && s[end] != '\r' && lastBreak != std::string::npos && lastBreak > start) end = lastBreak + 1;
        lines.emplace_back(start, end);
        if (end >= s.size()) break;
        start = s[end] == '\r' ? end + 1 : end;
        // A carriage return at the very end of the text adds no empty line.
        if (start == s.size()) break;
    }
    return lines;
}

void DrawText(const std::string& s, const Rect& box, const RGBColor& ink) {
    RgnHandle saved = NewRgn();
    GetClip(saved);
    RgnHandle clip = NewRgn();
    RectRgn(clip, &box);
    // Intersecting with the clip already set keeps the text inside both the box and the area the
    // port allowed; lines below the box are cut off.
    SectRgn(clip, saved, clip);
    SetClip(clip);
    RGBForeColor(&ink);
    int16_t v = static_cast<int16_t>(box.top + 12);
    for (const auto& [from, to] : Lines(s, static_cast<int16_t>(box.right - box.left))) {
        MoveTo(box.left, v);
        ::DrawText(s.data(), static_cast<int16_t>(from), static_cast<int16_t>(to - from));
        v = static_cast<int16_t>(v + kLineHeight);
    }
    SetClip(saved);
    DisposeRgn(clip);
    DisposeRgn(saved);
}

void DrawEdit(DialogPtr d, DialogItemIndex itemNo, const DialogItem& item) {
    const Rect frame = EditFrame(item);
    // Painting the whole frame white first removes the previous text, caret and selection.
    RGBForeColor(&kWhite);
    PaintRect(&frame);
    RGBForeColor(&kBlack);
    FrameRect(&frame);
    const std::string text = TextOf(item);
    const DialogPeek p = Peek(d);
    // editField counts from 0 and item numbers from 1. The caret or selection shows only while the
    // dialog's window is highlighted.
    const bool focused = p->editField == itemNo - 1 && p->window.hilited;
    if (focused) {
        const int16_t a = p->itemData->selStart, b = p->itemData->selEnd;
        const int16_t left = static_cast<int16_t>(item.box.left + Width(text, 0, a));
        if (a == b) {
            RGBForeColor(&kBlack);
            MoveTo(left, static_cast<int16_t>(item.box.top + 1));
            LineTo(left, static_cast<int16_t>(item.box.top + 13));
        } else {
            Rect sel{item.box.top, left, static_cast<int16_t>(item.box.top + kLineHeight),
                     static_cast<int16_t>(left + Width(text, a, b - a))};
            // The selection is painted before the text, which would otherwise be covered.
            RGBForeColor(&kSelection);
            PaintRect(&sel);
        }
    }
    // One line, as the dialog's edit fields are single lines.
    Rect line = item.box;
    DrawText(text, line, kBlack);
}

}  // namespace

// The item's box holds the text itself; the border lies 3 pixels outside it. Drawing and update
// tests both use this rectangle.
Rect EditFrame(const DialogItem& item) {
    Rect r = item.box;
    InsetRect(&r, -3, -3);
    return r;
}

void DrawItem(DialogPtr d, DialogItemIndex itemNo) {
    DialogItem* item = ItemOf(d, itemNo);
    if (item == nullptr || item->hidden || !Peek(d)->window.visible) return;
    InDialog in(d);
    const DialogItemType t = BaseType(item->type);
    if (t >= ctrlItem && t <= ctrlItem + resCtrl) {
        Draw1Control(reinterpret_cast<ControlHandle>(item->handle));
    } else if (t == statText) {
        RGBForeColor(&kWhite);
        PaintRect(&item->box);
        // Text already marked substituted is drawn as it stands, so a "^0" that came in with a
        // parameter is not replaced a second time.
        DrawText(item->substituted ? TextOf(*item) : SubstituteParamText(TextOf(*item)), item->box, kBlack);
    } else if (t == editText) {
        DrawEdit(d, itemNo, *item);
    } else if (t == iconItem) {
        if (item->handle) PlotIcon(&item->box, item->handle);
    } else if (t == picItem) {
        if (item->handle) DrawPicture(reinterpret_cast<PicHandle>(item->handle), &item->box);
    } else if (t == userItem) {
        // For a user item the handle field holds its drawing procedure, called with the dialog's
        // port current.
        if (item->handle) reinterpret_cast<UserItemUPP>(item->handle)(d, itemNo);
    }
    if (Peek(d)->outlineDefault && itemNo == Peek(d)->aDefItem) DrawDefaultRing(d);
}

// The thick rounded ring around the default button.
void DrawDefaultRing(DialogPtr d) {
    DialogItem* item = ItemOf(d, Peek(d)->aDefItem);
    // The checks are repeated here because the ring can also be drawn without going through
    // DrawItem.
    if (item == nullptr || item->hidden || BaseType(item->type) != ctrlItem + btnCtrl || !Peek(d)->window.visible) return;
    InDialog in(d);
    Rect ring = item->box;
    InsetRect(&ring, -4, -4);
    // The pen draws inward from the enlarged rectangle, leaving a 1-pixel gap: for a button whose
    // top is 10, the ring fills rows 6 to 8 and row 9 stays clear.
    PenSize(3, 3);
    const ControlHandle c = reinterpret_cast<ControlHandle>(item->handle);
    RGBForeColor(c && (*c)->contrlHilite == kControlInactivePart ? &kGray : &kBlack);
    FrameRoundRect(&ring, 16, 16);
    PenNormal();
}

}  // namespace dialogs

using namespace dialogs;

void DrawDialog(DialogPtr theDialog) {
    if (!IsDialog(theDialog)) return;
    const DialogItemIndex n = CountDITL(theDialog);
    for (DialogItemIndex i = 1; i <= n; ++i) DrawItem(theDialog, i);
}

void UpdateDialog(DialogPtr theDialog, RgnHandle updateRgn) {
    if (!IsDialog(theDialog) || updateRgn == nullptr) return;
    const DialogItemIndex n = CountDITL(theDialog);
    for (DialogItemIndex i = 1; i <= n; ++i) {
        DialogItem* item = ItemOf(theDialog, i);
        Rect r = BaseType(item->type) == editText ? EditFrame(*item) : item->box;
        // The margin of 4 matches the default ring's reach, so an update touching only the ring
        // still redraws the button and its ring.
        InsetRect(&r, -4, -4);
        if (RectInRgn(&r, updateRgn)) DrawItem(theDialog, i);
    }
}
