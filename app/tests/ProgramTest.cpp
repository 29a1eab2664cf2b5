// app/tests/ProgramTest.cpp
// The program as its start-up builds it: every seam that a built subsystem can fill is
// filled, include files are found in the Extensions folder beside the program, and the
// program binary names the block, its message, the time and the array when a block's code
// stores past the end of an array.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/Program.h"
#include "app/ProgramSeams.h"
#include "blockcall/GlobalsRecord.h"
#include "devtools/compiler/Prototypes.h"
#include "devtools/driver/Compile.h"
#include "devtools/driver/IncludeFiles.h"
#include "examples/BlockValues.h"
#include "examples/SampleProgram.h"
#include "framework/core/CError.h"
#include "framework/core/CSpinner.h"
#include "framework/core/Failure.h"
#include "framework/views/ShellForViews.h"
#include "model/blocks/CBlock.h"
#include "model/files/ModelFile.h"
#include "model/libraries/CLibsHandler.h"
#include "model/worksheet/CWorkSht.h"
#include "shell/Preferences.h"
#include "shell/ShellViews.h"
#include "testsupport/TempPath.h"
#include "toolbox/files/Files.h"
#include "toolbox/memory/Memory.h"
#include "tools/vorlc/LibraryWriter.h"

#include "app/tests/SeamsAtStartUp.h"
#include "app/tests/BuiltProgram.h"

