// modelwindow/tests/ModelRunHooksTest.cpp
// Block code reaching the model document: a run asked for while the model opens starts
// once it is open, saving and saving as from a run write the document's file, the time
// units and the simulation order land in the document, activation copies the run setup
// into the globals record, and ACTIVATEMODEL (also when the program comes back to the
// front) and OPENMODEL reach the blocks without marking the model changed.
#include <sys/stat.h>
#include <utime.h>

#include <cstring>

#include "blockcall/GlobalsRecord.h"
#include "blockcall/random/RandomGenerator.h"
#include "examples/BlockValues.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/blocktypes/RunFlags.h"
#include "model/files/ModelFile.h"
#include "model/run/RunLoop.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/tests/ModelWindowFixture.h"
#include "runtime/simcontrol/SimControl.h"
#include "tools/vorlc/LibraryWriter.h"

namespace {

class ModelRunHooks : public ModelWindow {
protected:
    void TearDown() override {
        gOpenModelRun = gOpenModelDlg = false;
        ModelWindow::TearDown();
    }
    // A library with the block type "Hooks" of `source`, and a model of one such block
    // run for 5 steps from time 0; answers the model's path.
    std::string WriteModel(const std::string& source, int32_t randomSeed = 0) {
        vorlc::BlockTypeFiles files;
        files.libraryPath = folder_.Path("Hooks.lik");
        files.blockName = "Hooks";
        files.source = source;
        files.sourceName = "Hooks.vorl";
        EXPECT_EQ(vorlc::CompileIntoLibrary(files), "");
        EXPECT_NE(sample::OpenSampleLibrary(files.libraryPath), nullptr);
        CWorkSht* ws = new CWorkSht;
        ws->IWorkSht(nullptr, nullptr, nullptr, nullptr, nullptr);
        EXPECT_NE(sample::PlaceBlock(ws, "Hooks", Point{40, 60}, "Hooks"), nullptr);
        ModelDocument doc;
        doc.doc.startTime = 0.0;
        doc.doc.endTime = 5.0;
        doc.doc.numSteps = 6;
        doc.doc.timeStep = 1.0;
        doc.doc.randomSeed = randomSeed;
        const std::string model = folder_.Path("Hooks.mok");
        WriteModelFile(model, ws, doc);
        ws->Dispose();
        return model;
    }
    static time_t ModifiedAt(const std::string& path) {
        struct stat st{};
        return stat(path.c_str(), &st) == 0 ? st.st_mtime : 0;
    }
    static void MakeOld(const std::string& path) {
        const struct utimbuf old{1000000, 1000000};
        utime(path.c_str(), &old);
    }
};

TEST_F(ModelRunHooks, ARunAskedForDuringOpenModelRunsOnceOpenAndItsSaveWritesTheFile) {
    const std::string model = WriteModel(
        "on openmodel\r{\r    setTimeUnits(5);\r    SetModelSimulationOrder(3);\r    vorlRunSimulation(0);\r}\r"
        "on simulate\r{\r    if (currentTime == 2.0) SaveModel();\r}\r",
        4711);
    MakeOld(model);
    ASSERT_TRUE(app_->OpenModelPath(model));
    CWorkShtDoc* doc = gActiveModelDoc;
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(gOpenModelRun) << "the request was served";
    EXPECT_GT(ModifiedAt(model), 1000000) << "the run started after the open and its SaveModel saved";
    bool askedFirst = false;
    for (const auto& shown : dialogs::AlertLog()) askedFirst |= shown.alert.alertID == kSaveWhileRunningAlert;
    EXPECT_TRUE(askedFirst) << "saving while the model runs is asked first";
    EXPECT_EQ(gRunAlerts[0], 0);
    EXPECT_EQ(doc->document.doc.timeUnits, 5) << "setTimeUnits reached the document";
    EXPECT_EQ(doc->document.doc.simOrder, 3) << "SetModelSimulationOrder reached the document";
    EXPECT_EQ(doc->document.doc.lastSeed, 4711) << "the run keeps the seed it started with in the document";
    EXPECT_EQ(runtime::RandomGetModelSeedUsed(), 4711);

    // Reverting opens the model again: its blocks ask again, and the run saves again.
    MakeOld(model);
    doc->DoRevert();
    EXPECT_EQ(gActiveModelDoc, doc);
    EXPECT_FALSE(gOpenModelRun);
    EXPECT_GT(ModifiedAt(model), 1000000) << "the run asked for during OPENMODEL followed the revert";

    // The saved file holds what the blocks set while the model opened.
    ModelDocument saved;
    CWorkSht* ws = ReadModelFile(model, &saved);
    ASSERT_NE(ws, nullptr);
    EXPECT_EQ(saved.doc.timeUnits, 5);
    ws->Dispose();
}

// Block code asking for the seed during a run gets the seed this run started with, not the
// one the model document kept from the run before, so that a block can log it to repeat
// the run.
TEST_F(ModelRunHooks, BlockCodeSeesTheSeedOfTheRunItIsIn) {
    const std::string model = WriteModel(
        "REAL atCheck, atInit, atEnd;\ron checkdata\r{\r    atCheck = RandomGetModelSeedUsed();\r}\r"
        "on initsim\r{\r    atInit = RandomGetModelSeedUsed();\r}\r"
        "on endsim\r{\r    atEnd = RandomGetModelSeedUsed();\r}\r",
        4711);
    ASSERT_TRUE(app_->OpenModelPath(model));
    CWorkShtDoc* doc = gActiveModelDoc;
    ASSERT_NE(doc, nullptr);
    CBlock* block = sample::FindBlock(doc->worksheet, "Hooks");
    ASSERT_NE(block, nullptr);
    for (const int32_t seed : {4711, 815}) {
        SCOPED_TRACE(seed);
        doc->document.doc.randomSeed = seed;
        EXPECT_EQ(vorlRunSimulation(0), 1);
        for (const char* variable : {"atCheck", "atInit", "atEnd"})
            EXPECT_EQ(sample::StaticReal(block, variable), seed) << variable;
        EXPECT_EQ(runtime::RandomGetModelSeedUsed(), seed) << "after the run";
    }
}

TEST_F(ModelRunHooks, SaveModelAsFromBlockCodeSavesTheDocumentUnderTheNewName) {
    const std::string target = folder_.Path("Copy.mok");
    const std::string model = WriteModel("INTEGER r;\rSTRING p;\ron simulate\r{\r    if (currentTime == 1.0)\r    {\r"
                                         "        p = \"" + target + "\";\r        r = SaveModelAs(p);\r    }\r}\r");
    ASSERT_TRUE(app_->OpenModelPath(model));
    CWorkShtDoc* doc = gActiveModelDoc;
    EXPECT_EQ(ModifiedAt(target), 0);
    EXPECT_EQ(vorlRunSimulation(0), 1);
    EXPECT_GT(ModifiedAt(target), 0) << "the model was written under the new name";
    EXPECT_EQ(doc->path, target);
    EXPECT_FALSE(doc->dirty);
    Str255 name;
    doc->GetName(name);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "Copy.mok");
}

