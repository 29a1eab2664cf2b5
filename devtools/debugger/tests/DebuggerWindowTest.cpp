// The debugger window in the program: breakpoints set and cleared by clicks in the margin
// of a block's own debugger window, a run that stops at a line inside a loop of a function
// with the call stack listed outermost first, frames selected by clicks, and the tool
// row's buttons resuming the code one statement, into a call, out of it, to the next hit,
// or stopping the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <fstream>

#include "devtools/debugger/tests/DebuggerTestSupport.h"
#include "devtools/debugger/CBreakPointDoc.h"
#include "devtools/driver/IncludeFiles.h"
#include "testsupport/EventTurns.h"
#include "testsupport/TempPath.h"
#include "devtools/structure/CDebugToolsGrid.h"
#include "framework/windows/CDecorator.h"
#include "framework/windows/CDesktop.h"
#include "framework/core/CFastStack.h"
#include "framework/menus/CBartender.h"
#include "toolbox/menus/Menus.h"
#include "model/blocks/BlockDebugging.h"
#include "app/CKorvan2App.h"
#include "model/blocks/ErrorReporter.h"
#include "model/blocktypes/CVocab.h"
#include "toolbox/memory/Memory.h"
#include "model/blocks/CBreakPointList.h"
#include "model/files/ModelFile.h"
#include "model/run/RunStatus.h"
#include "modelwindow/CWorkShtDoc.h"
#include "toolbox/dialogs/AlertLog.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/windows/Windows.h"

