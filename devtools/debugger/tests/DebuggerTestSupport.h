// The program with the sample tank model, its Tank block type rewritten to call two
// functions of its own (one with a loop) and compiled with debugging; and a way to act
// inside the debugger's wait, as the user does while the code is stopped.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/CKorDecorator.h"
#include "devtools/debugger/CDebugSourceDoc.h"
#include "devtools/debugger/CStackCrawlPane.h"
#include "devtools/structure/CScriptPane.h"
#include "devtools/structure/StructureGlobals.h"
#include "dialogs/libraries/tests/LibraryFixture.h"
#include "examples/BlockValues.h"
#include "examples/SampleModels.h"
#include "framework/windows/CWindow.h"
#include "model/blocks/AbortPoll.h"
#include "model/blocks/BlockCallState.h"
#include "blockcall/GlobalsRecord.h"
#include "framework/fastedit/CScrptScrollP.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/DebuggerEntry.h"
#include "model/worksheet/CWorkSht.h"
#include "toolbox/events/Events.h"

namespace debugtest {

// The Tank's own behaviour, its outflow clipped and its level integrated in functions.
inline const std::string kTankSource =
    "real state[4];\r"
    "real contents;\r"
    "real spilled;\r"
    "real limit;\r"
    "integer passes;\r"
    "\r"
    "real Clip(real outflow, real inflow)\r"
    "{\r"
    "    integer k;\r"
    "    for (k = 0; k < 2; k++)\r"
    "        passes = passes + 1;\r"                                    // line 11
    "    if (outflow < 0.0)\r"
    "        outflow = 0.0;\r"
    "    if (outflow * DELTATIME > contents + inflow * DELTATIME)\r"
    "        outflow = contents / DELTATIME + inflow;\r"
    "    return(outflow);\r"
    "}\r"
    "\r"
    "real Level(real inflow, real outflow)\r"
    "{\r"
    "    real out;\r"
    "    out = Clip(outflow, inflow);\r"                                // line 22
    "    out = integrateEuler(state, inflow - out, DELTATIME);\r"       // line 23
    "    return(out);\r"
    "}\r"
    "\r"
    "on initsim\r"
    "{\r"
    "    limit = Capacity;\r"
    "    if (mNoValue(limit) || limit <= 0.0)\r"
    "        limit = 1.0e300;\r"
    "    contents = InitialLevel;\r"
    "    integrateInit(state, contents);\r"
    "    spilled = 0.0;\r"
    "    passes = 0;\r"
    "    LevelOut = contents;\r"
    "    OutflowOut = 0.0;\r"
    "}\r"
    "\r"
    "on simulate\r"
    "{\r"
    "    real inflow, outflow;\r"
    "    inflow = InflowIn;\r"
    "    outflow = OutflowIn;\r"
    "    contents = Level(inflow, outflow);\r"                          // line 45
    "    if (contents > limit)\r"
    "    {\r"
    "        spilled = spilled + contents - limit;\r"
    "        contents = limit;\r"
    "        integrateInit(state, contents);\r"
    "    }\r"
    "    LevelOut = contents;\r"
    "    OutflowOut = Clip(outflow, inflow);\r"
    "}\r";
constexpr int32_t kLoopLine = 11, kCallClipLine = 22, kAfterClipLine = 23, kCallLevelLine = 45;

// The program's answers to a block call, with the debugger's wait handing each of its
// passes to the test first.
class WaitingUser : public BlockCallApplication {
public:
    explicit WaitingUser(BlockCallApplication& program) : program_(program) {}
    Boolean HasEventLoop() override { return program_.HasEventLoop(); }
    // The test acts once the events of its last act were served.
    void ProcessOneEvent() override {
        EventRecord pending;
        if (gDebugStepLoop && onWait && !EventAvail(everyEvent, &pending)) onWait();
        program_.ProcessOneEvent();
    }
    Boolean ReserveUsed() override { return program_.ReserveUsed(); }
    Boolean AbortDialogOpen() override { return program_.AbortDialogOpen(); }
    void OpenAbortDialog() override { program_.OpenAbortDialog(); }
    void DisposeAbortDialog() override { program_.DisposeAbortDialog(); }
    void HideDebugger(CWorkSht* worksheet) override { program_.HideDebugger(worksheet); }
    Boolean Quitting() override { return program_.Quitting(); }
    int64_t ProfileGetTime() override { return program_.ProfileGetTime(); }

