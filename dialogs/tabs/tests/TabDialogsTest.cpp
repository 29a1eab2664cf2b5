// The dialog editor's two tab dialogs run modally on the scripted application: adding,
// renaming and deleting tabs with the limit of 16, and moving items to a chosen tab.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/tabs/CTabEditDlg.h"
#include "dialogs/tabs/CTabGrid.h"
#include "dialogs/tabs/CTabListDlg.h"
#include "dialogs/tabs/CTabListPane.h"
#include "dialogs/tabs/TabHosts.h"
#include "framework/windows/CDirector.h"
#include "framework/dialogs/tests/DialogTestSupport.h"
#include "framework/windows/CWindow.h"

namespace {

using namespace dialogtest;

// The dialog editor's side: which tabs hold items, and what the dialogs did to them.
class RecordingEditor : public TabEditorHost {
public:
    bool ItemsInTab(int16_t tab) override { return tab == busyTab; }
    void MoveDownTabItems(int16_t tab) override { movedDownAfter = tab; }
    void SetItemsToFirstTab() override { ++toFirstTab; }
    void MoveSelectedToTab(int16_t tab) override { movedTo = tab; }
    void MarkChanged() override { ++changes; }
    int toFirstTab = 0, changes = 0;
    int16_t busyTab = -1, movedDownAfter = 0, movedTo = 0;
};

std::string Name(CTabGrid* strip, int16_t tab) {
    Str255 name;
    strip->GetTabString(tab, name);
    return std::string(reinterpret_cast<char*>(name + 1), name[0]);
}

class TabDialogs : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        if (HasFatalFailure()) return;
        owner_ = new CDirector;
        owner_->IDirector(app_);
        auto* window = new CWindow;
        const Rect bounds{60, 20, 300, 520};
        window->INewWindow(&bounds, true, documentProc, false, false, gDesktop, owner_);
        owner_->window = window;
        strip_ = new CTabGrid;
        strip_->ITabGrid(window, window, nullptr, nullptr, nullptr, &editor_);
    }
    // Names the strip's tabs, from tab 1.
    void Tabs(const std::vector<std::string>& names) {
        for (const std::string& n : names) {
            int16_t tab = 0;
            ASSERT_TRUE(strip_->AddTab(testsupport::P(n.c_str()), &tab));
        }
    }
    // Runs the tab editor for `tab` (0: a new one) with the script.
    void EditTab(int16_t tab, std::deque<std::function<void()>> script) {
        script.push_front([this] { app_->running = RunningDialog(); });
        app_->script = std::move(script);
        app_->idleTurns = 0;
        strip_->EditTab(tab);
        app_->running = nullptr;
    }
    // The modal dialog that has the keyboard.
    static CDialogDirector* RunningDialog() {
        CBureaucrat* b = gGopher;
        while (b != nullptr && !member(b, CDialogDirector)) b = b->GetSupervisor();
        return static_cast<CDialogDirector*>(b);
    }
    // A click on a pane of the running dialog, `down` pixels below its top.
    static std::function<void()> ClickPane(int32_t id, int16_t down) {
        return [id, down] {
            CDialogDirector* d = RunningDialog();
            ASSERT_NE(d, nullptr);
            auto* pane = static_cast<CPane*>(d->window->FindViewByID(id));
            ASSERT_NE(pane, nullptr);
            LongRect frame;
            pane->GetFrame(&frame);
            Rect r;
            pane->FrameToWindR(&frame, &r);
            const Rect content = (**reinterpret_cast<WindowPeek>(d->window->GetMacPort())->contRgn).rgnBBox;
            host::Headless().PostClick(static_cast<int16_t>(content.left + r.left + 20),
                                       static_cast<int16_t>(content.top + r.top + down));
        };
    }
    static size_t Alerts() { return dialogs::AlertLog().size(); }

    CDirector* owner_ = nullptr;
    CTabGrid* strip_ = nullptr;
    RecordingEditor editor_;
};

constexpr int32_t kDeleteButton = 5;