namespace {

using namespace debugtest;

// What a stop showed.
struct Stop {
    int32_t line;
    double time;
    int16_t frames;
    std::vector<std::string> rows;
    std::string function;   // the stopped frame's function
};

uint32_t ScreenAt(Point p) {
    const int width = qd.screenBits.bounds.right - qd.screenBits.bounds.left;
    return ScreenPixels()[p.v * width + p.h] & 0xFFFFFF;
}

class DebuggerWindow : public ProgramWithDebuggedTank {
protected:
    // Runs the model; at each stop of the code `acts` are done in turn (the first act
    // of a stop sees it as it opened), each once the events of the one before were served.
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
    Stop Seen(CDebugSourceDoc* doc) {
        Stop s{doc->stopLine, globals.CURRENTTIME, 0, {}, {}};
        CStackCrawlPane* crawl = doc->itsStackCrawl;
        if (crawl == nullptr) return s;
        s.frames = crawl->numItems;
        for (int16_t i = 1; i <= crawl->numItems; ++i) {
            Str255 row;
            crawl->RowText(i, row);
            s.rows.push_back(Text(row));
        }
        Str255 name;
        int32_t index = 0;
        crawl->GetNameOffset(crawl->numItems, name, &index, nullptr);
        s.function = Text(name);
        return s;
    }
    CBreakPointList* Breakpoints() { return model_->document.breakpoints.get(); }
    int32_t BreakpointCount() { return Breakpoints() != nullptr ? Breakpoints()->Count() : 0; }
};

TEST_F(DebuggerWindow, ABlocksOwnWindowMarksCodeLinesAndSetsBreakpointsByClicks) {
    auto* doc = NewBlockDebugger(tank_);
    tank_->debugDoc = doc;
    CBreakPointMargin* margin = doc->Margin();
    ASSERT_NE(margin, nullptr);
    EXPECT_EQ(doc->itsStackCrawl, nullptr) << "a block's own window shows no stops";
    EXPECT_EQ(margin->marginWidth, 16);
    // Code lines are the statements the compiler marked; blank lines and braces are not.
    EXPECT_TRUE(margin->LineIsCode(kLoopLine));
    EXPECT_TRUE(margin->LineIsCode(kCallLevelLine));
    EXPECT_FALSE(margin->LineIsCode(6)) << "a blank line";
    EXPECT_FALSE(margin->LineIsCode(kLoopLine + 6)) << "a closing brace";

    // Two clicks on a code line set a breakpoint and clear it; a click beside a blank
    // line does nothing.
    struct Case { int32_t line; int32_t countAfter; int32_t atLine; };
    const Case clicks[] = {{kLoopLine, 1, 1}, {kLoopLine, 0, 0}, {6, 0, 0}, {kLoopLine, 1, 1}};
    for (const Case& c : clicks) {
        SCOPED_TRACE(testing::Message() << "click at line " << c.line);
        margin->Prepare();
        const Rect box = margin->ClickRect(c.line);
        margin->DoClick(Point{static_cast<int16_t>((box.top + box.bottom) / 2), static_cast<int16_t>((box.left + box.right) / 2)}, 0, 0);
        EXPECT_EQ(BreakpointCount(), c.countAfter);
        EXPECT_EQ(tank_->LineIsBreakPoint(kLoopLine, 0, false, 0), c.atLine);
    }
    EXPECT_TRUE(ws_->dirty || model_->dirty) << "a breakpoint changes the model";
    // The record: the block's global index, the line, the own source, enabled, no time.
    ASSERT_NE(Breakpoints()->Record(1), nullptr);
    const auto* r = reinterpret_cast<const uint8_t*>(*Breakpoints()->Record(1));
    int32_t index, line, file;
    std::memcpy(&index, r + breakpoint::kBlock, 4);
    std::memcpy(&line, r + breakpoint::kLine, 4);
    std::memcpy(&file, r + breakpoint::kFile, 4);
    EXPECT_EQ(index, tank_->globalIndex);
    EXPECT_EQ(line, kLoopLine);
    EXPECT_EQ(file, 0);
    EXPECT_EQ(r[breakpoint::kEnabled], 1);

    // Drawn: a red disc on the breakpoint's line, a dash on another code line.
    doc->window->Select();
    Rect all = doc->window->GetMacPort()->portRect;
    doc->window->Prepare();
    doc->itsCodePane->itsScroll->DrawAll(&all);
    const Rect disc = margin->DiscRect(kLoopLine);
    EXPECT_EQ(ScreenAt(Global(margin, (disc.left + disc.right) / 2, (disc.top + disc.bottom) / 2)), 0xDD0806u);
    ASSERT_TRUE(margin->LineIsCode(kLoopLine + 2));
    const Rect dash = margin->MarkRect(kLoopLine + 2);
    EXPECT_EQ(ScreenAt(Global(margin, 10, dash.top + margin->lineHeight / 2)), 0u);
    const Rect blank = margin->MarkRect(6);
    EXPECT_NE(ScreenAt(Global(margin, 10, blank.top + margin->lineHeight / 2)), 0u);
    // No code waits: the resume commands have nothing to resume.
    gDebugState = kDebugRunToBreakpoint;
    for (int32_t command : {kCmdContinue, kCmdStep, kCmdStepInto, kCmdStepOut}) doc->DoCommand(command);
    EXPECT_EQ(gDebugState, kDebugRunToBreakpoint);
    doc->Close(false);
    EXPECT_EQ(tank_->debugDoc, nullptr);
}

// A breakpoint cleared by a click in the model's debugger at a stop is no longer marked in the
// block's own debugger window, which stays open beside it: the stop's turns of the event loop
// draw that window's margin anew, and the screen shows no disc where the breakpoint was.
TEST_F(DebuggerWindow, AClickInTheModelsDebuggerMarginIsShownInTheBlocksOwnWindow) {
    auto* own = NewBlockDebugger(tank_);
    tank_->debugDoc = own;
    own->Margin()->AddBreakpoint(kLoopLine);
    ASSERT_EQ(BreakpointCount(), 1);
    const auto discPixel = [&] {
        const Rect disc = own->Margin()->DiscRect(kLoopLine);
        return ScreenAt(Global(own->Margin(), (disc.left + disc.right) / 2, (disc.top + disc.bottom) / 2));
    };
    RunWith({[&](CDebugSourceDoc* doc) {
                 EXPECT_EQ(doc->Margin()->stepLine, kLoopLine);
                 // The block's window beside the model's (clear of it), drawn.
                 const Rect model = doc->window->GetMacPort()->portRect;
                 const Point at = Global(doc->itsCodePane, model.left, model.top);
                 own->window->Move(static_cast<int16_t>(at.h + (model.right - model.left) + 20), 60);
                 own->window->Select();
                 own->window->Prepare();
                 Rect all = own->window->GetMacPort()->portRect;
                 own->itsCodePane->itsScroll->DrawAll(&all);
                 doc->window->Select();
                 EXPECT_EQ(discPixel(), 0xDD0806u) << "the breakpoint's disc in the block's window";
                 ClickMarginLine(doc->Margin(), kLoopLine);
             },
             [&](CDebugSourceDoc* doc) {
                 EXPECT_EQ(BreakpointCount(), 0);
                 EXPECT_NE(discPixel(), 0xDD0806u) << "no breakpoint's disc left in the block's window";
                 ClickButton(doc, 1);   // Continue
             }});
    own->Close(false);
}

TEST_F(DebuggerWindow, StopsInALoopShowsTheStackAndResumesByItsButtons) {
    auto* own = NewBlockDebugger(tank_);
    tank_->debugDoc = own;
    own->Margin()->AddBreakpoint(kLoopLine);
    own->Close(false);
    ASSERT_EQ(BreakpointCount(), 1);

    const std::vector<std::string> stackAtLoop = {"[6]Tank   SIMULATE, line 45", "[6]Tank   Level, line 22",
                                                  "[6]Tank   Clip, line 11"};
    constexpr uint32_t kStopMarkGreen = 0x1FB714, kWhite = 0xFFFFFF;
    std::vector<Stop> seen;
    int32_t stopFrame = 0;
    auto see = [&](CDebugSourceDoc* doc) { seen.push_back(Seen(doc)); };
    // The screen pixel of the margin at x on the line's middle.
    auto marginPixel = [&](CDebugSourceDoc* doc, int16_t x, int32_t line) {
        CBreakPointMargin* margin = doc->Margin();
        const Rect mark = margin->MarkRect(line);
        return ScreenAt(Global(margin, x, mark.top + (mark.bottom - mark.top) / 2));
    };
    RunWith({
        // At the breakpoint in the loop of Clip, called by Level, called by the handler.
        [&](CDebugSourceDoc* doc) {
            see(doc);
            stopFrame = doc->stopFrame;
            EXPECT_TRUE(doc->inStepLoop);
            EXPECT_EQ(doc->itsStackCrawl->selection, 3) << "the stopped frame is selected";
            EXPECT_EQ(doc->Margin()->stepLine, kLoopLine);
            EXPECT_EQ(marginPixel(doc, 4, kLoopLine), kStopMarkGreen) << "the stop's mark";
            EXPECT_EQ(marginPixel(doc, 11, kLoopLine), 0xDD0806u) << "the breakpoint's disc beside it";
            ClickStackRow(doc->itsStackCrawl, 2);
        },
        // Level's frame shows its call of Clip; the stop's frame is kept.
        [&](CDebugSourceDoc* doc) {
            EXPECT_EQ(doc->itsStackCrawl->selection, 2);
            EXPECT_EQ(doc->Margin()->stepLine, kCallClipLine);
            EXPECT_NE(doc->shownFrame, stopFrame);
            EXPECT_EQ(doc->stopFrame, stopFrame);
            EXPECT_EQ(doc->itsCodePane->selStart, doc->itsCodePane->LineStart(kCallClipLine - 1));
            doc->window->Prepare();
            Rect all = doc->window->GetMacPort()->portRect;
            doc->itsCodePane->itsScroll->DrawAll(&all);
            EXPECT_EQ(marginPixel(doc, 4, kCallClipLine), kWhite) << "another line's mark is an outline";
            EXPECT_EQ(marginPixel(doc, 0, kCallClipLine), 0u);
            ClickStackRow(doc->itsStackCrawl, 3);
        },
        // The last row goes back to the stop.
        [&](CDebugSourceDoc* doc) {
            EXPECT_EQ(doc->Margin()->stepLine, kLoopLine);
            EXPECT_EQ(doc->shownFrame, stopFrame);
            EXPECT_EQ(gDebugState, kDebugRunToBreakpoint);
            ClickButton(doc, 2);   // Step
        },
        // One statement on: the loop's next pass. The breakpoint is cleared by a click.
        [&](CDebugSourceDoc* doc) {
            see(doc);
            ClickMarginLine(doc->Margin(), kLoopLine);
        },
        [&](CDebugSourceDoc* doc) {
            EXPECT_EQ(BreakpointCount(), 0);
            ClickButton(doc, 4);   // Step Out
        },
        [&](CDebugSourceDoc* doc) { see(doc); ClickButton(doc, 2); },     // Level, after the call
        [&](CDebugSourceDoc* doc) { see(doc); ClickButton(doc, 2); },     // Level's return
        [&](CDebugSourceDoc* doc) { see(doc); ClickButton(doc, 2); },     // back in the handler
        [&](CDebugSourceDoc* doc) { see(doc); ClickButton(doc, 2); },
        [&](CDebugSourceDoc* doc) { see(doc); ClickButton(doc, 3); },     // Step Into Clip
        // In Clip again, from the handler's last statement: the breakpoint is set again.
        [&](CDebugSourceDoc* doc) {
            see(doc);
            ClickMarginLine(doc->Margin(), kLoopLine);
        },
        [&](CDebugSourceDoc* doc) {
            EXPECT_EQ(BreakpointCount(), 1);
            ClickButton(doc, 1);   // Continue
        },
        [&](CDebugSourceDoc* doc) {
            see(doc);
            EXPECT_EQ(doc->Margin()->stepLine, kLoopLine);
            ClickButton(doc, 1);
        },
        [&](CDebugSourceDoc* doc) { see(doc); ClickButton(doc, 1); },
        // The next step of the run.
        [&](CDebugSourceDoc* doc) { see(doc); ClickButton(doc, 5); },     // Stop
    });

    struct Want { int32_t line; double time; std::vector<std::string> rows; };
    const Want wanted[] = {
        {kLoopLine, 0.0, stackAtLoop},
        {kLoopLine, 0.0, stackAtLoop},
        {kAfterClipLine, 0.0, {"[6]Tank   SIMULATE, line 45", "[6]Tank   Level, line 23"}},
        {kAfterClipLine + 1, 0.0, {"[6]Tank   SIMULATE, line 45", "[6]Tank   Level, line 24"}},
        {kCallLevelLine + 1, 0.0, {"[6]Tank   SIMULATE, line 46"}},
        {52, 0.0, {"[6]Tank   SIMULATE, line 52"}},
        {53, 0.0, {"[6]Tank   SIMULATE, line 53"}},
        {8, 0.0, {"[6]Tank   SIMULATE, line 53", "[6]Tank   Clip, line 8"}},
        {kLoopLine, 0.0, {"[6]Tank   SIMULATE, line 53", "[6]Tank   Clip, line 11"}},
        {kLoopLine, 0.0, {"[6]Tank   SIMULATE, line 53", "[6]Tank   Clip, line 11"}},
        {kLoopLine, 0.5, stackAtLoop},
    };
    ASSERT_EQ(seen.size(), std::size(wanted));
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "stop " << i + 1);
        EXPECT_EQ(seen[i].line, wanted[i].line);
        EXPECT_EQ(seen[i].time, wanted[i].time);
        EXPECT_EQ(seen[i].rows, wanted[i].rows);
    }

    // Stop ended the run there; the model is whole and runs to its end again.
    EXPECT_LT(globals.CURRENTTIME, 1.0);
    EXPECT_EQ(ModelDebugger(), nullptr) << "the end of the block call closes the debugger";
    EXPECT_EQ(ws_->blockCallStack->GetNumItems(), 0);
    EXPECT_EQ(sample::FindBlock(ws_, sample::kTank), tank_);
    tank_->debugDoc = nullptr;
    Breakpoints()->DeleteRecord(1);
    gCommandPeriod = false;
    RunSetupValues setup = sample::TankRunSetup();
    EXPECT_FALSE(RunSimulation(ws_, setup));
    EXPECT_GE(globals.CURRENTTIME, 50.0);
}

