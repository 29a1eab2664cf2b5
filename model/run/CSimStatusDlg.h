// model/run/CSimStatusDlg.h
#pragma once
// The small status window (dialog 130) that shows one line while a library file is being
// updated.
#include "framework/core/CObject.h"
#include "toolbox/dialogs/DialogManager.h"

constexpr int16_t kSimStatusDialog = 130;
constexpr int16_t kCmdClose = 4;

class CSimStatusDlg : public CObject {
    DECLARE_CLASS_INFO(CSimStatusDlg)
public:
    // `placement` 0: centred, its bottom 200 pixels above the desktop's bottom; otherwise
    // at the left, its bottom 30 pixels above the desktop's bottom.
    virtual void ISimStatusDlg(int16_t placement);
    void Dispose() override;
    // Close is not available while the window shows.
    virtual void UpdateMenus();
    // Text `index` of list 500.
    virtual void SetText(int16_t index);

    DialogPtr dialog;
    int16_t placement;
};
