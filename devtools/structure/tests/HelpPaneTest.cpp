// The help text pane of a structure window: the block type's help shown with its styles,
// Return keeping a line's indentation, Tab typed with the line's metrics, which keys and
// edits change the help, and printing that never cuts a line across two pages.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "devtools/structure/CHelpPane.h"
#include "framework/controls/CResizeBox.h"
#include "framework/controls/CScrollPane.h"
#include "framework/core/CList.h"
#include "framework/core/CTask.h"
#include "framework/docs/CDocument.h"
#include "framework/text/TabText.h"
#include "framework/views/CPanorama.h"
#include "framework/views/tests/ViewTestSupport.h"
#include "testsupport/ProgramResources.h"
#include "toolbox/scrap/Scrap.h"

namespace {

// The structure window's document: it keeps the last undo task, as a document does.
class StructureDoc : public CDocument {
public:
    void Notify(CTask* task) override {
        // The document owns the task it was last given and frees it when another takes its place.
        // The same task announced twice is kept, and a null task just drops the old one.
        if (last != nullptr && last != task) last->Dispose();
        last = task;
    }
    void NotifyClean(CTask* task) override { Notify(task); }
    CTask* last = nullptr;
};

// Answers null for the window and for each scroll pane, so the help pane is tested with no
// neighbours to lay out.
class NoLayout : public StructureLayout {
public:
    CWindow* LayoutWindow() override { return nullptr; }
    CScrollPane* IconScroll() override { return nullptr; }
    CScrollPane* ConnectorScroll() override { return nullptr; }
    CScrollPane* MessageScroll() override { return nullptr; }
    CScrollPane* HelpScroll() override { return nullptr; }
    CScrollPane* CodeScroll() override { return nullptr; }
};

// Stands in for the structure window. It hands out the help handles and counts the change reports,
// so a test can tell which action marked the help and the document.
class Host : public HelpPaneHost {
public:
    CView* HelpWindow() override { return window; }
    CDocument* HelpDocument() override { return doc; }
    StructureLayout* HelpLayout() override { return &layout; }
    Handle HelpText() override { return text; }
    Handle HelpStyle() override { return style; }
    // The printing test expects the pane to become 5 pixels narrower than this while it prints.
    int16_t PrintPageWidth() override { return 300; }
    void MarkHelpChanged() override { ++helpChanged; }
    void SetDirty() override { ++dirty; }

    CView* window = nullptr;
    CDocument* doc = nullptr;
    NoLayout layout;
    // Null means that the block type has no help. The fixture frees both handles in TearDown,
    // after the window is done with them.
    Handle text = nullptr;
    Handle style = nullptr;
    int helpChanged = 0;
    int dirty = 0;
};

// Pages of the pane's height in one column, as the document's printer lays them out.
class Pages : public PrinterPages {
public:
    explicit Pages(int16_t height) : height_(height) {}
    void SetStrips(int16_t, int16_t) override {}
    void SetAllStripWidths(int16_t) override {}
    void SetAllStripHeights(int16_t) override {}
    // Pages count from 1 and follow each other without a gap: with a height of 80, page 1 covers 0
    // to 80 and page 2 covers 80 to 160.
    void GetPageArea(int16_t page, LongRect* area) override {
        *area = LongRect{(page - 1) * height_, 0, page * height_, 300};
    }

private:
    int32_t height_;
};

class HelpPane : public viewtest::HeadlessWindow {
protected:
    void SetUp() override {
        HeadlessWindow::SetUp();
        resources = OpenResFileAtPath(testsupport::ProgramResourcePath(), 1);
        ASSERT_GT(resources, 0);
        // The scrap is shared by the whole process, so it is emptied to keep an earlier test's cut
        // or copy out of this one.
        ZeroScrap();
        doc = new StructureDoc;
        host.window = root;
        host.doc = doc;
    }
    void TearDown() override {
        // The window is torn down first, while the document, the task and the handles its panes
        // were given still exist.
        HeadlessWindow::TearDown();
        if (resources > 0) CloseResFile(resources);
        if (doc->last != nullptr) doc->last->Dispose();
        doc->CObject::Dispose();
        if (host.text != nullptr) DisposeHandle(host.text);
        if (host.style != nullptr) DisposeHandle(host.style);
        // A static of the text class outlives the pane, so it is put back for the tests that
        // follow.
        CAbstractText::cFirstTaskIndex = 0;
    }
    CHelpPane* NewPane(const std::string& help) {
        // Empty help leaves host.text null. A test that wants styles must fill host.style before
        // calling this, because the pane takes its content from the host here.
        if (!help.empty()) {
            host.text = NewHandle(static_cast<Size>(help.size()));
            std::memcpy(*host.text, help.data(), help.size());
        }
        auto* pane = new CHelpPane;
        pane->IHelpPane(10, 10, 300, 200, &host);
        pane->UpdateDisplay();
        // Setting up the pane may itself report changes. Clearing the counters last makes them
        // count only what the test does.
        host.helpChanged = host.dirty = 0;
        return pane;
    }
    static std::string Text(CHelpPane* pane) {
        Handle h = pane->GetTextHandle();
        // The length comes from the pane and not from the handle's size.
        return std::string(*h, *h + pane->GetLength());
    }
    static void Key(CHelpPane* pane, unsigned char c, Byte keyCode = 0) { pane->DoKeyDown(c, keyCode, nullptr); }