TEST_F(DebuggerWindow, OpenDebuggerShowsEachSelectedBlocksOwnWindowCompilingItWithDebugging) {
    CBlock* constant = sample::FindBlock(ws_, sample::kInflowBase);
    ASSERT_NE(constant, nullptr);
    EXPECT_FALSE(CompiledForDebugging(constant));
    ws_->UnselectAll();
    constant->selected = tank_->selected = 1;
    ws_->OpenSelectedDebuggingWindows();
    for (CBlock* block : {tank_, constant}) {
        SCOPED_TRACE(Text(block->itsVocab->vocabName));
        ASSERT_NE(block->debugDoc, nullptr);
        ASSERT_TRUE(member(block->debugDoc, CDebugSourceDoc));
        auto* doc = static_cast<CDebugSourceDoc*>(block->debugDoc);
        EXPECT_EQ(doc->itsBlock, block);
        EXPECT_EQ(doc->itsStackCrawl, nullptr);
        EXPECT_FALSE(doc->itsCodePane->editable) << "the source is shown to read only";
        EXPECT_EQ(doc->itsCodePane->textLength, GetHandleSize(block->itsVocab->Res(kVocabVORL)));
    }
    EXPECT_TRUE(CompiledForDebugging(constant)) << "compiled with debugging to be debugged";
    // Asked again, the window comes forward and no second one opens.
    CObject* before = tank_->debugDoc;
    EXPECT_FALSE(tank_->OpenDebuggingWindow());
    EXPECT_EQ(tank_->debugDoc, before);
    // Saving a block type closes the debugger windows of its blocks.
    TheStructureServices().CloseDebuggerDocs(tank_->itsVocab);
    EXPECT_EQ(tank_->debugDoc, nullptr);
    EXPECT_EQ(gStopDebugging, kStopDebuggingPasses);
    constant->CloseDebuggerDocs(nullptr);
}

