// model/run/CSimStatusDlg.cpp
#include "model/run/CSimStatusDlg.h"

#include "framework/core/AppHooks.h"
#include "framework/core/Failure.h"
#include "model/run/CTimeWindow.h"
#include "model/run/RunWindowApplication.h"
#include "model/blocks/ErrorReporter.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"

// Puts up a small window with one line of text, placed by its creator's choice and kept hidden
// while the program is in the background. ISimStatusDlg has to come first, SetText then fills the
// line, and Dispose takes the window down.
DEFINE_CLASS_INFO(CSimStatusDlg, CObject)

namespace {
constexpr int16_t kTextItem = 1;
constexpr int16_t kCentredRise = 200;
constexpr int16_t kLeftRise = 30;
constexpr int16_t kLeftEdge = 8;
}  // namespace

void CSimStatusDlg::ISimStatusDlg(int16_t where) {
    placement = where;
    dialog = GetNewDialog(kSimStatusDialog, nullptr, reinterpret_cast<WindowPtr>(-1));
    FailNILRes(dialog);
    const Rect desktop = (**GetGrayRgn()).rgnBBox;
    const int16_t width = static_cast<int16_t>(dialog->portRect.right - dialog->portRect.left);
    const int16_t height = static_cast<int16_t>(dialog->portRect.bottom - dialog->portRect.top);
    // With a desktop 640 wide and 480 high and a window of 300 by 60, the left edge is (0 + 640 -
    // 300) / 2 = 170 and the top 480 - 200 - 60 = 220.
    if (placement == 0)
        MoveWindow(dialog, static_cast<int16_t>((desktop.left + desktop.right - width) / 2),
                   static_cast<int16_t>(desktop.bottom - kCentredRise - height), false);
    else
        MoveWindow(dialog, kLeftEdge, static_cast<int16_t>(desktop.bottom - kLeftRise - height), false);
    if (!gInBackground) {
        ShowWindow(dialog);
        SelectWindow(dialog);
    } else {
        HideWindow(dialog);
    }
}

void CSimStatusDlg::Dispose() {
    if (dialog != nullptr) DisposeDialog(dialog);
    dialog = nullptr;
    CObject::Dispose();
}

void CSimStatusDlg::UpdateMenus() {
    TheRunWindowApplication().DisableCmd(kCmdClose);
}

void CSimStatusDlg::SetText(int16_t index) {
    if (dialog == nullptr || CountDITL(dialog) < kTextItem) {
        // The leading byte is the Pascal length, 0x28 for 40 characters, and must change with the
        // text.
        postError(0, reinterpret_cast<const unsigned char*>("\x28Internal error in CSimStatusDlg::SetText"));
        return;
    }
    DialogItemType type;
    Handle h;
    Rect box;
    GetDialogItem(dialog, kTextItem, &type, &h, &box);
    Str255 text;
    GetIndString(text, kRunTexts, index);
    if (h != nullptr) SetDialogItemText(h, text);   // drawn at once
}
