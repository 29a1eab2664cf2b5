// Clicking one of the debugger's windows of a model that is not the active one makes that
// model active, its run settings in the globals, as its own window does; never while a
// simulation or block code runs, whose model keeps its settings.
#include <gtest/gtest.h>

#include <filesystem>

#include "devtools/debugger/CBreakPointDoc.h"
#include "devtools/debugger/tests/DebuggerTestSupport.h"
#include "draw/tools/CToolsDir.h"
#include "model/blocktypes/RunFlags.h"
#include "modelwindow/CWorkShtDoc.h"
#include "shell/ErrorState.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/windows/Windows.h"

namespace {

using namespace debugtest;

constexpr int32_t kActivationBreakpointsCommand = 1403;

class DebuggerActivation : public ProgramWithDebuggedTank {
protected:
    void SetUp() override {
        ProgramWithDebuggedTank::SetUp();
        if (HasFatalFailure()) return;
        first_ = model_;
        std::filesystem::copy_file(folder_.Path() + "/Tank.mok", folder_.Path() + "/Second.mok");
        ASSERT_TRUE(app_->OpenModelPath(folder_.Path() + "/Second.mok"));
        second_ = gActiveModelDoc;
        ASSERT_NE(second_, first_);
        first_->document.doc.endTime = 10;
        first_->document.doc.numRuns = 1;
        second_->document.doc.endTime = 77;
        second_->document.doc.numRuns = 3;
    }
    void TearDown() override {
        gSimulation = false;
        gInBlock = false;
        ProgramWithDebuggedTank::TearDown();
    }
    void Serve() {
        for (int turn = 0; turn < 12; ++turn) app_->Process1Event();
    }
    // The first model's window in front and active, its settings in the globals.
    void FirstInFront() {
        first_->Select();
        Serve();
        ASSERT_EQ(gActiveModelDoc, first_);
        ASSERT_EQ(globals.ENDTIME, 10);
        ASSERT_NE(gToolsDir, nullptr);
        ASSERT_TRUE(gToolsDir->switches.drawing) << "a model's window offers the drawing tools";
    }
    // A click on the window's title bar where no other window covers it, as a person
    // brings a window to the front.
    void ClickTitle(CWindow* window) {
        GrafPtr port = window->GetMacPort();
        WindowPtr mac = reinterpret_cast<WindowPtr>(port);
        GrafPtr saved;
        GetPort(&saved);
        MacSetPort(port);
        SetOrigin(0, 0);
        Rect content = port->portRect;
        Point topLeft{content.top, content.left};
        LocalToGlobal(&topLeft);
        MacSetPort(saved);
        CView::ForceNextPrepare();
        const int width = content.right - content.left;
        for (int v = topLeft.v - 2; v > topLeft.v - 30; v -= 3) {
            for (int h = topLeft.h + 40; h < topLeft.h + width - 40; h += 8) {
                WindowPtr hit = nullptr;
                const Point at{static_cast<int16_t>(v), static_cast<int16_t>(h)};
                if (FindWindow(at, &hit) == inDrag && hit == mac) {
                    host::Headless().PostClick(at.h, at.v);
                    Serve();
                    return;
                }
            }
        }
        ADD_FAILURE() << "no uncovered title bar to click";
    }

    CWorkShtDoc* first_ = nullptr;
    CWorkShtDoc* second_ = nullptr;
};

TEST_F(DebuggerActivation, TheSecondModelsWindowsMakeItActiveUnlessARunOrBlockCodeIsUnderWay) {
    // Its breakpoints window, opened from the menu while it is active, and its Tank's own
    // debugger window.
    app_->DoCommand(kActivationBreakpointsCommand);
    CObject* listed = second_->worksheet->TopWorkSht()->breakpointWindow;
    ASSERT_NE(listed, nullptr);
    ASSERT_TRUE(member(listed, CBreakPointDoc));
    CBlock* tank = sample::FindBlock(second_->worksheet, sample::kTank);
    ASSERT_NE(tank, nullptr);
    CDebugSourceDoc* own = NewBlockDebugger(tank);
    ASSERT_NE(own, nullptr);

    const struct {
        const char* name;
        CDirector* window;
    } windows[] = {{"breakpoints", static_cast<CDirector*>(listed)}, {"block's debugger", own}};
    const struct {
        const char* name;
        Boolean* flag;
    } busy[] = {{"simulation", &gSimulation}, {"block code", &gInBlock}};

    // The first model's window lower down and the second's aside, so the window clicked
    // stays uncovered.
    first_->window->Move(20, 420);
    second_->window->MoveOffScreen();
    for (const auto& w : windows) {
        SCOPED_TRACE(w.name);
        w.window->window->Move(60, 160);
        for (const auto& b : busy) {
            SCOPED_TRACE(b.name);
            FirstInFront();
            *b.flag = true;
            ClickTitle(w.window->window);
            *b.flag = false;
            EXPECT_EQ(gActiveModelDoc, first_);
            EXPECT_EQ(globals.ENDTIME, 10);
            EXPECT_EQ(globals.NUMSIMS, 1);
        }
        FirstInFront();
        ClickTitle(w.window->window);
        EXPECT_EQ(gActiveModelDoc, second_);
        EXPECT_EQ(gActiveModelWorkSht, second_->worksheet);
        EXPECT_EQ(globals.ENDTIME, 77);
        EXPECT_EQ(globals.NUMSIMS, 3);
        // Nothing is drawn in the debugger's windows: the Tools window left its drawing mode.
        ASSERT_NE(gToolsDir, nullptr);
        EXPECT_FALSE(gToolsDir->switches.drawing);
        EXPECT_FALSE(gToolsDir->switches.operating);
        w.window->window->MoveOffScreen();
    }
    own->Close(false);
}

}  // namespace