// A block's own window left open beside the model's window of the stop: both show the
// Tank, and the Windows menu names them apart.
// The Tank's source ending with an include file of the Extensions folder; the lines of the
// block's own text keep their numbers.
class DebuggerWindowWithInclude : public DebuggerWindow {
protected:
    static constexpr const char* kInclude = "real Twice(real x)\r{\r    return(2.0 * x);\r}\r";
    // Asked once the program has started, to compile the Tank: its Extensions folder is
    // this test's from then on.
    const std::string& Source() override {
        kept_ = vorl::gExtensionsFolder;
        vorl::gExtensionsFolder = extensions_.Path();
        std::ofstream(extensions_.Path() + "/rv.h", std::ios::binary) << kInclude;
        static const std::string source = kTankSource + "#include \"rv.h\"\r";
        return source;
    }
    void TearDown() override {
        vorl::gExtensionsFolder = kept_;
        DebuggerWindow::TearDown();
    }
    static std::string CodeText(CDebugSourceDoc* doc) {
        CScriptPane* code = doc->itsCodePane;
        return std::string(reinterpret_cast<const char*>(code->GetTextPtr(0)), static_cast<size_t>(code->GetLength()));
    }
    testsupport::TempFolder extensions_{"debugger-include"};
    std::string kept_;
};

