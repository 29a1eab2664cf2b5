// The debugger window's views in the program: the variables pane reading a stopped frame
// (a local real, a local string, a dialog item, a connector), breakpoints whose condition
// and time threshold decide whether the run stops, and an array viewer opened by a double
// click that follows a two-dimensional dynamic array from stop to stop.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>

#include "devtools/debugger/CDebugArrayDoc.h"
#include "devtools/debugger/CDebugResizeBox.h"
#include "framework/controls/CScrollPane.h"
#include "devtools/debugger/CVariablesPane.h"
#include "devtools/debugger/tests/DebuggerTestSupport.h"
#include "devtools/structure/CDebugToolsGrid.h"
#include "dialogs/datatables/CDebugArrayPane.h"
#include "framework/core/CList.h"
#include "framework/menus/CBartender.h"
#include "framework/windows/CDesktop.h"
#include "toolbox/menus/Menus.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/scrap/Scrap.h"
#include "model/blocks/BlockDebugging.h"
#include "model/blocks/CBreakPointList.h"
#include "model/worksheet/DebuggerWindows.h"
#include "modelwindow/CWorkShtDoc.h"
#include "blockcall/GlobalDefs.h"
#include "blockcall/NoValue.h"
#include "blockcall/NumberFormat.h"
#include "toolbox/dialogs/AlertLog.h"
#include <algorithm>
#include "shell/Preferences.h"
#include "shell/TextToNumber.h"

namespace {

using namespace debugtest;
using libwindowtest::ToP;

// The Tank's source with a local string and a dynamic 2 x 3 array that the handler's first
// two lines fill; every line keeps its number.
std::string ViewsSource() {
    std::string s = kTankSource;
    auto replace = [&](const std::string& from, const std::string& to) {
        const size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) s.replace(at, from.size(), to);
    };
    replace("real state[4];\r", "real state[4]; real grid[][3];\r");
    replace("    limit = Capacity;\r", "    limit = Capacity; makeArray(grid, 2);\r");
    replace("    real inflow, outflow;\r", "    real inflow, outflow; string note;\r");
    replace("    inflow = InflowIn;\r", "    inflow = InflowIn; note = \"filling\"; grid[0][0] = contents;\r");
    replace("    outflow = OutflowIn;\r", "    outflow = OutflowIn; grid[1][2] = currentTime + 1.0;\r");
    return s;
}

class DebuggerViews : public ProgramWithDebuggedTank {
protected:
    const std::string& Source() override {
        static const std::string source = ViewsSource();
        return source;
    }
    void RunWith(std::deque<std::function<void(CDebugSourceDoc*)>> acts) {
        user_->onWait = [&] {
            CDebugSourceDoc* doc = ModelDebugger();
            ASSERT_NE(doc, nullptr);
            if (acts.empty()) {
                ADD_FAILURE() << "a stop nobody expected, at line " << doc->stopLine;
                gCommandPeriod = true;
                gDebugState = kDebugContinue;
                return;
            }
            auto act = std::move(acts.front());
            acts.pop_front();
            act(doc);
        };
        RunSetupValues setup = sample::TankRunSetup();
        RunSimulation(ws_, setup);
        user_->onWait = nullptr;
        EXPECT_TRUE(acts.empty()) << acts.size() << " acts not done";
    }
    CBreakPointList* Breakpoints() { return model_->document.breakpoints.get(); }
    Handle SetBreakpoint(int32_t line) {
        auto* own = NewBlockDebugger(tank_);
        tank_->debugDoc = own;
        own->Margin()->AddBreakpoint(line);
        own->Close(false);
        return Breakpoints() != nullptr && Breakpoints()->Count() == 1 ? Breakpoints()->Record(1) : nullptr;
    }
    // The value text of the first variable row named `name`, with its group and kind.
    struct Row {
        int16_t group = 0, kind = 0;
        std::string value;
    };
    static Row ValueOf(CVariablesPane* pane, const char* name) {
        Str255 p;
        ToP(p, name);
        const int16_t item = pane->GetItemFromName(p);
        Row row;
        if (item == 0) return row;
        int16_t font, size, face;
        RGBColor colour;
        Str255 text;
        row.group = pane->GetStringFromItem(static_cast<int16_t>(item + 1), &row.kind, text, &font, &size, &face, &colour);
        row.value = Text(text);
        return row;
    }
    // The value of the row named `name` in group `group`.
    static Row ValueIn(CVariablesPane* pane, int16_t group, const char* name) {
        Row row;
        for (int16_t item = 1; item <= pane->numItems; item += 2) {
            int16_t kind, font, size, face;
            RGBColor colour;
            Str255 text;
            if (pane->GetStringFromItem(item, &kind, text, &font, &size, &face, &colour) != group || Text(text) != name)
                continue;
            row.group = pane->GetStringFromItem(static_cast<int16_t>(item + 1), &row.kind, text, &font, &size, &face, &colour);
            row.value = Text(text);
            return row;
        }
        return row;
    }
    static std::string ScrapText() {
        Handle h = NewHandle(0);
        int32_t offset = 0;
        const int32_t n = GetScrap(h, 'TEXT', &offset);
        std::string text = n > 0 ? std::string(*h, static_cast<size_t>(n)) : std::string();
        DisposeHandle(h);
        return text;
    }
    static double Number(const std::string& s) { return s.empty() ? -1e99 : std::strtod(s.c_str(), nullptr); }
};

