// toolbox/dialogs/AlertPresenter.cpp
#include "toolbox/dialogs/AlertPresenter.h"

#include <deque>

#include "toolbox/dialogs/AlertLog.h"
#include "toolbox/windows/Windows.h"

namespace dialogs {

namespace {

std::vector<AlertShown> sLog;
std::deque<int16_t> sAnswers;
AlertPresenter* sPresenter = nullptr;

// Nobody to ask: the alert is recorded and closed by its scripted answer or its
// default item, as a user pressing Return would.
int16_t PresentHeadless(const AlertRequest& alert) {
    int16_t answer = alert.defaultItem;
    if (!sAnswers.empty()) {
        answer = sAnswers.front();
        sAnswers.pop_front();
    }
    sLog.push_back({alert, answer});
    return answer;
}

}  // namespace

AlertPresenter* SetAlertPresenter(AlertPresenter* presenter) {
    AlertPresenter* previous = sPresenter;
    sPresenter = presenter;
    return previous;
}

int16_t PresentAlert(const AlertRequest& alert) {
    // No palette floats over the alert while it is up.
    struct FloatsAside {
        FloatsAside() { HideFloatingWindows(); }
        ~FloatsAside() { ShowFloatingWindows(); }
    } aside;
    return sPresenter != nullptr ? sPresenter->Present(alert) : PresentHeadless(alert);
}

const std::vector<AlertShown>& AlertLog() {
    return sLog;
}

void ClearAlertLog() {
    sLog.clear();
    sAnswers.clear();
}

void QueueAlertAnswer(int16_t item) {
    sAnswers.push_back(item);
}

}  // namespace dialogs
