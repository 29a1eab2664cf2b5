// The menu updates shared by the program's main panes: running only while no simulation
// runs, saving by the owner block's model document, and the plot pane's place as one.
#include <set>

#include "framework/docs/CDocument.h"
#include "framework/menus/CBartender.h"
#include "model/blocktypes/RunFlags.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CWorkShtDoc.h"
#include "dialogs/datatables/CPanoramaPlus.h"
#include "PlotPaneFixture.h"

namespace {

using namespace panetest;

// Records what the panes enable and which texts they set.
class RecordingBartender : public CBartender {
public:
    void EnableCmd(int32_t cmd) override { enabled.insert(cmd); }
    void SetCmdText(int32_t cmd, ConstStr255Param) override { texts.insert(cmd); }
    void CheckMarkCmd(int32_t cmd, Boolean) override { marked.insert(cmd); }
    std::set<int32_t> enabled, texts, marked;
};

class PanoramaPlusTest : public PlotPaneTest {
protected:
    void SetUp() override {
        PlotPaneTest::SetUp();
        bartender = new RecordingBartender;
        gBartender = bartender;
        doc = new CWorkShtDoc;   // a model document without a window or worksheet
        doc->IDirector(nullptr);
        ASSERT_NE(block_->itsWorkSht, nullptr);
        savedDoc = block_->itsWorkSht->modelDoc;
        block_->itsWorkSht->modelDoc = doc;
    }
    void TearDown() override {
        block_->itsWorkSht->modelDoc = savedDoc;
        doc->Dispose();
        gBartender = nullptr;
        bartender->CObject::Dispose();
        gSimulation = false;
        PlotPaneTest::TearDown();
    }
    RecordingBartender* bartender = nullptr;
    CWorkShtDoc* doc = nullptr;
    CWorkShtDoc* savedDoc = nullptr;
};

TEST_F(PanoramaPlusTest, EnablesRunningAndSavingByTheSimulationAndTheDocument) {
    struct Case {
        const char* what;
        bool owned, simulating, dirty, hasFile;
        std::set<int32_t> enabled;
    };
    const std::set<int32_t> always{1401, 1402, 2001, 6};
    auto with = [&](std::initializer_list<int32_t> more) {
        std::set<int32_t> s = always;
        s.insert(more);
        return s;
    };
    const Case cases[] = {
        {"idle, clean", true, false, false, false, with({6000, 6001, 6002})},
        {"running", true, true, false, false, always},
        {"dirty without a file", true, false, true, false, with({6000, 6001, 6002, 5})},
        {"dirty with a file", true, true, true, true, with({5, 7})},
        {"no owner block", false, true, true, true, always},
    };
    CPanoramaPlus* pane = new CPanoramaPlus;
    pane->IPanoramaPlus(root_, root_, 100, 100, 0, 0, sizFIXEDLEFT, sizFIXEDTOP);
    EXPECT_EQ(pane->ownerBlock, nullptr);
    EXPECT_FALSE(pane->editing);
    EXPECT_EQ(pane->dragFlags, kCanDrag);
    EXPECT_EQ(pane->printClip, clipPAGE);
    for (const Case& c : cases) {
        bartender->enabled.clear();
        bartender->texts.clear();
        bartender->marked.clear();
        pane->ownerBlock = c.owned ? block_ : nullptr;
        gSimulation = c.simulating;
        doc->dirty = c.dirty;
        doc->path = c.hasFile ? "/models/Tank.mok" : "";   // a model read from a file keeps its path
        pane->UpdateMenus();
        EXPECT_EQ(bartender->enabled, c.enabled) << c.what;
        EXPECT_EQ(bartender->texts, (std::set<int32_t>{5, 6, 7})) << c.what;
        // The notebook commands are checked by the owner block's worksheet.
        EXPECT_EQ(bartender->marked.empty(), !c.owned) << c.what;
    }
    pane->Dispose();
}

TEST_F(PanoramaPlusTest, APlotPaneIsOneOwnedByItsBlock) {
    CPlotPane* pane = MakePane(400, 300);
    EXPECT_TRUE(member(pane, CPanoramaPlus));
    EXPECT_EQ(pane->ownerBlock, block_);
    EXPECT_TRUE(pane->wantsClicks);
    EXPECT_TRUE(pane->canBeGopher);
    pane->Dispose();
}

}  // namespace
