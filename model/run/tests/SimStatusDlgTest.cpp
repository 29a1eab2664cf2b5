// model/run/tests/SimStatusDlgTest.cpp
// The small status window on the headless desktop: its two placements, its text and the
// Close command it takes away.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/AppHooks.h"
#include "model/run/CSimStatusDlg.h"
#include "model/run/RunWindowApplication.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/ProgramResources.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace {

class SimStatus : public testsupport::ProgramResourcesTest {
protected:
    void SetUp() override {
        ProgramResourcesTest::SetUp();
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::no);
        gInBackground = false;
    }
    void TearDown() override {
        // A test may have installed its own application object; the default is put back while the
        // desktop still stands.
        ResetRunWindowApplication();
        testsupport::StopHeadlessDesktop();
        ProgramResourcesTest::TearDown();
    }
    // The window's bottom-left corner on the screen.
    static Point Corner(DialogPtr d) {
        GrafPtr saved;
        GetPort(&saved);
        // LocalToGlobal converts by the current port, so the dialog has to be the port for the
        // conversion, and the caller's port is restored afterwards.
        SetPort(d);
        // Point holds the vertical coordinate first, hence bottom before left.
        Point p = {d->portRect.bottom, d->portRect.left};
        LocalToGlobal(&p);
        SetPort(saved);
        return p;
    }
};

TEST_F(SimStatus, PlacementsTextAndMenus) {
    const Rect desktop = (**GetGrayRgn()).rgnBBox;
    struct Case {
        int16_t placement;
        int16_t left, bottom;
    };
    // Placement 0 centres a window 300 wide: on a desktop from 0 to 1024 its left edge is (1024 -
    // 300) / 2 = 362. Placement 1 has a fixed left edge of 8 and sits nearer the bottom.
    const Case cases[] = {
        {0, static_cast<int16_t>((desktop.left + desktop.right - 300) / 2), static_cast<int16_t>(desktop.bottom - 200)},
        {1, 8, static_cast<int16_t>(desktop.bottom - 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "placement " << c.placement);
        auto* status = new CSimStatusDlg;
        status->ISimStatusDlg(c.placement);
        const Point corner = Corner(status->dialog);
        EXPECT_EQ(corner.h, c.left);
        EXPECT_EQ(corner.v, c.bottom);
        EXPECT_EQ(FrontWindow(), status->dialog);
        status->Dispose();
    }

    // A local class cannot use the automatic variables of its enclosing function, so the list has
    // to be static.
    static std::vector<int32_t> disabled;
    class MenuBar : public RunWindowApplication {
    public:
        void DisableCmd(int32_t command) override { disabled.push_back(command); }
    };
    // The object stays installed until TearDown, which runs after the test body has ended, so it
    // must outlive the body.
    static MenuBar menuBar;
    SetRunWindowApplication(menuBar);
    auto* status = new CSimStatusDlg;
    status->ISimStatusDlg(0);
    status->SetText(93);
    DialogItemType type;
    Handle h;
    Rect box;
    GetDialogItem(status->dialog, 1, &type, &h, &box);
    Str255 text;
    GetDialogItemText(h, text);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "Updating the library file");
    status->UpdateMenus();
    // Comparing the whole list also proves that no other command was disabled.
    EXPECT_EQ(disabled, (std::vector<int32_t>{kCmdClose}));
    status->Dispose();
}

}  // namespace