TEST_F(DebuggerViews, TheVariablesPaneReadsTheStoppedFrame) {
    ASSERT_NE(SetBreakpoint(kCallLevelLine), nullptr);
    RunWith({[&](CDebugSourceDoc* doc) {
        CVariablesPane* pane = doc->itsVariables;
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(pane->columns, 2);
        // Five headings, each group followed by a blank row.
        EXPECT_EQ(pane->rows, pane->numFunction + pane->numStatic + pane->numGlobal + pane->numConnector +
                                  pane->numDialog + 10);
        EXPECT_EQ(pane->numGlobal, kPredefinedGlobalCount);
        EXPECT_EQ(pane->numConnector, tank_->numCons);
        EXPECT_GT(pane->numDialog, 0);
        int16_t index = 0;
        EXPECT_EQ(pane->GetTopic(1, nullptr), kHeadFunction);
        EXPECT_EQ(pane->GetTopic(2, &index), kVarFunction);
        EXPECT_EQ(index, 1);
        EXPECT_EQ(pane->GetTopic(static_cast<int16_t>(pane->numFunction + 2), nullptr), kVarBlank);
        EXPECT_EQ(pane->GetTopic(static_cast<int16_t>(pane->numFunction + 3), nullptr), kHeadStatic);
        EXPECT_EQ(pane->GetTopic(pane->rows, nullptr), kVarBlank);

        // The local real and the connector it was read from hold the same number.
        const Row inflow = ValueOf(pane, "inflow");
        const Row connector = ValueIn(pane, kVarConnector, "InflowIn");
        EXPECT_EQ(inflow.group, kVarFunction);
        EXPECT_EQ(inflow.kind, 6);
        EXPECT_EQ(connector.group, kVarConnector);
        ASSERT_FALSE(inflow.value.empty());
        EXPECT_NEAR(Number(inflow.value), Number(connector.value), 1e-12) << "a connector shows 14 digits";
        // The local string, drawn between quotes (kind 7).
        const Row note = ValueOf(pane, "note");
        EXPECT_EQ(note.group, kVarFunction);
        EXPECT_EQ(note.kind, 7);
        EXPECT_EQ(note.value, "filling");
        // A dialog item: the initial level that initsim put in the static contents, which
        // the first step has not changed yet at this line.
        const Row initial = ValueIn(pane, kVarDialogItem, "InitialLevel");
        const Row contents = ValueIn(pane, kVarStatic, "contents");
        EXPECT_EQ(initial.group, kVarDialogItem);
        EXPECT_EQ(initial.kind, 6);
        ASSERT_FALSE(initial.value.empty());
        EXPECT_GT(Number(initial.value), 0);
        EXPECT_DOUBLE_EQ(Number(initial.value), Number(contents.value));
        EXPECT_EQ(contents.kind, 6) << "a static's kind is its type";
        // The time global.
        EXPECT_DOUBLE_EQ(Number(ValueOf(pane, "CURRENTTIME").value), globals.CURRENTTIME);
        // Names are found whatever their case; a heading or blank row is not a variable.
        Str255 upper;
        ToP(upper, "INFLOW");
        EXPECT_NE(pane->GetItemFromName(upper), 0);
        ToP(upper, "Variables of the function");
        EXPECT_EQ(pane->GetItemFromName(upper), 0);
        // The stack crawl copies the selected frame's row.
        doc->itsStackCrawl->DoCommand(19);
        EXPECT_EQ(ScrapText().rfind("Tank   SIMULATE, line 45"), ScrapText().size() - 24) << ScrapText();
        // A click on a name takes the keyboard, and the Edit menu's Copy copies the row's value.
        ToP(upper, "note");
        Rect box;
        pane->FindItemBox(pane->GetItemFromName(upper), &box);
        const Point at = Global(pane, box.left + 4, (box.top + box.bottom) / 2);
        host::Headless().PostClick(at.h, at.v);
    },
    [&](CDebugSourceDoc* doc) {
        CVariablesPane* pane = doc->itsVariables;
        EXPECT_EQ(gGopher, pane);
        int16_t menuID = 0, item = 0;
        MenuHandle menu = nullptr;
        gBartender->UpdateAllMenus();
        gBartender->FindMenuItem(19, &menuID, &menu, &item);
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE((((**menu).enableFlags >> item) & 1) != 0) << "Copy enabled";
        gGopher->DoCommand(19);
        EXPECT_EQ(ScrapText(), "filling") << "the value, not the name";
        // A click on a value well right of the divider selects that value too.
        Str255 name;
        ToP(name, "inflow");
        Rect box;
        pane->FindItemBox(static_cast<int16_t>(pane->GetItemFromName(name) + 1), &box);
        const int16_t h = static_cast<int16_t>(2 * pane->divider + 10);
        LongRect shown;
        pane->GetAperture(&shown);
        ASSERT_LT(h, shown.right) << "the pane shows the value there";
        const Point at = Global(pane, h, (box.top + box.bottom) / 2);
        host::Headless().PostClick(at.h, at.v);
    },
    [&](CDebugSourceDoc* doc) {
        gGopher->DoCommand(19);
        EXPECT_EQ(ScrapText(), ValueOf(doc->itsVariables, "inflow").value);
        ClickButton(doc, 5);   // Stop
    }});
}

