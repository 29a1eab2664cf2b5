// toolbox/colorpicker/ColorPicker.cpp
// The colour dialog's modal loop. One runs at a time (it is modal), so its state lives in
// one file-level pointer that the item procedures and the event filter read.
#include "toolbox/colorpicker/ColorPicker.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "toolbox/dialogs/DialogManager.h"
#include "toolbox/dialogs/DialogPlacement.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/sound/Sound.h"

namespace {

// Full intensity of a 16-bit component. 255 steps of 257 make exactly 65535, so a typed 255
// reaches it.
constexpr uint16_t kFull = 0xFFFF;
// A component shown as 0 to 255 stands for that many 257ths of the full 16 bits.
constexpr int kShownSteps = 257;

// Lives on GetColor's stack for one run of the dialog. given stays fixed for comparison, while
// picked follows the swatches and fields and reaches the caller only on OK.
struct PickerSession {
    DialogPtr dialog = nullptr;
    RGBColor given{};
    RGBColor picked{};
};

// Null while no picker is open. DrawSample reads it unchecked, so it must be set before the dialog
// can draw.
PickerSession* gPicker = nullptr;

Rect ItemBox(DialogPtr d, DialogItemIndex item) {
    DialogItemType type;
    Handle h;
    Rect box;
    GetDialogItem(d, item, &type, &h, &box);
    return box;
}

Handle ItemHandle(DialogPtr d, DialogItemIndex item) {
    DialogItemType type;
    Handle h;
    Rect box;
    GetDialogItem(d, item, &type, &h, &box);
    return h;
}

// Neighbouring swatches share an edge coordinate, so the grid has no gaps. PickerFilter's division
// must match this layout.
Rect SwatchRect(const Rect& palette, int16_t row, int16_t column) {
    const int16_t top = static_cast<int16_t>(palette.top + row * kSwatchHeight);
    const int16_t left = static_cast<int16_t>(palette.left + column * kSwatchWidth);
    return Rect{top, left, static_cast<int16_t>(top + kSwatchHeight), static_cast<int16_t>(left + kSwatchWidth)};
}

void DrawSwatches(DialogPtr d, DialogItemIndex item) {
    const Rect palette = ItemBox(d, item);
    for (int16_t row = 0; row < kSwatchRows; ++row)
        for (int16_t column = 0; column < kSwatchColumns; ++column) {
            const RGBColor c = SwatchColor(row, column);
            const Rect r = SwatchRect(palette, row, column);
            RGBForeColor(&c);
            PaintRect(&r);
        }
    // The last swatch painted is white, the end of the grey row, and the frame would otherwise be
    // drawn in it.
    ForeColor(blackColor);
    // Measured from the grid constants, not the item's own box, then grown by a pixel so that it
    // lies outside the swatches.
    Rect frame{palette.top, palette.left, static_cast<int16_t>(palette.top + kSwatchRows * kSwatchHeight),
               static_cast<int16_t>(palette.left + kSwatchColumns * kSwatchWidth)};
    InsetRect(&frame, -1, -1);
    FrameRect(&frame);
}

// The new colour above the given one, framed.
void DrawSample(DialogPtr d, DialogItemIndex item) {
    const Rect box = ItemBox(d, item);
    Rect top = box, bottom = box;
    // Both halves meet at the middle; with an odd height the lower one gets the extra pixel. For
    // 10 to 31 they meet at 20.
    top.bottom = bottom.top = static_cast<int16_t>((box.top + box.bottom) / 2);
    RGBForeColor(&gPicker->picked);
    PaintRect(&top);
    RGBForeColor(&gPicker->given);
    PaintRect(&bottom);
    ForeColor(blackColor);
    Rect frame = box;
    InsetRect(&frame, -1, -1);
    FrameRect(&frame);
}

// Repaints at once, without waiting for an update. Drawing goes to the current port, so the
// dialog's is set and the old one put back.
void RedrawSample(PickerSession& s) {
    GrafPtr saved;
    GetPort(&saved);
    SetPort(s.dialog);
    DrawSample(s.dialog, kPickerSample);
    SetPort(saved);
}

void ShowComponent(DialogPtr d, DialogItemIndex item, uint16_t value) {
    // Adding half a step rounds to the nearest shown number: 65535 gives 65663 / 257 = 255, so the
    // text never exceeds three digits. The sum is an int and cannot wrap.
    const std::string text = std::to_string((value + kShownSteps / 2) / kShownSteps);
    Str255 p;
    // A Pascal string keeps its length in byte 0 and has no terminator.
    p[0] = static_cast<unsigned char>(text.size());
    std::memcpy(p + 1, text.data(), text.size());
    SetDialogItemText(ItemHandle(d, item), p);
}

void ShowFields(PickerSession& s) {
    ShowComponent(s.dialog, kPickerRed, s.picked.red);
    ShowComponent(s.dialog, kPickerGreen, s.picked.green);
    ShowComponent(s.dialog, kPickerBlue, s.picked.blue);
}

// A field's number, 0 to 255: digits only count, a larger number is 255, none is 0.
uint16_t TypedComponent(DialogPtr d, DialogItemIndex item) {
    Str255 text;
    GetDialogItemText(ItemHandle(d, item), text);
    int value = 0;
    // Clamping at every digit keeps the product small however long the text is: "300" goes 3, 30,
    // 255, and "1a2" gives 12.
    for (int i = 1; i <= text[0]; ++i)
        if (text[i] >= '0' && text[i] <= '9') value = std::min(255, value * 10 + (text[i] - '0'));
    return static_cast<uint16_t>(value * kShownSteps);
}

// A click on a swatch picks its colour.
Boolean PickerFilter(DialogPtr d, EventRecord* e, DialogItemIndex* item) {
    // Returning false leaves the event to ModalDialog's usual handling.
    if (e->what != mouseDown || gPicker == nullptr) return false;
    WindowPtr w = nullptr;
    if (FindWindow(e->where, &w) != inContent || w != d) return false;
    GrafPtr saved;
    GetPort(&saved);
    // GlobalToLocal converts for the current port, so the dialog must be it for the moment.
    SetPort(d);
    Point p = e->where;
    GlobalToLocal(&p);
    SetPort(saved);
    const Rect palette = ItemBox(d, kPickerSwatches);
    const int column = (p.h - palette.left) / kSwatchWidth, row = (p.v - palette.top) / kSwatchHeight;
    // Division truncates towards zero, so a click one pixel left of the palette would also compute
    // as column 0; the comparisons with left and top exclude it.
    if (p.h < palette.left || p.v < palette.top || column >= kSwatchColumns || row >= kSwatchRows) return false;
    gPicker->picked = SwatchColor(static_cast<int16_t>(row), static_cast<int16_t>(column));
    ShowFields(*gPicker);
    RedrawSample(*gPicker);
    *item = kPickerSwatches;
    // Ends this ModalDialog call with the swatches item. GetColor's loop has no case for it and
    // goes on, the colour being already set.
    return true;
}

}  // namespace

