// Controls and buttons: clicks and their hooks, check boxes, both radio-button schemes,
// buttons made from 'CNTL' resources, default buttons and moving without redrawing.
#include <string>
#include <vector>

#include "framework/controls/CCheckBox.h"
#include "framework/controls/CRadioButton.h"
#include "framework/controls/CRadioControl.h"
#include "framework/controls/CRadioGroup.h"
#include "framework/controls/CRadioGroupPane.h"
#include "framework/core/Failure.h"
#include "framework/views/ViewTemplate.h"
#include "framework/views/tests/ViewTestSupport.h"
#include "host/display/HeadlessDisplay.h"
#include "testsupport/Failures.h"

namespace {

using namespace viewtest;
using testsupport::P;

// Records the commands that reach it and the changes it hears.
class ButtonRecorder : public CBureaucrat {
public:
    void DoCommand(int32_t cmd) override { commands.push_back(cmd); }
    void ProviderChanged(CCollaborator* provider, int32_t reason, void* info) override {
        if (reason == kControlValueChanged) values.push_back(*static_cast<int16_t*>(info));
        CBureaucrat::ProviderChanged(provider, reason, info);
    }
    std::vector<int32_t> commands;
    std::vector<int16_t> values;
};

class Controls : public HeadlessWindow {
protected:
    void SetUp() override {
        HeadlessWindow::SetUp();
        boss = new ButtonRecorder;
        boss->IBureaucrat(nullptr);
        events::UseFakeClock(100);
    }
    void TearDown() override {
        events::UseRealClock();
        HeadlessWindow::TearDown();
        boss->Dispose();
    }
    // Presses and releases the mouse at a point of the window and hands the press to the
    // control, in its frame coordinates.
    void Click(CControl* c, int16_t h, int16_t v, int16_t modifiers = 0) {
        host::HeadlessDisplay& display = host::Headless();
        const Rect content = (**reinterpret_cast<WindowPeek>(window)->contRgn).rgnBBox;
        const int16_t gh = static_cast<int16_t>(content.left + h), gv = static_cast<int16_t>(content.top + v);
        display.PostMouseMove(gh, gv);
        display.PostMouseDown(gh, gv);
        display.PostMouseUp(gh, gv);
        EventRecord e;
        ASSERT_TRUE(GetNextEvent(mDownMask, &e));
        LongPt framePt{};
        c->WindToFrame(Point{v, h}, &framePt);
        Point hit{};
        LongToQDPt(&framePt, &hit);
        c->DoClick(hit, modifiers, 0);
        FlushEvents(everyEvent, 0);
    }
    CCheckBox* NewCheckBox(int16_t h, int16_t v) {
        CCheckBox* c = new CCheckBox;
        c->INewCheckBox(80, 16, h, v, P("Check"), true, root, boss);
        return c;
    }
    ButtonRecorder* boss = nullptr;
};

TEST_F(Controls, CheckBoxClickedTwiceIsBackAtZeroAndSentItsCommandTwice) {
    CCheckBox* box = NewCheckBox(20, 20);
    box->SetClickCmd(777);   // the supervisor also hears the box's changes
    Click(box, 25, 27);
    EXPECT_TRUE(box->IsChecked());
    EXPECT_EQ(box->clickValue, 0);   // read before the hook toggled it
    Click(box, 25, 27);
    EXPECT_FALSE(box->IsChecked());
    EXPECT_EQ(box->GetValue(), 0);
    EXPECT_EQ(boss->commands, (std::vector<int32_t>{777, 777}));
    EXPECT_EQ(boss->values, (std::vector<int16_t>{1, 0}));
}

// (The context menu that a control-key click brings up is the program's: its test runs
// on the program's shell, in the application's tests.)
TEST_F(Controls, DisabledOrControlKeyClicksNeverTrack) {
    CCheckBox* box = NewCheckBox(20, 20);
    box->SetClickCmd(5);
    box->enabled = false;
    Click(box, 25, 27);
    box->enabled = true;
    Click(box, 25, 27, 0x1000);
    EXPECT_EQ(box->GetValue(), 0);
    EXPECT_TRUE(boss->commands.empty());
    Click(box, 300, 200);   // outside the control: part 0
    EXPECT_EQ(box->GetValue(), 0);
}

TEST_F(Controls, SimulatedClickSendsTheCommandOnlyWhenActive) {
    CButton* b = new CButton;
    b->INewButton(60, 20, 10, 10, P("OK"), true, pushButProc, root, boss);
    b->SetClickCmd(100);
    b->SimulateClick();
    EXPECT_EQ(TickCount(), 108u);
    b->Deactivate();
    b->SimulateClick();
    EXPECT_EQ(boss->commands, (std::vector<int32_t>{100}));
}

TEST_F(Controls, PrintedPushButtonIsARoundedOutlineOnlyWhereAsked) {
    CButton* b = new CButton;
    b->INewButton(60, 20, 10, 10, P("OK"), false, pushButProc, root, boss);
    MacSetPort(window);
    SetOrigin(0, 0);
    ClipRect(&window->portRect);
    const Rect elsewhere{200, 200, 250, 250};
    b->PrintWindowsControl(&elsewhere);
    EXPECT_EQ(Pixel(40, 10), 0xFFFFFFu);
    b->PrintWindowsControl(nullptr);
    EXPECT_EQ(Pixel(40, 10), 0u);         // the top edge
    EXPECT_EQ(Pixel(70, 20), 0u);         // the right edge, one pixel to the right
    EXPECT_EQ(Pixel(11, 10), 0xFFFFFFu);  // a rounded corner
}

TEST_F(Controls, RadioGroupPaneKeepsOneControlOn) {
    CRadioGroupPane* group = new CRadioGroupPane;
    group->IRadioGroupPane(root, boss, 200, 100, 0, 0, sizFIXEDLEFT, sizFIXEDTOP);
    CRadioControl* radios[3];
    for (int i = 0; i < 3; ++i) {
        radios[i] = new CRadioControl;
        radios[i]->INewRadioControl(80, 16, 10, static_cast<int16_t>(10 + 20 * i), P("R"), true, group, group);
        radios[i]->SetID(11 + i);
        radios[i]->SetClickCmd(50 + i);
    }
    radios[0]->SetValue(1);
    EXPECT_EQ(group->GetStationID(), 11);
    Click(radios[1], 15, 37);
    EXPECT_EQ(radios[0]->GetValue(), 0);
    EXPECT_EQ(radios[1]->GetValue(), 1);
    EXPECT_EQ(group->GetStationID(), 12);
    EXPECT_EQ(boss->commands, (std::vector<int32_t>{51}));
    // A click on the control that is on sends nothing.
    Click(radios[1], 15, 37);
    EXPECT_EQ(boss->commands.size(), 1u);
    // Turning the station on again keeps it on.
    radios[1]->SetValue(1);
    EXPECT_EQ(radios[1]->GetValue(), 1);
    EXPECT_EQ(group->GetStationID(), 12);

    group->SetStationID(13);
    EXPECT_EQ(radios[1]->GetValue(), 0);
    EXPECT_EQ(radios[2]->GetValue(), 1);
    group->SetStationID(99);   // no such control: none is on
    for (CRadioControl* r : radios) EXPECT_EQ(r->GetValue(), 0);
    EXPECT_EQ(group->GetStationID(), 0);

    group->SetStationID(12);
    radios[1]->Dispose();   // the station going away leaves none
    EXPECT_EQ(group->GetStationID(), 0);
}

class ControlResources : public Controls {
protected:
    // A 'CNTL' as the Control Manager reads it: bounds, value, visible, max, min, procID,
    // refCon (long), title.
    static std::vector<unsigned char> Cntl(int top, int left, int bottom, int right, int vis, int proc) {
        std::vector<unsigned char> b;
        for (int w : {top, left, bottom, right, 0, vis, 1, 0, proc, 0, 0}) {
            const int16_t v = static_cast<int16_t>(w);
            const unsigned char* p = reinterpret_cast<const unsigned char*>(&v);
            b.insert(b.end(), p, p + 2);
        }
        b.push_back(1);
        b.push_back('R');
        return b;
    }
    ScratchResources res{"controls.rsrc"};
};

TEST_F(ControlResources, RadioGroupSwitchesItsButtonsExclusively) {
    for (int id = 300; id < 303; ++id) res.Add('CNTL', static_cast<int16_t>(id), Cntl(10 + 20 * (id - 300), 10, 26 + 20 * (id - 300), 90, 1, radioButProc));
    CRadioGroup* group = new CRadioGroup;
    group->IRadioGroup(boss);
    for (int16_t id = 300; id < 303; ++id) group->AddButtonID(id, root);
    CRadioButton* first = static_cast<CRadioButton*>(root->FindSubview(Point{15, 20}));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetIdNumber(), 300);
    EXPECT_TRUE(first->IsVisible());

