// toolbox/printing/PrintDialogs.cpp
// The page setup and job dialogs: scripted answers first, then the installed presenters.
#include "toolbox/printing/PrintDialogs.h"

#include <cstdlib>
#include <deque>
#include <utility>

#include "toolbox/printing/PrintDialogWindows.h"
#include "toolbox/printing/PrintRecordGeometry.h"
#include "toolbox/printing/PrintState.h"

namespace {

// Decides how each print dialog is answered and writes a confirmed answer back. Both dialog calls
// check the print record, then take one queued answer, else call the presenter, else run the
// dialog on the screen. Page setup goes into the record; the job's pages and copies do too, while
// its file and printer are kept in the shared manager state, where the next job dialog finds them
// as its starting values.
struct Dialogs {
    std::deque<PrStyleAnswer> styleScript;
    std::deque<PrJobAnswer> jobScript;
    PrStylePresenter stylePresenter = nullptr;
    PrJobPresenter jobPresenter = nullptr;
};

// Built on the first call, so answers can be queued even while other files' statics are being
// initialized.
Dialogs& D() {
    static Dialogs d;
    return d;
}

}  // namespace

// A null presenter hands that dialog back to the one on the screen.
void PrSetDialogPresenters(PrStylePresenter style, PrJobPresenter job) {
    D().stylePresenter = style;
    D().jobPresenter = job;
}

void PrScriptStyleAnswer(const PrStyleAnswer& answer) { D().styleScript.push_back(answer); }
void PrScriptJobAnswer(const PrJobAnswer& answer) { D().jobScript.push_back(answer); }

void PrClearScriptedAnswers() {
    D().styleScript.clear();
    D().jobScript.clear();
}

std::string PrOutputPath() {
    if (!printing::Manager().outputPath.empty()) return printing::Manager().outputPath;
    // An unset or empty HOME gives "/tmp/print.pdf".
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr && *home != 0 ? home : "/tmp") + "/print.pdf";
}

std::string PrOutputPrinter() { return printing::Manager().printer; }

Boolean PrStlDialog(THPrint hPrint) {
    if (!printing::UsableRecord(hPrint)) return kFalse;
    const printing::PrintSetup now = printing::SetupOf(**hPrint);
    // Starts unconfirmed, so a dialog that cannot be made counts as cancelled.
    PrStyleAnswer answer{false, now.paper, now.landscape};
    if (!D().styleScript.empty()) {
        answer = D().styleScript.front();
        D().styleScript.pop_front();
    } else if (D().stylePresenter != nullptr) {
        answer = D().stylePresenter(PrStyleAnswer{true, now.paper, now.landscape});
    } else {
        PrStyleAnswer shown{true, now.paper, now.landscape};
        if (printing::RunStyleDialog(&shown)) answer = shown;
    }
    // Cancelling clears the error too; only an unusable record leaves it as it was.
    printing::Manager().error = noErr;
    if (!answer.confirmed) return kFalse;
    printing::ApplySetup(**hPrint, printing::PrintSetup{answer.paper, answer.landscape});
    return kTrue;
}

Boolean PrJobDialog(THPrint hPrint) {
    if (!printing::UsableRecord(hPrint)) return kFalse;
    TPrJob& job = (**hPrint).prJob;
    const PrJobAnswer now{true, PrOutputPath(), job.iFstPage, job.iLstPage, job.iCopies, PrOutputPrinter()};
    PrJobAnswer answer = now;
    answer.confirmed = false;
    if (!D().jobScript.empty()) {
        answer = D().jobScript.front();
        D().jobScript.pop_front();
    } else if (D().jobPresenter != nullptr) {
        answer = D().jobPresenter(now);
    } else {
        PrJobAnswer shown = now;
        if (printing::RunJobDialog(&shown)) answer = shown;
    }
    printing::Manager().error = noErr;
    if (!answer.confirmed) return kFalse;
    // A range given backwards is put in order; pages count from 1.
    int16_t first = answer.firstPage < 1 ? 1 : answer.firstPage;
    // Both ends are raised to 1 before being compared: 5 to 0 becomes 5 to 1, then 1 to 5.
    int16_t last = answer.lastPage < 1 ? 1 : answer.lastPage;
    if (last < first) std::swap(first, last);
    job.iFstPage = first;
    job.iLstPage = last;
    job.iCopies = answer.copies < 1 ? 1 : answer.copies;
    job.fFromUsr = kTrue;
    // An empty path keeps the earlier file, but an empty printer is stored, since it means the
    // file.
    if (!answer.pdfPath.empty()) printing::Manager().outputPath = answer.pdfPath;
    printing::Manager().printer = answer.printer;
    return kTrue;
}