TEST_F(DebuggerWindowWithInclude, WhileStoppedTheSourcePopupShowsTheTextChosen) {
    auto* own = NewBlockDebugger(tank_);
    tank_->debugDoc = own;
    own->Margin()->AddBreakpoint(kLoopLine);
    own->Close(false);
    RunWith({[&](CDebugSourceDoc* doc) {
        CDebugIncludePop* pop = doc->itsToolsGrid->includePop;
        ASSERT_NE(pop, nullptr);
        pop->Choose(4);   // the own source, a line, the block's heading, then rv.h
        EXPECT_EQ(doc->shownInclude, 1);
        EXPECT_EQ(CodeText(doc).rfind(kInclude, 0), 0u) << CodeText(doc);
        EXPECT_EQ(pop->popupMenu->GetHighlightSelection(), 4);
        pop->Choose(1);
        EXPECT_EQ(doc->shownInclude, 0);
        EXPECT_EQ(CodeText(doc).rfind(kTankSource, 0), 0u) << "the block's own text again";
        ClickButton(doc, 5);   // Stop
    }});
}

// The Tank's source whose function Clip indexes past its array in the first step, in its
// second call.
class DebuggerWindowWithError : public DebuggerWindow {
protected:
    const std::string& Source() override {
        static const std::string source = [] {
            std::string s = kTankSource;
            const std::string from = "        passes = passes + 1;\r";
            s.replace(s.find(from), from.size(), "        passes = passes + 1; state[passes] = state[0];\r");
            return s;
        }();
        return source;
    }
};