    StructureDoc* doc = nullptr;
    Host host;
    int16_t resources = 0;
};

TEST_F(HelpPane, SitsInAScrollPaneWithAResizeBoxAndShowsTheHelpWithItsStyles) {
    const std::string help = "Bold start\rplain rest";
    // Room for two style runs. The first starts at character 0 and is bold, the second starts at
    // character 4 and is plain, so just the word "Bold" stands out. Characters 0 and 6 sample one
    // run each.
    host.style = NewHandleClear(StScrpSize(2));
    auto* runs = reinterpret_cast<StScrpPtr>(*host.style);
    runs->scrpNStyles = 2;
    runs->scrpStyleTab[0] = ScrpSTElement{0, 16, 12, 1, bold, 0, 12, RGBColor{0, 0, 0}};
    runs->scrpStyleTab[1] = ScrpSTElement{4, 16, 12, 1, normal, 0, 12, RGBColor{0, 0, 0}};
    CHelpPane* pane = NewPane(help);
    EXPECT_EQ(Text(pane), help);
    TextStyle first{}, later{};
    pane->GetCharStyle(0, &first);
    pane->GetCharStyle(6, &later);
    EXPECT_EQ(first.tsFace, bold);
    EXPECT_EQ(later.tsFace, normal);
    EXPECT_EQ(gCurTE, nullptr) << "the tab settings are put back";

    // Two steps up: the text's direct enclosure is a margin pane, and the scroll pane encloses
    // that.
    auto* scroll = static_cast<CScrollPane*>(pane->enclosure->enclosure);
    ASSERT_TRUE(member(scroll, CScrollPane));
    EXPECT_EQ(scroll->panorama, pane);
    EXPECT_EQ(scroll->horizSizing, sizELASTIC);
    EXPECT_EQ(scroll->vertSizing, sizFIXEDTOP);
    EXPECT_EQ(scroll->sizeBox, nullptr);
    CResizeBox* box = nullptr;
    // The scroll pane has no size box of its own, so the resize box is looked for among its
    // subviews by class.
    for (int32_t i = 1; i <= scroll->subviews->GetNumItems(); ++i)
        if (CObject* v = scroll->subviews->NthItem(i); member(v, CResizeBox)) box = static_cast<CResizeBox*>(v);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->resizedPane, scroll);
    EXPECT_EQ(box->resizeMode, 2);
    EXPECT_EQ(box->minHeight, 60);
    EXPECT_EQ(box->bottomGap, 60);
    EXPECT_EQ(pane->width, static_cast<CPane*>(pane->enclosure)->width - 8) << "4 pixels of margin each side";
}

TEST_F(HelpPane, ABlockTypeWithoutHelpLeavesThePaneEmpty) {
    // host.text stays null here, so the pane has to cope with a missing handle and not merely with
    // an empty one.
    CHelpPane* pane = NewPane("");
    EXPECT_EQ(pane->GetLength(), 0);
}

