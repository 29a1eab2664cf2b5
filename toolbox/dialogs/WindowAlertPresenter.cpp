// toolbox/dialogs/WindowAlertPresenter.cpp
#include "toolbox/dialogs/WindowAlertPresenter.h"

#include "toolbox/dialogs/DialogItems.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/sound/Sound.h"

namespace dialogs {

namespace {

// Where the alert's symbol stands, and the symbol for each kind: a stop sign, a note's
// speech bubble, a caution triangle.
constexpr Rect kIconBox{10, 20, 42, 52};

// Runs as a user item's procedure, so it reads the alert's kind from the window's refCon, where
// Present put it, and draws at the fixed kIconBox instead of asking for the item's box.
void DrawSymbol(DialogPtr d, DialogItemIndex) {
    const AlertKind kind = static_cast<AlertKind>(GetWRefCon(d));
    const Rect r = kIconBox;
    const RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
    const RGBColor red{0xDDDD, 0, 0}, yellow{0xFFFF, 0xDDDD, 0};
    PenNormal();
    // While the polygon is open, lines are collected and not drawn. A note adds none, so its shape
    // is only closed and killed.
    PolyHandle shape = OpenPoly();
    if (kind == AlertKind::kStop) {
        // Cutting 9 off each corner of the 32 by 32 box leaves straight sides of 32 - 18 = 14.
        const int16_t c = 9;
        MoveTo(static_cast<int16_t>(r.left + c), r.top);
        LineTo(static_cast<int16_t>(r.right - c), r.top);
        LineTo(r.right, static_cast<int16_t>(r.top + c));
        LineTo(r.right, static_cast<int16_t>(r.bottom - c));
        LineTo(static_cast<int16_t>(r.right - c), r.bottom);
        LineTo(static_cast<int16_t>(r.left + c), r.bottom);
        LineTo(r.left, static_cast<int16_t>(r.bottom - c));
        LineTo(r.left, static_cast<int16_t>(r.top + c));
        LineTo(static_cast<int16_t>(r.left + c), r.top);
    } else if (kind == AlertKind::kCaution) {
        MoveTo(static_cast<int16_t>((r.left + r.right) / 2), r.top);
        LineTo(r.right, r.bottom);
        LineTo(r.left, r.bottom);
        LineTo(static_cast<int16_t>((r.left + r.right) / 2), r.top);
    }
    ClosePoly();
    if (kind == AlertKind::kNote) {
        Rect bubble{r.top, r.left, static_cast<int16_t>(r.bottom - 6), r.right};
        RGBForeColor(&white);
        PaintOval(&bubble);
        RGBForeColor(&black);
        FrameOval(&bubble);
    } else {
        RGBForeColor(kind == AlertKind::kStop ? &red : &yellow);
        PaintPoly(shape);
        RGBForeColor(&black);
        FramePoly(shape);
    }
    KillPoly(shape);
    // The mark inside: a bar, an exclamation mark or an i.
    RGBForeColor(kind == AlertKind::kStop ? &white : &black);
    const int16_t mid = static_cast<int16_t>((r.left + r.right) / 2);
    if (kind == AlertKind::kStop) {
        // The bar is 20 wide and 6 high, with 13 rows above and below it.
        Rect bar{static_cast<int16_t>(r.top + 13), static_cast<int16_t>(r.left + 6), static_cast<int16_t>(r.top + 19),
                 static_cast<int16_t>(r.right - 6)};
        PaintRect(&bar);
    } else {
        // A note's i has its dot (rows 6 to 9) above the stem (11 to 22); a caution's exclamation
        // mark has its stem (10 to 22) above the dot (24 to 27).
        Rect stem{static_cast<int16_t>(r.top + (kind == AlertKind::kNote ? 11 : 10)), static_cast<int16_t>(mid - 1),
                  static_cast<int16_t>(r.top + 22), static_cast<int16_t>(mid + 2)};
        Rect dot{static_cast<int16_t>(kind == AlertKind::kNote ? r.top + 6 : r.top + 24), static_cast<int16_t>(mid - 1),
                 static_cast<int16_t>(kind == AlertKind::kNote ? r.top + 9 : r.top + 27), static_cast<int16_t>(mid + 2)};
        PaintRect(&stem);
        PaintRect(&dot);
    }
    RGBForeColor(&black);
}

}  // namespace

int16_t WindowAlertPresenter::Present(const AlertRequest& alert) {
    for (int16_t i = 0; i < alert.sounds; ++i) SysBeep(30);
    const unsigned char noTitle[] = {0};
    // Made invisible and without an item list, so that the items can be added before anything
    // shows. The kind travels as the refCon for DrawSymbol.
    DialogPtr d = NewDialog(nullptr, &alert.bounds, noTitle, false, dBoxProc,
                            reinterpret_cast<WindowPtr>(intptr_t{-1}), false, static_cast<intptr_t>(alert.kind), nullptr);
    // With no dialog to ask, the alert answers as if its default button had been pressed.
    if (d == nullptr) return alert.defaultItem;
    int16_t cancel = 0;
    for (size_t i = 0; i < alert.items.size(); ++i) {
        const AlertItem& item = alert.items[i];
        const DialogItemType type = static_cast<DialogItemType>(item.type | (item.enabled ? 0 : itemDisable));
        // The text already has its parameters in place; true keeps it from being substituted
        // again.
        AppendItem(d, type, item.bounds, item.text, item.resourceID, true);
        // Items count from 1, hence i + 1. The match is exact, the last such button wins, and 0
        // means there is none.
        if (item.type == ctrlItem + btnCtrl && item.text == "Cancel") cancel = static_cast<int16_t>(i + 1);
    }
    if (alert.kind == AlertKind::kStop || alert.kind == AlertKind::kNote || alert.kind == AlertKind::kCaution) {
        // The symbol follows the alert's own items, so their numbers stay as the caller knows them.
        AppendItem(d, static_cast<DialogItemType>(userItem | itemDisable), kIconBox, std::string(), 0, true);
        Handle proc = reinterpret_cast<Handle>(DrawSymbol);
        Rect box = kIconBox;
        // The symbol was appended last, so the item count is also its number.
        SetDialogItem(d, CountDITL(d), static_cast<DialogItemType>(userItem | itemDisable), proc, &box);
    }
    SetDialogDefaultItem(d, alert.defaultItem);
    SetDialogCancelItem(d, cancel);
    ShowWindow(d);
    SelectWindow(d);
    DrawDialog(d);
    DialogItemIndex hit = 0;
    ModalDialog(nullptr, &hit);
    DisposeDialog(d);
    return hit;
}

}  // namespace dialogs