// The program's debugger windows, with a look at the window each time a wait has ended.
class LookAfterWaits : public DebuggerWindows {
public:
    CObject* NewDebuggerWindow(CWorkSht* ws) override { return program_.NewDebuggerWindow(ws); }
    void ShowStep(CObject* debugger, const DebugStop& stop) override { program_.ShowStep(debugger, stop); }
    void StepLoopEnded(CObject* debugger) override {
        program_.StepLoopEnded(debugger);
        if (look) look();
    }
    CObject* NewBlockDebuggerWindow(CBlock* block) override { return program_.NewBlockDebuggerWindow(block); }
    std::function<void()> look;

private:
    DebuggerWindows& program_ = ProgramDebuggerWindows();
};

TEST_F(DebuggerViews, OnceTheCodeGoesOnTheVariablesPaneShowsNoValueOfItsFrame) {
    ASSERT_NE(SetBreakpoint(kCallLevelLine), nullptr);
    LookAfterWaits windows;
    SetDebuggerWindows(windows);
    std::string before, after, staticAfter;
    bool looked = false;
    windows.look = [&] {
        CDebugSourceDoc* doc = ModelDebugger();
        if (looked || doc == nullptr) return;
        looked = true;
        after = ValueOf(doc->itsVariables, "note").value;
        staticAfter = ValueIn(doc->itsVariables, kVarStatic, "contents").value;
    };
    RunWith({[&](CDebugSourceDoc* doc) {
                 before = ValueOf(doc->itsVariables, "note").value;
                 ClickButton(doc, 1);   // Continue
             },
             [&](CDebugSourceDoc* doc) { ClickButton(doc, 5); }});
    SetDebuggerWindows(ProgramDebuggerWindows());
    EXPECT_EQ(before, "filling");
    ASSERT_TRUE(looked);
    EXPECT_EQ(after, "") << "a local of the frame that went on";
    EXPECT_FALSE(staticAfter.empty()) << "the block's statics stay readable";
}

