// model/run/tests/SenseDialogTest.cpp
// The sensitivity setup dialog on the headless desktop: the record shown, the labels of
// the distribution parameters, scripted clicks and keys, and the record read back.
#include <gtest/gtest.h>

#include <string>

#include "host/display/HeadlessDisplay.h"
#include "model/run/CSenseDLOG.h"
#include "model/run/RunLoop.h"
#include "blockcall/GlobalsRecord.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/ProgramResources.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/sound/Sound.h"

namespace {

using testsupport::P;

// dlog_ is the fixture's to dispose: TearDown does it for whatever pointer is still set, so a test
// that disposes the dialog itself must set dlog_ back to nullptr.
class SenseDialog : public testsupport::ProgramResourcesTest {
protected:
    void SetUp() override {
        ProgramResourcesTest::SetUp();
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::no);
        InitGlobals();
        // The run count comes from the setup values, not from the sensitivity record; this 5 is
        // what the Runs item shows.
        setup_.numSims = 5;
    }
    void TearDown() override {
        if (dlog_ != nullptr) dlog_->Dispose();
        testsupport::StopHeadlessDesktop();
        ProgramResourcesTest::TearDown();
    }
    // The dialog gets the address of setup_, through which the edited run count comes back. An
    // earlier dialog is not disposed here, so a loop has to do that before it opens the next.
    void Open(const senseStuff& r) {
        dlog_ = new CSenseDLOG;
        dlog_->ISenseDLOG(r, &setup_);
    }
    std::string Text(int16_t item) {
        Str255 t;
        dlog_->GetItemText(item, t);
        // A Str255 holds its length in byte 0 and its characters from byte 1, with no closing zero
        // to rely on.
        return std::string(reinterpret_cast<char*>(t + 1), t[0]);
    }
    // Scripts a click in the middle of an item; the dialog takes it when it runs.
    void Click(int16_t item) { testsupport::ClickItem(dlog_->dialog, item); }
    void Key(uint8_t keyCode, uint8_t charCode) { host::Headless().PostKey(keyCode, charCode); }

    RunSetupValues setup_;
    CSenseDLOG* dlog_ = nullptr;
};

TEST_F(SenseDialog, ShowsTheRecordOfAParameter) {
    senseStuff r = DefaultSenseStuff(2.5);
    r.senseSeed = 17;
    // The name is a Pascal string written by hand: length 3 first, then the three characters
    // without a terminator.
    r.senseFileName[0] = 3;
    std::memcpy(r.senseFileName + 1, "a.t", 3);
    Open(r);
    EXPECT_EQ(Text(kSenseItemRuns), "5");
    EXPECT_EQ(Text(kSenseItemStart), "2.5");
    EXPECT_EQ(Text(kSenseItemStep), "1");
    EXPECT_EQ(Text(kSenseItemParam1), "0");
    EXPECT_EQ(Text(kSenseItemParam2), "1");
    EXPECT_EQ(Text(kSenseItemColumn), "1");
    EXPECT_EQ(Text(kSenseItemSeed), "17");
    EXPECT_EQ(Text(kSenseItemFileName), "a.t");
    EXPECT_TRUE(dlog_->ItemOn(kSenseItemActive));
    EXPECT_TRUE(dlog_->ItemOn(kSenseItemStepOn));
    EXPECT_FALSE(dlog_->ItemOn(kSenseItemRandomOn));
    EXPECT_TRUE(dlog_->ItemOn(kSenseItemExponential));
    EXPECT_FALSE(dlog_->ItemActive(kSenseItemExponential));   // only live for random values
    EXPECT_FALSE(dlog_->ItemActive(kSenseItemNormal));
}

TEST_F(SenseDialog, ParameterLabelsFollowTheDistribution) {
    struct Case {
        const char* what;
        // A pointer to member lets each row name the one flag it sets; nullptr stands for a record
        // with no distribution chosen.
        int32_t senseStuff::*flag;
        const char *label1, *label2;
    };
    const Case cases[] = {
        {"exponential", &senseStuff::exponentialDist, "Mean:", "(unused)"},
        {"normal", &senseStuff::normalDist, "Mean:", "Std. deviation:"},
        {"integer uniform", &senseStuff::uniformIntDist, "Minimum:", "Maximum:"},
        {"real uniform", &senseStuff::uniformRealDist, "Minimum:", "Maximum:"},
        {"lognormal", &senseStuff::logNormalDist, "Mean:", "Std. deviation:"},
        {"none", nullptr, "Mean:", "Std. deviation:"},   // as the dialog resource has them
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        senseStuff r = DefaultSenseStuff(0);
        // The default record has the exponential flag on. Unless it is cleared first, the other
        // rows would start with two distributions set, and the "none" row with one.
        r.exponentialDist = 0;
        r.randomOn = 1;
        if (c.flag != nullptr) r.*c.flag = 1;
        Open(r);
        EXPECT_EQ(Text(kSenseItemLabel1), c.label1);
        EXPECT_EQ(Text(kSenseItemLabel2), c.label2);
        EXPECT_TRUE(dlog_->ItemActive(kSenseItemNormal));
        int on = 0;
        // The sum counts the buttons that are on. It relies on the distribution items being
        // numbered without a gap from kSenseItemUniformInt to kSenseItemNormal.
        for (int16_t item = kSenseItemUniformInt; item <= kSenseItemNormal; ++item) on += dlog_->ItemOn(item);
        EXPECT_EQ(on, c.flag != nullptr ? 1 : 0);
        dlog_->Dispose();
        dlog_ = nullptr;
    }
}

