// The run setup dialog over the sample tank model: its fields show the model's setup,
// tabs hand their copies of the times over, refused values keep it open with the
// program's message, and a confirmed setup is what the model then runs with.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/CKorvan2App.h"
#include "app/Program.h"
#include "blockcall/GlobalsRecord.h"
#include "modelwindow/CRunSetupDialog.h"
#include "dialogs/DialogTabs.h"
#include "dialogs/tabs/CTabGrid.h"
#include "framework/dialogs/CDLOGTabs.h"
#include "framework/controls/CControl.h"
#include "framework/controls/CKorvanStdPopup.h"
#include "framework/menus/CPopupMenu.h"
#include "framework/text/CAbstractText.h"
#include "framework/text/CEditText.h"
#include "framework/core/CBureaucrat.h"
#include "framework/core/CList.h"
#include "host/display/HeadlessDisplay.h"
#include "modelwindow/CWorkShtDoc.h"
#include "shell/Preferences.h"
#include "shell/ShellGlue.h"
#include "testsupport/HeadlessDesktop.h"
#include "toolbox/events/EventSources.h"
#include "testsupport/TempPath.h"
#include "toolbox/dialogs/AlertLog.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/windows/WindowFrames.h"

namespace {

// The text in the handle has no terminating zero, so its length comes from the handle's size. A
// field without a handle reads as empty.
std::string RunSetupText(CAbstractText* field) {
    Handle h = field->GetTextHandle();
    return h == nullptr ? std::string() : std::string(*h, *h + GetHandleSize(h));
}

// Builds a Pascal string, with the length in the first byte, so the text may have at most 255
// characters. It sets the field directly, without any key events.
void RunSetupType(CAbstractText* field, const std::string& text) {
    Str255 p;
    p[0] = static_cast<unsigned char>(text.size());
    std::memcpy(p + 1, text.data(), text.size());
    field->SetTextString(p);
}

// Joins only the static text items of the latest alert, so button titles can't satisfy a search
// for a message. Without a logged alert it answers an empty string, which makes every search fail.
std::string LastAlert() {
    const auto& log = dialogs::AlertLog();
    if (log.empty()) return "";
    std::string all;
    for (const dialogs::AlertItem& item : log.back().alert.items)
        if (item.type == statText) all += item.text + "|";
    return all;
}

// The command that stands for choosing a tab: negative, with 15000 in the upper half and the tab
// in the lower. Tab 2 gives -(983040000 + 2) = -983040002.
constexpr int32_t TabCommand(int16_t tab) { return -(15000 * 65536 + tab); }

// Each test opens the dialog without a modal loop, drives it through DoCommand or posted input,
// and must end with Finish, also after Cancel. The setup being edited is the one in doc_, so tests
// change the record before Open when the dialog should start from other values.
class RunSetupDialog : public testing::Test {
protected:
    void SetUp() override {
        program_ = Program::Start(BuiltProgramFolder(KORVAN_BUILD_DIR));
        ASSERT_NE(program_, nullptr);
        SetPreferencesFolder(config_.Path());
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::yes);
        app_ = new CKorvan2App;
        app_->IKorvan2App(BuiltProgramFolder(KORVAN_BUILD_DIR), {});
        const std::string tank = folder_.Path() + "/Tank.mok";
        std::filesystem::copy_file(std::string(KORVAN_BUILD_DIR) + "/examples/models/Tank.mok", tank);
        ASSERT_TRUE(app_->OpenModelPath(tank));
        doc_ = gActiveModelDoc;
        dialogs::ClearAlertLog();
    }
    // Documents go first, while the application and the desktop they use still exist. The loop
    // counts on Dispose replacing or clearing gActiveModelDoc. The log is emptied last so that
    // alerts raised on the way out don't reach the next test.
    void TearDown() override {
        while (gActiveModelDoc != nullptr) gActiveModelDoc->Dispose();
        app_->Exit();
        testsupport::StopHeadlessDesktop();
        dialogs::ClearAlertLog();
    }
    // Returns with the dialog open, so the caller can look at its fields between commands.
    CRunSetupDialog* Open(Boolean withRunNow) {
        auto* dialog = new CRunSetupDialog;
        dialog->Open(doc_, withRunNow);
        return dialog;
    }
    // The name is turned into a Pascal string for the lookup. The cast is unchecked, so the name
    // must belong to a control; View below serves items of other kinds.
    static CControl* Control(CRunSetupDialog* d, const char* name) {
        Str255 p;
        p[0] = static_cast<unsigned char>(std::strlen(name));
        std::memcpy(p + 1, name, p[0]);
        return static_cast<CControl*>(d->FindViewByMSTAName(p));
    }
    static CView* View(CRunSetupDialog* d, const char* name) {
        Str255 p;
        p[0] = static_cast<unsigned char>(std::strlen(name));
        std::memcpy(p + 1, name, p[0]);
        return d->FindViewByMSTAName(p);
    }

