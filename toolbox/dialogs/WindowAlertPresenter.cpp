// toolbox/dialogs/WindowAlertPresenter.cpp
#include "toolbox/dialogs/WindowAlertPresenter.h"

#include "toolbox/dialogs/DialogItems.h"
#include "toolbox/sound/Sound.h"

namespace dialogs {

int16_t WindowAlertPresenter::Present(const AlertRequest& alert) {
    for (int16_t i = 0; i < alert.sounds; ++i) SysBeep(30);
    const unsigned char noTitle[] = {0};
    DialogPtr d = NewDialog(nullptr, &alert.bounds, noTitle, false, dBoxProc,
                            reinterpret_cast<WindowPtr>(intptr_t{-1}), false, 0, nullptr);
    if (d == nullptr) return alert.defaultItem;
    int16_t cancel = 0;
    for (size_t i = 0; i < alert.items.size(); ++i) {
        const AlertItem& item = alert.items[i];
        const DialogItemType type = static_cast<DialogItemType>(item.type | (item.enabled ? 0 : itemDisable));
        AppendItem(d, type, item.bounds, item.text, item.resourceID, true);
        if (item.type == ctrlItem + btnCtrl && item.text == "Cancel") cancel = static_cast<int16_t>(i + 1);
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
