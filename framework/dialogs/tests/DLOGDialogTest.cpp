// Dialogs built from 'DLOG' and 'DITL' resources: the pane each item makes, its place and
// ID, the "@" item language, radio buttons in their groups, scrolling windows, damaged
// and missing resources, and a modal run ended by a click.
#include <cstring>

#include "framework/controls/CButton.h"
#include "framework/core/StandardCommands.h"
#include "framework/menus/CBartender.h"
#include "framework/controls/CRadioGroupPane.h"
#include "framework/controls/CScrollPane.h"
#include "framework/dialogs/CDLOGDialog.h"
#include "framework/dialogs/CDLOGDirector.h"
#include "framework/dialogs/CIntegerText.h"
#include "framework/dialogs/tests/DialogTestSupport.h"
#include "framework/dialogs/tests/TestResources.h"
#include "framework/views/CPaneBorder.h"
#include "testsupport/Failures.h"

namespace {

using namespace dialogtest;
using testsupport::LastAlertText;
using testsupport::P;

// Opens dialogs from a resource file made for the tests and inspects the views they produce. SetUp
// opens that file after the base fixture is ready, Open builds a director from a dialog number,
// and the tests then find panes by item number. ClassOf and WindowRect turn a view into a class
// name and a window rectangle that can be compared with the item table. Each test disposes of the
// directors it makes, before TearDown closes the file.
class DLOGDialogs : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        testRef_ = OpenTestDialogResources(path_);
        ASSERT_GT(testRef_, 0);
    }
    // The base fixture is taken down while the test file is still open; the file is closed before
    // it is deleted.
    void TearDown() override {
        DialogTest::TearDown();
        CloseResFile(testRef_);
        std::remove(path_.c_str());
    }
    // The caller owns the director and must dispose of it.
    CDLOGDirector* Open(int16_t id) {
        CDLOGDirector* d = new CDLOGDirector;
        d->IDLOGDirector(id, app_);
        return d;
    }
    // A null view yields "none", so the tables below can state that an item makes no pane.
    static std::string ClassOf(CView* v) { return v == nullptr ? "none" : v->KorvanGetClassInfo()->name; }
    // The pane's frame in window coordinates.
    static Rect WindowRect(CView* v) {
        CPane* p = static_cast<CPane*>(v);
        LongRect frame;
        p->GetFrame(&frame);
        Rect r;
        p->FrameToWindR(&frame, &r);
        return r;
    }
    // Filled in before SetUp runs, which needs the path to open the resources.
    std::string path_ = testsupport::TempPath("dlog-dialogs.rsrc");
    int16_t testRef_ = -1;
};

TEST_F(DLOGDialogs, EveryItemMakesItsPaneAtItsRectangleWithItsNumberAsID) {
    CDLOGDirector* d = Open(kTestDLOG);
    CDLOGDialog* dialog = static_cast<CDLOGDialog*>(d->window);
    struct Case {
        int32_t id;
        const char* cls;
    };
    // Items 11, 12 and 15 are expected to make no pane, yet they still use up their numbers: the
    // item after 12 is found as 13.
    const Case cases[] = {
        {1, "CButton"},      {2, "CButton"},         {3, "CEditText"},        {4, "CIntegerText"},
        {5, "CDialogText"},  {6, "CRadioGroupPane"}, {7, "CRadioControl"},    {8, "CRadioControl"},
        {9, "CRadioControl"}, {10, "CCheckBox"},     {11, "none"},            {12, "none"},
        {13, "CPane"},       {14, "CDialogText"},    {15, "none"},            {16, "CRadioGroupPane"},
        {17, "CRadioControl"}, {18, "CIconPane"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CView* v = dialog->FindViewByID(c.id);
        ASSERT_EQ(ClassOf(v), c.cls);
        // A missing pane has passed the class check as "none" and has no rectangle to measure.
        if (v == nullptr) continue;
        const Rect want = kTestItems[c.id - 1].box;
        // Window coordinates let panes nested in a group be compared with the item table too,
        // although their own offsets are relative to the group.
        const Rect got = WindowRect(v);
        EXPECT_EQ(got.top, want.top);
        EXPECT_EQ(got.left, want.left);
        EXPECT_EQ(got.bottom, want.bottom);
        EXPECT_EQ(got.right, want.right);
    }
    Str255 title;
    dialog->GetTitle(title);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "Test dialog");
    EXPECT_FALSE(dialog->scrollable);
    // A dialog that does not scroll still has a panorama to hold its items, but no scroll pane
    // around it.
    EXPECT_EQ(dialog->FindViewByID('scpn'), nullptr);
    EXPECT_EQ(dialog->dialogPanorama, dialog->FindViewByID('pano'));
    d->Dispose();
}

