// The model's breakpoints window in the program: opened from the menu (and only once per
// model), a row per breakpoint naming its function, line and block and its condition,
// enable marks turned by clicks, a breakpoint deleted with Backspace, and a double click on
// a location showing the breakpoint's line in the block's own debugger window.
#include <gtest/gtest.h>

#include "devtools/debugger/CBreakCondition.h"
#include "framework/text/CEditText.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "devtools/debugger/CBreakPointDoc.h"
#include "devtools/debugger/CVariablesPane.h"
#include "framework/controls/CButton.h"
#include "framework/dialogs/CDialog.h"
#include "framework/dialogs/CDialogText.h"
#include "shell/TextToNumber.h"
#include "devtools/debugger/tests/DebuggerTestSupport.h"
#include "modelwindow/CWorkShtDoc.h"
#include "modelwindow/CWorkShtPane.h"
#include "model/blocks/BlockDebugging.h"
#include "model/blocks/CBreakPointList.h"
#include "modelwindow/CWorkShtDoc.h"

namespace {

using namespace debugtest;
using libwindowtest::ToP;

constexpr int32_t kBreakpointWindowCommand = 1403;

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
    app_->DoCommand(kBreakpointWindowCommand);
    app_->DoCommand(kBreakpointWindowCommand);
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

    // Deleting the block takes its breakpoint off the list, and Undo puts it back.
    ws_->UnselectAll();
    tank_->SelectWkObj(false, true);
    model_->pane->DoCommand(cmdClear);
    EXPECT_EQ(Breakpoints()->Count(), 0);
    EXPECT_EQ(pane->rows, 0) << "the window lists none";
    model_->DoCommand(cmdUndo);
    EXPECT_EQ(Breakpoints()->Count(), 1);
    EXPECT_EQ(pane->rows, 1) << "and lists it again";

    // Closing asks nothing and unlinks the window from the model.
    doc->Close(false);
    EXPECT_EQ(ws_->TopWorkSht()->breakpointWindow, nullptr);
}

// The condition dialog as the user works in it: names picked from the lists, an operator,
// the constant and the time typed, then OK; or any edits, then Cancel.
class ConditionDialog : public BreakPointWindow {
protected:
    void SetUp() override {
        BreakPointWindow::SetUp();
        if (HasFatalFailure()) return;
        auto* own = NewBlockDebugger(tank_);
        tank_->debugDoc = own;
        own->Margin()->AddBreakpoint(kCallLevelLine);
        own->Close(false);
        ASSERT_EQ(Breakpoints()->Count(), 1);
        record_ = Breakpoints()->Record(1);
        dialog_ = new CBreakCondition;
        dialog_->Build(record_);
        // Shown as its modal run shows it; the test serves the events itself.
        dialog_->BeginModalDialog();
        dialog_->TheDialog()->Show();
        dialog_->BeginDialog();
    }
    void TearDown() override {
        if (dialog_ != nullptr) dialog_->Dispose();
        BreakPointWindow::TearDown();
    }
    void ClickPane(CPane* pane, int h, int v) {
        const Point at = Global(pane, h, v);
        host::Headless().PostClick(at.h, at.v);
        Serve();
    }
    void ClickButton(int32_t command) {
        CButton* b = dialog_->TheDialog()->FindButton(command);
        ASSERT_NE(b, nullptr) << command;
        ClickPane(b, b->width / 2, b->height / 2);
    }
    void Pick(CVariablesPane* list, const char* name) {
        Str255 p;
        ToP(p, name);
        const int16_t item = list->GetItemFromName(p);
        ASSERT_GT(item, 0) << name;
        Rect box;
        list->FindItemBox(item, &box);
        ClickPane(list, 20, (box.top + box.bottom) / 2);
        EXPECT_EQ(list->selection, item) << name;
    }
    void Type(CDialogText* field, const std::string& text) {
        ClickPane(field, 4, 4);
        for (char c : text) host::Headless().PostKey(0, static_cast<uint8_t>(c));
        Serve();
    }
    // Whether the row of `name` is drawn highlighted on the screen: the pixel just inside
    // the cell's left edge, where no letter reaches, is inverted.
    bool Highlighted(CVariablesPane* list, const char* name) {
        Str255 p;
        ToP(p, name);
        const int16_t item = list->GetItemFromName(p);
        if (item <= 0) return false;
        Rect box;
        list->FindItemBox(item, &box);
        list->Prepare();
        Point at{static_cast<int16_t>((box.top + box.bottom) / 2), static_cast<int16_t>(box.left + 1)};
        LocalToGlobal(&at);
        return (ScreenPixels()[at.v * ScreenWidth() + at.h] & 0xFFFFFF) == 0;
    }
    std::string Expression() { return Text(dialog_->expression); }
    const uint8_t* R() { return reinterpret_cast<const uint8_t*>(*record_); }

    Handle record_ = nullptr;
    CBreakCondition* dialog_ = nullptr;
};

