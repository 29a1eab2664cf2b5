// The model's breakpoints window in the program: opened from the menu (and only once per
// model), a row per breakpoint naming its function, line and block and its condition,
// enable marks turned by clicks, a breakpoint deleted with Backspace, and a double click on
// a location showing the breakpoint's line in the block's own debugger window.
#include <gtest/gtest.h>

#include "devtools/debugger/CBreakPointDoc.h"
#include "devtools/debugger/tests/DebuggerTestSupport.h"
#include "model/blocks/BlockDebugging.h"
#include "model/blocks/CBreakPointList.h"
#include "modelwindow/CWorkShtDoc.h"

namespace {

using namespace debugtest;
using libwindowtest::ToP;

constexpr int32_t kCmdShowBreakpoints = 1403;

class BreakPointWindow : public ProgramWithDebuggedTank {
protected:
    CBreakPointList* Breakpoints() { return model_->document.breakpoints.get(); }
    CBreakPointDoc* Window() {
        CObject* d = ws_->TopWorkSht()->breakpointWindow;
        return d != nullptr && member(d, CBreakPointDoc) ? static_cast<CBreakPointDoc*>(d) : nullptr;
    }
    int Windows() {
        int n = 0;
        for (int32_t i = 1; i <= app_->directors->GetNumItems(); ++i)
            n += member(app_->directors->NthItem(i), CBreakPointDoc) ? 1 : 0;
        return n;
    }
    // A click (or two) at the middle of a cell, as a person clicks, and the events served.
    void ClickCell(CBreakPointPane* pane, int16_t item, int clicks = 1) {
        Rect box;
        pane->FindItemBox(item, &box);
        const Point at = Global(pane, (box.left + std::min<int>(box.right, box.left + 200)) / 2, (box.top + box.bottom) / 2);
        for (int k = 0; k < clicks; ++k) host::Headless().PostClick(at.h, at.v);
        Serve();
    }
    void Serve() {
        for (int turn = 0; turn < 12; ++turn) app_->Process1Event();
    }
    static std::string Cell(CBreakPointPane* pane, int16_t row, bool location, bool* grey = nullptr) {
        Str255 text;
        Boolean g = false;
        if (location) pane->LocationText(row, text);
        else pane->ConditionText(row, text, &g);
        if (grey != nullptr) *grey = g;
        return Text(text);
    }
};

TEST_F(BreakPointWindow, ListsTogglesDeletesAndShowsTheModelsBreakpoints) {
    auto* own = NewBlockDebugger(tank_);
    tank_->debugDoc = own;
    own->Margin()->AddBreakpoint(kLoopLine);
    own->Margin()->AddBreakpoint(kCallLevelLine);
    own->Close(false);
    ASSERT_EQ(Breakpoints()->Count(), 2);
    auto* conditioned = reinterpret_cast<uint8_t*>(*Breakpoints()->Record(2));
    conditioned[breakpoint::kCompare] = breakpoint::kGreater;
    conditioned[breakpoint::kRightKind] = breakpoint::kRightIsLiteral;
    ToP(conditioned + breakpoint::kLeft, "passes");
    ToP(conditioned + breakpoint::kRightLiteral, "40");

    // The menu opens the window once; asking again brings the same one forward.
    app_->DoCommand(kCmdShowBreakpoints);
    app_->DoCommand(kCmdShowBreakpoints);
    CBreakPointDoc* doc = Window();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(Windows(), 1);
    Str255 title;
    doc->window->GetTitle(title);
    EXPECT_EQ(Text(title).rfind("Breakpoints of ", 0), 0u) << Text(title);
    CBreakPointPane* pane = doc->itsPane;
    EXPECT_EQ(pane->rows, 2);
    EXPECT_EQ(pane->numItems, 6);

    // Location: function, line, then the block's index string and name; condition text,
    // grey when there is none or when it is not shown.
    Str255 index;
    tank_->GetIndexString(index);
    EXPECT_EQ(Cell(pane, 1, true), "Clip, line 11, " + Text(index) + "Tank");
    EXPECT_EQ(Cell(pane, 2, true), "SIMULATE, line 45, " + Text(index) + "Tank");
    struct Case { uint8_t shown; std::string text; bool grey; };
    bool grey = false;
    EXPECT_EQ(Cell(pane, 1, false, &grey), "No condition");
    EXPECT_TRUE(grey);
    for (const Case& c : {Case{1, "passes > 40", false}, Case{0, "passes > 40", true}}) {
        SCOPED_TRACE(c.shown);
        conditioned[breakpoint::kShown] = c.shown;
        EXPECT_EQ(Cell(pane, 2, false, &grey), c.text);
        EXPECT_EQ(grey, c.grey);
    }

    // Clicks on the first row's mark turn it off and on; the selection stays as it was.
    model_->dirty = false;
    ws_->dirty = 0;
    ClickCell(pane, 1);
    EXPECT_LT(tank_->LineIsBreakPoint(kLoopLine, 0, false, 0), 0) << "off";
    EXPECT_TRUE(ws_->dirty || model_->dirty) << "the model changed";
    EXPECT_EQ(pane->selection, 0);
    ClickCell(pane, 1);
    EXPECT_GT(tank_->LineIsBreakPoint(kLoopLine, 0, false, 0), 0) << "on again";

    // Backspace with nothing selected deletes nothing; with the second row selected it
    // deletes that breakpoint.
    host::Headless().PostKey(0x33, 8);
    Serve();
    EXPECT_EQ(Breakpoints()->Count(), 2);
    ClickCell(pane, 5);
    EXPECT_EQ(pane->selection, 5);
    host::Headless().PostKey(0x33, 8);
    Serve();
    ASSERT_EQ(Breakpoints()->Count(), 1);
    EXPECT_EQ(pane->rows, 1);
    EXPECT_EQ(tank_->LineIsBreakPoint(kCallLevelLine, 0, false, 0), 0);

    // A double click on the location opens the block's own window at the line.
    ClickCell(pane, 2, 2);
    ASSERT_NE(tank_->debugDoc, nullptr);
    auto* blockWindow = static_cast<CDebugSourceDoc*>(tank_->debugDoc);
    EXPECT_EQ(blockWindow->itsCodePane->selStart, blockWindow->itsCodePane->LineStart(kLoopLine - 1));
    blockWindow->Close(false);

    // Closing asks nothing and unlinks the window from the model.
    doc->Close(false);
    EXPECT_EQ(ws_->TopWorkSht()->breakpointWindow, nullptr);
}

}  // namespace
