// modelwindow/CRunSetupDialog.cpp
#include "modelwindow/CRunSetupDialog.h"

#include <cstring>
#include <string>

#include "framework/app/CApplication.h"
#include "framework/controls/CControl.h"
#include "framework/core/CList.h"
#include "framework/controls/CKorvanStdPopup.h"
#include "framework/dialogs/CDLOGTabs.h"
#include "framework/menus/CPopupMenu.h"
#include "framework/text/CAbstractText.h"
#include "framework/windows/CWindow.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CWorkShtDoc.h"
#include "shell/ErrorAlert.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/text/TextUtils.h"

// Shows a document's run settings on tabs and writes them back once OK or Run Now passes the
// checks. Open fills the window from `edit`, DoCommand routes the buttons to `edit` and shows the
// outcome, and Finish reports how the dialog closed. Times, run count and time unit appear on more
// than one tab, but ReadTexts reads only the first copy of each. CorrectDlgParams must therefore
// carry over the current tab's copies before a tab change or a confirmation.
DEFINE_CLASS_INFO(CRunSetupDialog, CDLOGTabDir)

namespace {

constexpr int32_t kTabCommand = 15000;
// Pascal strings, whose first byte is the length: 0x0d is 13, the letters of TIMEUNITSITEM. Their
// order is that of unitPopups.
const unsigned char* const kUnitPlaceholders[3] = {
    reinterpret_cast<const unsigned char*>("\x0dTIMEUNITSITEM"),
    reinterpret_cast<const unsigned char*>("\x0eTIMEUNITSITEM2"),
    reinterpret_cast<const unsigned char*>("\x0eTIMEUNITSITEM3"),
};

// The literal must carry its own length byte. Where the name starts with a letter from A to F, the
// literal is split after that byte, or the compiler would read the letter as part of the hex
// escape.
#define PSTR(s) reinterpret_cast<const unsigned char*>(s)

std::string RunSetupTextOf(CAbstractText* item) {
    Handle text = item->GetTextHandle();
    if (text == nullptr) return {};
    // The handle's text has no terminating zero, so its length comes from the handle's size.
    return std::string(*text, static_cast<size_t>(GetHandleSize(text)));
}

void SetText(CAbstractText* item, const std::string& text) {
    Str255 p;
    // A Str255 holds at most 255 characters, since its length is one byte; a text of 300 is cut to
    // its first 255.
    const size_t n = std::min<size_t>(text.size(), 255);
    p[0] = static_cast<unsigned char>(n);
    std::memcpy(p + 1, text.data(), n);
    item->SetTextString(p);
}

// Views of the canvas, their enclosed views too.
template <typename F>
void EachView(CView* parent, F&& f) {
    if (parent == nullptr || parent->subviews == nullptr) return;
    for (int32_t i = 1; i <= parent->subviews->GetNumItems(); ++i) {
        CView* view = static_cast<CView*>(parent->subviews->NthItem(i));
        // A view is visited before the views it encloses, and the list counts from 1.
        f(view);
        EachView(view, f);
    }
}

}  // namespace

void CRunSetupDialog::Open(CWorkShtDoc* doc, Boolean withRunNow) {
    itsDoc = doc;
    for (auto& popup : unitPopups) popup = nullptr;
    IDLOGTabDir(kRunSetupDLOG, gApplication);
    Str255 title;
    GetIndString(title, kRunSetupTitleList, kRunSetupTitleIndex);
    if (title[0] != 0) window->SetTitle(title);
    ShowDlgParams(withRunNow);
    // A stored tab of 0 opens tab 1.
    currentTab = doc->document.doc.runSetupTab == 0 ? 1 : doc->document.doc.runSetupTab;
    ShowTab(currentTab);
}

void CRunSetupDialog::IRunSetupDialog(CWorkShtDoc* doc, int32_t* result, Boolean withRunNow) {
    Open(doc, withRunNow);
    const int32_t closed = DoModalDialog(withRunNow ? kRunSetupClosedRunNow : kRunSetupClosedOK);
    // A quitting program stores nothing.
    if (gApplication != nullptr && !gApplication->running) return;
    Finish(closed, result);
}