    // Members are destroyed in reverse order, so the program goes before the two folders it was
    // using.
    testsupport::TempFolder config_{"rsconfig"};
    testsupport::TempFolder folder_{"rsmodels"};
    std::unique_ptr<Program> program_;
    CKorvan2App* app_ = nullptr;
    CWorkShtDoc* doc_ = nullptr;
};

TEST_F(RunSetupDialog, ShowsTheModelsSetupOnItsTabs) {
    ModelDocRecord& d = doc_->document.doc;
    // Set before Open, which fills the fields from the record. A seed of 0 is shown as an empty
    // field, while the last seed is shown as its number.
    d.randomSeed = 0;
    d.timeUnits = 4;
    CRunSetupDialog* dialog = Open(false);
    EXPECT_FALSE(Control(dialog, "RUNNOWITEM")->visible) << "opened without Run Now";
    // The expected text comes from the dialog's own number formatting, so the check doesn't depend
    // on how a whole number is written.
    EXPECT_EQ(RunSetupText(dialog->endItem), RunSetupNumberText(d.endTime));
    EXPECT_EQ(RunSetupText(dialog->end2Item), RunSetupText(dialog->endItem));
    EXPECT_EQ(RunSetupText(dialog->seedItem), "");
    EXPECT_EQ(RunSetupText(dialog->lastSeedItem), std::to_string(d.lastSeed));
    // Every tab's copy of the unit popup has to start from the one stored unit.
    for (CKorvanStdPopup* popup : dialog->unitPopups) {
        EXPECT_EQ(popup->popupMenu->selection, 4);
        EXPECT_GT(popup->horizEncl, 0) << "at its placeholder, not the panel's corner";
        EXPECT_GT(popup->vertEncl, 0);
    }
    EXPECT_EQ(dialog->currentTab, 1);
    // Leaving tab 1 copies its times to tab 2; leaving tab 2 copies them back.
    RunSetupType(dialog->endItem, "77");
    dialog->DoCommand(TabCommand(2));
    EXPECT_EQ(dialog->currentTab, 2);
    EXPECT_EQ(RunSetupText(dialog->end2Item), "77");
    // The runs and the unit are changed in the second tab's copies only, so the 4 and the 6 found
    // in the record must have come from the tab shown and not from the first tab's fields.
    RunSetupType(dialog->runs2Item, "4");
    dialog->unitPopups[1]->popupMenu->SelectItem(6, kPMSelect);
    dialog->DoCommand(kRunSetupClosedOK);
    EXPECT_EQ(dialog->dismissCommand, kRunSetupClosedOK);
    EXPECT_EQ(d.endTime, 77.0);
    EXPECT_EQ(d.numRuns, 4);
    EXPECT_EQ(d.timeUnits, 6) << "the unit chosen on the tab shown is saved";
    EXPECT_TRUE(doc_->dirty);
    int32_t result = 0;
    // DoCommand only stores the values and sets dismissCommand; Finish ends the dialog and hands
    // the command back as the result. The dialog is not touched after it.
    dialog->Finish(dialog->dismissCommand, &result);
    EXPECT_EQ(result, kRunSetupClosedOK);
    EXPECT_EQ(d.runSetupTab, 2);
}