TEST_F(SenseDialog, ClicksChooseRandomValuesAndTheirDistribution) {
    Open(DefaultSenseStuff(1));
    // The clicks only queue up here; the single DoModalDialog call below takes them in this order,
    // and OK ends it.
    Click(kSenseItemRandomOn);
    Click(kSenseItemUniformReal);
    // The second distribution click has to switch off the first, so uniformRealDist reads 0 at the
    // end and uniformIntDist 1.
    Click(kSenseItemUniformInt);
    // The default record is active, so one click turns the item off and senseActive comes back as
    // 0.
    Click(kSenseItemActive);
    Click(kSenseItemOK);
    EXPECT_EQ(dlog_->DoModalDialog(kSenseOK), kSenseOK);
    EXPECT_EQ(Text(kSenseItemLabel1), "Minimum:");
    EXPECT_EQ(Text(kSenseItemLabel2), "Maximum:");
    EXPECT_TRUE(dlog_->ItemActive(kSenseItemLogNormal));
    senseStuff r;
    dlog_->GetSenseRecord(&r);
    EXPECT_EQ(r.randomOn, 1);
    EXPECT_EQ(r.stepOn, 0);
    EXPECT_EQ(r.fileOn, 0);
    EXPECT_EQ(r.uniformIntDist, 1);
    EXPECT_EQ(r.uniformRealDist, 0);
    EXPECT_EQ(r.exponentialDist, 0);
    EXPECT_EQ(r.senseActive, 0);
}

TEST_F(SenseDialog, FileModeWantsAFileNameBeforeOK) {
    Open(DefaultSenseStuff(1));
    Click(kSenseItemFileOn);
    Click(kSenseItemOK);      // refused: two beeps
    Click(kSenseItemRemove);
    // The beep count is a running total, so the test compares differences. Reading it after the
    // clicks are queued is early enough, because they are handled only inside DoModalDialog.
    const int32_t beeps = SysBeepCount();
    // The refused OK leaves the dialog running, so it is the Remove click behind it that ends the
    // call.
    EXPECT_EQ(dlog_->DoModalDialog(kSenseOK), kSenseRemove);
    EXPECT_EQ(SysBeepCount() - beeps, 2);

    Click(kSenseItemOK);
    Key(0x24, 13);            // Return closes at once, without the check
    EXPECT_EQ(dlog_->DoModalDialog(kSenseOK), kSenseOK);
    // The second refused OK brings the total from 2 to 4; the Return key adds no beep.
    EXPECT_EQ(SysBeepCount() - beeps, 4);
    Click(kSenseItemCancel);
    EXPECT_EQ(dlog_->DoModalDialog(kSenseOK), kSenseCancel);
}

TEST_F(SenseDialog, NumbersAreReadBackWithinTheirLimits) {
    struct Case {
        const char *column, *seed, *start;
        int32_t storedColumn, storedSeed;
        double storedStart;
    };
    // Columns are held to 1 through 2147483647, so "0" and "-4" both give 1 and "99999999999"
    // gives the top value. Seeds below 0, and text that is no number, give 0. The start value is a
    // real without such limits: "-2" stays and "1e3" reads as 1000.
    const Case cases[] = {
        {"3", "77", "1.5", 3, 77, 1.5},
        {"0", "-5", "-2", 1, 0, -2},
        {"-4", "x", "1e3", 1, 0, 1000},
        {"99999999999", "0", "0", 2147483647, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "column " << c.column << " seed " << c.seed);
        Open(DefaultSenseStuff(0));
        dlog_->SetItemText(kSenseItemColumn, P(c.column));
        dlog_->SetItemText(kSenseItemSeed, P(c.seed));
        dlog_->SetItemText(kSenseItemStart, P(c.start));
        dlog_->SetItemText(kSenseItemRuns, P("12"));
        senseStuff r;
        // Reading the record back also stores the run count, both in setup_ and in the global
        // NUMSIMS.
        dlog_->GetSenseRecord(&r);
        EXPECT_EQ(r.fileColumn, c.storedColumn);
        EXPECT_EQ(r.senseSeed, c.storedSeed);
        EXPECT_EQ(r.startValue, c.storedStart);
        EXPECT_EQ(setup_.numSims, 12);
        EXPECT_EQ(globals.NUMSIMS, 12);
        dlog_->Dispose();
        dlog_ = nullptr;
    }
}

}  // namespace