TEST_F(TabDialogs, AddingTabs) {
    // The first tab takes every item of the dialog and becomes the current tab.
    EditTab(0, {Type("Main"), Key(kReturnKey, kReturnChar)});
    EXPECT_EQ(strip_->GetNumTabs(), 1);
    EXPECT_EQ(Name(strip_, 1), "Main");
    EXPECT_EQ(strip_->GetSelection(), 1);
    EXPECT_EQ(editor_.toFirstTab, 1);
    EXPECT_EQ(editor_.changes, 1);

    EditTab(0, {Type("Plots"), Key(kReturnKey, kReturnChar)});
    EXPECT_EQ(strip_->GetNumTabs(), 2);
    EXPECT_EQ(Name(strip_, 2), "Plots");
    EXPECT_EQ(strip_->GetSelection(), 2);
    EXPECT_EQ(editor_.toFirstTab, 1);   // only the first tab takes the items

    // A name of 32 characters is refused (error 185) and the dialog stays until cancelled.
    EditTab(0, {Type(std::string(32, 'x')), Key(kReturnKey, kReturnChar), Key(kEscapeKey, kEscapeChar)});
    EXPECT_EQ(strip_->GetNumTabs(), 2);
    EXPECT_EQ(Alerts(), 1u);
    EXPECT_EQ(editor_.changes, 2);

    // Delete is dimmed while adding: a click on it does nothing, Cancel ends.
    EditTab(0, {Type("Other"), ClickPane(kDeleteButton, 10), Key(kEscapeKey, kEscapeChar)});
    EXPECT_EQ(strip_->GetNumTabs(), 2);
    EXPECT_EQ(editor_.changes, 2);
}

TEST_F(TabDialogs, SixteenTabsAtMostButEachCanBeRenamed) {
    Tabs(std::vector<std::string>(kMaxTabs, "T"));
    EditTab(0, {Type("Seventeen"), Key(kReturnKey, kReturnChar)});   // error 186, ends as cancelled
    EXPECT_EQ(Alerts(), 1u);
    EXPECT_EQ(strip_->GetNumTabs(), kMaxTabs);
    EXPECT_EQ(editor_.changes, 0);

    // The old name shows selected, so typing replaces it; renaming at the limit is allowed.
    EditTab(5, {Type("Renamed"), Key(kReturnKey, kReturnChar)});
    EXPECT_EQ(Alerts(), 1u);
    EXPECT_EQ(Name(strip_, 5), "Renamed");
    EXPECT_EQ(strip_->GetNumTabs(), kMaxTabs);
    EXPECT_EQ(editor_.changes, 1);
}

TEST_F(TabDialogs, DeletingATab) {
    Tabs({"Main", "Options", "Results"});
    strip_->ChangeSelection(2);
    editor_.busyTab = 2;
    EditTab(2, {ClickPane(kDeleteButton, 10)});   // items on it: error 187, kept
    EXPECT_EQ(Alerts(), 1u);
    EXPECT_EQ(strip_->GetNumTabs(), 3);

    editor_.busyTab = -1;
    EditTab(2, {ClickPane(kDeleteButton, 10)});
    EXPECT_EQ(strip_->GetNumTabs(), 2);
    EXPECT_EQ(Name(strip_, 2), "Results");
    EXPECT_EQ(editor_.movedDownAfter, 2);
    EXPECT_EQ(strip_->GetSelection(), 1);     // the tab before the deleted one
    EXPECT_EQ(editor_.changes, 2);

    EditTab(1, {ClickPane(kDeleteButton, 10)});
    EXPECT_EQ(strip_->GetNumTabs(), 1);
    EXPECT_EQ(Name(strip_, 1), "Results");
    EXPECT_EQ(strip_->GetSelection(), 0);     // the first tab went: none is current
}

TEST_F(TabDialogs, MovingTheSelectedItemsToAChosenTab) {
    Tabs({"Main", "Options", "Results"});
    auto runList = [this](std::deque<std::function<void()>> script) {
        script.push_front([this] { app_->running = RunningDialog(); });
        app_->script = std::move(script);
        app_->idleTurns = 0;
        auto* dialog = new CTabListDlg;
        dialog->ITabListDlg(strip_);
        app_->running = nullptr;
    };
    // Nothing chosen: Move is dimmed and Return is Cancel.
    runList({ClickPane(1, 10), Key(kReturnKey, kReturnChar)});
    EXPECT_EQ(editor_.movedTo, 0);

    // A click on the second row enables Move, now the default.
    runList({[this] {
                 auto* d = static_cast<CTabListDlg*>(RunningDialog());
                 EXPECT_EQ(d->itsList->numItems, 3);
                 EXPECT_EQ(d->SelectedTab(), 0);
             },
             ClickPane(kTabListItem, kTabRowHeightInList + 8), Key(kReturnKey, kReturnChar)});
    EXPECT_EQ(editor_.movedTo, 2);
}

}  // namespace