TEST_F(ModelRunHooks, SetDirtyFromBlockCodeMarksTheDocumentChangedAndUnchanged) {
    const std::string model = WriteModel("REAL x;\ron simulate\r{\r    if (currentTime == 2.0) SetDirty(1);\r"
                                         "    if (currentTime == 4.0) SetDirty(0);\r}\r");
    ASSERT_TRUE(app_->OpenModelPath(model));
    CWorkShtDoc* doc = gActiveModelDoc;
    doc->dirty = false;
    doc->document.doc.endTime = 2.0;
    doc->document.doc.numSteps = 3;
    EXPECT_EQ(vorlRunSimulation(0), 1);
    EXPECT_TRUE(doc->dirty);
    doc->document.doc.endTime = 5.0;
    doc->document.doc.numSteps = 6;
    EXPECT_EQ(vorlRunSimulation(0), 1);
    EXPECT_FALSE(doc->dirty);
}

TEST_F(ModelRunHooks, SaveModelAsRefusesAnEmptyPathAndAMissingFolder) {
    ASSERT_NE(OpenTank(), nullptr);
    unsigned char empty[1] = {0};
    EXPECT_EQ(SaveModelAs(empty), kSaveAsNoPath);
    const std::string missing = folder_.Path("no/such/folder/X.mok");
    Str255 path;
    path[0] = static_cast<unsigned char>(missing.size());
    std::memcpy(path + 1, missing.data(), missing.size());
    EXPECT_LT(SaveModelAs(path), 0);
    EXPECT_EQ(ModifiedAt(missing), 0);
}