TEST_F(RunSetupDialog, RefusedValuesKeepItOpenWithTheMessage) {
    ModelDocRecord& d = doc_->document.doc;
    // Copied by value, because d refers to the live record and would show a wrongly stored end
    // time on both sides of the comparison.
    const double end = d.endTime;
    CRunSetupDialog* dialog = Open(true);
    EXPECT_TRUE(Control(dialog, "RUNNOWITEM")->visible);
    // Equal times are the boundary case: the end has to be greater than the start, so a run of no
    // length is refused too.
    RunSetupType(dialog->endItem, RunSetupText(dialog->startItem));
    dialog->DoCommand(kRunSetupClosedRunNow);
    // A dismissCommand of 0 means nothing has been decided and the dialog stays open.
    EXPECT_EQ(dialog->dismissCommand, 0);
    EXPECT_NE(LastAlert().find("greater than the start time"), std::string::npos) << LastAlert();
    // The end time is made valid first, so that the run count is the value refused. 32768 is one
    // more than a signed 16-bit number can hold.
    RunSetupType(dialog->endItem, "50");
    RunSetupType(dialog->runsItem, "32768");
    dialog->DoCommand(kRunSetupClosedOK);
    EXPECT_EQ(dialog->dismissCommand, 0);
    EXPECT_FALSE(LastAlert().empty());
    // The end time of 50 was acceptable by itself, yet it must not reach the record: one refused
    // field keeps all of them from being stored.
    EXPECT_EQ(d.endTime, end);
    // Cancel stores nothing but the tab.
    dialog->DoCommand(kRunSetupClosedCancel);
    int32_t result = 0;
    dialog->Finish(dialog->dismissCommand, &result);
    EXPECT_EQ(result, kRunSetupClosedCancel);
    EXPECT_EQ(d.endTime, end);
}

TEST_F(RunSetupDialog, RadioButtonsFollowTheChoices) {
    ModelDocRecord& d = doc_->document.doc;
    // The custom order has to be in the record before Open, since giving it up for another order
    // is what brings the alert.
    d.simOrder = 3;
    CRunSetupDialog* dialog = Open(true);
    dialog->DoCommand(kCmdOrderFlow);
    EXPECT_NE(LastAlert().find("custom simulation order"), std::string::npos) << LastAlert();
    // The alert doesn't stop the choice: the flow button is on afterwards and the custom one is
    // off.
    EXPECT_EQ(Control(dialog, "SIMFLOWITEM")->GetValue(), 1);
    EXPECT_EQ(Control(dialog, "CUSTOMSIMORDER")->GetValue(), 0);
    dialog->DoCommand(kCmdStepsManual);
    EXPECT_EQ(Control(dialog, "AUTOMANITEM")->GetValue(), 1);
    EXPECT_EQ(Control(dialog, "AUTOFSITEM")->GetValue(), 0);
    dialog->DoCommand(kCmdEnterSteps);
    EXPECT_EQ(Control(dialog, "ENTERSTEPSITEM")->GetValue(), 1);
    // A later choice replaces the earlier one, so the order stored by OK is 0 for left to right
    // and not the flow order chosen first.
    dialog->DoCommand(kCmdOrderLeftToRight);
    dialog->DoCommand(kRunSetupClosedOK);
    EXPECT_EQ(d.simOrder, 0);
    EXPECT_EQ(d.timeStepChoice, 0);
    // 0 means the steps field holds a number of steps; with 1 it holds a step size.
    EXPECT_EQ(d.enterDeltaTime, 0);
    int32_t result = 0;
    dialog->Finish(dialog->dismissCommand, &result);
}

TEST_F(RunSetupDialog, TheModelRunsWithTheEndTimeAndStepsConfirmed) {
    CRunSetupDialog* dialog = Open(true);
    // Chosen before the values are typed, so that 51 is taken as a number of steps and not as a
    // step size.
    dialog->DoCommand(kCmdEnterSteps);
    RunSetupType(dialog->startItem, "0");
    RunSetupType(dialog->endItem, "25");
    RunSetupType(dialog->stepsItem, "51");
    dialog->DoCommand(kRunSetupClosedRunNow);
    ASSERT_EQ(dialog->dismissCommand, kRunSetupClosedRunNow) << LastAlert();
    int32_t result = 0;
    dialog->Finish(dialog->dismissCommand, &result);
    ASSERT_EQ(result, kRunSetupClosedRunNow);
    // Finish only reports that Run Now was chosen; starting the run is left to the caller, here
    // the test.
    EXPECT_FALSE(doc_->RunSimulation());
    EXPECT_EQ(globals.NUMSTEPS, 51);
    // Both ends count as steps, so 51 steps from 0 to 25 span 50 intervals of 25 / 50 = 0.5.
    EXPECT_DOUBLE_EQ(globals.DELTATIME, 0.5);
    EXPECT_DOUBLE_EQ(globals.ENDTIME, 25.0);
}

