// Block code of a saved model asks for the program's version and folder, its model's
// folder, block names, labels, dates and library, date arithmetic, the platform, the
// model file's version and the free memory, and computes check codes of command lines.
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "blockcall/OpenFiles.h"
#include "examples/BlockValues.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/files/ModelFile.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/tests/ModelWindowFixture.h"
#include "runtime/environment/ProofEncode.h"
#include "runtime/environment/Versions.h"
#include "runtime/simcontrol/SimControl.h"
#include "shell/host/HostPaths.h"
#include "tools/vorlc/LibraryWriter.h"

namespace {

// Texts go to a file, one a line; numbers to real statics.
const char* const kSource =
    "real created, modified, typeCreated, typeModified, badWhich, noBlock, info, noInfo, days, same, earlier,\r"
    "     platform, readVersion, memory, memoryFixed, memoryOther, code0, code1, code2, code3, code4;\r"
    "integer f, t;\r"
    "string s;\r"
    "on initsim\r"
    "{\r"
    "    f = fileNew(\"env.txt\", \"\");\r"
    "    s = GetKorvanVersionString(); fileWrite(f, s, \"\", 1);\r"
    "    s = GetAppPath(); fileWrite(f, s, \"\", 1);\r"
    "    s = GetModelPath(\"\"); fileWrite(f, s, \"\", 1);\r"
    "    s = GetModelPath(\"env.MOK\"); fileWrite(f, s, \"\", 1);\r"
    "    s = GetModelPath(\"Other.mok\"); fileWrite(f, s, \"\", 1);\r"
    "    s = blockName(0); fileWrite(f, s, \"\", 1);\r"
    "    s = blockName(5); fileWrite(f, s, \"\", 1);\r"
    "    s = GetBlockLabel(0); fileWrite(f, s, \"\", 1);\r"
    "    SetBlockLabel(0, \"Renamed\");\r"
    "    s = GetBlockLabel(0); fileWrite(f, s, \"\", 1);\r"
    "    ShowBlockLabel(0, 256);\r"
    "    s = GetLibraryPathName(0, 2); fileWrite(f, s, \"\", 1);\r"
    "    s = GetLibraryPathName(0, 1); fileWrite(f, s, \"\", 1);\r"
    "    s = GetLibraryPathName(0, 0); fileWrite(f, s, \"\", 1);\r"
    "    s = GetLibraryPathName(7, 2); fileWrite(f, s, \"\", 1);\r"
    "    fileClose(f);\r"
    "    created = GetBlockDates(0, 0, 0); modified = GetBlockDates(0, 0, 1);\r"
    "    typeCreated = GetBlockDates(0, 1, 0); typeModified = GetBlockDates(0, 1, 1);\r"
    "    badWhich = GetBlockDates(0, 2, 0); noBlock = GetBlockDates(9, 0, 0);\r"
    "    info = GetLibraryInfo(0, 0); noInfo = GetLibraryInfo(9, 0);\r"
    "    t = now();\r"
    "    days = DiffDate(t + 129600, t);\r"
    "    same = ModifyDate(t, 0.000001) - t;\r"
    "    earlier = ModifyDate(t, -0.5) - t;\r"
    "    platform = GetCurrentPlatform();\r"
    "    readVersion = GetFileReadVersion();\r"
    "    memory = FreeMemory(1); memoryFixed = FreeMemory(2); memoryOther = FreeMemory(3);\r"
    "    ProofEncodeReset();\r"
    "    code0 = ProofEncode(\"MOVE 1 2\"); code1 = ProofEncode(\"SET A\");\r"
    "    ProofEncodeReset();\r"
    "    code2 = ProofEncode(\"MOVE 1 2\"); code3 = ProofEncode(\"SET A\");\r"
    "    ProofEncodeReset();\r"
    "    code4 = ProofEncode(\"MAKE other\");\r"
    "}\r";

// Binary mode keeps the carriage returns that the expected text contains. A file that cannot be
// opened gives an empty string, so the comparison fails rather than the reading.
std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class Environment : public ModelWindow {
protected:
    void TearDown() override {
        // The table of open files is global. A run that stops between fileNew and fileClose would
        // leave its entry there for the next test, so every entry is closed before the fixture's
        // own teardown.
        for (OpenFileEntry& e : gOpenFiles) CloseOpenFile(e);
        ModelWindow::TearDown();
    }
};

// Compiles the source above into a library, saves a model with one such block, opens that model
// through the application and runs it. The block's text file and static variables then show what
// each call answered.
TEST_F(Environment, BlockCodeLearnsItsSurroundings) {
    const std::string dir = folder_.Path("env");
    // Library and model lie in different folders, so an answer that mixed up the two paths would
    // show.
    const std::string libs = folder_.Path("libs");
    std::filesystem::create_directory(dir);
    std::filesystem::create_directory(libs);
    vorlc::BlockTypeFiles files;
    files.libraryPath = libs + "/EnvLib.lik";
    files.blockName = "Env";
    files.source = kSource;
    files.sourceName = "Env.vorl";
    ASSERT_EQ(vorlc::CompileIntoLibrary(files), "");
    // PlaceBlock below is given only the type's name, so the library has to be open first.
    ASSERT_NE(sample::OpenSampleLibrary(files.libraryPath), nullptr);
    CWorkSht* ws = new CWorkSht;
    ws->IWorkSht(nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(sample::PlaceBlock(ws, "Env", Point{40, 60}, "Env block"), nullptr);
    ModelDocument doc;
    doc.doc.endTime = 1.0;
    doc.doc.numSteps = 2;
    WriteModelFile(dir + "/Env.mok", ws, doc);
    // The worksheet built here is dropped and the saved file opened instead, because the model's
    // folder and file version exist only for a model that has a file.
    ws->Dispose();

    ASSERT_TRUE(app_->OpenModelPath(dir + "/Env.mok"));
    // The block is found by its label before the run, since its code changes the label to
    // "Renamed".
    CBlock* block = sample::FindBlock(gActiveModelWorkSht, "Env block");
    ASSERT_NE(block, nullptr);
    // Starts at 1 so that the call of ShowBlockLabel in the block code has something to clear.
    block->showLabel = 1;
    EXPECT_EQ(vorlRunSimulation(0), 1);
    EXPECT_TRUE(dialogs::AlertLog().empty()) << LastAlertText();

    // The program's folder is reported with a final separator, a model's folder without one.
    const std::string app = AppFolder() + "/";
    // Every text ends in a carriage return and line feed, so an empty answer shows as an empty
    // line. There are three: for "Other.mok", which is not open, for blockName(5) and for library
    // path 7. The name "env.MOK" finds Env.mok, as case is ignored.
    EXPECT_EQ(Contents(dir + "/env.txt"), "5.0.4\r\n" + app + "\r\n" + dir + "\r\n" + dir +
                                              "\r\n\r\nEnv\r\n\r\nEnv block\r\nRenamed\r\nEnvLib.lik\r\n" + libs +
                                              "\r\n" + libs + "\r\n\r\n");
    EXPECT_EQ(block->showLabel, 0) << "256 has the low byte 0";
    auto at = [&](const char* name) { return sample::StaticReal(block, name); };
    // The stamp is cast as GetBlockDates casts it; a present-day stamp is negative as a signed
    // number and would not match otherwise.
    EXPECT_EQ(at("created"), static_cast<int32_t>(block->createdStamp));
    EXPECT_EQ(at("modified"), static_cast<int32_t>(block->modifiedStamp));
    // The type's dates depend on when the library was compiled, so the test only asks that they
    // were found.
    EXPECT_NE(at("typeModified"), -1.0);
    EXPECT_NE(at("typeCreated"), -1.0);
    EXPECT_EQ(at("badWhich"), -1.0);
    EXPECT_EQ(at("noBlock"), -1.0);
    EXPECT_EQ(at("info"), 0.0) << "a code block type";
    EXPECT_EQ(at("noInfo"), -1.0);
    // 129600 seconds are 1.5 times 86400.
    EXPECT_DOUBLE_EQ(at("days"), 1.5);
    EXPECT_EQ(at("same"), 0.0);
    EXPECT_EQ(at("earlier"), -43200.0);
    EXPECT_EQ(at("platform"), 3.0);
    EXPECT_EQ(at("readVersion"), 5.0) << "a file of version 2805";
    EXPECT_GT(at("memory"), 0.0);
    EXPECT_EQ(at("memoryFixed"), 100.0);
    EXPECT_EQ(at("memoryOther"), 0.0);
    // For "MOVE 1 2" the sum is 0x5B + 'M' = 91 + 77 = 168 and the high byte 1 * 157, giving 157 *
    // 256 + 168 = 40360. "SET A" then adds 91 + 83, which wraps to 86, and its high byte is 314 &
    // 255 = 58, giving 14934.
    EXPECT_EQ(at("code0"), at("code2")) << "each sequence from its reset";
    EXPECT_EQ(at("code1"), at("code3"));
    EXPECT_NE(at("code0"), at("code1"));
    // "MAKE other" also starts with M and is the first line after a reset.
    EXPECT_EQ(at("code4"), at("code0")) << "only the count and the first characters count";
    EXPECT_LT(at("code1"), 65536.0);
}

// Calls the functions directly, without a model, for edge values that the block code above does
// not reach.
TEST(DateArithmetic, DaysAndSecondsAsTheToolboxClockCounts) {
    struct Case {
        int32_t a, b;
        double days;
    };
    // The last case crosses the sign change: 0x80000000 - 0x7FFFFFFF is 1, so the dates lie one
    // second apart.
    const Case diffs[] = {{129600, 0, 1.5}, {0, 0, 0.0}, {0, 86400, -1.0}, {INT32_MIN, INT32_MAX, 1.1574074074074073e-5}};
    for (const Case& c : diffs) EXPECT_DOUBLE_EQ(runtime::DiffDate(c.a, c.b), c.days) << c.a << " " << c.b;
    EXPECT_EQ(runtime::ModifyDate(100000, -0.5), 100000 - 43200);
    EXPECT_EQ(runtime::ModifyDate(100000, 1e-6), 100000);
    // A negative date moves forward like any other: one second after -10 is -9.
    EXPECT_EQ(runtime::ModifyDate(-10, 1.0 / 86400), -9);
    // The offset becomes INT32_MIN, which flips the top bit of the date, so 5 turns into
    // -2147483643.
    EXPECT_EQ(runtime::ModifyDate(5, std::nan("")), static_cast<int32_t>(5u + 0x80000000u)) << "not a number: the processor's conversion";
}

}  // namespace
