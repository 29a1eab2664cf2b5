// model/run/CSenseDLOG.cpp
#include "model/run/CSenseDLOG.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "framework/core/ErrorAlert.h"
#include "framework/core/Failure.h"
#include "model/run/RunLoop.h"
#include "model/run/RunWindowApplication.h"
#include "blockcall/GlobalsRecord.h"
#include "blockcall/NumberFormat.h"
#include "toolbox/events/Events.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/sound/Sound.h"
#include "toolbox/stdfile/StandardFile.h"

// Edits one sensitivity record in a modal dialog and hands the edited values back on request.
// ISenseDLOG fills the items from a copy of the record, DoModalDialog serves events until
// closedWith becomes nonzero, and GetSenseRecord then reads the items into a record of the
// caller's. While the dialog runs, the items themselves hold the state: buttons and texts are read
// back from the Dialog Manager when needed, and the member record keeps its starting values.
// Results must be read before Dispose, because without a dialog items read as off and texts as
// empty.
DEFINE_CLASS_INFO(CSenseDLOG, CObject)

namespace {

// The Control Manager's highlight value for a dimmed control that takes no clicks; 0 makes it live
// again.
constexpr int16_t kInactive = 255;
constexpr int16_t kRealDigits = 5;
constexpr int16_t kRealFormat = kFtoaGeneral;
constexpr unsigned char kEnterChar = 3;
constexpr unsigned char kReturnChar = 13;
constexpr unsigned char kEscapeChar = 27;
constexpr int16_t kEditMenu = 12;   // stays available for the fields

// The distribution radios in the order their flags are looked at, with the strings of
// list 134 that label their two parameters.
struct Distribution {
    int16_t item;
    // A pointer to member lets the same table set the radios from a record and write them back
    // into one.
    int32_t senseStuff::*flag;
    int16_t label1, label2;
};
// The order matters when a record has several flags set, since the first match wins.
// updateRandomButtons loops over exactly five rows, so its bound has to change along with this
// table.
constexpr Distribution kDistributions[] = {
    {kSenseItemExponential, &senseStuff::exponentialDist, 1, 5},
    {kSenseItemNormal, &senseStuff::normalDist, 1, 2},
    {kSenseItemUniformInt, &senseStuff::uniformIntDist, 3, 4},
    {kSenseItemUniformReal, &senseStuff::uniformRealDist, 3, 4},
    {kSenseItemLogNormal, &senseStuff::logNormalDist, 1, 2},
};
constexpr int16_t kModeItems[] = {kSenseItemRandomOn, kSenseItemFileOn, kSenseItemStepOn};

// The closing and file commands of the buttons.
struct ButtonCommand {
    int16_t item;
    int32_t command;
};
constexpr ButtonCommand kButtons[] = {
    {kSenseItemOK, kSenseOK},
    {kSenseItemCancel, kSenseCancel},
    {kSenseItemRemove, kSenseRemove},
    {kSenseItemChooseFile, kSenseChooseFile},
};

void RealText(double v, Str255 text) {
    char buffer[kFtoaBufferSize];
    const int16_t n = ftoa(v, buffer, kRealDigits, kRealFormat);
    // A Pascal string keeps its length in byte 0, so the count is cut to 255 and no closing zero
    // is copied.
    text[0] = static_cast<unsigned char>(n > 255 ? 255 : n);
    std::memcpy(text + 1, buffer, text[0]);
}

void NumberText(int32_t n, Str255 text) {
    // The longest value, -2147483648, takes 11 characters and a closing zero, so 16 bytes are
    // enough.
    char buffer[16];
    text[0] = static_cast<unsigned char>(std::snprintf(buffer, sizeof buffer, "%d", n));
    std::memcpy(text + 1, buffer, text[0]);
}

// A typed whole number; no value counts as 0 and the range of 32 bits is kept.
int32_t WholeNumber(double v) {
    if (std::isnan(v)) return 0;
    // The limits are tested before the cast because converting a double outside the range of
    // int32_t is undefined. Between them the cast drops the fraction: 2.9 gives 2 and -2.9 gives
    // -2.
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

}  // namespace

void CSenseDLOG::ISenseDLOG(const senseStuff& shown, RunSetupValues* setup) {
    record = shown;
    model = setup;
    closedWith = 0;
    dialog = GetNewDialog(kSenseDialog, nullptr, reinterpret_cast<WindowPtr>(-1));
    FailNILRes(dialog);
    HideWindow(dialog);

    Str255 text;
    // Without a model the global number of runs is shown; GetSenseRecord likewise updates the
    // model only when there is one.
    NumberText(model != nullptr ? model->numSims : globals.NUMSIMS, text);
    SetItemText(kSenseItemRuns, text);
    RealText(record.startValue, text);
    SetItemText(kSenseItemStart, text);
    RealText(record.stepValue, text);
    SetItemText(kSenseItemStep, text);
    RealText(record.distParam1, text);
    SetItemText(kSenseItemParam1, text);
    RealText(record.distParam2, text);
    SetItemText(kSenseItemParam2, text);
    NumberText(record.fileColumn, text);
    SetItemText(kSenseItemColumn, text);
    NumberText(record.senseSeed, text);
    SetItemText(kSenseItemSeed, text);
    SetItemText(kSenseItemFileName, record.senseFileName);
    SetItemOn(kSenseItemActive, record.senseActive != 0);

    for (const Distribution& d : kDistributions) {
        if (record.*d.flag != 0) {
            SetItemOn(d.item, true);
            break;
        }
    }
    // Rows count from 1 to 5, so -1 equals none of them and the call below sets the labels for the
    // radio just turned on. With no radio on, the labels stay as the dialog has them.
    shownLabels = -1;
    updateRandomButtons();

    // One mode at most is shown, random before file before step, even if the record has more than
    // one flag set.
    if (record.randomOn != 0) {
        SetItemOn(kSenseItemRandomOn, true);
        EnableRandom();
    } else if (record.fileOn != 0) {
        SetItemOn(kSenseItemFileOn, true);
        EnableFile();
    } else if (record.stepOn != 0) {
        SetItemOn(kSenseItemStepOn, true);
        EnableParameter();
    }
}

void CSenseDLOG::Dispose() {
    if (dialog != nullptr) DisposeDialog(dialog);
    dialog = nullptr;
    CObject::Dispose();
}

// --- Items ----------------------------------------------------------------------------------

Boolean CSenseDLOG::ItemOn(int16_t item) const {
    DialogItemType type;
    Handle h;
    Rect box;
    // Item numbers past the end of the list are ignored here and in the other item methods, which
    // spares callers a check.
    if (dialog == nullptr || item > CountDITL(dialog)) return false;
    GetDialogItem(dialog, item, &type, &h, &box);
    // The type is a sum of bits, so the control bit is masked out: a radio button is 4 + 2 and
    // passes, an editable text is 16 and does not. The handle is cast to a control only after that
    // test.
    return h != nullptr && (type & ctrlItem) && GetControlValue(reinterpret_cast<ControlHandle>(h)) != 0;
}

void CSenseDLOG::SetItemOn(int16_t item, Boolean on) {
    DialogItemType type;
    Handle h;
    Rect box;
    if (dialog == nullptr || item > CountDITL(dialog)) return;
    GetDialogItem(dialog, item, &type, &h, &box);
    if (h != nullptr && (type & ctrlItem)) SetControlValue(reinterpret_cast<ControlHandle>(h), on ? 1 : 0);
}

void CSenseDLOG::GetItemText(int16_t item, Str255 text) const {
    text[0] = 0;
    DialogItemType type;
    Handle h;
    Rect box;
    if (dialog == nullptr || item > CountDITL(dialog)) return;
    GetDialogItem(dialog, item, &type, &h, &box);
    // The text stays empty, as set at the top, when the item is missing or is a control.
    if (h != nullptr && !(type & ctrlItem)) GetDialogItemText(h, text);
}

void CSenseDLOG::SetItemText(int16_t item, ConstStr255Param text) {
    DialogItemType type;
    Handle h;
    Rect box;
    if (dialog == nullptr || item > CountDITL(dialog)) return;
    GetDialogItem(dialog, item, &type, &h, &box);
    if (h != nullptr && !(type & ctrlItem)) SetDialogItemText(h, text);
}

Boolean CSenseDLOG::ItemActive(int16_t item) const {
    DialogItemType type;
    Handle h;
    Rect box;
    if (dialog == nullptr || item > CountDITL(dialog)) return false;
    GetDialogItem(dialog, item, &type, &h, &box);
    return h != nullptr && (type & ctrlItem) && (**reinterpret_cast<ControlHandle>(h)).contrlHilite != kInactive;
}

void CSenseDLOG::ActivateItem(int16_t item, Boolean active) {
    DialogItemType type;
    Handle h;
    Rect box;
    if (dialog == nullptr || item > CountDITL(dialog)) return;
    GetDialogItem(dialog, item, &type, &h, &box);
    if (h != nullptr && (type & ctrlItem)) HiliteControl(reinterpret_cast<ControlHandle>(h), active ? 0 : kInactive);
}

// --- Modes and labels -------------------------------------------------------------------------

void CSenseDLOG::EnableRandom() {
    // Relies on the five distribution radios having consecutive item numbers, 16 to 20. A radio
    // numbered outside that run would keep its state when the mode changes.
    for (int16_t item = kSenseItemUniformInt; item <= kSenseItemNormal; ++item) ActivateItem(item, true);
}

void CSenseDLOG::DisableRandom() {
    for (int16_t item = kSenseItemUniformInt; item <= kSenseItemNormal; ++item) ActivateItem(item, false);
}

// File and step modes dim nothing of their own; they only turn the distribution radios off for
// clicks. The chosen distribution keeps its value and is still saved by GetSenseRecord.
void CSenseDLOG::EnableFile() { DisableRandom(); }
void CSenseDLOG::EnableParameter() { DisableRandom(); }
void CSenseDLOG::DisableFile() {}
void CSenseDLOG::DisableParameter() {}

void CSenseDLOG::updateRandomButtons() {
    int16_t n = 0;
    for (int16_t i = 0; i < 5; ++i) {
        if (ItemOn(kDistributions[i].item)) {
            n = static_cast<int16_t>(i + 1);
            break;
        }
    }
    // This runs on each pass of the event loop, so the labels are rewritten only when the choice
    // has changed. For example, exponential is row 1 and loads strings 1 and 5; a later switch to
    // normal, row 2, loads 1 and 2.
    if (n == 0 || n == shownLabels) return;
    shownLabels = n;
    Str255 label;
    GetIndString(label, kSenseLabelList, kDistributions[n - 1].label1);
    SetItemText(kSenseItemLabel1, label);
    GetIndString(label, kSenseLabelList, kDistributions[n - 1].label2);
    SetItemText(kSenseItemLabel2, label);
}

void CSenseDLOG::CallModeEnabler() {
    if (ItemOn(kSenseItemRandomOn)) EnableRandom();
    else if (ItemOn(kSenseItemFileOn)) EnableFile();
    else if (ItemOn(kSenseItemStepOn)) EnableParameter();
}

// --- Running ----------------------------------------------------------------------------------

int32_t CSenseDLOG::DoModalDialog(int32_t defaultCommand) {
    // The default button is given as a command and looked up in the button table; a command
    // without a button leaves the default as it was.
    for (const ButtonCommand& b : kButtons)
        if (b.command == defaultCommand) SetDialogDefaultItem(dialog, b.item);
    ShowWindow(dialog);
    SelectWindow(dialog);
    RunWindowApplication& application = TheRunWindowApplication();
    application.DisableTheMenus();
    application.EnableMenu(kEditMenu);
    closedWith = 0;
    while (closedWith == 0) {
        // The failure handler sits inside the loop, so a failing event is reported and the dialog
        // goes on. kSilentCancel gets no alert, and NO_PROPAGATE keeps the failure from leaving
        // the loop.
        TRY {
            EventRecord event;
            if (GetNextEvent(everyEvent, &event)) HandleEvent(&event);
            CallModeEnabler();
            updateRandomButtons();
        } CATCH {
            if (gLastError != kSilentCancel) ErrorAlert(gLastError, gLastMessage);
            NO_PROPAGATE;
        } ENDTRY
    }
    application.EnableTheMenus();
    return closedWith;
}

void CSenseDLOG::HandleEvent(const EventRecord* event) {
    // Keys are taken before DialogSelect sees them, because Return, Enter and Escape must close
    // the dialog and not reach a text field.
    if ((event->what == keyDown || event->what == autoKey) && FrontWindow() == dialog) {
        DoKeyDown(static_cast<unsigned char>(event->message & charCodeMask), event);
        return;
    }
    DialogPtr hit = nullptr;
    DialogItemIndex item = 0;
    if (IsDialogEvent(event)) {
        const Boolean selected = DialogSelect(event, &hit, &item);
        // Once the event belonged to this dialog it is finished, even when no item was hit. Others
        // go on to the application, so its other windows are still served while the dialog is up.
        if (hit == dialog) {
            if (selected) DoItemHit(item);
            return;
        }
    }
    TheRunWindowApplication().OtherEvent(event);
}

void CSenseDLOG::DoItemHit(int16_t item) {
    for (const ButtonCommand& b : kButtons) {
        if (b.item == item) {
            DoCommand(b.command);
            return;
        }
    }
    if (item == kSenseItemActive) {
        // The Dialog Manager reports the hit but leaves the control's value alone, so the check
        // box is flipped here and the radio groups below are set by hand.
        SetItemOn(item, !ItemOn(item));
        return;
    }
    for (int16_t mode : kModeItems) {
        if (mode == item) {
            // Setting the whole group, the clicked item to 1 and the others to 0, keeps exactly
            // one mode on after a click.
            for (int16_t other : kModeItems) SetItemOn(other, other == item);
            return;
        }
    }
    for (const Distribution& d : kDistributions) {
        if (d.item == item) {
            for (const Distribution& other : kDistributions) SetItemOn(other.item, other.item == item);
            return;
        }
    }
}

void CSenseDLOG::DoKeyDown(unsigned char theChar, const EventRecord* event) {
    if (theChar == kEnterChar || theChar == kReturnChar) {
        closedWith = kSenseOK;   // no check of the file name here
        return;
    }
    if (theChar == kEscapeChar) {
        closedWith = kSenseCancel;
        return;
    }
    DialogPtr hit = nullptr;
    DialogItemIndex item = 0;
    DialogSelect(event, &hit, &item);
}

void CSenseDLOG::DoCommand(int32_t command) {
    switch (command) {
    case kSenseOK: {
        Str255 name;
        GetItemText(kSenseItemFileName, name);
        // File mode needs a file name: two beeps, and closedWith stays 0 so the dialog remains
        // open for a correction.
        if (ItemOn(kSenseItemFileOn) && name[0] == 0) {
            SysBeep(1);
            SysBeep(1);
            return;
        }
        closedWith = kSenseOK;
        return;
    }
    case kSenseRemove:
    case kSenseCancel:
        closedWith = command;
        return;
    case kSenseChooseFile: {
        const OSType types[] = {'TEXT'};
        StandardFileReply reply{};
        StandardGetFile(nullptr, 1, types, &reply);
        // Only the file's name goes into the item, not its folder; a cancelled choice leaves the
        // old name.
        if (reply.sfGood) SetItemText(kSenseItemFileName, reply.sfFile.name);
        return;
    }
    default:
        return;
    }
}

void CSenseDLOG::GetSenseRecord(senseStuff* result) {
    *result = record;
    result->randomOn = ItemOn(kSenseItemRandomOn);
    result->fileOn = ItemOn(kSenseItemFileOn);
    result->stepOn = ItemOn(kSenseItemStepOn);
    for (const Distribution& d : kDistributions) result->*d.flag = ItemOn(d.item);
    result->senseActive = ItemOn(kSenseItemActive);

    Str255 text;
    auto number = [&](int16_t item) {
        // The value starts at 0 for each field, so nothing carries over from the field read
        // before.
        double v = 0.0;
        GetItemText(item, text);
        testNoValueAndConvert(text, &v, nullptr);
        return v;
    };
    result->startValue = number(kSenseItemStart);
    result->stepValue = number(kSenseItemStep);
    result->distParam1 = number(kSenseItemParam1);
    result->distParam2 = number(kSenseItemParam2);
    result->fileColumn = WholeNumber(number(kSenseItemColumn));
    // The limits apply after rounding toward zero: 0.7 becomes 0 and then column 1, and a seed of
    // -5 becomes 0.
    if (result->fileColumn < 1) result->fileColumn = 1;
    result->senseSeed = WholeNumber(number(kSenseItemSeed));
    if (result->senseSeed < 0) result->senseSeed = 0;
    GetItemText(kSenseItemFileName, result->senseFileName);

    const int32_t runs = WholeNumber(number(kSenseItemRuns));
    if (model != nullptr) model->numSims = runs;
    globals.NUMSIMS = runs;
}
