// The run setup's editing: the texts it shows, switching between a number of steps and a
// step size, the checks made on confirming and what a confirmed setup writes.
#include <gtest/gtest.h>

#include "blockcall/GlobalsRecord.h"
#include "model/files/ModelFileRecords.h"
#include "model/run/RunSetupEdit.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace {

// Numbers are fitted to their fields in the current port's font.
class RunSetupEdit : public testing::Test {
protected:
    // QuickDraw must be started before the offscreen world is made, and the world must be the
    // current port before any texts are shown, since the fitting measures with that port.
    void SetUp() override {
        InitGraf(&qd.thePort);
        const Rect bounds{0, 0, 20, 200};
        ASSERT_EQ(NewGWorld(&world_, 32, &bounds, nullptr, nullptr, 0), noErr);
        SetGWorld(world_, nullptr);
    }
    void TearDown() override { DisposeGWorld(world_); }
    GWorldPtr world_ = nullptr;
};

// A document, its editor and the field texts, already shown as when the setup is opened. A test
// then changes the texts as a user would and confirms. The leading :: is needed because the plain
// name means the fixture in this namespace.
struct Opened {
    ModelDocRecord doc;
    ::RunSetupEdit edit;
    RunSetupTexts texts;
    Opened() { edit.Show(doc, texts); }
    // The document is copied, so what a confirm writes is found in doc and not in the record
    // passed in.
    explicit Opened(const ModelDocRecord& d) : doc(d) { edit.Show(doc, texts); }
    // Tests that do not care which field gets selected may leave the argument out; the editor is
    // still given a place to write it.
    int16_t Confirm(RunSetupField* select = nullptr) {
        RunSetupField ignored;
        return edit.Confirm(texts, doc, select != nullptr ? select : &ignored);
    }
};

// The steps field has two meanings: a step size when enterDeltaTime is set, a number of steps when
// it is 0. Tests that need a number of steps therefore clear that flag first.
TEST_F(RunSetupEdit, ANewModelShowsItsDefaults) {
    Opened o;
    EXPECT_EQ(o.texts.startTime, "0");
    EXPECT_EQ(o.texts.endTime, "10");
    EXPECT_EQ(o.texts.steps, "1") << "a new model enters the step size";
    EXPECT_EQ(o.texts.seed, "") << "seed 0 shows an empty field";
    EXPECT_EQ(o.texts.runs, "1");
    EXPECT_EQ(o.texts.hoursInADay, "24");
    EXPECT_EQ(o.texts.daysInAYear, "360");
    EXPECT_TRUE(o.texts.modernRandom);
    EXPECT_FALSE(o.texts.antithetic);
}

TEST_F(RunSetupEdit, StoredOrderOneIsShownAndSavedAsFlow) {
    ModelDocRecord d;
    d.simOrder = 1;
    Opened o(d);
    EXPECT_EQ(o.edit.simOrder, kOrderFlow);
    EXPECT_EQ(o.Confirm(), 0);
    EXPECT_EQ(o.doc.simOrder, kOrderFlow);
    EXPECT_EQ(globals.SIMDELAY, kOrderFlow);
}

// A count includes the step at the start time, so n steps span n - 1 intervals: 11 steps from 0 to
// 10 give 10 / (11 - 1) = 1. A refused switch leaves the editor in the mode it was in.
TEST_F(RunSetupEdit, SwitchingBetweenStepsAndStepSizeRoundTrips) {
    ModelDocRecord d;
    d.enterDeltaTime = 0;
    Opened o(d);
    EXPECT_EQ(o.texts.steps, "11");
    EXPECT_EQ(o.edit.SwitchToStepSize(o.texts), 0);
    EXPECT_EQ(o.texts.steps, "1");
    EXPECT_EQ(o.edit.enterDeltaTime, 1);
    EXPECT_EQ(o.edit.SwitchToSteps(o.texts), 0);
    EXPECT_EQ(o.texts.steps, "11") << "10 / 1 + 1.5 truncated";
    EXPECT_EQ(o.edit.enterDeltaTime, 0);
    // Fewer than one step refuses the switch.
    o.texts.steps = "0";
    EXPECT_EQ(o.edit.SwitchToStepSize(o.texts), kRunSetupTooFewSteps);
    EXPECT_EQ(o.edit.enterDeltaTime, 0);
    // One step is the whole interval.
    o.texts.steps = "1";
    // The usual division would be by 1 - 1 = 0 here, so a single step is a case of its own.
    EXPECT_EQ(o.edit.SwitchToStepSize(o.texts), 0);
    EXPECT_EQ(o.edit.deltaTime, 10.0);
}

