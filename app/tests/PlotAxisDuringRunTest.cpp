// app/tests/PlotAxisDuringRunTest.cpp
// The sample plotter during a run of the tank model in the program: whenever the run
// serves the event loop, the vertical axis holds every point plotted so far, also after
// the level has climbed far past the 0 to 100 the axis starts with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "app/CKorvan2App.h"
#include "app/Program.h"
#include "app/tests/BuiltProgram.h"
#include "blockcall/GlobalsRecord.h"
#include "examples/BlockValues.h"
#include "examples/SampleModels.h"
#include "examples/SampleProgram.h"
#include "framework/core/CChore.h"
#include "model/blocks/AbortPoll.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocktypes/RunFlags.h"
#include "model/blocks/CBlock.h"
#include "model/run/RunLoop.h"
#include "model/run/SimOrder.h"
#include "modelwindow/CWorkShtDoc.h"
#include "plot/model/CGrafData.h"
#include "shell/Preferences.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/TempPath.h"
#include "toolbox/memory/ArenaPoisoning.h"
#include "toolbox/events/Events.h"

namespace {

// What the idle chore saw of the plot each time the run served the event loop.
struct PlotAxisWatch {
    CGrafData* plot = nullptr;
    int looks = 0;           // during the run
    int looksPast100 = 0;    // with a point above 100 plotted
    int pointsOutside = 0;   // looks where a point lay outside the Y axis
    double highest = 0.0;    // the largest point at that look, and the axis then
    double axisTop = 0.0;
};

// The mouse-moved event that makes the event loop idle, and so perform its idle chores:
// the run serves it at its next turn of the event loop.
void PostMouseMoved() { PostEvent(osEvt, uintptr_t{mouseMovedMessage} << 24); }

// At each turn of the event loop that the run's steps take, the chore pauses the run, as
// the Pause button does; in the pause the loop idles, and the chore looks at the
// plotter's plot (its INITSIM made it), posts the event for the next turn and resumes.
class PlotAxisChore : public CChore {
public:
    void Watch(CBlock* plotter, PlotAxisWatch* watch) {
        plotter_ = plotter;
        watch_ = watch;
    }
    void Perform(int32_t*) override {
        if (!gSimulation || gSimulationPhase != kPhaseSteps) return;
        if (gLastPauseTime == -1) {
            gSimPause = true;   // at the end of this turn
            return;
        }
        Look();
        PostMouseMoved();
        gSimContinue = true;
    }

private:
    void Look() {
        if (member(plotter_->plotters[0], CGrafData)) watch_->plot = static_cast<CGrafData*>(plotter_->plotters[0]);
        CGrafData* plot = watch_->plot;
        if (plot == nullptr) return;
        double low = 1e308, high = -1e308;
        for (int32_t s = 0; s < plot->signalCount; ++s) {
            const PlotSignalRec* signal = plot->Signal(s);
            for (int32_t i = 0; signal != nullptr && i < signal->pointCount; ++i) {
                const double v = plot->GetPt(s, i);
                if (v == v) {
                    low = std::min(low, v);
                    high = std::max(high, v);
                }
            }
        }
        if (high < low) return;
        ++watch_->looks;
        if (high > 100.0) ++watch_->looksPast100;
        if (low < plot->axes.yMin || high > plot->axes.yMax) {
            ++watch_->pointsOutside;
            watch_->highest = high;
            watch_->axisTop = plot->axes.yMax;
        }
    }

    CBlock* plotter_ = nullptr;
    PlotAxisWatch* watch_ = nullptr;
};

// Under AddressSanitizer each step costs tens of times as much, so a twentieth of the steps,
// each twenty times as long, take the run as long as the million steps do elsewhere (and as
// many turns of the event loop past 100), within the time a test has there.
constexpr double kStepScale = arena::kArenaPoisoning ? 20.0 : 1.0;

class PlotAxisDuringRun : public testing::Test {
protected:
    void SetUp() override {
        program_ = Program::Start(ProgramFolder());
        ASSERT_NE(program_, nullptr);
        SetPreferencesFolder(config_.Path());
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::yes);
        // The run serves the event loop by the clock: a real one, for the run's real time.
        events::UseRealClock();
        app_ = new CKorvan2App;
        app_->IKorvan2App(ProgramFolder(), {});
        const std::string model = folder_.Path() + "/Tank.mok";
        std::filesystem::copy_file(kTank, model);
        ASSERT_TRUE(app_->OpenModelPath(model));
        doc_ = gActiveModelDoc;
        ASSERT_NE(doc_, nullptr);
    }
    void TearDown() override {
        while (gActiveModelDoc != nullptr) gActiveModelDoc->Dispose();
        app_->Exit();
        testsupport::StopHeadlessDesktop();
    }

    testsupport::TempFolder config_{"plotaxisconfig"};
    testsupport::TempFolder folder_{"plotaxismodels"};
    std::unique_ptr<Program> program_;
    CKorvan2App* app_ = nullptr;
    CWorkShtDoc* doc_ = nullptr;
};

TEST_F(PlotAxisDuringRun, TheVerticalAxisHoldsEveryPointPlottedSoFar) {
    // The inflow a thousand times the tank's: the level passes 100 at about time 0.1 of
    // 50, and the run's million steps take long enough for the run to serve the
    // event loop many times after that.
    CBlock* inflow = sample::FindBlock(doc_->worksheet, sample::kInflowBase);
    ASSERT_NE(inflow, nullptr);
    ASSERT_TRUE(sample::SetNumber(inflow, "ConstantValue", 1000.0));
    CBlock* plotter = sample::FindBlock(doc_->worksheet, sample::kLevelPlot);
    ASSERT_NE(plotter, nullptr);
    RunSetupValues setup = sample::RunSetupOf(doc_->document.doc);
    setup.deltaTime = 0.00005 * kStepScale;
    setup.numSteps = static_cast<int32_t>((setup.endTime - setup.startTime) / setup.deltaTime + 1.5);

    PlotAxisWatch watch;
    auto* chore = new PlotAxisChore;
    chore->Watch(plotter, &watch);
    app_->AssignIdleChore(chore);
    gSimPauseBeginning = true;   // the first pause: at the first step, as the Run menu's choice has it
    EXPECT_FALSE(RunSimulation(doc_->worksheet, setup));
    gSimPauseBeginning = false;
    app_->CancelIdleChore(chore);
    chore->Dispose();

    ASSERT_GE(watch.looksPast100, 2) << "the run served the event loop " << watch.looks << " times";
    EXPECT_EQ(watch.pointsOutside, 0) << "at a look, points up to " << watch.highest << " with the axis up to "
                                      << watch.axisTop;
    ASSERT_NE(watch.plot, nullptr);
    EXPECT_GT(watch.plot->axes.yMax, 10000.0) << "the end of the run fits the axis to the level, near 50,000";
}

}  // namespace