// The window's three panes as rectangles in window coordinates.
struct Tiles {
    Rect crawl, variables, code;
};
Rect InWindow(CPane* pane) {
    LongRect f{};
    pane->GetFrame(&f);
    Rect r{};
    pane->FrameToWindR(&f, &r);
    return r;
}
Tiles TilesOf(CDebugSourceDoc* doc) {
    return {InWindow(doc->itsStackCrawl->itsScroll), InWindow(doc->itsVariables->itsScroll),
            InWindow(doc->itsCodePane->itsScroll)};
}

// A person's drag: down, a move on the way, a move to the end, held there, up.
void Press(Point from, Point to) {
    host::Headless().PostMouseDown(from.h, from.v);
    host::Headless().PostMouseMove(static_cast<int16_t>((from.h + to.h) / 2), static_cast<int16_t>((from.v + to.v) / 2));
    host::Headless().PostMouseMove(to.h, to.v);
    host::Headless().PostPause(2);
    host::Headless().PostMouseUp(to.h, to.v);
}

TEST_F(DebuggerViews, TheSplitterBoxesAndTheDividerResizeThePanesThatTileTheWindow) {
    ASSERT_NE(SetBreakpoint(kCallLevelLine), nullptr);
    // A drag of a box by (dx, dy) from its middle; what each pane's edges did.
    auto drag = [&](CDebugSourceDoc* doc, CPane* scroll, int dx, int dy) {
        CSizeBox* box = static_cast<CScrollPane*>(scroll)->sizeBox;
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(member(box, CDebugResizeBox));
        const Point at = Global(box, 8, 8);
        Press(at, Point{static_cast<int16_t>(at.v + dy), static_cast<int16_t>(at.h + dx)});
        (void)doc;
    };
    Tiles before{}, after{};
    RunWith({
        [&](CDebugSourceDoc* doc) {
            before = TilesOf(doc);
            EXPECT_EQ(before.variables.top, before.crawl.top) << "the upper panes side by side";
            drag(doc, doc->itsStackCrawl->itsScroll, 40, 30);
        },
        [&](CDebugSourceDoc* doc) {
            after = TilesOf(doc);
            EXPECT_EQ(after.crawl.right - before.crawl.right, 40) << "the stack crawl wider";
            EXPECT_EQ(after.crawl.bottom - before.crawl.bottom, 30);
            EXPECT_EQ(after.variables.left - before.variables.left, 40) << "the variables pane narrower";
            EXPECT_EQ(after.variables.right, before.variables.right);
            EXPECT_EQ(after.variables.bottom - before.variables.bottom, 30);
            EXPECT_EQ(after.code.top - before.code.top, 30) << "the code pane shorter";
            EXPECT_EQ(after.code.bottom, before.code.bottom);
            EXPECT_EQ(after.code.right - after.code.left, before.code.right - before.code.left);
            before = after;
            // The variables pane's box changes heights only; far down it stops 60 pixels
            // above the interior's bottom.
            drag(doc, doc->itsVariables->itsScroll, -50, 2000);
        },
        [&](CDebugSourceDoc* doc) {
            after = TilesOf(doc);
            const Rect interior = doc->window->GetMacPort()->portRect;
            EXPECT_EQ(after.variables.left, before.variables.left);
            EXPECT_EQ(after.variables.right, before.variables.right);
            EXPECT_EQ(after.crawl.right, before.crawl.right);
            EXPECT_EQ(after.crawl.bottom, after.variables.bottom);
            EXPECT_EQ(after.code.top - before.code.top, after.variables.bottom - before.variables.bottom);
            // The tracked point (8 pixels above the box's bottom) is held 60 pixels above the
            // interior's bottom.
            EXPECT_EQ(after.variables.bottom, interior.bottom - interior.top - 60 + 8) << "held above the bottom";
            EXPECT_GT(after.variables.bottom, before.variables.bottom);
            // The divider between names and values: the mouse over it shows its cursor, and
            // dragged far left it stops at 30.
            CVariablesPane* pane = doc->itsVariables;
            const Point at = Global(pane, pane->divider, 20);
            const auto cursorAt = [](Point p) {
                RgnHandle region = NewRgn();
                gDesktop->DispatchCursor(p, region);
                DisposeRgn(region);
                return CurrentCursor();
            };
            CursHandle split = GetCursor(kDividerCursor);
            ASSERT_NE(split, nullptr);
            EXPECT_EQ(std::memcmp(cursorAt(at).data, (**split).data, sizeof (**split).data), 0) << "over the divider";
            EXPECT_NE(std::memcmp(cursorAt(Point{at.v, static_cast<int16_t>(at.h + 30)}).data, (**split).data,
                                  sizeof (**split).data), 0) << "away from it";
            Press(at, Point{at.v, static_cast<int16_t>(at.h - 500)});
        },
        [&](CDebugSourceDoc* doc) {
            EXPECT_EQ(doc->itsVariables->divider, 30);
            EXPECT_EQ(doc->itsVariables->cellWidth, 30);
            ClickButton(doc, 5);   // Stop
        },
    });
}

