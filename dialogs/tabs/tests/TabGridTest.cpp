// dialogs/tabs/tests/TabGridTest.cpp
// The tab strip: its row layout, the current row brought to the front, clicks and tab
// changes. The editor's dialogs over the strip are tried in TabDialogsTest.cpp.
#include <string>

#include "dialogs/items/tests/ItemFixture.h"
#include "dialogs/tabs/CTabGrid.h"
#include "dialogs/tabs/TabHosts.h"
#include "host/display/HeadlessDisplay.h"

namespace {

// A window's canvas and editor that record what the strip asks of them.
class RecordingHosts : public TabStripHost, public TabEditorHost {
public:
    void SetTabView(int16_t tab) override { shown.push_back(tab); }
    void ScrollHomeAndRedraw() override { ++redraws; }
    void BeginDialogAgain() override { ++begun; }
    int16_t ContentsWidth() override { return 300; }
    void LimitWindowSize(int16_t h) override { limitedTo = h; }
    bool ItemsInTab(int16_t tab) override { return tab == busyTab; }
    void MoveDownTabItems(int16_t tab) override { movedDownAfter = tab; }
    void SetItemsToFirstTab() override { ++toFirstTab; }
    void MoveSelectedToTab(int16_t tab) override { movedTo = tab; }
    void MarkChanged() override { ++changes; }
    std::vector<int16_t> shown;
    int redraws = 0, begun = 0, toFirstTab = 0, changes = 0;
    int16_t limitedTo = 0, busyTab = -1, movedDownAfter = 0, movedTo = 0;
};

class TabGridTest : public itemtest::ItemTest {
protected:
    void AddTypes() override {
        ItemTest::AddTypes();
        // The block-type string, then three tab names.
        lib_.Add('PARM', "Tabbed", modeltest::MakePARM(2800, {}, 0, {"Type", "Main", "Options", "Results"}));
        lib_.Add('MSTA', "Tabbed", modeltest::MakeMSTA({}));
        lib_.Add('DITL', "Tabbed", modeltest::MakeDITL({"Item"}));
    }
    CTabGrid* Strip(bool editing, int16_t width = 400) {
        auto* strip = new CTabGrid;
        strip->ITabGrid(root_, root_, Type("Tabbed"), editing ? nullptr : block_, &hosts_,
                        editing ? static_cast<TabEditorHost*>(&hosts_) : nullptr);
        const Rect grow{0, 0, 0, static_cast<int16_t>(width - strip->width)};
        strip->ChangeSize(&grow, false);
        return strip;
    }
    static std::string Name(CTabGrid* strip, int16_t tab) {
        Str255 name;
        strip->GetTabString(tab, name);
        return std::string(reinterpret_cast<char*>(name + 1), name[0]);
    }
    RecordingHosts hosts_;
};

bool Same(const Rect& a, const Rect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

TEST_F(TabGridTest, NamesComeFromTheBlockType) {
    ASSERT_NE(Type("Tabbed"), nullptr);
    EXPECT_EQ(Type("Tabbed")->GetNumTabs(), 3);
    CTabGrid* strip = Strip(false);
    EXPECT_EQ(strip->GetNumTabs(), 3);
    EXPECT_EQ(Name(strip, 0), "Type");
    EXPECT_EQ(Name(strip, 2), "Options");
    EXPECT_EQ(Name(strip, 4), "");          // outside the tabs
    strip->SetTabString(4, testsupport::P("Nope"));
    EXPECT_EQ(Name(strip, 4), "");
    EXPECT_EQ(strip->GetSelection(), 0);
}

TEST_F(TabGridTest, RowLayoutOfThreeTabsInANarrowStrip) {
    CTabGrid* strip = Strip(false);
    strip->tabWidths[1] = 40;
    strip->tabWidths[2] = 60;
    strip->tabWidths[3] = 50;
    struct Case { int16_t current; int16_t rows[4]; Rect rects[4]; };
    const Case cases[] = {
        // Tab 1 current: tab 2 opens row 2 (shifted right), tab 3 row 3 at the top.
        {1, {0, 1, 2, 3}, {{}, {34, 3, 63, 73}, {18, 26, 42, 110}, {2, 6, 24, 80}}},
        // Tab 3 current: its row comes to the bottom, tab 1's row goes to the top.
        {3, {0, 3, 2, 1}, {{}, {2, 6, 24, 70}, {18, 26, 42, 110}, {34, 3, 63, 83}}},
        // Tab 2 current: the middle row swaps with the bottom one.
        {2, {0, 2, 1, 3}, {{}, {18, 6, 42, 70}, {34, 23, 63, 113}, {2, 6, 24, 80}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "current tab " << c.current);
        strip->selection = c.current;
        strip->LayOutTabs(150);
        EXPECT_EQ(strip->rowCount, 3);
        EXPECT_EQ(strip->stripHeight, 56);
        for (int i = 1; i <= 3; ++i) {
            SCOPED_TRACE(testing::Message() << "tab " << i);
            EXPECT_EQ(strip->tabRows[i], c.rows[i]);
            EXPECT_TRUE(Same(strip->tabRects[i], c.rects[i]))
                << strip->tabRects[i].top << " " << strip->tabRects[i].left << " " << strip->tabRects[i].bottom
                << " " << strip->tabRects[i].right;
        }
    }
    // A wide strip holds all three in one row; neighbours overlap by 4 pixels.
    strip->selection = 2;
    strip->LayOutTabs(400);
    EXPECT_EQ(strip->rowCount, 1);
    EXPECT_EQ(strip->stripHeight, 20);
    EXPECT_EQ(strip->tabRects[1].right - (strip->tabRects[2].left + 3), 4);
    // The tab under a point: the 6 pixels that reach into the next row do not count.
    EXPECT_EQ(strip->FindItem(Point{10, 20}), 1);
    EXPECT_EQ(strip->FindItem(Point{21, 20}), 0);
    EXPECT_EQ(strip->FindItem(Point{10, 390}), 0);
}

TEST_F(TabGridTest, ClicksChangeTheTabAndTellTheBlock) {
    CTabGrid* strip = Strip(false);
    strip->ChangeSelection(1);
    EXPECT_EQ(block_->messages, (std::vector<int16_t>{kTabSwitchMessage}));
    EXPECT_EQ(hosts_.shown, (std::vector<int16_t>{1}));
    EXPECT_EQ(hosts_.limitedTo, 20);
    EXPECT_EQ(block_->lastTab, 1);

    const Rect& second = strip->tabRects[2];
    gClicks = 1;
    strip->DoClick(Point{static_cast<int16_t>(second.top + 5), static_cast<int16_t>(second.left + 12)}, 0, 0);
    EXPECT_EQ(strip->GetSelection(), 2);
    EXPECT_EQ(block_->lastTab, 2);
    EXPECT_EQ(hosts_.shown, (std::vector<int16_t>{1, 2}));
    EXPECT_EQ(hosts_.begun, 2);
    EXPECT_EQ(block_->messages.size(), 2u);

    // The current tab again, and tabs outside the strip, change nothing.
    strip->ChangeSelection(2);
    strip->ChangeSelection(0);
    strip->ChangeSelection(4);
    EXPECT_EQ(block_->messages.size(), 2u);

    // A disabled tab ignores clicks.
    strip->DisableTab(3);
    const Rect& third = strip->tabRects[3];
    strip->DoClick(Point{static_cast<int16_t>(third.top + 5), static_cast<int16_t>(third.left + 12)}, 0, 0);
    EXPECT_EQ(strip->GetSelection(), 2);
    EXPECT_EQ(block_->messages.size(), 2u);
    strip->EnableTab(3);
    EXPECT_EQ(strip->tabDisabled[3], 0);
}

}  // namespace
