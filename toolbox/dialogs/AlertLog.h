// toolbox/dialogs/AlertLog.h
#pragma once
// The headless presenter's record of the alerts that would have been shown, and the
// answers scripted for the next ones.
#include <vector>

#include "toolbox/dialogs/AlertPresenter.h"

namespace dialogs {

struct AlertShown {
    AlertRequest alert;
    int16_t answer;   // the item the presenter answered
};

const std::vector<AlertShown>& AlertLog();
void ClearAlertLog();      // also drops answers still queued

// The next alert shown answers `item` instead of its default item (first in, first out).
void QueueAlertAnswer(int16_t item);

}  // namespace dialogs