TEST_F(DebuggerWindowWithError, ARunEndedByAnErrorLeavesNoRecordsBehindWhateverTheAlertsAnswer) {
    for (const int16_t answer : {1, 4}) {   // OK, then Stop
        SCOPED_TRACE(answer);
        dialogs::ClearAlertLog();
        dialogs::QueueAlertAnswer(answer);
        RunWith({});
        EXPECT_FALSE(dialogs::AlertLog().empty()) << "the error was shown";
        EXPECT_EQ(DebuggerStackDepth(ws_), 0) << "the records of the handler and the calls it was in";
        EXPECT_EQ(gDebugState, kDebugRunToBreakpoint);
        EXPECT_EQ(ModelDebugger(), nullptr);
    }
}

TEST_F(DebuggerWindow, WhileStoppedTheWindowsMenuTellsTheModelsDebuggerFromTheBlocksOwn) {
    auto* own = NewBlockDebugger(tank_);
    tank_->debugDoc = own;
    own->Margin()->AddBreakpoint(kLoopLine);
    std::vector<std::string> items;
    RunWith({[&](CDebugSourceDoc* doc) {
        EXPECT_EQ(doc->itsBlock, own->itsBlock) << "both show the Tank";
        // Brought forward, as a person would to look at it: the menu leaves out only the
        // back-most window.
        own->window->Select();
        app_->BuildWindowsMenu();
        MenuHandle menu = gBartender->FindMacMenu(kWindowsMenu);
        ASSERT_NE(menu, nullptr);
        for (int16_t i = kFirstWindowItem; i <= CountMItems(menu); ++i) {
            Str255 text;
            GetMenuItemText(menu, i, text);
            items.push_back(Text(text));
        }
        gCommandPeriod = true;   // the run ends here
        gDebugState = kDebugContinue;
    }});
    gCommandPeriod = false;
    auto count = [&](const std::string& start) {
        return std::count_if(items.begin(), items.end(), [&](const std::string& s) { return s.rfind(start, 0) == 0; });
    };
    EXPECT_EQ(count("Debugger: "), 1) << "the model's window, where the code stopped";
    std::string all;
    for (const std::string& s : items) all += "\n  " + s;
    EXPECT_EQ(count("Block debugger: "), 1) << "the block's own window; the items:" << all;
    std::vector<std::string> sorted = items;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "no two items alike";
    own->Close(false);
}

