// The message list of a structure window: the names the block's code may use, grouped
// under headings, copied with Copy and dragged out as text.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "blockcall/BlockMessages.h"
#include "blockcall/GlobalDefs.h"
#include "devtools/structure/CMessageListPane.h"
#include "devtools/structure/tests/StructurePaneTestSupport.h"
#include "framework/menus/CBartender.h"
#include "framework/text/CClipboard.h"
#include "toolbox/drag/Drag.h"
#include "toolbox/resources/Resources.h"

namespace {

// An 'MSTA' in memory with one record per (item number, message name).
Handle MakeMsta(const std::vector<std::pair<int, std::string>>& items) {
    // The header is 18 bytes with the record count in the two bytes at 16. The rest stays zero.
    std::string bytes(18, '\0');
    const int16_t count = static_cast<int16_t>(items.size());
    std::memcpy(bytes.data() + 16, &count, 2);
    for (const auto& [number, name] : items) {
        std::string record(8, '\0');
        record[0] = 5;   // a number field
        // One byte holds the item number, which is enough for the small numbers used here.
        record[2] = static_cast<char>(number);
        record += static_cast<char>(name.size());
        record += name;
        // Pads the record to an even size: "Rate" goes from 8 + 1 + 4 = 13 to 14, "Level" is 14
        // already, and an empty name goes from 9 to 10.
        record.resize((name.size() & ~size_t{1}) + 10, '\0');
        bytes += record;
    }
    return panetest::HandleOf(bytes);
}

std::string Heading(int16_t index) {
    Str255 s;
    GetIndString(s, kMessageHeadingList, index);
    // The string starts with its length byte, so the text begins one byte further on. A missing
    // string comes back empty.
    return std::string(reinterpret_cast<char*>(s + 1), s[0]);
}

class MessageList : public panetest::PaneFixture {
protected:
    CMessageListPane* NewPane() {
        auto* pane = new CMessageListPane;
        // The pane is 100 pixels wide, less than many names need, which the scroll bar test relies
        // on.
        pane->IMessageListPane(0, 0, 100, 250, &host);
        pane->UpdateDisplay();
        return pane;
    }
    static std::string Row(CMessageListPane* pane, int row) {
        // Rows count from 1, and each name is stored with its length in front.
        return std::string(reinterpret_cast<char*>(pane->rowName[row] + 1), pane->rowName[row][0]);
    }
};

TEST_F(MessageList, ListsItemMessagesSystemMessagesAndGlobalsUnderTheirHeadings) {
    host.msta = MakeMsta({{1, "Rate"}, {2, ""}, {3, "Level"}});
    CMessageListPane* pane = NewPane();
    // An empty heading would equal an empty row, and the comparisons below would then prove
    // nothing.
    ASSERT_FALSE(Heading(kItemsHeading).empty());
    EXPECT_EQ(Row(pane, 1), Heading(kItemsHeading));
    EXPECT_EQ(pane->rowStyle[1], kHeadingStyle);
    EXPECT_EQ(Row(pane, 2), "Rate");
    EXPECT_EQ(pane->rowStyle[2], normal);
    EXPECT_EQ(Row(pane, 3), "Level") << "an item without a message name is left out";
    EXPECT_EQ(Row(pane, 4), "");
    EXPECT_EQ(Row(pane, 5), Heading(kMessagesHeading));
    EXPECT_EQ(Row(pane, 6), sysStrs[0]);
    EXPECT_EQ(Row(pane, 5 + kSysMsgCount), sysStrs[kSysMsgCount - 1]);
    // The system messages start at row 6 and end at row 5 + kSysMsgCount. One row is left between,
    // and the heading follows. With ten messages they would fill rows 6 to 15 and the heading
    // would be row 17.
    const int globals = 5 + kSysMsgCount + 2;
    EXPECT_EQ(Row(pane, globals), Heading(kGlobalsHeading));
    EXPECT_EQ(pane->rowStyle[globals], kHeadingStyle);
    EXPECT_EQ(Row(pane, globals + 1), PredefinedGlobals()[0].name);
    EXPECT_EQ(Row(pane, globals + kPredefinedGlobalCount), PredefinedGlobals()[kPredefinedGlobalCount - 1].name);
    // The last global is also the last row: no empty row follows it.
    EXPECT_EQ(pane->rows, globals + kPredefinedGlobalCount);
    EXPECT_EQ(pane->numItems, pane->rows);
}

TEST_F(MessageList, ABlockWithoutItemsShowsTheItemHeadingAlone) {
    // With no items the heading is row 1, the empty row moves up to 2 and the next heading to 3.
    host.msta = MakeMsta({});
    CMessageListPane* pane = NewPane();
    EXPECT_EQ(Row(pane, 1), Heading(kItemsHeading));
    EXPECT_EQ(Row(pane, 2), "");
    EXPECT_EQ(Row(pane, 3), Heading(kMessagesHeading));

    // The pane is not told of the new handle. It sees the item because UpdateDisplay asks the host
    // again.
    DisposeHandle(host.msta);
    host.msta = MakeMsta({{4, "Gain"}});
    pane->UpdateDisplay();
    EXPECT_EQ(Row(pane, 2), "Gain") << "the window asks again after its items changed";
}

TEST_F(MessageList, CopyPutsTheSelectedNameOnTheClipboardAndDoesNothingWithoutOne) {
    host.msta = MakeMsta({{1, "Rate"}});
    CMessageListPane* pane = NewPane();
    pane->UpdateMenus();
    EXPECT_EQ(bar->enabled.count(19), 0u) << "no row: Copy stays as the chain left it";
    // The command is sent although the menu item is not enabled, so the pane itself must cope with
    // having no selection.
    pane->DoCommand(19);
    EXPECT_EQ(ClipboardText(), "");

    // Row 1 is the heading, so row 2 is the first name.
    pane->ChangeSelection(2);
    pane->UpdateMenus();
    EXPECT_EQ(bar->enabled.count(19), 1u);
    EXPECT_FALSE(bar->texts[19].empty()) << "the item names what it copies";
    pane->DoCommand(19);
    EXPECT_EQ(ClipboardText(), "Rate");

    pane->ChangeSelection(3);   // the empty row after the items
    ASSERT_EQ(Row(pane, 3), "");
    // "Rate" is still on the clipboard from before, which shows that an empty row does not clear
    // it either.
    pane->DoCommand(19);
    EXPECT_EQ(ClipboardText(), "Rate") << "an empty row copies nothing";
}

TEST_F(MessageList, AClickPicksTheRowUnderTheMouseAndOnlyThatRowDragsOut) {
    host.msta = MakeMsta({{1, "Rate"}, {2, "Level"}});
    CMessageListPane* pane = NewPane();
    root->Prepare();
    // Rows are 12 pixels high from the pane's top: row 3 lies at 24 to 35.
    pane->DoClick(Point{30, 60}, 0, 0);
    EXPECT_EQ(pane->selection, 3);
    // A point has its vertical part first. 30 falls in row 3, the selected one, while 18 falls in
    // row 2 (12 to 23).
    EXPECT_TRUE(pane->ReadyToDrag(Point{30, 40}));
    EXPECT_FALSE(pane->ReadyToDrag(Point{18, 40})) << "row 2 is not the selected one";

    DragReference drag = 0;
    ASSERT_EQ(NewDrag(&drag), noErr);
    Point at{30, 40};
    Rect r{};
    EXPECT_TRUE(pane->PackageDragStuff(drag, &at, &r));
    Size size = 0;
    ASSERT_EQ(GetFlavorDataSize(drag, reinterpret_cast<ItemReference>(pane->GetMacPort()), 'TEXT', &size), noErr);
    // "Level" has five characters, so neither a length byte nor an ending zero goes along.
    EXPECT_EQ(size, 5);
    EXPECT_EQ(r.bottom - r.top, 60);
    DisposeDrag(drag);

    Ptr text = nullptr;
    int32_t length = 0;
    // The call allocates the text and hands it over, so the test frees it. The outputs it does not
    // need are passed as null.
    pane->OLEDragStuff(&text, &length, nullptr, nullptr);
    EXPECT_EQ(std::string(text, text + length), "Level");
    DisposePtr(text);

    pane->Deactivate();
    // Row numbers start at 1, so 0 stands for no selection.
    EXPECT_EQ(pane->selection, 0) << "leaving the list forgets the pick";
}

// The pane is narrower than many names: one click on the horizontal scroll bar's arrow
// moves the list by a character, so the rest of a cut name comes into view, and the bar
// reaches across the whole column.
TEST_F(MessageList, TheHorizontalScrollBarShowsACutNameACharacterAtATime) {
    CMessageListPane* pane = NewPane();
    int16_t hStep = 0, vStep = 0;
    pane->GetSteps(&hStep, &vStep);
    // Scrolling is counted in steps, and the scales turn a position into pixels. That is why the
    // checks multiply the two.
    pane->Scroll(hStep, 0, false);
    int16_t hScale = 0, vScale = 0;
    pane->GetScales(&hScale, &vScale);
    int32_t h = 0, v = 0;
    pane->GetFramePosition(&h, &v);
    EXPECT_GT(h * hScale, 0);
    // The upper bound is twice the step and not an exact value, which leaves room for rounding.
    EXPECT_LE(h * hScale, 2 * kMessageScrollStep) << "one arrow click moves the list by about a character";
    EXPECT_EQ(v, 0);
    int32_t width = 0, height = 0;
    pane->GetPixelExtent(&width, &height);
    EXPECT_GE(width, kMessageColumnWidth - kMessageScrollStep) << "the bar reaches across the column";
    // Two steps down must equal two whole rows, so the finer horizontal step has not altered the
    // vertical one.
    pane->Scroll(0, 2, false);
    pane->GetFramePosition(&h, &v);
    EXPECT_EQ(v * vScale, 2 * kMessageRowHeight) << "down, it still moves a row at a time";
}

}  // namespace