TEST_F(ModelRunHooks, ActivationCopiesTheRunSetupAndActivateModelLeavesTheModelUnchanged) {
    CWorkShtDoc* tank = OpenTank();
    ASSERT_NE(tank, nullptr);
    CWorkShtDoc* other = new CWorkShtDoc;
    other->IWorkShtDoc(app_);
    other->NewFile();
    other->document.doc.endTime = 77.0;
    other->document.doc.numSteps = 78;
    other->document.doc.timeStepChoice = 100;
    other->document.doc.simOrder = 3;
    other->document.doc.showSimulateMessages = 0;
    tank->Activate();
    EXPECT_EQ(gActiveModelDoc, tank);
    EXPECT_EQ(globals.ENDTIME, tank->document.doc.endTime);
    other->Activate();
    EXPECT_EQ(gActiveModelDoc, other);
    EXPECT_EQ(gActiveModelWorkSht, other->worksheet);
    EXPECT_EQ(globals.ENDTIME, 77.0);
    EXPECT_EQ(globals.NUMSTEPS, 78);
    EXPECT_EQ(globals.SIMMODE, 100) << "the time-step choice as stored";
    EXPECT_EQ(globals.SIMDELAY, 3);
    EXPECT_EQ(int32_t{globals.MAXATTRIBS}, 300);   // by value: the packed field is not aligned
    EXPECT_FALSE(gShowSimulateMsgs);

    // While a run is in progress the running model keeps the front and the globals.
    gSimulation = true;
    tank->Activate();
    EXPECT_EQ(gActiveModelDoc, other);
    EXPECT_EQ(globals.ENDTIME, 77.0);
    gSimulation = false;
    other->Dispose();
}

TEST_F(ModelRunHooks, ActivateModelIsSentOnceAndOnResumeAndMarksNothingChanged) {
    const std::string model = WriteModel("REAL n;\ron activatemodel\r{\r    n = n + 1;\r    SetDirty(1);\r}\r");
    ASSERT_TRUE(app_->OpenModelPath(model));
    CWorkShtDoc* doc = gActiveModelDoc;
    CBlock* block = sample::FindBlock(doc->worksheet, "Hooks");
    ASSERT_NE(block, nullptr);
    const auto count = [&] { return sample::StaticReal(block, "n"); };
    doc->dirty = false;
    doc->ActivateModel(false);
    const double first = count();
    doc->ActivateModel(false);
    EXPECT_EQ(count(), first) << "the same model again sends nothing";
    doc->ActivateModel(true);
    EXPECT_EQ(count(), first + 1) << "a resume sends it again";
    EXPECT_FALSE(doc->dirty) << "the blocks' SetDirty during ACTIVATEMODEL does not stay";
    // The program leaving the front and coming back to it: the application's resume.
    app_->Suspend();
    EXPECT_EQ(count(), first + 1);
    app_->Resume();
    EXPECT_EQ(count(), first + 2) << "the program's resume sends it once more";
}

}  // namespace
