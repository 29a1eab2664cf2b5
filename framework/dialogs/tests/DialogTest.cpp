// Dialog windows and their directors: the modal loop and how it ends, Tab order, the
// default and Cancel keys, validation before OK and closing, and failures in the loop.
#include "framework/core/Failure.h"
#include "framework/dialogs/tests/DialogTestSupport.h"
#include "framework/dialogs/tests/HandDialog.h"
#include "toolbox/events/Events.h"

namespace {

using namespace dialogtest;
using testsupport::LastAlertText;

// Drives a hand-built dialog with two text fields, name and count, and mostly looks at how it ends
// and where the focus is. Open prepares a director whose count field holds a valid 10, so a test
// that wants a refusal must spoil the field itself. RunModal feeds scripted steps to the modal
// loop and returns the command that ended it, while tests of focus alone call BeginDialog and send
// keys directly. The alert log shows what the user would have been told.
class Dialogs : public DialogTest {
protected:
    HandDialogDirector* Open(Boolean withButtons = true) {
        HandDialogDirector* d = new HandDialogDirector;
        d->IHandDialog(app_, withButtons);
        d->count->SetIntValue(10);
        return d;
    }
    static std::string Text(CDialogText* field) {
        Str255 s;
        field->GetTextString(s);
        return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
    }
};

TEST_F(Dialogs, TheModalLoopEndsWithTheCommandOfTheKeyOrButton) {
    struct Case {
        const char* what;
        std::function<void()> step;
        int32_t result;
    };
    const Case cases[] = {
        {"Return clicks the default button", Key(kReturnKey, kReturnChar), 100},
        {"Enter clicks the default button", Key(kEnterKey, kEnterChar), 100},
        {"Escape clicks Cancel", Key(kEscapeKey, kEscapeChar), 101},
        {"Command-period clicks Cancel", Key(0x2F, '.', cmdKey), 101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own director, since a finished run leaves its dismiss command behind.
        HandDialogDirector* d = Open();
        EXPECT_EQ(RunModal(d, {c.step}), c.result);
        EXPECT_EQ(d->dialog->defaultButton, d->ok);
        EXPECT_TRUE(d->dialog->IsModal());
        d->Dispose();
    }
    EXPECT_TRUE(dialogs::AlertLog().empty());
}

TEST_F(Dialogs, OkWithAnInvalidIntegerShowsAlert129AndTheDialogStaysUntilItIsMended) {
    HandDialogDirector* d = Open();
    // Tab goes from name to count and selects its text, so typing "101" replaces the 10. Return is
    // refused and the loop goes on; the empty steps let it run before "7" is typed over the bad
    // value and Return is pressed again.
    const int32_t result = RunModal(d, {Key(kTabKey, kTabChar), Type("101"), Key(kReturnKey, kReturnChar), [] {},
                                        [] {}, [] {}, Type("7"), Key(kReturnKey, kReturnChar)});
    EXPECT_EQ(result, 100);
    // Just one alert: the second Return finds 7, which is within 0 to 100.
    ASSERT_EQ(dialogs::AlertLog().size(), 1u);
    EXPECT_EQ(dialogs::AlertLog()[0].alert.alertID, 129);
    EXPECT_NE(LastAlertText().find("Please type a whole number from 0 to 100."), std::string::npos) << LastAlertText();
    EXPECT_EQ(d->count->GetIntValue(), 7);
    d->Dispose();
}

TEST_F(Dialogs, CancelEndsTheDialogWithoutValidation) {
    HandDialogDirector* d = Open();
    // The "x" would fail as an integer, but Cancel returns 101 without looking at the fields, so
    // no alert appears.
    EXPECT_EQ(RunModal(d, {Key(kTabKey, kTabChar), Type("x"), Key(kEscapeKey, kEscapeChar)}), 101);
    EXPECT_TRUE(dialogs::AlertLog().empty());
    d->Dispose();
}

TEST_F(Dialogs, TheCloseBoxEndsAModalDialogWithFourWhenItsFieldsAreValid) {
    HandDialogDirector* d = Open();
    EXPECT_EQ(RunModal(d, {[d] { d->dialog->Close(); }}), kDismissedByClose);
    EXPECT_TRUE(dialogs::AlertLog().empty());
    d->Dispose();

    // With an invalid field the window stays and the field keeps the focus.
    d = Open();
    // The focus starts in name, so finding it in count shows that the refused close moved it
    // there. The loop is still running afterwards, and Escape is needed to end it.
    const int32_t result = RunModal(d, {[d] { d->count->SetTextString(testsupport::P("")); },
                                        [d] { d->dialog->Close(); },
                                        [d] { EXPECT_EQ(gGopher, d->count); },
                                        Key(kEscapeKey, kEscapeChar)});
    EXPECT_EQ(result, 101);
    ASSERT_EQ(dialogs::AlertLog().size(), 1u);
    EXPECT_NE(LastAlertText().find("A value is required here."), std::string::npos);
    d->Dispose();
}

TEST_F(Dialogs, FailuresInsideTheLoopAreReportedExceptTheSilentOnesAndTheDialogGoesOn) {
    HandDialogDirector* d = Open();
    // Each step fails inside the loop, which has to catch the failure and carry on, or the later
    // steps and the final Escape would never run.
    const int32_t result = RunModal(d, {[] { Failure(kSilentCancel, 0); }, [] { Failure(kSilentAbort, 0); },
                                        [] { Failure(-43, 0); }, Key(kEscapeKey, kEscapeChar)});
    EXPECT_EQ(result, 101);
    ASSERT_EQ(dialogs::AlertLog().size(), 1u) << "only the failure -43 is shown";
    EXPECT_NE(LastAlertText().find("-43"), std::string::npos) << LastAlertText();
    d->Dispose();
}

TEST_F(Dialogs, TheMenusAreDisabledForTheModalLoopAndRestoredAfterIt) {
    // SetMenuBarState returns the state it replaces, so reading the state means setting something
    // and putting the answer back at once.
    const int32_t before = gBartender->SetMenuBarState(-1);
    gBartender->SetMenuBarState(before);
    HandDialogDirector* d = Open();
    // Starts at -2, so the check for 0 fails if the step did not run.
    int32_t during = -2;
    RunModal(d, {[&] {
                     during = gBartender->SetMenuBarState(0);
                     gBartender->SetMenuBarState(during);
                 },
                 Key(kEscapeKey, kEscapeChar)});
    EXPECT_EQ(during, 0);
    const int32_t after = gBartender->SetMenuBarState(-1);
    gBartender->SetMenuBarState(after);
    EXPECT_EQ(after, before);
    d->Dispose();
}

TEST_F(Dialogs, TabMovesBetweenTheFieldsAndWrapsBothWays) {
    HandDialogDirector* d = Open();
    d->BeginDialog();
    ASSERT_EQ(gGopher, d->name) << "the first candidate takes the focus";
    struct Step {
        bool forward;
        CView* gopher;
    };
    // With two fields each direction wraps at once: forward from count returns to name, and
    // backward from name goes to count.
    const Step steps[] = {{true, d->count}, {true, d->name}, {false, d->count}, {false, d->name}};
    for (const Step& s : steps) {
        d->dialog->DoTab(s.forward);
        EXPECT_EQ(gGopher, s.gopher);
    }
    // The field that takes the focus has its whole text selected.
    d->dialog->DoTab(true);
    int32_t start = -1, end = -1;
    // The field holds "10", so a full selection runs from 0 to 2.
    d->count->GetSelection(&start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 2);

    // Shift-Tab as a key goes backwards.
    EventRecord e{};
    // The direction comes from the event's modifiers; the key and character are those of a plain
    // Tab.
    e.modifiers = shiftKey;
    d->dialog->DoKeyDown(kTabChar, kTabKey, &e);
    EXPECT_EQ(gGopher, d->name);
    d->Dispose();
}

TEST_F(Dialogs, AFieldWithAnInvalidValueKeepsTheFocusAndItsText) {
    HandDialogDirector* d = Open();
    d->BeginDialog();
    d->dialog->DoTab(true);
    ASSERT_EQ(gGopher, d->count);
    // Set directly, without a check, so the refusal comes when Tab tries to leave the field.
    d->count->SetTextString(testsupport::P("abc"));
    d->dialog->DoTab(true);
    EXPECT_EQ(gGopher, d->count);
    EXPECT_EQ(Text(d->count), "abc");
    ASSERT_EQ(dialogs::AlertLog().size(), 1u);
    // The alert speaks of the range although "abc" is no number, as Validate picks that message
    // whenever the range is shown.
    EXPECT_NE(LastAlertText().find("from 0 to 100"), std::string::npos);
    d->Dispose();
}

TEST_F(Dialogs, ATabInADialogWhoseOnlyCandidateIsTheGopherChangesNothing) {
    HandDialogDirector* d = Open();
    // A hidden field cannot take the focus, which leaves name as the only candidate; Tab then
    // comes back to it in either direction.
    d->count->Hide();
    d->BeginDialog();
    ASSERT_EQ(gGopher, d->name);
    d->dialog->DoTab(true);
    d->dialog->DoTab(false);
    EXPECT_EQ(gGopher, d->name);
    d->Dispose();
}

TEST_F(Dialogs, ReturnWithoutADefaultButtonDoesNothingAndEscapeWithoutCancelGoesUp) {
    // Built without buttons, so there is neither a default button for Return nor a Cancel button
    // for Escape.
    HandDialogDirector* d = Open(false);
    d->BeginDialog();
    EventRecord e{};
    d->dialog->DoKeyDown(kReturnChar, kReturnKey, &e);
    EXPECT_EQ(d->dismissCommand, 0);
    EXPECT_EQ(d->keysUp, "") << "Return stops at the dialog";
    // The dialog's supervisor is its director: Escape reaches it.
    d->dialog->DoKeyDown(kEscapeChar, kEscapeKey, &e);
    EXPECT_EQ(d->dismissCommand, 0);
    EXPECT_EQ(d->keysUp, "\x1b");
    d->Dispose();
}

TEST_F(Dialogs, EndDialogRecordsTheCommandOnlyWhenValidationPasses) {
    HandDialogDirector* d = Open();
    d->BeginDialog();
    // 200 is above the field's maximum of 100. With validation the call is refused and records
    // nothing; without it the same field does not stand in the way.
    d->count->SetTextString(testsupport::P("200"));
    EXPECT_FALSE(d->EndDialog(100, true));
    EXPECT_EQ(d->dismissCommand, 0);
    EXPECT_TRUE(d->EndDialog(100, false));
    EXPECT_EQ(d->dismissCommand, 100);
    d->Dispose();
}

TEST_F(Dialogs, FindButtonAndCommandEnabling) {
    HandDialogDirector* d = Open();
    EXPECT_EQ(d->dialog->FindButton(101), d->cancel);
    // An unknown command gives null, and SetDefaultCmd relies on no such button to leave the
    // default alone.
    EXPECT_EQ(d->dialog->FindButton(102), nullptr);
    d->dialog->SetCmdEnable(101, false);
    EXPECT_FALSE(d->cancel->active);
    d->dialog->SetCmdEnable(101, true);
    EXPECT_TRUE(d->cancel->active);
    d->dialog->SetDefaultCmd(101);
    EXPECT_EQ(d->dialog->defaultButton, d->cancel);
    d->dialog->SetDefaultCmd(999);   // no such button: the default stays
    EXPECT_EQ(d->dialog->defaultButton, d->cancel);
    d->Dispose();
}

}  // namespace

namespace {

using namespace dialogtest;

// A scrolling dialog whose canvas is taller and wider than its window, with a field far
// down and to the right.
class ScrollingDialog : public DialogTest {};

TEST_F(ScrollingDialog, AFieldTakingTheFocusIsScrolledIntoViewOnlyWhenItIsHidden) {
    struct Case {
        bool scrolls;
        int16_t h, v;
        bool moves;
    };
    // The window is 200 high and 300 wide. A field at h 500, v 600 lies outside it and one at 10,
    // 10 inside. The last row has the hidden field again but no scrolling, so the position must
    // stay.
    const Case cases[] = {{true, 500, 600, true}, {true, 10, 10, false}, {false, 500, 600, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scrolls << " " << c.h << "," << c.v);
        CDialogDirector* d = new CDialogDirector;
        d->IDialogDirector(app_);
        CDialog* dialog = new CDialog;
        d->window = dialog;
        const Rect bounds = {60, 60, 260, 360};
        dialog->INewDialog(&bounds, false, documentProc, true, gDesktop, d);
        dialog->MakePanorama(c.scrolls, c.scrolls, c.scrolls);
        const LongRect canvas = {0, 0, 1000, 1000};
        // The canvas must be larger than the window, or there would be nowhere to scroll to.
        dialog->dialogPanorama->SetBounds(&canvas);
        CDialogText* field = new CDialogText;
        // The dialog is the field's supervisor and the panorama its enclosure, so the field moves
        // with the canvas.
        field->IDialogText(dialog->dialogPanorama, dialog, 100, 16, c.h, c.v, sizFIXEDSTICKY, sizFIXEDSTICKY, -1);
        LongPt before, after, again;
        dialog->dialogPanorama->GetPosition(&before);
        d->BeginDialog();   // the field takes the focus
        dialog->dialogPanorama->GetPosition(&after);
        EXPECT_EQ(gGopher, field);
        EXPECT_EQ(after.v != before.v || after.h != before.h, c.moves);
        dialog->ScrollToPane(field);   // now in view: no further scrolling
        dialog->dialogPanorama->GetPosition(&again);
        EXPECT_EQ(again.v, after.v);
        EXPECT_EQ(again.h, after.h);
        // For the field at 500, 600 the view must reach at least v 618 and h 602 while starting no
        // lower than 600, so the field's top edge is not scrolled away.
        if (c.moves) {
            int16_t hSpan, vSpan;
            dialog->dialogPanorama->GetFrameSpan(&hSpan, &vSpan);
            // The field's border (2 outside, plus its pen) and 2 more stay in view at the far edges.
            EXPECT_GE(after.v + vSpan, c.v + 16 + 2);
            EXPECT_LE(after.v, c.v);
            EXPECT_GE(after.h + hSpan, c.h + 100 + 2);
        }
        d->Dispose();
    }
}

}  // namespace