TEST_F(DebuggerWindow, ClosingItDuringAStopResumesAndTheNextStopOpensItAgain) {
    auto enabled = [](int32_t command) {
        int16_t menuID = 0, item = 0;
        MenuHandle menu = nullptr;
        gBartender->UpdateAllMenus();
        gBartender->FindMenuItem(command, &menuID, &menu, &item);
        return menu != nullptr && (((**menu).enableFlags >> item) & 1) != 0;
    };
    EXPECT_FALSE(enabled(kCmdShowDebugger)) << "no debugger window yet";
    EXPECT_FALSE(enabled(kCmdStep)) << "no code waits";
    auto* own = NewBlockDebugger(tank_);
    tank_->debugDoc = own;
    own->Margin()->AddBreakpoint(kLoopLine);
    own->Close(false);
    CDebugSourceDoc* first = nullptr;
    int32_t secondLine = 0;
    RunWith({
        [&](CDebugSourceDoc* doc) {
            first = doc;
            EXPECT_TRUE(enabled(kCmdShowDebugger));
            EXPECT_TRUE(enabled(kCmdShowBreakpoints)) << "the model's breakpoints window opens from the menu";
            for (const int32_t command : {kCmdContinue, kCmdStep, kCmdStepInto, kCmdStepOut})
                EXPECT_TRUE(enabled(command)) << command << ": the debugger's commands are in the Run menu";
            doc->Close(false);
        },
        // The loop's next pass reaches the breakpoint again: a new window shows it.
        [&](CDebugSourceDoc* doc) {
            secondLine = doc->stopLine;
            EXPECT_TRUE(doc->inStepLoop);
            ClickButton(doc, 5);
        },
    });
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(secondLine, kLoopLine);
    EXPECT_EQ(ModelDebugger(), nullptr);
}

// With the model's window in front, one click on the debugger's Continue button goes on
// with the run: the tool row acts on the click that brings its window forward.
TEST_F(DebuggerWindow, OneClickOnTheToolRowOfTheWindowBehindActs) {
    auto* own = NewBlockDebugger(tank_);
    tank_->debugDoc = own;
    own->Margin()->AddBreakpoint(kCallLevelLine);   // once a step
    own->Close(false);
    double firstStop = -1;
    RunWith({
        [&](CDebugSourceDoc* doc) {
            firstStop = globals.CURRENTTIME;
            Rect box;
            doc->itsToolsGrid->FindItemBox(1, &box);
            const Point at = Global(doc->itsToolsGrid, (box.left + box.right) / 2, (box.top + box.bottom) / 2);
            // The model's window comes forward below the row, where it covers no button.
            model_->window->Move(20, static_cast<int16_t>(at.v + 40));
            model_->Select();
            WindowPtr hit = nullptr;
            ASSERT_EQ(FindWindow(at, &hit), inContent);
            ASSERT_EQ(hit, reinterpret_cast<WindowPtr>(doc->window->GetMacPort()));
            ASSERT_NE(FrontWindow(), hit) << "the debugger's window is behind";
            ClickButton(doc, 1);   // Continue
        },
        [&](CDebugSourceDoc* doc) {
            EXPECT_GT(globals.CURRENTTIME, firstStop) << "the one click went on to the next step's stop";
            ClickButton(doc, 5);
        },
    });
}

// The keys the Run menu names beside the debugger's commands: F10 steps to the next
// statement, F5 continues to the next stop at the breakpoint.
TEST_F(DebuggerWindow, F10StepsAndF5Continues) {
    auto* own = NewBlockDebugger(tank_);
    tank_->debugDoc = own;
    own->Margin()->AddBreakpoint(kCallLevelLine);
    own->Close(false);
    double atBreakpoint = -1;
    RunWith({
        [&](CDebugSourceDoc* doc) {
            EXPECT_EQ(doc->stopLine, kCallLevelLine);
            atBreakpoint = globals.CURRENTTIME;
            host::Headless().PostKey(0x6D, 0x10);   // F10
        },
        [&](CDebugSourceDoc* doc) {
            EXPECT_NE(doc->stopLine, kCallLevelLine) << "one statement on";
            EXPECT_EQ(globals.CURRENTTIME, atBreakpoint) << "in the same step";
            host::Headless().PostKey(0x60, 0x10);   // F5
        },
        [&](CDebugSourceDoc* doc) {
            EXPECT_EQ(doc->stopLine, kCallLevelLine);
            EXPECT_GT(globals.CURRENTTIME, atBreakpoint) << "at the breakpoint of the next step";
            ClickButton(doc, 5);
        },
    });
}