// Runs after Cancel as well: the current tab is remembered and the worksheet is told, whichever
// command closed the dialog.
void CRunSetupDialog::Finish(int32_t closed, int32_t* result) {
    *result = closed;
    itsDoc->document.doc.runSetupTab = static_cast<uint8_t>(currentTab);
    CWorkSht* worksheet = itsDoc->worksheet;
    if (worksheet != nullptr) {
        if (edit.orderChanged) ChangedSimOrderOf(worksheet);
        worksheet->ChangedRunSetup();
    }
    // Disposed of, not closed: its close refuses while it is modal (the close box).
    if (!closedItself) Dispose();
}

void CRunSetupDialog::ShowTab(int32_t tab) {
    currentTab = tab;
    if (tabsWindow->tabGrid != nullptr) {
        ChangeTabSelection(tab);
        return;
    }
    // Without a tab strip the dialog shows the items of the tab itself.
    // Items on every tab keep the state the dialog gave them (Run Now may be hidden).
    EachView(tabsWindow, [tab](CView* view) {
        if (view->tabNumber == 0) return;
        if (view->tabNumber == tab)
            view->Show();
        else
            view->Hide();
    });
}

void CRunSetupDialog::ShowDlgParams(Boolean withRunNow) {
    if (!withRunNow) FindViewByMSTAName(PSTR("\x0aRUNNOWITEM"))->Hide();
    // Turns a C name into the Pascal string the lookup takes. The cast is unchecked, so each name
    // must belong to a text item.
    auto text = [this](const char* name) {
        Str255 p;
        p[0] = static_cast<unsigned char>(std::strlen(name));
        std::memcpy(p + 1, name, p[0]);
        return static_cast<CAbstractText*>(FindViewByMSTAName(p));
    };
    hoursItem = text("hoursInADay");
    weekItem = text("daysInAWeek");
    monthItem = text("daysInAMonth");
    yearItem = text("daysInAYear");
    startItem = text("STARTTIMEITEM");
    endItem = text("ENDTIMEITEM");
    start2Item = text("STARTTIMEITEM2");
    end2Item = text("ENDTIMEITEM2");
    stepsItem = text("NUMSTEPSITEM");
    seedItem = text("RANSEEDITEM");
    runsItem = text("NUMSIMSITEM");
    runs2Item = text("NUMSIMSITEM2");
    commentsItem = text("COMMENTSITEM");
    lastSeedItem = text("lastSeedValue");

    RunSetupTexts texts;
    // Loads the working copies as well as the texts. ShowOrder, ShowEntryChoice and ShowStepMode
    // read `edit`, so they come after it.
    edit.Show(itsDoc->document.doc, texts);
    ShowTexts(texts);
    ShowOrder();
    ShowEntryChoice();
    SetRadio(PSTR("\x10MODERNRANDOMITEM"), texts.modernRandom);
    SetRadio(PSTR("\x0e" "ANTITHETICITEM"), texts.antithetic);
    ShowStepMode();

    // Each placeholder gives its popup its enclosure, size, place, ID and tab number, so all of
    // these are read before it is disposed of. Without a tab strip, ShowTab shows and hides the
    // popup by that tab number.
    for (int i = 0; i < 3; ++i) {
        auto* placeholder = static_cast<CPane*>(FindViewByMSTAName(kUnitPlaceholders[i]));
        placeholder->Hide();
        // A pane's frame is in its own coordinates: its place is where its enclosure holds it.
        CKorvanStdPopup* popup = new CKorvanStdPopup;
        popup->IKorvanStdPopup(kTimeUnitsMenu, placeholder->enclosure, this, placeholder->width, placeholder->height,
                               static_cast<int16_t>(placeholder->horizEncl),
                               static_cast<int16_t>(placeholder->vertEncl));
        popup->popupMenu->SelectItem(itsDoc->document.doc.timeUnits, kPMSelect);
        popup->SetID(placeholder->GetID());
        popup->tabNumber = placeholder->tabNumber;
        placeholder->Dispose();
        unitPopups[i] = popup;
    }
    // For display only: ReadTexts does not read this item back.
    SetText(lastSeedItem, texts.lastSeed);
}

// Both copies of the times and the run count are filled, so the tabs agree from the start.
void CRunSetupDialog::ShowTexts(const RunSetupTexts& texts) {
    SetText(hoursItem, texts.hoursInADay);
    SetText(weekItem, texts.daysInAWeek);
    SetText(monthItem, texts.daysInAMonth);
    SetText(yearItem, texts.daysInAYear);
    SetText(endItem, texts.endTime);
    SetText(end2Item, texts.endTime);
    SetText(startItem, texts.startTime);
    SetText(start2Item, texts.startTime);
    SetText(stepsItem, texts.steps);
    SetText(seedItem, texts.seed);
    SetText(runsItem, texts.runs);
    SetText(runs2Item, texts.runs);
    SetText(commentsItem, texts.comments);
}

