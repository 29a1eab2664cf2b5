// model/blocks/tests/SensitivityTest.cpp
// Sensitivity records: their stored layout, and their values applied to a block before
// each run: stepped, drawn at random (reproducible from a seed, continuing the record's
// own stream), and read from a values file found in the model's or the program's folder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/core/CArray.h"
#include "model/blocks/BlockDialogView.h"
#include "model/blocks/SenseStuff.h"
#include "model/blocks/Sensitivity.h"
#include "model/blocks/tests/BlockTestSupport.h"
#include "model/libraries/CLibsHandler.h"
#include "model/worksheet/ModelDocuments.h"
#include "blockcall/random/RandomGenerator.h"
#include "shell/ErrorState.h"
#include "toolbox/files/Files.h"
#include "testsupport/TempPath.h"

namespace {

using namespace blocktest;

// Two number parameters, items 1 and 2, at the start of the dialog values.
class Sensitivity : public BlockFixture {
protected:
    // The type is added and read before a block of it is placed. The run number starts at 0, so a
    // test that calls checkSensitivity without Runs gets the values of run 0.
    void SetUp() override {
        BlockFixture::SetUp();
        BlockTypeDescription s;
        s.name = "Param";
        s.items = {{5, 1, "A"}, {5, 2, "B"}};
        AddType(s);
        Read();
        block_ = Place("Param");
        ResetBlockDialogView();
        ResetModelDocuments();
        globals.CURRENTSENSE = 0;
    }
    // The views and model documents that tests install are locals of the test bodies and are
    // already destroyed here, so both settings are reset before the block is disposed.
    void TearDown() override {
        ResetBlockDialogView();
        ResetModelDocuments();
        block_->Dispose();
        BlockFixture::TearDown();
    }
    // Items count from 1 and take 8 bytes each after the block's header, so item 1 lies at
    // HeaderSize() and item 2 at HeaderSize() + 8.
    double Value(CBlock* b, int item) {
        return At<double>(b->BlockContext(), b->HeaderSize() + 8 * (item - 1));
    }
    // Writes straight into the block's data, past checkSensitivity and the dialog view, so a view
    // that records changes is not told of it. The bytes are copied because the place need not be
    // aligned for a double.
    void SetValue(CBlock* b, int item, double v) {
        std::memcpy(b->BlockContext() + b->HeaderSize() + 8 * (item - 1), &v, 8);
    }
    // The defaults count: a record is active, stepped and has exponentialDist set unless a test
    // changes that. Tests of the other ways therefore switch stepOn off first.
    senseStuff Record(CBlock* b, int item) {
        senseStuff r = DefaultSenseStuff(0.0);
        r.senseItem = item;
        r.senseDataOffset = b->HeaderSize() + 8 * (item - 1);
        return r;
    }
    // The values parameter 1 of `b` receives in runs 0 .. runs - 1.
    std::vector<double> Runs(CBlock* b, int runs, bool otherDraws) {
        std::vector<double> values;
        for (int32_t run = 0; run < runs; ++run) {
            // checkSensitivity takes the run number from this global, so it is set before the
            // call. The block's data is not cleared between runs: a record that writes nothing
            // leaves the earlier value to be read again.
            globals.CURRENTSENSE = run;
            b->checkSensitivity();
            values.push_back(Value(b, 1));
            // One draw after run 0, two after run 1 and so on, 21 over six runs, so the generator
            // these draws share stands elsewhere when the next run begins.
            if (otherDraws)
                for (int i = 0; i <= run; ++i) runtime::randomReal();   // the run's own draws
        }
        return values;
    }
    // A scratch folder with the values file in a subfolder; answers the folder's place.
    void MakeFolder(const std::string& sub, const std::string& name, const std::string& contents) {
        std::filesystem::create_directories(folder_ + "/" + sub);
        // Binary mode keeps the returns and line feeds of `contents` as given. The stream is a
        // temporary, so the file is closed and complete before its path is looked up below.
        std::ofstream(folder_ + "/" + sub + "/" + name, std::ios::binary) << contents;
        FSSpec fsSpec;
        PathToFSSpec(folder_ + "/" + sub + "/" + name, &fsSpec);
        // The volume comes from the file's own spec, but the directory is that of folder_, one
        // level above the file. A search that starts from this pair has to go down into `sub` to
        // find it.
        vRefNum_ = fsSpec.vRefNum;
        DirIDForPath(folder_, &dirID_);
    }
    senseStuff FileRecord(const char* name, int32_t column) {
        senseStuff r = Record(block_, 1);
        r.stepOn = 0;
        r.fileOn = 1;
        r.fileColumn = column;
        // The name is stored as a length byte followed by its characters without an ending zero:
        // "prog.txt" gives 8 in byte 0 and the text in bytes 1 to 8.
        r.senseFileName[0] = static_cast<unsigned char>(std::strlen(name));
        std::memcpy(r.senseFileName + 1, name, r.senseFileName[0]);
        return r;
    }