// Ten minutes spent at a stop are no time of the run: at the next stop the estimate of the
// time left counts only the time the steps took.
TEST_F(DebuggerWindow, TheTimeLeftLeavesOutTheTimeSpentStopped) {
    auto* own = NewBlockDebugger(tank_);
    tank_->debugDoc = own;
    own->Margin()->AddBreakpoint(kCallLevelLine);
    own->Close(false);
    events::UseFakeClock(TickCount());
    std::string atSecondStop;
    RunWith({
        [&](CDebugSourceDoc* doc) {
            events::AdvanceFakeClock(10 * 60 * 60);
            ClickButton(doc, 1);
        },
        [&](CDebugSourceDoc* doc) {
            atSecondStop.assign(reinterpret_cast<const char*>(gTimeLeftStr + 1), gTimeLeftStr[0]);
            ClickButton(doc, 5);
        },
    });
    events::ResumeRealClock();
    EXPECT_EQ(atSecondStop.rfind("0:", 0), 0u) << "time left: " << atSecondStop;
}

// The program's placer as the debugger's windows use it: which rule placed which window.
class RecordingPlacer : public CDecorator {
public:
    void PlaceNewWindow(CWindow* w) override {
        asNew.push_back(w);
        CDecorator::PlaceNewWindow(w);
    }
    void PlaceDebuggerWindow(CWindow* w) override { debugger.push_back(w); }
    void PlaceBreakPointWindow(CWindow* w) override { breakpoints.push_back(w); }
    std::vector<CWindow*> asNew, debugger, breakpoints;
};

TEST_F(DebuggerWindow, TheModelsDebuggerAndBreakpointsWindowsGoToTheirOwnPlaces) {
    CDecorator* kept = gDecorator;
    auto* placer = new RecordingPlacer;
    placer->IDecorator();
    gDecorator = placer;
    auto* own = NewBlockDebugger(tank_);
    tank_->debugDoc = own;
    CWindow* ownWindow = own->window;
    own->Margin()->AddBreakpoint(kCallLevelLine);
    own->Close(false);
    CWindow* debuggerWindow = nullptr;
    CWindow* breakpointsWindow = nullptr;
    RunWith({[&](CDebugSourceDoc* doc) {
        debuggerWindow = doc->window;
        CObject* bp = ws_->TopWorkSht()->breakpointWindow;
        if (bp != nullptr && member(bp, CBreakPointDoc)) breakpointsWindow = static_cast<CBreakPointDoc*>(bp)->window;
        ClickButton(doc, 5);
    }});
    gDecorator = kept;
    struct { std::vector<CWindow*> asNew, debugger, breakpoints; } seen{placer->asNew, placer->debugger, placer->breakpoints};
    placer->Dispose();
    ASSERT_NE(debuggerWindow, nullptr);
    ASSERT_NE(breakpointsWindow, nullptr);
    EXPECT_EQ(seen.debugger, std::vector<CWindow*>{debuggerWindow});
    EXPECT_EQ(seen.breakpoints, std::vector<CWindow*>{breakpointsWindow});
    auto placedAsNew = [&](CWindow* w) { return std::find(seen.asNew.begin(), seen.asNew.end(), w) != seen.asNew.end(); };
    EXPECT_TRUE(placedAsNew(ownWindow)) << "a block's own window is placed as any new one";
}

TEST_F(DebuggerWindow, UnderAModalDialogTheCodeRunsOnAndStopsOnceTheDialogHasClosed) {
    auto* own = NewBlockDebugger(tank_);
    tank_->debugDoc = own;
    own->Margin()->AddBreakpoint(kCallLevelLine);
    // The block's window stands in for a modal dialog in front.
    own->window->SetModal(true);
    own->Select();
    ASSERT_EQ(gDesktop->GetTopTCLWindow(), own->window);
    RunWith({});   // any stop fails
    EXPECT_EQ(ModelDebugger(), nullptr) << "no debugger window under the modal one";
    own->window->SetModal(false);
    own->Close(false);
    bool stopped = false;
    RunWith({[&](CDebugSourceDoc* doc) {
        stopped = true;
        EXPECT_EQ(doc->stopLine, kCallLevelLine);
        StopDebuggedRun();
    }});
    EXPECT_TRUE(stopped);
}

}  // namespace