namespace {

TEST(ProgramStartUp, FillsWhatTheProgramsSubsystemsProvide) {
    {
        const auto program = Program::Start(ProgramFolder());
        ASSERT_NE(program, nullptr);
        EXPECT_GT(program->ResourceFile(), 0);
        EXPECT_NE(gError, nullptr);
        ASSERT_NE(gSpinCursor, nullptr);
        ASSERT_NE(gSpinCursor->frames, nullptr);   // 'acur' 128 with its cursors
        EXPECT_EQ(gSpinCursor->startDelay, 15);
        EXPECT_EQ(gSpinCursor->interval, 5);
        EXPECT_EQ(vorl::gExtensionsFolder, ProgramFolder() + "/Extensions");
        EXPECT_NE(vorl::gPrototypeTable, nullptr);
        EXPECT_NE(gLibsHandler, nullptr);
        EXPECT_EQ(std::filesystem::canonical(PathForDirID(gAppVRefNum, gAppDirID)),
                  std::filesystem::canonical(ProgramFolder()));
        EXPECT_NE(dynamic_cast<ShellViews*>(&TheShellForViews()), nullptr);
        for (const SeamState& seam : SeamsAtStartUp()) {
            SCOPED_TRACE(seam.name);
            EXPECT_TRUE(seam.filled);
        }
    }
    // Shut down: the seams are back at their headless defaults.
    EXPECT_EQ(dynamic_cast<ShellViews*>(&TheShellForViews()), nullptr);
    EXPECT_EQ(gSpinCursor, nullptr);
    EXPECT_TRUE(vorl::gExtensionsFolder.empty());
    for (const SeamState& seam : SeamsAtStartUp()) {
        SCOPED_TRACE(seam.name);
        EXPECT_FALSE(seam.filled);
    }
}

// An include file that the program offers in its Extensions folder, used by a block's
// source compiled in the started program.
TEST(ProgramStartUp, IncludeFilesComeFromTheExtensionsFolderBesideTheProgram) {
    const auto program = Program::Start(ProgramFolder());
    ASSERT_NE(program, nullptr);
    const std::string name = "StartUpTest" + std::to_string(getpid()) + ".h";
    const std::filesystem::path include = std::filesystem::path(vorl::gExtensionsFolder) / name;
    std::ofstream(include) << "\rshared = 41 + 1;\r";
    const std::string source = "REAL shared;\ron simulate {\r#include \"" + name + "\"\r}";
    vorl::BlockSource src;
    src.text = reinterpret_cast<const unsigned char*>(source.data());
    src.size = static_cast<int32_t>(source.size());
    vorl::CompiledBlock block;
    vorl::CompileErrorReport error;
    const int16_t errors = vorl::Compile(src, block, &error);
    std::filesystem::remove(include);
    EXPECT_EQ(errors, 0) << error.number << " " << error.message;
    ASSERT_EQ(vorl::includeFileNames.size(), 1u);
    EXPECT_EQ(vorl::includeFileNames[0], name);
    block.Dispose();
}

// Runs `command` with its stderr joined to its stdout; answers the output and the exit
// status.
std::string ProgramRunCommand(const std::string& command, int* status) {
    std::string out;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    const int raw = pclose(pipe);
    *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

// A library with one block type of the given source, and a model of one such block
// beside it, run from time 0 to 5 in 6 steps.
void ProgramWriteOneBlockModel(const testsupport::TempFolder& folder, const std::string& name, const std::string& source) {
    vorlc::BlockTypeFiles files;
    files.libraryPath = folder.Path(name + ".lik");
    files.blockName = name;
    files.source = source;
    files.sourceName = name + ".vorl";
    ASSERT_EQ(vorlc::CompileIntoLibrary(files), "");
    ASSERT_NE(sample::OpenSampleLibrary(files.libraryPath), nullptr);
    CWorkSht* ws = new CWorkSht;
    ws->IWorkSht(nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(sample::PlaceBlock(ws, name.c_str(), Point{40, 60}, "Store"), nullptr);
    ModelDocument doc;
    RunSetupValues setup;
    setup.startTime = 0.0;
    setup.endTime = 5.0;
    setup.numSteps = 6;
    setup.deltaTime = 1.0;
    setup.numSims = 1;
    sample::StoreRunSetup(setup, false, &doc.doc);
    bool written = true;
    TRY {
        WriteModelFile(folder.Path(name + ".mok"), ws, doc);
    } CATCH {
        written = false;
        NO_PROPAGATE;
    } ENDTRY
    ws->Dispose();
    ASSERT_TRUE(written);
}

// The block type "Overrun", whose SIMULATE stores past the end of its five-element array
// at time 2 and after.
void WriteOverrunModel(const testsupport::TempFolder& folder) {
    ProgramWriteOneBlockModel(folder, "Overrun",
                       "REAL levels[5];\rINTEGER i;\r"
                       "on simulate\r{\r"
                       "    i = 4;\r"
                       "    if (currentTime >= 2.0)\r"
                       "        i = 7;\r"
                       "    levels[i] = currentTime;\r"
                       "}\r");
}

TEST(ProgramBinary, ARunTimeErrorNamesTheBlockMessageTimeAndArray) {
    const testsupport::TempFolder folder("overrun");
    {
        const auto program = Program::Start(ProgramFolder());
        ASSERT_NE(program, nullptr);
        WriteOverrunModel(folder);
        if (HasFatalFailure()) return;
    }
    int status = 0;
    const std::string out = ProgramRunCommand("XDG_CONFIG_HOME='" + folder.Path("config") + "' " + KORVAN_PROGRAM + " '" +
                                           folder.Path("Overrun.mok") + "'",
                                       &status);
    SCOPED_TRACE(out);
    EXPECT_NE(status, 0);
    EXPECT_EQ(out.find("Unknown Block"), std::string::npos);
    for (const char* part : {"Array index out of range.", "[0]Overrun", "SIMULATE", "time 2", "Array levels", "line 8"})
        EXPECT_NE(out.find(part), std::string::npos) << part;
}

// A run without windows reads the user's preferences: block code that changes one
// changes it in the user's file, and what the file held before stays.
TEST(ProgramBinary, AHeadlessRunReadsThePreferencesThatBlockCodeChanges) {
    const testsupport::TempFolder folder("prefs");
    const std::string prefsFolder = folder.Path("config") + "/korvan";
    constexpr uint8_t kBitmapPlotters = 0x20;     // preference 8, bit 5 of the first flags
    {
        const auto program = Program::Start(ProgramFolder());
        ASSERT_NE(program, nullptr);
        ProgramWriteOneBlockModel(folder, "Preferring", "on simulate\r{\r    ChangePreference(8, 1);\r}\r");
        if (HasFatalFailure()) return;
        SetPreferencesFolder(prefsFolder);
        int16_t ref = 0;
        ASSERT_EQ(GetPrefsFileRefNum(&ref), noErr);
        SetPrefsInt32(prefsfield::kUserNumber, 4242);
        ASSERT_EQ(writePreferences(), noErr);
        ASSERT_EQ(PrefsByte(prefsfield::kFlags0) & kBitmapPlotters, 0);
        DisposePreferences();
    }
    int status = 0;
    const std::string out = ProgramRunCommand("XDG_CONFIG_HOME='" + folder.Path("config") + "' " + KORVAN_PROGRAM + " '" +
                                           folder.Path("Preferring.mok") + "'",
                                       &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out.find("preferences"), std::string::npos) << out;   // read without a complaint
    int16_t ref = 0;
    ASSERT_EQ(GetPrefsFileRefNum(&ref), noErr);
    EXPECT_NE(PrefsByte(prefsfield::kFlags0) & kBitmapPlotters, 0);
    EXPECT_EQ(PrefsInt32(prefsfield::kUserNumber), 4242);
    DisposePreferences();
    SetPreferencesFolder("");
}

}  // namespace
