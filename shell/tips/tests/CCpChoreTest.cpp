// shell/tips/tests/CCpChoreTest.cpp
// The tool-tip chore on a headless desktop: the caption opens only after the mouse has
// rested for five calls, follows a new key at once, closes at the pass after nobody asks
// for it, waits 30 ticks after a cancel, and takes its text size from the small caption
// height.
#include <gtest/gtest.h>

#include <string>

#include "framework/windows/CWindow.h"
#include "framework/windows/tests/WindowTestSupport.h"
#include "shell/host/FrameWindow.h"
#include "shell/tips/CCpChore.h"
#include "testsupport/ProgramResources.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace {

using testsupport::P;

class ToolTips : public windowtest::DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        resFile_ = OpenResFileAtPath(testsupport::ProgramResourcePath(), 1);
        ASSERT_GT(resFile_, 0);
        chore_ = new CCpChore;
        chore_->ICpChore();
        gCaptionErased = false;
    }
    void TearDown() override {
        chore_->Dispose();
        ResetSystemMetrics();
        CloseResFile(resFile_);
        DesktopTest::TearDown();
    }
    void MouseAt(int16_t h, int16_t v) {
        host::Headless().PostMouseMove(h, v);
        Point ignored;
        GetMouse(&ignored);
    }
    // One pass of the event loop after `ticks` ticks; the chore runs when its time has
    // come (an idle chore waits 30 ticks between passes).
    int32_t Pass(uint32_t ticks = 31) {
        events::AdvanceFakeClock(ticks);
        int32_t sleep = 600;
        chore_->Perform(&sleep);
        return sleep;
    }
    std::string Shown() const {
        return std::string(reinterpret_cast<const char*>(chore_->captionText + 1), chore_->captionText[0]);
    }

    int16_t resFile_ = -1;
    CCpChore* chore_ = nullptr;
};

TEST_F(ToolTips, OpensAfterFiveCallsWithTheMouseAtRest) {
    MouseAt(200, 100);
    chore_->MakeCaption(0, 0, 7, P("Tank"));   // the mouse has come here: noted only
    Pass();
    for (int call = 1; call <= 5; ++call) {
        SCOPED_TRACE(testing::Message() << "unmoved call " << call);
        chore_->MakeCaption(0, 0, 7, P("Tank"));
        Pass();
        EXPECT_EQ(chore_->captionWindow != nullptr, call == 5);
    }
    ASSERT_NE(chore_->captionWindow, nullptr);
    EXPECT_TRUE(chore_->captionWindow->IsVisible());
    EXPECT_TRUE(chore_->captionWindow->IsFloating());
    const Point origin = windowtest::ContentOrigin(chore_->captionWindow);
    EXPECT_EQ(origin.h, 200);
    EXPECT_EQ(origin.v, 120);   // 20 below the mouse
    const Rect port = chore_->captionWindow->GetMacPort()->portRect;
    GrafPtr saved;
    GetPort(&saved);
    SetPort(chore_->captionWindow->GetMacPort());
    TextFont(1);
    TextSize(12);
    EXPECT_EQ(port.right - port.left, StringWidth(P("Tank")) + 4);
    SetPort(saved);
    EXPECT_EQ(port.bottom - port.top, WindowsSystemMetric(kSmallCaptionHeightMetric));
}

TEST_F(ToolTips, AMovingMouseLowersTheCount) {
    MouseAt(200, 100);
    for (int call = 0; call < 4; ++call) {   // noted, then three rests
        chore_->MakeCaption(0, 0, 7, P("Tank"));
        Pass();
    }
    MouseAt(205, 100);   // moved: one rest less, and the pass without a wish one more
    chore_->MakeCaption(0, 0, 7, P("Tank"));
    Pass();
    EXPECT_EQ(chore_->restCount, 1);
    for (int call = 1; call <= 4; ++call) {
        SCOPED_TRACE(testing::Message() << "unmoved call " << call);
        chore_->MakeCaption(0, 0, 7, P("Tank"));
        Pass();
        EXPECT_EQ(chore_->captionWindow != nullptr, call == 4);
    }
}

class ShownTip : public ToolTips {
protected:
    void SetUp() override {
        ToolTips::SetUp();
        MouseAt(200, 100);
        for (int call = 0; call < 6; ++call) {
            chore_->MakeCaption(0, 0, 7, P("Tank"));
            Pass();
        }
        ASSERT_NE(chore_->captionWindow, nullptr);
        gCaptionErased = false;
    }
};