TEST_F(DLOGDialogs, RadioButtonsLandInTheGroupThatSurroundsThem) {
    CDLOGDirector* d = Open(kTestDLOG);
    CView* group = d->FindViewByID(6);
    // The group must be both enclosure and supervisor: the one places the button, the other is
    // next in its chain of command.
    for (int32_t id : {7, 8}) {
        CView* radio = d->FindViewByID(id);
        EXPECT_EQ(radio->enclosure, group) << id;
        EXPECT_EQ(radio->GetSupervisor(), group) << id;
    }
    // No group surrounds item 9, so it stays directly in the panorama, unlike item 17, which lies
    // in group 16.
    CView* alone = d->FindViewByID(9);
    EXPECT_EQ(alone->enclosure, static_cast<CDLOGDialog*>(d->window)->dialogPanorama);
    EXPECT_EQ(d->FindViewByID(17)->enclosure, d->FindViewByID(16));
    d->Dispose();
}

TEST_F(DLOGDialogs, ButtonsTakeTheirCommandFromTheTitleAndDisabledItemsTakeNoClicks) {
    CDLOGDirector* d = Open(kTestDLOG);
    CButton* ok = static_cast<CButton*>(d->FindViewByID(1));
    Str255 title;
    ok->GetTitle(title);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "OK");
    // The number after "#" in an item's title becomes the click command and is left out of the
    // title shown. Without one the command is 0.
    EXPECT_EQ(ok->GetClickCmd(), 100);
    EXPECT_EQ(static_cast<CButton*>(d->FindViewByID(2))->GetClickCmd(), 101);
    EXPECT_EQ(static_cast<CButton*>(d->FindViewByID(9))->GetClickCmd(), 0) << "no # in the title";
    EXPECT_TRUE(ok->GetWantsClicks());
    // A disabled item is not given clicks: the radio group pane of item 16 takes none.
    EXPECT_FALSE(d->FindViewByID(16)->GetWantsClicks());
    EXPECT_FALSE(d->FindViewByID(10)->GetWantsClicks()) << "nor does the disabled check box, a control";
    d->Dispose();
}

TEST_F(DLOGDialogs, OverloadedFieldsCarryTheirRangeAndLimit) {
    CDLOGDirector* d = Open(kTestDLOG);
    // The cast relies on item 4 being a CIntegerText, which the test of the item classes checks.
    CIntegerText* count = static_cast<CIntegerText*>(d->FindViewByID(4));
    EXPECT_EQ(count->minValue, 0);
    EXPECT_EQ(count->maxValue, 100);
    EXPECT_TRUE(count->required);
    // SetTextString puts the text in unchecked, so the field can hold 101. SetIntValue would have
    // put the old text back.
    count->SetTextString(P("101"));
    EXPECT_FALSE(count->Validate());
    EXPECT_NE(LastAlertText().find("Please type a whole number from 0 to 100."), std::string::npos)
        << LastAlertText();
    CDialogText* name = static_cast<CDialogText*>(d->FindViewByID(5));
    // The number in a text field's form is its length limit, and a single "!" leaves the field
    // optional.
    EXPECT_EQ(name->maxValidLength, 31);
    EXPECT_FALSE(name->required);
    // The "@" fields are bold here; plain text fields are not.
    EXPECT_EQ((*name->macTE)->txFace, bold);
    EXPECT_EQ((*count->macTE)->txFace, bold);
    EXPECT_EQ((*static_cast<CDialogText*>(d->FindViewByID(14))->macTE)->txFace, normal);
    // Radio group panes and user items are framed with the user-item pen.
    for (int32_t id : {6, 13}) {
        CPaneBorder* b = static_cast<CPane*>(d->FindViewByID(id))->GetBorder();
        ASSERT_NE(b, nullptr) << id;
        EXPECT_EQ(b->GetBorderFlags(), kBorderFrame);
    }
    d->Dispose();
}