// A number corrected from the keyboard: a click into the field, Ctrl+A, and the new value
// typed replace the old one; Home and End move the caret within it.
TEST_F(RunSetupDialog, CtrlAThenTypingReplacesAFieldsValue) {
    CRunSetupDialog* dialog = Open(false);
    dialog->tabsWindow->Select();
    RunSetupType(dialog->endItem, "50");
    CAbstractText* field = dialog->endItem;
    // Prepares the field's drawing surroundings before its coordinates are converted. The point
    // used is halfway down the field and 4 in from its left edge; a LongPt takes the vertical
    // value first.
    field->Prepare();
    LongPt inside{(field->frame.top + field->frame.bottom) / 2, field->frame.left + 4};
    Point local{};
    field->FrameToWind(&inside, &local);
    // FrameToWind answers window coordinates, but LocalToGlobal works from the current port and
    // its origin. The port must therefore be this window's, with the origin at 0, 0, or the click
    // would land elsewhere.
    MacSetPort(dialog->tabsWindow->GetMacPort());
    SetOrigin(0, 0);
    LocalToGlobal(&local);
    // The port and origin were changed directly, so the framework's note of which view is prepared
    // no longer holds; this makes the next Prepare do its full work.
    CView::ForceNextPrepare();
    // Runs the loop until the posted input has been taken, then five turns more, because an event
    // taken from the display may still have to be handled. The limit of 300 keeps input that is
    // never taken from hanging the test.
    auto pump = [&] {
        for (int turn = 0; turn < 300 && host::Headless().Pending() > 0; ++turn) app_->Process1Event();
        for (int turn = 0; turn < 5; ++turn) app_->Process1Event();
    };
    host::Headless().PostClick(local.h, local.v);
    // Ctrl+A is posted as the letter with cmdKey. Had it not selected the whole text, the typed
    // digits would join the old 50.
    host::Headless().PostKey(0x00, 'a', cmdKey);
    for (char c : std::string("2000")) host::Headless().PostKey(0x00, static_cast<uint8_t>(c));
    pump();
    EXPECT_EQ(RunSetupText(field), "2000");
    // From 2000, Home and 1 give 12000, then End and 5 give 120005; a caret that failed to move
    // would put a digit in another place.
    host::Headless().PostKey(0x73, 0);   // Home
    host::Headless().PostKey(0x00, '1');
    host::Headless().PostKey(0x77, 0);   // End
    host::Headless().PostKey(0x00, '5');
    pump();
    EXPECT_EQ(RunSetupText(field), "120005");
    dialog->DoCommand(kRunSetupClosedCancel);
    int32_t result = 0;
    dialog->Finish(dialog->dismissCommand, &result);
}