TEST_F(DebuggerViews, ABreakpointStopsOnlyWhenItsConditionAndTimeBothHold) {
    // At line 45 of step k (time 0.5 k) passes is 4 k: Clip counts two passes, twice a step.
    struct Case { const char* what; const char* left; uint8_t compare; const char* constant; double threshold; bool enabled; double firstStop; };
    const double none = DOUBLENANU;
    const Case cases[] = {
        {"passes > 40 alone", "passes", breakpoint::kGreater, "40", none, true, 5.5},
        {"the time reached later", "passes", breakpoint::kGreater, "40", 8.0, true, 8.0},
        {"the condition holding later", "passes", breakpoint::kGreater, "40", 2.0, true, 5.5},
        {"the time alone", "", 0, "", 3.0, true, 3.0},
        // A left variable chosen and OK pressed, without an operator: no condition.
        {"a left operand without an operator", "passes", 0, "40", none, true, 0.0},
        {"disabled", "passes", breakpoint::kGreater, "40", 2.0, false, -1},
    };
    ASSERT_NE(SetBreakpoint(kCallLevelLine), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* r = reinterpret_cast<uint8_t*>(*Breakpoints()->Record(1));
        r[breakpoint::kEnabled] = c.enabled ? 1 : 0;
        r[breakpoint::kCompare] = c.compare;
        r[breakpoint::kRightKind] = breakpoint::kRightIsLiteral;
        ToP(r + breakpoint::kLeft, c.left);
        ToP(r + breakpoint::kRightLiteral, c.constant);
        std::memcpy(r + breakpoint::kEarliest, &c.threshold, 8);
        double stoppedAt = -1;
        std::deque<std::function<void(CDebugSourceDoc*)>> acts;
        if (c.firstStop >= 0)
            acts.push_back([&](CDebugSourceDoc* doc) {
                stoppedAt = globals.CURRENTTIME;
                ClickButton(doc, 5);
            });
        RunWith(std::move(acts));
        EXPECT_DOUBLE_EQ(stoppedAt, c.firstStop);
    }
}