TEST_F(HelpPane, ReturnStartsTheNewLineWithTheIndentationOfTheOldOne) {
    struct Case { const char* text; int32_t caret; const char* after; int32_t caretAfter; };
    // The first line is 11 characters long, and Return adds itself, a tab and two spaces: 11 + 4 =
    // 15. With the caret at 0 there is no indentation before it to repeat, so "\tfoo" gains the
    // return alone and the caret lands at 1.
    const Case cases[] = {
        {"\t  indented", 11, "\t  indented\r\t  ", 15},
        {"top\r\t  indented", 15, "top\r\t  indented\r\t  ", 19},
        {"flush", 5, "flush\r", 6},
        {"\tfoo", 0, "\r\tfoo", 1},   // the line moves down with its own tab
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // NewPane overwrites host.text, so the handle of the case before is freed here.
        if (host.text != nullptr) DisposeHandle(host.text);
        host.text = nullptr;
        CHelpPane* pane = NewPane(c.text);
        pane->SetSelection(c.caret, c.caret, false);
        Key(pane, 13);
        EXPECT_EQ(Text(pane), c.after);
        int32_t s, e;
        pane->GetSelection(&s, &e);
        EXPECT_EQ(s, c.caretAfter);
        EXPECT_GT(host.helpChanged, 0);
    }
}

TEST_F(HelpPane, WhichKeysAndEditsChangeTheHelp) {
    CHelpPane* pane = NewPane("one two three\rfour");
    struct Case { unsigned char c; Byte keyCode; bool changes; };
    // The moving keys and Enter must leave the help unmarked. A letter and Backspace edit the text
    // and must mark it.
    const Case keys[] = {
        {0, kKeyPageDown, false}, {0, kKeyEnd, false}, {0, kKeyHome, false}, {0, kKeyPageUp, false},
        {3, 0, false},   // Enter
        {'x', 0, true},  {8, 0, true},
    };
    for (const Case& k : keys) {
        SCOPED_TRACE(testing::Message() << "char " << int(k.c) << " key " << int(k.keyCode));
        host.helpChanged = 0;
        Key(pane, k.c, k.keyCode);
        // Only whether a change was reported matters, so a key may report more than once.
        EXPECT_EQ(host.helpChanged > 0, k.changes);
    }
    struct Edit { int32_t command; bool changes; };
    // Command 19 leaves the help alone, the other three change it. Each starts with three
    // characters selected and both counters at zero, so the marks belong to that command.
    const Edit edits[] = {{19, false}, {18, true}, {20, true}, {21, true}};
    for (const Edit& e : edits) {
        SCOPED_TRACE(testing::Message() << "command " << e.command);
        pane->SetSelection(0, 3, false);
        host.helpChanged = host.dirty = 0;
        pane->PerformEditCommand(e.command);
        EXPECT_EQ(host.helpChanged > 0, e.changes);
        EXPECT_EQ(host.dirty > 0, e.changes);
    }
    host.helpChanged = host.dirty = 0;
    // Making the task is enough to mark the help and the document once each, before the task is
    // carried out. The task may be null, and otherwise it is the test's to dispose of.
    CTask* task = pane->MakeStyleTask(31);
    EXPECT_EQ(host.helpChanged, 1);
    EXPECT_EQ(host.dirty, 1);
    if (task != nullptr) task->Dispose();
}

// A tab takes the metrics of the line it is typed in while it is typed, and none after.
class MetricsPane : public CHelpPane {
public:
    void TypeChar(unsigned char c, int16_t modifiers) override {
        // The globals are read before the inherited method runs, which catches the values set up
        // for this one character.
        seenHeight = gTabTEHeight;
        seenAscent = gTabTEAscent;
        CHelpPane::TypeChar(c, modifiers);
    }
    // Starting at -1 tells "TypeChar never ran" apart from a metric of 0.
    int16_t seenHeight = -1, seenAscent = -1;
};