TEST_F(ConditionDialog, WritesTheConditionTheUserPicksIntoTheRecord) {
    // A new breakpoint: nothing on, nothing picked, nothing typed.
    for (int32_t command = breakpoint::kLess; command <= breakpoint::kLeftHasNoValue; ++command)
        EXPECT_EQ(dialog_->TheDialog()->FindButton(command)->GetValue(), 0) << command;
    EXPECT_FALSE(dialog_->CheckOn(kCmdConditionConstant));
    EXPECT_FALSE(dialog_->CheckOn(kCmdConditionShown));
    EXPECT_EQ(dialog_->leftList->selection, 0);
    EXPECT_EQ(dialog_->rightList->selection, 0);
    EXPECT_EQ(Expression(), "");
    EXPECT_EQ(dialog_->leftList->columns, 1) << "names only";

    Pick(dialog_->leftList, "inflow");
    EXPECT_EQ(Text(R() + breakpoint::kLeft), "inflow");
    EXPECT_EQ(R()[breakpoint::kLeftKind], kVarFunction) << "a variable of the line's function";
    ClickButton(breakpoint::kGreaterEqual);
    EXPECT_EQ(dialog_->TheDialog()->FindButton(breakpoint::kGreaterEqual)->GetValue(), 1);
    ClickButton(breakpoint::kGreater);   // the operators are one radio group
    EXPECT_EQ(dialog_->TheDialog()->FindButton(breakpoint::kGreaterEqual)->GetValue(), 0);
    EXPECT_EQ(R()[breakpoint::kCompare], breakpoint::kGreater);
    ClickButton(kCmdConditionConstant);
    EXPECT_EQ(R()[breakpoint::kRightKind], breakpoint::kRightIsLiteral);
    Type(dialog_->constantField, "40");
    EXPECT_EQ(Expression(), "inflow > 40") << "the text grows as the user types";
    Type(dialog_->thresholdField, "2,5");
    EXPECT_NE(Expression().find("CurrentTime >= 2.5"), std::string::npos) << Expression();
    ClickButton(kCmdConditionShown);
    EXPECT_EQ(R()[breakpoint::kShown], 0) << "drawn in grey";

    ClickButton(cmdOK);
    EXPECT_EQ(dialog_->dismissCommand, cmdOK);
    EXPECT_EQ(R()[breakpoint::kCompare], breakpoint::kGreater);
    EXPECT_EQ(Text(R() + breakpoint::kRightLiteral), "40");
    double threshold;
    std::memcpy(&threshold, R() + breakpoint::kEarliest, 8);
    EXPECT_DOUBLE_EQ(threshold, 2.5);
}

// A condition longer than a line wraps inside the view that shows it, and all of it shows.
TEST_F(ConditionDialog, ALongConditionWrapsAndShowsWhole) {
    Pick(dialog_->leftList, "inflow");
    ClickButton(breakpoint::kLessEqual);
    ClickButton(kCmdConditionConstant);
    const std::string constant = "12345678901234567890123456789012.25";   // as long as the record keeps
    Type(dialog_->constantField, constant);
    Type(dialog_->thresholdField, "987654321.125");
    ASSERT_NE(Expression().find("inflow <= " + constant), std::string::npos) << Expression();
    ASSERT_TRUE(member(dialog_->expressionView, CEditText));
    auto* view = static_cast<CEditText*>(dialog_->expressionView);
    view->Prepare();
    ASSERT_GT(TextWidth(Expression().data(), 0, static_cast<int16_t>(Expression().size())), view->width)
        << "a condition wider than the view: " << Expression();
    Handle text = view->GetTextHandle();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(*text, size_t(GetHandleSize(text))), Expression());
    const int32_t lines = view->GetNumLines();
    EXPECT_GE(lines, 2) << "wrapped, not cut at the frame";
    EXPECT_LE(view->GetHeight(1, lines), view->height) << "every line inside the view";
}

TEST_F(ConditionDialog, ClearLeavesTheTimeAndCancelRestoresTheRecord) {
    std::vector<uint8_t> before(R(), R() + breakpoint::kMinimumSize);
    Pick(dialog_->leftList, "inflow");
    ClickButton(breakpoint::kLess);
    Type(dialog_->thresholdField, "7");
    Type(dialog_->constantField, "abc");
    EXPECT_EQ(Text(R() + breakpoint::kRightLiteral), "abc");
    ClickButton(kCmdConditionClear);
    EXPECT_EQ(R()[breakpoint::kCompare], 0);
    EXPECT_EQ(R()[breakpoint::kLeft], 0);
    double threshold;
    std::memcpy(&threshold, R() + breakpoint::kEarliest, 8);
    EXPECT_DOUBLE_EQ(threshold, 7.0) << "clearing keeps the time";
    EXPECT_EQ(Expression().find("CurrentTime >= 7"), 0u) << Expression();
    ClickButton(cmdCancel);
    EXPECT_EQ(dialog_->dismissCommand, cmdCancel);
    EXPECT_EQ(std::vector<uint8_t>(R(), R() + breakpoint::kMinimumSize), before) << "byte for byte";
}

// Each list shows the operand it holds while the other list or a text field has the
// keyboard, and a dialog opened again shows the stored names picked.
TEST_F(ConditionDialog, BothListsShowThePickedNames) {
    Pick(dialog_->leftList, "inflow");
    EXPECT_TRUE(Highlighted(dialog_->leftList, "inflow"));
    ClickButton(breakpoint::kLess);
    Pick(dialog_->rightList, "outflow");
    Type(dialog_->thresholdField, "3");
    EXPECT_TRUE(Highlighted(dialog_->leftList, "inflow")) << "after the other list and a field took the keyboard";
    EXPECT_TRUE(Highlighted(dialog_->rightList, "outflow"));
    EXPECT_FALSE(Highlighted(dialog_->leftList, "outflow")) << "only the picked row";
    ClickButton(cmdOK);
    ASSERT_EQ(dialog_->dismissCommand, cmdOK);
    dialog_->Dispose();

    dialog_ = new CBreakCondition;
    dialog_->Build(record_);
    dialog_->BeginModalDialog();
    dialog_->TheDialog()->Show();
    dialog_->BeginDialog();
    Serve();
    EXPECT_TRUE(Highlighted(dialog_->leftList, "inflow")) << "opened again";
    EXPECT_TRUE(Highlighted(dialog_->rightList, "outflow")) << "opened again";
}

}  // namespace