TEST_F(DebuggerViews, AnElementClickedAloneIsShownInFullAndTheTableWithoutTheKeyboardShowsNoSelection) {
    ASSERT_NE(SetBreakpoint(kCallLevelLine), nullptr);   // both elements are filled by then
    CDebugArrayPane* table = nullptr;
    CDebugArrayDoc* viewer = nullptr;
    auto clickRow = [&](CVariablesPane* pane, const char* name, int clicks) {
        Str255 p;
        ToP(p, name);
        const int16_t item = pane->GetItemFromName(p);
        ASSERT_GT(item, 0);
        Rect box;
        pane->FindItemBox(item, &box);
        const Point at = Global(pane, 20, (box.top + box.bottom) / 2);
        for (int i = 0; i < clicks; ++i) host::Headless().PostClick(at.h, at.v);
    };
    double expected = 0, stoppedAt = 0;
    CDebugSourceDoc* stopped = nullptr;
    RunWith({
        [&](CDebugSourceDoc* doc) { clickRow(doc->itsVariables, "grid", 2); },
        [&](CDebugSourceDoc* doc) {
            ASSERT_EQ(doc->arrayViewers->GetNumItems(), 1);
            viewer = static_cast<CDebugArrayDoc*>(doc->arrayViewers->FirstItem());
            table = static_cast<CDebugArrayPane*>(viewer->itsArrayPane);
            viewer->window->Move(380, 300);
            viewer->Select();
            expected = globals.CURRENTTIME + 1.0;
            dialogs::ClearAlertLog();
            // Row 1, column 2 of the array: table row 3 and column 4, below the title row
            // and right of the row numbers.
            const Point at = Global(table, table->numberColWidth + 2 * table->cellWidth + table->cellWidth / 2,
                                    2 * table->cellHeight + table->cellHeight / 2);
            host::Headless().PostClick(at.h, at.v);
        },
        [&](CDebugSourceDoc* doc) {
            ASSERT_EQ(dialogs::AlertLog().size(), 1u) << "one element clicked alone";
            const dialogs::AlertShown& shown = dialogs::AlertLog().front();
            EXPECT_EQ(shown.alert.alertID, 135);
            std::vector<std::string> texts;
            for (const auto& item : shown.alert.items) texts.push_back(item.text);
            Str255 number;
            RealToStr(number, expected, 16);
            EXPECT_NE(std::find(texts.begin(), texts.end(), "grid[1][2]"), texts.end());
            EXPECT_NE(std::find(texts.begin(), texts.end(), Text(number)), texts.end()) << Text(number);
            EXPECT_GT(table->selTop, 0) << "the element is selected";
            // A pane under the table (its cell editor) resigns the keyboard: the table keeps
            // its selection while it has the keyboard, and lets it go once another has.
            table->BecomeGopher(true);
            table->ProviderChanged(table, kResignedGopher, nullptr);
            EXPECT_GT(table->selTop, 0) << "the table has the keyboard";
            doc->itsVariables->BecomeGopher(true);
            table->ProviderChanged(table, kResignedGopher, nullptr);
            EXPECT_LE(table->selTop, 0) << "no selection";
            // Close (Ctrl+W) with the table taking the keys closes the viewer alone.
            stopped = doc;
            stoppedAt = globals.CURRENTTIME;
            table->BecomeGopher(true);
            host::Headless().PostKey(0x0D, 'w', cmdKey);
        },
        [&](CDebugSourceDoc* doc) {
            EXPECT_EQ(doc->arrayViewers->GetNumItems(), 0) << "the viewer closed";
            EXPECT_EQ(globals.CURRENTTIME, stoppedAt) << "the code stays stopped";
            EXPECT_EQ(doc, stopped) << "in its debugger window";
            StopDebuggedRun();
        },
    });
}