// The count is the interval divided by the size, plus 1.5, truncated and at least 2. The step
// stored is the interval divided by count - 1, so the last step lands on the end time. Size 3
// gives 4 steps of 10 / 3; size 50 gives 10 / 50 + 1.5 = 1.7, truncated to 1 and raised to 2.
TEST_F(RunSetupEdit, AStepSizeIsEvenedOutOverTheInterval) {
    struct Case {
        const char* size;
        int32_t steps;
        double delta;
    } cases[] = {
        {"3", 4, 10.0 / 3.0},     // 10/3 + 1.5 = 4.83
        {"1", 11, 1.0},
        {"50", 2, 10.0},          // larger than the interval: two steps
        {"10", 2, 10.0},
    };
    for (const Case& c : cases) {
        Opened o;
        o.texts.steps = c.size;
        ASSERT_EQ(o.Confirm(), 0) << c.size;
        EXPECT_EQ(o.doc.numSteps, c.steps) << c.size;
        EXPECT_DOUBLE_EQ(o.doc.timeStep, c.delta) << c.size;
        EXPECT_EQ(globals.NUMSTEPS, c.steps);
    }
}

// The same text "0" is too few steps or a bad step size, depending on enterDelta. The row with
// 1e10 and 1e-9 would need about 1e19 steps, far over the limit, and is reported against the size
// because that is what was typed. Runs stop at 32767.
TEST_F(RunSetupEdit, ConfirmRefusesBadValuesAndSelectsTheField) {
    struct Case {
        const char *start, *end, *steps, *runs;
        uint8_t enterDelta;
        int16_t error;
        RunSetupField select;
    } cases[] = {
        {"", "10", "11", "1", 0, kRunSetupBadTimes, RunSetupField::none},
        {"0", "", "11", "1", 0, kRunSetupBadTimes, RunSetupField::none},
        {"5", "5", "11", "1", 0, kRunSetupEndNotAfterStart, RunSetupField::endTime},
        {"0", "10", "0", "1", 0, kRunSetupTooFewSteps, RunSetupField::steps},
        {"0", "10", "2000000001", "1", 0, kRunSetupTooManySteps, RunSetupField::steps},
        {"0", "10", "0", "1", 1, kRunSetupBadStepSize, RunSetupField::none},
        {"0", "10", "-1", "1", 1, kRunSetupBadStepSize, RunSetupField::none},
        {"0", "1e10", "1e-9", "1", 1, kRunSetupStepSizeTooSmall, RunSetupField::steps},
        {"0", "10", "11", "0", 0, kRunSetupBadRuns, RunSetupField::runs},
        {"0", "10", "11", "32768", 0, kRunSetupBadRuns, RunSetupField::runs},
    };
    for (const Case& c : cases) {
        ModelDocRecord d;
        d.enterDeltaTime = c.enterDelta;
        Opened o(d);
        o.texts.startTime = c.start;
        o.texts.endTime = c.end;
        o.texts.steps = c.steps;
        o.texts.runs = c.runs;
        // It starts as none, so a row that expects none also passes when Confirm leaves the
        // selection alone.
        RunSetupField select = RunSetupField::none;
        EXPECT_EQ(o.Confirm(&select), c.error) << c.start << " " << c.end << " " << c.steps << " " << c.runs;
        EXPECT_EQ(select, c.select) << c.steps;
        EXPECT_EQ(o.doc.endTime, 10.0) << "a refused setup writes nothing";
    }
}

