// dialogs/datatables/DataTableDialogs.cpp
// Dialog 168 (the delimiter of import and export) and dialog 169 (titles and row numbers
// with a copy or an export), as the default questions of a data table.
#include "dialogs/datatables/CDataTable.h"
#include "framework/views/CView.h"
#include "toolbox/controls/Controls.h"
#include "toolbox/dialogs/DialogManager.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace {

constexpr int16_t kDelimiterDialog = 168, kTitlesDialog = 169;
constexpr int16_t kOK = 1, kCancel = 2;
constexpr int16_t kFirstDelimiter = 4, kLastDelimiter = 6;   // tab, comma, space
constexpr int16_t kRowNumbersBox = 4, kTitlesBox = 5;
constexpr int16_t kDimmed = 255;

// A modal dialog made from its resources, disposed on every path with the port put back.
class ModalWindow {
public:
    explicit ModalWindow(int16_t id) {
        GetPort(&saved_);
        dialog_ = GetNewDialog(id, nullptr, reinterpret_cast<WindowPtr>(-1));
    }
    ~ModalWindow() {
        if (dialog_ != nullptr) DisposeDialog(dialog_);
        SetPort(saved_);
        CView::ForceNextPrepare();   // the dialog took the port
    }
    ModalWindow(const ModalWindow&) = delete;
    ModalWindow& operator=(const ModalWindow&) = delete;
    DialogPtr get() const { return dialog_; }

private:
    DialogPtr dialog_ = nullptr;
    GrafPtr saved_ = nullptr;
};

ControlHandle Control(DialogPtr d, int16_t item) {
    DialogItemType type = 0;
    Handle h = nullptr;
    Rect box{};
    GetDialogItem(d, item, &type, &h, &box);
    return reinterpret_cast<ControlHandle>(h);
}

}  // namespace

Boolean DataTableQuestions::AskDelimiter(CDataTable* table) {
    FlushEvents(everyEvent, 0);
    ModalWindow window(kDelimiterDialog);
    DialogPtr d = window.get();
    if (d == nullptr) return false;
    SetDialogDefaultItem(d, kOK);
    for (int16_t item = kFirstDelimiter; item <= kLastDelimiter; ++item)
        SetControlValue(Control(d, item), item == table->delimiter ? 1 : 0);
    DialogItemIndex hit = 0;
    while (true) {
        ModalDialog(nullptr, &hit);
        if (hit == kOK) return true;
        if (hit == kCancel) return false;
        if (hit >= kFirstDelimiter && hit <= kLastDelimiter) {
            // The choice is kept at once: a cancelled dialog still leaves it as the default.
            for (int16_t item = kFirstDelimiter; item <= kLastDelimiter; ++item)
                SetControlValue(Control(d, item), item == hit ? 1 : 0);
            table->delimiter = hit;
        }
    }
}

Boolean DataTableQuestions::AskTitles(CDataTable* table) {
    ModalWindow window(kTitlesDialog);
    DialogPtr d = window.get();
    if (d == nullptr) return false;
    SetDialogDefaultItem(d, kOK);
    SetControlValue(Control(d, kRowNumbersBox), 0);
    SetControlValue(Control(d, kTitlesBox), 0);
    // Row numbers apply when the selection starts in their column, titles when it starts
    // in the first data row.
    const Boolean rowNumbersApply = table->selLeft <= table->titleCols;
    const Boolean titlesApply = table->selTop <= table->titleRows + 1;
    if (!rowNumbersApply) HiliteControl(Control(d, kRowNumbersBox), kDimmed);
    if (!titlesApply) HiliteControl(Control(d, kTitlesBox), kDimmed);
    DialogItemIndex hit = 0;
    while (true) {
        ModalDialog(nullptr, &hit);
        if (hit == kOK) return true;
        if (hit == kCancel) {
            table->copyTitles = table->copyRowNumbers = false;
            return false;
        }
        if (hit == kRowNumbersBox || hit == kTitlesBox) {
            ControlHandle box = Control(d, hit);
            if (box == nullptr || !(hit == kRowNumbersBox ? rowNumbersApply : titlesApply)) continue;
            const Boolean on = GetControlValue(box) == 0;
            SetControlValue(box, on ? 1 : 0);
            if (hit == kRowNumbersBox) table->copyRowNumbers = on;
            else table->copyTitles = on;
        }
    }
}