    CBlock* block_ = nullptr;
    // Declared before folder_, which is initialised from it; members are initialised in the order
    // of their declaration.
    const testsupport::TempFolder temp_{"sense"};
    const std::string folder_ = temp_.Path();
    // Static, so these two keep their values from one test to the next. A test that hands them to
    // SavedModel calls MakeFolder first.
    static inline int16_t vRefNum_ = 0;
    static inline int32_t dirID_ = 0;
};

TEST_F(Sensitivity, RecordFieldsLieAtTheirStoredOffsets) {
    uint8_t bytes[kSenseStuffSize];
    // The factor 7 is odd, so the pattern repeats only after 256 bytes and neighbouring bytes
    // differ. A field that is dropped, shortened or written to a place other than the one it was
    // read from shows in the comparison.
    for (int i = 0; i < kSenseStuffSize; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    senseStuff r;
    ReadSenseStuff(bytes, &r);
    uint8_t again[kSenseStuffSize];
    WriteSenseStuff(r, again);
    EXPECT_EQ(std::memcmp(bytes, again, kSenseStuffSize), 0);   // every byte carried

    // The round trip above would not notice an offset that is wrong in the same way for reading
    // and writing, so some fields are also checked at fixed places in the bytes.
    senseStuff s;
    s.fileColumn = 3;
    s.senseSeedState = -5;
    s.stepValue = 2.5;
    s.distParam2 = -1.0;
    s.senseFileName[0] = 2;
    s.senseFileName[1] = 'a';
    s.senseMstaIndex = 9;
    WriteSenseStuff(s, bytes);
    EXPECT_EQ(At<int32_t>(reinterpret_cast<Ptr>(bytes), 32), 3);
    EXPECT_EQ(At<int32_t>(reinterpret_cast<Ptr>(bytes), 52), -5);
    EXPECT_EQ(At<double>(reinterpret_cast<Ptr>(bytes), 66), 2.5);
    EXPECT_EQ(At<double>(reinterpret_cast<Ptr>(bytes), 86), -1.0);
    // The length byte of the name is at 96 and its text starts at 97. With senseMstaIndex at 352,
    // the name has at most 256 bytes, length byte included.
    EXPECT_EQ(bytes[96], 2);
    EXPECT_EQ(bytes[97], 'a');
    EXPECT_EQ(At<int16_t>(reinterpret_cast<Ptr>(bytes), 352), 9);
}

TEST_F(Sensitivity, TheBlockListKeepsOneRecordPerItem) {
    senseStuff a = Record(block_, 1), b = Record(block_, 2);
    StoreSensitivity(block_, a);
    StoreSensitivity(block_, b);
    a.startValue = 42;
    StoreSensitivity(block_, a);   // replaces item 1's record
    ASSERT_NE(SensitivityList(block_), nullptr);
    // Two and not three: the second store for item 1 took the place of the first, because
    // senseItem is what tells records apart.
    EXPECT_EQ(SensitivityList(block_)->GetNumItems(), 2);
    senseStuff found;
    EXPECT_EQ(FindSensitivity(block_, 1, &found), 1);
    EXPECT_EQ(found.startValue, 42);
    RemoveSensitivity(block_, 1);
    // With a null third argument the call just answers whether the item has a record.
    EXPECT_EQ(FindSensitivity(block_, 1, nullptr), 0);
    RemoveSensitivity(block_, 2);
    EXPECT_EQ(block_->sensitivity, nullptr);   // the empty list goes
}

TEST_F(Sensitivity, SteppedValuesAndWhatLeavesAFieldAlone) {
    struct Case {
        const char* what;
        int32_t stepOn, active, randomOn;
        double run0, run1, run2;
    };
    // The field holds -1 before the runs, so -1 three times means that the record wrote nothing. A
    // stepped value is startValue + run * stepValue: 10 + 0 * 5, 10 + 1 * 5 and 10 + 2 * 5 give
    // 10, 15 and 20.
    const Case cases[] = {
        {"stepped from 10 by 5", 1, 1, 0, 10, 15, 20},
        {"inactive record", 1, 0, 0, -1, -1, -1},
        {"active without a way chosen", 0, 1, 0, -1, -1, -1},
        {"random without a distribution", 0, 1, 1, -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        __ForgetObject(block_->sensitivity);
        senseStuff r = Record(block_, 1);
        r.startValue = 10;
        r.stepValue = 5;
        r.stepOn = c.stepOn;
        r.senseActive = c.active;
        r.randomOn = c.randomOn;
        // The default record has a distribution set, so it must be cleared to get a random record
        // with none chosen.
        if (c.randomOn) r.exponentialDist = 0;
        StoreSensitivity(block_, r);
        SetValue(block_, 1, -1);
        EXPECT_EQ(Runs(block_, 3, false), (std::vector<double>{c.run0, c.run1, c.run2}));
    }
}

// The clones of the block's dialog items, told of every changed value.
class TellingView : public BlockDialogView {
public:
    void UpdatePaneList(CBlock*, int16_t item, void* value) override {
        double v;   // block data keeps its reals 4-byte aligned
        std::memcpy(&v, value, sizeof v);
        told.emplace_back(item, v);
    }
    std::vector<std::pair<int32_t, double>> told;
};

TEST_F(Sensitivity, TheDialogItemIsToldOfEveryNewValue) {
    TellingView view;
    SetBlockDialogView(view);
    const std::vector<std::pair<int32_t, double>>& told = view.told;
    senseStuff r = Record(block_, 2);
    r.startValue = 3;
    StoreSensitivity(block_, r);
    const uint32_t ra4 = myEveryRa4;
    block_->checkSensitivity();
    // Run 0 of a stepped record gives startValue itself, so one call tells item 2 of 3.0 and of
    // nothing else.
    EXPECT_EQ(told, (std::vector<std::pair<int32_t, double>>{{2, 3.0}}));
    EXPECT_EQ(myEveryRa4, ra4);   // the block call's globals are given back
    EXPECT_FALSE(gInBlock);
}

TEST_F(Sensitivity, ARecordPointingOutsideTheDataIsNotWritten) {
    TellingView view;
    SetBlockDialogView(view);
    const int32_t size = GetHandleSize(block_->DataHandle(0));
    SetValue(block_, 2, 7);
    // A double needs 8 bytes, so the last offset that fits is size - 8. The three cases begin 4
    // bytes too late, exactly at the end, and 8 bytes before the start.
    for (int32_t offset : {size - 4, size, -8}) {
        SCOPED_TRACE(testing::Message() << "offset " << offset);
        senseStuff r = Record(block_, 1);
        r.senseDataOffset = offset;
        StoreSensitivity(block_, r);
        block_->checkSensitivity();
        EXPECT_TRUE(view.told.empty());
        EXPECT_EQ(Value(block_, 2), 7);
    }
}

TEST_F(Sensitivity, ASeededSequenceReproducesWhateverElseDraws) {
    struct Case {
        const char* what;
        // Points at the flag in the record that chooses the distribution, so one loop can serve
        // all five.
        int32_t senseStuff::*dist;
        double p1, p2;
    };
    const Case cases[] = {
        {"exponential", &senseStuff::exponentialDist, 5, 0},
        {"normal", &senseStuff::normalDist, 10, 2},
        {"integer uniform", &senseStuff::uniformIntDist, 3, 7},
        {"real uniform", &senseStuff::uniformRealDist, -1, 1},
        {"lognormal", &senseStuff::logNormalDist, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        __ForgetObject(block_->sensitivity);
        senseStuff r = Record(block_, 1);
        r.stepOn = 0;
        // Cleared before the case's own flag is set below, so that one distribution is chosen. The
        // exponential case sets this same flag again, which is why the order matters.
        r.exponentialDist = 0;
        r.randomOn = 1;
        r.senseSeed = 1234;
        r.*c.dist = 1;
        r.distParam1 = c.p1;
        r.distParam2 = c.p2;
        StoreSensitivity(block_, r);
        const std::vector<double> first = Runs(block_, 6, false);
        // Run 0 comes round again with the seed state that the first sequence left in the stored
        // record, and must still start the stream anew from senseSeed.
        const std::vector<double> second = Runs(block_, 6, true);   // other draws between runs
        EXPECT_EQ(first, second);
        int distinct = 0;
        // Counts the values that differ from the first. A stream begun afresh from the seed in
        // each run would repeat one value and leave the count at 0.
        for (size_t i = 1; i < first.size(); ++i) distinct += first[i] != first[0];
        EXPECT_GT(distinct, 0);
        senseStuff stored;
        // The state is looked up in the block's list, because the local `r` was handed over before
        // the runs and does not show what they stored.
        FindSensitivity(block_, 1, &stored);
        EXPECT_NE(stored.senseSeedState, 0);   // the stream goes on from here next run
        // The upper parameter is not itself drawn: 3 and 7 give whole numbers from 3 to 6.
        if (c.dist == &senseStuff::uniformIntDist) {
            for (double v : first) {
                EXPECT_EQ(v, std::floor(v));
                EXPECT_GE(v, 3);
                EXPECT_LE(v, 6);
            }
        }
        if (c.dist == &senseStuff::uniformRealDist) {
            for (double v : first) EXPECT_TRUE(v >= -1 && v <= 1);
        }
    }
}

TEST_F(Sensitivity, ASeedOfZeroGivesEachBlockItsOwnStream) {
    CBlock* other = Place("Param");
    senseStuff r = Record(block_, 1);
    r.stepOn = 0;
    r.randomOn = 1;
    r.senseSeed = 0;
    r.distParam1 = 10;
    // Both blocks get the same record and are checked in the same run, so the block itself is what
    // can make the two values differ.
    StoreSensitivity(block_, r);
    StoreSensitivity(other, r);
    block_->checkSensitivity();
    other->checkSensitivity();
    EXPECT_NE(Value(block_, 1), Value(other, 1));
    other->Dispose();
}

// The model document whose file lies in the test's folder, or one not saved yet.
class SavedModel : public ModelDocuments {
public:
    explicit SavedModel(int16_t vRefNum, int32_t dirID, bool saved = true)
        : vRefNum_(vRefNum), dirID_(dirID), saved_(saved) {}
    // The place is filled in even when the model counts as unsaved; the answer false is what tells
    // the caller that there is no model folder to use.
    Boolean ModelFolder(CWorkSht*, int16_t* v, int32_t* d) override {
        *v = vRefNum_;
        *d = dirID_;
        return saved_;
    }

private:
    int16_t vRefNum_;
    int32_t dirID_;
    bool saved_;
};

TEST_F(Sensitivity, FileValuesComeRowByRunFromTheModelsFolderTree) {
    // The lines end in a return, in a return with line feed, and in a line feed, and the last one
    // has no ending. Run r reads line r + 1, so run 2 with column 3 gives 9.
    MakeFolder("data", "values.txt", "1\t2\t3\r4\t5\t6\r\n7\t8\t9\n10\t11");
    SavedModel model(vRefNum_, dirID_);
    SetModelDocuments(model);
    struct Case {
        int32_t column;
        std::vector<double> runs;
    };
    const Case cases[] = {
        {2, {2, 5, 8, 11, 0}},    // run 4 lies past the last line
        {3, {3, 6, 9, 0, 0}},     // the last line has no third column
        {1, {1, 4, 7, 10, 0}},
        {5, {0, 0, 0, 0, 0}},     // a column past every line's end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "column " << c.column);
        __ForgetObject(block_->sensitivity);
        StoreSensitivity(block_, FileRecord("values.txt", c.column));
        EXPECT_EQ(Runs(block_, 5, false), c.runs);
    }
    // Each run that found no number in its cell was told so, naming the line and column;
    // the others said nothing: 1 + 2 + 1 + 5 cells were missing.
    ASSERT_EQ(AlertTexts().size(), 9u);
    EXPECT_NE(AlertTexts()[0].find("values.txt: line 5, column 2 holds no number"), std::string::npos)
            << AlertTexts()[0];
    EXPECT_NE(AlertTexts()[2].find("line 5, column 3"), std::string::npos) << AlertTexts()[2];
}

TEST_F(Sensitivity, AFileMissingFromTheModelsFolderIsLookedForInTheProgramsFolder) {
    MakeFolder("sub", "prog.txt", "6.5\r");
    SavedModel model(vRefNum_, dirID_, false);   // not saved yet
    SetModelDocuments(model);
    // The same folder serves as the program's folder. As the model answers that it is unsaved, the
    // file can be found by this way alone.
    gAppVRefNum = vRefNum_;   // the program's folder
    gAppDirID = dirID_;
    StoreSensitivity(block_, FileRecord("prog.txt", 1));
    block_->checkSensitivity();
    gAppVRefNum = 0;
    gAppDirID = 0;
    EXPECT_EQ(Value(block_, 1), 6.5);
    EXPECT_TRUE(AlertTexts().empty());
}

TEST_F(Sensitivity, AMissingFileGivesErrorAndZeroEachRun) {
    // The folder exists and holds a file of another name, so it is the name that is not found and
    // not the folder.
    MakeFolder("sub", "other.txt", "1\r");
    SavedModel model(vRefNum_, dirID_);
    SetModelDocuments(model);
    StoreSensitivity(block_, FileRecord("missing.txt", 1));
    // The 9 shows that 0 is really written when the file is missing, unlike a record without a way
    // chosen, which leaves the field as it was.
    SetValue(block_, 1, 9);
    EXPECT_EQ(Runs(block_, 2, false), (std::vector<double>{0, 0}));
    ASSERT_EQ(AlertTexts().size(), 2u);
    EXPECT_NE(AlertTexts()[0].find("missing.txt"), std::string::npos);
}

TEST_F(Sensitivity, CellsOfAValuesText) {
    struct Case {
        // Row and column count from 0 here, while a record's fileColumn and the lines named in
        // alerts count from 1. In "1\t2\r3\t4", row 1 and column 1 is the 4.
        const char* text;
        int32_t row, column;
        double value;
    };
    const Case cases[] = {
        {"1\t2\r3\t4", 1, 1, 4},          // the last cell needs no ending
        {"1\t2\r\n3\t4\r\n", 1, 0, 3},    // return and line feed read as a return
        {"1\t2\n3\t4\n", 1, 1, 4},        // lines ended by line feeds alone
        {"1\t\t3", 0, 1, 0},              // an empty cell
        {"x\ty", 0, 1, 0},                // no number
        {"1.5e3\r", 0, 0, 1500},
        {"", 0, 0, 0},
        {"1\t2", 3, 0, 0},                // a row past the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "text " << testing::PrintToString(std::string(c.text)) << " row "
                                        << c.row << " column " << c.column);
        // The handle holds the characters without an ending zero, so reading has to stop at the
        // handle's size. The empty text gives a handle of size 0.
        Handle h = NewHandle(static_cast<Size>(std::strlen(c.text)));
        std::memcpy(*h, c.text, std::strlen(c.text));
        EXPECT_EQ(block_->getValueFromFile(h, c.row, c.column), c.value);
        // The handle stays the caller's after getValueFromFile, so it is disposed here.
        DisposeHandle(h);
    }
}

}  // namespace