// The runs, the number of steps and the seed are whole numbers as typed, blanks around them
// aside: any other text is refused with the field selected, never read as some other number
// ("2 " read digit by digit would be 4 runs, "abc" 5451).
TEST_F(RunSetupEdit, TheWholeNumberFieldsTakeOnlyWholeNumbers) {
    // The stored values matter only in rows without an error. A seed too large for 32 bits is not
    // refused but held at 2147483647. Text that is no whole number in the steps field gives the
    // same error as too few steps.
    struct Case {
        const char *runs, *steps, *seed;
        int16_t error;
        RunSetupField select;
        int32_t runsStored, stepsStored, seedStored;
    } cases[] = {
            {"2 ", "11", "", 0, RunSetupField::none, 2, 11, 0},
            {" 3", " 21 ", "-7 ", 0, RunSetupField::none, 3, 21, -7},
            {"+4", "11", "99999999999", 0, RunSetupField::none, 4, 11, 2147483647},
            {"abc", "11", "", kRunSetupBadRuns, RunSetupField::runs, 0, 0, 0},
            {"2x", "11", "", kRunSetupBadRuns, RunSetupField::runs, 0, 0, 0},
            {"-", "11", "", kRunSetupBadRuns, RunSetupField::runs, 0, 0, 0},
            {"2", "1e3", "", kRunSetupTooFewSteps, RunSetupField::steps, 0, 0, 0},
            {"2", "11.5", "", kRunSetupTooFewSteps, RunSetupField::steps, 0, 0, 0},
            {"2", "11", "12a", kRunSetupBadSeed, RunSetupField::seed, 0, 0, 0},
            {"2", "11", "1 2", kRunSetupBadSeed, RunSetupField::seed, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "runs \"" << c.runs << "\" steps \"" << c.steps << "\" seed \"" << c.seed << "\"");
        ModelDocRecord d;
        d.enterDeltaTime = 0;
        // No row types 9 for the runs, so finding 9 after a refusal proves that the old value was
        // not overwritten.
        d.numRuns = 9;
        Opened o(d);
        o.texts.runs = c.runs;
        o.texts.steps = c.steps;
        o.texts.seed = c.seed;
        RunSetupField select = RunSetupField::none;
        EXPECT_EQ(o.Confirm(&select), c.error);
        EXPECT_EQ(select, c.select);
        if (c.error != 0) {
            EXPECT_EQ(o.doc.numRuns, 9) << "a refused setup writes nothing";
            continue;
        }
        EXPECT_EQ(o.doc.numRuns, c.runsStored);
        EXPECT_EQ(o.doc.numSteps, c.stepsStored);
        EXPECT_EQ(o.doc.randomSeed, c.seedStored);
    }
}

