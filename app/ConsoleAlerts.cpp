// app/ConsoleAlerts.cpp
#include "app/ConsoleAlerts.h"

#include <cstdio>
#include <string>

#include "shell/ErrorWords.h"
#include "toolbox/dialogs/AlertPresenter.h"
#include "toolbox/dialogs/Dialogs.h"

namespace {

// Shows alerts without a screen by joining an alert's non-empty static texts into one line on
// stderr and answering with its default item. One static object does this for the whole program
// and counts the alerts. InstallConsoleAlerts keeps the presenter it replaces, and
// RemoveConsoleAlerts puts that one back.
class ConsoleAlerts : public dialogs::AlertPresenter {
public:
    int16_t Present(const dialogs::AlertRequest& alert) override {
        std::string line;
        for (const dialogs::AlertItem& item : alert.items) {
            if (item.type != statText || item.text.empty()) continue;
            // The space goes only between texts: "Disk" and "full" become "Disk full".
            if (!line.empty()) line += ' ';
            line += item.text;
        }
        // Mac Roman text (names from files among it), as UTF-8 for the terminal.
        std::fprintf(stderr, "Korvan: %s\n", MacRomanForTerminal(line).c_str());
        std::fflush(stderr);
        ++shown;
        return alert.defaultItem;
    }
    int shown = 0;
};

ConsoleAlerts sConsole;
dialogs::AlertPresenter* sPrevious = nullptr;

}  // namespace

void InstallConsoleAlerts() { sPrevious = dialogs::SetAlertPresenter(&sConsole); }
void RemoveConsoleAlerts() { dialogs::SetAlertPresenter(sPrevious); }
int ConsoleAlertsShown() { return sConsole.shown; }