TEST_F(DebuggerViews, AnArrayViewerFollowsATwoDimensionalDynamicArray) {
    constexpr int32_t kFillLine = kCallLevelLine - 2;   // grid[0][0] = contents
    ASSERT_NE(SetBreakpoint(kFillLine), nullptr);
    CDebugArrayPane* table = nullptr;
    auto cell = [&](int32_t row, int32_t column) {
        int16_t format = 0;
        return table->getValue(row + 2, column + 2, row + 2, false, &format);
    };
    // The table at each step: {stop line, grid[0][0], grid[1][2]}; contents and the time
    // are read when the step is checked.
    auto check = [&](CDebugSourceDoc* doc, bool filledFirst, bool filledSecond) {
        ASSERT_EQ(doc->arrayViewers->GetNumItems(), 1) << "the viewer stays open while the code is stopped";
        ASSERT_EQ(static_cast<CDebugArrayDoc*>(doc->arrayViewers->FirstItem())->itsArrayPane, table);
        EXPECT_EQ(table->numRows, 3) << "2 rows and the title row";
        EXPECT_EQ(table->numCols, 4) << "3 columns and the row numbers";
        const double contents = Number(ValueIn(doc->itsVariables, kVarStatic, "contents").value);
        EXPECT_DOUBLE_EQ(cell(0, 0), filledFirst ? contents : 0.0);
        EXPECT_DOUBLE_EQ(cell(1, 2), filledSecond ? globals.CURRENTTIME + 1.0 : 0.0);
        EXPECT_DOUBLE_EQ(cell(0, 1), 0.0);
        EXPECT_DOUBLE_EQ(cell(1, 0), 0.0);
        Str255 title;
        table->getTitle(1, 4, title, false);
        EXPECT_EQ(Text(title), "2") << "column titles count from 0";
        table->getTitle(3, 1, title, false);
        EXPECT_EQ(Text(title), "1") << "row numbers count from 0";
    };
    auto doubleClick = [&](CVariablesPane* pane, const char* name) {
        Str255 p;
        ToP(p, name);
        const int16_t item = pane->GetItemFromName(p);
        ASSERT_GT(item, 0);
        Rect box;
        pane->FindItemBox(item, &box);
        const Point at = Global(pane, 20, (box.top + box.bottom) / 2);
        host::Headless().PostClick(at.h, at.v);
        host::Headless().PostClick(at.h, at.v);
    };
    RunWith({
        [&](CDebugSourceDoc* doc) { doubleClick(doc->itsVariables, "grid"); },
        [&](CDebugSourceDoc* doc) {
            ASSERT_EQ(doc->arrayViewers->GetNumItems(), 1) << "a double click opens the viewer";
            auto* viewer = static_cast<CDebugArrayDoc*>(doc->arrayViewers->FirstItem());
            ASSERT_NE(viewer->itsArrayPane, nullptr);
            ASSERT_TRUE(member(viewer->itsArrayPane, CDebugArrayPane));
            table = static_cast<CDebugArrayPane*>(viewer->itsArrayPane);
            // The user moves the viewer off the debugger window's buttons.
            viewer->window->Move(380, 300);
            Str255 title;
            viewer->window->GetTitle(title);
            EXPECT_EQ(Text(title).rfind("grid, ", 0), 0u) << Text(title);
            check(doc, false, false);
            // The same array again brings the same viewer forward.
            doubleClick(doc->itsVariables, "grid");
        },
        [&](CDebugSourceDoc* doc) {
            EXPECT_EQ(doc->arrayViewers->GetNumItems(), 1) << "no second viewer";
            doc->Select();         // the viewer came forward: the user goes back to the debugger
            ClickButton(doc, 2);   // Step
        },
        // Line 43 holds three statements, line 44 two: a step is one statement.
        [&](CDebugSourceDoc* doc) { EXPECT_EQ(doc->stopLine, kFillLine); ClickButton(doc, 2); },
        [&](CDebugSourceDoc* doc) { EXPECT_EQ(doc->stopLine, kFillLine); check(doc, false, false); ClickButton(doc, 2); },
        [&](CDebugSourceDoc* doc) {
            EXPECT_EQ(doc->stopLine, kFillLine + 1);
            check(doc, true, false);
            ClickButton(doc, 2);
        },
        [&](CDebugSourceDoc* doc) { EXPECT_EQ(doc->stopLine, kFillLine + 1); ClickButton(doc, 2); },
        [&](CDebugSourceDoc* doc) {
            EXPECT_EQ(doc->stopLine, kFillLine + 2);
            check(doc, true, true);
            doc->Close(false);   // the viewer goes with the debugger window
        },
        // The next step's stop: no viewer is left among the program's windows.
        [&](CDebugSourceDoc* doc) {
            int viewers = 0;
            for (int32_t i = 1; i <= app_->directors->GetNumItems(); ++i)
                viewers += member(app_->directors->NthItem(i), CDebugArrayDoc) ? 1 : 0;
            EXPECT_EQ(viewers, 0);
            ClickButton(doc, 5);   // Stop
        },
    });
}