TEST_F(ShownTip, ClosesAtThePassAfterNobodyAsks) {
    chore_->MakeCaption(0, 0, 7, P("Tank"));
    Pass();
    EXPECT_NE(chore_->captionWindow, nullptr);   // still asked for: stays
    EXPECT_FALSE(gCaptionErased);
    const int32_t sleep = Pass();                 // nobody asked
    EXPECT_EQ(chore_->captionWindow, nullptr);
    EXPECT_TRUE(gCaptionErased);
    EXPECT_EQ(chore_->key, 0);
    EXPECT_LE(sleep, 30);
}

TEST_F(ShownTip, ADifferentKeyReplacesTheCaption) {
    MouseAt(260, 140);
    chore_->MakeCaption(0, 0, 8, P("Valve"));
    EXPECT_EQ(chore_->captionWindow, nullptr);   // the old one closed at once
    EXPECT_TRUE(gCaptionErased);
    Pass();
    ASSERT_NE(chore_->captionWindow, nullptr);   // the mouse rested long enough already
    EXPECT_EQ(Shown(), "Valve");
    EXPECT_EQ(windowtest::ContentOrigin(chore_->captionWindow).v, 160);
}

// A modal dialog brought to the front takes the tip away, though the mouse still rests
// where it was asked for; none shows until the dialog goes.
TEST_F(ShownTip, AModalDialogInFrontClosesItAndKeepsItAway) {
    windowtest::WindowDirector* dialog = Open(Rect{200, 200, 300, 400});
    dialog->window->SetModal(true);
    dialog->window->Select();
    for (int call = 0; call < 8; ++call) {
        chore_->MakeCaption(0, 0, 7, P("Tank"));
        Pass();
        ASSERT_EQ(chore_->captionWindow, nullptr) << "call " << call;
    }
    dialog->window->SetModal(false);
    for (int call = 0; call < 8 && chore_->captionWindow == nullptr; ++call) {
        chore_->MakeCaption(0, 0, 7, P("Tank"));
        Pass();
    }
    EXPECT_NE(chore_->captionWindow, nullptr) << "back once the dialog is no longer modal";
}

TEST_F(ShownTip, CancelClosesAndWaitsThirtyTicks) {
    chore_->CancelCaption();
    EXPECT_EQ(chore_->captionWindow, nullptr);
    EXPECT_TRUE(gCaptionErased);
    for (int tick = 1; tick <= 30; ++tick) {
        chore_->MakeCaption(0, 0, 9, P("Pump"));
        Pass(1);
        ASSERT_EQ(chore_->captionWindow, nullptr) << "tick " << tick;
    }
    chore_->MakeCaption(0, 0, 9, P("Pump"));
    Pass(1);
    EXPECT_NE(chore_->captionWindow, nullptr);
    EXPECT_EQ(Shown(), "Pump");
}

TEST_F(ToolTips, TextFromTheStringList) {
    struct Case {
        int16_t index;
        const char* text;
    };
    const Case cases[] = {{2, "Logarithmic axes"}, {12, "Push the picture"}, {0, ""}};
    int32_t key = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "string " << c.index);
        MouseAt(static_cast<int16_t>(100 + key), 100);
        chore_->MakeCaption(139, 0, key, P("noted only"));
        chore_->MakeCaption(139, c.index, ++key, nullptr);
        EXPECT_EQ(Shown(), c.text);
    }
    for (int call = 0; call < 6; ++call) {
        chore_->MakeCaption(139, 0, key, nullptr);
        Pass();
    }
    EXPECT_EQ(chore_->captionWindow, nullptr);   // an empty text shows nothing
    EXPECT_EQ(chore_->strListID, 0);
}

TEST_F(ToolTips, TextSizeFollowsTheSmallCaptionHeight) {
    struct Case {
        int32_t height;
        int16_t size;
    };
    for (const Case& c : {Case{17, 12}, Case{20, 12}, Case{21, 18}, Case{32, 18}}) {
        SCOPED_TRACE(testing::Message() << "height " << c.height);
        EXPECT_EQ(CaptionTextSize(c.height), c.size);
    }
    OverrideSystemMetric(kSmallCaptionHeightMetric, 26);
    MouseAt(200, 100);
    for (int call = 0; call < 6; ++call) {
        chore_->MakeCaption(0, 0, 7, P("Tank"));
        Pass();
    }
    ASSERT_NE(chore_->captionWindow, nullptr);
    const Rect port = chore_->captionWindow->GetMacPort()->portRect;
    EXPECT_EQ(port.bottom - port.top, 26);
    GrafPtr saved;
    GetPort(&saved);
    SetPort(chore_->captionWindow->GetMacPort());
    TextFont(1);
    TextSize(18);
    EXPECT_EQ(port.right - port.left, StringWidth(P("Tank")) + 4);
    SetPort(saved);
}

}  // namespace
