// model/libraries/tests/UpdateStatusTest.cpp
// Writing a library back shows the small status window for as long as the write lasts,
// with the near-limit warning coming up while it shows.
#include <gtest/gtest.h>

#include <string>

#include "framework/core/AppHooks.h"
#include "model/libraries/tests/LibraryTestSupport.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/ProgramResources.h"
#include "toolbox/dialogs/AlertPresenter.h"

namespace {

using namespace libtest;

// Notes which window is in front, and its first item's text, when an alert comes up.
class WitnessPresenter : public dialogs::AlertPresenter {
public:
    int16_t Present(const dialogs::AlertRequest& alert) override {
        alertID = alert.alertID;
        front = FrontWindow();
        if (front != nullptr) {
            DialogItemType type;
            Handle item;
            Rect box;
            GetDialogItem(front, 1, &type, &item, &box);
            Str255 text;
            GetDialogItemText(item, text);
            frontText = ToString(text);
            Point corner = {front->portRect.bottom, front->portRect.left};
            GrafPtr saved;
            GetPort(&saved);
            SetPort(front);
            LocalToGlobal(&corner);
            SetPort(saved);
            bottomLeft = corner;
        }
        return 1;
    }
    int16_t alertID = 0;
    WindowPtr front = nullptr;
    std::string frontText;
    Point bottomLeft = {0, 0};
};

class UpdateStatus : public LibraryFixture {
protected:
    void SetUp() override {
        LibraryFixture::SetUp();
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::no);
        gInBackground = false;
        program_ = OpenResFileAtPath(testsupport::ProgramResourcePath(), 1);
        ASSERT_GT(program_, 0);
        previous_ = dialogs::SetAlertPresenter(&witness_);
    }
    void TearDown() override {
        dialogs::SetAlertPresenter(previous_);
        CloseAll();
        if (program_ > 0) CloseResFile(program_);
        testsupport::StopHeadlessDesktop();
        LibraryFixture::TearDown();
    }
    int16_t program_ = 0;
    WitnessPresenter witness_;
    dialogs::AlertPresenter* previous_ = nullptr;
};

TEST_F(UpdateStatus, TheStatusWindowShowsWhileTheFileIsWritten) {
    MakeFile("Big.lik");
    CLibrary* lib = Open("Big.lik");
    ASSERT_NE(lib, nullptr);
    // Grown past 14,950,000 bytes: the write warns while the status window shows.
    UseResFile(lib->refNum);
    Handle big = NewHandleClear(14960000);
    ASSERT_NE(big, nullptr);
    AddResource(big, 'HELP', 2000, PStr("Bulk"));
    lib->UpdateLibraryFile(false);   // now the file has that length

    UseResFile(program_);
    EXPECT_TRUE(lib->UpdateLibraryFile(true));
    EXPECT_NE(witness_.front, nullptr);
    EXPECT_EQ(witness_.frontText, "Updating the library file");
    const Rect desktop = (**GetGrayRgn()).rgnBBox;
    EXPECT_EQ(witness_.bottomLeft.v, desktop.bottom - 200);
    EXPECT_EQ(witness_.bottomLeft.h, (desktop.left + desktop.right - 300) / 2);
    EXPECT_EQ(FrontWindow(), nullptr);   // gone with the write
}

}  // namespace
