// model/files/tests/ModelDatabaseTest.cpp
// A model read from its file makes its global arrays the active model's: compiled block
// code reads them, and the arrays it creates are saved with the model.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "devtools/driver/tests/ProgramPrototypes.h"
#include "devtools/driver/tests/RunBlock.h"
#include "model/files/ModelFile.h"
#include "model/worksheet/CWorkSht.h"
#include "model/globalarrays/KvDB.h"
#include "testsupport/TempPath.h"
#include "toolbox/memory/Memory.h"

namespace {

using vorl::test::kFirstStatic;
using vorl::test::RunBlock;

// The source of the active model's database is program-wide, so each test sets it aside on entry
// and puts it back on exit. Blocks compiled in a test then see just the arrays of the model that
// test reads.
class ActiveModelArrays : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(prototypes_.Open());
        previous_ = SetActiveModelDatabaseSource(nullptr);
        // A folder of its own: a save writes its temporary file beside the model.
        path_ = folder_.Path() + "/ModelDatabase.mok";
    }
    void TearDown() override {
        // The documents are locals of the test body and are already destroyed when this runs, so
        // the activation is withdrawn here before the old source returns.
        ActivateModelDatabase(nullptr);
        SetActiveModelDatabaseSource(previous_);
        prototypes_.Close();
    }
    static CWorkSht* EmptyWorksheet() {
        auto* ws = new CWorkSht;
        ws->IWorkSht(nullptr, nullptr, nullptr, nullptr, nullptr);
        return ws;
    }
    testsupport::TempFolder folder_{"ModelDatabase"};
    vorl::test::ProgramPrototypes prototypes_;
    ActiveModelDatabaseSource previous_ = nullptr;
    std::string path_;
};

TEST_F(ActiveModelArrays, BlockCodeReadsTheArraysOfTheModelReadAndItsNewArraysAreSaved) {
    {
        ModelDocument doc;
        doc.database.reset(NewKvDB(1), DisposeKvDB);
        KvDBArray& flow = *KvDBSlot(doc.database.get(), 0);
        flow.type = kGAReal;
        flow.rows = 2;
        flow.columns = 1;
        flow.inUse = 1;
        // The literal is split because F is a hex digit: in one piece, \x04F would be read as the
        // single character 0x4F. The 5 bytes copied are the length and the four letters.
        std::memcpy(flow.name, "\x04" "Flow", 5);
        flow.storage = NewHandleClear(16);
        const double cells[] = {1.5, 2.5};
        std::memcpy(*flow.storage, cells, 16);
        CWorkSht* ws = EmptyWorksheet();
        WriteModelFile(path_, ws, doc);
        ws->Dispose();
    }
    ModelDocument read;
    CWorkSht* ws = ReadModelFile(path_, &read);
    ASSERT_NE(ws, nullptr);
    // The active database is the very object the document owns, so an array added by a block needs
    // no copying back before the save.
    ASSERT_EQ(ActiveKvDB(), read.database.get());

    // The cells are 1.5 and 2.5 and row 1 gives 2.5, so rows count from 0; asking for flow finds
    // Flow, so case does not matter. The statics lie in order of declaration: v takes 8 bytes and
    // made follows it.
    RunBlock b("REAL v; INTEGER made;\r"
               "on simulate { v = GAGetReal(GAGetIndex(\"flow\"), 1, 0); made = GACreate(\"Made\", 2, 1); }");
    ASSERT_EQ(b.errors, 0) << b.error.message;
    b.Send(6);
    EXPECT_EQ(vorl::test::gRuntimeError, 0) << vorl::test::gRuntimeText;
    EXPECT_EQ(b.At<double>(kFirstStatic), 2.5);
    EXPECT_EQ(b.At<int32_t>(kFirstStatic + 8), 1);
    ASSERT_EQ(read.database.get()->count, 2);   // the new array is the document's

    WriteModelFile(path_, ws, read);
    ws->Dispose();
    ModelDocument again;
    ws = ReadModelFile(path_, &again);
    ASSERT_NE(again.database, nullptr);
    const Str255 made = "\x04Made";
    EXPECT_EQ(findIt(again.database.get(), made), 1);
    ws->Dispose();
}

TEST_F(ActiveModelArrays, AModelWithoutArraysGetsTheArraysItsBlocksCreate) {
    {
        ModelDocument doc;
        CWorkSht* ws = EmptyWorksheet();
        WriteModelFile(path_, ws, doc);
        ws->Dispose();
    }
    ModelDocument read;
    CWorkSht* ws = ReadModelFile(path_, &read);
    ASSERT_NE(ws, nullptr);
    EXPECT_EQ(read.database, nullptr);
    // Being active does not depend on having arrays. That is what lets GACreate make the database
    // inside this very document at its first use, where the new array gets index 0.
    ASSERT_NE(ActiveModelDatabase(), nullptr);   // a model is active, without a database yet
    RunBlock b("INTEGER made;\ron simulate { made = GACreate(\"First\", 1, 3); }");
    ASSERT_EQ(b.errors, 0) << b.error.message;
    b.Send(6);
    EXPECT_EQ(b.At<int32_t>(kFirstStatic), 0);
    ASSERT_NE(read.database, nullptr);
    EXPECT_EQ(read.database.get()->count, 1);
    ActivateModelDatabase(nullptr);
    EXPECT_EQ(ActiveModelDatabase(), nullptr);
    ws->Dispose();
}

}  // namespace