TEST_F(HelpPane, ATabIsTypedWithItsLinesHeightAndAscent) {
    auto* pane = new MetricsPane;
    pane->IHelpPane(10, 10, 300, 200, &host);
    pane->SetTextPtr("ab", 2);
    pane->SetSelection(1, 1, false);
    TextStyle style{};
    int16_t height = 0, ascent = 0;
    // The expected values come from the text record itself, at the caret between the two letters,
    // so the test depends on no particular font.
    TEGetStyle(1, &style, &height, &ascent, pane->macTE);
    // Were the height zero, the check that the globals fall back to 0 could not tell a set value
    // from a cleared one.
    ASSERT_GT(height, 0);
    Key(pane, 9);
    EXPECT_EQ(Text(pane), "a\tb");
    EXPECT_EQ(pane->seenHeight, height);
    EXPECT_EQ(pane->seenAscent, ascent);
    EXPECT_EQ(gTabTEHeight, 0);
    EXPECT_EQ(gTabTEAscent, 0);
    Key(pane, 'c');
    EXPECT_EQ(pane->seenHeight, 0) << "other keys see no tab metrics";
}

// Pages give 42 pixels to the window's bands; a line that the text space would cut starts
// the next page, and page 1 starts the carried offset again.
TEST_F(HelpPane, PrintingCarriesACutLineToTheNextPage) {
    std::string help;
    for (int i = 0; i < 12; ++i) help += "line\r";
    CHelpPane* pane = NewPane(help);
    const int32_t line = pane->Get1Height(1);
    // Half a line must be at least one pixel and less than a whole line, or nothing would be cut.
    ASSERT_GT(line, 2);
    const int16_t pageHeight = static_cast<int16_t>(kHelpPrintBands + 2 * line + line / 2);
    const int32_t cut = line / 2;   // what is left of the text space under two whole lines
    Pages pages(pageHeight);
    // Printing changes the pane's width and may move its margin. These values are kept to check
    // that DonePrinting restores them.
    const int32_t widthBefore = pane->width;
    auto* margin = static_cast<CPane*>(pane->enclosure);
    const int32_t marginH = margin->horizEncl, marginV = margin->vertEncl;

    // An arbitrary offset, as if left by an earlier printing. AboutToPrint must leave it, and page
    // 1 must not add to it.
    pane->printCarry = 77;
    int16_t first = 1, last = 9;
    pane->AboutToPrint(&first, &last);
    EXPECT_EQ(pane->printCarry, 77) << "kept until page 1";
    EXPECT_EQ(pane->width, 300 - 5);
    pane->PrintPage(1, 300, pageHeight, &pages);
    EXPECT_EQ(pane->printCarry, cut);
    pane->PrintPage(2, 300, pageHeight, &pages);
    EXPECT_EQ(pane->printCarry, 2 * cut) << "page 2 began on the cut line and cut another";
    // Printing page 1 again gives a single cut and not three, so the offset restarts there and
    // does not pile up over repeated printings.
    pane->PrintPage(1, 300, pageHeight, &pages);
    EXPECT_EQ(pane->printCarry, cut);
    pane->DonePrinting();
    EXPECT_EQ(pane->width, widthBefore);
    EXPECT_EQ(margin->horizEncl, marginH);
    EXPECT_EQ(margin->vertEncl, marginV);
}

// A line taller than the text space starts its page and is printed cut, not pushed on
// from page to page.
TEST_F(HelpPane, ALineTallerThanThePageIsNotCarriedForever) {
    CHelpPane* pane = NewPane("one\rtwo\r");
    const int32_t line = pane->Get1Height(1);
    // With a 16 pixel line the text space is just 8. Moving the line to the next page would not
    // help, as that page is no taller, so the carried offset must stay 0.
    const int16_t pageHeight = static_cast<int16_t>(kHelpPrintBands + line / 2);
    Pages pages(pageHeight);
    int16_t first = 1, last = 9;
    pane->AboutToPrint(&first, &last);
    pane->PrintPage(1, 300, pageHeight, &pages);
    EXPECT_EQ(pane->printCarry, 0);
    pane->DonePrinting();
}

}  // namespace