TEST_F(DLOGDialogs, TheOverloadedItemLanguage) {
    constexpr int32_t kMin = -2147483647 - 1, kMax = 2147483647;
    struct Case {
        const char* text;
        OverloadedForm::Kind kind;
        int32_t minimum, maximum;
        bool required;
    };
    // The texts come without their "@". In "##10" the first number is empty, so the minimum keeps
    // its preset and the scan stands on the second "#", after which 10 is read. In "#-5#" that "#"
    // is the last character, so no maximum is read and the preset stays. "!!" has nothing after
    // its marks and keeps the largest limit. In the template form the ID ends at a space, so "300
    // more" gives 300.
    const Case cases[] = {
        {"#0#100", OverloadedForm::kInteger, 0, 100, false},
        {"#5", OverloadedForm::kInteger, 5, kMax, false},
        {"##10", OverloadedForm::kInteger, kMin, 10, false},
        {"#", OverloadedForm::kInteger, kMin, kMax, false},
        {"#-5#", OverloadedForm::kInteger, -5, kMax, false},
        {"!31", OverloadedForm::kText, 0, 31, false},
        {"!!", OverloadedForm::kText, 0, kMax, true},
        {"!!12", OverloadedForm::kText, 0, 12, true},
        {"!", OverloadedForm::kText, 0, kMax, false},
        {"RadioGroupPane", OverloadedForm::kRadioGroup, 0, 0, false},
        {"radiogrouppane", OverloadedForm::kRadioGroup, 0, 0, false},
        {"RadioGroupPanes", OverloadedForm::kNone, 0, 0, false},
        {"", OverloadedForm::kNone, 0, 0, false},
        {"Unknown", OverloadedForm::kNone, 0, 0, false},
        {"$CThing$Tmpl$300", OverloadedForm::kTemplate, 0, 0, false},
        {"$CThing$Tmpl$300 more", OverloadedForm::kTemplate, 0, 0, false},
        {"$CThing$Tm$300", OverloadedForm::kNone, 0, 0, false},    // the type must be four characters
        {"$$Tmpl$300", OverloadedForm::kNone, 0, 0, false},
        {"$CThing$Tmpl$", OverloadedForm::kNone, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // With exactType true, a type that is not four characters long yields kNone; the two calls
        // after the loop pass false.
        const OverloadedForm f = ParseOverloadedItem(P(c.text), true);
        ASSERT_EQ(f.kind, c.kind);
        // Just the fields that belong to the kind are compared; the zeros in the other rows are
        // fillers.
        if (c.kind == OverloadedForm::kInteger) {
            EXPECT_EQ(f.minimum, c.minimum);
            EXPECT_EQ(f.maximum, c.maximum);
        } else if (c.kind == OverloadedForm::kText) {
            EXPECT_EQ(f.maximum, c.maximum);
            EXPECT_EQ(f.required, c.required);
        } else if (c.kind == OverloadedForm::kTemplate) {
            EXPECT_EQ(f.templateType, static_cast<ResType>('Tmpl'));
            EXPECT_EQ(f.templateID, 300);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.className + 1), f.className[0]), "CThing");
        }
    }
    // The parser dialog takes a shorter type, padded, and the first four of a longer one.
    EXPECT_EQ(ParseOverloadedItem(P("$CThing$Tm$300"), false).templateType, static_cast<ResType>('Tm  '));
    EXPECT_EQ(ParseOverloadedItem(P("$CThing$Tmpls$300"), false).templateType, static_cast<ResType>('Tmpl'));
}

TEST_F(DLOGDialogs, DocumentWindowDialogsScroll) {
    CDLOGDirector* d = Open(kScrollingDLOG);
    CDLOGDialog* dialog = static_cast<CDLOGDialog*>(d->window);
    EXPECT_TRUE(dialog->scrollable);
    // The panorama now sits inside a scroll pane, the reverse of what the plain dialog shows. Item
    // 1 must still be found by its number through this extra level.
    CView* scroller = dialog->FindViewByID('scpn');
    ASSERT_TRUE(member(scroller, CScrollPane));
    EXPECT_EQ(dialog->dialogPanorama->enclosure, scroller);
    EXPECT_EQ(ClassOf(dialog->FindViewByID(1)), "CButton");
    d->Dispose();
}

TEST_F(DLOGDialogs, MissingDamagedAndTemplateResourcesFail) {
    struct Case {
        int16_t id;
        int16_t error;
        int32_t message;
    };
    // The failures arise at different depths: no dialog resource at all, one that cannot be read,
    // a template that is absent, and a template that is there but names a class that cannot be
    // made. Only the last carries a message number.
    const Case cases[] = {
        {999, resNotFound, 0},      // no such 'DLOG'
        {kDamagedDLOG, mapReadErr, 0},
        {kTemplateDLOG, resNotFound, 0},   // the template is missing
        {kPresentTemplateDLOG, paramErr, 3},   // views of classes named at run time are not made
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // A new director for every case, so that nothing left by one failed initialisation reaches
        // the next.
        CDLOGDirector* d = new CDLOGDirector;
        // Starts at -1, so an expected message of 0 has to be delivered by the failure itself.
        int32_t message = -1;
        EXPECT_EQ(testsupport::FailureOf([&] { d->IDLOGDirector(c.id, app_); }, &message), c.error);
        EXPECT_EQ(message, c.message);
        // A director whose initialisation failed part way must still be disposable.
        d->Dispose();
    }
}

