// Random replications as a batch user runs them: ten runs of a normal random input with
// seed 0 give ten different values, another start of the program ten more that differ
// from those, and the seed the program names for the last run, typed in as the model's
// seed, gives that run's value again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/Program.h"
#include "app/tests/BuiltProgram.h"
#include "examples/BlockValues.h"
#include "examples/SampleProgram.h"
#include "framework/core/Failure.h"
#include "model/blocks/CBlock.h"
#include "model/files/ModelFile.h"
#include "model/worksheet/CWorkSht.h"
#include "testsupport/TempPath.h"

namespace {

constexpr int kReplications = 10;

// RandomInput (normal, mean 10, deviation 2) into a Display marked for the report, ten
// runs of 5 steps with the seed given, written as Random.mok beside the sample library.
void WriteRandomModel(const testsupport::TempFolder& folder, int32_t seed) {
    const auto program = Program::Start(BuiltProgramFolder(KORVAN_BUILD_DIR));
    ASSERT_NE(program, nullptr);
    const std::string library = folder.Path("Sample.lik");
    if (!std::filesystem::exists(library))
        std::filesystem::copy_file(std::string(KORVAN_BUILD_DIR) + "/Sample.lik", library);
    ASSERT_NE(sample::OpenSampleLibrary(library), nullptr);
    CWorkSht* ws = new CWorkSht;
    ws->IWorkSht(nullptr, nullptr, nullptr, nullptr, nullptr);
    CBlock* random = sample::PlaceBlock(ws, "RandomInput", Point{40, 40}, "Draw");
    CBlock* shown = sample::PlaceBlock(ws, "Display", Point{40, 200}, "Shown");
    ASSERT_NE(random, nullptr);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(sample::SetChoice(random, "UniformDist", 0));
    EXPECT_TRUE(sample::SetChoice(random, "NormalDist", 1));
    EXPECT_TRUE(sample::SetNumber(random, "FirstArgument", 10.0));
    EXPECT_TRUE(sample::SetNumber(random, "SecondArgument", 2.0));
    EXPECT_TRUE(sample::SetText(shown, "Title", "Value"));
    EXPECT_TRUE(sample::Connect(ws, random, 0, shown, 0));
    shown->SetReportOn(true);
    ModelDocument doc;
    RunSetupValues setup;
    setup.startTime = 0.0;
    setup.endTime = 4.0;
    setup.deltaTime = 1.0;
    setup.numSteps = 5;
    setup.numSims = kReplications;
    setup.randomSeed = seed;
    setup.modernRandom = 1;
    sample::StoreRunSetup(setup, true, &doc.doc);
    bool written = true;
    TRY {
        WriteModelFile(folder.Path("Random.mok"), ws, doc);
    } CATCH {
        written = false;
        NO_PROPAGATE;
    } ENDTRY
    ws->Dispose();
    sample::CloseLibraries();
    ASSERT_TRUE(written);
}

struct Replications {
    std::vector<std::string> values;   // the report's value of each run, as written
    int32_t lastSeed = 0;
};

// Runs the program without a display on Random.mok; the values its report gives and the
// seed it names for the last run.
Replications RunReplications(const testsupport::TempFolder& folder) {
    Replications r;
    const std::string model = folder.Path("Random.mok");
    std::filesystem::remove(folder.Path("Random Report.txt"));
    int status = -1;
    const std::string out = RunProgramHeadless(model, &status);
    EXPECT_EQ(status, 0) << out;
    const std::string said = "last run started from random seed ";
    const size_t at = out.find(said);
    EXPECT_NE(at, std::string::npos) << out;
    if (at != std::string::npos) r.lastSeed = std::stoi(out.substr(at + said.size()));
    std::ifstream report(folder.Path("Random Report.txt"));
    std::string line;
    while (std::getline(report, line))
        if (line.rfind("Value\t", 0) == 0) r.values.push_back(line.substr(6));
    return r;
}

TEST(RandomReplications, ClockSeedsDifferByRunAndByStartAndTheLastSeedRepeatsItsRun) {
    testsupport::TempFolder folder("replications");
    WriteRandomModel(folder, 0);
    const Replications first = RunReplications(folder);
    const Replications second = RunReplications(folder);
    ASSERT_EQ(first.values.size(), size_t(kReplications));
    ASSERT_EQ(second.values.size(), size_t(kReplications));
    std::set<std::string> all(first.values.begin(), first.values.end());
    EXPECT_EQ(all.size(), size_t(kReplications)) << "every run of a start its own stream";
    all.insert(second.values.begin(), second.values.end());
    EXPECT_EQ(all.size(), size_t(2 * kReplications)) << "the next start, streams of its own";
    EXPECT_NE(first.lastSeed, second.lastSeed);

    // The seed named for the second start's last run, typed in: every run starts from it.
    WriteRandomModel(folder, second.lastSeed);
    const Replications again = RunReplications(folder);
    ASSERT_EQ(again.values.size(), size_t(kReplications));
    for (const std::string& v : again.values) EXPECT_EQ(v, second.values.back());
    EXPECT_EQ(again.lastSeed, second.lastSeed);
}

}  // namespace