// Only the field that takes the keys shows a caret: when the dialog comes up, after a click
// into another field, and after a refused value selects the field to correct.
TEST_F(RunSetupDialog, OnlyTheFieldWithTheKeyboardShowsACaret) {
    CRunSetupDialog* dialog = Open(true);
    dialog->tabsWindow->Select();
    auto pump = [&] {
        for (int turn = 0; turn < 300 && host::Headless().Pending() > 0; ++turn) app_->Process1Event();
        for (int turn = 0; turn < 5; ++turn) app_->Process1Event();
    };
    pump();
    CAbstractText* const fields[] = {dialog->startItem, dialog->endItem, dialog->stepsItem,
                                     dialog->seedItem, dialog->runsItem};
    // Collects the fields whose TextEdit record is marked active, the state in which TextEdit
    // shows a caret or selection. A field without such a record is passed over.
    auto activeFields = [&] {
        std::vector<CAbstractText*> active;
        for (CAbstractText* field : fields) {
            auto* text = dynamic_cast<CEditText*>(field);
            if (text != nullptr && text->macTE != nullptr && (*text->macTE)->active) active.push_back(field);
        }
        return active;
    };
    // The size is asserted first because active[0] needs an entry. A failed ASSERT leaves only
    // this lambda, so the test goes on to its next step.
    auto expectOnly = [&](CAbstractText* field) {
        const std::vector<CAbstractText*> active = activeFields();
        ASSERT_EQ(active.size(), 1u) << "fields with a caret or a selection shown";
        EXPECT_EQ(active[0], field);
        EXPECT_EQ(gGopher, field) << "the field shown active is the one that takes the keys";
    };
    // When the dialog comes up it may have no active field at all; the rule checked here is only
    // that an active one is also gGopher, the view that gets the keys.
    for (CAbstractText* field : activeFields()) EXPECT_EQ(gGopher, field) << "a caret in a field that takes no keys";

    CAbstractText* runs = dialog->runsItem;
    runs->Prepare();
    LongPt inside{(runs->frame.top + runs->frame.bottom) / 2, runs->frame.left + 4};
    Point local{};
    runs->FrameToWind(&inside, &local);
    MacSetPort(dialog->tabsWindow->GetMacPort());
    SetOrigin(0, 0);
    LocalToGlobal(&local);
    CView::ForceNextPrepare();
    host::Headless().PostClick(local.h, local.v);
    pump();
    expectOnly(runs);

    // The keyboard is in the runs field at this point, so finding it in the end time field
    // afterwards shows that the refusal moved it there.
    RunSetupType(dialog->endItem, RunSetupText(dialog->startItem));
    dialog->DoCommand(kRunSetupClosedOK);
    ASSERT_EQ(dialog->dismissCommand, 0);
    pump();
    expectOnly(dialog->endItem);

    dialog->DoCommand(kRunSetupClosedCancel);
    int32_t result = 0;
    dialog->Finish(dialog->dismissCommand, &result);
}

// Start and end times that are not numbers are refused without losing the step size typed:
// the steps field keeps its text and is drawn as the end time field is.
TEST_F(RunSetupDialog, RefusedTimesLeaveTheStepSizeAsTyped) {
    ModelDocRecord& d = doc_->document.doc;
    // Set before Open so that the steps field takes a step size, which is what 0.25 is meant as.
    d.enterDeltaTime = 1;
    CRunSetupDialog* dialog = Open(true);
    dialog->tabsWindow->Select();
    // No input is posted here, so a fixed number of turns is enough to let pending drawing happen.
    auto pump = [&] {
        for (int turn = 0; turn < 8; ++turn) app_->Process1Event();
    };
    RunSetupType(dialog->stepsItem, "0.25");
    RunSetupType(dialog->startItem, "abc");
    dialog->DoCommand(kRunSetupClosedOK);
    ASSERT_EQ(dialog->dismissCommand, 0);
    EXPECT_NE(LastAlert().find("must be numbers"), std::string::npos) << LastAlert();
    EXPECT_EQ(RunSetupText(dialog->stepsItem), "0.25");
    pump();
    // The inside of a field, left of its text, in the colour the screen shows.
    auto fieldPaper = [&](CAbstractText* field) {
        // Converts the field's frame to window coordinates and samples one pixel 3 above the
        // bottom and 4 in from the right, which the short texts don't reach. The screen is an
        // array of rows, so the index is v * width + h in global coordinates, and the mask keeps
        // the 24 colour bits.
        Rect r;
        field->FrameToWindR(&field->frame, &r);
        MacSetPort(dialog->tabsWindow->GetMacPort());
        SetOrigin(0, 0);
        Point g{static_cast<int16_t>(r.bottom - 3), static_cast<int16_t>(r.right - 4)};
        LocalToGlobal(&g);
        CView::ForceNextPrepare();
        return ScreenPixels()[g.v * ScreenWidth() + g.h] & 0xFFFFFF;
    };
    EXPECT_EQ(fieldPaper(dialog->stepsItem), fieldPaper(dialog->endItem));
    dialog->DoCommand(kRunSetupClosedCancel);
    int32_t result = 0;
    dialog->Finish(dialog->dismissCommand, &result);
}