// A string array: its viewer frames the table, draws in the preferences' text font and
// size, and cuts a string wider than its column with an ellipsis that shows.
std::string LabelsSource() {
    std::string s = kTankSource;
    auto replace = [&](const std::string& from, const std::string& to) {
        const size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) s.replace(at, from.size(), to);
    };
    replace("real state[4];\r", "real state[4]; string labels[2];\r");
    replace("    inflow = InflowIn;\r",
            "    inflow = InflowIn; labels[0] = \"a label far wider than its column\"; labels[1] = \"ok\";\r");
    return s;
}

class StringArrayViewer : public DebuggerViews {
protected:
    const std::string& Source() override {
        static const std::string source = LabelsSource();
        return source;
    }
};

TEST_F(StringArrayViewer, FramedInThePreferencesFontAndAWideStringEndsInAnEllipsis) {
    constexpr int16_t kMonospaced = 4, kTextPoints = 12;
    ASSERT_NE(prefs, nullptr);
    SetPrefsInt16(prefsfield::kTextFont, kMonospaced);
    SetPrefsInt16(prefsfield::kTextSize, kTextPoints);
    ASSERT_NE(SetBreakpoint(kCallLevelLine), nullptr);
    RunWith({
        [&](CDebugSourceDoc* doc) {
            Str255 p;
            ToP(p, "labels");
            const int16_t item = doc->itsVariables->GetItemFromName(p);
            ASSERT_GT(item, 0);
            Rect box;
            doc->itsVariables->FindItemBox(item, &box);
            const Point at = Global(doc->itsVariables, 20, (box.top + box.bottom) / 2);
            host::Headless().PostClick(at.h, at.v);
            host::Headless().PostClick(at.h, at.v);
        },
        [&](CDebugSourceDoc* doc) {
            ASSERT_EQ(doc->arrayViewers->GetNumItems(), 1);
            auto* viewer = static_cast<CDebugArrayDoc*>(doc->arrayViewers->FirstItem());
            ASSERT_TRUE(member(viewer->itsArrayPane, CDebugArrayPane));
            auto* table = static_cast<CDebugArrayPane*>(viewer->itsArrayPane);
            viewer->window->Move(380, 300);
            viewer->Select();
            // The whole string where it is not drawn (the alert of a click shows it).
            Str255 text;
            table->getTitle(2, 2, text, false);
            EXPECT_EQ(Text(text), "a label far wider than its column");
            table->getTitle(3, 2, text, false);
            EXPECT_EQ(Text(text), "ok");
            // Drawn: cut, in the preferences' font, to what the cell shows.
            table->Prepare();
            table->getTitle(2, 2, text, true);
            EXPECT_EQ(qd.thePort->txFont, kMonospaced);
            EXPECT_EQ(qd.thePort->txSize, kTextPoints);
            ASSERT_GT(text[0], 1);
            EXPECT_EQ(text[text[0]], 0xC9) << Text(text);
            EXPECT_EQ(Text(text).substr(0, 7), "a label");
            EXPECT_LE(StringWidth(text), table->cellWidth - 1 - table->textInset - 2) << "the ellipsis shows whole";
            table->getTitle(3, 2, text, true);
            EXPECT_EQ(Text(text), "ok") << "a string that fits stays whole";
            // The scroll pane round the table is framed by a one-pixel border.
            ASSERT_TRUE(member(table->enclosure, CScrollPane));
            EXPECT_NE(static_cast<CScrollPane*>(table->enclosure)->GetBorder(), nullptr);
            StopDebuggedRun();
        },
    });
}

}  // namespace