TEST_F(DLOGDialogs, AClickOnOkEndsTheModalRun) {
    CDLOGDirector* d = Open(kTestDLOG);
    // The integer field is required and limited to 0 to 100, so it needs a valid number before OK
    // can end the run.
    static_cast<CIntegerText*>(d->FindViewByID(4))->SetIntValue(50);
    // Measured before the loop starts; the click in the third step is worked out from it.
    const Rect ok = WindowRect(d->FindViewByID(1));
    const int32_t result = RunModal(d, {[] {}, [] {}, [&] {
        // Window coordinates from the content's place on the screen, whatever the port's origin.
        const Rect content = (**reinterpret_cast<WindowPeek>(d->window->GetMacPort())->contRgn).rgnBBox;
        const Point p = {static_cast<int16_t>(content.top + (ok.top + ok.bottom) / 2),
                         static_cast<int16_t>(content.left + (ok.left + ok.right) / 2)};
        // The point is the button's middle moved by the content's corner: a content top of 100 and
        // a button from 10 to 30 give v 120.
        host::Headless().PostClick(p.h, p.v);
    }});
    EXPECT_EQ(result, 100);
    // The director outlives the modal run, so its fields can be read until it is disposed of.
    EXPECT_EQ(static_cast<CIntegerText*>(d->FindViewByID(4))->GetIntValue(), 50);
    d->Dispose();
}

// A library open above the program's file with a dialog and a text list of the numbers
// the program uses: the program's own are read all the same.
TEST_F(DLOGDialogs, TheProgramsDialogsAndTextsWinOverALibrarysOfTheSameNumber) {
    constexpr int16_t kProgramDLOG = 541;   // the program's: one static text
    const std::string path = testsupport::TempPath("library-dialogs.rsrc");
    CreateResFileAtPath(path);
    int16_t ref = OpenResFileAtPath(path, 3);
    // The bytes below are already in the order of a resource file, so swapping is off while they
    // are added. The setting outlasts this block and has to go back on before anything is read.
    SetResByteSwapping(false);
    // AddResource adds to the current resource file, hence UseResFile first. The handle then
    // belongs to the resource file and must not be disposed of here.
    auto add = [ref](ResType type, int16_t id, const std::vector<unsigned char>& bytes) {
        Handle h = NewHandle(static_cast<Size>(bytes.size()));
        std::memcpy(*h, bytes.data(), bytes.size());
        UseResFile(ref);
        AddResource(h, type, id, nullptr);
    };
    add('DLOG', kProgramDLOG, DLOG({60, 100, 200, 400}, 1, kProgramDLOG, "Library's"));
    // Two buttons, where the program's dialog has one static text, so the items found later tell
    // which resource was used.
    add('DITL', kProgramDLOG,
        testsupport::ItemList({{4, {100, 200, 120, 270}, "OK#100"}, {4, {100, 100, 120, 170}, "Cancel#101"}}));
    const std::string texts[] = {"one", "two", "Library undo"};
    // A string list starts with its count as a big-endian word, here 3, followed by strings that
    // each have a length byte.
    std::vector<unsigned char> list = {0, 3};
    for (const std::string& t : texts) {
        list.push_back(static_cast<unsigned char>(t.size()));
        list.insert(list.end(), t.begin(), t.end());
    }
    add('STR#', 128, list);
    CloseResFile(ref);
    SetResByteSwapping(true);
    // Opening it last puts it ahead of the program's file in the usual search order, which is the
    // situation under test.
    ref = OpenResFileAtPath(path, 1);
    ASSERT_GT(ref, 0);

    CDLOGDirector* d = Open(kProgramDLOG);
    // The library's dialog would give a CButton for item 1 and a second button for item 2.
    EXPECT_EQ(ClassOf(d->FindViewByID(1)), "CEditText");
    EXPECT_EQ(d->FindViewByID(2), nullptr);
    d->Dispose();

    // Updating the menus sets the Undo text; the third string of the library's list would make it
    // "Library undo".
    app_->UpdateMenus();
    Str255 undo;
    gBartender->GetCmdText(cmdUndo, undo);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(undo + 1), undo[0]), "Undo ");
    CloseResFile(ref);
    std::remove(path.c_str());
}

}  // namespace