// Every item shows on its own tab only, and the buttons lie wholly inside the window
// below the tab strip.
TEST_F(RunSetupDialog, EachTabShowsOnlyItsItemsAndTheButtonsFit) {
    CRunSetupDialog* dialog = Open(true);
    CDLOGTabs* window = dialog->tabsWindow;
    LongRect interior;
    window->GetInterior(&interior);
    for (const char* button : {"OKITEM", "CANCELITEM", "RUNNOWITEM"}) {
        SCOPED_TRACE(button);
        CControl* c = Control(dialog, button);
        ASSERT_NE(c, nullptr);
        // Takes two conversions: from the button's frame to the panorama that encloses it, then
        // from the panorama to the window, where the interior is measured. Comparing after the
        // first alone would leave out the panorama's offset below the tab strip.
        LongRect f = c->frame;
        c->FrameToEnclR(&f);
        LongRect inWindow = f;
        window->dialogPanorama->FrameToEnclR(&inWindow);
        EXPECT_LE(inWindow.bottom, interior.bottom) << "not clipped at the bottom";
        EXPECT_TRUE(c->visible);
    }
    struct Case { int32_t tab; bool comments; };
    // The comments belong to tab 4 alone, and visiting the other tabs first shows that they stay
    // hidden until then.
    for (const Case c : {Case{1, false}, Case{2, false}, Case{3, false}, Case{4, true}}) {
        SCOPED_TRACE(c.tab);
        dialog->ChangeTabSelection(c.tab);
        EXPECT_EQ(View(dialog, "COMMENTSITEM")->visible, c.comments);
        EXPECT_EQ(View(dialog, "L13")->visible, c.comments) << "the Comments label";
    }
    dialog->DoCommand(kRunSetupClosedCancel);
    int32_t result = 0;
    dialog->Finish(dialog->dismissCommand, &result);
}

// A click on Run Setup's close box, where a person clicks it, leaves the modal dialog
// open with nothing decided; its buttons still close it.
TEST_F(RunSetupDialog, ItsCloseBoxDoesNotCloseIt) {
    // Counts the application's open directors, with 0 when it has no list yet. The count from
    // before the dialog is compared at the end to show that the dialog's director is really gone.
    auto directors = [this] { return app_->directors == nullptr ? 0 : app_->directors->GetNumItems(); };
    const int32_t before = directors();
    CRunSetupDialog* dialog = Open(false);
    // Open alone doesn't make the dialog modal, and the close box is to be tried in the modal
    // state.
    dialog->BeginModalDialog();
    CDLOGTabs* window = dialog->tabsWindow;
    window->Select();
    // The box comes from the window's frame parts, already in screen coordinates, so its centre is
    // posted without the conversion that points inside a view need.
    const Rect box = windows::PartsOf(reinterpret_cast<WindowPeek>(window->GetMacPort())).goAway;
    ASSERT_FALSE(EmptyRect(&box)) << "the window has a close box";
    gInitializing = 0;   // the event loop of a running program
    host::Headless().PostClick(static_cast<int16_t>((box.left + box.right) / 2),
                               static_cast<int16_t>((box.top + box.bottom) / 2));
    for (int turn = 0; turn < 5; ++turn) app_->Process1Event();
    // Three signs together show that the click did nothing: no command recorded, the dialog not
    // marked as closed by itself, and its window still visible.
    EXPECT_EQ(dialog->dismissCommand, 0);
    EXPECT_FALSE(dialog->closedItself);
    EXPECT_TRUE(window->IsVisible());
    dialog->DoCommand(kRunSetupClosedCancel);
    EXPECT_EQ(dialog->dismissCommand, kRunSetupClosedCancel);
    int32_t result = 0;
    dialog->Finish(dialog->dismissCommand, &result);
    EXPECT_EQ(directors(), before) << "Cancel still ends it";
}

// The field given the keyboard puts the input method's window at its top-left corner, as
// its enclosure counts it, on the screen.
TEST_F(RunSetupDialog, TheFieldTakingTheKeyboardPlacesTheInputMethodsWindow) {
    CRunSetupDialog* dialog = Open(false);
    dialog->tabsWindow->Select();
    // Starts from a known corner so that a place left by an earlier field can't pass for the right
    // one.
    host::Display().SetTextInputPlace({0, 0});
    auto* field = dialog->endItem;
    // Selects from 0 to 32767, which covers any text in the field, and it is this call that should
    // move the input method's window.
    field->SetSelection(0, 32767, true);
    LongPt corner{field->frame.top, field->frame.left};
    // The corner is converted to the enclosure's coordinates and these are used as window
    // coordinates, matching how the field itself counts its place. Converting with FrameToWind
    // would check a different rule.
    field->FrameToEncl(&corner);
    MacSetPort(dialog->tabsWindow->GetMacPort());
    SetOrigin(0, 0);
    Point expected{static_cast<int16_t>(corner.v), static_cast<int16_t>(corner.h)};
    LocalToGlobal(&expected);
    CView::ForceNextPrepare();
    const auto place = host::Display().GetTextInputPlace();
    EXPECT_EQ(place.h, expected.h);
    EXPECT_EQ(place.v, expected.v);
    EXPECT_GT(place.v, 0) << "within the dialog on the screen";
    dialog->DoCommand(kRunSetupClosedCancel);
    int32_t result = 0;
    dialog->Finish(dialog->dismissCommand, &result);
}