// Sets one button and leaves its neighbours alone, so callers set every button of a group, as
// ShowStepMode does with its three.
void CRunSetupDialog::SetRadio(ConstStr255Param name, Boolean on) {
    static_cast<CControl*>(FindViewByMSTAName(name))->SetValue(on ? 1 : 0);
}

Boolean CRunSetupDialog::Checked(ConstStr255Param name) {
    return static_cast<CControl*>(FindViewByMSTAName(name))->GetValue() != 0;
}

void CRunSetupDialog::ShowStepMode() {
    SetRadio(PSTR("\x0a" "AUTOFSITEM"), edit.stepMode == kStepFast);
    SetRadio(PSTR("\x0a" "AUTOSLITEM"), edit.stepMode == kStepSlow);
    SetRadio(PSTR("\x0b" "AUTOMANITEM"), edit.stepMode == kStepManual);
}

void CRunSetupDialog::ShowOrder() {
    SetRadio(PSTR("\x0b" "SIMFLOWITEM"), edit.simOrder == kOrderFlow);
    SetRadio(PSTR("\x12" "SIMLEFTTORIGHTITEM"), edit.simOrder == kOrderLeftToRight);
    SetRadio(PSTR("\x0e" "CUSTOMSIMORDER"), edit.simOrder == kOrderCustom);
}

void CRunSetupDialog::ShowEntryChoice() {
    SetRadio(PSTR("\x0e" "ENTERSTEPSITEM"), edit.enterDeltaTime == 0);
    SetRadio(PSTR("\x0e" "ENTERDELTAITEM"), edit.enterDeltaTime != 0);
}

// Takes times, runs and unit from the first copies only. Step mode, simulation order and the
// choice between steps and step size are not read here, since `edit` already holds them.
RunSetupTexts CRunSetupDialog::ReadTexts() {
    RunSetupTexts texts;
    texts.startTime = RunSetupTextOf(startItem);
    texts.endTime = RunSetupTextOf(endItem);
    texts.steps = RunSetupTextOf(stepsItem);
    texts.seed = RunSetupTextOf(seedItem);
    texts.runs = RunSetupTextOf(runsItem);
    texts.comments = RunSetupTextOf(commentsItem);
    texts.hoursInADay = RunSetupTextOf(hoursItem);
    texts.daysInAWeek = RunSetupTextOf(weekItem);
    texts.daysInAMonth = RunSetupTextOf(monthItem);
    texts.daysInAYear = RunSetupTextOf(yearItem);
    texts.timeUnits = static_cast<uint8_t>(unitPopups[0]->popupMenu->selection);
    texts.modernRandom = Checked(PSTR("\x10MODERNRANDOMITEM"));
    texts.antithetic = Checked(PSTR("\x0e" "ANTITHETICITEM"));
    return texts;
}

// The tab being left hands its copies of the times, runs and unit to the other tabs.
void CRunSetupDialog::CorrectDlgParams() {
    int16_t unit = 0;
    switch (currentTab) {
    case 1:
        SetText(start2Item, RunSetupTextOf(startItem));
        SetText(end2Item, RunSetupTextOf(endItem));
        SetText(runs2Item, RunSetupTextOf(runsItem));
        unit = unitPopups[0]->popupMenu->selection;
        break;
    case 2:
        SetText(startItem, RunSetupTextOf(start2Item));
        SetText(endItem, RunSetupTextOf(end2Item));
        SetText(runsItem, RunSetupTextOf(runs2Item));
        unit = unitPopups[1]->popupMenu->selection;
        break;
    // This tab shares only the time unit with the others. Tabs not listed here have nothing to
    // hand over.
    case 4:
        unit = unitPopups[2]->popupMenu->selection;
        break;
    default:
        return;
    }
    // All three popups get the unit, the source included: if tab 2's popup stands at item 3, the
    // other two move to item 3.
    for (CKorvanStdPopup* popup : unitPopups) {
        popup->popupMenu->SelectItem(unit, kPMSelect);
        popup->Refresh();
    }
}

// Does not call CorrectDlgParams, so a value typed in a second copy is saved only if that ran
// before.
void CRunSetupDialog::SaveDlgParams() { edit.Save(ReadTexts(), itsDoc->document.doc); }