RGBColor SwatchColor(int16_t row, int16_t column) {
    if (row == kSwatchRows - 1) {
        // Multiplying before dividing makes the last column exactly full white; column 0 is black.
        const uint16_t grey = static_cast<uint16_t>(kFull * column / (kSwatchColumns - 1));
        return RGBColor{grey, grey, grey};
    }
    // Hues a twelfth of the circle apart: full, pale (half saturated), dark (60 % bright).
    static constexpr uint16_t kSaturation[] = {kFull, kFull / 2, kFull};
    static constexpr uint16_t kValue[] = {kFull, kFull, kFull * 3 / 5};
    // The step is divided first: at a twelfth it is 5461, so column 11 gets 60071 and stops short
    // of the full circle, which would be red again. Both tables have three entries, so another hue
    // row needs one in each.
    const HSVColor hsv{static_cast<uint16_t>(kFull / kSwatchColumns * column), kSaturation[row], kValue[row]};
    RGBColor rgb{};
    HSV2RGB(&hsv, &rgb);
    return rgb;
}

// Runs the dialog until OK or Cancel. outColor is written only on OK, and a dialog that cannot be
// loaded returns false just as Cancel does.
Boolean GetColor(Point where, ConstStr255Param prompt, const RGBColor* inColor, RGBColor* outColor) {
    GrafPtr savedPort;
    GetPort(&savedPort);
    DialogPtr d = GetNewDialog(kColorPickerDialogID, nullptr, reinterpret_cast<WindowPtr>(intptr_t{-1}));
    // Relies on the blue field having the highest item number: fewer items means a control used
    // below is absent.
    if (d == nullptr || CountDITL(d) < kPickerBlue) {
        if (d != nullptr) DisposeDialog(d);
        SysBeep(1);
        return false;
    }
    PickerSession s;
    s.dialog = d;
    s.given = inColor != nullptr ? *inColor : RGBColor{kFull, kFull, kFull};
    s.picked = s.given;
    // Kept so that the pointer returns to its former value, and never to this call's finished
    // stack frame.
    PickerSession* outer = gPicker;
    gPicker = &s;

    ShowDialogAt(d, where);
    SetPort(d);
    SetDialogDefaultItem(d, kPickerOK);
    SetDialogCancelItem(d, kPickerCancel);
    const unsigned char none[1] = {0};
    SetDialogItemText(ItemHandle(d, kPickerPrompt), prompt != nullptr ? prompt : none);
    for (DialogItemIndex item : {kPickerSwatches, kPickerSample}) {
        const Rect box = ItemBox(d, item);
        // A user item carries its draw procedure where other items have a handle. Disabled, it is
        // not reported by ModalDialog itself; PickerFilter answers clicks on the swatches.
        SetDialogItem(d, item, userItem | itemDisable,
                      reinterpret_cast<Handle>(item == kPickerSwatches ? DrawSwatches : DrawSample), &box);
    }
    ShowFields(s);
    // The range covers the whole text, so the first typed digit replaces it.
    SelectDialogItemText(d, kPickerRed, 0, 32767);

    DialogItemIndex item = 0;
    for (;;) {
        ModalDialog(PickerFilter, &item);
        if (item == kPickerOK || item == kPickerCancel) break;
        if (item == kPickerRed || item == kPickerGreen || item == kPickerBlue) {
            // All three fields are read back whichever changed, so a component finer than the
            // shown steps snaps to them: 32767 is shown as 127 and returns as 32639.
            s.picked = RGBColor{TypedComponent(d, kPickerRed), TypedComponent(d, kPickerGreen),
                                TypedComponent(d, kPickerBlue)};
            RedrawSample(s);
        }
    }
    const Boolean confirmed = item == kPickerOK;
    if (confirmed && outColor != nullptr) *outColor = s.picked;
    DisposeDialog(d);
    gPicker = outer;
    // Comes after the disposal, so the current port is not left on the closed dialog.
    SetPort(savedPort);
    return confirmed;
}