TEST_F(RunSetupDialog, AClickOnATabShowsThatTabsItems) {
    CRunSetupDialog* dialog = Open(false);
    CDLOGTabs* window = dialog->tabsWindow;
    // The types are checked before the casts below, which would otherwise treat a different pane
    // as a tab strip.
    ASSERT_TRUE(member(window->tabGrid, CTabGrid)) << "the strip of block dialogs runs above the items";
    auto* strip = static_cast<CTabGrid*>(window->tabGrid);
    ASSERT_TRUE(member(window->dialogPanorama, CTabbedDlgPane));
    EXPECT_GE(strip->GetNumTabs(), 2);
    EXPECT_EQ(strip->GetSelection(), 1);
    // Both frames are converted to the coordinates of their enclosure, so the top of the items can
    // be compared directly with the bottom of the strip.
    LongRect canvas = window->dialogPanorama->frame, tabs = strip->frame;
    window->dialogPanorama->FrameToEnclR(&canvas);
    strip->FrameToEnclR(&tabs);
    EXPECT_GE(canvas.top, tabs.bottom) << "the items sit below the tabs";
    EXPECT_TRUE(dialog->endItem->visible);
    EXPECT_FALSE(dialog->end2Item->visible);
    EXPECT_FALSE(Control(dialog, "RUNNOWITEM")->visible) << "opened without Run Now";

    // A real click in the middle of tab 2, read from the event queue as a person's would be.
    window->Select();
    // Tabs are counted from 1, so entry 2 belongs to the second tab. The vertical middle is taken
    // from the top and the row height, not from the rectangle's bottom: a top of 4 with a row
    // height of 20 would give (4 + 4 + 20) / 2 = 14.
    const Rect& tab = strip->tabRects[2];
    LongPt middle{(tab.top + tab.top + kTabRowHeight) / 2, (tab.left + tab.right) / 2};
    Point local{};
    strip->FrameToWind(&middle, &local);
    MacSetPort(window->GetMacPort());
    SetOrigin(0, 0);
    LocalToGlobal(&local);
    CView::ForceNextPrepare();
    // Typed while tab 1 is still shown, so that the click has a new value to carry over to tab 2's
    // copy.
    RunSetupType(dialog->endItem, "66");
    host::Headless().PostClick(local.h, local.v);
    for (int turn = 0; turn < 5; ++turn) app_->Process1Event();
    EXPECT_EQ(strip->GetSelection(), 2);
    // The strip's own selection could change without the dialog knowing, so the director's current
    // tab is checked separately.
    EXPECT_EQ(dialog->currentTab, 2) << "the director heard the tab's command";
    EXPECT_TRUE(dialog->end2Item->visible);
    EXPECT_FALSE(dialog->endItem->visible);
    EXPECT_FALSE(Control(dialog, "RUNNOWITEM")->visible) << "a tab change keeps it hidden";
    EXPECT_EQ(RunSetupText(dialog->end2Item), "66") << "leaving tab 1 handed its times over";

    // Choosing a tab by program goes through the strip too.
    dialog->ChangeTabSelection(1);
    EXPECT_EQ(strip->GetSelection(), 1);
    EXPECT_TRUE(dialog->endItem->visible);
    dialog->DoCommand(kRunSetupClosedCancel);
    int32_t result = 0;
    dialog->Finish(dialog->dismissCommand, &result);
}

