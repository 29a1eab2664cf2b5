// toolbox/dialogs/AlertPresenter.h
#pragma once
// The one seam between the Dialog Manager's alert calls and how an alert is shown. The
// alert calls read the resources, apply the stage and the parameter texts, and hand the
// finished alert to the current presenter; the presenter shows it and answers the item
// that closed it. Until a windowing presenter is installed, the headless one records
// the alert (AlertLog.h) and answers a scripted item or the default item.
#include <cstdint>
#include <string>
#include <vector>

#include "toolbox/MacTypes.h"

namespace dialogs {

enum class AlertKind { kPlain, kStop, kNote, kCaution, kDialog };

struct AlertItem {
    int16_t type;          // the item type without itemDisable
    bool enabled;
    Rect bounds;
    std::string text;      // Mac Roman bytes, ^0..^3 replaced; empty for items without text
    int16_t resourceID;    // icon and picture items; 0 otherwise
};

struct AlertRequest {
    AlertKind kind;
    int16_t alertID;       // 0 for a dialog built in memory
    int16_t stage;         // 0..3
    Rect bounds;           // global coordinates
    int16_t defaultItem;   // 1 or 2, from the stage
    int16_t sounds;        // beeps asked by the stage (0..3)
    std::vector<AlertItem> items;
};

class AlertPresenter {
public:
    virtual ~AlertPresenter() = default;
    // Shows the alert until the user closes it; answers the item that closed it.
    virtual int16_t Present(const AlertRequest& alert) = 0;
};

// Installs a presenter; null goes back to the headless one. Answers the previous one
// (null when the headless one was current).
AlertPresenter* SetAlertPresenter(AlertPresenter* presenter);

// Hands a finished alert to the current presenter.
int16_t PresentAlert(const AlertRequest& alert);

}  // namespace dialogs
