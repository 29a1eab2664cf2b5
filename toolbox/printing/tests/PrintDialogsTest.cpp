// The page setup and job dialogs on the headless desktop, answered with scripted clicks
// and keys: the paper and orientation, the page range, the file chosen with the
// save-file dialog, and the question asked before a file that exists is written over.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "testsupport/HeadlessDesktop.h"
#include "testsupport/ProgramResources.h"
#include "testsupport/TempPath.h"
#include "toolbox/events/Events.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/printing/PrintDialogs.h"
#include "toolbox/printing/Printing.h"

namespace {

class PrintDialogs : public testsupport::ProgramResourcesTest {
protected:
    void SetUp() override {
        ProgramResourcesTest::SetUp();
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::no);
        PrClearScriptedAnswers();
        record_ = reinterpret_cast<THPrint>(NewHandleClear(kPrintRecordSize));
        PrOpen();
        PrintDefault(record_);
        // The job's file starts as one in the scratch folder.
        PrScriptJobAnswer(PrJobAnswer{true, temp_.Path("first.pdf"), 1, 9999, 1});
        PrJobDialog(record_);
    }
    void TearDown() override {
        PrClose();
        DisposeHandle(reinterpret_cast<Handle>(record_));
        testsupport::StopHeadlessDesktop();
        ProgramResourcesTest::TearDown();
    }
    // A click at a point of a dialog centred on the 640 x 480 screen.
    void Click(int16_t width, int16_t height, int16_t h, int16_t v) {
        const int16_t left = static_cast<int16_t>((640 - width) / 2);
        const int16_t top = static_cast<int16_t>(std::max(46, (480 - height) / 3));
        host::Headless().PostMouseMove(static_cast<int16_t>(left + h), static_cast<int16_t>(top + v));
        host::Headless().PostClick(static_cast<int16_t>(left + h), static_cast<int16_t>(top + v));
        events::AdvanceFakeClock(100);       // no two clicks make a double-click
    }
    void Type(const std::string& text) {
        for (char ch : text) host::Headless().PostKey(0, static_cast<uint8_t>(ch));
    }
    void Return() { host::Headless().PostKey(kVKReturn, 0x0D); }
    void Tab() { host::Headless().PostKey(0x30, 0x09); }

    const testsupport::TempFolder temp_{"printdialogs"};
    THPrint record_ = nullptr;
};

TEST_F(PrintDialogs, PageSetupTakesThePaperAndOrientationClicked) {
    Click(300, 150, 198, 41);       // A4
    Click(300, 150, 198, 91);       // Landscape
    Return();
    ASSERT_TRUE(PrStlDialog(record_));
    EXPECT_EQ((**record_).rPaper.right - (**record_).rPaper.left, 842);
    EXPECT_EQ((**record_).rPaper.bottom - (**record_).rPaper.top, 595);

    host::Headless().PostKey(kVKEscape, 0x1B);   // Cancel changes nothing
    EXPECT_FALSE(PrStlDialog(record_));
    EXPECT_EQ((**record_).rPaper.right - (**record_).rPaper.left, 842);
}

TEST_F(PrintDialogs, TheJobTakesItsRangeAndAFileChosenInTheSaveDialog) {
    Type("3");
    Tab();
    Type("5");
    Click(400, 262, 77, 208);       // Choose File...
    Type("report.pdf");
    Return();                       // the save-file dialog
    Return();                       // Print
    ASSERT_TRUE(PrJobDialog(record_));
    EXPECT_EQ((**record_).prJob.iFstPage, 3);
    EXPECT_EQ((**record_).prJob.iLstPage, 5);
    EXPECT_EQ(PrOutputPath(), temp_.Path("report.pdf"));
    EXPECT_TRUE(dialogs::AlertLog().empty());    // a new file: nothing to ask
}

TEST_F(PrintDialogs, AFileThatExistsIsWrittenOverOnlyWhenTheUserAgrees) {
    std::ofstream(temp_.Path("first.pdf")) << "kept";
    struct Case {
        const char* what;
        int16_t answer;
        bool prints;
    };
    const Case cases[] = {{"Cancel", 1, false}, {"Replace", 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs::ClearAlertLog();
        dialogs::QueueAlertAnswer(c.answer);
        Return();
        EXPECT_EQ(PrJobDialog(record_) != 0, c.prints);
        ASSERT_EQ(dialogs::AlertLog().size(), 1u);
        EXPECT_NE(testsupport::LastAlertText().find("first.pdf"), std::string::npos);
    }
}

TEST_F(PrintDialogs, WithoutItsResourcesTheDialogAnswersCancel) {
    CloseResFile(refNum_);
    refNum_ = -1;
    EXPECT_FALSE(PrJobDialog(record_));
    EXPECT_FALSE(PrStlDialog(record_));
}

}  // namespace
