// toolbox/printing/PrintDialogWindows.cpp
// The page setup and job dialogs, run modally with the Dialog Manager. The job goes to a
// printer of the print service or to a PDF file. The file is chosen with the save-file
// dialog, which asks before it names a file that exists; a file typed nowhere else but
// left from an earlier job is asked about before printing.
#include "toolbox/printing/PrintDialogWindows.h"

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/display/DisplayBackend.h"
#include "toolbox/controls/Controls.h"
#include "toolbox/dialogs/DialogManager.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/menus/Menus.h"
#include "toolbox/printing/PrintService.h"
#include "toolbox/files/Files.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/stdfile/StandardFile.h"
#include "toolbox/text/MacRoman.h"
#include "toolbox/utilities/NumberStrings.h"
#include "toolbox/windows/Windows.h"

namespace printing {
namespace {

enum StyleItem : int16_t { kStyleOK = 1, kStyleCancel, kPaperLabel, kLetter, kA4, kOrientLabel, kPortrait, kLandscape };
enum JobItem : int16_t {
    kJobPrint = 1, kJobCancel, kAllPages, kFromPages, kFirstPage, kToLabel, kLastPage,
    kCopiesLabel, kCopies, kFileLabel, kFileText, kChooseFile, kPrinter, kSizesLabel, kSizes,
};
constexpr int16_t kReplaceItem = 2;        // of the save dialog's replace alert
constexpr int16_t kJobPromptID = -8191;    // 'STR ': the prompt of the job's file dialog
constexpr int16_t kJobTextsID = -8191;     // 'STR#': the job dialog's texts
enum JobText : int16_t { kSizesOfFile = 1, kSizesUnnamed, kNoFile };

// The modal dialog of a resource, centred on the screen; closed when it goes.
class ModalWindow {
public:
    explicit ModalWindow(int16_t id) {
        GetPort(&saved_);
        dialog_ = GetNewDialog(id, nullptr, reinterpret_cast<WindowPtr>(intptr_t{-1}));
        if (dialog_ == nullptr) return;
        const Rect& r = dialog_->portRect;
        const int w = r.right - r.left, h = r.bottom - r.top;
        MoveWindow(dialog_, static_cast<int16_t>(std::max(0, (ScreenWidth() - w) / 2)),
                   static_cast<int16_t>(std::max(46, (ScreenHeight() - h) / 3)), true);
        // Return confirms and Escape cancels, as items 1 and 2 of both dialogs.
        SetDialogDefaultItem(dialog_, 1);
        SetDialogCancelItem(dialog_, 2);
        ShowWindow(dialog_);
        SelectWindow(dialog_);
        SetPort(dialog_);
    }
    ~ModalWindow() {
        if (dialog_ != nullptr) DisposeDialog(dialog_);
        SetPort(saved_);
    }
    ModalWindow(const ModalWindow&) = delete;
    ModalWindow& operator=(const ModalWindow&) = delete;
    DialogPtr get() const { return dialog_; }

private:
    DialogPtr dialog_ = nullptr;
    GrafPtr saved_ = nullptr;
};

Handle ItemHandle(DialogPtr d, int16_t item) {
    DialogItemType type = 0;
    Handle h = nullptr;
    Rect box{};
    GetDialogItem(d, item, &type, &h, &box);
    return h;
}

void SetOn(DialogPtr d, int16_t item, bool on) {
    SetControlValue(reinterpret_cast<ControlHandle>(ItemHandle(d, item)), on ? 1 : 0);
}

bool IsOn(DialogPtr d, int16_t item) {
    return GetControlValue(reinterpret_cast<ControlHandle>(ItemHandle(d, item))) != 0;
}

void SetText(DialogPtr d, int16_t item, const std::string& utf8) {
    Str255 text;
    Utf8ToPString(utf8, text);
    SetDialogItemText(ItemHandle(d, item), text);
}

void SetNumber(DialogPtr d, int16_t item, int32_t n) {
    Str255 text;
    NumToString(n, text);
    SetDialogItemText(ItemHandle(d, item), text);
}

// The number typed in an edit item, kept within 1 and limit; fallback when nothing is.
int16_t Number(DialogPtr d, int16_t item, int16_t fallback, int32_t limit) {
    Str255 text;
    GetDialogItemText(ItemHandle(d, item), text);
    if (text[0] == 0) return fallback;
    int32_t n = 0;
    StringToNum(text, &n);
    return static_cast<int16_t>(std::clamp<int32_t>(n, 1, limit));
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

void ShowFile(DialogPtr d, const std::string& path) {
    SetText(d, kFileText, NameOf(path) + " in " + FolderOf(path));
}

std::string JobText(int16_t index) {
    Str255 text;
    GetIndString(text, kJobTextsID, index);
    return PStringToUtf8(text);
}

// The printer pop-up: "PDF file" first, then the service's printers; the value is the
// item of the chosen printer.
void ListPrinters(DialogPtr d, const std::vector<PrPrinter>& printers, const std::string& chosen) {
    ControlHandle popup = reinterpret_cast<ControlHandle>(ItemHandle(d, kPrinter));
    MenuHandle menu = GetControlPopupMenuHandle(popup);
    if (menu == nullptr) return;
    while (CountMItems(menu) > 1) DeleteMenuItem(menu, 2);
    int16_t value = 1;
    for (const PrPrinter& p : printers) {
        // The name as it is, whatever characters the menu's item language gives meaning to.
        AppendMenu(menu, reinterpret_cast<ConstStr255Param>("\x01" "x"));
        Str255 name;
        Utf8ToPString(p.name, name);
        const int16_t item = CountMItems(menu);
        SetMenuItemText(menu, item, name);
        if (p.name == chosen) value = item;
    }
    SetControlMaximum(popup, CountMItems(menu));
    SetControlValue(popup, value);
}

// The page sizes of the chosen printer, and the file line, which a printer does not use.
void ShowDestination(DialogPtr d, const std::vector<PrPrinter>& printers, const PrJobAnswer& choice) {
    const PrPrinter* printer = nullptr;
    for (const PrPrinter& p : printers)
        if (p.name == choice.printer) printer = &p;
    std::string sizes;
    if (printer == nullptr) {
        sizes = JobText(kSizesOfFile);
    } else {
        for (const PrPaperSize& s : printer->sizes) sizes += (sizes.empty() ? "" : ", ") + s.name;
        if (sizes.empty()) sizes = JobText(kSizesUnnamed);
    }
    SetText(d, kSizes, sizes);
    if (printer == nullptr) ShowFile(d, choice.pdfPath);
    else SetText(d, kFileText, JobText(kNoFile));
}

// The save-file dialog for the job's file, starting in the folder of the present one.
// True with the path when the user chose a name (and agreed to replace a file there).
bool ChooseFile(std::string* path, bool* replacing) {
    int32_t folder = 0;
    if (DirIDForPath(FolderOf(*path), &folder) == noErr) LMSetCurDirStore(folder);
    Str255 name, prompt;
    Utf8ToPString(NameOf(*path), name);
    prompt[0] = 0;
    if (StringHandle h = GetString(kJobPromptID)) std::copy(*h, *h + (**h) + 1, prompt);
    StandardFileReply reply{};
    StandardPutFile(prompt, name, &reply);
    std::string chosen;
    if (!reply.sfGood || FSSpecToPath(&reply.sfFile, &chosen) != noErr) return false;
    *path = chosen;
    *replacing = reply.sfReplacing != 0;
    return true;
}

// Asks before the job writes over a file that is there; true when it may.
bool MayWrite(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return true;
    Str255 name;
    Utf8ToPString(NameOf(path), name);
    ParamText(name, nullptr, nullptr, nullptr);
    return Alert(sfReplaceAlertID, nullptr) == kReplaceItem;
}

}  // namespace

bool RunStyleDialog(PrStyleAnswer* answer) {
    ModalWindow window(kStyleDialogID);
    DialogPtr d = window.get();
    if (d == nullptr) return false;
    PrStyleAnswer choice = *answer;
    for (;;) {
        SetOn(d, kLetter, choice.paper == PaperSize::letter);
        SetOn(d, kA4, choice.paper == PaperSize::a4);
        SetOn(d, kPortrait, !choice.landscape);
        SetOn(d, kLandscape, choice.landscape);
        DialogItemIndex item = 0;
        ModalDialog(nullptr, &item);
        switch (item) {
        case kStyleOK:
            choice.confirmed = true;
            *answer = choice;
            return true;
        case kStyleCancel:
            answer->confirmed = false;
            return true;
        case kLetter: choice.paper = PaperSize::letter; break;
        case kA4: choice.paper = PaperSize::a4; break;
        case kPortrait: choice.landscape = false; break;
        case kLandscape: choice.landscape = true; break;
        default: break;
        }
    }
}

bool RunJobDialog(PrJobAnswer* answer) {
    ModalWindow window(kJobDialogID);
    DialogPtr d = window.get();
    if (d == nullptr) return false;
    PrJobAnswer choice = *answer;
    const std::vector<PrPrinter> printers = PrListPrinters();
    bool known = false;
    for (const PrPrinter& p : printers) known = known || p.name == choice.printer;
    if (!known) choice.printer.clear();       // gone since the last job: the file again
    ListPrinters(d, printers, choice.printer);
    const bool all = choice.firstPage <= 1 && choice.lastPage >= 9999;
    SetOn(d, kAllPages, all);
    SetOn(d, kFromPages, !all);
    SetNumber(d, kFirstPage, all ? 1 : choice.firstPage);
    if (!all) SetNumber(d, kLastPage, choice.lastPage);
    SetNumber(d, kCopies, choice.copies);
    ShowDestination(d, printers, choice);
    SelectDialogItemText(d, kFirstPage, 0, 255);     // typing replaces the first page
    bool replacing = false;        // the save-file dialog asked already
    for (;;) {
        DialogItemIndex item = 0;
        ModalDialog(nullptr, &item);
        switch (item) {
        case kJobPrint:
            if (choice.printer.empty() && !replacing && !MayWrite(choice.pdfPath)) {
                // Without a user to choose again, a refused file ends the job.
                if (!host::Display().Live()) {
                    answer->confirmed = false;
                    return true;
                }
                break;
            }
            choice.confirmed = true;
            if (IsOn(d, kAllPages)) {
                choice.firstPage = 1;
                choice.lastPage = 9999;
            } else {
                choice.firstPage = Number(d, kFirstPage, 1, 9999);
                choice.lastPage = Number(d, kLastPage, 9999, 9999);
            }
            choice.copies = Number(d, kCopies, 1, 999);
            *answer = choice;
            return true;
        case kJobCancel:
            answer->confirmed = false;
            return true;
        case kAllPages:
        case kFromPages:
            SetOn(d, kAllPages, item == kAllPages);
            SetOn(d, kFromPages, item == kFromPages);
            break;
        case kFirstPage:
        case kLastPage:
            SetOn(d, kAllPages, false);
            SetOn(d, kFromPages, true);
            break;
        case kChooseFile:
            // Choosing a file chooses the file as the job's destination.
            if (ChooseFile(&choice.pdfPath, &replacing)) {
                choice.printer.clear();
                SetControlValue(reinterpret_cast<ControlHandle>(ItemHandle(d, kPrinter)), 1);
                ShowDestination(d, printers, choice);
            }
            break;
        case kPrinter: {
            const int16_t value = GetControlValue(reinterpret_cast<ControlHandle>(ItemHandle(d, kPrinter)));
            choice.printer = value >= 2 && value - 2 < static_cast<int16_t>(printers.size())
                                 ? printers[static_cast<size_t>(value - 2)].name
                                 : std::string();
            ShowDestination(d, printers, choice);
            break;
        }
        default: break;
        }
    }
}

}  // namespace printing
