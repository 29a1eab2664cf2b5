// shell/FontSizes.cpp
#include "shell/FontSizes.h"

#include "framework/core/ToolboxUtils.h"
#include "framework/menus/CBartender.h"
#include "framework/views/CView.h"
#include "shell/DialogFilter.h"
#include "shell/ErrorAlert.h"
#include "shell/TextSettings.h"
#include "shell/TextToNumber.h"
#include "toolbox/dialogs/DialogManager.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/menus/Menus.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/utilities/NumberStrings.h"

namespace {

bool FontSizesIsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// The modal loop of dialog 504 over `text`: true with the size taken from it on OK.
bool AskForSize(Str255 text, int32_t* size) {
    PositionDialog('DLOG', kOtherSizeDialog);
    DialogPtr dialog = GetNewDialog(kOtherSizeDialog, nullptr, reinterpret_cast<WindowPtr>(-1));
    if (dialog == nullptr) return false;
    DialogItemType type;
    Handle field = nullptr;
    Rect box;
    GetDialogItem(dialog, kOtherSizeField, &type, &field, &box);
    if (field != nullptr) SetDialogItemText(field, text);
    SelectDialogItemText(dialog, kOtherSizeField, 0, 32767);
    // textRgn is shared outside this function and covers the size field while the loop runs. It is
    // disposed of and set to null before the dialog goes, so no stale region is left behind.
    textRgn = NewRgn();
    RectRgn(textRgn, &box);
    bool taken = false;
    for (;;) {
        DialogItemIndex hit = 0;
        ModalDialog(myFilter, &hit);
        if (hit == 2) break;
        if (hit != 1) continue;
        if (field != nullptr) GetDialogItemText(field, text);
        *size = OtherSizeOf(text);
        // Zero means the text was refused: the error is shown and the loop goes on with the dialog
        // still open and the typed text in place.
        if (*size != 0) {
            taken = true;
            break;
        }
        error(kBadFontSizeError, nullptr, false);
    }
    DisposeRgn(textRgn);
    textRgn = nullptr;
    DisposeDialog(dialog);
    CView::ForceNextPrepare();   // the dialog took the port
    return taken;
}

}  // namespace

int32_t OtherSizeOf(ConstStr255Param text) {
    int32_t size = 0;
    // StringToInteger answers true when the text is not a number, hence the return of 0 here. 0
    // can serve as the refusal because the smallest valid size is 3.
    if (StringToInteger(text, &size)) return 0;
    return size >= kSmallestFontSize && size <= kLargestFontSize ? size : 0;
}

Boolean textOtherSize(Boolean ask) {
    int16_t menuID = 0, item = 0;
    MenuHandle menu = nullptr;
    if (gBartender != nullptr) gBartender->FindMenuItem(kOtherSizeCommand, &menuID, &menu, &item);
    const int16_t sizeItem = static_cast<int16_t>(item + 1);
    // When the command was not found, item is still 0 and sizeItem would be 1, an unrelated item;
    // the test of item keeps that one from being renamed.
    const bool hasSizeItem = menu != nullptr && item > 0 && sizeItem <= CountMItems(menu);
    Str255 text;
    int32_t size = gFontSize;
    if (ask) {
        if (hasSizeItem) GetMenuItemText(menu, sizeItem, text);
        else NumToString(gFontSize, text);
        // Cancel leaves here, before the menu, gSizeItem or gFontSize has been touched.
        if (!AskForSize(text, &size)) return false;
    }
    // The text is made anew from the number, so the menu shows the size in plain digits however it
    // was typed. At most 32760, it also fits the 16 bits of gFontSize.
    NumToString(size, text);
    if (hasSizeItem) {
        SetMenuItemText(menu, sizeItem, text);
        gSizeItem = sizeItem;
    }
    gFontSize = static_cast<int16_t>(size);
    return true;
}

void adjustRealFont(int16_t font) {
    MenuHandle menu = gBartender != nullptr ? gBartender->FindMacMenu(kSizeMenuID) : GetMenuHandle(kSizeMenuID);
    if (menu == nullptr) return;
    const int16_t count = CountMItems(menu);
    for (int16_t item = 1; item <= count; ++item) {
        Str255 text;
        GetMenuItemText(menu, item, text);
        // Skips items that do not start with a digit, such as "Other…", and leaves their style
        // alone.
        if (text[0] == 0 || !FontSizesIsDigit(text[1])) continue;
        int32_t size = 0;
        // Item 1 is the one-digit size.
        const int last = item == 1 ? 1 : text[0];
        // Reads leading digits only: "12 point" gives 1, then 12, and stops at the space. As item
        // 1, the same text would give 1.
        for (int i = 1; i <= last && FontSizesIsDigit(text[i]); ++i) size = size * 10 + (text[i] - '0');
        if (size <= 0 || size > 32767) continue;
        SetItemStyle(menu, item, RealFont(font, static_cast<int16_t>(size)) ? outline : normal);
    }
}