// Closes the dialog only when the checks pass. On a failure dismissCommand is left alone, so the
// modal run goes on and the user can correct the field.
void CRunSetupDialog::Confirm(int32_t command) {
    CorrectDlgParams();
    RunSetupTexts texts = ReadTexts();
    RunSetupField select = RunSetupField::none;
    const int16_t failed = edit.Confirm(texts, itsDoc->document.doc, &select);
    // The steps text is shown again even after a failure, because the check works on `texts` and
    // may have rewritten it.
    SetText(stepsItem, texts.steps);
    if (failed != 0) {
        CAbstractText* field = select == RunSetupField::startTime ? startItem
                               : select == RunSetupField::endTime ? endItem
                               : select == RunSetupField::steps ? stepsItem
                               : select == RunSetupField::runs  ? runsItem
                               : select == RunSetupField::seed  ? seedItem
                                                                : nullptr;
        // The field to correct takes the keys, so the next thing typed replaces its value.
        if (field != nullptr) {
            // A field on a tab that is not showing does not take the keys, though its text is
            // still selected.
            if (field->IsVisible()) field->BecomeGopher(true);
            field->SelectAll(true);
        }
        error(failed, PSTR("\x00"), false);
        return;
    }
    dismissCommand = command;
    itsDoc->dirty = true;
}

void CRunSetupDialog::DoCommand(int32_t theCommand) {
    // Tab clicks arrive as negative numbers with 15000 in the high part and the tab in the low 16
    // bits. Tab 2 is -(15000 * 65536 + 2), or -983040002: the division gives 15000 and the mask
    // gives 2.
    if (theCommand < 0 && (-theCommand) / 65536 == kTabCommand) {
        // Must come before ShowTab, which changes currentTab, the value that tells
        // CorrectDlgParams which copies to take.
        CorrectDlgParams();
        ShowTab(static_cast<int16_t>((-theCommand) & 0xFFFF));
        return;
    }
    switch (theCommand) {
    case kRunSetupClosedOK:
    case kRunSetupClosedRunNow:
        Confirm(theCommand);
        return;
    case kRunSetupClosedCancel:
        // Cancel reads no fields and does not mark the document dirty.
        dismissCommand = kRunSetupClosedCancel;
        return;
    case kCmdEnterDelta: {
        RunSetupTexts texts = ReadTexts();
        const int16_t failed = edit.SwitchToStepSize(texts);
        SetText(stepsItem, texts.steps);
        if (failed != 0) {
            if (stepsItem->IsVisible()) stepsItem->BecomeGopher(true);
            stepsItem->SelectAll(true);
            error(failed, PSTR("\x00"), false);
        }
        // Shown from `edit` after success and failure alike, so the buttons match the mode it is
        // really in.
        ShowEntryChoice();
        return;
    }
    case kCmdEnterSteps: {
        RunSetupTexts texts = ReadTexts();
        edit.SwitchToSteps(texts);
        SetText(stepsItem, texts.steps);
        ShowEntryChoice();
        return;
    }
    case kCmdStepsFast:
    case kCmdStepsSlow:
    case kCmdStepsManual:
        edit.ChooseStepMode(theCommand == kCmdStepsFast ? kStepFast : theCommand == kCmdStepsSlow ? kStepSlow : kStepManual);
        ShowStepMode();
        return;
    case kCmdOrderFlow:
    case kCmdOrderLeftToRight:
    case kCmdOrderCustom: {
        const int16_t warning = edit.ChooseOrder(theCommand == kCmdOrderFlow ? kOrderFlow
                                                 : theCommand == kCmdOrderLeftToRight ? kOrderLeftToRight
                                                                                       : kOrderCustom);
        if (warning != 0) error(warning, PSTR("\x00"), false);
        // The buttons follow edit.simOrder rather than the command, so they show the order
        // ChooseOrder settled on.
        ShowOrder();
        return;
    }
    default:
        CDLOGTabDir::DoCommand(theCommand);
    }
}

int32_t RunSetupDialogFor(CWorkShtDoc* doc, Boolean withRunNow) {
    // Cancel is the starting value because IRunSetupDialog leaves `closed` unwritten when the
    // program is quitting.
    int32_t closed = kRunSetupClosedCancel;
    CRunSetupDialog* dialog = new CRunSetupDialog;
    dialog->IRunSetupDialog(doc, &closed, withRunNow);
    return closed;
}