// The times and the step size are one real number as typed (a comma counts as a point):
// text the program's reader would take in part ("0.5.1" as 0.5) is refused with its field
// selected.
TEST_F(RunSetupEdit, TheRealFieldsTakeOnlyWholeRealNumbers) {
    // In the accepted rows the size divides the interval evenly, so evening out gives it back
    // exactly: 2.5 / 0.5 + 1.5 = 6.5 makes 6 steps, and 2.5 / 5 is 0.5 again. The refused rows
    // select the field at fault, whereas an empty time or a step size of 0 selects none.
    struct Case {
        const char *start, *end, *step;
        int16_t error;
        RunSetupField select;
        double endStored, stepStored;
    } cases[] = {
            {"0", " 20 ", "2", 0, RunSetupField::none, 20.0, 2.0},
            {"0", "2,5", "0,5", 0, RunSetupField::none, 2.5, 0.5},
            {"-1e1", "1E3", "+10", 0, RunSetupField::none, 1000.0, 10.0},
            {"0", "1.0.0000001", "1", kRunSetupBadTimes, RunSetupField::endTime, 0, 0},
            {"0.5.1", "10", "1", kRunSetupBadTimes, RunSetupField::startTime, 0, 0},
            {"0", "10x", "1", kRunSetupBadTimes, RunSetupField::endTime, 0, 0},
            {"0", "10", "0.5.1", kRunSetupBadStepSize, RunSetupField::steps, 0, 0},
            {"0", "10", "1e", kRunSetupBadStepSize, RunSetupField::steps, 0, 0},
            {"0", "10", ".", kRunSetupBadStepSize, RunSetupField::steps, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start \"" << c.start << "\" end \"" << c.end << "\" step \"" << c.step << "\"");
        Opened o;
        o.texts.startTime = c.start;
        o.texts.endTime = c.end;
        o.texts.steps = c.step;
        RunSetupField select = RunSetupField::none;
        EXPECT_EQ(o.Confirm(&select), c.error);
        EXPECT_EQ(select, c.select);
        if (c.error != 0) {
            EXPECT_EQ(o.doc.endTime, 10.0) << "a refused setup writes nothing";
            continue;
        }
        EXPECT_EQ(o.doc.endTime, c.endStored);
        EXPECT_EQ(o.doc.timeStep, c.stepStored);
    }
    // Switching to a number of steps does not read a step size out of such text either.
    Opened o;
    o.texts.steps = "0.5.1";
    // The switch itself is not refused: it returns 0 and leaves the field empty for the user to
    // fill in.
    EXPECT_EQ(o.edit.SwitchToSteps(o.texts), 0);
    EXPECT_EQ(o.texts.steps, "") << "no count for a step size that is no number";
}

// The fields show reals rounded to their width; confirming again without a change keeps
// the values confirmed before instead of reading back the rounded text.
TEST_F(RunSetupEdit, ConfirmingAgainUnchangedKeepsTheStepAndTheTimes) {
    // The first confirm gives a step with more digits than its field can show, and the document is
    // then given such an end time too. Reading either back from its text would shift the values a
    // little with each confirm, which is why they are compared exactly.
    Opened o;
    o.texts.endTime = "15";
    o.texts.steps = "1.234567e-7";
    ASSERT_EQ(o.Confirm(), 0);
    // 15 / 1.234567e-7 + 1.5, truncated: 121,500,090.4 + ...
    const int32_t steps = static_cast<int32_t>(15.0 / 1.234567e-7 + 1.5);
    EXPECT_EQ(o.doc.numSteps, steps);
    const double step = o.doc.timeStep;
    EXPECT_DOUBLE_EQ(step, 15.0 / (steps - 1));
    o.doc.endTime = 1.0 / 3.0;   // a time the field cannot show in full
    o.doc.startTime = 0.0;
    o.edit.Show(o.doc, o.texts);
    ASSERT_NE(o.texts.endTime, "0.333333333333333") << "the field rounds";
    ASSERT_EQ(o.Confirm(), 0);
    EXPECT_EQ(o.doc.endTime, 1.0 / 3.0);
    // Count and step are taken again after this confirm, because the end time has changed since
    // the first one. The next pass changes nothing and must give the same two values.
    const int32_t shorter = o.doc.numSteps;
    const double shorterStep = o.doc.timeStep;
    o.edit.Show(o.doc, o.texts);
    ASSERT_EQ(o.Confirm(), 0);
    EXPECT_EQ(o.doc.numSteps, shorter);
    EXPECT_EQ(o.doc.timeStep, shorterStep);
    EXPECT_EQ(o.doc.endTime, 1.0 / 3.0);
}

// The refused confirm puts the limit into the field itself, so confirming again without typing
// anything goes through with 2000000000 steps.
TEST_F(RunSetupEdit, TooManyStepsAreCutToTheLimitAndASecondConfirmSucceeds) {
    ModelDocRecord d;
    d.enterDeltaTime = 0;
    Opened o(d);
    o.texts.steps = "2000000001";
    EXPECT_EQ(o.Confirm(), kRunSetupTooManySteps);
    EXPECT_EQ(o.texts.steps, "2000000000");
    EXPECT_EQ(o.Confirm(), 0);
    EXPECT_EQ(o.doc.numSteps, kMaxRunSteps);
    // The most runs there can be is accepted.
    o.texts.runs = "32767";
    EXPECT_EQ(o.Confirm(), 0);
    EXPECT_EQ(o.doc.numRuns, 32767);
}

