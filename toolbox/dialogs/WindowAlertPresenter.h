// toolbox/dialogs/WindowAlertPresenter.h
#pragma once
// Shows alerts as modal dialogs on the screen: the alert's items in a dialog box at the
// alert's place, its sounds, Return for the default button and Escape for a button named
// "Cancel". Installed with SetAlertPresenter when there is a screen to show them on.
#include "toolbox/dialogs/AlertPresenter.h"

namespace dialogs {

class WindowAlertPresenter : public AlertPresenter {
public:
    int16_t Present(const AlertRequest& alert) override;
};

}  // namespace dialogs
