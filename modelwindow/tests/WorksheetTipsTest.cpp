// modelwindow/tests/WorksheetTipsTest.cpp
// Tips over the tank model's worksheet: a block's body names its number and name, a
// connector its connector name; resting the mouse over a block shows the tip through
// the tool-tip chore, not while worksheet tips are turned off; activating the model's
// window or clicking into it closes a shown tip.
#include <gtest/gtest.h>

#include <string>

#include "framework/core/CKorvanArray.h"
#include "framework/windows/CWindow.h"
#include "model/blocks/CBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CWorkShtObj.h"
#include "modelwindow/CWorkShtPane.h"
#include "modelwindow/tests/ModelWindowFixture.h"
#include "shell/tips/CCpChore.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace {

std::string WorksheetTipsText(ConstStr255Param s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

class WorksheetTips : public ModelWindow {
protected:
    void SetUp() override {
        ModelWindow::SetUp();
        doc_ = OpenTank();
        ASSERT_NE(doc_, nullptr);
        ASSERT_NE(gCpChore, nullptr);
        for (int32_t i = 1; i <= doc_->worksheet->objects->GetNumItems() && block_ == nullptr; ++i) {
            CObject* o = doc_->worksheet->objects->NthItem(i);
            if (member(o, CBlock) && static_cast<CWorkShtObj*>(o)->objKind == kObjLibraryBlock)
                block_ = static_cast<CBlock*>(o);
        }
        ASSERT_NE(block_, nullptr);
    }
    // The middle of the block's body in the pane's window, and the mouse put there.
    Point OverBlock() {
        const Rect& f = block_->modWhere;
        const LongPt mid = {(f.top + f.bottom) / 2, (f.left + f.right) / 2};
        Point wind;
        doc_->pane->Prepare();
        doc_->pane->FrameToWind(&mid, &wind);
        Point global = wind;
        doc_->window->Prepare();
        LocalToGlobal(&global);
        host::Headless().PostMouseMove(global.h, global.v);
        Point ignored;
        GetMouse(&ignored);
        return wind;
    }
    void Rest(Point wind, int passes) {
        RgnHandle rgn = NewRgn();
        for (int i = 0; i < passes; ++i) {
            doc_->pane->AdjustCursor(wind, rgn);
            events::AdvanceFakeClock(31);
            int32_t sleep = 600;
            gCpChore->Perform(&sleep);
        }
        DisposeRgn(rgn);
    }
    std::string Caption() const { return WorksheetTipsText(gCpChore->captionText); }

    CWorkShtDoc* doc_ = nullptr;
    CBlock* block_ = nullptr;
};

TEST_F(WorksheetTips, BodyAndConnectorTips) {
    Str255 tip;
    int32_t key = 0;
    CWorkShtPane::WorksheetTip(kPartBody, block_, 0, tip, &key);
    Str255 name;
    block_->GetName(name);
    const int32_t number = block_->globalIndex - 1;
    EXPECT_EQ(WorksheetTipsText(tip), "[" + std::to_string(number) + "]   " + WorksheetTipsText(name));
    const int32_t corner = block_->modWhere.top + block_->modWhere.left + number;
    EXPECT_EQ(key, corner);
    ASSERT_GT(block_->numCons, 0);
    CWorkShtPane::WorksheetTip(kPartConn, block_, 0, tip, &key);
    EXPECT_GT(tip[0], 0) << "the first connector's name";
    EXPECT_EQ(key, corner + 1);
    CWorkShtPane::WorksheetTip(kPartText, block_, 0, tip, &key);
    EXPECT_EQ(tip[0], 0) << "other parts have no tip";
}

TEST_F(WorksheetTips, RestingOverABlockShowsItsTip) {
    const Point wind = OverBlock();
    Rest(wind, 6);
    ASSERT_NE(gCpChore->captionWindow, nullptr);
    Str255 name;
    block_->GetName(name);
    EXPECT_NE(Caption().find(WorksheetTipsText(name)), std::string::npos) << Caption();

    gCaptionErased = false;
    doc_->Activate();   // already active: the tip goes all the same
    EXPECT_EQ(gCpChore->captionWindow, nullptr);
    EXPECT_TRUE(gCaptionErased);

    Rest(wind, 6);
    ASSERT_NE(gCpChore->captionWindow, nullptr);
    doc_->pane->DoClick(wind, 0, TickCount());
    EXPECT_EQ(gCpChore->captionWindow, nullptr) << "a click closes the tip";
}

TEST_F(WorksheetTips, NoTipWhileWorksheetTipsAreOff) {
    ChangePreference(21, 1);
    Rest(OverBlock(), 8);
    EXPECT_EQ(gCpChore->captionWindow, nullptr);
    ChangePreference(21, 0);
}

}  // namespace