// Going from one tab to the next by clicks on the strip leaves nothing of the tab left
// behind: over the strip and where the left tab's unit popup had its title, the dialog
// shows what it shows when it is drawn on the new tab straight away.
TEST_F(RunSetupDialog, ATabReachedByClicksLooksAsWhenDrawnAfresh) {
    auto pump = [this] {
        for (int turn = 0; turn < 6; ++turn) app_->Process1Event();
    };
    // Posts a real click on the middle of a tab, going from the strip's frame to the window and
    // then to the screen. Calling ChangeTabSelection instead would skip the redrawing that a click
    // sets off.
    auto clickTab = [](CRunSetupDialog* d, int16_t tab) {
        auto* strip = static_cast<CTabGrid*>(d->tabsWindow->tabGrid);
        const Rect& r = strip->tabRects[tab];
        LongPt middle{(r.top + r.top + kTabRowHeight) / 2, (r.left + r.right) / 2};
        Point p{};
        strip->FrameToWind(&middle, &p);
        MacSetPort(d->tabsWindow->GetMacPort());
        SetOrigin(0, 0);
        LocalToGlobal(&p);
        CView::ForceNextPrepare();
        host::Headless().PostClick(p.h, p.v);
    };
    // Reads the rectangles from the screen itself, pixel by pixel, so leftovers that no view knows
    // of are caught. The rectangles are in window coordinates, which lets those measured in the
    // first dialog be used again for the second.
    auto pixels = [](CRunSetupDialog* d, const std::vector<Rect>& rects) {
        MacSetPort(d->tabsWindow->GetMacPort());
        SetOrigin(0, 0);
        std::vector<uint32_t> out;
        for (const Rect& r : rects)
            for (int16_t v = r.top; v < r.bottom; ++v)
                for (int16_t h = r.left; h < r.right; ++h) {
                    Point g{v, h};
                    LocalToGlobal(&g);
                    out.push_back(ScreenPixels()[g.v * ScreenWidth() + g.h] & 0xFFFFFF);
                }
        CView::ForceNextPrepare();
        return out;
    };

    CRunSetupDialog* dialog = Open(false);
    auto* strip = static_cast<CTabGrid*>(dialog->tabsWindow->tabGrid);
    ASSERT_GE(strip->GetNumTabs(), 3);
    dialog->tabsWindow->Select();
    pump();
    clickTab(dialog, 2);
    pump();
    ASSERT_EQ(strip->GetSelection(), 2);
    // The strip and the titles of the popups shown on tab 2, taken while they show.
    std::vector<Rect> watched;
    Rect r;
    strip->FrameToWindR(&strip->frame, &r);
    watched.push_back(r);
    for (CKorvanStdPopup* popup : dialog->unitPopups) {
        // Only tab 2's popups matter, since they are the ones that could leave something behind on
        // tab 3. The rectangle is then cut down to the title, from the popup's left edge for
        // titleWidth.
        if (popup->tabNumber != 2) continue;
        popup->FrameToWindR(&popup->frame, &r);
        r.right = static_cast<int16_t>(r.left + popup->titleWidth);
        watched.push_back(r);
    }
    // One rectangle is the strip, so at least one more has to come from a popup; with the strip
    // alone the title would go unchecked.
    ASSERT_GE(watched.size(), 2u) << "tab 2 has a unit popup";
    const std::vector<uint32_t> onTab2 = pixels(dialog, watched);
    clickTab(dialog, 3);
    pump();
    EXPECT_EQ(strip->GetSelection(), 3);
    const std::vector<uint32_t> afterClicks = pixels(dialog, watched);
    dialog->DoCommand(kRunSetupClosedCancel);
    int32_t result = 0;
    dialog->Finish(dialog->dismissCommand, &result);
    // Lets the first dialog's closing be handled before a second one is opened and its pixels are
    // read.
    pump();

    CRunSetupDialog* fresh = Open(false);
    fresh->tabsWindow->Select();
    // Goes from the first tab straight to tab 3, so tab 2 has never been drawn in this dialog.
    fresh->ChangeTabSelection(3);
    pump();
    const std::vector<uint32_t> drawnAfresh = pixels(fresh, watched);
    fresh->DoCommand(kRunSetupClosedCancel);
    fresh->Finish(fresh->dismissCommand, &result);

    // Guards the comparison after it: if tabs 2 and 3 looked alike in the watched places, equal
    // pixels would prove nothing about leftovers.
    EXPECT_NE(onTab2, drawnAfresh) << "tab 2 looks otherwise";
    EXPECT_EQ(afterClicks, drawnAfresh) << "nothing of tab 2 is left on the strip or where its popup stood";
}

}  // namespace
