// shell/printing/CPrintDLOG.cpp
#include "shell/printing/CPrintDLOG.h"

#include "framework/app/CApplication.h"
#include "framework/controls/CCheckBox.h"
#include "framework/controls/CControl.h"
#include "framework/core/ErrorAlert.h"
#include "framework/core/Failure.h"
#include "framework/dialogs/CDialog.h"
#include "framework/menus/CBartender.h"
#include "framework/text/CAbstractText.h"
#include "framework/windows/CWindow.h"
#include "shell/Preferences.h"

// Runs the print options dialog. IPrintDLOG turns on the starting items and then applies the table
// row for the kind of window in front. DoModalDialog handles events until a command dismisses the
// dialog, and after each one UpdateOptionItems dims or activates the options to match the two main
// choices. On OK the state of item 22 goes into the preferences, where the next dialog finds it.
DEFINE_CLASS_INFO(CPrintDLOG, CDLOGParserDir)

Boolean gPrintDialog = false;

namespace {

// The items turned on in every dialog, and what each kind dims and turns on.
constexpr int16_t kOnAtStart[] = {5, 9, 14, 21};
// The clicked items are toggled after those of kOnAtStart, so an item in both lists would end up
// off.
struct KindSetUp {
    int16_t kind;
    std::initializer_list<int16_t> dimmed;
    std::initializer_list<int16_t> clicked;
};
// A kind without a row keeps just the starting items.
const KindSetUp kKinds[] = {
    {kPrintPlotter, {3, 5, 6, 7, 9, 10, 11, 12, 17, 20, 21}, {}},
    {kPrintBlockDialog, {3, 5, 6, 7, 9, 10, 16, 17}, {11, 12}},
    {kPrintNotebook, {3, 5, 6, 7, 11, 12, 16, 20, 21}, {17}},
    {kPrintHBlock, {}, {3}},
    {kPrintModel, {}, {3}},
};
constexpr int16_t kEditMenu = 12;
// An octal escape takes at most three digits, so this is the length byte 1 followed by the
// character 1.
constexpr unsigned char kOneLevel[] = "\0011";

}  // namespace

void CPrintDLOG::IPrintDLOG(CDirectorOwner* aSupervisor, int16_t kind) {
    IDLOGParserDir(kPrintOptionsDialog, aSupervisor);
    for (int16_t item : kOnAtStart) ClickItem(item);
    if (prefs != nullptr && (PrefsByte(prefsfield::kFlags1) & kPrintRememberedBit) != 0) ClickItem(kPrintRememberedItem);
    if (CView* levels = window->FindViewByID(kPrintLevelsItem); levels != nullptr && member(levels, CAbstractText))
        static_cast<CAbstractText*>(levels)->SetTextString(kOneLevel);
    // Kept because UpdateOptionItems must go on respecting what the kind's row has dimmed.
    dialogKind = kind;
    for (const KindSetUp& k : kKinds) {
        if (k.kind != kind) continue;
        for (int16_t item : k.dimmed) SetItemActive(item, false);
        for (int16_t item : k.clicked) ClickItem(item);
    }
}

// An item that is missing or is not a control counts as off.
Boolean CPrintDLOG::ItemOn(int16_t item) {
    CView* view = window->FindViewByID(item);
    return view != nullptr && member(view, CControl) && static_cast<CControl*>(view)->GetValue() != 0;
}

Boolean CPrintDLOG::ItemActive(int16_t item) {
    CView* view = window->FindViewByID(item);
    return view != nullptr && view->active;
}

// Flips the value, so a second call undoes the first.
void CPrintDLOG::ClickItem(int16_t item) {
    CView* view = window->FindViewByID(item);
    if (view == nullptr || !member(view, CControl)) return;
    auto* control = static_cast<CControl*>(view);
    control->SetValue(control->GetValue() != 0 ? 0 : 1);
}

void CPrintDLOG::SetItemActive(int16_t item, Boolean active) {
    CView* view = window->FindViewByID(item);
    // The loop calls this after every event, so an item already in the wanted state is left
    // untouched.
    if (view == nullptr || view->active == active) return;
    if (active) view->Activate();
    else view->Deactivate();
}

void CPrintDLOG::UpdateOptionItems() {
    if (ItemOn(kPrintWorksheetItem)) {
        for (int16_t item : {5, 6, 22}) SetItemActive(item, true);
    } else {
        for (int16_t item : {5, 6, 7, 22}) SetItemActive(item, false);
    }
    if (ItemOn(kPrintDialogsItem)) {
        // The block dialog kind has items 9 and 10 dimmed from the start, and its item 11 is on,
        // so without this test they would become active at the first event.
        if (dialogKind != kPrintBlockDialog)
            for (int16_t item : {9, 10}) SetItemActive(item, true);
        for (int16_t item : {12, 14, 15, 16, 20, 21}) SetItemActive(item, true);
    } else {
        for (int16_t item : {12, 9, 10}) SetItemActive(item, false);
        // The plotter kind has item 11 off and dimmed but leaves 14 to 16 active. Without this
        // test the first event would dim them.
        if (dialogKind != kPrintPlotter)
            for (int16_t item : {14, 15, 16}) SetItemActive(item, false);
        for (int16_t item : {20, 21}) SetItemActive(item, false);
    }
}

int32_t CPrintDLOG::DoModalDialog(int32_t defaultCmd) {
    gPrintDialog = true;
    CDialog* dialog = Dialog();
    dialog->SetDefaultCmd(defaultCmd);
    dialog->SetModal(true);
    dialog->Select();
    DisableTheMenus();
    // Turned on again after all menus were disabled, so that editing commands can be used while
    // the dialog runs.
    if (gBartender != nullptr) gBartender->EnableMenu(kEditMenu);
    // Keys go to the dialog: its first field, else the dialog itself, which takes Escape
    // and Cmd-. as Cancel.
    TakeFirstGopher();
    TRY {
        while (dismissCommand == 0) {
            // A failure while an event is handled is reported, unless it is a silent cancel, and
            // RETRY resumes the loop, so the dialog stays up.
            gApplication->Process1Event();
            UpdateOptionItems();
        }
    } CATCH {
        if (gLastError != kSilentCancel) ReportFailure(gLastError, gLastMessage);
        RETRY
    } ENDTRY
    if (dismissCommand == cmdOK && prefs != nullptr) {
        // Changes one bit and keeps the rest: flags of 0x41 become 0x49 with the item on. Any
        // dismissal other than OK leaves the preference as it was.
        const uint8_t flags = PrefsByte(prefsfield::kFlags1);
        SetPrefsByte(prefsfield::kFlags1, ItemOn(kPrintRememberedItem) ? flags | kPrintRememberedBit
                                                                         : flags & ~kPrintRememberedBit);
        writePreferences();
    }
    gPrintDialog = false;
    EnableTheMenus();
    return dismissCommand;
}

void CPrintDLOG::DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) {
    // Enter (3) and Return (13) both confirm, and are taken before the base class can treat them
    // as typing.
    if (theChar == 3 || theChar == 13) {
        EndDialog(cmdOK, true);
        return;
    }
    CDLOGParserDir::DoKeyDown(theChar, keyCode, macEvent);
}