// The choice between steps and step size is the exception to the rule that a refused setup writes
// nothing: a new document starts with the step size, and the 0 arrives although the runs are
// refused.
TEST_F(RunSetupEdit, TheStepChoiceReachesTheDocumentEvenWhenAConfirmFails) {
    Opened o;
    o.edit.SwitchToSteps(o.texts);
    o.texts.runs = "0";
    EXPECT_EQ(o.Confirm(), kRunSetupBadRuns);
    EXPECT_EQ(o.doc.enterDeltaTime, 0);
}

// The step size is still the default 1, so 40 / 1 + 1.5 truncates to 41 steps. The globals receive
// the same values as the document, so both are checked.
TEST_F(RunSetupEdit, ConfirmWritesTheDocumentAndTheGlobals) {
    Opened o;
    o.texts.startTime = "2";
    o.texts.endTime = "42";
    o.texts.seed = "1234";
    o.texts.runs = "3";
    o.texts.comments = "tank model";
    o.texts.hoursInADay = "8.9";
    o.texts.timeUnits = 5;
    o.texts.antithetic = true;
    o.edit.ChooseStepMode(kStepManual);
    EXPECT_EQ(o.Confirm(), 0);
    EXPECT_EQ(o.doc.startTime, 2.0);
    EXPECT_EQ(o.doc.endTime, 42.0);
    EXPECT_EQ(o.doc.numSteps, 41);
    EXPECT_EQ(o.doc.randomSeed, 1234);
    EXPECT_EQ(o.doc.numRuns, 3);
    EXPECT_EQ(o.doc.hoursPerDay, 8.0) << "calendar constants are whole numbers";
    EXPECT_EQ(o.doc.timeUnits, 5);
    EXPECT_EQ(o.doc.antithetic, 1);
    EXPECT_EQ(o.doc.timeStepChoice, kStepManual);
    // The comments are a Pascal string: the first byte is the length and the text follows without
    // a closing zero.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(o.doc.comments + 1), o.doc.comments[0]), "tank model");
    EXPECT_EQ(globals.STARTTIME, 2.0);
    EXPECT_EQ(globals.ENDTIME, 42.0);
    EXPECT_EQ(globals.NUMSIMS, 3);
    EXPECT_EQ(globals.RANDOMSEED, 1234);
    EXPECT_EQ(globals.SIMMODE, kStepManual);
    EXPECT_EQ(globals.ANTITHETICRANDOMVARIATES, 1);
    // An empty seed field stores 0.
    o.texts.seed.clear();
    EXPECT_EQ(o.Confirm(), 0);
    EXPECT_EQ(o.doc.randomSeed, 0);
}

// The warning is only a return value, given when the order being left is the custom one. The
// choice is already made by then, so the next change, from flow to left to right, returns 0.
TEST_F(RunSetupEdit, LeavingTheCustomOrderWarnsButTakesTheChoice) {
    ModelDocRecord d;
    d.simOrder = kOrderCustom;
    Opened o(d);
    EXPECT_EQ(o.edit.ChooseOrder(kOrderFlow), kRunSetupLeavingCustomOrder);
    EXPECT_EQ(o.edit.simOrder, kOrderFlow);
    EXPECT_TRUE(o.edit.orderChanged);
    EXPECT_EQ(o.edit.ChooseOrder(kOrderLeftToRight), 0);
    // Cleared by hand, so that the flag seen below can only come from the call that chooses the
    // same order again.
    o.edit.orderChanged = false;
    EXPECT_EQ(o.edit.ChooseOrder(kOrderLeftToRight), 0);
    EXPECT_TRUE(o.edit.orderChanged) << "also when the order does not change";
}

}  // namespace