    std::function<void()> onWait;

private:
    BlockCallApplication& program_;
};

// On the tests' small screen the model's debugger and breakpoints windows go where new
// windows go: at their own places on the right the run's time window would cover the
// panes the tests read.
class PlacedAsNewWindows : public CKorDecorator {
public:
    void PlaceDebuggerWindow(CWindow* w) override { PlaceNewWindow(w); }
    void PlaceBreakPointWindow(CWindow* w) override { PlaceNewWindow(w); }
};

class ProgramWithDebuggedTank : public libwindowtest::ProgramWithSample {
protected:
    void SetUp() override {
        ProgramWithSample::SetUp();
        if (HasFatalFailure()) return;
        keptPlacer_ = gDecorator;
        placer_ = new PlacedAsNewWindows;
        placer_->IKorDecorator();
        gDecorator = placer_;
        // A model runs only while the application runs its event loop.
        app_->running = true;
        CVocab* tank = Vocab(library_, "Tank");
        ASSERT_NE(tank, nullptr);
        CStructureDoc* doc = OpenStructureWindow(tank, false);
        ASSERT_NE(doc, nullptr);
        const std::string& source = Source();
        doc->itsScriptPane->SetTextPtr(source.data(), static_cast<int32_t>(source.size()));
        doc->sourceChanged = true;
        doc->debugCode = true;
        doc->codeValid = false;
        saveNoCompile = false;
        ASSERT_TRUE(doc->DoSave()) << libwindowtest::AlertTexts().size();
        doc->dirty = false;
        doc->Close(false);
        // The structure window shut the debuggers for a few idle turns; they pass.
        for (int turn = 0; turn < kStopDebuggingPasses && gDebuggerChore != nullptr; ++turn)
            gDebuggerChore->Perform(nullptr);
        ASSERT_EQ(gStopDebugging, 0);
        ws_ = gActiveModelDoc->worksheet;
        tank_ = sample::FindBlock(ws_, sample::kTank);
        ASSERT_NE(tank_, nullptr);
        kept_ = &TheBlockCallApplication();
        user_ = std::make_unique<WaitingUser>(*kept_);
        SetBlockCallApplication(*user_);
    }
    void TearDown() override {
        if (placer_ != nullptr) {
            gDecorator = keptPlacer_;
            placer_->Dispose();
        }
        if (kept_ != nullptr) SetBlockCallApplication(*kept_);
        gDebugState = 0;
        gStopDebugging = 0;
        ProgramWithSample::TearDown();
    }
    // The Tank's source for the test; its lines keep the numbers of kTankSource.
    virtual const std::string& Source() { return kTankSource; }
    CDebugSourceDoc* ModelDebugger() {
        CObject* d = ws_ != nullptr ? ws_->TopWorkSht()->debuggerWindow : nullptr;
        return d != nullptr && member(d, CDebugSourceDoc) ? static_cast<CDebugSourceDoc*>(d) : nullptr;
    }
    // The screen point of a point of a pane's frame.
    static Point Global(CPane* pane, int32_t h, int32_t v) {
        LongPt p{v, h};
        Point w{};
        pane->FrameToWind(&p, &w);
        GrafPtr saved;
        GetPort(&saved);
        MacSetPort(pane->GetMacPort());
        SetOrigin(0, 0);
        LocalToGlobal(&w);
        MacSetPort(saved);
        CView::ForceNextPrepare();
        return w;
    }
    // A click where a person clicks the window's tool button `item` (1 Continue, 2 Step,
    // 3 Step Into, 4 Step Out, 5 Stop).
    static void ClickButton(CDebugSourceDoc* doc, int16_t item) {
        Rect box;
        doc->itsToolsGrid->FindItemBox(item, &box);
        const Point at = Global(doc->itsToolsGrid, (box.left + box.right) / 2, (box.top + box.bottom) / 2);
        host::Headless().PostClick(at.h, at.v);
    }
    static void ClickMarginLine(CBreakPointMargin* margin, int32_t line) {
        const Rect box = margin->ClickRect(line);
        const Point at = Global(margin, (box.left + box.right) / 2, (box.top + box.bottom) / 2);
        host::Headless().PostClick(at.h, at.v);
    }
    static void ClickStackRow(CStackCrawlPane* pane, int16_t row) {
        Rect box;
        pane->FindItemBox(row, &box);
        const Point at = Global(pane, 40, (box.top + box.bottom) / 2);
        host::Headless().PostClick(at.h, at.v);
    }

    CDecorator* keptPlacer_ = nullptr;
    PlacedAsNewWindows* placer_ = nullptr;
    CWorkSht* ws_ = nullptr;
    CBlock* tank_ = nullptr;
    BlockCallApplication* kept_ = nullptr;
    std::unique_ptr<WaitingUser> user_;
};

inline std::string Text(ConstStr255Param p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

}  // namespace debugtest