    Click(first, 20, 15);
    EXPECT_EQ(group->GetStationID(), 300);
    group->SetStationID(302);
    EXPECT_EQ(first->GetValue(), 0);
    EXPECT_EQ(group->GetStation()->GetValue(), 1);
    EXPECT_EQ(group->GetStationID(), 302);
    group->SetStationID(999);   // no button has it: the station stays
    EXPECT_EQ(group->GetStationID(), 302);
    group->ChangeStation(first);
    EXPECT_EQ(group->GetStationID(), 300);
    group->Dispose();   // the buttons stay with their enclosure
    EXPECT_EQ(first->GetValue(), 1);
}

TEST_F(ControlResources, HiddenResourceButtonStaysHiddenAndKeepsItsResource) {
    res.Add('CNTL', 400, Cntl(30, 40, 50, 120, 0, pushButProc));
    res.Add('CNTL', 401, Cntl(60, 40, 80, 120, 1, pushButProc));
    CButton* hidden = new CButton;
    hidden->IButton(400, root, boss);
    CButton* shown = new CButton;
    shown->IButton(401, root, boss);
    EXPECT_FALSE(hidden->IsVisible());
    EXPECT_EQ((**hidden->controlHandle).contrlVis, 0);
    EXPECT_TRUE(shown->IsVisible());
    EXPECT_EQ((**shown->controlHandle).contrlVis, 255);
    EXPECT_EQ(shown->width, 80);
    EXPECT_EQ(shown->horizSizing, sizFIXEDSTICKY);
    Handle r = GetResource('CNTL', 401);
    int16_t vis = 0;
    std::memcpy(&vis, *r + 10, 2);
    EXPECT_EQ(vis, 1);   // the visible word put back

    CButton* missing = new CButton;
    EXPECT_EQ(testsupport::FailureOf([&] { missing->IButton(499, root, boss); }), resNotFound);
    delete missing;   // never added to the window
}

TEST_F(Controls, ResizingWithoutRedrawLeavesThePendingUpdateAsItWas) {
    CButton* b = new CButton;
    b->INewButton(60, 20, 10, 10, P("OK"), true, pushButProc, root, boss);
    WindowPeek w = reinterpret_cast<WindowPeek>(window);
    MacSetPort(window);
    SetOrigin(0, 0);
    ValidRect(&window->portRect);
    Rect pending{100, 100, 120, 130};
    InvalRect(&pending);
    const Rect before = (**w->updateRgn).rgnBBox;
    const Rect grow{0, 0, 5, 15};
    b->Offset(7, 3, false);
    ValidRect(&window->portRect);   // what moving the control itself invalidated
    InvalRect(&pending);
    b->ChangeSize(&grow, false);
    const Rect after = (**w->updateRgn).rgnBBox;
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.bottom, before.bottom);
    EXPECT_EQ(after.right, before.right);
    const Rect cr = (**b->controlHandle).contrlRect;
    EXPECT_EQ(cr.left, 17);
    EXPECT_EQ(cr.top, 13);
    EXPECT_EQ(cr.right - cr.left, 75);
    EXPECT_EQ(cr.bottom - cr.top, 25);
}

}  // namespace
