// The progress dialog on the headless screen: the bar fills in red with the count, a
// click on Cancel is answered, and a maximum of 0 fills the whole bar at once.
#include <gtest/gtest.h>

#include "shell/ResourceSwap.h"
#include "shell/TaskProgress.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/ProgramResources.h"
#include "toolbox/dialogs/DialogManager.h"
#include "toolbox/dialogs/ParamTexts.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"

namespace {

class Progress : public testsupport::ProgramResourcesTest {
protected:
    void SetUp() override {
        InstallResourceSwap();
        ProgramResourcesTest::SetUp();
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::no);
    }
    void TearDown() override {
        CloseTaskProgress();
        testsupport::StopHeadlessDesktop();
        ProgramResourcesTest::TearDown();
    }
    // Whether the screen pixel at a point of the bar (local to the dialog) is red.
    static bool RedAt(int16_t h) {
        GrafPtr saved;
        GetPort(&saved);
        SetPort(reinterpret_cast<DialogPtr>(taskProgress));
        Point p = {static_cast<int16_t>((taskProgressBox.top + taskProgressBox.bottom) / 2), h};
        LocalToGlobal(&p);
        SetPort(saved);
        return ScreenPixels()[p.v * ScreenWidth() + p.h] == 0xFF0000u;
    }
};

TEST_F(Progress, TheBarFillsWithTheCountAndCancelIsAnswered) {
    OpenTaskProgress(38, nullptr, 100, true);
    ASSERT_NE(taskProgress, nullptr);
    const int16_t left = taskProgressBox.left, width = taskProgressBox.right - taskProgressBox.left;
    EXPECT_EQ(taskProgressLeft, left);
    EXPECT_FALSE(RedAt(left + 1));
    EXPECT_FALSE(UpdateTaskProgress(0, nullptr, 50));
    EXPECT_EQ(taskProgressLeft, left + width / 2);
    EXPECT_TRUE(RedAt(left + 1));
    EXPECT_TRUE(RedAt(left + width / 2 - 1));
    EXPECT_FALSE(RedAt(left + width / 2 + 2));
    EXPECT_FALSE(UpdateTaskProgress(0, nullptr, 101)) << "past the maximum: nothing";
    EXPECT_EQ(taskProgressLeft, left + width / 2);
    EXPECT_FALSE(UpdateTaskProgress(0, nullptr, 100));
    EXPECT_EQ(taskProgressLeft, taskProgressBox.right);

    testsupport::ClickItem(reinterpret_cast<DialogPtr>(taskProgress), 2);
    EXPECT_TRUE(UpdateTaskProgress(0, nullptr, -1)) << "Cancel was clicked";
    CloseTaskProgress();
    EXPECT_EQ(taskProgress, nullptr);
    EXPECT_FALSE(UpdateTaskProgress(0, nullptr, -1)) << "no dialog";
}

TEST_F(Progress, AMaximumOfZeroFillsTheWholeBar) {
    const unsigned char text[] = "\x08Reading.";
    OpenTaskProgress(0, text, 0, false);
    ASSERT_NE(taskProgress, nullptr);
    EXPECT_FALSE(UpdateTaskProgress(0, nullptr, 0));
    EXPECT_EQ(taskProgressLeft, taskProgressBox.right);
    EXPECT_TRUE(RedAt(taskProgressBox.right - 2));
    EXPECT_TRUE(RedAt(taskProgressBox.left + 2));
    EXPECT_FALSE(UpdateTaskProgress(0, nullptr, 5)) << "any positive count is ignored";
    // Without Cancel, a click is never an answer.
    testsupport::ClickItem(reinterpret_cast<DialogPtr>(taskProgress), 2);
    EXPECT_FALSE(UpdateTaskProgress(0, nullptr, -1));
}

}  // namespace
